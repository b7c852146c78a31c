#pragma once
// UTF-8 checks for text that comes from outside (typed text, files).

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::ui {

/// true for well-formed UTF-8: no stray or missing continuation bytes, no overlong
/// forms, no surrogates, nothing above U+10FFFF
bool IsValidUtf8(std::string_view s);
/// number of code points of valid UTF-8
size_t Utf8Length(std::string_view s);
/// the first `count` code points of valid UTF-8
std::string_view Utf8Prefix(std::string_view s, size_t count);
/// drops the last code point of valid UTF-8
void Utf8PopBack(std::string& s);

} // namespace engine::ui
