// The interpolation family (Ix): maps of axes that move together, the map's
// speed pattern, lines and arcs on a map, and the map's done test, wait and
// stops. The maps are kept in TheMaps(); no Ix export reads a last error.
//
// A map's axes in ascending number are its map axes 0..n-1; list arguments
// give one entry per map axis in that order. Arcs use the lowest axis as X
// and the highest as Y.
#include "CompletionWait.h"
#include "DevApiExports.h"
#include "ExportChecks.h"
#include "ExportFrame.h"
#include "ListedCommand.h"
#include "QuenRTEXDll.h"
#include "UnitConversion.h"

#include <bit>
#include <vector>

using namespace quen;

namespace {

// Log level shared by every entry and exit line here except IxIsDone's, which logs at level 1.
constexpr int kLogLevel = 2;

struct MapInfo {
    // Axis bit pattern as recorded for the map; bit n set means axis n belongs to it.
    uint32_t mask;
    // Number of map axes as the map list reports it; list arguments are read for exactly this many
    // entries.
    int count;
};

// The recorded map, or 1168.
MapInfo RecordedMap(int mapIndex) {
    // The three lookups each raise the same not-found error, so a caller cannot tell which one
    // failed.
    if (!TheMaps().MapExists(mapIndex))
        Raise(kErrorNotFound);
    int count = 0;
    if (!TheMaps().GetMapAxisCount(mapIndex, &count))
        Raise(kErrorNotFound);
    int mask = 0;
    if (!TheMaps().GetMapMask(mapIndex, &mask))
        Raise(kErrorNotFound);
    return {static_cast<uint32_t>(mask), count};
}

// The k-th lowest axis of the mask (k below the number of set bits).
int NthAxis(uint32_t mask, int k) {
    // Each pass clears the lowest set bit, so after k passes the lowest remaining bit is the k-th
    // axis. Example: mask 0b10110 (axes 1, 2, 4) with k=1 becomes 0b10100, and countr_zero gives
    // axis 2.
    for (; k > 0; --k)
        mask &= mask - 1;
    return std::countr_zero(mask);
}

// The motion list of the first axis of the mask, in ascending order, that
// belongs to one; -1 when none does.
int ListOfMask(uint32_t mask) {
    // Only the first axis that belongs to a list decides. Later axes of the mask are not looked
    // at, even if they sit in a different list.
    for (int axis = 0; axis < 32; ++axis) {
        if (!(mask & (1u << axis)))
            continue;
        const int list = ListOfAxis(axis);
        if (list >= 0)
            return list;
    }
    return -1;
}

// Ratios and angles go to the board unscaled, truncated toward zero.
int32_t Truncate(double value) { return ToPulses(value, 1.0); }

// The board answers through the out pointer; any value other than exactly 1 counts as not done.
bool MapDone(int mapIndex) {
    int32_t done = 0;
    TheChannel().Send(0x614, mapIndex, &done);
    return done == 1;
}

void WaitMapDone(int mapIndex, int isBlocking) {
    // Polls MapDone for this map under WaitUntil, which receives the caller's blocking flag
    // unchanged.
    WaitUntil(isBlocking, [&] { return MapDone(mapIndex); });
}

// The line moves: the pulse list of the map's axes, one log line per axis.
struct LineMove {
    const char* format; // entry/exit, %s for ++ or --
    // Per-axis log format, given the axis number and its pulse count.
    const char* axisLine;
    // Command sent straight to the board when the map is not listed, or when the form has no
    // listed code.
    uint32_t code;
    uint32_t listedCode; // 0: start-only, never listed
    // True for the forms that take IsBlocking: that flag is then checked and logged, and a direct
    // send waits for the map to finish.
    bool waits;
};

// Shared body of the four line exports. It checks the arguments, looks up the map, converts one
// list entry per map axis into pulses using that axis's own unit, then either queues the words on
// a motion list or sends them directly.
void RunLine(const LineMove& m, int mapIndex, const double* list, int isBlocking) {
    if (m.waits)
        LogPrintf(TheLog(), kLogLevel, m.format, mapIndex, isBlocking, "++");
    else
        LogPrintf(TheLog(), kLogLevel, m.format, mapIndex, "++");
    // Index, then list pointer, then the blocking flag (waiting forms only); the first failing
    // check is the one reported.
    CheckIndex16(mapIndex);
    CheckPointer(list);
    if (m.waits)
        CheckFlag(isBlocking);
    // Looked up before the list is read, so an unknown map never dereferences the caller's list.
    const MapInfo map = RecordedMap(mapIndex);
    // Allocation failure is fatal (the frame maps bad_alloc to code 8).
    std::vector<int32_t> pulses(static_cast<size_t>(map.count));
    // Entry k belongs to the k-th lowest axis. Example: for mask 0b10110, entries 0, 1 and 2 go to
    // axes 1, 2 and 4, each scaled by its own unit distance.
    for (int k = 0; k < map.count; ++k) {
        const int axis = NthAxis(map.mask, k);
        pulses[k] = ToPulses(list[k], TheEnv().UnitDist(axis));
        LogPrintf(TheLog(), kLogLevel, m.axisLine, axis, pulses[k]);
    }
    // A zero listed code skips the list lookup entirely, so start forms always go to the board
    // directly.
    const int listIndex = m.listedCode ? ListOfMask(map.mask) : -1;
    // A queued line returns as soon as it is queued; no wait is made even for a waiting form.
    if (listIndex >= 0) {
        // Queued layout: map index first, then one pulse word per axis, count+1 words in all.
        // QueueListed raises invalid parameter if that exceeds the item's word capacity.
        std::vector<int32_t> words;
        words.reserve(pulses.size() + 1);
        words.push_back(mapIndex);
        words.insert(words.end(), pulses.begin(), pulses.end());
        QueueListed(listIndex, m.listedCode, words.data(), words.size());
    } else {
        // The direct command receives the map index and a pointer to the pulse array, not
        // individual words.
        TheChannel().Send(m.code, mapIndex, pulses.data());
        if (m.waits)
            WaitMapDone(mapIndex, isBlocking);
    }
    // Releases the pulse buffer before the exit line is written.
    pulses = {};
    if (m.waits)
        LogPrintf(TheLog(), kLogLevel, m.format, mapIndex, isBlocking, "--");
    else
        LogPrintf(TheLog(), kLogLevel, m.format, mapIndex, "--");
}

// The arcs' plane: X the map's lowest axis, Y its highest; fewer than two
// axes is a bad argument.
struct Plane {
    // Axis number used for X values: the mask's lowest set bit.
    int x;
    // Axis number used for Y values: the mask's highest set bit.
    int y;
};

Plane ArcPlane(const MapInfo& map) {
    if (map.count < 2)
        Raise(kErrorInvalidParameter);
    // Example: mask 0b10110 gives x = countr_zero = 1 and y = 31 - countl_zero = 31 - 27 = 4. Axis
    // 2 plays no part in the arc.
    return {std::countr_zero(map.mask), 31 - std::countl_zero(map.mask)};
}

// X and Y values each use their own axis's unit distance, so the same length can become different
// pulse counts.
int32_t XPulses(const Plane& p, double v) { return ToPulses(v, TheEnv().UnitDist(p.x)); }
int32_t YPulses(const Plane& p, double v) { return ToPulses(v, TheEnv().UnitDist(p.y)); }

// Sends an arc's words directly (and waits when asked), or queues them when
// the map is listed and the export has a listed form.
void SendArc(int mapIndex, const MapInfo& map, uint32_t code, uint32_t listedCode, bool waits, int isBlocking,
             std::initializer_list<int32_t> words) {
    // Only waiting forms consult the lists, so start forms, whose listed code is 0, never reach
    // QueueListed.
    if (waits) {
        const int list = ListOfMask(map.mask);
        if (list >= 0) {
            QueueListed(list, listedCode, words);
            return;
        }
    }
    const int32_t* w = words.begin();
    // Angle arcs pass four words and point arcs pass six; the size picks which Send overload is
    // used.
    if (words.size() == 4)
        TheChannel().Send(code, w[0], w[1], w[2], w[3]);
    else
        TheChannel().Send(code, w[0], w[1], w[2], w[3], w[4], w[5]);
    if (waits)
        WaitMapDone(mapIndex, isBlocking);
}

// IxArcA / IxArcATo and their start forms.
int ArcAngle(const char* name, const char* format, uint32_t code, uint32_t listedCode, int mapIndex, double x,
             double y, double endAngle, bool waits, int isBlocking) {
    // Follows the same pattern as RunLine but with scalar arguments, so there is no pointer check.
    return RunExport(name, [&](int32_t&) {
        if (waits)
            LogPrintf(TheLog(), kLogLevel, format, mapIndex, x, y, endAngle, isBlocking, "++");
        else
            LogPrintf(TheLog(), kLogLevel, format, mapIndex, x, y, endAngle, "++");
        // The index is checked first, then the blocking flag for waiting forms, then the map
        // lookup. A map with fewer than two axes fails in ArcPlane before anything is sent.
        CheckIndex16(mapIndex);
        if (waits)
            CheckFlag(isBlocking);
        const MapInfo map = RecordedMap(mapIndex);
        const Plane p = ArcPlane(map);
        // The words are the map index, the X value in X-axis pulses, the Y value in Y-axis pulses,
        // and the end angle unscaled.
        SendArc(mapIndex, map, code, listedCode, waits, isBlocking,
                {mapIndex, XPulses(p, x), YPulses(p, y), Truncate(endAngle)});
        if (waits)
            LogPrintf(TheLog(), kLogLevel, format, mapIndex, x, y, endAngle, isBlocking, "--");
        else
            LogPrintf(TheLog(), kLogLevel, format, mapIndex, x, y, endAngle, "--");
    });
}

// IxArcP / IxArcPTo and their start forms.
int ArcPoint(const char* name, const char* format, uint32_t code, uint32_t listedCode, int mapIndex, double cx,
             double cy, double ex, double ey, int direction, bool waits, int isBlocking) {
    // Same pattern as ArcAngle, with a centre, an end point and a direction.
    return RunExport(name, [&](int32_t&) {
        if (waits)
            LogPrintf(TheLog(), kLogLevel, format, mapIndex, cx, cy, ex, ey, direction, isBlocking, "++");
        else
            LogPrintf(TheLog(), kLogLevel, format, mapIndex, cx, cy, ex, ey, direction, "++");
        CheckIndex16(mapIndex);
        // The direction must pass the same flag check as IsBlocking and goes to the board raw.
        CheckFlag(direction);
        if (waits)
            CheckFlag(isBlocking);
        const MapInfo map = RecordedMap(mapIndex);
        const Plane p = ArcPlane(map);
        // Centre and end X values use the X axis's unit, and both Y values use the Y axis's unit.
        SendArc(mapIndex, map, code, listedCode, waits, isBlocking,
                {mapIndex, XPulses(p, cx), YPulses(p, cy), XPulses(p, ex), YPulses(p, ey), direction});
        if (waits)
            LogPrintf(TheLog(), kLogLevel, format, mapIndex, cx, cy, ex, ey, direction, isBlocking, "--");
        else
            LogPrintf(TheLog(), kLogLevel, format, mapIndex, cx, cy, ex, ey, direction, "--");
    });
}

} // namespace

