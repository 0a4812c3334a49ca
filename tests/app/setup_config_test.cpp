// The motion configuration image, its defaults and its files.
#include "DataPaths.h"
#include "MotionConfig.h"
#include "MotionConfigDefaults.h"
#include "MotionConfigFile.h"
#include "ProcessValues.h"
#include "WorkDataFiles.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include "TempDirs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace motioncfg;

namespace {

// A byte buffer that starts filled with 0xAB by default, so a test can tell the bytes a builder
// wrote from the ones it left alone. text(off) reads from off up to the first NUL with no bound,
// so a NUL must lie within the buffer.
struct Image {
    std::vector<uint8_t> bytes;
    explicit Image(size_t size, uint8_t fill = 0xAB) : bytes(size, fill) {}
    ByteView view() { return ByteView(bytes.data(), bytes.size()); }
    std::string text(size_t off) const { return std::string(reinterpret_cast<const char*>(&bytes[off])); }
};

// One expected value at an image offset.
struct At {
    // Offset from the start of the view given to expectAll.
    size_t offset;
    char kind;  // 'b' byte, 'h' i16, 'w' u16, 'i' i32, 'u' u32, 'd' f64, 's' text
    // Compared for every kind but 's'. The integer reads are converted to double for the
    // comparison, so whole values match exactly.
    double value;
    // Used only when kind is 's'.
    const char* text = nullptr;
};

// Checks each entry through the ByteView reader for its kind. Each entry is its own EXPECT, so
// every mismatch in the table is reported, not only the first. An unknown kind checks nothing.
void expectAll(ByteView v, const std::vector<At>& table) {
    for (const At& a : table) {
        SCOPED_TRACE(::testing::Message() << "offset " << a.offset);
        switch (a.kind) {
        case 'b': EXPECT_EQ(v.u8(a.offset), a.value); break;
        case 'h': EXPECT_EQ(v.i16(a.offset), a.value); break;
        case 'w': EXPECT_EQ(v.u16(a.offset), a.value); break;
        case 'i': EXPECT_EQ(v.i32(a.offset), a.value); break;
        case 'u': EXPECT_EQ(v.u32(a.offset), a.value); break;
        case 'd': EXPECT_EQ(v.f64(a.offset), a.value); break;
        case 's':
            // The first check reads up to the first NUL. The second requires that NUL right after
            // the expected text, so a stored text is never taken to match a shorter expected one.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.data() + a.offset)), a.text);
            EXPECT_EQ(v.u8(a.offset + std::strlen(a.text)), 0);
            break;
        }
    }
}

// Record offsets here are 848 plus 1352 per axis. For example, 7608 = 848 + 5 × 1352 is record 5's
// name, and 7639 is 31 bytes on, its next text. The 848 + n entries are record 0.
TEST(MotionConfigDefaults, PciImageOnFilledBytes) {
    Image img(PciImageSize);
    ASSERT_TRUE(DefaultPciConfig(img.view()));
    expectAll(img.view(), {
                              {0, 'w', 0},
                              {7608, 's', 0, "Axis5"},
                              {7639, 's', 0, "Pulses"},
                              {7670, 's', 0, "PPS"},
                              {7716, 'h', 6},
                              {7744, 'd', 655350.0},
                              {7752, 'b', 0x04},
                              {7756, 'b', 0x40},
                              {7828, 'w', 0x0041},
                              {7840, 'd', 10.0},
                              {7912, 'd', 10000.0},
                              {87380, 'i', 50},
                              {87390, 's', 0, "C:\\QuenMotion.log"},
                              {848 + 96, 'b', 0},
                              {848 + 160, 'd', -99999999.0},
                              {848 + 192, 'd', 1000.0},
                              {848 + 200, 'i', 1},
                              {848 + 208, 'd', 0.92},
                              {848 + 248, 'i', 2},
                              {848 + 320, 'd', 100000.0},
                          });
    // Record 5 from its offset 332 (7940 − 7608) to its last byte (8959 = 7608 + 1352 − 1). On a
    // 0xAB-filled image, a zero here proves the builder wrote the whole span.
    for (size_t off = 7940; off <= 8959; ++off) ASSERT_EQ(img.bytes[off], 0) << off;
    const PciConfigImage view(img.view());
    EXPECT_EQ(view.record(0).AxisName(), "Axis0");
    EXPECT_EQ(view.record(63).AxisName(), "Axis63");
    // Reads 0 from the defaults, even though records 0 and 63 carry names.
    EXPECT_EQ(view.configAxisCount(), 0);
}

// Both builders fill an RtexImageSize image with the same record values. Only the log path at
// 87902 differs. Record 0 starts at 848, so 1160 = 848 + 312 and 1184 = 848 + 336 are its velocity
// and HomePosClrMode in the RTEX layout.
TEST(MotionConfigDefaults, RtexAndMechImages) {
    struct Case {
        bool (*build)(ByteView);
        const char* path;
    };
    for (const Case& c : {Case{DefaultRtexConfig, "C:\\QuenRTEX.log"}, Case{DefaultMechConfig, "C:\\QuenMECH.log"}}) {
        SCOPED_TRACE(c.path);
        Image img(RtexImageSize);
        ASSERT_TRUE(c.build(img.view()));
        expectAll(img.view(), {
                                  {944, 'b', 0x30},
                                  {1080, 'i', 10},
                                  {1152, 'd', 0.0},
                                  {1160, 'd', 10000.0},
                                  {1184, 'i', 0},
                                  {87902, 's', 0, c.path},
                              });
        // 1080 is 848 + 232, the i32 HomeEscDist of record 0, read back through the accessor.
        EXPECT_EQ(RtexConfigImage(img.view()).record(0).HomeEscDist(), 10);
    }
}

// Node records start at 8 and take 3024 bytes each. Within a node, channel configs start at 592
// and take 112 bytes each. Offset 2608 is 592 + 18 × 112, just past the 18th config. Offset 3020
// holds the record's last four bytes.
TEST(MotionConfigDefaults, NwioImageKeepsNodeInfoAndUnnamedBytes) {
    Image img(NwioImageSize);
    ASSERT_TRUE(DefaultNwioConfig(img.view()));
    expectAll(img.view(), {
                              {4, 'i', 0},
                              {600, 'u', 655350},
                              {651, 'b', 0x03},
                              {652, 'w', 0x0004},
                              {662, 'h', 6},
                              {664, 'b', 0x82},
                              {24, 'd', 1.0},
                              {32, 'd', 1.0},
                              {40, 'd', 1.0},
                              {52, 'i', 50},
                              {961158, 's', 0, "C:\\NWIO_Motion.log"},
                              {8 + 253 * 3024 + 2608, 'i', 0},
                              {8 + 253 * 3024 + 3020, 'i', 0},
                              {8 + 253 * 3024 + 592 + 17 * 112 + 72, 'i', -99999999},
                          });
    // 768104 = 8 + 254 × 3024, the first byte after the last node record. It must keep the fill.
    EXPECT_EQ(img.bytes[768104], 0xAB);
    EXPECT_EQ(img.bytes[8 + 2612], 0xAB);  // unnamed node bytes
    // The image's last byte must keep the fill as well.
    EXPECT_EQ(img.bytes[961144 + 680 - 1], 0xAB);
}

// Each builder checks the size before writing, so byte 0 keeps its fill. Valid indexes are axis
// 0..63, node 0..253 and channel 0..17. Platform 4 has no default.
TEST(MotionConfigDefaults, BuildersRefuseAnotherSizeOrIndex) {
    Image small(PciImageSize - 1);
    EXPECT_FALSE(DefaultPciConfig(small.view()));
    EXPECT_FALSE(DefaultRtexConfig(small.view()));
    EXPECT_FALSE(DefaultNwioConfig(small.view()));
    EXPECT_EQ(small.bytes[0], 0xAB);
    Image pci(PciImageSize);
    EXPECT_FALSE(DefaultPciAxisConfig(pci.view(), 64));
    EXPECT_FALSE(DefaultPciAxisConfig(pci.view(), -1));
    Image nw(NwioImageSize);
    EXPECT_FALSE(DefaultNwioAxisConfig(nw.view(), 254, 0));
    EXPECT_FALSE(DefaultNwioAxisConfig(nw.view(), 0, 18));
    EXPECT_FALSE(DefaultConfig(4, pci.view()));
}

// Each setter changes only its own bits. On the u16 at 220, ElpAlwaysOff is bit 9: 0x0041 becomes
// 0x0241. ElnAlwaysOff is bit 7: 0x0241 becomes 0x02C1. Clearing bit 9 leaves 0x00C1.
TEST(MotionConfigFields, MultiBitFieldsAreReadModifyWrite) {
    Image img(PciImageSize, 0);
    const PciAxisRecord pci = PciConfigImage(img.view()).record(0);
    const ByteView r = pci.bytes();
    r.setU16(220, 0x0041);
    pci.setElpAlwaysOff(1);
    EXPECT_EQ(r.u16(220), 0x0241);
    pci.setElnAlwaysOff(1);
    EXPECT_EQ(r.u16(220), 0x02C1);
    EXPECT_EQ(pci.ElpAlwaysOff(), 1);
    pci.setElpAlwaysOff(0);
    EXPECT_EQ(r.u16(220), 0x00C1);

    // InverseDirection is bit 4 of byte 148 (0x4F becomes 0x5F), and InputMode reads that byte's
    // low nibble. In byte 98, StpMode 2 gives 0x80, a two-bit value at bits 6–7, and SvonLogic
    // adds bit 5.
    r.setU8(148, 0x4F);
    pci.setInverseDirection(1);
    EXPECT_EQ(r.u8(148), 0x5F);
    EXPECT_EQ(pci.InputMode(), 0xF);
    pci.setStpMode(2);
    EXPECT_EQ(r.u8(98), 0x80);
    pci.setSvonLogic(1);
    EXPECT_EQ(r.u8(98), 0xA0);
    EXPECT_EQ(pci.StpMode(), 2);

    // Byte 96 bits 5 and 6 by layout.
    pci.setElStopMode(1);
    EXPECT_EQ(r.u8(96), 0x20);
    // ErcLogic is bit 6 on PCI, the bit RTEX uses for ElStopMode, so the same setter hits
    // different bits in the two layouts.
    pci.setErcLogic(1);
    EXPECT_EQ(r.u8(96), 0x60);
    Image rt(RtexImageSize, 0);
    const RtexAxisRecord rtex = RtexConfigImage(rt.view()).record(1);
    rtex.setElStopMode(1);
    EXPECT_EQ(rtex.bytes().u8(96), 0x40);
    EXPECT_EQ(rtex.ElLogic2(), 0);
}

// From offset 304, each RTEX field sits 8 bytes later than its PCI twin. The RTEX record is 1360
// bytes against 1352 for PCI. HomeEscDist at 232 is an i32 on RTEX, leaving 236 untouched, and an
// f64 on PCI.
TEST(MotionConfigFields, LayoutsDifferFromOffset304) {
    Image pciImg(PciImageSize, 0), rtImg(RtexImageSize, 0);
    const PciAxisRecord pci = PciConfigImage(pciImg.view()).record(3);
    const RtexAxisRecord rtex = RtexConfigImage(rtImg.view()).record(3);
    struct Case {
        const char* name;
        Field pciField, rtexField;
        size_t pciOff, rtexOff;
    };
    for (const Case& c : {
             Case{"Velocity", PciAxisRecord::VelocityField, RtexAxisRecord::VelocityField, 304, 312},
             Case{"Accel", PciAxisRecord::AccelField, RtexAxisRecord::AccelField, 312, 320},
             Case{"Decel", PciAxisRecord::DecelField, RtexAxisRecord::DecelField, 320, 328},
             Case{"HomePosClrMode", PciAxisRecord::HomePosClrModeField, RtexAxisRecord::HomePosClrModeField, 328, 336},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pciField.offset, c.pciOff);
        EXPECT_EQ(c.rtexField.offset, c.rtexOff);
    }
    rtex.bytes().setF64(312, 1234.5);
    EXPECT_EQ(rtex.Velocity(), 1234.5);
    rtex.setHomeEscDist(12);
    EXPECT_EQ(rtex.bytes().i32(232), 12);
    EXPECT_EQ(rtex.bytes().u32(236), 0u);
    pci.setHomeEscDist(12.5);
    EXPECT_EQ(pci.bytes().f64(232), 12.5);
}

// writeNumber truncates toward zero, then saturates to the field's type range. A negative velocity
// gives 0, 1e12 gives the u32 maximum, −inf gives the i32 minimum and NaN gives 0. For CmpWidth
// and ErcOnTime, the u16 and i16 limits apply. HomePosClrMode stores −1 as 3 rather than clamping
// it.
TEST(MotionConfigFields, NumbersTruncateTowardZeroWithinRange) {
    Image img(NwioImageSize, 0);
    const NwioConfigImage nw(img.view());
    const ByteView ch = nw.node(0).config(0).bytes();
    struct Case {
        Field field;
        double value;
        double stored;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {
             Case{ChannelConfig::HomeEscDistField, 12.7, 12},
             Case{ChannelConfig::HomeOffsetField, -3.5, -3},
             Case{ChannelConfig::SoftLimitNegField, -1000.75, -1000},
             Case{ChannelConfig::VelocityField, -5, 0},
             Case{ChannelConfig::VelocityField, 1e12, 4294967295.0},
             Case{ChannelConfig::HomeOffsetField, -inf, -2147483648.0},
             Case{ChannelConfig::HomeOffsetField, std::nan(""), 0},
             Case{ChannelConfig::CmpWidthField, 70000, 65535},
             Case{ChannelConfig::ErcOnTimeField, -40000, -32768},
             Case{ChannelConfig::HomePosClrModeField, -1, 3},
             Case{ChannelConfig::HomeModeField, 12, 12},
         }) {
        writeNumber(ch, c.field, c.value);
        EXPECT_EQ(readNumber(ch, c.field), c.stored) << c.field.offset << " " << c.value;
    }
    // The four-bit input mode across the byte boundary of the u16 at 52.
    ch.setU16(52, 0xF03F);
    writeNumber(ch, ChannelConfig::InputModeField, 0x9);
    EXPECT_EQ(ch.u16(52), 0xF27F);
    EXPECT_EQ(nw.node(0).config(0).InputMode(), 9);
}

// AxisName is the record's first 31 bytes. Without a NUL, the read stops at the field's end, and
// DistanceUnit starts at byte 31.
TEST(MotionConfigFields, TextsReadToFieldEndAndCutBetweenCharacters) {
    Image img(PciImageSize, 0);
    const PciAxisRecord rec = PciConfigImage(img.view()).record(0);
    std::memset(rec.bytes().data(), 'x', 31);
    EXPECT_EQ(rec.AxisName(), std::string(31, 'x'));  // no NUL: up to the field's end
    EXPECT_EQ(rec.DistanceUnit(), "");
    // 10 three-byte characters are 30 bytes; one more would split.
    std::string korean;
    // Eleven three-byte characters make 33 bytes. Only 30 fit before the NUL, which must sit at
    // byte 30 or earlier.
    for (int i = 0; i < 11; ++i) korean += "\xEA\xB0\x80";
    rec.setAxisName(korean);
    EXPECT_EQ(rec.AxisName(), korean.substr(0, 30));
    EXPECT_EQ(rec.bytes().u8(30), 0);
    // Two ASCII bytes plus nine characters take 29 bytes, and a tenth would need 32. The NUL goes
    // at 29, and byte 30 keeps the earlier NUL.
    rec.setAxisName("ab" + korean.substr(0, 30));  // 32 bytes: the tenth character does not fit
    EXPECT_EQ(rec.AxisName().size(), 29u);
    // Bytes after the terminator stay.
    EXPECT_EQ(rec.bytes().u8(30), 0);
    // The common area's path keeps at most 665 characters. Its NUL lands on the image's last byte,
    // so the path field ends the image.
    const ConfigCommonArea common = PciConfigImage(img.view()).common();
    const std::string longPath(700, 'p');
    common.setDebugLogFilePath(longPath);
    EXPECT_EQ(common.DebugLogFilePath(), std::string(665, 'p'));
    EXPECT_EQ(img.bytes[PciImageSize - 1], 0);
}

// The setter stores the raw 1000, while definedCount bounds it to 42, so device indexes 0..41 are
// valid. With 42 devices of 8 axes each, the raw total of 336 is capped at 64 config axes.
TEST(MotionConfigFields, CountsFromImagesAreBounded) {
    Image img(PciImageSize, 0);
    const PciConfigImage pci(img.view());
    pci.setDefinedDeviceCount(1000);
    EXPECT_EQ(pci.DefinedDeviceCount(), 1000);  // the bytes stay as read
    EXPECT_EQ(pci.definedCount(), 42);
    EXPECT_FALSE(pci.device(42).valid());
    EXPECT_TRUE(pci.device(41).valid());
    for (int i = 0; i < 42; ++i) pci.device(i).setBoardAxisCount(8);
    EXPECT_EQ(pci.configAxisCount(), 64);
    EXPECT_FALSE(pci.record(64).valid());
    // An invalid record reads 0.0, and writes to it, as with index −1, touch no byte.
    EXPECT_EQ(pci.record(64).MaxPPS(), 0.0);
    pci.record(-1).setMaxPPS(5);  // addresses nothing

    Image nwImg(NwioImageSize, 0);
    const NwioConfigImage nw(nwImg.view());
    // Zero and negative counts read as 0, and large ones as 253.
    for (int count : {-5, 0}) {
        nw.setNodeCount(count);
        EXPECT_EQ(nw.nodeCount(), 0);
    }
    nw.setNodeCount(999);
    EXPECT_EQ(nw.nodeCount(), 253);
    EXPECT_FALSE(nw.node(254).valid());
}

// findNode searches only the first nodeCount records. Node id 9 sits at index 2, beyond the count,
// and is not found. Id 0 matches neither of the two counted ids.
TEST(MotionConfigFields, NodeChannelsLiveInTheRecordOfTheirNodeId) {
    Image img(NwioImageSize, 0);
    const NwioConfigImage nw(img.view());
    nw.setNodeCount(2);
    nw.node(0).setNodeId(7);
    nw.node(1).setNodeId(3);
    nw.node(2).setNodeId(9);  // beyond the count
    EXPECT_EQ(nw.findNode(3), 1);
    EXPECT_EQ(nw.findNode(7), 0);
    EXPECT_EQ(nw.findNode(9), -1);
    EXPECT_EQ(nw.findNode(0), -1);
    // Node 3 is index 1, so the velocity lands at 8 + 1 × 3024 + 592 + 2 × 112 + 4.
    nw.channelConfig(3, 2).setVelocity(1234);
    EXPECT_EQ(img.view().u32(8 + 3024 + 592 + 2 * 112 + 4), 1234u);
    // Node 7 is index 0. Channel scales start at 16 in the node, 32 bytes each, with unit speed at
    // +8.
    nw.channelScale(7, 17).setUnitSpeed(2.5);
    EXPECT_EQ(img.view().f64(8 + 16 + 17 * 32 + 8), 2.5);
    EXPECT_FALSE(nw.channelConfig(3, 18).valid());
    EXPECT_FALSE(nw.channelConfig(9, 0).valid());
    // A write through a config of an unfound node is dropped, so index 2's record keeps its zero
    // velocity.
    nw.channelConfig(9, 0).setVelocity(5);
    EXPECT_EQ(img.view().u32(8 + 2 * 3024 + 592 + 4), 0u);
}

// Index 0..7 maps to the table, and any other index gives 0. A width maps to the largest table
// width at or below it: 25 gives 3 (width 20), 650 gives 6 (600), and 4000 gives 7. Any width
// under 1 except 0 gives 1, as −7 shows.
TEST(MotionConfigFields, CmpWidthCodingBothWays) {
    const int widths[8] = {0, 1, 10, 20, 100, 300, 600, 1000};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(CmpIndexToWidth(i), widths[i]);
        EXPECT_EQ(CmpWidthToIndex(widths[i]), i);
    }
    for (int bad : {-1, 8, 100}) EXPECT_EQ(CmpIndexToWidth(bad), 0);
    struct Case {
        int width, index;
    };
    for (const Case& c : {Case{5, 1}, Case{-7, 1}, Case{9, 1}, Case{19, 2}, Case{25, 3}, Case{99, 3}, Case{299, 4},
                          Case{599, 5}, Case{650, 6}, Case{999, 6}, Case{4000, 7}}) {
        EXPECT_EQ(CmpWidthToIndex(c.width), c.index) << c.width;
    }
}

