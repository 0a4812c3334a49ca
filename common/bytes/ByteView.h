#pragma once
// Little-endian typed access to a byte image at fixed offsets. Stored images
// (project file, work-data blocks) are kept as bytes so that whatever nobody
// writes stays exactly as it was read; values are copied in and out with
// memcpy, never through a cast, since many offsets are unaligned.
// An access outside the image reads 0 and writes nothing.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "images are stored little-endian");

class ByteView {
public:
    ByteView() = default;
    ByteView(uint8_t* data, size_t size) : data_(data), size_(size) {}
    template <size_t N>
    explicit ByteView(uint8_t (&a)[N]) : data_(a), size_(N) {}

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool fits(size_t offset, size_t len) const { return offset <= size_ && len <= size_ - offset; }
    ByteView sub(size_t offset, size_t len) const {
        return fits(offset, len) ? ByteView(data_ + offset, len) : ByteView();
    }

    int8_t i8(size_t off) const { return get<int8_t>(off); }
    uint8_t u8(size_t off) const { return get<uint8_t>(off); }
    int16_t i16(size_t off) const { return get<int16_t>(off); }
    uint16_t u16(size_t off) const { return get<uint16_t>(off); }
    int32_t i32(size_t off) const { return get<int32_t>(off); }
    uint32_t u32(size_t off) const { return get<uint32_t>(off); }
    float f32(size_t off) const { return get<float>(off); }
    double f64(size_t off) const { return get<double>(off); }

    void setI8(size_t off, int8_t v) const { put(off, v); }
    void setU8(size_t off, uint8_t v) const { put(off, v); }
    void setI16(size_t off, int16_t v) const { put(off, v); }
    void setU16(size_t off, uint16_t v) const { put(off, v); }
    void setI32(size_t off, int32_t v) const { put(off, v); }
    void setU32(size_t off, uint32_t v) const { put(off, v); }
    void setF32(size_t off, float v) const { put(off, v); }
    void setF64(size_t off, double v) const { put(off, v); }

    // Bit n of the 32-bit word at off.
    bool bit(size_t off, unsigned n) const { return n < 32 && ((u32(off) >> n) & 1u); }
    void setBit(size_t off, unsigned n, bool on) const {
        if (n >= 32 || !fits(off, 4)) return;
        uint32_t w = u32(off);
        w = on ? (w | (1u << n)) : (w & ~(1u << n));
        setU32(off, w);
    }

    // NUL-terminated text in a field of len bytes; at most len - 1 characters are taken.
    std::string text(size_t off, size_t len) const {
        if (len == 0 || !fits(off, len)) return {};
        const char* p = reinterpret_cast<const char*>(data_ + off);
        return std::string(p, strnlen(p, len - 1));
    }
    // Writes the text and its terminator into the field; a longer text is cut
    // to len - 1 characters. The bytes after the terminator are kept.
    void setText(size_t off, size_t len, std::string_view s) const {
        if (len == 0 || !fits(off, len)) return;
        size_t n = s.size() < len - 1 ? s.size() : len - 1;
        if (n) std::memcpy(data_ + off, s.data(), n);
        data_[off + n] = 0;
    }

    void fill(uint8_t v) const {
        if (size_) std::memset(data_, v, size_);
    }

private:
    template <class T>
    T get(size_t off) const {
        T v{};
        if (fits(off, sizeof v)) std::memcpy(&v, data_ + off, sizeof v);
        return v;
    }
    template <class T>
    void put(size_t off, T v) const {
        if (fits(off, sizeof v)) std::memcpy(data_ + off, &v, sizeof v);
    }

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
