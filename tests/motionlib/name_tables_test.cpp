// The bound-name tables agree with the typed tables of the SDKs they bind.
#include "BoundNames.h"
#include "DevApiTable.h"
#include "nwsdk_api.h"
#include "pmxsdk_api.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(NameTables, PciNamesAreTheSdkTableInOrder) {
    // The PCI table must equal the SDK's names entry by entry, so the order is checked as well as
    // the count.
    ASSERT_EQ(std::size(pmxsdk::kFunctionNames), krx::kPciSdkNameCount);
    for (std::size_t i = 0; i < krx::kPciSdkNameCount; ++i)
        EXPECT_EQ(krx::kPciSdkNames[i], pmxsdk::kFunctionNames[i]) << "slot " << i;
    // Slot 5 serves the two-argument map-only initialisation.
    EXPECT_STREQ(krx::kPciSdkNames[5], "pmxGnInitFromFile_MapOnly");
}

TEST(NameTables, EveryTypedNetworkFunctionHasASlot) {
    const std::set<std::string> bound(std::begin(krx::kNetworkSdkNames), std::end(krx::kNetworkSdkNames));
    std::vector<std::string> typed;
// Each name of the exported and unexported typed rows is collected. Each must occur once in the
// bound table, which may hold further names.
#define ROW_(R, Name, Params, Args) typed.push_back(#Name);
    NWSDK_ALL(ROW_)
    NWSDK_UNEXPORTED(ROW_)
#undef ROW_
    ASSERT_FALSE(typed.empty());
    for (const auto& name : typed)
        EXPECT_EQ(bound.count(name), 1u) << name;
}

TEST(NameTables, DeviceNamesAreTheDeviceApiAndFourMore) {
    std::set<std::string> expected(std::begin(devapi::kFunctionNames), std::end(devapi::kFunctionNames));
    for (const char* extra :
         {"GnSetStatusUpdateInterval", "GnGetStatusUpdateInterval", "IxHelOnceStart", "IxSplineStart"})
        expected.insert(extra);
    const std::set<std::string> bound(std::begin(krx::kDeviceLibraryNames), std::end(krx::kDeviceLibraryNames));
    // The device table must equal, as a set, the device API names plus the four names that the
    // loader tests report as unexported.
    EXPECT_EQ(bound, expected);
    EXPECT_EQ(krx::kDeviceLibraryNameCount, 132u);
}

} // namespace
