#pragma once
// The device library's one log-server client, behind its log's server sink:
// each line the sink passes on becomes a message record (its finished text
// used as it stands), carrying the source position of the log's write.
// One object per library, built after the log and gone before it.
#include "Log.h"
#include "varl_log_message.h"

class Varl_LogServerSink final : public quen::ILogServerSink {
public:
    explicit Varl_LogServerSink(quen::CLog& log) : log_(log) {
        Varl_LogSetProcessClient(&client_);
        log_.SetServerSink(this);
    }
    ~Varl_LogServerSink() override {
        log_.SetServerSink(nullptr);
        Varl_LogSetProcessClient(nullptr);
    }
    Varl_LogServerSink(const Varl_LogServerSink&) = delete;
    Varl_LogServerSink& operator=(const Varl_LogServerSink&) = delete;

    void Trace(uint32_t filter, const char* file, int line, const char* text) override {
        Varl_LogSetSourcePosition(file, line);
        Varl_LogText(nullptr, filter, text);
    }

    Varl_Log& Client() { return client_; }

private:
    quen::CLog& log_;
    Varl_Log client_{Varl_Log::kDefaultServerName};
};