// Files.

class ConfigFileTest : public axtest::TempDirsTest {
protected:
    // Sized for PCI here. Tests that switch platform call assign with that platform's blockSize.
    std::vector<uint8_t> block = std::vector<uint8_t>(workdata::PciBlockSize, 0);
    ByteView blockView() { return ByteView(block.data(), block.size()); }
    ByteView image(int platform) {
        return blockView().sub(workdata::configImageOffset(platform), workdata::configImageSize(platform));
    }
    fs::path file(const char* name) const { return dirs.root() / name; }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the next line reads it.
    static void write(const fs::path& p, const std::vector<uint8_t>& bytes) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    static std::vector<uint8_t> read(const fs::path& p) {
        const std::string s = axtest::readFile(p);
        return std::vector<uint8_t>(s.begin(), s.end());
    }
    // A configuration file of a version with every record's upgraded fields set.
    static std::vector<uint8_t> configFile(int platform, uint16_t major, uint16_t minor) {
        // Version at 0 and 2, marker bytes at 4 and 403, and the image from 404 on. Every record
        // gets non-default MaxPPS at 136, the u16 at 220 and HomePosClrMode, so the import test
        // can see which of them an upgrade resets. Byte 1351 is set to check that it survives.
        std::vector<uint8_t> f(MotionConfigFile::kindOf(platform).size, 0);
        ByteView v(f.data(), f.size());
        v.setU16(0, major);
        v.setU16(2, minor);
        v.setU8(4, 0x5A);
        v.setU8(403, 0xA5);
        const ByteView img = v.sub(404, f.size() - 404);
        DefaultConfig(platform, img);
        for (int axis = 0; axis < 64; ++axis) {
            const size_t rec = 848 + size_t(axis) * (platform == 0 ? 1352 : 1360);
            img.setF64(rec + 136, 1000.0);
            img.setU16(rec + 220, 0x07C1);
            img.setI32(rec + (platform == 0 ? 328 : 336), 3);
            img.setU8(rec + 1351, 0x77);  // reserved
        }
        return f;
    }
};

