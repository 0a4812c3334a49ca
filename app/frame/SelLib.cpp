/*
 * Owns the platform's device-library objects. Create makes one object of the requested kind; its
 * constructor loads the library and records the result in LibLoadFailed, and the destructors
 * unload only when that global shows a success. Clear unpublishes the current pointer before
 * deleting every object. The selector is a function-local static, so it is built on first use and
 * cleared by its destructor at program end.
 */
#include "SelLib.h"

#include "AxioraHost.h"

int LibLoadFailed = 0;

CNwLib::CNwLib() : CKrxLibBase(0) {
    // The destructor reads this same global to decide whether there is anything to unload.
    LibLoadFailed = LoadDll(0);
}

CNwLib::~CNwLib() {
    if (LibLoadFailed) return;
#if SELLIB_HAS_E
    ::eGnUnload();
#endif
    // Gives the daemon link time to wind down before the library goes.
    axHostSleep(100);
    UnLoadDll();
}

CPmxLib::CPmxLib() : CKrxLibBase(1) {
    LibLoadFailed = LoadDll(1);
#if SELLIB_HAS_MM
    // Devices are loaded only when the library bound; otherwise DeviceCount stays 0.
    if (LibLoadFailed == 0) ::mmGnDeviceLoad(0, &DeviceCount);
#endif
}

CPmxLib::~CPmxLib() {
    if (LibLoadFailed) return;
#if SELLIB_HAS_MM
    ::mmGnDeviceUnload();
#endif
    UnLoadDll();
}

CCxLib::CCxLib() : CKrxLibBase(2) {
    LibLoadFailed = LoadDll(2);
}

CCxLib::~CCxLib() {
    if (LibLoadFailed == 0) UnLoadDll();
}

CCcLib::CCcLib() : CKrxLibBase(3) {
    LibLoadFailed = LoadDll(3);
}

CCcLib::~CCcLib() {
    if (LibLoadFailed == 0) UnLoadDll();
}

CSelLib::~CSelLib() {
    Clear();
}

int CSelLib::Create(int kind) {
    // Any existing object blocks creation, even one of another kind, so a switch must Clear first.
    if (NwLib.load() || PmxLib.load() || CxLib.load() || CcLib.load()) return 0;
    CKrxLibBase* made = nullptr;
    switch (kind) {
    case 0: {
        auto* o = new CNwLib;
        // The release store publishes the fully built object to threads reading through the
        // acquire getters.
        NwLib.store(o, std::memory_order_release);
        made = o;
        break;
    }
    case 1: {
        auto* o = new CPmxLib;
        PmxLib.store(o, std::memory_order_release);
        made = o;
        break;
    }
    case 2: {
        auto* o = new CCxLib;
        CxLib.store(o, std::memory_order_release);
        made = o;
        break;
    }
    case 3: {
        auto* o = new CCcLib;
        CcLib.store(o, std::memory_order_release);
        made = o;
        break;
    }
    default:
        return 0;
    }
    // CurLib is set even when the load failed, so the getters still return the unbound object.
    CurLib.store(made, std::memory_order_release);
    // A library that could not be loaded leaves its object in place.
    return LibLoadFailed == 0 ? 1 : 0;
}

void CSelLib::Clear() {
    // Nobody may reach an object while it is being deleted.
    CurLib.store(nullptr, std::memory_order_release);
    // exchange takes each pointer out before its destructor runs, so no getter hands out an object
    // while it is being deleted.
    delete NwLib.exchange(nullptr);
    delete PmxLib.exchange(nullptr);
    delete CxLib.exchange(nullptr);
    delete CcLib.exchange(nullptr);
}

CSelLib* GetSelLib() {
    static CSelLib selector;
    return &selector;
}

int CreateDeviceLib(int kind) {
    try {
        return GetSelLib()->Create(kind);
    } catch (...) {
        return 0;  // no memory for the object
    }
}

int RecreateDeviceLib(int kind) {
    // Clear runs first because Create does nothing while any object remains.
    GetSelLib()->Clear();
    return CreateDeviceLib(kind);
}

void ReleaseDeviceLibs() {
    GetSelLib()->Clear();
}
