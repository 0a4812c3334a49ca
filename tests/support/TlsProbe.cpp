// A library with thread_local data, loaded with dlopen by the TLS probe: each
// thread's copy of it lies in a dynamic TLS block of its own.

// The only thread_local of the library, so it starts its block.
extern "C" __attribute__((visibility("default"))) void* axtest_tls_block() {
    alignas(16) static thread_local unsigned char block[48];
    block[0] = 1;
    return block;
}
