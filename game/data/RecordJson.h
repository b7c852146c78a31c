#pragma once
// The JSON form of the game's plain records (the player record, the challenge log).
//
// A record lists its fields once, in declaration order, in a static visitor:
//
//   template <class S, class V> static void Fields(S& s, V&& v) {
//       v("name", s.name);
//       v("killBadge", s.killBadge);
//   }
//
// and the same list drives both directions. Writing is compact, keys in that order, every
// field present, floats in the shortest text that reads back to the same 32-bit value.
// Reading starts from a default-constructed record and overwrites only the keys present;
// unknown keys are ignored, a value of the wrong type makes the whole text invalid.

#include "game/vehicle/VehicleAttribute.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace game {

/// Floats are parsed straight to 32-bit so that they round once, exactly as written.
using RecordJsonValue =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

/// A stored text that is not a valid record.
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace record_json {

template <class T>
concept Record = requires(T& t) { T::Fields(t, [](std::string_view, auto&) {}); };

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

void AppendString(std::string& out, std::string_view text);
void AppendFloat(std::string& out, float value);
inline void AppendInt(std::string& out, int64_t value) { out += std::to_string(value); }

template <class T>
void AppendValue(std::string& out, const T& value);

struct Writer {
    std::string& out;
    bool first = true;
    template <class T>
    void operator()(std::string_view key, const T& value) {
        if (!first) out += ',';
        first = false;
        AppendString(out, key);
        out += ':';
        AppendValue(out, value);
    }
};

template <class T>
void AppendValue(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        AppendString(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, float>) {
        AppendFloat(out, value);
    } else if constexpr (std::is_enum_v<T>) {
        AppendInt(out, static_cast<int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        AppendInt(out, value);
    } else if constexpr (IsVector<T>::value) {
        out += '[';
        for (size_t i = 0; i < value.size(); ++i) {
            if (i) out += ',';
            AppendValue(out, value[i]);
        }
        out += ']';
    } else {
        static_assert(Record<T>, "a record field must be text, number, bool, enum, list or record");
        out += '{';
        Writer w{out};
        T::Fields(value, w);
        out += '}';
    }
}

[[noreturn]] void Fail(std::string_view key, std::string_view what);
int64_t ReadInteger(const RecordJsonValue& j, std::string_view key, int64_t lo, int64_t hi);
float ReadFloat(const RecordJsonValue& j, std::string_view key);

template <class T>
void ReadValue(const RecordJsonValue& j, std::string_view key, T& field);

struct Reader {
    const RecordJsonValue& object;
    template <class T>
    void operator()(std::string_view key, T& field) {
        auto it = object.find(key);
        if (it == object.end()) return;
        ReadValue(*it, key, field);
    }
};

template <class T>
void ReadValue(const RecordJsonValue& j, std::string_view key, T& field) {
    // null is what an absent value looks like to other serialisers: keep the default
    if (j.is_null()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) Fail(key, "not a text");
        field = j.template get_ref<const std::string&>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) Fail(key, "not a boolean");
        field = j.template get<bool>();
    } else if constexpr (std::is_same_v<T, float>) {
        field = ReadFloat(j, key);
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        field = static_cast<T>(ReadInteger(j, key, std::numeric_limits<U>::min(), std::numeric_limits<U>::max()));
    } else if constexpr (std::is_integral_v<T>) {
        field = static_cast<T>(ReadInteger(j, key, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) Fail(key, "not a list");
        T items;
        items.reserve(j.size());
        for (const auto& element : j) {
            items.emplace_back();
            ReadValue(element, key, items.back());
        }
        field = std::move(items);
    } else {
        static_assert(Record<T>, "a record field must be text, number, bool, enum, list or record");
        if (!j.is_object()) Fail(key, "not an object");
        T fresh;
        Reader r{j};
        T::Fields(fresh, r);
        field = std::move(fresh);
    }
}

} // namespace record_json

/// The compact JSON text of a record.
template <record_json::Record T>
std::string WriteRecord(const T& record) {
    std::string out;
    out.reserve(256);
    record_json::AppendValue(out, record);
    return out;
}

/// Overwrites the fields of `record` named in `text`; throws RecordFormatError when the
/// text is not a JSON object or a value has the wrong type (`record` is then unspecified).
template <record_json::Record T>
void ReadRecord(std::string_view text, T& record) {
    RecordJsonValue j = RecordJsonValue::parse(text, nullptr, false);
    if (j.is_discarded()) throw RecordFormatError("invalid JSON");
    if (!j.is_object()) throw RecordFormatError("not a JSON object");
    record_json::Reader r{j};
    T::Fields(record, r);
}

} // namespace game
