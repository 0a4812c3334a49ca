/*
 * Routes formatted log calls to a client and attaches a source position that the caller stored
 * just before. Varl_LogSetSourcePosition takes a process-wide mutex and keeps holding it, flagged
 * per thread, until that thread's next message call. That call copies the position in takePosition
 * and releases the mutex, so a set and its call must happen on the same thread. Each public call
 * picks its client (the one given, else the process-wide one) and hands the copied file and line
 * to Write as a message record.
 */
#include "varl_log_message.h"

#include <atomic>
#include <mutex>
#include <string>

namespace {

// The fallback client for calls given null; it is atomic so any thread may set or read it.
std::atomic<Varl_Log*> g_processClient{nullptr};

struct SourcePosition {
    std::string file;
    int line = 0;
};

std::mutex& positionLock() {
    static std::mutex lock; // made on first use
    return lock;
}
SourcePosition g_position;
// True between this thread's position set and its next message call, so a second set does not lock
// again and a call made without a set still locks before reading g_position.
thread_local bool t_holdsPosition = false;

// Copies the stored position and releases the lock a caller took for it.
SourcePosition takePosition() {
    if (!t_holdsPosition)
        positionLock().lock();
    SourcePosition copy = g_position;
    t_holdsPosition = false;
    positionLock().unlock();
    return copy;
}

Varl_Log* clientOr(Varl_Log* client) { return client ? client : g_processClient.load(); }

int writeMessage(Varl_Log* client, uint32_t filter, const char* format, va_list* args) {
    // The position is taken before the client check, so the held lock is released even when
    // nothing gets written.
    const SourcePosition pos = takePosition();
    client = clientOr(client);
    if (!client)
        return VARLLOG_NOTHING;
    return client->Write(varllog::kRecordMessage, pos.file.c_str(), pos.line, filter, format, args);
}

} // namespace

void Varl_LogSetProcessClient(Varl_Log* client) { g_processClient.store(client); }
Varl_Log* Varl_LogGetProcessClient() { return g_processClient.load(); }

void Varl_LogSetSourcePosition(const char* file, int line) {
    if (!t_holdsPosition) {
        positionLock().lock();
        t_holdsPosition = true;
    }
    g_position.file = file ? file : "";
    g_position.line = line;
}

int Varl_LogPrintf(uint32_t filter, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = writeMessage(nullptr, filter, format, &args);
    va_end(args);
    return result;
}

int Varl_LogPrintfTo(Varl_Log* client, uint32_t filter, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = writeMessage(client, filter, format, &args);
    va_end(args);
    return result;
}

int Varl_LogPrintfId(Varl_Log* client, uint32_t filter, unsigned stringId, ...) {
    Varl_Log* target = clientOr(client);
    Varl_LogStringLoader load = target ? target->GetInstanceHandle() : nullptr;
    char format[VARLLOG_MAX_MESSAGE_LENGTH + 1] = {};
    // With no loader, or with an empty or failed resource, the position is still taken so that
    // this thread's lock is released.
    if (!load || load(stringId, format, sizeof format) <= 0) {
        takePosition();
        return VARLLOG_NOTHING;
    }
    // Forces a terminator in case the loader filled the whole buffer.
    format[sizeof format - 1] = '\0';
    va_list args;
    va_start(args, stringId);
    const int result = writeMessage(target, filter, format, &args);
    va_end(args);
    return result;
}

int Varl_LogText(Varl_Log* client, uint32_t filter, const char* text) {
    // A null text is sent as an empty message and no argument list is passed.
    return writeMessage(client, filter, text ? text : "", nullptr);
}
