// The configuration family of every build, over the simulated board.
#include "FamilyTest.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using devtest::FamilyTest;

// Adds helpers for logged tests: a load with every line passing, the captured lines without line
// ends, and a clear of lines and journal together. rtex() treats kind 0 as the RTEX build, whose
// soft-limit read takes another form.
class ConfigFamily : public FamilyTest {
protected:
    // Loads the device with every line passing, journal and lines cleared.
    void loadLogged() {
        load();
        // The level is raised and then the capture cleared, so the lines of the load and of the
        // level change are not counted by the tests.
        ASSERT_EQ(lib.GnSetLogLevel(10), 0);
        debug.clear();
        axSimBoardJournalClear(kind);
    }

    // The captured lines without their line ends.
    std::vector<std::string> lines() {
        // Copies each captured line under debugLock, the lock clear() also takes, and strips every
        // trailing newline, so expectations hold the bare text.
        std::lock_guard g(debugLock);
        std::vector<std::string> out;
        for (std::string s : debug) {
            while (!s.empty() && s.back() == '\n')
                s.pop_back();
            out.push_back(s);
        }
        return out;
    }

    void clear() {
        std::lock_guard g(debugLock);
        debug.clear();
        axSimBoardJournalClear(kind);
    }

    bool rtex() const { return kind == 0; }
};

// Non-finite inputs for the refusal tables.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST_P(ConfigFamily, FactorsStartOneToOneAndStayInTheLibrary) {
    loadLogged();
    // All 32 axes start with both factors at 1.
    for (int axis = 0; axis < 32; ++axis) {
        double d = 0, s = 0;
        EXPECT_EQ(lib.CfgGetUnitDist(axis, &d), 0);
        EXPECT_EQ(lib.CfgGetUnitSpeed(axis, &s), 0);
        EXPECT_EQ(d, 1.0);
        EXPECT_EQ(s, 1.0);
    }
    clear();
    // A factor of 0 and a negative factor are both stored as given.
    EXPECT_EQ(lib.CfgSetUnitDist(3, 0.0), 0);
    EXPECT_EQ(lib.CfgSetUnitSpeed(3, -2.5), 0);
    double d = 7, s = 7;
    EXPECT_EQ(lib.CfgGetUnitDist(3, &d), 0);
    EXPECT_EQ(lib.CfgGetUnitSpeed(3, &s), 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(s, -2.5);
    // Storing and reading factors sends nothing to the board.
    EXPECT_TRUE(journal().empty());
    const auto l = lines();
    // Eight lines, an entry and an exit for each of the four calls; a read's entry line shows the
    // caller's initial 7 and its exit line the stored value.
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0], "CfgSetUnitDist(Axis:[00000003],UnitDist:[0.000000]) ++");
    EXPECT_EQ(l[1], "CfgSetUnitDist(Axis:[00000003],UnitDist:[0.000000]) --");
    EXPECT_EQ(l[2], "CfgSetUnitSpeed(Axis:[00000003],UnitSpeed:[-2.500000]) ++");
    EXPECT_EQ(l[4], "CfgGetUnitDist(Axis:[00000003],UnitDist:[7.000000]) ++");
    EXPECT_EQ(l[5], "CfgGetUnitDist(Axis:[00000003],UnitDist:[0.000000]) --");
    EXPECT_EQ(l[7], "CfgGetUnitSpeed(Axis:[00000003],UnitSpeed:[-2.500000]) --");

    // The factor reaches the next call of any family.
    EXPECT_EQ(lib.CfgSetSoftLimit(3, 1, 5.0, 10.0), 0);
    ASSERT_FALSE(journal().empty());
    EXPECT_EQ(journal()[0].code, 0x304u);
    // With the dist factor 0 on axis 3, the limits 5 and 10 are sent as 0 pulses in words 2 and 3.
    EXPECT_EQ(journal()[0].words[2], 0);
    EXPECT_EQ(journal()[0].words[3], 0);
}

// CfgGetUnitDist is polled: its lines sit one level above the family's.
TEST_P(ConfigFamily, UnitDistReadLogsAtLevelThree) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    double d = 0;
    EXPECT_EQ(lib.CfgGetUnitDist(0, &d), 0);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(lib.CfgGetUnitSpeed(0, &d), 0);
    EXPECT_EQ(lines().size(), 2u);
}

