#pragma once
// Program variables #0 to #9999: the current context's locals, the run's
// globals and the system variables. Values travel as 32 bits plus a float flag.
#include <cstdint>
#include <cstring>

namespace kadrun {

class Runner;

inline float BitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline uint32_t FloatToBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

constexpr int kGlobalFloats = 1900;
constexpr int kGlobalInts = 1000;

uint32_t GetVar(Runner& r, int number, bool* isFloat = nullptr);
int GetVarInt(Runner& r, int number);
double GetVarReal(Runner& r, int number);
void SetVar(Runner& r, int number, uint32_t value, bool isFloat);

// Tool-table accessors (tool index 0 to 8).
float ToolLengthDelta(Runner& r);
float ToolNominalLength(Runner& r, int tool);
float ToolMeasuredLength(Runner& r, int tool);
void SetToolMeasuredLength(Runner& r, int tool, float value);

} // namespace kadrun
