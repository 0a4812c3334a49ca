// The loaders: file names, name tables, slots and debug texts.
#include "BoundNames.h"
#include "LibraryFolder.h"
#include "LibraryLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using krxtest::DebugCapture;
using krxtest::LibraryFolder;

namespace {

// The cases show that the extension is dropped whatever its case (.dll, .DLL, .DlL), that "lib" is
// prefixed and ".so" appended, and that a name with no extension just gets both.
TEST(Loader, MapsWindowsFileNames) {
    const struct {
        const char* windows;
        const char* linux;
    } cases[] = {
        {"nwSDKDLL.dll", "libnwSDKDLL.so"},
        {"PmxSDK.DLL", "libPmxSDK.so"},
        {"QuenRTEXDll.DLL", "libQuenRTEXDll.so"},
        {"QuenMECH.DLL", "libQuenMECH.so"},
        {"Mixed.DlL", "libMixed.so"},
        {"NoExtension", "libNoExtension.so"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(krx::sharedObjectName(c.windows), c.linux);
}

TEST(Loader, FailedToLoadTextPadsShortNames) {
    const struct {
        const char* name;
        const char* model;
        std::string text;
    } cases[] = {
        {"GnSetStatusUpdateInterval", "QX610",
         "\n[GnSetStatusUpdateInterval] function failed to load. QX610 Software Development Kit is incorrectly configured."},
        {"IxSplineStart", "QX640",
         "\n[IxSplineStart] function failed to load. QX640 Software Development Kit is incorrectly configured."},
        {"SxMove", "QX610", "\n[00SxMove] function failed to load. QX610 Software Development Kit is incorrectly configured."},
        {"LmxStart", "QX610", "\n[LmxStart] function failed to load. QX610 Software Development Kit is incorrectly configured."},
    };
    for (const auto& c : cases) {
        char text[krx::kFailedTextSize];
        krx::formatFailedToLoad(text, c.name, c.model);
        EXPECT_EQ(text, c.text);
    }
    // A name longer than the buffer is cut, never written past it.
    const std::string longName(3000, 'n');
    char text[krx::kFailedTextSize];
    krx::formatFailedToLoad(text, longName.c_str(), "QX610");
    // Exactly kFailedTextSize - 1 characters remain, with the terminator in the last byte.
    EXPECT_EQ(std::string(text).size(), krx::kFailedTextSize - 1);
}

TEST(Loader, MissingNameLeavesOnlyItsSlotEmpty) {
    LibraryFolder folder({{krxtest::kNetworkStub, "libnwSDKDLL.so"}});
    std::atomic<void*> module{nullptr};
    std::atomic<void*> slots[krx::kNetworkSdkNameCount];
    for (auto& s : slots)
        s.store(&module);  // stale values from an earlier load
    DebugCapture debug;
    const auto file = folder.dir() / "libnwSDKDLL.so";
    ASSERT_EQ(krx::bindLibraryFile(file.c_str(), krx::kNetworkSdkNames, krx::kNetworkSdkNameCount, module,
                                   slots, nullptr),
              1);
    EXPECT_TRUE(debug.texts().empty());
    for (std::size_t i = 0; i < krx::kNetworkSdkNameCount; ++i) {
        const bool missing = std::string(krx::kNetworkSdkNames[i]) == "nwGnTotalNode";
        EXPECT_EQ(slots[i].load() == nullptr, missing) << krx::kNetworkSdkNames[i];
    }
    krx::freeLibrary(module);
    EXPECT_EQ(module.load(), nullptr);
    // freeLibrary nulls the module but keeps the slots. A second call on the null module must have
    // no effect.
    EXPECT_NE(slots[0].load(), nullptr);  // freeing keeps the slots
    krx::freeLibrary(module);             // twice: nothing more
}

TEST(Loader, TheNetworkedSdkFillsEverySlotButTheTwoCorrections) {
    std::atomic<void*> module{nullptr};
    std::atomic<void*> slots[krx::kNetworkSdkNameCount] = {};
    ASSERT_EQ(krx::bindLibraryFile(AXIORA_OUT_DIR "/libnwSDKDLL.so", krx::kNetworkSdkNames,
                                   krx::kNetworkSdkNameCount, module, slots, nullptr),
              1);
    for (std::size_t i = 0; i < krx::kNetworkSdkNameCount; ++i) {
        const std::string name = krx::kNetworkSdkNames[i];
        // For the library at AXIORA_OUT_DIR, only the two correction names may stay unbound; any
        // other null slot fails the test.
        const bool missing = name == "nwmSxCorrection_Set" || name == "nwmSxCorrection_Get";
        EXPECT_EQ(slots[i].load() == nullptr, missing) << name;
    }
    krx::freeLibrary(module);
}

TEST(Loader, LibraryNotFoundChangesNoSlot) {
    std::atomic<void*> module{nullptr};
    std::atomic<void*> slots[krx::kDeviceLibraryNameCount];
    for (auto& s : slots)
        s.store(&module);
    DebugCapture debug;
    const krx::LoaderTexts texts{"\n The QX640SDK DLL not found", "QX640"};
    // A missing file returns 0, leaves the module null and every stale slot as it was, and sends
    // the first text of texts once.
    EXPECT_EQ(krx::bindLibraryFile("/nonexistent/libQuenMECH.so", krx::kDeviceLibraryNames,
                                   krx::kDeviceLibraryNameCount, module, slots, &texts),
              0);
    EXPECT_EQ(module.load(), nullptr);
    for (auto& s : slots)
        EXPECT_EQ(s.load(), &module);
    EXPECT_EQ(debug.texts(), std::vector<std::string>{"\n The QX640SDK DLL not found"});
}

TEST(Loader, DeviceKindsReportTheFourUnexportedNamesInOrder) {
    for (int kind : {2, 3}) {
        const char* file = kind == 2 ? "libQuenRTEXDll.so" : "libQuenMECH.so";
        const std::string model = kind == 2 ? "QX610" : "QX640";
        LibraryFolder krx({{krxtest::kDeviceStub, file}});
        DebugCapture debug;
        // The load still succeeds (0), yet the four names the stub does not export are each
        // reported in table order with the kind's model.
        EXPECT_EQ(KRX(krx, LoadDll)(kind), 0);
        std::vector<std::string> expected;
        for (const char* name : {"GnSetStatusUpdateInterval", "GnGetStatusUpdateInterval", "IxHelOnceStart",
                                 "IxSplineStart"})
            expected.push_back(std::string("\n[") + name + "] function failed to load. " + model +
                               " Software Development Kit is incorrectly configured.");
        EXPECT_EQ(debug.texts(), expected) << "kind " << kind;
    }
}

TEST(Loader, DeviceKindWithoutItsLibrarySaysSoOnce) {
    const struct {
        int kind;
        const char* text;
    } cases[] = {{2, "\n The QX610SDK DLL not found"}, {3, "\n The QX640SDK DLL not found"}};
    for (const auto& c : cases) {
        // The other build beside it does not stand in for the missing one.
        LibraryFolder krx({{krxtest::kDeviceStub, c.kind == 2 ? "libQuenMECH.so" : "libQuenRTEXDll.so"}});
        DebugCapture debug;
        EXPECT_EQ(KRX(krx, LoadDll)(c.kind), 1);
        EXPECT_EQ(debug.texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(KRX(krx, cSxMove)(0, 1.0, 1), -2);
        EXPECT_EQ(KRX(krx, xSxMove)(0, 1.0, 1), -2);
        // Even after the failed load, UnLoadDll returns 1, so an object was left to destroy.
        EXPECT_EQ(KRX(krx, UnLoadDll)(), 1);
    }
}

TEST(Loader, NetworkAndPciKindsSendNoText) {
    {
        LibraryFolder krx({{krxtest::kNetworkStub, "libnwSDKDLL.so"}});
        DebugCapture debug;
        EXPECT_EQ(KRX(krx, LoadDll)(0), 0);  // a name missing does not fail the load
        EXPECT_TRUE(debug.texts().empty());
        EXPECT_TRUE(krxtest::isLoaded(krx.dir() / "libnwSDKDLL.so"));
        EXPECT_EQ(KRX(krx, UnLoadDll)(), 1);
        EXPECT_FALSE(krxtest::isLoaded(krx.dir() / "libnwSDKDLL.so"));
    }
    for (int kind : {0, 1}) {
        LibraryFolder krx;
        DebugCapture debug;
        // With no library, kinds 0 and 1 fail with 1 but, unlike the device kinds, send no
        // not-found text.
        EXPECT_EQ(KRX(krx, LoadDll)(kind), 1);
        EXPECT_TRUE(debug.texts().empty());
        EXPECT_EQ(KRX(krx, UnLoadDll)(), 1);
    }
}

} // namespace
