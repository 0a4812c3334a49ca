// Load From Device: the motion configuration of every axis read back from
// the bound device into the current platform's work data, and its home part
// copied into the home-return page's per-axis records.
#include "PlatformBaseForm.h"

#include "NodeTables.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"
#include "WorkDataFields.h"
#include "WorkDataImage.h"

#include <cstring>

namespace {

// Where a value goes: a bit field, an int16, an int32, or nowhere.
enum class Kind : uint8_t { None, Bits, I16, I32 };
struct Target {
    Kind kind = Kind::None;
    uint16_t off = 0;
    uint8_t first = 0, width = 0;
};
constexpr Target bits(uint16_t off, uint8_t first, uint8_t width = 1) { return {Kind::Bits, off, first, width}; }
constexpr Target i16(uint16_t off) { return {Kind::I16, off, 0, 0}; }
constexpr Target i32(uint16_t off) { return {Kind::I32, off, 0, 0}; }
constexpr Target none() { return {}; }

void put(ByteView rec, const Target& t, int value) {
    switch (t.kind) {
    case Kind::Bits: SetBitField(rec, t.off, t.first, t.width, static_cast<uint32_t>(value)); break;
    case Kind::I16: rec.setI16(t.off, static_cast<int16_t>(value & 0xFFFF)); break;
    case Kind::I32: rec.setI32(t.off, value); break;
    case Kind::None: break;
    }
}

// Machine-I/O properties by id: PCI axis record, networked channel record.
struct MioRow {
    int id;
    Target pci, net;
};
constexpr MioRow MioBeforeLimits[] = {
    {9, bits(97, 1), bits(48, 5)},  {10, bits(97, 2), bits(48, 4)}, {0, bits(96, 0), bits(48, 0)},
    {1, bits(96, 1), bits(48, 1)},  {4, bits(96, 4), bits(48, 2)},  {5, bits(96, 5), bits(48, 3)},
    {11, bits(97, 3), bits(49, 4)}, {12, bits(97, 4), bits(49, 5)}, {2, bits(96, 2), bits(49, 6)},
    // The networked record has no field for the pulse width: not kept there.
    {23, i32(104), none()},         {22, i16(102), bits(54, 4, 2)}, {21, i16(100), bits(54, 0, 4)},
    {6, bits(96, 6), bits(49, 1)},  {24, i16(108), i16(62)},        {3, bits(96, 3), bits(49, 7)},
    {14, bits(97, 6), bits(50, 1)}, {15, bits(97, 7), bits(50, 0)}, {17, bits(98, 1), bits(50, 3)},
    {16, bits(98, 0), bits(50, 2)}, {18, bits(98, 2), bits(50, 4)}, {19, bits(98, 3), bits(50, 5)},
    {20, bits(98, 6, 2), bits(50, 6, 2)},
};
constexpr MioRow MioAfterLimits[] = {{25, bits(98, 5), bits(48, 6)}};
// The three home bits, on every platform (RTEX and MECHATROLINK-III as PCI).
constexpr MioRow MioHome[] = {
    {13, bits(97, 5), bits(48, 7)}, {8, bits(97, 0), bits(49, 0)}, {7, bits(96, 7), bits(49, 2)}};

constexpr size_t PciAxisRecord = 1664, PciAxisRecordSize = 1352;
constexpr size_t DevAxisRecordSize = 1360;
constexpr size_t PciGeneralSection = 88192;
constexpr size_t NodeChannelUnits = 16, ChannelUnitSize = 32;
constexpr size_t NodeChannelRecords = 592, ChannelRecordSize = 112;
constexpr int MaxNodeChannels = 18;  // unit blocks end where the channel records begin

// The outputs of the getters, kept from call to call: a getter that writes
// nothing leaves the previous call's value, which is stored.
struct Outputs {
    int i[6] = {};
    double d[6] = {};
    int mio = 0;
};

// Common-API read-back of one axis (PCI into its axis record, networked into
// its channel record and unit block).
void readCommon(int axis, bool pci, ByteView rec, ByteView units, Outputs& o) {
    auto target = [pci](const MioRow& r) { return pci ? r.pci : r.net; };
    auto mioRows = [&](const auto& rows) {
        for (const MioRow& r : rows) {
            CKrxLibBase::cmCfgMioProperty_Get(axis, r.id, &o.mio);
            put(rec, target(r), o.mio);
        }
    };
    CKrxLibBase::cmCfgOutMode_Get(axis, &o.i[0]);
    put(rec, pci ? bits(144, 0, 4) : bits(52, 0, 4), o.i[0]);
    CKrxLibBase::cmCfgUnitDist_Get(axis, &o.d[0]);
    pci ? rec.setF64(120, o.d[0]) : units.setF64(0, o.d[0]);
    CKrxLibBase::cmCfgUnitSpeed_Get(axis, &o.d[1]);
    pci ? rec.setF64(128, o.d[1]) : units.setF64(8, o.d[1]);
    CKrxLibBase::cmCfgInMode_Get(axis, &o.i[1], &o.i[2]);
    put(rec, pci ? bits(148, 0, 4) : bits(52, 6, 4), o.i[1]);
    put(rec, pci ? bits(148, 4, 2) : bits(53, 2, 2), o.i[2]);
    CKrxLibBase::cmCfgFilterAB_Get(axis, 0, &o.i[3]);
    put(rec, pci ? bits(148, 6) : bits(51, 1), o.i[3]);
    CKrxLibBase::cmCfgInOutRatio_Get(axis, &o.d[2]);
    pci ? rec.setF64(112, o.d[2]) : units.setF64(16, o.d[2]);
    mioRows(MioBeforeLimits);
    CKrxLibBase::cmCfgSoftLimit_Get(axis, &o.i[4], &o.d[3], &o.d[4]);
    if (pci) {
        rec.setI16(152, static_cast<int16_t>(o.i[4] & 0xFFFF));
        rec.setF64(160, o.d[3]);
        rec.setF64(168, o.d[4]);
    } else {
        put(rec, bits(51, 7), o.i[4]);
        rec.setI32(72, TruncToInt32(o.d[3]));
        rec.setI32(76, TruncToInt32(o.d[4]));
    }
    mioRows(MioAfterLimits);
    CKrxLibBase::cmCfgFilterAB_Get(axis, 1, &o.i[5]);
    put(rec, pci ? bits(220, 6) : bits(51, 0), o.i[5]);

    // Home settings.
    int mode = 0, dir = 0, ez = 0;
    double esc = 0, offset = 0;
    CKrxLibBase::cmHomeConfig_Get(axis, &mode, &dir, &ez, &esc, &offset);
    if (pci) {
        rec.setI32(224, mode);  // the direction is not kept on PCI
        rec.setI32(228, ez);
        rec.setF64(232, esc);
        rec.setF64(240, offset);
    } else {
        put(rec, bits(64, 2, 4), mode);
        put(rec, bits(65, 2), dir);
        rec.setI32(16, ez);
        rec.setI32(20, TruncToInt32(esc));
        rec.setI32(24, TruncToInt32(offset));
    }
    int clr = 0;
    CKrxLibBase::cmHomePosClrMode_Get(axis, &clr);
    pci ? rec.setI32(328, clr) : put(rec, bits(65, 0, 2), clr);
    mioRows(MioHome);
    int speedMode = 0;
    double v[4] = {};
    CKrxLibBase::cmHomeSpeedPattern_Get(axis, &speedMode, &v[0], &v[1], &v[2], &v[3]);
    if (pci) {
        rec.setI32(248, speedMode);
        for (int k = 0; k < 4; ++k)
            rec.setF64(256 + 8 * size_t(k), v[k]);
    } else {
        put(rec, bits(64, 6, 2), speedMode);
        for (int k = 0; k < 4; ++k)
            rec.setI32(28 + 4 * size_t(k), TruncToInt32(v[k]));
    }

    // Speed settings.
    double minPps = 0, maxPps = 0;
    CKrxLibBase::cmCfgSpeedRange_Get(axis, &minPps, &maxPps);
    pci ? rec.setF64(136, maxPps) : rec.setI32(0, TruncToInt32(maxPps));
    double ini = 0;
    CKrxLibBase::cmSxOptIniSpeed_Get(axis, &ini);
    pci ? rec.setF64(296, ini) : rec.setI32(80, TruncToInt32(ini));
    int sm = 0;
    double work = 0, acc = 0, dec = 0;
    CKrxLibBase::cmCfgSpeedPattern_Get(axis, &sm, &work, &acc, &dec);
    if (pci) {
        rec.setI32(288, sm);
        rec.setF64(304, work);
        rec.setF64(312, acc);
        rec.setF64(320, dec);
    } else {
        put(rec, bits(64, 0, 2), sm);
        rec.setI32(4, TruncToInt32(work));
        rec.setI32(8, TruncToInt32(acc));
        rec.setI32(12, TruncToInt32(dec));
    }
    if (pci) {
        int mask = 0;
        CPmxLib::mmIntGetMask(axis, &mask);
        rec.setI32(216, mask);
    }
}

// RTEX and MECHATROLINK-III: only the home and speed settings. Nothing is
// written to the device.
template <class Calls>
void readDevice(int axis, ByteView rec, Calls calls) {
    int mode = 0, ez = 0, esc = 0;
    double offset = 0;
    calls.homeConfig(axis, &mode, &ez, &esc, &offset);
    rec.setI32(224, mode);
    rec.setI32(228, ez);
    rec.setI32(232, esc);
    rec.setF64(240, offset);
    int clr = 0;
    calls.posClr(axis, &clr);
    rec.setI32(336, clr);
    // The device serves machine-I/O ids 0 to 4 only: a refused read leaves
    // its bit as it was.
    for (const MioRow& r : MioHome) {
        int value = 0;
        if (calls.mio(axis, r.id, &value) == 0)
            put(rec, r.pci, value);
    }
    int speedMode = 0;
    double v[4] = {};
    calls.homeSpeed(axis, &speedMode, &v[0], &v[1], &v[2], &v[3]);
    rec.setI32(248, speedMode);
    for (int k = 0; k < 4; ++k)
        rec.setF64(256 + 8 * size_t(k), v[k]);
    int sm = 0;
    double work = 0, acc = 0, dec = 0, ini = 0, end = 0;
    calls.speed(axis, &sm, &work, &acc, &dec, &ini, &end);
    rec.setI32(288, sm);
    rec.setF64(312, work);
    rec.setF64(320, acc);
    rec.setF64(328, dec);
    rec.setF64(296, ini);
    rec.setF64(304, end);
}

struct CxCalls {
    static constexpr auto& homeConfig = CCxLib::xHomeGetConfig;
    static constexpr auto& posClr = CCxLib::xHomeGetPosClrMode;
    static constexpr auto& mio = CCxLib::xCfgGetMioProperty;
    static constexpr auto& homeSpeed = CCxLib::xHomeGetSpeedPattern;
    static constexpr auto& speed = CCxLib::xCfgGetSpeedPattern;
};
struct CcCalls {
    static constexpr auto& homeConfig = CCcLib::cHomeGetConfig;
    static constexpr auto& posClr = CCcLib::cHomeGetPosClrMode;
    static constexpr auto& mio = CCcLib::cCfgGetMioProperty;
    static constexpr auto& homeSpeed = CCcLib::cHomeGetSpeedPattern;
    static constexpr auto& speed = CCcLib::cCfgGetSpeedPattern;
};

int bit(ByteView rec, const Target& t) { return static_cast<int>(BitField(rec, t.off, t.first, t.width)); }

// The home section of the axis's page record from the configuration just read.
void copyHomeSection(int platform, ByteView rec, ByteView page) {
    const MioRow& org = MioHome[0];
    const MioRow& ez = MioHome[1];
    const MioRow& ercEnd = MioHome[2];
    if (platform == PlatformNwio) {
        page.setI32(8, bit(rec, bits(64, 2, 4)));
        page.setI32(12, bit(rec, bits(65, 0, 2)));
        page.setI32(16, bit(rec, bits(65, 2)));
        page.setI32(20, bit(rec, org.net));
        page.setI32(24, bit(rec, ez.net));
        page.setI32(28, rec.i32(16));
        page.setF64(32, rec.i32(20));
        page.setF64(40, rec.i32(24));
        page.setI32(48, bit(rec, bits(64, 6, 2)));
        for (int k = 0; k < 4; ++k)
            page.setF64(56 + 8 * size_t(k), rec.i32(28 + 4 * size_t(k)));
        page.setI32(96, bit(rec, bits(49, 1)));
        page.setI32(100, rec.i16(62));
        page.setI32(104, bit(rec, ercEnd.net));
        return;
    }
    const bool pci = platform == PlatformPci;
    page.setI32(8, rec.i32(224));
    page.setI32(12, rec.i32(pci ? 328 : 336));
    page.setI32(20, bit(rec, org.pci));
    page.setI32(24, bit(rec, ez.pci));
    page.setI32(28, rec.i32(228));
    page.setF64(32, pci ? rec.f64(232) : rec.i32(232));
    page.setF64(40, rec.f64(240));
    page.setI32(48, rec.i32(248));
    for (int k = 0; k < 4; ++k)
        page.setF64(56 + 8 * size_t(k), rec.f64(256 + 8 * size_t(k)));
    if (pci)
        page.setI32(96, bit(rec, bits(96, 6)));
    page.setI32(100, rec.i16(108));
    page.setI32(104, bit(rec, ercEnd.pci));
}

} // namespace