// Platforms 0 and 2 write a 404-byte header, version 2.3 then zeros, followed by the image. Export
// also puts the version into the block's header copy at 408. Platform 1 writes the image alone,
// 961824 bytes.
TEST_F(ConfigFileTest, ExportWritesHeaderAndImageOfEachKind) {
    struct Case {
        int platform;
        const char* name;
        size_t size;
    };
    std::vector<uint8_t> nwBlock(workdata::NwioBlockSize, 0);
    for (const Case& c : {Case{0, "a.tpx2", 88460}, Case{2, "a.dwz2", 88972}, Case{1, "a.jnq", 961824}}) {
        SCOPED_TRACE(c.name);
        block.assign(workdata::blockSize(c.platform), 0);
        ByteView b(block.data(), block.size());
        DefaultConfig(c.platform, image(c.platform));
        ASSERT_EQ(MotionConfigFile::Export(c.platform, file(c.name).string(), b), MotionConfigFile::Result::Done);
        const auto bytes = read(file(c.name));
        ASSERT_EQ(bytes.size(), c.size);
        const size_t at = c.platform == 1 ? 0 : 404;
        EXPECT_EQ(0, std::memcmp(bytes.data() + at, image(c.platform).data(), image(c.platform).size()));
        if (c.platform != 1) {
            const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 404);
            EXPECT_EQ(head[0], 2);
            EXPECT_EQ(head[1], 0);
            EXPECT_EQ(head[2], 3);
            EXPECT_EQ(head[3], 0);
            for (size_t i = 4; i < 404; ++i) ASSERT_EQ(head[i], 0) << i;
            EXPECT_EQ(b.u16(408), 2);
            EXPECT_EQ(b.u16(410), 3);
        }
    }
}

