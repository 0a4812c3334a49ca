#pragma once
// The destination file of the log records, written by the client's file mode
// and by the log server alike: one line per message record,
// "counter\ttime\tfile\tline\tFILTERTEXT\tmessage\n", and a size limit past
// which the file keeps only its second half, from a line boundary on.
#include "varl_log_record.h"

#include <cstdint>
#include <string>

namespace varllog {

// A relative destination name lives in "<data folder>/log" (created 0700);
// an absolute one is used as it is. "" for an empty name or no data folder.
std::string resolveLogPath(const std::string& name);

class LogDestinationFile {
public:
    LogDestinationFile() = default;
    ~LogDestinationFile();
    LogDestinationFile(const LogDestinationFile&) = delete;
    LogDestinationFile& operator=(const LogDestinationFile&) = delete;

    // A resolved path; closes the current file.
    void setPath(const std::string& path);
    const std::string& path() const { return path_; }
    // Bytes, -1 for none.
    void setLimit(int64_t bytes) { limit_ = bytes; }
    int64_t limit() const { return limit_; }

    // Opens the file when needed, trims it, appends the record's line.
    bool append(const RecordFields& record);
    // Closes and deletes the file; false when it cannot be deleted (or is missing).
    bool erase();
    void close();

private:
    bool open();
    void trim();

    std::string path_;
    int fd_ = -1;
    int64_t limit_ = -1;
    int64_t counter_ = 0;
};

// Cuts the file at path to the part behind the first line feed within 8192
// bytes of its middle (without one: from the middle), built under a temporary
// name and renamed over it, so a failure leaves the file as it was.
bool trimToSecondHalf(const std::string& path);

} // namespace varllog