TEST_P(ConfigFamily, UnitDistConvertsStatusPositions) {
    load();
    // With 100 pulses per unit, 12.5 is sent as 1250 pulses in word 2 of a single 0xA00 request,
    // and the read divides back to 12.5.
    EXPECT_EQ(lib.CfgSetUnitDist(0, 100.0), 0);
    EXPECT_EQ(lib.StSetPosition(0, 0, 12.5), 0);
    ASSERT_EQ(journal().size(), 1u);
    const auto r = journal()[0];
    EXPECT_EQ(r.code, 0xA00u);
    EXPECT_EQ(r.words[0], 0);
    EXPECT_EQ(r.words[1], 0);
    EXPECT_EQ(r.words[2], 1250);
    double p = 0;
    EXPECT_EQ(lib.StGetPosition(0, 0, &p), 0);
    EXPECT_EQ(p, 12.5);
}

TEST_P(ConfigFamily, InPositionCheckStaysInTheLibrary) {
    loadLogged();
    // The board's last error is set to 3; property 4 is kept by the library, so the set sends only
    // the last-error read and returns its 3.
    axSimBoardSetLastError(kind, 0, 3);
    EXPECT_EQ(lib.CfgSetMioProperty(0, 4, 1), 3);
    ASSERT_EQ(journal().size(), 1u);
    EXPECT_EQ(journal()[0].code, 0xA08u); // the last error only
    int v = -1;
    EXPECT_EQ(lib.CfgGetMioProperty(0, 4, &v), 3);
    EXPECT_EQ(v, 1);
    // Property 4 is stored per axis: axis 1 was never set, returns 0 and reads 0.
    EXPECT_EQ(lib.CfgGetMioProperty(1, 4, &v), 0);
    EXPECT_EQ(v, 0);
    for (const auto& r : journal())
        EXPECT_EQ(r.code, 0xA08u);
    const auto l = lines();
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[0], "CfgSetMioProperty(Axis:[00000000],PropId:[00000004],PropVal:[00000001]) ++");
    EXPECT_EQ(l[1], "CfgSetMioProperty(Axis:[00000000],PropId:[00000004],PropVal:[00000001]) --");
    // The read's entry line prints the output pointer's low 32 bits in hex as the PropVal.
    char expected[96];
    std::snprintf(expected, sizeof expected, "CfgGetMioProperty(Axis:[00000000],PropId:[00000004],PropVal:[%08x]) ++",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(&v)));
    EXPECT_EQ(l[2], expected);
}

TEST_P(ConfigFamily, BoardPropertiesGoToTheBoard) {
    loadLogged();
    // Properties 0 to 3 are sent as 0x300 with axis, id and value, each followed by a last-error
    // read.
    for (int id = 0; id < 4; ++id) {
        clear();
        EXPECT_EQ(lib.CfgSetMioProperty(5, id, 10 + id), 0);
        const auto j = journal();
        ASSERT_EQ(j.size(), 2u);
        EXPECT_EQ(j[0].code, 0x300u);
        EXPECT_EQ(j[0].words[0], 5);
        EXPECT_EQ(j[0].words[1], id);
        EXPECT_EQ(j[0].words[2], 10 + id);
        EXPECT_EQ(j[1].code, 0xA08u);
    }
}

TEST_P(ConfigFamily, SpeedPatternConvertsWithUnitSpeed) {
    loadLogged();
    EXPECT_EQ(lib.CfgSetUnitSpeed(2, 1000.0), 0);
    clear();
    // The value 4 the board is set to report comes back as the call's return.
    axSimBoardReportNext(kind, 2, 4);
    EXPECT_EQ(lib.CfgSetSpeedPattern(2, 2, 1.5, 10.0, 20.9999, 0.0, 0.0014), 4);
    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].code, 0x302u);
    // Factor 1000 with fractions dropped: 1.5 gives 1500, 20.9999 gives 20999 and 0.0014 gives 1.
    const int64_t expected[] = {2, 2, 1500, 10000, 20999, 0, 1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(j[0].words[i], expected[i]) << i;
    EXPECT_EQ(j[1].code, 0xA08u);
    const auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    // The lines keep the user values, six decimals each.
    EXPECT_EQ(l[0], "CfgSetSpeedPattern(Axis:[00000002],SpeedMode:[00000002],Work:[1.500000],Acc:[10.000000],"
                    "Dec:[20.999900],Ini:[0.000000],End:[0.001400]) ++");
    EXPECT_EQ(l[1], "CfgSetSpeedPattern(Axis:[00000002],SpeedMode:[00000002],Work:[1.500000],Acc:[10.000000],"
                    "Dec:[20.999900],Ini:[0.000000],End:[0.001400]) --");
}

