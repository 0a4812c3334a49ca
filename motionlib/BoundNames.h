#pragma once
// The names each kind binds, in binding order. A name's index is its slot.
#include <cstddef>
#include <string_view>

namespace krx {

#define KRX_NAME(n) #n,
inline constexpr const char* kNetworkSdkNames[] = {
#include "names/NetworkSdkNames.def"
};
inline constexpr const char* kPciSdkNames[] = {
#include "names/PciSdkNames.def"
};
inline constexpr const char* kDeviceLibraryNames[] = {
#include "names/DeviceLibraryNames.def"
};
#undef KRX_NAME

inline constexpr std::size_t kNetworkSdkNameCount = std::size(kNetworkSdkNames);
inline constexpr std::size_t kPciSdkNameCount = std::size(kPciSdkNames);
inline constexpr std::size_t kDeviceLibraryNameCount = std::size(kDeviceLibraryNames);

// Slot of a name in a table, or -1 when the table does not name it.
template <std::size_t N>
consteval int slotIndex(const char* const (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (std::string_view(names[i]) == name)
            return static_cast<int>(i);
    return -1;
}

template <std::size_t N>
consteval bool namesUnique(const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (std::string_view(names[i]) == std::string_view(names[j]))
                return false;
    return true;
}

static_assert(kNetworkSdkNameCount == 241);
static_assert(kPciSdkNameCount == 287);
static_assert(kDeviceLibraryNameCount == 132);
static_assert(namesUnique(kNetworkSdkNames));
static_assert(namesUnique(kPciSdkNames));
static_assert(namesUnique(kDeviceLibraryNames));

} // namespace krx