// The returned version is major << 16 | minor. The file's first 404 bytes land at block offset
// 408.
TEST_F(ConfigFileTest, ImportUpgradesOlderFilesAndKeepsCurrentOnes) {
    struct Case {
        int platform;
        uint16_t minor;
        double maxPps;
        uint16_t word220;
        int clrMode;
    };
    // Each older minor version resets one more field to its default. 2.3 resets nothing, 2.2
    // resets HomePosClrMode, 2.1 also resets the word at 220, and 2.0 also resets MaxPPS. The
    // reserved byte is always kept, and 2.3 is copied byte for byte.
    for (const Case& c : {
             Case{0, 0, 655350.0, 0x0041, 0},
             Case{0, 1, 1000.0, 0x0041, 0},
             Case{0, 2, 1000.0, 0x07C1, 0},
             Case{0, 3, 1000.0, 0x07C1, 3},
             Case{2, 0, 655350.0, 0x0041, 0},
             Case{2, 3, 1000.0, 0x07C1, 3},
         }) {
        SCOPED_TRACE(::testing::Message() << c.platform << " 2." << c.minor);
        block.assign(workdata::blockSize(c.platform), 0);
        const auto bytes = configFile(c.platform, 2, c.minor);
        write(file("in.cfg"), bytes);
        uint32_t version = 0;
        ASSERT_EQ(MotionConfigFile::Import(c.platform, file("in.cfg").string(), blockView(), &version),
                  MotionConfigFile::Result::Done);
        EXPECT_EQ(version, 0x20000u + c.minor);
        EXPECT_EQ(0, std::memcmp(block.data() + 408, bytes.data(), 404));
        const ByteView img = image(c.platform);
        const size_t recSize = c.platform == 0 ? 1352 : 1360;
        for (int axis : {0, 37, 63}) {
            const size_t rec = 848 + size_t(axis) * recSize;
            EXPECT_EQ(img.f64(rec + 136), c.maxPps);
            EXPECT_EQ(img.u16(rec + 220), c.word220);
            EXPECT_EQ(img.i32(rec + (c.platform == 0 ? 328 : 336)), c.clrMode);
            EXPECT_EQ(img.u8(rec + 1351), 0x77);
        }
        if (c.minor == 3) {
            EXPECT_EQ(0, std::memcmp(img.data(), bytes.data() + 404, img.size()));
        }
    }
}