// Refused patterns: the entry line is written before every check; nothing
// goes to the board.
TEST_P(ConfigFamily, SpeedPatternRefusals) {
    loadLogged();
    struct Case {
        int axis, mode;
        double work, acc, dec, ini, end;
    };
    // Refused here: an acceleration of -1 pulse, modes 3 and -1, axes 32 and -1, a negative work
    // or end speed, NaN, infinity, and a work speed too large for 32 bits.
    const Case cases[] = {
        {0, 1, 100, -1, 0, 0, 0},   {0, 3, 1, 1, 1, 1, 1},    {0, -1, 1, 1, 1, 1, 1}, {32, 0, 1, 1, 1, 1, 1},
        {-1, 0, 1, 1, 1, 1, 1},     {0, 0, -1.5, 0, 0, 0, 0}, {0, 0, 1, 1, 1, 1, -2}, {0, 0, kNan, 1, 1, 1, 1},
        {0, 0, 1, 1, kInf, 1, 1},   {0, 0, 3e9, 1, 1, 1, 1}, // beyond 32 bits: the board value wraps negative
    };
    for (const auto& c : cases) {
        clear();
        // Zeroed so that 87 must come from the refusal.
        axHostSetLastError(0);
        EXPECT_EQ(lib.CfgSetSpeedPattern(c.axis, c.mode, c.work, c.acc, c.dec, c.ini, c.end), -87)
            << c.axis << " " << c.mode << " " << c.work;
        EXPECT_EQ(axHostGetLastError(), 87u);
        EXPECT_TRUE(journal().empty());
        const auto l = lines();
        ASSERT_EQ(l.size(), 1u);
        // The one line is the entry line; no exit line follows a refusal.
        EXPECT_NE(l[0].find(") ++"), std::string::npos);
    }
    // A work speed of 0 is sent, and so is anything above -1 pulse (truncated to 0).
    clear();
    // An acceleration of -0.5 truncates to 0 pulses and is sent in word 3.
    EXPECT_EQ(lib.CfgSetSpeedPattern(0, 0, 0.0, -0.5, 0.0, 0.0, 0.0), 0);
    ASSERT_FALSE(journal().empty());
    EXPECT_EQ(journal()[0].code, 0x302u);
    EXPECT_EQ(journal()[0].words[3], 0);
}

TEST_P(ConfigFamily, SpeedPatternWithNullOutputsStillAsksTheBoard) {
    loadLogged();
    axSimBoardSetLastError(kind, 0, 5);
    // With every output null the call still sends the 0x303 read and the last-error read, returns
    // the board's last error 5, and writes only the axis entry and exit lines.
    EXPECT_EQ(lib.CfgGetSpeedPattern(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 5);
    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].code, 0x303u);
    EXPECT_EQ(j[0].words[0], 0);
    EXPECT_EQ(j[1].code, 0xA08u);
    const auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], "CfgGetSpeedPattern(Axis:[00000000] ++");
    EXPECT_EQ(l[1], "CfgGetSpeedPattern(Axis:[00000000] --");
}

TEST_P(ConfigFamily, SpeedPatternReadLinesPerOutput) {
    loadLogged();
    int mode = 9;
    double work = 2.5, end = -1.0;
    EXPECT_EQ(lib.CfgGetSpeedPattern(1, &mode, &work, nullptr, nullptr, nullptr, &end), 0);
    const auto l = lines();
    // Eight lines: the axis entry, an entry per non-null output with the caller's value before the
    // read, the same three after it with the read values, then the axis exit; the null outputs get
    // none.
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0], "CfgGetSpeedPattern(Axis:[00000001] ++");
    EXPECT_EQ(l[1], "\tCfgGetSpeedPattern(SpeedMode:[00000009] ++");
    EXPECT_EQ(l[2], "\tCfgGetSpeedPattern(Work:[2.500000] ++");
    EXPECT_EQ(l[3], "\tCfgGetSpeedPattern(End:[-1.000000] ++");
    EXPECT_EQ(l[4].rfind("\tCfgGetSpeedPattern(SpeedMode:[", 0), 0u);
    EXPECT_EQ(l[5].rfind("\tCfgGetSpeedPattern(Work:[", 0), 0u);
    EXPECT_EQ(l[6].rfind("\tCfgGetSpeedPattern(End:[", 0), 0u);
    EXPECT_EQ(l[7], "CfgGetSpeedPattern(Axis:[00000001] --");
}

