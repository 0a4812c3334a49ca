// Modal and setting instructions: plane, work offsets, axis mapping,
// absolute/incremental, feed modes, per-axis speeds and servo switching.
#include "ExecContext.h"
#include "Executor.h"
#include "ProgramFile.h"
#include "RunConvert.h"
#include "Runner.h"

namespace kadrun {
namespace {

// Program axis of an axis letter (X Y Z U V W A B C), or -1.
int axisOf(char letter) {
    // The returned index selects the entry in WorkOffset, AxisMap and SpeedMode; C maps to 8,
    // which the servo and speed-mode handlers turn away.
    switch (letter) {
    case 'X': return 0;
    case 'Y': return 1;
    case 'Z': return 2;
    case 'U': return 3;
    case 'V': return 4;
    case 'W': return 5;
    case 'A': return 6;
    case 'B': return 7;
    case 'C': return 8;
    default: return -1;
    }
}

// Reads every remaining word of the block; take(word, axis) returns whether it
// took the word, the others go to the word interpreter.
template <typename Take>
uint32_t eachWord(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd, Take take) {
    // Each word needs at least 4 bytes, so fewer than 4 left ends the loop and that offset is
    // returned.
    while (offset + 4 <= blockEnd) {
        CodeWord w;
        const uint32_t next = ReadWord(r, offset, &w);
        // Non-axis letters reach take with axis -1; a word take refuses goes to DecodeWord, whose
        // returned offset replaces next, so the interpreter may consume more of the block than the
        // word itself.
        if (take(w, axisOf(w.Letter())))
            offset = next;
        else
            offset = DecodeWord(r, c, w.Tag, w.Operand, next, blockEnd);
    }
    return offset;
}

void setMode(ExecContext& c, uint32_t bit, bool on) {
    // Sets or clears one ModeBits bit and keeps every other bit as it was.
    c.Modal.ModeBits = on ? c.Modal.ModeBits | bit : c.Modal.ModeBits & ~bit;
}

uint32_t plane0(Runner&, ExecContext& c, uint32_t o, uint32_t) { c.Modal.Plane = 0; return o; }
uint32_t plane1(Runner&, ExecContext& c, uint32_t o, uint32_t) { c.Modal.Plane = 1; return o; }
uint32_t plane2(Runner&, ExecContext& c, uint32_t o, uint32_t) { c.Modal.Plane = 2; return o; }
// Bit 0 of ModeBits is set for incremental and clear for absolute; bits 1 and 2 below work the
// same way for their pairs.
uint32_t absolute(Runner&, ExecContext& c, uint32_t o, uint32_t) { setMode(c, 1u << 0, false); return o; }
uint32_t incremental(Runner&, ExecContext& c, uint32_t o, uint32_t) { setMode(c, 1u << 0, true); return o; }
uint32_t rapidAbsolute(Runner&, ExecContext& c, uint32_t o, uint32_t) { setMode(c, 1u << 1, true); return o; }
uint32_t rapidPercent(Runner&, ExecContext& c, uint32_t o, uint32_t) { setMode(c, 1u << 1, false); return o; }
uint32_t axisSpeeds(Runner&, ExecContext& c, uint32_t o, uint32_t) { setMode(c, 1u << 2, false); return o; }
uint32_t vectorSpeed(Runner&, ExecContext& c, uint32_t o, uint32_t) { setMode(c, 1u << 2, true); return o; }

// Zeros every work offset and returns the offset untouched, leaving any remaining words of the
// block to the caller.
uint32_t clearOffsets(Runner&, ExecContext& c, uint32_t o, uint32_t) {
    for (double& v : c.WorkOffset)
        v = 0.0;
    return o;
}

uint32_t workOffsets(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    return eachWord(r, c, offset, blockEnd, [&](const CodeWord& w, int axis) {
        if (axis >= 0) {
            c.WorkOffset[axis] = WordValueReal(r, w);
            return true;
        }
        // N or P picks a stored set, masked to 16 bits: 0 zeros the offsets, n from 1 to kWorkSets
        // copies table row n - 1 (P2 copies row 1), and a larger n changes nothing though the word
        // is still taken.
        if (w.Letter() == 'N' || w.Letter() == 'P') {
            const int n = WordValueInt(r, w) & 0xFFFF;
            if (n <= kWorkSets)
                for (int i = 0; i < kProgramAxes; ++i)
                    c.WorkOffset[i] = n == 0 ? 0.0 : r.Tables().WorkCoordTable[n - 1][i];
            return true;
        }
        return false;
    });
}

uint32_t mapAxes(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    return eachWord(r, c, offset, blockEnd, [&](const CodeWord& w, int axis) {
        if (axis < 0)
            return false;
        // The physical axis recorded here is what the servo and speed-mode handlers later address
        // the device with.
        c.Modal.AxisMap[axis].PhysAxis = static_cast<int16_t>(WordValueInt(r, w));
        return true;
    });
}

// Instantiated once per AxisMapEntry float field, so codes 101 to 103 share one body; the real
// value is narrowed by ToFloat.
template <float AxisMapEntry::*Field>
uint32_t axisValue(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    return eachWord(r, c, offset, blockEnd, [&](const CodeWord& w, int axis) {
        if (axis < 0)
            return false;
        c.Modal.AxisMap[axis].*Field = ToFloat(WordValueReal(r, w));
        return true;
    });
}

uint32_t servo(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    return eachWord(r, c, offset, blockEnd, [&](const CodeWord& w, int axis) {
        // The C axis has no servo word.
        if (axis < 0 || axis == 8)
            return false;
        // Uses the axis map in force when the word is read, so a mapping set earlier in the
        // program redirects the servo call; the value is narrowed to int8_t.
        r.Device().SetServo(static_cast<uint16_t>(c.Modal.AxisMap[axis].PhysAxis),
                            static_cast<int8_t>(WordValueInt(r, w)));
        return true;
    });
}

// Constructed only through the function-local static below, so the table fills once however often
// registration is asked for.
struct Registration {
    Registration() {
        RegisterHandler(17, plane0);
        RegisterHandler(18, plane1);
        RegisterHandler(19, plane2);
        RegisterHandler(53, clearOffsets);
        RegisterHandler(54, workOffsets);
        RegisterHandler(59, mapAxes);
        RegisterHandler(90, absolute);
        RegisterHandler(91, incremental);
        RegisterHandler(94, rapidAbsolute);
        RegisterHandler(95, rapidPercent);
        RegisterHandler(96, axisSpeeds);
        RegisterHandler(97, vectorSpeed);
        RegisterHandler(101, axisValue<&AxisMapEntry::AxisSpeed>);
        RegisterHandler(102, axisValue<&AxisMapEntry::AxisAccel>);
        RegisterHandler(103, axisValue<&AxisMapEntry::AxisDecel>);
        RegisterHandler(110, servo);
    }
};

} // namespace

// Dispatched by no code: speed mode of the axes in the block.
uint32_t SpeedModeHandler(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    return eachWord(r, c, offset, blockEnd, [&](const CodeWord& w, int axis) {
        if (axis < 0 || axis == 8)
            return false;
        // Only the low two bits are kept: a value of 6 becomes mode 2, stored in the context and
        // sent to the mapped physical axis.
        const int mode = WordValueInt(r, w) & 3;
        c.SpeedMode[axis] = static_cast<uint8_t>(mode);
        r.Device().SetSpeedMode(static_cast<uint16_t>(c.Modal.AxisMap[axis].PhysAxis), mode);
        return true;
    });
}

// Dispatched by no code: bits 9-10 of the context flags from every word.
uint32_t ContextModeHandler(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    while (offset + 4 <= blockEnd) {
        CodeWord w;
        offset = ReadWord(r, offset, &w);
        // Every word rewrites the same two bits, so the last word of the block decides them; a
        // value of 5 stores 1.
        c.ContextFlags = (c.ContextFlags & ~(3u << 9)) | (static_cast<uint32_t>(WordValueInt(r, w)) & 3u) << 9;
    }
    return offset;
}

// The static is built on the first call only, and the language makes that first construction
// thread-safe.
void RegisterModalHandlers() { static Registration once; }

} // namespace kadrun