TEST_F(ConfigFileTest, RefusedFilesChangeNothing) {
    // The 0xCD fill is compared after every refused import, to show that nothing was written
    // before the check failed.
    std::fill(block.begin(), block.end(), 0xCD);
    const std::vector<uint8_t> before = block;
    auto good = configFile(0, 2, 3);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        MotionConfigFile::Result result;
    };
    auto major1 = good, major3 = good;
    major1[0] = 1;
    major3[0] = 3;
    // Sizes must match exactly: one byte more, 1000 bytes and an empty file are all WrongSize.
    std::vector<uint8_t> shortFile(good.begin(), good.begin() + 1000);
    auto longFile = good;
    longFile.push_back(0);
    for (const Case& c : {
             Case{"major 1", major1, MotionConfigFile::Result::WrongVersion},
             Case{"major 3", major3, MotionConfigFile::Result::WrongVersion},
             Case{"short", shortFile, MotionConfigFile::Result::WrongSize},
             Case{"long", longFile, MotionConfigFile::Result::WrongSize},
             Case{"empty", {}, MotionConfigFile::Result::WrongSize},
         }) {
        SCOPED_TRACE(c.what);
        write(file("bad.tpx2"), c.bytes);
        EXPECT_EQ(MotionConfigFile::Import(0, file("bad.tpx2").string(), blockView()), c.result);
        EXPECT_TRUE(block == before);
    }
    EXPECT_EQ(MotionConfigFile::Import(0, file("missing.tpx2").string(), blockView()),
              MotionConfigFile::Result::CannotOpen);
    // A directory of that name fails to open, the same as a missing file.
    fs::create_directory(file("folder.tpx2"));
    EXPECT_EQ(MotionConfigFile::Import(0, file("folder.tpx2").string(), blockView()),
              MotionConfigFile::Result::CannotOpen);
    EXPECT_EQ(MotionConfigFile::Import(3, file("bad.tpx2").string(), blockView()),
              MotionConfigFile::Result::NoFileKind);
    EXPECT_TRUE(block == before);

    // A networked file of another size is refused as well.
    std::vector<uint8_t> nwBlock(workdata::NwioBlockSize, 0xCD);
    write(file("bad.jnq"), std::vector<uint8_t>(1000, 1));
    EXPECT_EQ(MotionConfigFile::Import(1, file("bad.jnq").string(), ByteView(nwBlock.data(), nwBlock.size())),
              MotionConfigFile::Result::WrongSize);
    EXPECT_EQ(nwBlock[408], 0xCD);
}