// A factor of 0 reads back as 0.0, never as NaN or infinity.
TEST_P(ConfigFamily, ReadBackWithFactorZeroIsZero) {
    load();
    EXPECT_EQ(lib.CfgSetUnitSpeed(0, 0.0), 0);
    EXPECT_EQ(lib.CfgSetUnitDist(0, 0.0), 0);
    int mode = 0;
    double v[5] = {1, 1, 1, 1, 1};
    // mode is an int and the five doubles start at 1, so each must be overwritten for the checks
    // below to pass.
    EXPECT_EQ(lib.CfgGetSpeedPattern(0, &mode, &v[0], &v[1], &v[2], &v[3], &v[4]), 0);
    for (double x : v)
        EXPECT_EQ(x, 0.0);
}

TEST_P(ConfigFamily, SoftLimitsInPulses) {
    loadLogged();
    EXPECT_EQ(lib.CfgSetUnitDist(1, 100.0), 0);
    clear();
    EXPECT_EQ(lib.CfgSetSoftLimit(1, 1, -1.5, 2.255), 0);
    auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].code, 0x304u);
    // Factor 100: -1.5 gives -150 and 2.255 gives 225 once the fraction is dropped.
    const int64_t expected[] = {1, 1, -150, 225};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(j[0].words[i], expected[i]) << i;
    const auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], "CfgSetSoftLimit(Axis:[00000001],IsEnable:[00000001],LimitN:[-1.500000],LimitP:[2.255000]) ++");

    // Equal limits, and limits within one pulse of each other, pass.
    clear();
    EXPECT_EQ(lib.CfgSetSoftLimit(0, 1, 10.0, 10.0), 0);
    // With factor 1, 10.7 and 10.2 both become 10 pulses, so N above P in units passes once equal
    // in pulses; a disabled limit is sent as well.
    EXPECT_EQ(lib.CfgSetSoftLimit(0, 0, 10.7, 10.2), 0);
    j = journal();
    // Two requests per call, the 0x304 first, so j[2] is the second call's limit.
    ASSERT_EQ(j.size(), 4u);
    EXPECT_EQ(j[0].words[2], 10);
    EXPECT_EQ(j[0].words[3], 10);
    EXPECT_EQ(j[2].code, 0x304u);
}

// Soft-limit refusals come before the entry line: no line, nothing sent.
TEST_P(ConfigFamily, SoftLimitRefusals) {
    loadLogged();
    struct Case {
        int axis, enable;
        double n, p;
    };
    // N of 10 above P of 9, enable flags 2 and -1, axes 32 and -1, and non-finite limits, the last
    // even with the limit disabled.
    const Case cases[] = {{0, 1, 10, 9},   {0, 2, 0, 1},   {0, -1, 0, 1},    {32, 1, 0, 1},
                          {-1, 1, 0, 1},   {0, 1, kNan, 1}, {0, 1, 0, kInf}, {0, 0, -kInf, 0}};
    for (const auto& c : cases) {
        clear();
        axHostSetLastError(0);
        EXPECT_EQ(lib.CfgSetSoftLimit(c.axis, c.enable, c.n, c.p), -87) << c.axis << " " << c.enable << " " << c.n;
        EXPECT_EQ(axHostGetLastError(), 87u);
        EXPECT_TRUE(journal().empty());
        EXPECT_TRUE(lines().empty());
    }
}

