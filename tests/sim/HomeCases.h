#pragma once
// One table per home-search behaviour of the simulated devices that search as
// the home-return page's items read (PCI SDK, network board, daemon stand-in),
// at the page's default home speeds: S-curve, 5000 pulses/s, 100000
// pulses/s^2 both ways, reverse speed (Vr) 1000; the axis's initial speed
// (Vini) 500; the origin within 2 pulses of 0, index pulses every 1000
// pulses, the end limits at -50000 and +50000. Each device's test sets its
// axis up so and hands it to the checks below as a HomeAxis, which runs the
// rows on the device's virtual clock in steps of kHomeStep seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace simtest {

struct HomeSpeeds {
    int mode;
    double vel, acc, dec, rev;
};
inline constexpr HomeSpeeds kPageHomeSpeeds{2, 5000, 100000, 100000, 1000};
inline constexpr double kHomeIniSpeed = 500;
inline constexpr const char* kHomeTravel = "50000";
inline constexpr double kHomeStep = 0.01;

// The 13 home modes towards the origin from +20000 (direction 0) and from
// -20000 (direction 1), EZ count 0 (the first index pulse), escape distance
// 10, offset 0, nothing cleared: where each ends, whether that is on an index
// pulse, and when the search is over. The board takes modes 0 to 4 only and
// has a table of its own.
struct HomeModeCase {
    int mode;
    int from;
    int end;
    bool onIndex;
    double seconds;
};
inline constexpr HomeModeCase kHomeModeCases[] = {
    {0, 20000, -185, false, 4.12},    // ORG ON > Stop: braked past the origin
    {1, 20000, 2, false, 4.31},       // > Back (Vr) > ORG OFF > Forward (Vr) > ORG ON: its edge
    {2, 20000, 0, true, 4.04},        // > Slow down (Vini) > Stop on EZ count
    {3, 20000, 0, true, 4.04},        // > Stop on EZ count
    {4, 20000, 0, true, 4.30},        // > Stop > Back (Vr) > Stop on EZ count
    {5, 20000, 0, true, 4.22},        // > Stop > Back (Vwork) > Stop on EZ count
    {6, 20000, -49999, false, 14.04}, // EL ON > Stop > Back (Vr) > EL OFF > Stop
    {7, 20000, -49000, true, 15.04},  // EL ON > Stop > Back (Vr) > Stop on EZ count
    {8, 20000, -49000, true, 14.32},  // EL ON > Stop > Back (Vwork) > Stop on EZ count
    {9, 20000, -185, false, 4.12},    // MODE0, MODE3, MODE5, MODE8 > Operate till dev. counter 0
    {10, 20000, 0, true, 4.04},
    {11, 20000, 0, true, 4.22},
    {12, 20000, -49000, true, 14.32},
    {0, -20000, 185, false, 4.12},
    {1, -20000, -2, false, 4.31},
    {2, -20000, 0, true, 4.04},
    {3, -20000, 0, true, 4.04},
    {4, -20000, 0, true, 4.30},
    {5, -20000, 0, true, 4.22},
    {6, -20000, 49999, false, 14.04},
    {7, -20000, 49000, true, 15.04},
    {8, -20000, 49000, true, 14.32},
    {9, -20000, 185, false, 4.12},
    {10, -20000, 0, true, 4.04},
    {11, -20000, 0, true, 4.22},
    {12, -20000, 49000, true, 14.32},
};

// The position-clear items after a search towards minus from +20000, with the
// feedback counter 77 pulses ahead of the command and an offset of 500, escape
// distance 10, EZ count 0: what each leaves in the two counters. Home mode 0
// (ORG ON > Stop) brakes past the origin; mode 3 (ORG ON > Stop on EZ count)
// stops on the index pulse at 0; mode 6 (EL ON > Stop > Back (Vr) > EL OFF >
// Stop) stops on the end limit at -50000 and backs off it by a pulse.
inline constexpr int kPosClearFrom = 20000;
inline constexpr int kPosClearDeviation = 77;
inline constexpr int kPosClearOffset = 500;
struct PosClearCase {
    int mode, item;
    int command, feedback;
};
inline constexpr PosClearCase kPosClearCases[] = {
    {0, 0, 313, 313},       // both cleared on the origin's edge at +2: the brake ends at -187, +500
    {0, 1, 0, 0},           // both cleared at the end
    {0, 2, 392, 392},       // the command takes the feedback's value at the end
    {0, 3, 315, 392},       // nothing cleared: -185 braked, +500
    {3, 0, 500, 500},       // both cleared on the index pulse it stops on, +500
    {3, 1, 0, 0},
    {3, 2, 577, 577},
    {3, 3, 500, 577},       // 0, +500
    {6, 0, 501, 501},       // both cleared on the end limit's edge: backed off by 1, +500
    {6, 1, 0, 0},
    {6, 2, -49422, -49422},
    {6, 3, -49499, -49422}, // -49999, +500
};

