/*
 * Checks, counts and cuts UTF-8 by looking at the top two bits of each byte: anything but 10
 * starts a code point. Only the validity check decodes; the other functions rely on well-formed
 * input.
 */
#include "engine/ui/Utf8.h"

#include <cstdint>

namespace engine::ui {

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<uint8_t>(s[i]);
        size_t n;
        uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            n = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // Room for the lead byte and its n continuation bytes must be proved before the loop reads
        // them.
        if (s.size() - i < n + 1) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<uint8_t>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest code point allowed for n continuation bytes: C0 80 decodes to 0, below 0x80, so
        // it is refused as overlong.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string_view Utf8Prefix(std::string_view s, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) {
            // Cutting at the next lead byte keeps the last code point whole.
            if (seen == count) return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

void Utf8PopBack(std::string& s) {
    while (!s.empty()) {
        const bool lead = (static_cast<uint8_t>(s.back()) & 0xC0) != 0x80;
        s.pop_back();
        if (lead) break;
    }
}

} // namespace engine::ui