TEST_F(ConfigFileTest, NetworkedImageRoundTripsByteForByte) {
    std::vector<uint8_t> nwBlock(workdata::NwioBlockSize, 0);
    ByteView b(nwBlock.data(), nwBlock.size());
    const ByteView img = b.sub(408, NwioImageSize);
    // A position-dependent pattern (i × 7 + 3, modulo 256), so a shifted or partial copy fails the
    // comparison.
    for (size_t i = 0; i < img.size(); ++i) img.data()[i] = uint8_t(i * 7 + 3);
    const std::vector<uint8_t> saved(img.data(), img.data() + img.size());
    ASSERT_EQ(MotionConfigFile::Export(1, file("n.jnq").string(), b), MotionConfigFile::Result::Done);
    img.fill(0);
    ASSERT_EQ(MotionConfigFile::Import(1, file("n.jnq").string(), b), MotionConfigFile::Result::Done);
    EXPECT_EQ(0, std::memcmp(img.data(), saved.data(), saved.size()));
}

TEST_F(ConfigFileTest, FailedExportKeepsTheOldFile) {
    write(file("keep.tpx2"), {1, 2, 3});
    // The directory loses write permission so that writing into it fails. Permissions are restored
    // before any assertion, so cleanup still works.
    fs::permissions(dirs.root(), fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    const auto result = MotionConfigFile::Export(0, file("keep.tpx2").string(), blockView(), &error);
    fs::permissions(dirs.root(), fs::perms::owner_all);
    // A root process bypasses the permission check, so the expected failure holds only for other
    // users. The old file must keep its three bytes.
    if (::geteuid() != 0) {
        EXPECT_EQ(result, MotionConfigFile::Result::CannotWrite);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read(file("keep.tpx2")), (std::vector<uint8_t>{1, 2, 3}));
    }
    // A missing parent directory is CannotWrite. A platform with no file kind creates no file.
    EXPECT_EQ(MotionConfigFile::Export(0, (dirs.root() / "no" / "such" / "x.tpx2").string(), blockView()),
              MotionConfigFile::Result::CannotWrite);
    EXPECT_EQ(MotionConfigFile::Export(3, file("m.bin").string(), blockView()), MotionConfigFile::Result::NoFileKind);
    EXPECT_FALSE(fs::exists(file("m.bin")));
}