// A search towards minus that starts on its sensor, the origin (at 0) or for
// an EL mode the - end limit (at -50000), with an escape distance of 0 and of
// 5000, nothing cleared: the highest position read after a step, where it
// ends and when it is over. With 0 it searches from where it stands; with
// 5000 it first leaves the sensor by 5000 towards plus, at the search speed.
struct EscapeCase {
    int mode;
    int escape;
    int from;
    int highest, end;
    double seconds;
};
inline constexpr EscapeCase kEscapeCases[] = {
    {0, 0, 0, 0, 0, 0.01},                // ORG ON > Stop: ends where it stands
    {1, 0, 0, 2, 2, 0.01},                // off the origin's far edge and back onto it (3 pulses at Vr)
    {3, 0, 0, 0, -1000, 0.24},            // on to the first index pulse past where it stands
    {6, 0, -50000, -49999, -49999, 0.01}, // EL ON > Stop > Back (Vr) > EL OFF > Stop: a pulse off
    {7, 0, -50000, -49000, -49000, 1.00}, // > Back (Vr) > Stop on EZ count: 1000 pulses at Vr
    {8, 0, -50000, -49000, -49000, 0.28}, // > Back (Vwork) > Stop on EZ count
    {0, 5000, 0, 5000, -185, 2.19},
    {1, 5000, 0, 5000, 2, 2.38},
    {3, 5000, 0, 5000, 0, 2.12},
    {6, 5000, -50000, -45000, -49999, 2.12}, // out to -45000, back onto the limit, a pulse off
    {7, 5000, -50000, -45000, -49000, 3.12},
    {8, 5000, -50000, -45000, -49000, 2.39},
};

// Escape distances as the user gives them to the home configuration, with a unit distance
// of 1 and of -1 (PCI SDK and daemon stand-in; the board's escape distance is in pulses): a
// negative one is refused whatever the unit distance's sign; one taken is |escape x unit
// distance| pulses, which a search of mode 0 towards minus that starts on the origin goes
// out by before it searches.
struct EscapeRefusalCase {
    double unitDist, escape;
    bool taken;
    int farthest; // the farthest the command counter reads from 0 on the search
};
inline constexpr EscapeRefusalCase kEscapeRefusalCases[] = {
    {1, -0.5, false, 0}, {1, -1, false, 0}, {1, 0, true, 0}, {1, 10, true, 10},
    {-1, -0.5, false, 0}, {-1, -1, false, 0}, {-1, 0, true, 0}, {-1, 10, true, 10},
};

// One axis of a simulated device as the checks drive it, through the device's own calls;
// each call the device gives returns its result code.
class HomeAxis {
public:
    virtual ~HomeAxis() = default;
    // Home mode, EZ count 0, escape distance and offset; the direction of the next search.
    void configure(int mode, double escape, int offset, int dir) {
        EXPECT_EQ(tryConfigure(mode, escape, offset, dir), 0);
    }
    // The same, with the device's result.
    int tryConfigure(int mode, double escape, int offset, int dir) {
        dir_ = dir;
        return writeConfig(mode, escape, offset, dir);
    }
    void unitDistance(double unitDist) { EXPECT_EQ(writeUnitDistance(unitDist), 0); }
    void clearItem(int item) { EXPECT_EQ(writeClearItem(item), 0); }
    void setCounters(double command, double feedback) {
        EXPECT_EQ(writeCounter(0, command), 0);
        EXPECT_EQ(writeCounter(1, feedback), 0);
    }
    void start() { EXPECT_EQ(startSearch(dir_), 0); }
    double command() { return counter(0); }
    double feedback() { return counter(1); }
    bool succeeded() {
        int ok = 0;
        EXPECT_EQ(readSuccess(&ok), 0);
        return ok == 1;
    }
    // The home modes the device offers: the page's 0 to 12 unless it says otherwise.
    virtual bool offers(int mode) const { return mode >= 0 && mode <= 12; }
    virtual void step() = 0; // the device's clock on by kHomeStep
    virtual bool searching() = 0;
    virtual bool onIndex() = 0;

protected:
    virtual int writeConfig(int mode, double escape, int offset, int dir) = 0;
    virtual int writeClearItem(int item) = 0;
    virtual int writeUnitDistance(double unitDist) = 0;
    virtual int writeCounter(int target, double value) = 0; // 0 command, 1 feedback
    virtual int startSearch(int dir) = 0;
    virtual int readCounter(int source, double* value) = 0;
    virtual int readSuccess(int* ok) = 0;

private:
    double counter(int source) {
        double v = 0;
        EXPECT_EQ(readCounter(source, &v), 0);
        return v;
    }
    int dir_ = 0;
};

