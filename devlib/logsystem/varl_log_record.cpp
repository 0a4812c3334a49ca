/*
 * Builds and splits the tab-joined text of one record. formatRecord prints type, time, file, line,
 * filter and message into a fixed buffer and cuts the result to 4095 bytes. parseRecord cuts off
 * the first five tab-ended fields, checks the three numeric ones with parseNumber and keeps the
 * rest, tabs included, as the message.
 */
#include "varl_log_record.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace varllog {
namespace {

// Takes an optional leading minus and then decimal digits only; "+5", "" and a lone "-" fail. The
// 11-character cap keeps the value far below long long overflow and still admits "-2147483648".
bool parseNumber(std::string_view s, long long lo, long long hi, long long* out) {
    if (s.empty() || s.size() > 11)
        return false;
    bool negative = false;
    if (s[0] == '-') {
        negative = true;
        s.remove_prefix(1);
        if (s.empty())
            return false;
    }
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (negative)
        v = -v;
    if (v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

} // namespace

std::string formatRecordTime(const std::tm& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d, %02d.%02d.%02d", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday,
                  t.tm_mon + 1, t.tm_year + 1900);
    return buf;
}

std::string formatRecord(int type, const std::string& time, const char* file, int line, uint32_t filter,
                         const char* message) {
    char buf[VARLLOG_MAX_MESSAGE_LENGTH];
    const int n = std::snprintf(buf, sizeof buf, "%d\t%s\t%s\t%d\t%d\t%s", type, time.c_str(), file ? file : "",
                                line, static_cast<int>(filter), message ? message : "");
    if (n < 0)
        return {};
    // snprintf returns the length it wanted to write, so a 5000-byte message gives n above 4096
    // and the string keeps the 4095 bytes that fit before the NUL.
    return std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}

std::string RecordFields::middle() const { return time + '\t' + file + '\t' + std::to_string(line); }

bool parseRecord(std::string_view text, RecordFields* out, std::string* why) {
    std::vector<std::string_view> fields;
    for (int i = 0; i < 5; ++i) {
        const size_t tab = text.find('\t');
        if (tab == std::string_view::npos) {
            *why = "too few fields";
            return false;
        }
        fields.push_back(text.substr(0, tab));
        text.remove_prefix(tab + 1);
    }
    long long type = 0, line = 0, filter = 0;
    if (!parseNumber(fields[0], 0, 0x7FFFFFFF, &type)) {
        *why = "type is not a number";
        return false;
    }
    // The line must fit an int.
    if (!parseNumber(fields[3], -0x80000000LL, 0x7FFFFFFF, &line)) {
        *why = "line is not a number";
        return false;
    }
    // formatRecord prints the filter as an int, so 0x80000000 arrives as "-2147483648". The range
    // takes both signed and unsigned spellings, and the cast below turns either back into the same
    // bits.
    if (!parseNumber(fields[4], -0x80000000LL, 0xFFFFFFFFLL, &filter)) {
        *why = "filter is not a number";
        return false;
    }
    out->type = static_cast<int>(type);
    out->time = fields[1];
    out->file = fields[2];
    out->line = static_cast<int>(line);
    out->filter = static_cast<uint32_t>(filter);
    out->message = text;
    return true;
}

} // namespace varllog
