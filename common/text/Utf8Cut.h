#pragma once
// Cutting UTF-8 text to a byte budget (a fixed buffer, a fixed field)
// without leaving half a character at the end.
#include <cstddef>
#include <string_view>

namespace utf8 {

// The longest prefix of s of at most maxBytes bytes that ends between two
// characters. Bytes that are not valid UTF-8 count as characters of their own.
std::string_view cut(std::string_view s, size_t maxBytes);

} // namespace utf8