extern "C" {

// Records the map in TheMaps() first, then tells the board, either directly or through the list of
// the mask's first listed axis.
int IxMapAxes(int MapIndex, int MapMask, int IxMode) noexcept {
    return RunExport("IxMapAxes", [&](int32_t&) {
        const char* f = "IxMapAxes(MapIndex:[%08d],MapMask:[%08d],IxMode:[%08d]) %s\n";
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, MapMask, IxMode, "++");
        CheckIndex16(MapIndex);
        // Only a zero mask is refused here. A negative MapMask keeps its bit pattern through the
        // cast below, so bit 31 becomes an axis bit.
        if (MapMask == 0)
            Raise(kErrorInvalidParameter);
        CheckRange(IxMode, 0, 3);
        const uint32_t mask = static_cast<uint32_t>(MapMask);
        // A present index takes the new mask and moves to the end of the list.
        if (!TheMaps().AddMap(MapIndex, mask)) {
            // Reached only when AddMap refused the index; removal failing as well is reported as
            // not found.
            if (!TheMaps().RemoveMap(MapIndex))
                Raise(kErrorNotFound);
            if (!TheMaps().AddMap(MapIndex, mask))
                Raise(kErrorAlreadyExists);
        }
        // The map stays recorded even when the command fails.
        const int list = ListOfMask(mask);
        // The listed form reuses the same command code as the direct send.
        if (list >= 0)
            QueueListed(list, 0x600, {MapIndex, MapMask, IxMode});
        else
            TheChannel().Send(0x600, MapIndex, MapMask, IxMode);
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, MapMask, IxMode, "--");
    });
}