void TPlatformBaseForm::LoadAxisConfigFromDevice() {
    if (AxisCount.load() < 1)
        return;
    const int platform = DevicePlatform.load();
    ByteView block = WorkDataBlock(platform);
    if (!block.size())
        return;
    Outputs outputs;
    for (int axis = 0; axis < AxisCount.load() && axis < AxisTableSize; ++axis) {
        ByteView rec;
        ByteView units;
        switch (platform) {
        case PlatformPci:
            rec = block.sub(PciAxisRecord + PciAxisRecordSize * size_t(axis), PciAxisRecordSize);
            readCommon(axis, true, rec, units, outputs);
            break;
        case PlatformNwio: {
            // The node's record is the one the search wrote its id into.
            const int position = NodeRecordPosition(block, AxisNodeMap[axis].NodeId);
            const int channel = AxisNodeMap[axis].Channel;
            if (position < 0 || channel < 0 || channel >= MaxNodeChannels)
                continue;
            ByteView node = NodeTableRecord(block, position);
            units = node.sub(NodeChannelUnits + ChannelUnitSize * size_t(channel), ChannelUnitSize);
            rec = node.sub(NodeChannelRecords + ChannelRecordSize * size_t(channel), ChannelRecordSize);
            readCommon(axis, false, rec, units, outputs);
            break;
        }
        case PlatformRtex:
            rec = block.sub(PciAxisRecord + DevAxisRecordSize * size_t(axis), DevAxisRecordSize);
            readDevice(axis, rec, CxCalls{});
            break;
        case PlatformMechatrolink:
            rec = block.sub(PciAxisRecord + DevAxisRecordSize * size_t(axis), DevAxisRecordSize);
            readDevice(axis, rec, CcCalls{});
            break;
        default:
            return;
        }
        ByteView page = block.sub(workdata::axisRecordOffset(platform, axis), workdata::AxisRecordSize);
        copyHomeSection(platform, rec, page);
    }
    if (platform != PlatformPci)
        return;
    ByteView general = block.sub(PciGeneralSection, 14 + 260);
    int autoMessage = 0, enable = 0, interval = 0, level = 0;
    CPmxLib::mmErrGetEnableAutoMessage(&autoMessage);
    general.setI32(8, autoMessage);
    CPmxLib::mmCfgGetActSpdCheck(&enable, &interval);
    general.setI32(0, enable);
    general.setI32(4, interval);
    CPmxLib::mmDlogGetCurLevel(&level);
    general.setI16(12, static_cast<int16_t>(level & 0xFFFF));
    char path[261] = {};
    CPmxLib::mmDlogGetCurFilePath(path);
    general.setText(14, 260, std::string_view(path, strnlen(path, 260)));
}
