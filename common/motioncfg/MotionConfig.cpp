/*
 * Turns Field descriptions (type, byte offset, and for text and bit fields a width, plus a shift
 * for bit fields) into reads and writes on a ByteView, converting through double with truncation
 * and clamping to the field's integer range. The view classes slice one image into node, channel
 * and common-area sub-views, and an out-of-range index yields a default view that callers test
 * with valid(). The Default functions zero a record or image, then set the values that are not
 * zero. UpgradeConfig sets chosen axis fields when the given version is below each threshold.
 */
#include "MotionConfig.h"

#include "Utf8Cut.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace motioncfg {

namespace {

// Truncates toward zero and holds the value within T's range.
template <class T>
T toInteger(double v) {
    // The clamp runs before the cast because converting an out-of-range double to an integer is
    // undefined: toInteger<uint8_t>(300.7) gives 255, and -3.9 gives 0.
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    constexpr double lo = double(std::numeric_limits<T>::min());
    constexpr double hi = double(std::numeric_limits<T>::max());
    if (v <= lo) return std::numeric_limits<T>::min();
    if (v >= hi) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

uint32_t bitMask(const Field& f) {
    // 1u << 32 would be undefined, so widths of 32 and up take every bit; width 3 gives 0x7.
    return f.width >= 32 ? 0xFFFFFFFFu : ((1u << f.width) - 1u);
}

// The low bits of a value as stored into a bit field: -1 keeps every bit.
uint32_t bitValue(double v) {
    // Going through int64_t keeps a negative value's two's-complement bits, so -1 becomes
    // 0xFFFFFFFF and, under a 3-bit mask, 7.
    return static_cast<uint32_t>(toInteger<int64_t>(v));
}

} // namespace

double readNumber(ByteView r, const Field& f) {
    switch (f.type) {
    case FieldType::U8: return r.u8(f.offset);
    case FieldType::I16: return r.i16(f.offset);
    case FieldType::U16: return r.u16(f.offset);
    case FieldType::I32: return r.i32(f.offset);
    case FieldType::U32: return r.u32(f.offset);
    case FieldType::F64: return r.f64(f.offset);
    // Shifts down, then masks: byte 0xB4 with shift 2 and width 3 gives (0xB4 >> 2) & 7 = 5.
    case FieldType::Bits8: return (uint32_t(r.u8(f.offset)) >> f.shift) & bitMask(f);
    case FieldType::Bits16: return (uint32_t(r.u16(f.offset)) >> f.shift) & bitMask(f);
    case FieldType::Text: return 0;
    }
    return 0;
}

void writeNumber(ByteView r, const Field& f, double v) {
    switch (f.type) {
    case FieldType::U8: r.setU8(f.offset, toInteger<uint8_t>(v)); return;
    case FieldType::I16: r.setI16(f.offset, toInteger<int16_t>(v)); return;
    case FieldType::U16: r.setU16(f.offset, toInteger<uint16_t>(v)); return;
    case FieldType::I32: r.setI32(f.offset, toInteger<int32_t>(v)); return;
    case FieldType::U32: r.setU32(f.offset, toInteger<uint32_t>(v)); return;
    case FieldType::F64: r.setF64(f.offset, v); return;
    case FieldType::Bits8: {
        // The read-modify-write needs the old byte, so nothing is written when the byte lies
        // outside the view.
        if (!r.fits(f.offset, 1)) return;
        const uint32_t mask = bitMask(f) << f.shift;
        // Only the field's bits change: old byte 0xFF, shift 2, width 3 and v 0 give mask 0x1C and
        // the result 0xE3.
        const uint32_t w = (r.u8(f.offset) & ~mask) | ((bitValue(v) << f.shift) & mask);
        r.setU8(f.offset, uint8_t(w));
        return;
    }
    case FieldType::Bits16: {
        if (!r.fits(f.offset, 2)) return;
        const uint32_t mask = bitMask(f) << f.shift;
        const uint32_t w = (r.u16(f.offset) & ~mask) | ((bitValue(v) << f.shift) & mask);
        r.setU16(f.offset, uint16_t(w));
        return;
    }
    case FieldType::Text: return;
    }
}

std::string readText(ByteView r, const Field& f) {
    // Width 0 is refused because the field must hold at least its terminator.
    if (f.type != FieldType::Text || f.width == 0 || !r.fits(f.offset, f.width)) return {};
    const char* p = reinterpret_cast<const char*>(r.data() + f.offset);
    // strnlen stops at width, so a full field without a NUL still reads only its own bytes.
    return std::string(p, strnlen(p, f.width));
}

void writeText(ByteView r, const Field& f, std::string_view text) {
    if (f.type != FieldType::Text || f.width == 0 || !r.fits(f.offset, f.width)) return;
    // utf8::cut gets width - 1 as its limit, keeping the last byte for the NUL written below;
    // bytes after that NUL keep their old contents.
    const size_t n = utf8::cut(text, f.width - 1u).size();
    if (n) std::memcpy(r.data() + f.offset, text.data(), n);
    r.data()[f.offset + n] = 0;
}

ChannelScale NodeRecord::scale(int channel) const {
    // A bad channel gives a default-constructed view instead of a slice past the record; channel c
    // starts at ScaleOffset + c * ChannelScale::Size.
    if (channel < 0 || channel >= ChannelsPerNode) return ChannelScale();
    return ChannelScale(bytes_.sub(ScaleOffset + size_t(channel) * ChannelScale::Size, ChannelScale::Size));
}

ChannelConfig NodeRecord::config(int channel) const {
    if (channel < 0 || channel >= ChannelsPerNode) return ChannelConfig();
    return ChannelConfig(bytes_.sub(ConfigOffset + size_t(channel) * ChannelConfig::Size, ChannelConfig::Size));
}

int NwioConfigImage::nodeCount() const {
    const int n = NodeCount();
    // The stored count comes from the image and may hold anything, so it is clamped to 0..MaxNodes
    // before it bounds a loop.
    return n < 0 ? 0 : (n > MaxNodes ? MaxNodes : n);
}

NodeRecord NwioConfigImage::node(int index) const {
    if (index < 0 || index >= NodeRecordCount) return NodeRecord();
    return NodeRecord(bytes_.sub(NodeTableOffset + size_t(index) * NodeRecord::Size, NodeRecord::Size));
}

ByteView NwioConfigImage::nodeInfo(int index) const {
    if (index < 0 || index >= NodeRecordCount) return ByteView();
    return bytes_.sub(NodeInfoOffset + size_t(index) * NodeInfoSize, NodeInfoSize);
}

ConfigCommonArea NwioConfigImage::common() const {
    return ConfigCommonArea(bytes_.sub(CommonOffset, ConfigCommonArea::Size));
}

int NwioConfigImage::findNode(int nodeId) const {
    const int n = nodeCount();
    // Only the first nodeCount records are searched by stored NodeId; the position, not the id, is
    // returned.
    for (int p = 0; p < n; ++p)
        if (node(p).NodeId() == nodeId) return p;
    return -1;
}

ChannelConfig NwioConfigImage::channelConfig(int nodeId, int channel) const {
    // An unknown id makes findNode return -1 and node(-1) return an empty record, so the caller
    // gets an empty view rather than another node's channel.
    return node(findNode(nodeId)).config(channel);
}

ChannelScale NwioConfigImage::channelScale(int nodeId, int channel) const {
    return node(findNode(nodeId)).scale(channel);
}

// Defaults.

namespace {

template <class Image>
bool defaultAxis(ByteView bytes, int axis, bool rtex) {
    const Image image(bytes);
    const auto rec = image.record(axis);
    if (!rec.valid()) return false;
    // Zeroing first means every field not set below ends up 0.
    rec.bytes().fill(0);
    rec.setAxisName("Axis" + std::to_string(axis));
    rec.setDistanceUnit("Pulses");
    rec.setSpeedUnit("PPS");
    if (rtex) {
        rec.setElLogic(1);
        // if constexpr keeps the second logic setter out of instantiations whose AxisRecord is not
        // RtexAxisRecord.
        if constexpr (std::is_same_v<typename Image::AxisRecord, RtexAxisRecord>) rec.setElLogic2(1);
    }
    rec.setErcOnTime(6);
    rec.setInOutRatio(1.0);
    rec.setUnitDistance(1.0);
    rec.setUnitSpeed(1.0);
    rec.setMaxPPS(655350.0);
    rec.setOutputMode(4);
    rec.setEncoderFilter(1);
    rec.setSoftLimitNeg(-99999999.0);
    rec.setSoftLimitPos(99999999.0);
    rec.setReserved192(1000.0);
    rec.setReserved200(1);
    rec.setReserved208(0.92);
    rec.setReserved220(1);
    rec.setPlsrFilter(1);
    rec.setHomeEscDist(10);
    rec.setHomeSpeedMode(2);
    rec.setHomeVelocity(5000.0);
    rec.setHomeAccel(100000.0);
    rec.setHomeDecel(100000.0);
    rec.setHomeRevVelocity(1000.0);
    rec.setSpeedMode(2);
    rec.setVelocity(10000.0);
    rec.setAccel(100000.0);
    rec.setDecel(100000.0);
    return true;
}

template <class Image>
bool defaultImage(ByteView bytes, bool rtex, std::string_view logPath) {
    const Image image(bytes);
    if (!image.valid()) return false;
    // The whole image is zeroed here and each record again inside defaultAxis; a failing axis is
    // not reported.
    bytes.fill(0);
    for (int axis = 0; axis < AxisRecordCount; ++axis) defaultAxis<Image>(bytes, axis, rtex);
    const ConfigCommonArea common = image.common();
    common.setActSpdCheckEnable(0);
    common.setActSpdCheckInterval(50);
    common.setDebugLogFilePath(logPath);
    return true;
}

} // namespace

// Each resets one record and leaves the rest of the image as it is; false means the index gives no
// valid record.
bool DefaultPciAxisConfig(ByteView image, int axis) {
    return defaultAxis<PciConfigImage>(image, axis, false);
}
bool DefaultRtexAxisConfig(ByteView image, int axis) {
    return defaultAxis<RtexConfigImage>(image, axis, true);
}
bool DefaultMechAxisConfig(ByteView image, int axis) {
    return defaultAxis<MechConfigImage>(image, axis, true);
}

bool DefaultPciConfig(ByteView image) {
    return defaultImage<PciConfigImage>(image, false, "C:\\QuenMotion.log");
}
bool DefaultRtexConfig(ByteView image) {
    return defaultImage<RtexConfigImage>(image, true, "C:\\QuenRTEX.log");
}
bool DefaultMechConfig(ByteView image) {
    return defaultImage<MechConfigImage>(image, true, "C:\\QuenMECH.log");
}

bool DefaultNwioAxisConfig(ByteView bytes, int nodeIndex, int channel) {
    const NwioConfigImage image(bytes);
    const NodeRecord node = image.node(nodeIndex);
    const ChannelScale scale = node.scale(channel);
    const ChannelConfig cfg = node.config(channel);
    // Both slices must exist, which rejects a bad node index or channel.
    if (!scale.valid() || !cfg.valid()) return false;
    scale.bytes().fill(0);
    scale.setUnitDistance(1.0);
    scale.setUnitSpeed(1.0);
    scale.setInOutRatio(1.0);
    scale.setReserved24(0);
    scale.setReserved28(50);
    cfg.bytes().fill(0);
    cfg.setMaxPPS(655350);
    cfg.setVelocity(10000);
    cfg.setAccel(100000);
    cfg.setDecel(100000);
    cfg.setHomeEscDist(10);
    cfg.setHomeVelocity(5000);
    cfg.setHomeAccel(100000);
    cfg.setHomeDecel(100000);
    cfg.setHomeRevVelocity(1000);
    cfg.setPlsrFilter(1);
    cfg.setEncoderFilter(1);
    cfg.setOutputMode(4);
    cfg.setErcOnTime(6);
    cfg.setSpeedMode(2);
    cfg.setHomeSpeedMode(2);
    cfg.setSoftLimitNeg(-99999999);
    cfg.setSoftLimitPos(99999999);
    return true;
}

bool DefaultNwioConfig(ByteView bytes) {
    const NwioConfigImage image(bytes);
    if (!image.valid()) return false;
    // Unlike defaultImage, the image is not zeroed whole: only these node fields, four more 32-bit
    // values per record and every channel's scale and config are reset.
    image.setReserved0(0);
    image.setNodeCount(0);
    for (int n = 0; n < NodeRecordCount; ++n) {
        const NodeRecord node = image.node(n);
        node.setNodeId(0);
        node.setReserved4(0);
        node.setActive(0);
        node.setReserved12(0);
        for (size_t off : {size_t(2608), size_t(3012), size_t(3016), size_t(3020)}) node.bytes().setI32(off, 0);
        for (int c = 0; c < ChannelsPerNode; ++c) DefaultNwioAxisConfig(bytes, n, c);
    }
    const ConfigCommonArea common = image.common();
    common.setActSpdCheckEnable(0);
    common.setActSpdCheckInterval(50);
    common.setSdkAutoErrorMessage(0);
    common.setDebugLogLevel(0);
    common.setDebugLogFilePath("C:\\NWIO_Motion.log");
    return true;
}

// 0 is Pci, 1 Nwio, 2 Rtex and 3 Mech; any other number changes nothing and returns false.
bool DefaultConfig(int platform, ByteView image) {
    switch (platform) {
    case 0: return DefaultPciConfig(image);
    case 1: return DefaultNwioConfig(image);
    case 2: return DefaultRtexConfig(image);
    case 3: return DefaultMechConfig(image);
    default: return false;
    }
}

namespace {
using P = PciAxisRecord;
using C = ChannelConfig;
// Row i pairs the same property's Field in a PciAxisRecord and in a ChannelConfig, so the row
// order fixes the property ids.
constexpr MioPropertyFields kMio[MioPropertyCount] = {
    {P::AlmLogicField, C::AlmLogicField},           {P::AlmStopModeField, C::AlmStopModeField},
    {P::CmpSignalTypeField, C::CmpSignalTypeField}, {P::DrLogicField, C::DrLogicField},
    {P::ElLogicField, C::ElLogicField},             {P::ElStopModeField, C::ElStopModeField},
    {P::ErcLogicField, C::ErcLogicField},           {P::ErcOutAtHomeField, C::ErcOutAtHomeField},
    {P::EzLogicField, C::EzLogicField},             {P::InpEnableField, C::InpEnableField},
    {P::InpLogicField, C::InpLogicField},           {P::LtcLogicField, C::LtcLogicField},
    {P::Ltc2SourceField, C::Ltc2SourceField},       {P::OrgLogicField, C::OrgLogicField},
    {P::SdEnableField, C::SdEnableField},           {P::SdLogicField, C::SdLogicField},
    {P::SdLatchField, C::SdLatchField},             {P::SdModeField, C::SdModeField},
    {P::StaModeField, C::StaModeField},             {P::StaSignalTypeField, C::StaSignalTypeField},
    {P::StpModeField, C::StpModeField},             {P::ClrCountersField, C::ClrCountersField},
    {P::ClrSignalTypeField, C::ClrSignalTypeField}, {P::CmpWidthField, C::CmpWidthField},
    {P::ErcOnTimeField, C::ErcOnTimeField},         {P::SvonLogicField, C::SvonLogicField},
};
} // namespace

const MioPropertyFields* mioPropertyFields(int id) {
    // Ids outside 0..MioPropertyCount-1 give nullptr.
    return id >= 0 && id < MioPropertyCount ? &kMio[id] : nullptr;
}

namespace {
constexpr int kCmpWidths[8] = {0, 1, 10, 20, 100, 300, 600, 1000};
} // namespace

int CmpIndexToWidth(int index) {
    return index >= 1 && index <= 7 ? kCmpWidths[index] : 0;
}

int CmpWidthToIndex(int width) {
    // Picks the largest index whose width does not exceed the given one: 250 gives index 4 (width
    // 100). Widths 1 to 9 and any negative width give 1.
    if (width == 0) return 0;
    for (int i = 7; i >= 2; --i)
        if (width >= kCmpWidths[i]) return i;
    return 1;
}

namespace {
template <class Image>
void upgrade(ByteView bytes, uint32_t version) {
    const Image image(bytes);
    for (int axis = 0; axis < AxisRecordCount; ++axis) {
        const auto rec = image.record(axis);
        // The thresholds are checked independently, so a version below 0x20001 gets all three
        // changes and one at 0x20003 or above gets none.
        if (version < 0x20001) rec.setMaxPPS(655350.0);
        if (version < 0x20002) {
            rec.setElnAlwaysOff(0);
            rec.setElpAlwaysOff(0);
        }
        if (version < 0x20003) rec.setHomePosClrMode(0);
    }
}
} // namespace

void UpgradeConfig(int platform, ByteView image, uint32_t version) {
    if (platform == 0) upgrade<PciConfigImage>(image, version);
    // Platform 3 is upgraded through the RtexConfigImage layout; platform 1 and other numbers are
    // left unchanged.
    if (platform == 2 || platform == 3) upgrade<RtexConfigImage>(image, version);
}

} // namespace motioncfg