// The bad-input table: -87, last error 87, nothing sent; the entry line only
// where the export writes it before its checks.
TEST_P(ConfigFamily, BadInputIsRefusedWithNothingSent) {
    loadLogged();
    int i = 0;
    double d = 0;
    struct Case {
        const char* what;
        std::function<int()> call;
        bool entryLine;
    };
    // entryLine marks the exports that write their entry line before checking their arguments.
    const Case cases[] = {
        {"SetMio axis 32", [&] { return lib.CfgSetMioProperty(32, 0, 0); }, true},
        {"SetMio axis -1", [&] { return lib.CfgSetMioProperty(-1, 0, 0); }, true},
        {"SetMio id 5", [&] { return lib.CfgSetMioProperty(0, 5, 0); }, true},
        {"SetMio id -1", [&] { return lib.CfgSetMioProperty(0, -1, 0); }, true},
        {"GetMio axis 32", [&] { return lib.CfgGetMioProperty(32, 0, &i); }, true},
        {"GetMio id 5", [&] { return lib.CfgGetMioProperty(0, 5, &i); }, true},
        {"GetMio null", [&] { return lib.CfgGetMioProperty(0, 4, nullptr); }, true},
        {"SetUnitDist axis 32", [&] { return lib.CfgSetUnitDist(32, 1.0); }, true},
        {"SetUnitDist NaN", [&] { return lib.CfgSetUnitDist(0, kNan); }, true},
        {"SetUnitDist inf", [&] { return lib.CfgSetUnitDist(0, -kInf); }, true},
        {"GetUnitDist axis -1", [&] { return lib.CfgGetUnitDist(-1, &d); }, false},
        {"GetUnitDist null", [&] { return lib.CfgGetUnitDist(0, nullptr); }, false},
        {"SetUnitSpeed axis 32", [&] { return lib.CfgSetUnitSpeed(32, 1.0); }, false},
        {"SetUnitSpeed inf", [&] { return lib.CfgSetUnitSpeed(0, kInf); }, false},
        {"GetUnitSpeed axis 32", [&] { return lib.CfgGetUnitSpeed(32, &d); }, false},
        {"GetUnitSpeed null", [&] { return lib.CfgGetUnitSpeed(0, nullptr); }, false},
        {"GetSpeedPattern axis 32", [&] { return lib.CfgGetSpeedPattern(32, &i, &d, &d, &d, &d, &d); }, false},
        {"GetSpeedPattern axis -1", [&] { return lib.CfgGetSpeedPattern(-1, nullptr, 0, 0, 0, 0, 0); }, false},
        {"GetSoftLimit axis 32", [&] { return lib.CfgGetSoftLimit(32, &i, &d, &d); }, false},
        {"GetSoftLimit null flag", [&] { return lib.CfgGetSoftLimit(0, nullptr, &d, &d); }, false},
        {"GetSoftLimit null N", [&] { return lib.CfgGetSoftLimit(0, &i, nullptr, &d); }, false},
        {"GetSoftLimit null P", [&] { return lib.CfgGetSoftLimit(0, &i, &d, nullptr); }, false},
    };
    for (const auto& c : cases) {
        clear();
        axHostSetLastError(0);
        EXPECT_EQ(c.call(), -87) << c.what;
        EXPECT_EQ(axHostGetLastError(), 87u) << c.what;
        EXPECT_TRUE(journal().empty()) << c.what;
        const auto l = lines();
        EXPECT_EQ(l.size(), c.entryLine ? 1u : 0u) << c.what;
    }
    // Refused factors leave the stored ones alone.
    EXPECT_EQ(lib.CfgGetUnitDist(0, &d), 0);
    EXPECT_EQ(d, 1.0);
}

TEST_P(ConfigFamily, ClosedChannelEndsTheCall) {
    // Without load(), the level can still be set, and board calls end with -4319.
    ASSERT_EQ(lib.GnSetLogLevel(0), 0);
    int i = 0;
    EXPECT_EQ(lib.CfgSetMioProperty(0, 0, 1), -4319);
    EXPECT_EQ(lib.CfgSetSpeedPattern(0, 0, 1, 1, 1, 1, 1), -4319);
    // Property 4 stays in the library, but the last-error read still needs the board.
    EXPECT_EQ(lib.CfgGetMioProperty(0, 4, &i), -4319); // the last-error read
    EXPECT_EQ(lib.CfgSetUnitDist(0, 2.0), 0);           // no board needed
}

TEST_P(ConfigFamily, BoardPropertiesReadBack) {
    loadLogged();
    // Writes 20 to 23 into properties 0 to 3 of axis 6.
    for (int id = 0; id < 4; ++id)
        ASSERT_EQ(lib.CfgSetMioProperty(6, id, 20 + id), 0);
    clear();
    for (int id = 0; id < 4; ++id) {
        int v = -1;
        EXPECT_EQ(lib.CfgGetMioProperty(6, id, &v), 0);
        EXPECT_EQ(v, 20 + id);
    }
    // Each read is a typed 0x301 of 12 bytes in and 8 out, with axis and id in words 0 and 1.
    const auto reads = withCode(0x301u);
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[3].typed, 1);
    EXPECT_EQ(reads[3].inSize, 12u);
    EXPECT_EQ(reads[3].outSize, 8u);
    EXPECT_EQ(reads[3].words[0], 6);
    EXPECT_EQ(reads[3].words[1], 3);
    int v = -1;
    EXPECT_EQ(lib.CfgGetMioProperty(7, 2, &v), 0); // another axis keeps its own
    // Axis 7 was never set, so its property 2 differs from axis 6's 22.
    EXPECT_NE(v, 22);
}