// First start and the work-data reset write the defaults through the registered hooks.
class DefaultWorkDataTest : public axtest::TempDirsTest {
protected:
    // A copy of the global registry, restored in TearDown. SetUp clears both hooks before
    // RegisterMotionConfigDefaults, so only its hooks run, and the 0xAB fill shows which bytes
    // they write.
    WorkPageRegistry saved = PageRegistry();
    void SetUp() override {
        std::memset(&WorkDataImage, 0xAB, sizeof WorkDataImage);
        PageRegistry().defaultConfig = {};
        PageRegistry().pageReset = {};
        RegisterMotionConfigDefaults();
    }
    void TearDown() override {
        PageRegistry() = saved;
        // Reset because the reset test changes the global.
        DevicePlatform = 0;
    }
};

TEST_F(DefaultWorkDataTest, FirstStartWritesDefaultsIntoEveryWorkDataFile) {
    WorkDataFiles files;
    files.IniFilePath = datapaths::iniFilePath();
    // Every message is answered with 6, so no prompt waits for a user.
    files.hooks.Message = [](const std::string&, int) { return 6; };
    files.CreateDefaultWorkData();
    // File offsets are 408, plus the block's image offset 816 (408 for NWIO), plus the record
    // offset. 2072 = 408 + 816 + 848 is PCI record 0's name, and 2168 = 408 + 816 + 944 matches
    // the 0x30 default.
    const std::string pci = axtest::readFile(dirs.data() / "WorkData" / "PCI.wkx");
    const std::string rtex = axtest::readFile(dirs.data() / "WorkData" / "RTEX.wkx");
    const std::string mech = axtest::readFile(dirs.data() / "WorkData" / "MECH.wkx");
    const std::string nwio = axtest::readFile(dirs.data() / "WorkData" / "NWIO.wkx");
    ASSERT_GT(pci.size(), 2080u);
    EXPECT_EQ(std::string(pci.c_str() + 2072), "Axis0");
    ASSERT_GT(rtex.size(), 2168u);
    EXPECT_EQ(uint8_t(rtex[2168]), 0x30);
    ASSERT_GT(mech.size(), 2168u);
    EXPECT_EQ(uint8_t(mech[2168]), 0x30);
    ASSERT_GT(nwio.size(), 408u + 408 + 600);
    uint32_t maxPps = 0;
    std::memcpy(&maxPps, nwio.data() + 408 + 408 + 600, 4);
    EXPECT_EQ(maxPps, 655350u);
}

TEST_F(DefaultWorkDataTest, ResetWithoutContainerWritesTheSameDefaults) {
    for (int platform : {0, 2}) {
        SCOPED_TRACE(platform);
        DevicePlatform = platform;
        WorkDataFiles files;
        // Only platforms 0 and 2 are checked. The image at block offset 816 must equal a fresh
        // DefaultConfig.
        files.ResetWorkData();
        const ByteView img = WorkDataBlock(platform).sub(816, imageSize(platform));
        Image expected(imageSize(platform));
        DefaultConfig(platform, expected.view());
        EXPECT_EQ(0, std::memcmp(img.data(), expected.bytes.data(), expected.bytes.size()));
        // Byte 408 keeps SetUp's fill, so the reset writes the image only.
        EXPECT_EQ(WorkDataBlock(platform).u8(408), 0xAB);  // the file header is not the image
    }
}

} // namespace
