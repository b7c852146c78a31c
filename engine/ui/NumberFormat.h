#pragma once
// Numbers as the player reads them, in the formats of the usual engines:
//   "n0", "n2" (any "nK"):  grouped, K decimals          1,808   12.34   (de: 1.808  12,34)
//   "F3" (any "FK"):        K decimals, no grouping      12.345
//   "0", "0.00", "#,0":     custom digit patterns; "%" multiplies by 100: "0%" -> 20%
//   "" or "G":              shortest form that reads back the same
// The value is read to 15 significant digits and halves round away from zero, so a
// number rounds as it was written (12.345 -> 12.35, 0.125 -> 13%). A result that
// rounds to zero carries no minus.
// The culture comes from LC_ALL, then LC_NUMERIC, then LANG (default English).

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::ui {

struct Culture {
    /// language code: "en", "de", ...
    std::string name = "en";
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";

    static Culture Invariant() { return {}; }
    /// from a POSIX locale name such as "de_DE.UTF-8"; English for "C", "POSIX" or unknown ones
    static Culture FromLocaleName(std::string_view locale);
    /// from LC_ALL, LC_NUMERIC and LANG, the first one set
    static Culture FromEnvironment();
    /// the culture numbers are shown in (read from the environment on first use)
    static const Culture& Current();
    static void SetCurrent(Culture c);
};

std::string FormatNumber(double value, std::string_view format, const Culture& culture = Culture::Current());
std::string FormatNumber(int64_t value, std::string_view format, const Culture& culture = Culture::Current());
template <std::integral T>
std::string FormatNumber(T value, std::string_view format, const Culture& culture = Culture::Current()) {
    return FormatNumber(static_cast<int64_t>(value), format, culture);
}
inline std::string FormatNumber(float value, std::string_view format, const Culture& culture = Culture::Current()) {
    return FormatNumber(static_cast<double>(value), format, culture);
}

/// the game's money: "n0" followed by " G"
template <class T>
std::string FormatMoney(T value, const Culture& culture = Culture::Current()) {
    return FormatNumber(value, "n0", culture) + " G";
}

} // namespace engine::ui