struct HomeRun {
    double seconds = 0, highest = 0, farthest = 0; // farthest from 0, either side
};

// The counters at `from` (the feedback `deviation` ahead), the configured search started and
// run until it is over.
inline HomeRun runHomeSearch(HomeAxis& a, double from, int deviation = 0) {
    HomeRun r;
    a.setCounters(from, from + deviation);
    a.start();
    r.highest = from;
    r.farthest = std::abs(from);
    bool searching = true;
    int steps = 0;
    for (; steps < 100000 && searching; ++steps) {
        a.step();
        const double at = a.command();
        r.highest = std::max(r.highest, at);
        r.farthest = std::max(r.farthest, std::abs(at));
        searching = a.searching();
    }
    EXPECT_FALSE(searching);
    r.seconds = steps * kHomeStep;
    return r;
}

inline void checkHomeModes(HomeAxis& a) {
    a.clearItem(3);
    for (const HomeModeCase& c : kHomeModeCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " from " + std::to_string(c.from));
        a.configure(c.mode, 10, 0, c.from > 0 ? 0 : 1);
        const HomeRun r = runHomeSearch(a, c.from);
        EXPECT_EQ(a.command(), c.end);
        EXPECT_EQ(a.onIndex(), c.onIndex);
        EXPECT_TRUE(a.succeeded());
        EXPECT_NEAR(r.seconds, c.seconds, kHomeStep / 2);
    }
}

inline void checkPosClearItems(HomeAxis& a) {
    for (const PosClearCase& c : kPosClearCases) {
        if (!a.offers(c.mode)) continue;
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", item " + std::to_string(c.item));
        a.configure(c.mode, 10, kPosClearOffset, 0);
        a.clearItem(c.item);
        runHomeSearch(a, kPosClearFrom, kPosClearDeviation);
        EXPECT_EQ(a.command(), c.command);
        EXPECT_EQ(a.feedback(), c.feedback);
        EXPECT_TRUE(a.succeeded());
    }
}

inline void checkEscapes(HomeAxis& a) {
    a.clearItem(3);
    for (const EscapeCase& c : kEscapeCases) {
        if (!a.offers(c.mode)) continue;
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", escape " + std::to_string(c.escape));
        a.configure(c.mode, c.escape, 0, 0);
        const HomeRun r = runHomeSearch(a, c.from);
        EXPECT_EQ(r.highest, c.highest);
        EXPECT_EQ(a.command(), c.end);
        EXPECT_NEAR(r.seconds, c.seconds, kHomeStep / 2);
    }
}

// `refused` is the device's code for a refused argument.
inline void checkEscapeRefusals(HomeAxis& a, int refused) {
    a.clearItem(3);
    for (const EscapeRefusalCase& c : kEscapeRefusalCases) {
        SCOPED_TRACE("unit distance " + std::to_string(c.unitDist) + ", escape " + std::to_string(c.escape));
        a.unitDistance(c.unitDist);
        const int rc = a.tryConfigure(0, c.escape, 0, 0);
        EXPECT_EQ(rc, c.taken ? 0 : refused);
        if (!c.taken || rc != 0) continue;
        const HomeRun r = runHomeSearch(a, 0);
        EXPECT_EQ(r.farthest, c.farthest);
        EXPECT_TRUE(a.succeeded());
    }
}

} // namespace simtest
