#pragma once
// The text of one log-server record: type, time, file, line, filter and
// message joined by tabs and ended by a NUL, 4096 bytes at most with the NUL.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

constexpr int VARLLOG_MAX_MESSAGE_LENGTH = 4096;

namespace varllog {

enum RecordType : int {
    kRecordMessage = 0,
    kRecordErase = 1,
    kRecordDestination = 2,
    kRecordRegistryKey = 3,
    kRecordSizeLimit = 4,
    kRecordStart = 6,
    kRecordStop = 7,
    kRecordFiltersChanged = 9,
};

// "hh:mm:ss, dd.mm.YYYY"
std::string formatRecordTime(const std::tm& local);

// The record text (without its NUL), cut to VARLLOG_MAX_MESSAGE_LENGTH - 1 bytes.
std::string formatRecord(int type, const std::string& time, const char* file, int line, uint32_t filter,
                         const char* message);

struct RecordFields {
    int type = 0;
    std::string time;
    std::string file;
    int line = 0;
    uint32_t filter = 0;
    std::string message; // the rest of the text: it may hold tabs itself

    // time, file and line, still joined by tabs
    std::string middle() const;
};

// Splits a record text (without its NUL). false, with the reason, when a
// field is missing or a number field is not a decimal number.
bool parseRecord(std::string_view text, RecordFields* out, std::string* why);

} // namespace varllog