// Sends the unmap first and removes the record afterwards.
int IxUnMapAxes(int MapIndex) noexcept {
    return RunExport("IxUnMapAxes", [&](int32_t&) {
        const char* f = "IxUnMapAxes(MapIndex:[%08d]) %s\n";
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, "++");
        CheckIndex16(MapIndex);
        int mask = 0;
        // The mask is read before RemoveMap, since the list lookup needs it. An unrecorded map
        // yields -1 and takes the direct path.
        const int list = TheMaps().GetMapMask(MapIndex, &mask) ? ListOfMask(static_cast<uint32_t>(mask)) : -1;
        // The board hears of the unmap even for a map the library never
        // recorded; only then is the missing map reported.
        if (list >= 0)
            QueueListed(list, 0x601, {MapIndex});
        else
            TheChannel().Send(0x601, MapIndex);
        // If the board command raises, the record is never removed.
        if (!TheMaps().RemoveMap(MapIndex))
            Raise(kErrorNotFound);
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, "--");
    });
}

// Sends the speed pattern for a recorded map, queued when the map's axes are listed.
int IxSetSpeedPattern(int MapIndex, int IsVectorSpeed, int SpeedMode, double IniRatio, double EndRatio,
                      double VelRatio, double AccRatio, double DecRatio) noexcept {
    return RunExport("IxSetSpeedPattern", [&](int32_t&) {
        const char* f = "IxSetSpeedPattern(MapIndex:[%08d],IsVectorSpeed:[%08d],SpeedMode:[%08d],IniRatio:[%08f],"
                        "EndRatio:[%08f],VelRatio:[%08f],AccRatio:[%08f],DecRatio:[%08f]) %s\n";
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, IsVectorSpeed, SpeedMode, IniRatio, EndRatio, VelRatio, AccRatio,
                  DecRatio, "++");
        CheckIndex16(MapIndex);
        CheckFlag(IsVectorSpeed);
        CheckRange(SpeedMode, 0, 2);
        // The non-negative check applies to the converted integers, not to the doubles the caller
        // passed.
        const int32_t r[5] = {Truncate(IniRatio), Truncate(EndRatio), Truncate(VelRatio), Truncate(AccRatio),
                              Truncate(DecRatio)};
        for (int32_t v : r)
            if (v < 0)
                Raise(kErrorInvalidParameter);
        // Ratio errors are reported before a missing map.
        const MapInfo map = RecordedMap(MapIndex);
        const int list = ListOfMask(map.mask);
        if (list >= 0)
            QueueListed(list, 0x602, {MapIndex, IsVectorSpeed, SpeedMode, r[0], r[1], r[2], r[3], r[4]});
        else
            TheChannel().Send(0x602, MapIndex, IsVectorSpeed, SpeedMode, r[0], r[1], r[2], r[3], r[4]);
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, IsVectorSpeed, SpeedMode, IniRatio, EndRatio, VelRatio, AccRatio,
                  DecRatio, "--");
    });
}

