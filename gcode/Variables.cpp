/*
 * Maps program variable numbers to storage: the current execution context's local floats and ints,
 * the runner's global floats and ints, the context's modal axis map, the machine tables' tool and
 * pocket entries, a status bit, the clock and the run error. GetVar and SetVar share one range
 * dispatch on the number's low 16 bits. Both move values as raw 32-bit patterns plus a flag saying
 * whether the bits are a float, and the small as* helpers convert them to the target's type.
 * GetVarInt and GetVarReal wrap GetVar for callers that want a plain number. Tool variables go
 * through toolOf, so slot 0 follows the tool held in pocket 0, and pocket 0 writes update
 * CurrentTool, which ToolLengthDelta reads.
 */
#include "Variables.h"

#include "ExecContext.h"
#include "RunClock.h"
#include "RunConvert.h"
#include "RunErrors.h"
#include "Runner.h"

namespace kadrun {
namespace {

// Run error set for numbers 50 to 99 and 3000 to 4999; reads of them then give integer 0 and
// writes store nothing.
constexpr int kInvalidFloatIndex = -1090;

// Reinterprets the signed value as its two's-complement bit pattern, so -1 becomes 0xFFFFFFFF; the
// int32_t casts below turn it back.
uint32_t intBits(int32_t v) { return static_cast<uint32_t>(v); }

// The value as an integer target takes it: a float plus 0.5, truncated.
int32_t asInt(uint32_t value, bool isFloat) {
    return isFloat ? RoundToInt(BitsToFloat(value)) : static_cast<int32_t>(value);
}
// The value truncated toward zero.
int32_t asTrunc(uint32_t value, bool isFloat) {
    return isFloat ? TruncToInt(BitsToFloat(value)) : static_cast<int32_t>(value);
}
// Float bits pass through unchanged; integer bits are read as signed and then converted, so
// 0xFFFFFFFF gives -1.0f.
float asFloat(uint32_t value, bool isFloat) {
    return isFloat ? BitsToFloat(value) : static_cast<float>(static_cast<int32_t>(value));
}

// Tool k of the tool variables: 0 is the tool in use.
int toolOf(Runner& r, int k) {
    const MachineTables& t = r.Tables();
    // Only entry 0 is redirected, and only while CurrentTool is 0 to 8; with no current tool (for
    // example -1) k stays 0. Any result outside 1 to kTools also becomes 0, which callers treat as
    // no tool. Tool numbers are one-based: tool 3 is Tools[2].
    if (k == 0 && t.CurrentTool >= 0 && t.CurrentTool <= 8)
        k = t.PocketTable[0].ToolNo;
    return k >= 1 && k <= kTools ? k : 0;
}

} // namespace

uint32_t GetVar(Runner& r, int n, bool* isFloat) {
    // Keeps the low 16 bits, so -1 becomes 65535; that number, and any other outside the ranges
    // below, reads as integer 0 with no error.
    n &= 0xFFFF;
    ExecContext* c = r.CurrentContext();
    MachineTables& t = r.Tables();
    bool f = false;
    uint32_t v = 0;
    // Without a current context, the local, global and axis-map reads give 0, typed as their
    // range, even though the globals belong to the runner.
    if (n < 30) {
        f = true;
        v = c ? FloatToBits(c->LocalFloat[n]) : 0;
    } else if (n < 50) {
        v = c ? intBits(c->LocalInt[n - 30]) : 0;
    } else if (n < 100 || (n >= 3000 && n < 5000)) {
        r.SetRunError(kInvalidFloatIndex);
    } else if (n < 2000) {
        // Global floats #100 to #1999 are runner indices 0 to 1899 (kGlobalFloats); global ints
        // #2000 to #2999 are indices 0 to 999.
        f = true;
        v = c ? FloatToBits(r.GlobalFloat(n - 100)) : 0;
    } else if (n < 3000) {
        v = c ? intBits(r.GlobalInt(n - 2000)) : 0;
    } else if (n >= 5000 && n <= 5008) {
        v = c ? intBits(c->Modal.AxisMap[n - 5000].PhysAxis) : 0;
    } else if (n >= 5010 && n <= 5018) {
        f = true;
        v = c ? FloatToBits(c->Modal.AxisMap[n - 5010].AxisSpeed) : 0;
    } else if (n >= 5020 && n <= 5028) {
        f = true;
        v = c ? FloatToBits(c->Modal.AxisMap[n - 5020].AxisAccel) : 0;
    } else if (n >= 5030 && n <= 5038) {
        f = true;
        v = c ? FloatToBits(ToFloat(r.GetAxisPosition(c, n - 5030, 0, 0))) : 0;
    } else if (n >= 6100 && n <= 6108) {
        f = true;
        // #6100 reads the current tool and #6101 to #6108 read tools 1 to 8. With pocket 0 holding
        // tool 3, #6100 gives Tools[2].NomLength; with no tool it gives 0.0.
        const int k = toolOf(r, n - 6100);
        v = FloatToBits(k ? t.ToolTable.Tools[k - 1].NomLength : 0.0f);
    } else if (n >= 6200 && n <= 6208) {
        f = true;
        const int k = toolOf(r, n - 6200);
        v = FloatToBits(k ? t.ToolTable.Tools[k - 1].MeasLength : 0.0f);
    } else if (n >= 6300 && n <= 6308) {
        f = true;
        const int k = toolOf(r, n - 6300);
        // Nominal minus measured, the opposite sign of #8000, which gives measured minus nominal.
        v = FloatToBits(k ? t.ToolTable.Tools[k - 1].NomLength - t.ToolTable.Tools[k - 1].MeasLength : 0.0f);
    } else if (n >= 6400 && n <= 6408) {
        // Pocket variables index PocketTable directly by the offset, without toolOf, and need no
        // context.
        v = intBits(t.PocketTable[n - 6400].ToolNo);
    } else if (n >= 6500 && n <= 6508) {
        f = true;
        v = FloatToBits(t.PocketTable[n - 6500].Position[0]);
    } else if (n >= 6600 && n <= 6608) {
        f = true;
        v = FloatToBits(t.PocketTable[n - 6600].Position[1]);
    } else if (n >= 6700 && n <= 6708) {
        f = true;
        v = FloatToBits(t.PocketTable[n - 6700].Position[2]);
    } else if (n == 7000) {
        v = r.HasStatusBits(status::kToolLengthComp) ? 1 : 0;
    } else if (n == 8000) {
        f = true;
        v = FloatToBits(ToolLengthDelta(r));
    } else if (n == 9998) {
        // Milliseconds as an unsigned pattern; GetVarInt reads it back as a signed value.
        v = NowMs();
    } else if (n == 9999) {
        v = intBits(r.GetRunError());
    }
    // isFloat may be null when the caller wants only the bits.
    if (isFloat)
        *isFloat = f;
    return v;
}

int GetVarInt(Runner& r, int number) {
    bool f = false;
    const uint32_t v = GetVar(r, number, &f);
    // Float values are truncated toward zero, so 2.7 gives 2 and -2.7 gives -2.
    return asTrunc(v, f);
}

double GetVarReal(Runner& r, int number) {
    bool f = false;
    const uint32_t v = GetVar(r, number, &f);
    // The flag decides the reading: float bits widen to double, and integer bits are read as
    // signed, so 0xFFFFFFFF gives -1.0.
    return f ? static_cast<double>(BitsToFloat(v)) : static_cast<double>(static_cast<int32_t>(v));
}

// Only the ranges below accept writes. Writes to #5030 to #5038, #6300 to #6308, #6500 to #6708,
// #8000 and #9998 match no branch and are ignored.
void SetVar(Runner& r, int n, uint32_t value, bool isFloat) {
    n &= 0xFFFF;
    ExecContext* c = r.CurrentContext();
    MachineTables& t = r.Tables();
    // Local and global writes are dropped without a current context, and no error is raised.
    if (n < 30) {
        if (c)
            c->LocalFloat[n] = asFloat(value, isFloat);
    } else if (n < 50) {
        if (c)
            c->LocalInt[n - 30] = asInt(value, isFloat);
    } else if (n < 100 || (n >= 3000 && n < 5000)) {
        r.SetRunError(kInvalidFloatIndex);
    } else if (n < 2000) {
        if (c)
            r.SetGlobalFloat(n - 100, asFloat(value, isFloat));
    } else if (n < 3000) {
        if (c)
            r.SetGlobalInt(n - 2000, asInt(value, isFloat));
    } else if (n >= 5000 && n <= 5008) {
        // Converted before the context check, because without a context the value goes to task 0's
        // axis map in the machine tables instead.
        const int16_t axis = static_cast<int16_t>(asTrunc(value, isFloat));
        if (c)
            c->Modal.AxisMap[n - 5000].PhysAxis = axis;
        else
            t.TaskAxisMap[0][n - 5000] = axis;
    } else if (n >= 5010 && n <= 5018) {
        if (c) {
            c->Modal.AxisMap[n - 5010].AxisSpeed = asFloat(value, isFloat);
        } else if (AxisSetting* s = t.AxisForWrite(n - 5010)) {
            // Without a context, the speed goes to the axis setting AxisForWrite gives, if any, as
            // its whole part passed through a 16-bit integer: 1234.9 becomes 1234.0. Integer
            // values are converted unchanged.
            const int whole = isFloat ? static_cast<int16_t>(TruncToInt(BitsToFloat(value))) : static_cast<int32_t>(value);
            s->Speed = static_cast<float>(whole);
        }
    } else if (n >= 5020 && n <= 5028) {
        if (c)
            c->Modal.AxisMap[n - 5020].AxisAccel = asFloat(value, isFloat);
        else if (AxisSetting* s = t.AxisForWrite(n - 5020))
            s->Accel = asFloat(value, isFloat);
    } else if (n >= 6100 && n <= 6108) {
        if (const int k = toolOf(r, n - 6100))
            t.ToolTable.Tools[k - 1].NomLength = asFloat(value, isFloat);
    } else if (n >= 6200 && n <= 6208) {
        if (const int k = toolOf(r, n - 6200))
            t.ToolTable.Tools[k - 1].MeasLength = asFloat(value, isFloat);
    } else if (n >= 6400 && n <= 6408) {
        const int16_t tool = static_cast<int16_t>(asTrunc(value, isFloat));
        // Writing pocket 0 also sets CurrentTool to the tool number minus one. #6400 = 4 makes
        // CurrentTool 3, the index ToolLengthDelta uses (Tools[3]); #6400 = 0 gives -1, meaning no
        // current tool.
        t.PocketTable[n - 6400].ToolNo = tool;
        if (n == 6400)
            t.CurrentTool = static_cast<int16_t>(tool - 1);
    } else if (n == 7000) {
        // Any nonzero bit pattern sets the status bit.
        r.SetStatusBits(status::kToolLengthComp, value != 0);
    } else if (n == 9999) {
        // A float becomes the code by plain truncation, as gcdGetVar_i reads it.
        r.SetRunError(asTrunc(value, isFloat));
    }
}

float ToolLengthDelta(Runner& r) {
    const MachineTables& t = r.Tables();
    // CurrentTool is a zero-based index here; outside 0 to 8 the delta is 0.
    if (t.CurrentTool < 0 || t.CurrentTool > 8)
        return 0.0f;
    const ToolEntry& e = t.ToolTable.Tools[t.CurrentTool];
    return e.MeasLength - e.NomLength;
}

float ToolNominalLength(Runner& r, int tool) {
    // These take zero-based indices into Tools, unlike the one-based tool numbers of #61xx and
    // #62xx; an out-of-range index reads 0.0.
    return tool >= 0 && tool < kTools ? r.Tables().ToolTable.Tools[tool].NomLength : 0.0f;
}

float ToolMeasuredLength(Runner& r, int tool) {
    return tool >= 0 && tool < kTools ? r.Tables().ToolTable.Tools[tool].MeasLength : 0.0f;
}

void SetToolMeasuredLength(Runner& r, int tool, float value) {
    // An out-of-range index writes nothing.
    if (tool >= 0 && tool < kTools)
        r.Tables().ToolTable.Tools[tool].MeasLength = value;
}

} // namespace kadrun
