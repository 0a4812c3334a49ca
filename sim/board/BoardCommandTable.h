#pragma once
// The shapes of the requests the simulated board understands: for a generic
// request, what each argument word is; for a typed request, its sizes.
#include <cstdint>

namespace simboard {

// One letter per argument word: 'v' a 32-bit value, 'o' a pointer to a
// 32-bit output the board writes, 'i' a pointer to a 32-bit input it reads,
// 'a' a pointer to an array of 32-bit inputs, 'b' a pointer to input bytes.
struct GenericShape {
    uint32_t code;
    const char* words;
    int count; // letters in words
};

struct TypedShape {
    uint32_t code;
    uint32_t requestBytes;
    uint32_t replyBytes;
};

// nullptr when the board does not know the code.
const GenericShape* findGeneric(uint32_t code);
const TypedShape* findTyped(uint32_t code);

} // namespace simboard
