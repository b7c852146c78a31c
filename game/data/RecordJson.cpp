#include "game/data/RecordJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace game::record_json {

void AppendString(std::string& out, std::string_view text) {
    // most texts are plain ASCII with nothing to escape
    bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
    if (plain) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    // nlohmann's escaping, with broken UTF-8 replaced rather than thrown: a name typed
    // through a faulty input method must not make the whole record unsavable
    out += RecordJsonValue(std::string(text)).dump(-1, ' ', false, RecordJsonValue::error_handler_t::replace);
}

void AppendFloat(std::string& out, float value) {
    if (!std::isfinite(value)) {
        // JSON has no spelling for these; null reads back as the field's default
        out += "null";
        return;
    }
    if (value == 0.0f && std::signbit(value)) {
        // "-0" would be read as the integer 0 and lose its sign
        out += "-0.0";
        return;
    }
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out.append(buf, end);
}

void Fail(std::string_view key, std::string_view what) {
    throw RecordFormatError(std::string(key) + ": " + std::string(what));
}

int64_t ReadInteger(const RecordJsonValue& j, std::string_view key, int64_t lo, int64_t hi) {
    int64_t v = 0;
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        v = j.get<int64_t>();
    } else if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) Fail(key, "integer out of range");
        v = static_cast<int64_t>(u);
    } else {
        Fail(key, "not an integer");
    }
    if (v < lo || v > hi) Fail(key, "integer out of range");
    return v;
}

float ReadFloat(const RecordJsonValue& j, std::string_view key) {
    if (j.is_number_float()) return j.get<float>();
    if (j.is_number_unsigned()) return static_cast<float>(j.get<uint64_t>());
    if (j.is_number_integer()) return static_cast<float>(j.get<int64_t>());
    Fail(key, "not a number");
}

} // namespace game::record_json
