#pragma once
// Class-wide locks of the session classes: every object of one class shares
// one re-entrant lock, so operations of different sessions exclude each
// other and may call each other while holding it.
#include <mutex>

namespace nwsdk {

class CLockSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    std::recursive_mutex& Native() { return mutex_; }

private:
    std::recursive_mutex mutex_;
};

template <typename T>
class CMultiThreadSync {
public:
    // Holds the class's lock for a scope.
    class CSyncScope {
    public:
        CSyncScope() { Lock().Enter(); }
        ~CSyncScope() { Lock().Leave(); }
        CSyncScope(const CSyncScope&) = delete;
        CSyncScope& operator=(const CSyncScope&) = delete;
    };

    static CLockSection& Lock() {
        static CLockSection lock;
        return lock;
    }
};

} // namespace nwsdk
