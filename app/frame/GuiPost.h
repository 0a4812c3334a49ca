#pragma once
// The one way a worker thread hands work to the GUI thread: the call is
// queued to the receiver and runs on its thread from the event loop; it is
// dropped (and destroyed there) when the receiver goes first.
//
// Qt's queue locks inside Qt, which ThreadSanitizer does not see, so to it
// the call object the worker builds and the GUI thread then runs and deletes
// looks raced. In a ThreadSanitizer build the hand-over is marked as a
// release by the poster and an acquire by the receiving thread, so the
// hand-over itself is clean and what the call's body does is still checked.
#include <QObject>

#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define AXIORA_GUI_POST_ANNOTATED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define AXIORA_GUI_POST_ANNOTATED 1
#endif
#endif

namespace guipost {

#ifdef AXIORA_GUI_POST_ANNOTATED
// Everything the calling thread did so far happens before an acquire of at.
void Released(const void* at);
void Acquired(const void* at);
#else
inline void Released(const void*) {}
inline void Acquired(const void*) {}
#endif

// Qt moves the call into its queued call object last, after that object's own
// fields are set, and posts it afterwards: a release at each move covers the
// whole object. The receiving thread acquires before the call runs and before
// it is destroyed, whichever comes first.
template <class F>
class HandOver {
public:
    explicit HandOver(F&& call) : call_(std::move(call)) {}
    explicit HandOver(const F& call) : call_(call) {}
    HandOver(HandOver&& other) : call_(std::move(other.call_)) { Released(this); }
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;
    HandOver& operator=(HandOver&&) = delete;
    ~HandOver() { Acquired(this); }

    void operator()() {
        Acquired(this);
        call_();
    }

private:
    F call_;
};

} // namespace guipost

// Runs call() on receiver's thread from its event loop; safe from any thread.
template <class F>
void PostToGui(QObject* receiver, F&& call) {
    QMetaObject::invokeMethod(receiver, guipost::HandOver<std::decay_t<F>>(std::forward<F>(call)),
                              Qt::QueuedConnection);
}
