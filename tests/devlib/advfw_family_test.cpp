// The advanced and firmware family of every build, over the simulated board.
#include "DevLibFixture.h"
#include "SimBoardFamiliesTest.h"

#include <functional>

namespace {

using devtest::DevLibTest;

// Adds nothing to DevLibTest; each TEST_P below runs once for every entry of kBuilds through the
// instantiation at the end of the file.
class AdvFwFamily : public DevLibTest {};

TEST_P(AdvFwFamily, RegistersRoundTrip) {
    load();
    // Level 10 lets every line through, and the capture is cleared after raising it, so the empty
    // check further down fails on any line the family writes.
    ASSERT_EQ(lib.GnSetLogLevel(10), 0);
    debug.clear();
    // The simulated board holds 0x5A as its state, so the read below shows the value comes from
    // the board.
    axSimBoardSetSystemState(kind, 0x5A);
    int state = -1, bit = -1, boot = -1;
    EXPECT_EQ(lib.AdvFwGetSystemState(&state), 0);
    EXPECT_EQ(state, 0x5A);
    EXPECT_EQ(lib.AdvFwSetFwuBit(1, 1), 0);
    EXPECT_EQ(lib.AdvFwGetFwuBit(1, &bit), 0);
    EXPECT_EQ(bit, 1);
    EXPECT_EQ(lib.AdvFwGetFwuBit(0, &bit), 0);
    EXPECT_EQ(bit, 0);
    EXPECT_EQ(lib.AdvFwSetBootFlag(1), 0);
    EXPECT_EQ(lib.AdvFwGetBootFlag(&boot), 0);
    EXPECT_EQ(boot, 1);
    EXPECT_EQ(lib.AdvFwUpdateMode(1), 0);
    EXPECT_EQ(lib.AdvFwSystemReset(-7), 0);
    AxSimBoardFirmware fw{};
    axSimBoardFirmware(kind, &fw);
    EXPECT_EQ(fw.resets, 1);
    EXPECT_EQ(fw.lastResetArg, -7);
    EXPECT_EQ(fw.bootFlag, 1);
    // No export of the family writes a line, whatever the level.
    EXPECT_TRUE(debug.empty());

    // Eight requests, one per board call above and in that order: state read, bit set, two bit
    // reads, flag set, flag read, update mode and reset; so j[7] is the reset carrying -7.
    const auto j = journal();
    ASSERT_EQ(j.size(), 8u);
    EXPECT_EQ(j[0].code, 0xE01u);
    EXPECT_EQ(j[0].typed, 1);
    EXPECT_EQ(j[0].inSize, 4u);
    EXPECT_EQ(j[0].outSize, 4u);
    EXPECT_EQ(j[1].code, 0xE04u);
    EXPECT_EQ(j[1].words[0], 1);
    EXPECT_EQ(j[1].words[1], 1);
    EXPECT_EQ(j[7].code, 0xE03u);
    EXPECT_EQ(j[7].words[0], -7);
}

TEST_P(AdvFwFamily, FrameBytesReachTheBoardDuringTheRequest) {
    load();
    unsigned char frame[5] = {0x01, 0xFE, 0x00, 0x7F, 0x80};
    EXPECT_EQ(lib.AdvFwDnFrame(3, frame, 5), 0);
    frame[0] = 0xAA; // changed after the call: the board kept what it read
    uint8_t got[8] = {};
    // The board kept its copy of the frame while the request ran; the 8-byte buffer has room for
    // it, and the call returns the 5 bytes kept.
    ASSERT_EQ(axSimBoardLastFrame(kind, got, sizeof got), 5);
    EXPECT_EQ(got[0], 0x01);
    EXPECT_EQ(got[1], 0xFE);
    EXPECT_EQ(got[4], 0x80);
    // A one-byte frame is read as one byte, nothing behind it.
    const unsigned char one = 0x42;
    EXPECT_EQ(lib.AdvFwDnFrame(0, &one, 1), 0);
    ASSERT_EQ(axSimBoardLastFrame(kind, got, sizeof got), 1);
    EXPECT_EQ(got[0], 0x42);
    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].code, 0xE02u);
    EXPECT_EQ(j[0].words[0], 3);
    EXPECT_EQ(j[0].words[2], 5);
    // Word 0 is the index 3 and word 2 the length 5; mask 2 flags word 1 as the pointer to the
    // frame bytes.
    EXPECT_EQ(j[0].pointerMask, 2u);
}

TEST_P(AdvFwFamily, BadArgumentsSendNothing) {
    load();
    const unsigned char frame[4] = {};
    int v = 0;
    const struct {
        const char* name;
        std::function<int()> call;
    } cases[] = {
        {"DnFrame length 0", [&] { return lib.AdvFwDnFrame(0, frame, 0); }},
        {"DnFrame length -5", [&] { return lib.AdvFwDnFrame(0, frame, -5); }},
        {"DnFrame null", [&] { return lib.AdvFwDnFrame(0, nullptr, 4); }},
        {"SetFwuBit (1,2)", [&] { return lib.AdvFwSetFwuBit(1, 2); }},
        {"SetFwuBit (2,1)", [&] { return lib.AdvFwSetFwuBit(2, 1); }},
        {"SetFwuBit (-1,0)", [&] { return lib.AdvFwSetFwuBit(-1, 0); }},
        {"GetFwuBit index 2", [&] { return lib.AdvFwGetFwuBit(2, &v); }},
        {"GetFwuBit null", [&] { return lib.AdvFwGetFwuBit(0, nullptr); }},
        {"GetSystemState null", [&] { return lib.AdvFwGetSystemState(nullptr); }},
        {"SetBootFlag 2", [&] { return lib.AdvFwSetBootFlag(2); }},
        {"GetBootFlag null", [&] { return lib.AdvFwGetBootFlag(nullptr); }},
        {"UpdateMode -1", [&] { return lib.AdvFwUpdateMode(-1); }},
    };
    // Each refusal must set last error 87 itself, so it is zeroed first; a case that left it
    // untouched would read 0.
    for (const auto& c : cases) {
        axHostSetLastError(0);
        EXPECT_EQ(c.call(), -87) << c.name;
        EXPECT_EQ(axHostGetLastError(), 87u) << c.name;
    }
    // None of the twelve refused calls reached the board.
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
    // A valid bit write straight after is sent as a single 0xE04 with index 1 and value 0.
    EXPECT_EQ(lib.AdvFwSetFwuBit(1, 0), 0);
    const auto j = journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].code, 0xE04u);
    EXPECT_EQ(j[0].words[0], 1);
    EXPECT_EQ(j[0].words[1], 0);
}

TEST_P(AdvFwFamily, BeforeLoadNotConnected) {
    lib.GnUnloadDevice(); // closed whatever an earlier user left
    int v = 0;
    // With no device loaded, both a read and a write export return -4319.
    EXPECT_EQ(lib.AdvFwGetSystemState(&v), -4319);
    EXPECT_EQ(lib.AdvFwSystemReset(0), -4319);
}

INSTANTIATE_TEST_SUITE_P(Builds, AdvFwFamily, ::testing::ValuesIn(devtest::kBuilds), devtest::PrintBuild);

} // namespace
