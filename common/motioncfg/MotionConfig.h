#pragma once
// The motion configuration image: every axis's configuration of one
// platform, byte for byte the content of the configuration files. Kept as
// bytes so that whatever no field names survives every edit; each field is
// described once (offset, storage type, bits) and read and written through
// that description, with one named accessor per field on the views below.
//
// Multi-bit fields are read and written whole and always read-modify-write
// their byte or word. A value written to an integer field is truncated
// toward zero and held within the field's range; a bit field keeps the
// value's low bits. A view over a span of the wrong size is empty: it reads
// 0 and writes nothing, so a bad index can never reach another record.
#include "ByteView.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace motioncfg {

enum class FieldType : uint8_t {
    U8,
    I16,
    U16,
    I32,
    U32,
    F64,
    Bits8,   // bits of the byte at offset
    Bits16,  // bits of the u16 at offset (may cross the byte boundary)
    Text,    // NUL-terminated text filling at most `width` bytes
};

struct Field {
    uint32_t offset = 0;
    FieldType type = FieldType::U8;
    uint8_t shift = 0;   // first bit (Bits8, Bits16)
    uint16_t width = 0;  // bit count (Bits8, Bits16) or byte length (Text)
};

// Bytes a field covers in its record.
constexpr size_t fieldBytes(const Field& f) {
    switch (f.type) {
    case FieldType::U8:
    case FieldType::Bits8: return 1;
    case FieldType::I16:
    case FieldType::U16:
    case FieldType::Bits16: return 2;
    case FieldType::I32:
    case FieldType::U32: return 4;
    case FieldType::F64: return 8;
    case FieldType::Text: return f.width;
    }
    return 0;
}

// Numeric value of a field (a text reads 0).
double readNumber(ByteView record, const Field& f);
// Stores a number: integers truncated toward zero and held within range
// (NaN stores 0), bit fields take the low bits. Texts are left alone.
void writeNumber(ByteView record, const Field& f, double value);
// A text field up to its first NUL or its end.
std::string readText(ByteView record, const Field& f);
// Writes the text and its NUL, cut between UTF-8 characters to width - 1
// bytes; the bytes after the NUL are kept.
void writeText(ByteView record, const Field& f, std::string_view text);