// Null outputs are skipped; the log lines show 0 for them.
int IxGetSpeedPattern(int MapIndex, int* IsVectorSpeed, int* SpeedMode, double* IniRatio, double* EndRatio,
                      double* VelRatio, double* AccRatio, double* DecRatio) noexcept {
    // Reads the pattern back from the board; every output is optional.
    return RunExport("IxGetSpeedPattern", [&](int32_t&) {
        const char* f = "IxGetSpeedPattern(MapIndex:[%08d],*IsVectorSpeed:[%08d],*SpeedMode:[%08d],*IniRatio:[%08f],"
                        "*EndRatio:[%08f],*VelRatio:[%08f],*AccRatio:[%08f],*DecRatio:[%08f]) %s\n";
        auto iv = [](const int* p) { return p ? *p : 0; };
        auto dv = [](const double* p) { return p ? *p : 0.0; };
        auto line = [&](const char* mark) {
            LogPrintf(TheLog(), kLogLevel, f, MapIndex, iv(IsVectorSpeed), iv(SpeedMode), dv(IniRatio), dv(EndRatio),
                      dv(VelRatio), dv(AccRatio), dv(DecRatio), mark);
        };
        line("++");
        CheckIndex16(MapIndex);
        // Called only for its not-found raise; the map data is not used.
        RecordedMap(MapIndex);
        // The seven answer words are zeroed before the board fills them.
        int32_t v[7] = {};
        // Word order: vector flag, speed mode, then the five ratios in the order the setter takes
        // them.
        TheChannel().Send(0x603, MapIndex, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
        if (IsVectorSpeed)
            *IsVectorSpeed = v[0];
        if (SpeedMode)
            *SpeedMode = v[1];
        double* ratios[5] = {IniRatio, EndRatio, VelRatio, AccRatio, DecRatio};
        // The ratios come back as whole numbers; v[2]..v[6] map to IniRatio..DecRatio.
        for (int i = 0; i < 5; ++i)
            if (ratios[i])
                *ratios[i] = static_cast<double>(v[i + 2]);
        line("--");
    });
}

// Waiting line form with a direct and a listed code; IsBlocking is checked and used.
int IxLine(int MapIndex, const double* DistList, int IsBlocking) noexcept {
    return RunExport("IxLine", [&](int32_t&) {
        RunLine({"IxLine(MapIndex:[%08d],IsBlocking:[%08d]) %s\n", "Axis[%08d] Dist[%08d]\n", 0x605, 0x604,
                 true},
                MapIndex, DistList, IsBlocking);
    });
}

// Shares IxLine's direct code but has no listed code, so even on a listed map it is sent directly
// and never waits. The 0 passed as IsBlocking is neither checked nor logged.
int IxLineStart(int MapIndex, const double* DistList) noexcept {
    return RunExport("IxLineStart", [&](int32_t&) {
        RunLine({"IxLineStart(MapIndex:[%08d]) %s\n", "Axis[%08d] Dist[%08d]\n", 0x605, 0, false},
                MapIndex, DistList, 0);
    });
}

// Waiting form of the position line, with its own direct and listed codes.
int IxLineTo(int MapIndex, const double* PosList, int IsBlocking) noexcept {
    return RunExport("IxLineTo", [&](int32_t&) {
        RunLine({"IxLineTo(MapIndex:[%08d],IsBlocking:[%08d]) %s\n", "Axis[%08d] Position[%08d]\n", 0x607,
                 0x606, true},
                MapIndex, PosList, IsBlocking);
    });
}

// The per-axis line here starts with a tab, unlike IxLineTo's.
int IxLineToStart(int MapIndex, const double* PosList) noexcept {
    return RunExport("IxLineToStart", [&](int32_t&) {
        RunLine({"IxLineToStart(MapIndex:[%08d]) %s\n", "\tAxis[%08d] Position[%08d]\n", 0x607, 0,
                 false},
                MapIndex, PosList, 0);
    });
}

// The angle arc on the map's lowest and highest axes, waiting or queued.
int IxArcA(int MapIndex, double XCentOffset, double YCentOffset, double EndAngle, int IsBlocking) noexcept {
    return ArcAngle("IxArcA",
                    "IxArcA(MapIndex:[%08d],XCentOffset:[%08f],YCentOffset:[%08f],EndAngle:[%08f],IsBlocking:[%08d]) "
                    "%s\n",
                    0x609, 0x608, MapIndex, XCentOffset, YCentOffset, EndAngle, true, IsBlocking);
}

// Same direct code as IxArcA; it is never queued and never waits.
int IxArcAStart(int MapIndex, double XCentOffset, double YCentOffset, double EndAngle) noexcept {
    return ArcAngle("IxArcAStart",
                    "IxArcAStart(MapIndex:[%08d],XCentOffset:[%08f],YCentOffset:[%08f],EndAngle:[%08f]) %s\n", 0x609,
                    0, MapIndex, XCentOffset, YCentOffset, EndAngle, false, 0);
}

// The waiting angle arc with its own pair of codes.
int IxArcATo(int MapIndex, double XCent, double YCent, double EndAngle, int IsBlocking) noexcept {
    return ArcAngle("IxArcATo",
                    "IxArcATo(MapIndex:[%08d],XCent:[%08f],YCent:[%08f],EndAngle:[%08f],IsBlocking:[%08d]) %s\n",
                    0x60B, 0x60A, MapIndex, XCent, YCent, EndAngle, true, IsBlocking);
}

// Start form of IxArcATo: direct send only.
int IxArcAToStart(int MapIndex, double XCent, double YCent, double EndAngle) noexcept {
    return ArcAngle("IxArcAToStart", "IxArcAToStart(MapIndex:[%08d],XCent:[%08f],YCent:[%08f],EndAngle:[%08f]) %s\n",
                    0x60B, 0, MapIndex, XCent, YCent, EndAngle, false, 0);
}

// The point arc, with direction; waiting or queued.
int IxArcP(int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist,
           int Direction, int IsBlocking) noexcept {
    return ArcPoint("IxArcP",
                    "IxArcP(MapIndex:[%08d],XCentOffset:[%08f],YCentOffset:[%08f],XEndPointDist:[%08f],"
                    "YEndPointDist:[%08f],Direction:[%08d],IsBlocking:[%08d]) %s\n",
                    0x60D, 0x60C, MapIndex, XCentOffset, YCentOffset, XEndPointDist, YEndPointDist, Direction, true,
                    IsBlocking);
}

// Start form of IxArcP: direct send only.
int IxArcPStart(int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist,
                int Direction) noexcept {
    return ArcPoint("IxArcPStart",
                    "IxArcPStart(MapIndex:[%08d],XCentOffset:[%08f],YCentOffset:[%08f],XEndPointDist:[%08f],"
                    "YEndPointDist:[%08f],Direction:[%08d]) %s\n",
                    0x60D, 0, MapIndex, XCentOffset, YCentOffset, XEndPointDist, YEndPointDist, Direction, false, 0);
}

// The waiting point arc with its own pair of codes.
int IxArcPTo(int MapIndex, double XCent, double YCent, double XEndPos, double YEndPos, int Direction,
             int IsBlocking) noexcept {
    return ArcPoint("IxArcPTo",
                    "IxArcPTo(MapIndex:[%08d],XCent:[%08f],YCent:[%08f],XEndPos:[%08f],YEndPos:[%08f],"
                    "Direction:[%08d],IsBlocking:[%08d]) %s\n",
                    0x60F, 0x60E, MapIndex, XCent, YCent, XEndPos, YEndPos, Direction, true, IsBlocking);
}

// Start form of IxArcPTo: direct send only.
int IxArcPToStart(int MapIndex, double XCent, double YCent, double XEndPos, double YEndPos, int Direction) noexcept {
    return ArcPoint("IxArcPToStart",
                    "IxArcPToStart(MapIndex:[%08d],XCent:[%08f],YCent:[%08f],XEndPos:[%08f],YEndPos:[%08f],"
                    "Direction:[%08d]) %s\n",
                    0x60F, 0, MapIndex, XCent, YCent, XEndPos, YEndPos, Direction, false, 0);
}

// Three-point arcs are not supported: they take their words and do nothing.
int IxArc3P(int, int, int, int, int, int) noexcept { return 1; }
// Returns 1 directly, with no export frame, logging or checks.
int IxArc3PStart(int, int, int, int, int) noexcept { return 1; }

// The board writes the done flag straight into the caller's variable, so a
// null one is refused before the entry line reads it.
int IxIsDone(int MapIndex, int* IsDone) noexcept {
    return RunExport("IxIsDone", [&](int32_t&) {
        CheckPointer(IsDone);
        const char* f = "IxIsDone(MapIndex:[%08d],IsDone:[%08d]) %s\n";
        // Logs at level 1, not kLogLevel; the entry line shows whatever the caller left in IsDone.
        LogPrintf(TheLog(), 1, f, MapIndex, *IsDone, "++");
        CheckIndex16(MapIndex);
        // An unknown map raises before the board is asked, leaving IsDone as the caller set it.
        RecordedMap(MapIndex);
        TheChannel().Send(0x614, MapIndex, IsDone);
        LogPrintf(TheLog(), 1, f, MapIndex, *IsDone, "--");
    });
}

// Waits for a recorded map to finish, following the caller's blocking flag.
int IxWaitDone(int MapIndex, int IsBlocking) noexcept {
    return RunExport("IxWaitDone", [&](int32_t&) {
        const char* f = "IxWaitDone(MapIndex:[%08d],IsBlocking:[%08d]) %s\n";
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, IsBlocking, "++");
        CheckIndex16(MapIndex);
        // The map lookup comes before the flag check, so an unknown map is reported before a bad
        // IsBlocking.
        RecordedMap(MapIndex);
        CheckFlag(IsBlocking);
        WaitMapDone(MapIndex, IsBlocking);
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, IsBlocking, "--");
    });
}

