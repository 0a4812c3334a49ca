/*
 * Writes an entering record when built and an exiting record when destroyed, both with the scope's
 * own file, line, function and id. The client is fixed at construction, so a later change of the
 * process client does not redirect the exit record.
 */
#include "varl_log_scope.h"

#include "varl_log_filter.h"
#include "varl_log_message.h"

#include <atomic>

namespace {
// Ids start at 1 and are unique across threads.
std::atomic<int> g_nextTraceId{1};
}

Varl_LogScope::Varl_LogScope(const char* file, int line, Varl_Log* client, const char* function)
    : file_(file ? file : ""), line_(line), client_(client ? client : Varl_LogGetProcessClient()),
      function_(function ? function : ""), id_(g_nextTraceId.fetch_add(1)) {
    varllog::writef(client_, varllog::kRecordMessage, file_.c_str(), line_, varllog::kFilterInOut,
                    "+++ Entering %s.  ID: %d", function_.c_str(), id_);
}

Varl_LogScope::~Varl_LogScope() {
    varllog::writef(client_, varllog::kRecordMessage, file_.c_str(), line_, varllog::kFilterInOut,
                    "------ Exiting %s.  ID: %d", function_.c_str(), id_);
}