// Field tables. X(name, accessor type, storage, offset, shift, width).
#define MOTIONCFG_AXIS_COMMON_FIELDS(X)                    \
    X(AlmLogic, int, Bits8, 96, 0, 1)                      \
    X(AlmStopMode, int, Bits8, 96, 1, 1)                   \
    X(CmpSignalType, int, Bits8, 96, 2, 1)                 \
    X(DrLogic, int, Bits8, 96, 3, 1)                       \
    X(ElLogic, int, Bits8, 96, 4, 1)                       \
    X(ErcOutAtHome, int, Bits8, 96, 7, 1)                  \
    X(EzLogic, int, Bits8, 97, 0, 1)                       \
    X(InpEnable, int, Bits8, 97, 1, 1)                     \
    X(InpLogic, int, Bits8, 97, 2, 1)                      \
    X(LtcLogic, int, Bits8, 97, 3, 1)                      \
    X(Ltc2Source, int, Bits8, 97, 4, 1)                    \
    X(OrgLogic, int, Bits8, 97, 5, 1)                      \
    X(SdEnable, int, Bits8, 97, 6, 1)                      \
    X(SdLogic, int, Bits8, 97, 7, 1)                       \
    X(SdLatch, int, Bits8, 98, 0, 1)                       \
    X(SdMode, int, Bits8, 98, 1, 1)                        \
    X(StaMode, int, Bits8, 98, 2, 1)                       \
    X(StaSignalType, int, Bits8, 98, 3, 1)                 \
    X(SvonLogic, int, Bits8, 98, 5, 1)                     \
    X(StpMode, int, Bits8, 98, 6, 2)                       \
    X(ClrCounters, int, I16, 100, 0, 0)                    \
    X(ClrSignalType, int, I16, 102, 0, 0)                  \
    X(CmpWidth, int, I32, 104, 0, 0)                       \
    X(ErcOnTime, int, I16, 108, 0, 0)                      \
    X(InOutRatio, double, F64, 112, 0, 0)                  \
    X(UnitDistance, double, F64, 120, 0, 0)                \
    X(UnitSpeed, double, F64, 128, 0, 0)                   \
    X(MaxPPS, double, F64, 136, 0, 0)                      \
    X(OutputMode, int, Bits8, 144, 0, 4)                   \
    X(InputMode, int, Bits8, 148, 0, 4)                    \
    X(InverseDirection, int, Bits8, 148, 4, 2)             \
    X(EncoderFilter, int, Bits8, 148, 6, 1)                \
    X(SoftLimitEnable, int, I16, 152, 0, 0)                \
    X(SoftLimitNeg, double, F64, 160, 0, 0)                \
    X(SoftLimitPos, double, F64, 168, 0, 0)                \
    X(Reserved176, int, U16, 176, 0, 0)                    \
    X(Reserved178, int, U16, 178, 0, 0)                    \
    X(Reserved184, double, F64, 184, 0, 0)                 \
    X(Reserved192, double, F64, 192, 0, 0)                 \
    X(Reserved200, int, I32, 200, 0, 0)                    \
    X(Reserved208, double, F64, 208, 0, 0)                 \
    X(EventMask, int, I32, 216, 0, 0)                      \
    X(Reserved220, int, Bits16, 220, 0, 1)                 \
    X(PlsrFilter, int, Bits16, 220, 6, 1)                  \
    X(ElnAlwaysOff, int, Bits16, 220, 7, 2)                \
    X(ElpAlwaysOff, int, Bits16, 220, 9, 2)                \
    X(HomeMode, int, I32, 224, 0, 0)                       \
    X(HomeEzCount, int, I32, 228, 0, 0)                    \
    X(HomeOffset, double, F64, 240, 0, 0)                  \
    X(HomeSpeedMode, int, I32, 248, 0, 0)                  \
    X(HomeVelocity, double, F64, 256, 0, 0)                \
    X(HomeAccel, double, F64, 264, 0, 0)                   \
    X(HomeDecel, double, F64, 272, 0, 0)                   \
    X(HomeRevVelocity, double, F64, 280, 0, 0)             \
    X(SpeedMode, int, I32, 288, 0, 0)                      \
    X(InitialSpeed, double, F64, 296, 0, 0)

// PCI record: byte 96 bits 5 and 6, a double escape distance, the speeds from 304.
#define MOTIONCFG_PCI_AXIS_FIELDS(X)                       \
    X(ElStopMode, int, Bits8, 96, 5, 1)                    \
    X(ErcLogic, int, Bits8, 96, 6, 1)                      \
    X(HomeEscDist, double, F64, 232, 0, 0)                 \
    X(Velocity, double, F64, 304, 0, 0)                    \
    X(Accel, double, F64, 312, 0, 0)                       \
    X(Decel, double, F64, 320, 0, 0)                       \
    X(HomePosClrMode, int, I32, 328, 0, 0)

// RTEX and MECHATROLINK-III record: the second EL logic, an integer escape
// distance, the end speed at 304 and everything after it 8 bytes further.
#define MOTIONCFG_RTEX_AXIS_FIELDS(X)                      \
    X(ElLogic2, int, Bits8, 96, 5, 1)                      \
    X(ElStopMode, int, Bits8, 96, 6, 1)                    \
    X(HomeEscDist, int, I32, 232, 0, 0)                    \
    X(EndSpeed, double, F64, 304, 0, 0)                    \
    X(Velocity, double, F64, 312, 0, 0)                    \
    X(Accel, double, F64, 320, 0, 0)                       \
    X(Decel, double, F64, 328, 0, 0)                       \
    X(HomePosClrMode, int, I32, 336, 0, 0)

#define MOTIONCFG_AXIS_TEXT_FIELDS(X)                      \
    X(AxisName, std::string, Text, 0, 0, 31)               \
    X(DistanceUnit, std::string, Text, 31, 0, 31)          \
    X(SpeedUnit, std::string, Text, 62, 0, 31)

#define MOTIONCFG_COMMON_AREA_FIELDS(X)                    \
    X(ActSpdCheckEnable, int, I32, 0, 0, 0)                \
    X(ActSpdCheckInterval, int, I32, 4, 0, 0)              \
    X(SdkAutoErrorMessage, int, I32, 8, 0, 0)              \
    X(DebugLogLevel, int, I16, 12, 0, 0)