// Sends the stop, then optionally waits for the map to finish.
int IxStop(int MapIndex, int IsWaitComplete, int IsBlocking) noexcept {
    return RunExport("IxStop", [&](int32_t&) {
        const char* f = "IxStop(MapIndex:[%08d],IsWaitComplete:[%08d],IsBlocking:[%08d]) %s\n";
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, IsWaitComplete, IsBlocking, "++");
        CheckIndex16(MapIndex);
        // Both flags are checked before the map lookup, and IsBlocking is checked even when no
        // wait follows.
        CheckFlag(IsWaitComplete);
        CheckFlag(IsBlocking);
        RecordedMap(MapIndex);
        TheChannel().Send(0x612, MapIndex);
        // With IsWaitComplete 0 the export returns right after the stop is sent.
        if (IsWaitComplete == 1)
            WaitMapDone(MapIndex, IsBlocking);
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, IsWaitComplete, IsBlocking, "--");
    });
}

// Sends the emergency stop for a recorded map and never waits.
int IxStopEmg(int MapIndex) noexcept {
    return RunExport("IxStopEmg", [&](int32_t&) {
        const char* f = "IxStopEmg(MapIndex:[%08d]) %s\n";
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, "++");
        CheckIndex16(MapIndex);
        RecordedMap(MapIndex);
        TheChannel().Send(0x613, MapIndex);
        LogPrintf(TheLog(), kLogLevel, f, MapIndex, "--");
    });
}

// Answered from the map list in its order (not by index); a null output is
// refused before the entry line reads it. The lines keep no line end.
int IxGetMapIndex(int Axis, int* MapIndex) noexcept {
    return RunExport("IxGetMapIndex", [&](int32_t&) {
        CheckPointer(MapIndex);
        const char* f = "IxGetMapIndex(Axis:[%08d],*MapIndex:[%08d]) %s";
        LogPrintf(TheLog(), kLogLevel, f, Axis, *MapIndex, "++");
        // The axis is checked after the entry line, so an invalid axis still shows in the log.
        CheckAxis(Axis);
        int found = 0;
        // The map list is searched in its own order, so re-mapping an index with IxMapAxes moves
        // it later in that search.
        if (!TheMaps().FindMapOfAxis(Axis, &found))
            Raise(kErrorNotFound);
        *MapIndex = found;
        LogPrintf(TheLog(), kLogLevel, f, Axis, *MapIndex, "--");
    });
}

} // extern "C"