TEST_P(ConfigFamily, SpeedPatternReadsBackInUserUnits) {
    load();
    ASSERT_EQ(lib.CfgSetUnitSpeed(4, 100.0), 0);
    // Factor 100 stores the pattern as pulses: 12.5 gives 1250 and 300 gives 30000.
    ASSERT_EQ(lib.CfgSetSpeedPattern(4, 1, 12.5, 300.0, 250.0, 0.5, 0.25), 0);
    axSimBoardJournalClear(kind);
    int mode = -1;
    double v[5] = {};
    EXPECT_EQ(lib.CfgGetSpeedPattern(4, &mode, &v[0], &v[1], &v[2], &v[3], &v[4]), 0);
    EXPECT_EQ(mode, 1);
    const double expected[5] = {12.5, 300.0, 250.0, 0.5, 0.25};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(v[i], expected[i]) << i;
    const auto reads = withCode(0x303u);
    ASSERT_EQ(reads.size(), 1u);
    // An untyped request; pointee holds the values behind the pointer words.
    EXPECT_EQ(reads[0].typed, 0);
    EXPECT_EQ(reads[0].pointerMask, 0x7Eu); // six pointers behind the axis
    EXPECT_EQ(reads[0].pointee[2], 1250); // work
    EXPECT_EQ(reads[0].pointee[3], 30000); // acceleration

    // The board keeps pulses; a factor of 0 reads them back as 0.0.
    ASSERT_EQ(lib.CfgSetUnitSpeed(4, 0.0), 0);
    EXPECT_EQ(lib.CfgGetSpeedPattern(4, &mode, &v[0], &v[1], &v[2], &v[3], &v[4]), 0);
    for (double x : v)
        EXPECT_EQ(x, 0.0);
}

// The RTEX build reads the limits with a generic request that carries the
// caller's flag pointer; the others with the 8-byte typed request. Both give
// the same limits.
TEST_P(ConfigFamily, SoftLimitsReadBackInEitherForm) {
    loadLogged();
    ASSERT_EQ(lib.CfgSetUnitDist(3, 100.0), 0);
    ASSERT_EQ(lib.CfgSetSoftLimit(3, 1, -1.5, 2.25), 0);
    clear();
    int enable = 7;
    double n = 99, p = 99;
    EXPECT_EQ(lib.CfgGetSoftLimit(3, &enable, &n, &p), 0);
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(n, -1.5);
    EXPECT_EQ(p, 2.25);
    const auto reads = withCode(0x305u);
    ASSERT_EQ(reads.size(), 1u);
    // The RTEX form flags words 1 to 3 as pointers, the first being the caller's enable flag; the
    // board holds -150 and 225 behind the limit pointers.
    if (rtex()) {
        EXPECT_EQ(reads[0].typed, 0);
        EXPECT_EQ(reads[0].pointerMask, 0xEu);
        EXPECT_EQ(reads[0].words[1], reinterpret_cast<intptr_t>(&enable));
        EXPECT_EQ(reads[0].pointee[2], -150);
        EXPECT_EQ(reads[0].pointee[3], 225);
    } else {
        // Other builds send the axis in word 0, 8 bytes in, and get 16 bytes back.
        EXPECT_EQ(reads[0].typed, 1);
        EXPECT_EQ(reads[0].inSize, 8u);
        EXPECT_EQ(reads[0].outSize, 16u);
        EXPECT_EQ(reads[0].words[0], 3);
    }
    const auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    char expected[160];
    // The entry line prints the enable pointer's low 32 bits as signed decimal, and the caller's
    // initial 99s as the limits.
    std::snprintf(expected, sizeof expected,
                  "CfgGetSoftLimit(Axis:[00000003],IsEnable:[%08d],LimitN:[99.000000],LimitP:[99.000000]) ++",
                  static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&enable))));
    EXPECT_EQ(l[0], expected);
    EXPECT_NE(l[1].find("LimitN:[-1.500000],LimitP:[2.250000]) --"), std::string::npos);

    // Factor 0 makes the same pulses read back as 0.
    ASSERT_EQ(lib.CfgSetUnitDist(3, 0.0), 0);
    EXPECT_EQ(lib.CfgGetSoftLimit(3, &enable, &n, &p), 0);
    EXPECT_EQ(n, 0.0);
    EXPECT_EQ(p, 0.0);
}