// The networked channel record; speeds, distances and limits are integers.
#define MOTIONCFG_CHANNEL_CONFIG_FIELDS(X)                 \
    X(MaxPPS, uint32_t, U32, 0, 0, 0)                      \
    X(Velocity, uint32_t, U32, 4, 0, 0)                    \
    X(Accel, uint32_t, U32, 8, 0, 0)                       \
    X(Decel, uint32_t, U32, 12, 0, 0)                      \
    X(HomeEzCount, int32_t, I32, 16, 0, 0)                 \
    X(HomeEscDist, uint32_t, U32, 20, 0, 0)                \
    X(HomeOffset, int32_t, I32, 24, 0, 0)                  \
    X(HomeVelocity, uint32_t, U32, 28, 0, 0)               \
    X(HomeAccel, uint32_t, U32, 32, 0, 0)                  \
    X(HomeDecel, uint32_t, U32, 36, 0, 0)                  \
    X(HomeRevVelocity, uint32_t, U32, 40, 0, 0)            \
    X(AlmLogic, int, Bits8, 48, 0, 1)                      \
    X(AlmStopMode, int, Bits8, 48, 1, 1)                   \
    X(ElLogic, int, Bits8, 48, 2, 1)                       \
    X(ElStopMode, int, Bits8, 48, 3, 1)                    \
    X(InpLogic, int, Bits8, 48, 4, 1)                      \
    X(InpEnable, int, Bits8, 48, 5, 1)                     \
    X(SvonLogic, int, Bits8, 48, 6, 1)                     \
    X(OrgLogic, int, Bits8, 48, 7, 1)                      \
    X(EzLogic, int, Bits8, 49, 0, 1)                       \
    X(ErcLogic, int, Bits8, 49, 1, 1)                      \
    X(ErcOutAtHome, int, Bits8, 49, 2, 1)                  \
    X(LtcLogic, int, Bits8, 49, 4, 1)                      \
    X(Ltc2Source, int, Bits8, 49, 5, 1)                    \
    X(CmpSignalType, int, Bits8, 49, 6, 1)                 \
    X(DrLogic, int, Bits8, 49, 7, 1)                       \
    X(SdLogic, int, Bits8, 50, 0, 1)                       \
    X(SdEnable, int, Bits8, 50, 1, 1)                      \
    X(SdLatch, int, Bits8, 50, 2, 1)                       \
    X(SdMode, int, Bits8, 50, 3, 1)                        \
    X(StaMode, int, Bits8, 50, 4, 1)                       \
    X(StaSignalType, int, Bits8, 50, 5, 1)                 \
    X(StpMode, int, Bits8, 50, 6, 2)                       \
    X(PlsrFilter, int, Bits8, 51, 0, 1)                    \
    X(EncoderFilter, int, Bits8, 51, 1, 1)                 \
    X(SoftLimitEnable, int, Bits8, 51, 7, 1)               \
    X(OutputMode, int, Bits16, 52, 0, 4)                   \
    X(InputMode, int, Bits16, 52, 6, 4)                    \
    X(InverseDirection, int, Bits16, 52, 10, 2)            \
    X(ClrCounters, int, Bits8, 54, 0, 4)                   \
    X(ClrSignalType, int, Bits8, 54, 4, 2)                 \
    X(CmpWidth, int, U16, 60, 0, 0)                        \
    X(ErcOnTime, int, I16, 62, 0, 0)                       \
    X(SpeedMode, int, Bits8, 64, 0, 2)                     \
    X(HomeMode, int, Bits8, 64, 2, 4)                      \
    X(HomeSpeedMode, int, Bits8, 64, 6, 2)                 \
    X(HomePosClrMode, int, Bits8, 65, 0, 2)                \
    X(HomeDirection, int, Bits8, 65, 2, 1)                 \
    X(SoftLimitNeg, int32_t, I32, 72, 0, 0)                \
    X(SoftLimitPos, int32_t, I32, 76, 0, 0)                \
    X(InitialSpeed, int32_t, I32, 80, 0, 0)

#define MOTIONCFG_CHANNEL_SCALE_FIELDS(X)                  \
    X(UnitDistance, double, F64, 0, 0, 0)                  \
    X(UnitSpeed, double, F64, 8, 0, 0)                     \
    X(InOutRatio, double, F64, 16, 0, 0)                   \
    X(Reserved24, int32_t, I32, 24, 0, 0)                  \
    X(Reserved28, int32_t, I32, 28, 0, 0)

