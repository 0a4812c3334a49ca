#pragma once
// Bits of an axis's machine-I/O status word (board command 0xA06).
#include <cstdint>

namespace quen {

constexpr uint32_t kMioInPosition = 1u << 8;
constexpr uint32_t kMioAlarm = 1u << 13;
constexpr uint32_t kMioReady = 1u << 14;

} // namespace quen
