#pragma once
// Texts that come from outside (a player's name, a leaderboard entry) made safe to keep and
// to show: cut to a byte limit without splitting a UTF-8 sequence, control characters gone.

#include <algorithm>
#include <string>

namespace game {

/// `text` cut to at most `bytes` bytes, never inside a UTF-8 sequence
inline std::string CutUtf8(std::string text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t n = bytes;
    // step back over continuation bytes to the start of the sequence that does not fit
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.resize(n);
    return text;
}

/// C0 controls and DEL
inline bool IsControl(char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

inline bool HasControl(const std::string& text) { return std::any_of(text.begin(), text.end(), IsControl); }

inline std::string WithoutControls(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), IsControl), text.end());
    return text;
}

} // namespace game
