// The shared library: one Runner made when the library is mapped and
// destroyed when it is unmapped, and the exports that reach it.
#include "KadrunExports.h"
#include "Runner.h"

#include <atomic>

namespace {

std::atomic<kadrun::Runner*> g_runner{nullptr};

// At process exit the library's statics go before its destructor function
// runs: this one, made after the runner, goes first and stops the executor.
// (Not atexit: a sanitizer's atexit forgets the library and calls in after
// a dlclose; a static's destructor stays tied to the library.)
struct StopAtExit {
    ~StopAtExit() {
        if (kadrun::Runner* r = g_runner.load())
            r->StopExecutor();
    }
};

__attribute__((constructor)) void LoadRunner() {
    try {
        g_runner.store(new kadrun::Runner());
        static StopAtExit stopFirst;
    } catch (...) {
        g_runner.store(nullptr);
    }
}

__attribute__((destructor)) void UnloadRunner() { delete g_runner.exchange(nullptr); }

// Every failure inside an export becomes the export's zero result.
template <typename R, typename F>
R Guarded(F body) noexcept {
    try {
        kadrun::Runner* r = g_runner.load();
        if (!r)
            return R();
        return body(*r);
    } catch (...) {
        return R();
    }
}

} // namespace

#define KADRUN_DEFINE_(R, Stem, Params, Args) \
    extern "C" R gcd##Stem Params noexcept { \
        return Guarded<R>([&](kadrun::Runner& r) -> R { return r.Stem Args; }); \
    }
KADRUN_EXPORTS(KADRUN_DEFINE_)
#undef KADRUN_DEFINE_
