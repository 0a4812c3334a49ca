// The library frame: binding and releasing a platform library, the language
// mode and the library's own string table.
//
// Nothing runs when the library is loaded into a process: POSIX sockets need
// no start-up, so the start-up failure message (string 101) is never shown.
#include "KRXMOLIB.h"
#include "SdkImport.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

std::atomic<int> languageMode{0}; // 0 English, 1 Korean

struct StringEntry {
    std::int64_t id;
    const char* text;
};

// The library's own string table. The ids the main program asks for (10000
// and 20000 up) hold no text.
constexpr StringEntry kStrings[] = {
    {101, "Windows 소켓 초기화에 실패하였습니다."},
};

constexpr int kTextBufferSize = 255; // terminator included

std::mutex stringLock;
char textBuffer[kTextBufferSize];

const char* findString(std::int64_t id) {
    for (const auto& entry : kStrings)
        if (entry.id == id)
            return entry.text;
    return nullptr;
}

} // namespace

extern "C" {

int LoadDll(int kind) {
    // The object being replaced goes first (in the expected calling order it
    // is one whose library could not be loaded): a kind's module handle and
    // slots are shared, so the new object must not load before the old frees.
    krx::replaceCurrentImport(nullptr);
    CSdkImport* obj = CreateSdkImport(kind);
    krx::replaceCurrentImport(obj);
    return obj && obj->Loaded ? 0 : 1;
}

int UnLoadDll() {
    CSdkImport* obj = krx::currentImportObject.exchange(nullptr, std::memory_order_acq_rel);
    if (!obj)
        return 0;
    delete obj;
    return 1;
}

void SetLanguageMode(int mode) { languageMode.store(mode == 0 || mode == 1 ? mode : 0); }

int GetLanguageMode() { return languageMode.load(); }

int StringLoad(int id, char* buffer, int size) {
    if (size < 1 || !buffer)
        return 0;
    // One process-wide text buffer, so one caller at a time.
    std::lock_guard lock(stringLock);
    const std::int64_t adjusted = std::int64_t{id} + (languageMode.load() == 1 ? 20000 : 10000);
    int length = 0;
    if (const char* text = findString(adjusted)) {
        length = static_cast<int>(std::min<std::size_t>(std::strlen(text), kTextBufferSize - 1));
        std::memcpy(textBuffer, text, static_cast<std::size_t>(length));
    }
    textBuffer[length] = '\0';
    const int copied = std::min(length, size - 1);
    std::memcpy(buffer, textBuffer, static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return length;
}

} // extern "C"
