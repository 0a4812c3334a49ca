// The sanitizer settings every program of a sanitized build starts with (the
// build links this file into each executable): the test programs, and the
// daemon, log server and helpers they start, so no run depends on the
// caller's environment. A value in ASAN_OPTIONS, UBSAN_OPTIONS or
// TSAN_OPTIONS still overrides the one given here.
//
// The runtime finds these by name, so they must be exported from the
// executable despite the build's hidden visibility.
#define AXIORA_SANITIZER_OPTION extern "C" __attribute__((visibility("default"))) const char*

// intercept_tls_get_addr=0: the __tls_get_addr interceptor of GCC 12's and
// 13's sanitizer runtimes (before LLVM 17's) takes a dynamic TLS block that
// starts 16 bytes past a 4 KiB boundary for one with a pre-2.25 glibc header
// and reads the two words before it as the block's range; under ASan those
// are the allocator's chunk header. LeakSanitizer's scan of that range then
// faults at exit ("Tracer caught signal 11 ... LeakSanitizer has encountered
// a fatal error"). Such blocks hold the thread_local data of libraries loaded
// with dlopen. Remove the option with a compiler whose runtime asks its
// allocator for the block's start instead.
#define AXIORA_TLS_OPTION "intercept_tls_get_addr=0"

AXIORA_SANITIZER_OPTION __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1:" AXIORA_TLS_OPTION;
}
AXIORA_SANITIZER_OPTION __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
#ifdef AXIORA_TSAN_SUPPRESSIONS
AXIORA_SANITIZER_OPTION __tsan_default_options() {
    return "suppressions=" AXIORA_TSAN_SUPPRESSIONS ":" AXIORA_TLS_OPTION;
}
#endif
