// Sanitizer settings for every test program, so no test depends on the caller's environment.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
#ifdef AXIORA_TSAN_SUPPRESSIONS
extern "C" const char* __tsan_default_options() { return "suppressions=" AXIORA_TSAN_SUPPRESSIONS; }
#endif