#define MOTIONCFG_NODE_FIELDS(X)                           \
    X(NodeId, int32_t, I32, 0, 0, 0)                       \
    X(Reserved4, int32_t, I32, 4, 0, 0)                    \
    X(Active, int32_t, I32, 8, 0, 0)                       \
    X(Reserved12, int32_t, I32, 12, 0, 0)

#define MOTIONCFG_DEFINED_DEVICE_FIELDS(X)                 \
    X(DeviceId, uint16_t, U16, 0, 0, 0)                    \
    X(DeviceInstance, uint16_t, U16, 2, 0, 0)              \
    X(DeviceSlot, int16_t, I16, 4, 0, 0)                   \
    X(BoardAxisCount, uint16_t, U16, 6, 0, 0)              \
    X(FirstAxis, uint16_t, U16, 8, 0, 0)                   \
    X(DeviceInfoWord, uint32_t, U32, 16, 0, 0)

#define MOTIONCFG_HEADER_FIELDS(X)                         \
    X(MajorVersion, uint16_t, U16, 0, 0, 0)                \
    X(MinorVersion, uint16_t, U16, 2, 0, 0)

// Field descriptor NameField and the accessors Name() and setName(value).
#define MOTIONCFG_FIELD_ACCESSOR(name, T, storage, off, sh, wd)                          \
    static constexpr Field name##Field{off, FieldType::storage, sh, wd};                 \
    T name() const { return static_cast<T>(readNumber(bytes_, name##Field)); }           \
    void set##name(T value) const { writeNumber(bytes_, name##Field, static_cast<double>(value)); }
#define MOTIONCFG_TEXT_ACCESSOR(name, T, storage, off, sh, wd)                           \
    static constexpr Field name##Field{off, FieldType::storage, sh, wd};                 \
    T name() const { return readText(bytes_, name##Field); }                             \
    void set##name(std::string_view value) const { writeText(bytes_, name##Field, value); }

// A view over one fixed-size record; empty when the span has another size.
template <size_t N>
class RecordView {
public:
    static constexpr size_t Size = N;
    RecordView() = default;
    explicit RecordView(ByteView bytes) : bytes_(bytes.size() == N ? bytes : ByteView()) {}
    ByteView bytes() const { return bytes_; }
    bool valid() const { return bytes_.size() == N; }

protected:
    ByteView bytes_;
};

class PciAxisRecord : public RecordView<1352> {
public:
    using RecordView::RecordView;
    MOTIONCFG_AXIS_TEXT_FIELDS(MOTIONCFG_TEXT_ACCESSOR)
    MOTIONCFG_AXIS_COMMON_FIELDS(MOTIONCFG_FIELD_ACCESSOR)
    MOTIONCFG_PCI_AXIS_FIELDS(MOTIONCFG_FIELD_ACCESSOR)
};

class RtexAxisRecord : public RecordView<1360> {
public:
    using RecordView::RecordView;
    MOTIONCFG_AXIS_TEXT_FIELDS(MOTIONCFG_TEXT_ACCESSOR)
    MOTIONCFG_AXIS_COMMON_FIELDS(MOTIONCFG_FIELD_ACCESSOR)
    MOTIONCFG_RTEX_AXIS_FIELDS(MOTIONCFG_FIELD_ACCESSOR)
};

class DefinedDevice : public RecordView<20> {
public:
    using RecordView::RecordView;
    MOTIONCFG_DEFINED_DEVICE_FIELDS(MOTIONCFG_FIELD_ACCESSOR)
};

// Platform-wide settings (on the networked platform the first three ints
// are reserved).
class ConfigCommonArea : public RecordView<680> {
public:
    using RecordView::RecordView;
    MOTIONCFG_COMMON_AREA_FIELDS(MOTIONCFG_FIELD_ACCESSOR)
    MOTIONCFG_TEXT_ACCESSOR(DebugLogFilePath, std::string, Text, 14, 0, 666)
};

class ChannelScale : public RecordView<32> {
public:
    using RecordView::RecordView;
    MOTIONCFG_CHANNEL_SCALE_FIELDS(MOTIONCFG_FIELD_ACCESSOR)
};

class ChannelConfig : public RecordView<112> {
public:
    using RecordView::RecordView;
    MOTIONCFG_CHANNEL_CONFIG_FIELDS(MOTIONCFG_FIELD_ACCESSOR)
};

inline constexpr int ChannelsPerNode = 18;

class NodeRecord : public RecordView<3024> {
public:
    using RecordView::RecordView;
    MOTIONCFG_NODE_FIELDS(MOTIONCFG_FIELD_ACCESSOR)
    static constexpr size_t ScaleOffset = 16;
    static constexpr size_t ConfigOffset = 592;
    static constexpr size_t TailOffset = 2608;
    // Empty for a channel outside 0..17.
    ChannelScale scale(int channel) const;
    ChannelConfig config(int channel) const;
};

class MotionConfigHeader : public RecordView<404> {
public:
    using RecordView::RecordView;
    MOTIONCFG_HEADER_FIELDS(MOTIONCFG_FIELD_ACCESSOR)
    // ConfigFileVersion: major x 65536 + minor.
    uint32_t version() const { return uint32_t(MajorVersion()) << 16 | MinorVersion(); }
};

inline constexpr size_t PciImageSize = 88056;
inline constexpr size_t RtexImageSize = 88568;  // also MECHATROLINK-III
inline constexpr size_t NwioImageSize = 961824;
inline constexpr int AxisRecordCount = 64;
inline constexpr size_t DefinedDevicesOffset = 4;
inline constexpr size_t AxisRecordsOffset = 848;
// Whole entries that fit before the first axis record.
inline constexpr int MaxDefinedDevices = int((AxisRecordsOffset - DefinedDevicesOffset) / DefinedDevice::Size);

// The image of a board platform (PCI, RTEX, MECHATROLINK-III).
template <class Record, size_t ImageSizeV>
class BoardConfigImage : public RecordView<ImageSizeV> {
    using Base = RecordView<ImageSizeV>;

public:
    using Base::Base;
    using AxisRecord = Record;
    static constexpr size_t CommonOffset = AxisRecordsOffset + AxisRecordCount * Record::Size;

    MOTIONCFG_FIELD_ACCESSOR(DefinedDeviceCount, uint16_t, U16, 0, 0, 0)

    // The stored count within 0..MaxDefinedDevices.
    int definedCount() const {
        const int n = DefinedDeviceCount();
        return n < MaxDefinedDevices ? n : MaxDefinedDevices;
    }
    DefinedDevice device(int index) const {
        if (index < 0 || index >= MaxDefinedDevices) return DefinedDevice();
        return DefinedDevice(this->bytes_.sub(DefinedDevicesOffset + size_t(index) * DefinedDevice::Size,
                                              DefinedDevice::Size));
    }
    Record record(int axis) const {
        if (axis < 0 || axis >= AxisRecordCount) return Record();
        return Record(this->bytes_.sub(AxisRecordsOffset + size_t(axis) * Record::Size, Record::Size));
    }
    ConfigCommonArea common() const {
        return ConfigCommonArea(this->bytes_.sub(CommonOffset, ConfigCommonArea::Size));
    }
    // Axes the defined boards hold: the sum of their axis counts, at most 64.
    int configAxisCount() const {
        int sum = 0;
        for (int i = 0; i < definedCount(); ++i) sum += device(i).BoardAxisCount();
        return sum < AxisRecordCount ? sum : AxisRecordCount;
    }

protected:
    using Base::bytes_;
};

using PciConfigImage = BoardConfigImage<PciAxisRecord, PciImageSize>;
using RtexConfigImage = BoardConfigImage<RtexAxisRecord, RtexImageSize>;
using MechConfigImage = RtexConfigImage;

inline constexpr int MaxNodes = 253;          // NodeCount's bound
inline constexpr int NodeRecordCount = 254;   // records in the table

// The networked image: node table, node information list, common area.
class NwioConfigImage : public RecordView<NwioImageSize> {
public:
    using RecordView::RecordView;
    static constexpr size_t NodeTableOffset = 8;
    static constexpr size_t NodeInfoOffset = NodeTableOffset + NodeRecordCount * NodeRecord::Size;
    static constexpr size_t NodeInfoSize = 760;
    static constexpr size_t CommonOffset = NodeInfoOffset + NodeRecordCount * NodeInfoSize;

    MOTIONCFG_FIELD_ACCESSOR(Reserved0, int32_t, I32, 0, 0, 0)
    MOTIONCFG_FIELD_ACCESSOR(NodeCount, int32_t, I32, 4, 0, 0)

    // The stored count within 0..MaxNodes.
    int nodeCount() const;
    // The record at a table index 0..253 (empty outside).
    NodeRecord node(int index) const;
    ByteView nodeInfo(int index) const;
    ConfigCommonArea common() const;

    // A node's channels live in the record p < nodeCount() whose NodeId is
    // that node: its index, or -1 when no such record exists.
    int findNode(int nodeId) const;
    // The channel records of a node id; empty when the node has no record
    // or the channel is outside 0..17.
    ChannelConfig channelConfig(int nodeId, int channel) const;
    ChannelScale channelScale(int nodeId, int channel) const;
};

// The layout sizes the files and the work data rely on.
static_assert(PciAxisRecord::Size == 1352 && RtexAxisRecord::Size == 1360 && NodeRecord::Size == 3024);
static_assert(ChannelScale::Size == 32 && ChannelConfig::Size == 112 && DefinedDevice::Size == 20);
static_assert(ConfigCommonArea::Size == 680 && MotionConfigHeader::Size == 404);
static_assert(PciConfigImage::CommonOffset == 87376 && PciConfigImage::CommonOffset + 680 == PciImageSize);
static_assert(RtexConfigImage::CommonOffset == 87888 && RtexConfigImage::CommonOffset + 680 == RtexImageSize);
static_assert(NwioConfigImage::NodeInfoOffset == 768104 && NwioConfigImage::CommonOffset == 961144);
static_assert(NwioConfigImage::CommonOffset + 680 == NwioImageSize);
static_assert(NodeRecord::ConfigOffset == NodeRecord::ScaleOffset + ChannelsPerNode * ChannelScale::Size);
static_assert(NodeRecord::TailOffset == NodeRecord::ConfigOffset + ChannelsPerNode * ChannelConfig::Size);
static_assert(MaxDefinedDevices == 42);

// Image sizes by DevicePlatform (0 PCI, 1 networked, 2 RTEX, 3 MECHATROLINK-III); 0 otherwise.
constexpr size_t imageSize(int platform) {
    switch (platform) {
    case 0: return PciImageSize;
    case 1: return NwioImageSize;
    case 2:
    case 3: return RtexImageSize;
    default: return 0;
    }
}

// Default configurations. Each returns false and writes nothing when the
// span is not of its platform's size (or the axis, node or channel is out
// of range).
bool DefaultPciAxisConfig(ByteView image, int axis);
bool DefaultRtexAxisConfig(ByteView image, int axis);
bool DefaultMechAxisConfig(ByteView image, int axis);
bool DefaultNwioAxisConfig(ByteView image, int nodeIndex, int channel);
bool DefaultPciConfig(ByteView image);
bool DefaultRtexConfig(ByteView image);
bool DefaultMechConfig(ByteView image);
bool DefaultNwioConfig(ByteView image);
// The builder of a platform by DevicePlatform.
bool DefaultConfig(int platform, ByteView image);

// Machine-I/O properties (CmMioPropertyId 0..25): the field each one is
// kept in, in a PCI (and RTEX) axis record and in a networked channel
// record. Property 23 is the list position of the coded CmpWidth.
inline constexpr int MioPropertyCount = 26;
inline constexpr int CmpWidthProperty = 23;
struct MioPropertyFields {
    Field board;  // PciAxisRecord (RTEX records keep these at the same places)
    Field nwio;   // ChannelConfig
};
// Null for an id outside 0..25.
const MioPropertyFields* mioPropertyFields(int id);

// The CMP pulse-width coding: CmpWidth holds a coded width, the device's
// machine-I/O property 23 the list position 0..7. A position outside 1..7
// codes 0; a stored value maps back by signed ranges.
int CmpIndexToWidth(int index);
int CmpWidthToIndex(int width);

// The upgrade an older file of this version needs, applied to all 64
// records of a PCI (platform 0) or RTEX (2) image.
void UpgradeConfig(int platform, ByteView image, uint32_t version);

} // namespace motioncfg
