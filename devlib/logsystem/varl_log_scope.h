#pragma once
// Marks a function's entry and exit in the log with a per-process trace id.
#include "varl_log.h"

#include <string>

class Varl_LogScope {
public:
    // client null: the process-wide client.
    Varl_LogScope(const char* file, int line, Varl_Log* client, const char* function);
    ~Varl_LogScope();
    Varl_LogScope(const Varl_LogScope&) = delete;
    Varl_LogScope& operator=(const Varl_LogScope&) = delete;

    int Id() const { return id_; }

private:
    std::string file_;
    int line_;
    Varl_Log* client_;
    std::string function_;
    int id_;
};

#define VARLLOG_SCOPE(name) Varl_LogScope name(__FILE__, __LINE__, nullptr, __func__)