// A speed pattern for a listed axis is queued as one item, never sent
// directly, and logs the listed exit line in place of the plain one.
TEST_P(ConfigFamily, SpeedPatternOfAListedAxisIsQueued) {
    load();
    // Mask 0x2 puts axis 1 on list 2, so axis 1 is listed and axis 0 is not.
    ASSERT_TRUE(startList(2, 0x2));
    ASSERT_EQ(lib.GnSetLogLevel(10), 0);
    ASSERT_EQ(lib.CfgSetUnitSpeed(1, 10.0), 0);
    axSimBoardForceListQueueCount(kind, 2, 999, -1); // below 1000: room at once
    clear();
    EXPECT_EQ(lib.CfgSetSpeedPattern(1, 2, 100.0, 50.0, 40.0, 1.0, 0.5), 0);
    // No direct 0x302; one 0x905 request and one 0x12000302 item are journaled instead.
    EXPECT_TRUE(withCode(0x302u).empty());
    EXPECT_EQ(withCode(0x905u).size(), 1u);
    const auto items = withCode(0x12000302u);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].wordCount, 1);
    // The journal shows the item as its sequence id and its argument words.
    ASSERT_EQ(items[0].dataCount, 1 + 7);
    // Factor 10 turns 100, 50, 40, 1 and 0.5 into 1000, 500, 400, 10 and 5 pulses behind axis 1
    // and mode 2.
    const int32_t expected[] = {1, 2, 1000, 500, 400, 10, 5};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(items[0].data[1 + i], expected[i]) << i;
    const auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    const std::string args = "CfgSetSpeedPattern(Axis:[00000001],SpeedMode:[00000002],Work:[100.000000],"
                             "Acc:[50.000000],Dec:[40.000000],Ini:[1.000000],End:[0.500000])";
    EXPECT_EQ(l[0], args + " ++");
    // Only the exit line carries the listed prefix; the entry line is the plain one.
    EXPECT_EQ(l[1], "[Listed Motion] " + args + " --");

    // Axes outside the list take the direct road.
    clear();
    EXPECT_EQ(lib.CfgSetSpeedPattern(0, 0, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(withCode(0x302u).size(), 1u);
}

// The speed a status read reports is pulses per second over UnitDist.
TEST_P(ConfigFamily, FactorsMeetInTheStatusSpeed) {
    load();
    servoOn({0});
    ASSERT_EQ(lib.CfgSetUnitDist(0, 10.0), 0);
    ASSERT_EQ(lib.CfgSetUnitSpeed(0, 1000.0), 0);
    ASSERT_EQ(lib.CfgSetSpeedPattern(0, 0, 5.0, 0, 0, 5.0, 0), 0); // constant, 5000 pulses/s
    const int axes[] = {0};
    const double dist[] = {1000.0};
    ASSERT_EQ(lib.MxMoveStart(1, axes, dist), 0);
    double speed = 0;
    EXPECT_EQ(lib.StGetSpeed(0, 0, &speed), 0);
    // 5000 pulses per second over the dist factor 10 gives 500.
    EXPECT_EQ(speed, 500.0);
}

// A factor of 0 is accepted; the moves then have no pulses to send.
TEST_P(ConfigFamily, ZeroDistanceFactorLeavesMovesWithoutPulses) {
    load();
    EXPECT_EQ(lib.CfgSetUnitDist(3, 0.0), 0);
    axSimBoardJournalClear(kind);
    // 5.0 units times factor 0 is 0 pulses, which SxMove refuses with -87 before sending.
    EXPECT_EQ(lib.SxMove(3, 5.0, 1), -87);
    EXPECT_TRUE(journal().empty());
}

// Runs each test once per build in kBuilds, named by PrintBuild.
INSTANTIATE_TEST_SUITE_P(Builds, ConfigFamily, ::testing::ValuesIn(devtest::kBuilds), devtest::PrintBuild);

} // namespace
