// Load From Device: the motion configuration of every axis read back from
// the bound device into the current platform's work data, and its home part
// copied into the home-return page's per-axis records.
#include "PlatformBaseForm.h"

#include "MotionConfig.h"
#include "NodeTables.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"
#include "WorkDataFields.h"
#include "WorkDataImage.h"

#include <cstring>

namespace {

using motioncfg::ChannelConfig;
using motioncfg::ChannelScale;
using motioncfg::Field;
using motioncfg::PciAxisRecord;
using motioncfg::RtexAxisRecord;

// Machine-I/O properties of the common API in the order they are read:
// before the soft limits, after them, and the three home bits.
constexpr int MioBeforeLimits[] = {9, 10, 0, 1, 4, 5, 11, 12, 2, 23, 22, 21, 6, 24, 3, 14, 15, 17, 16, 18, 19, 20};
constexpr int MioAfterLimits[] = {25};
constexpr int MioHome[] = {13, 8, 7};
// The device library numbers its machine-I/O properties its own way (0 to
// 4): the origin input logic is its property 2. It has none for the EZ
// logic or the ERC output at home end.
constexpr int DevOrgLogicProperty = 2;

// A property's value as its field keeps it: property 23 reads the list
// position of the pulse width, which the record keeps coded.
double stored(int id, int value) {
    return id == motioncfg::CmpWidthProperty ? motioncfg::CmpIndexToWidth(value) : value;
}

// The outputs of the getters, kept from call to call: a getter that writes
// nothing leaves the previous call's value, which is stored.
struct Outputs {
    int i[6] = {};
    double d[6] = {};
    int mio = 0;
};

// Common-API read-back of one axis: on PCI into its axis record, networked
// into its channel record and scale slot.
void readCommon(int axis, PciAxisRecord pci, ChannelConfig net, ChannelScale scale, Outputs& o) {
    const bool isPci = pci.valid();
    auto mioRows = [&](const auto& ids) {
        for (int id : ids) {
            CKrxLibBase::cmCfgMioProperty_Get(axis, id, &o.mio);
            const motioncfg::MioPropertyFields* f = motioncfg::mioPropertyFields(id);
            motioncfg::writeNumber(isPci ? pci.bytes() : net.bytes(), isPci ? f->board : f->nwio, stored(id, o.mio));
        }
    };
    CKrxLibBase::cmCfgOutMode_Get(axis, &o.i[0]);
    isPci ? pci.setOutputMode(o.i[0]) : net.setOutputMode(o.i[0]);
    CKrxLibBase::cmCfgUnitDist_Get(axis, &o.d[0]);
    isPci ? pci.setUnitDistance(o.d[0]) : scale.setUnitDistance(o.d[0]);
    CKrxLibBase::cmCfgUnitSpeed_Get(axis, &o.d[1]);
    isPci ? pci.setUnitSpeed(o.d[1]) : scale.setUnitSpeed(o.d[1]);
    CKrxLibBase::cmCfgInMode_Get(axis, &o.i[1], &o.i[2]);
    isPci ? pci.setInputMode(o.i[1]) : net.setInputMode(o.i[1]);
    isPci ? pci.setInverseDirection(o.i[2]) : net.setInverseDirection(o.i[2]);
    CKrxLibBase::cmCfgFilterAB_Get(axis, 0, &o.i[3]);
    isPci ? pci.setEncoderFilter(o.i[3]) : net.setEncoderFilter(o.i[3]);
    CKrxLibBase::cmCfgInOutRatio_Get(axis, &o.d[2]);
    isPci ? pci.setInOutRatio(o.d[2]) : scale.setInOutRatio(o.d[2]);
    mioRows(MioBeforeLimits);
    CKrxLibBase::cmCfgSoftLimit_Get(axis, &o.i[4], &o.d[3], &o.d[4]);
    if (isPci) {
        pci.setSoftLimitEnable(o.i[4]);
        pci.setSoftLimitNeg(o.d[3]);
        pci.setSoftLimitPos(o.d[4]);
    } else {
        net.setSoftLimitEnable(o.i[4]);
        net.setSoftLimitNeg(TruncToInt32(o.d[3]));
        net.setSoftLimitPos(TruncToInt32(o.d[4]));
    }
    mioRows(MioAfterLimits);
    CKrxLibBase::cmCfgFilterAB_Get(axis, 1, &o.i[5]);
    isPci ? pci.setPlsrFilter(o.i[5]) : net.setPlsrFilter(o.i[5]);

    // Home settings.
    int mode = 0, dir = 0, ez = 0;
    double esc = 0, offset = 0;
    CKrxLibBase::cmHomeConfig_Get(axis, &mode, &dir, &ez, &esc, &offset);
    if (isPci) {
        pci.setHomeMode(mode);  // the direction is not kept on PCI
        pci.setHomeEzCount(ez);
        pci.setHomeEscDist(esc);
        pci.setHomeOffset(offset);
    } else {
        net.setHomeMode(mode);
        net.setHomeDirection(dir);
        net.setHomeEzCount(ez);
        net.setHomeEscDist(static_cast<uint32_t>(TruncToInt32(esc)));
        net.setHomeOffset(TruncToInt32(offset));
    }
    int clr = 0;
    CKrxLibBase::cmHomePosClrMode_Get(axis, &clr);
    isPci ? pci.setHomePosClrMode(clr) : net.setHomePosClrMode(clr);
    mioRows(MioHome);
    int speedMode = 0;
    double v[4] = {};
    CKrxLibBase::cmHomeSpeedPattern_Get(axis, &speedMode, &v[0], &v[1], &v[2], &v[3]);
    if (isPci) {
        pci.setHomeSpeedMode(speedMode);
        pci.setHomeVelocity(v[0]);
        pci.setHomeAccel(v[1]);
        pci.setHomeDecel(v[2]);
        pci.setHomeRevVelocity(v[3]);
    } else {
        net.setHomeSpeedMode(speedMode);
        net.setHomeVelocity(static_cast<uint32_t>(TruncToInt32(v[0])));
        net.setHomeAccel(static_cast<uint32_t>(TruncToInt32(v[1])));
        net.setHomeDecel(static_cast<uint32_t>(TruncToInt32(v[2])));
        net.setHomeRevVelocity(static_cast<uint32_t>(TruncToInt32(v[3])));
    }

    // Speed settings.
    double minPps = 0, maxPps = 0;
    CKrxLibBase::cmCfgSpeedRange_Get(axis, &minPps, &maxPps);
    isPci ? pci.setMaxPPS(maxPps) : net.setMaxPPS(static_cast<uint32_t>(TruncToInt32(maxPps)));
    double ini = 0;
    CKrxLibBase::cmSxOptIniSpeed_Get(axis, &ini);
    isPci ? pci.setInitialSpeed(ini) : net.setInitialSpeed(TruncToInt32(ini));
    int sm = 0;
    double work = 0, acc = 0, dec = 0;
    CKrxLibBase::cmCfgSpeedPattern_Get(axis, &sm, &work, &acc, &dec);
    if (isPci) {
        pci.setSpeedMode(sm);
        pci.setVelocity(work);
        pci.setAccel(acc);
        pci.setDecel(dec);
        int mask = 0;
        CPmxLib::mmIntGetMask(axis, &mask);
        pci.setEventMask(mask);
    } else {
        net.setSpeedMode(sm);
        net.setVelocity(static_cast<uint32_t>(TruncToInt32(work)));
        net.setAccel(static_cast<uint32_t>(TruncToInt32(acc)));
        net.setDecel(static_cast<uint32_t>(TruncToInt32(dec)));
    }
}

// RTEX and MECHATROLINK-III: only the home and speed settings. Nothing is
// written to the device.
template <class Calls>
void readDevice(int axis, RtexAxisRecord rec, Calls calls) {
    int mode = 0, ez = 0, esc = 0;
    double offset = 0;
    calls.homeConfig(axis, &mode, &ez, &esc, &offset);
    rec.setHomeMode(mode);
    rec.setHomeEzCount(ez);
    rec.setHomeEscDist(esc);
    rec.setHomeOffset(offset);
    int clr = 0;
    calls.posClr(axis, &clr);
    rec.setHomePosClrMode(clr);
    // The origin logic by the device's own id; a read that fails leaves the
    // bit as it was, and so do the EZ and home-end ERC bits, never read.
    int org = rec.OrgLogic();
    calls.mio(axis, DevOrgLogicProperty, &org);
    rec.setOrgLogic(org & 1);
    int speedMode = 0;
    double v[4] = {};
    calls.homeSpeed(axis, &speedMode, &v[0], &v[1], &v[2], &v[3]);
    rec.setHomeSpeedMode(speedMode);
    rec.setHomeVelocity(v[0]);
    rec.setHomeAccel(v[1]);
    rec.setHomeDecel(v[2]);
    rec.setHomeRevVelocity(v[3]);
    int sm = 0;
    double work = 0, acc = 0, dec = 0, ini = 0, end = 0;
    calls.speed(axis, &sm, &work, &acc, &dec, &ini, &end);
    rec.setSpeedMode(sm);
    rec.setVelocity(work);
    rec.setAccel(acc);
    rec.setDecel(dec);
    rec.setInitialSpeed(ini);
    rec.setEndSpeed(end);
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

// The home section of the axis's page record from the configuration just read.
void copyHomeSection(const ChannelConfig& net, ByteView page) {
    page.setI32(8, net.HomeMode());
    page.setI32(12, net.HomePosClrMode());
    page.setI32(16, net.HomeDirection());
    page.setI32(20, net.OrgLogic());
    page.setI32(24, net.EzLogic());
    page.setI32(28, net.HomeEzCount());
    // The stored ints as the page keeps them.
    page.setF64(32, static_cast<int32_t>(net.HomeEscDist()));
    page.setF64(40, net.HomeOffset());
    page.setI32(48, net.HomeSpeedMode());
    page.setF64(56, static_cast<int32_t>(net.HomeVelocity()));
    page.setF64(64, static_cast<int32_t>(net.HomeAccel()));
    page.setF64(72, static_cast<int32_t>(net.HomeDecel()));
    page.setF64(80, static_cast<int32_t>(net.HomeRevVelocity()));
    page.setI32(96, net.ErcLogic());
    page.setI32(100, net.ErcOnTime());
    page.setI32(104, net.ErcOutAtHome());
}

template <class Record>
void copyHomeSection(const Record& rec, bool pci, ByteView page) {
    page.setI32(8, rec.HomeMode());
    page.setI32(12, rec.HomePosClrMode());
    page.setI32(20, rec.OrgLogic());
    page.setI32(24, rec.EzLogic());
    page.setI32(28, rec.HomeEzCount());
    page.setF64(32, rec.HomeEscDist());
    page.setF64(40, rec.HomeOffset());
    page.setI32(48, rec.HomeSpeedMode());
    page.setF64(56, rec.HomeVelocity());
    page.setF64(64, rec.HomeAccel());
    page.setF64(72, rec.HomeDecel());
    page.setF64(80, rec.HomeRevVelocity());
    // Byte 96 bit 6 is the ERC logic on PCI only.
    if (pci)
        page.setI32(96, motioncfg::readNumber(rec.bytes(), PciAxisRecord::ErcLogicField));
    page.setI32(100, rec.ErcOnTime());
    page.setI32(104, rec.ErcOutAtHome());
}

} // namespace

void TPlatformBaseForm::LoadAxisConfigFromDevice() {
    if (AxisCount.load() < 1)
        return;
    const int platform = DevicePlatform.load();
    ByteView block = WorkDataBlock(platform);
    if (!block.size())
        return;
    const ByteView image = block.sub(workdata::configImageOffset(platform), workdata::configImageSize(platform));
    Outputs outputs;
    for (int axis = 0; axis < AxisCount.load() && axis < AxisTableSize; ++axis) {
        ByteView page = block.sub(workdata::axisRecordOffset(platform, axis), workdata::AxisRecordSize);
        switch (platform) {
        case PlatformPci: {
            const PciAxisRecord rec = motioncfg::PciConfigImage(image).record(axis);
            readCommon(axis, rec, ChannelConfig(), ChannelScale(), outputs);
            copyHomeSection(rec, true, page);
            break;
        }
        case PlatformNwio: {
            // A node's channels live in the record of its position in the
            // node search, as the setup pages find them.
            const motioncfg::NodeRecord node = motioncfg::NwioConfigImage(image).node(AxisNodePosition(axis));
            const ChannelConfig net = node.config(AxisNodeMap[axis].Channel);
            if (!net.valid())
                continue;
            readCommon(axis, PciAxisRecord(), net, node.scale(AxisNodeMap[axis].Channel), outputs);
            copyHomeSection(net, page);
            break;
        }
        case PlatformRtex:
        case PlatformMechatrolink: {
            const RtexAxisRecord rec = motioncfg::RtexConfigImage(image).record(axis);
            if (platform == PlatformRtex)
                readDevice(axis, rec, CxCalls{});
            else
                readDevice(axis, rec, CcCalls{});
            copyHomeSection(rec, false, page);
            break;
        }
        default:
            return;
        }
    }
    if (platform != PlatformPci)
        return;
    const motioncfg::ConfigCommonArea general = motioncfg::PciConfigImage(image).common();
    int autoMessage = 0, enable = 0, interval = 0, level = 0;
    CPmxLib::mmErrGetEnableAutoMessage(&autoMessage);
    general.setSdkAutoErrorMessage(autoMessage);
    CPmxLib::mmCfgGetActSpdCheck(&enable, &interval);
    general.setActSpdCheckEnable(enable);
    general.setActSpdCheckInterval(interval);
    CPmxLib::mmDlogGetCurLevel(&level);
    general.setDebugLogLevel(static_cast<int16_t>(level & 0xFFFF));
    char path[261] = {};
    CPmxLib::mmDlogGetCurFilePath(path);
    general.setDebugLogFilePath(std::string_view(path, strnlen(path, 260)));
}
