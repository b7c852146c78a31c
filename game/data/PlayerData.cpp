#include "game/data/PlayerData.h"

#include <openssl/rand.h>

#include <array>
#include <cassert>
#include <random>

namespace game {

PlayerData::PlayerData() : guid(NewGuid()) {
    mapList.push_back(Map{.name = "1.1"});
}

std::string PlayerData::NewGuid() {
    std::array<unsigned char, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
        // the OS source behind std::random_device is as good; OpenSSL failing to seed is
        // no reason to give the player no identity
        std::random_device rd;
        for (auto& x : b) x = static_cast<unsigned char>(rd());
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80); // RFC 4122 variant
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 0x0f];
    }
    return out;
}

} // namespace game
