#pragma once
// Runner error codes, their texts and the small debug log writer.
#include <cstdint>

namespace kadrun {

namespace err {
constexpr int kNone = 0;
constexpr int kFileOpen = -1010;
constexpr int kInvalidFile = -1020;
constexpr int kPlatformNotBound = -100005;
constexpr int kInvalidAxis = -100010;
} // namespace err

struct ErrorTextRow {
    int Code;
    const char* Text;
};

// Every code with a text of its own, in table order.
const ErrorTextRow* ErrorTextTable(int* count);

// The text of a code; "unknown error!" for a code without one.
const char* ErrorText(int code);

// Copies at most size - 1 bytes of the code's text and a NUL into buffer.
// A null buffer or a size of 0 or less writes nothing. Returns buffer.
char* RunErrorText(int code, char* buffer, int size);

// Appends text to log/runner.log in the data folder, preceded by the local
// time ("hh:mm:ss:mmm  ") when withTime is nonzero. No line end is added.
// 0 on success, -1 when the file cannot be written.
int DebugLogWrite(const char* text, int withTime);

} // namespace kadrun
