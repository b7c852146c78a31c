/*
 * Formats numbers by a short format string and a culture's separators. FormatNumber lets Parse
 * turn the format into a Pattern, produces plain digits with a point, and has Compose add padding,
 * grouping, sign and literal text. Doubles get their digits from FixedDigits, integers from exact
 * decimal strings. Doubles without a fixed pattern go through General instead. The current culture
 * is one shared slot, read from the environment on first use unless it was set before.
 */
#include "engine/ui/NumberFormat.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>

namespace engine::ui {
namespace {

constexpr const char* kNbsp = "\xC2\xA0";

struct CultureRow {
    const char* language;
    const char* group;
    const char* decimal;
};
// languages that do not write 1,808.5
constexpr CultureRow kCultures[] = {
    {"de", ".", ","}, {"es", ".", ","}, {"it", ".", ","}, {"nl", ".", ","}, {"pt", ".", ","},
    {"da", ".", ","}, {"tr", ".", ","}, {"id", ".", ","}, {"el", ".", ","}, {"ro", ".", ","},
    {"fr", kNbsp, ","}, {"ru", kNbsp, ","}, {"pl", kNbsp, ","}, {"cs", kNbsp, ","}, {"sv", kNbsp, ","},
    {"fi", kNbsp, ","}, {"nb", kNbsp, ","}, {"uk", kNbsp, ","}, {"hu", kNbsp, ","},
};

std::optional<Culture>& CurrentSlot() {
    static std::optional<Culture> c;
    return c;
}

/// the digits of |v| rounded to `decimals`: "1234.57". The value is first read to 15
/// significant digits, as written by whoever typed it (12.345, not 12.3450000000000006),
/// then halves go away from zero.
std::string FixedDigits(double magnitude, int decimals) {
    // For 12.345 and 2 decimals this is 1.23450000000000e+01: the digits are 12345 and zeros, the
    // exponent 1, so the parts are "12" and "345...". The third decimal, 5, rounds "12.34" up to
    // "12.35".
    const std::string sci = fmt::format("{:.14e}", magnitude); // d.dddddddddddddde+XX
    std::string digits = sci.substr(0, 1) + sci.substr(2, 14);
    const int exp = std::atoi(sci.c_str() + sci.find('e') + 1);
    std::string intPart, frac;
    if (exp >= 0) {
        const size_t n = static_cast<size_t>(exp) + 1;
        // Beyond the 15 digits read, large numbers are filled up with zeros.
        if (digits.size() < n) digits.append(n - digits.size(), '0');
        intPart = digits.substr(0, n);
        frac = digits.substr(n);
    } else {
        intPart = "0";
        // An exponent of -3 puts two zeros in front: 0.00123 gives "00123...".
        frac = std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    }
    const size_t keep = static_cast<size_t>(decimals);
    // One digit more than is kept must exist, since it decides the rounding.
    if (frac.size() < keep + 1) frac.append(keep + 1 - frac.size(), '0');
    const bool up = frac[keep] >= '5';
    std::string s = intPart + (keep > 0 ? "." + frac.substr(0, keep) : std::string());
    // Adds one to the last digit and carries leftwards over nines and the point. 9.995 with 2
    // decimals goes from "9.99" to "0.00", and the carry left over puts a 1 in front: "10.00".
    if (up) {
        int i = static_cast<int>(s.size()) - 1;
        for (; i >= 0; --i) {
            char& c = s[static_cast<size_t>(i)];
            if (c == '.') continue;
            if (c != '9') {
                ++c;
                break;
            }
            c = '0';
        }
        if (i < 0) s.insert(s.begin(), '1');
    }
    return s;
}

std::string Group(const std::string& intDigits, const std::string& sep) {
    std::string out;
    const size_t n = intDigits.size();
    for (size_t i = 0; i < n; ++i) {
        // Counts from the right: in "1234567" separators fall where 6 and 3 digits remain, giving
        // 1,234,567 with a comma.
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += intDigits[i];
    }
    return out;
}

// The defaults are what Parse returns for an empty, "G" or unknown format, so such a number is
// still printed.
struct Pattern {
    enum Kind { Grouped, Fixed, Custom, General } kind = General;
    int decimals = 0;
    bool grouping = false;
    bool percent = false;
    int minIntDigits = 1;
    std::string prefix, suffix;
};

void WarnOnce(std::string_view format) {
    static std::set<std::string, std::less<>> warned;
    if (warned.insert(std::string(format)).second) Log::Warning("Unknown number format \"{}\"", format);
}

Pattern Parse(std::string_view f) {
    Pattern s;
    if (f.empty() || f == "G" || f == "g") return s;
    const char k = f[0];
    // A letter and up to two digits: "N" means 2 decimals, "N0" none, "F12" twelve. Something like
    // "Nx" fails the digit test and falls through to the custom patterns.
    if ((k == 'n' || k == 'N' || k == 'f' || k == 'F') && f.size() <= 3) {
        int d = 2;
        bool ok = true;
        if (f.size() > 1) {
            d = 0;
            for (char c : f.substr(1)) {
                if (!std::isdigit(static_cast<unsigned char>(c))) ok = false;
                else d = d * 10 + (c - '0');
            }
        }
        if (ok) {
            s.kind = (k == 'n' || k == 'N') ? Pattern::Grouped : Pattern::Fixed;
            s.grouping = s.kind == Pattern::Grouped;
            s.decimals = d;
            return s;
        }
    }
    // a custom pattern: literal text around one run of 0 # , .
    const size_t first = f.find_first_of("0#");
    if (first == std::string_view::npos) {
        WarnOnce(f);
        return s;
    }
    // "#,##0.0 %" gives the body "#,##0.0" and the suffix " %": grouped, at least one integer
    // digit, one decimal, scaled by 100 because of the percent sign.
    size_t last = first;
    while (last < f.size() && std::string_view("0#,.").find(f[last]) != std::string_view::npos) ++last;
    const std::string_view body = f.substr(first, last - first);
    s.kind = Pattern::Custom;
    s.prefix = std::string(f.substr(0, first));
    s.suffix = std::string(f.substr(last));
    const size_t dot = body.find('.');
    const std::string_view intPart = body.substr(0, dot);
    s.grouping = intPart.find(',') != std::string_view::npos;
    s.minIntDigits = 0;
    for (char c : intPart)
        if (c == '0') ++s.minIntDigits;
    if (dot != std::string_view::npos)
        for (char c : body.substr(dot + 1))
            if (c == '0' || c == '#') ++s.decimals;
    s.percent = (s.prefix + s.suffix).find('%') != std::string::npos;
    return s;
}

std::string Compose(bool negative, std::string digits, const Pattern& s, const Culture& c) {
    const size_t dot = digits.find('.');
    std::string intDigits = digits.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
    // Drops leading zeros but leaves the last digit, so "007" becomes "7" and "0" stays.
    intDigits.erase(0, std::min(intDigits.find_first_not_of('0'), intDigits.size() - 1));
    if (intDigits.empty()) intDigits = "0";
    if (s.kind == Pattern::Custom) {
        if (static_cast<int>(intDigits.size()) < s.minIntDigits)
            intDigits.insert(0, static_cast<size_t>(s.minIntDigits) - intDigits.size(), '0');
        // A pattern without a 0 before the point shows no lone zero: "#.00" turns 0.5 into ".50".
        if (s.minIntDigits == 0 && intDigits == "0") intDigits.clear();
    }
    // Judged on the rounded digits, so -0.004 with 2 decimals prints "0.00" without a minus. The
    // sign goes before the prefix: -5 in "$0" is "-$5".
    const bool zero = intDigits.find_first_not_of('0') == std::string::npos &&
                      frac.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += s.prefix;
    out += s.grouping ? Group(intDigits, c.groupSeparator) : intDigits;
    if (!frac.empty()) out += c.decimalSeparator + frac;
    out += s.suffix;
    return out;
}

std::string General(double v, const Culture& c) {
    // fmt gives the shortest digits that read back as the same double; only the point is replaced
    // and nothing is grouped.
    std::string s = fmt::format("{}", v);
    if (const size_t dot = s.find('.'); dot != std::string::npos) s.replace(dot, 1, c.decimalSeparator);
    return s;
}

} // namespace

Culture Culture::FromLocaleName(std::string_view locale) {
    Culture c;
    // "pt_BR.UTF-8" is looked up as "pt", so the region does not matter. A language not in the
    // table keeps the default separators and only sets the name.
    const size_t end = locale.find_first_of("_.@-");
    std::string lang(locale.substr(0, end));
    for (char& ch : lang) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lang.empty() || lang == "c" || lang == "posix") return c;
    for (const CultureRow& row : kCultures)
        if (lang == row.language) return {lang, row.group, row.decimal};
    c.name = lang;
    return c;
}

Culture Culture::FromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return FromLocaleName(v);
    return Invariant();
}

const Culture& Culture::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = FromEnvironment();
    return *slot;
}

// Called before the first Current(), this keeps the environment from being read at all.
void Culture::SetCurrent(Culture c) { CurrentSlot() = std::move(c); }

std::string FormatNumber(double value, std::string_view format, const Culture& culture) {
    // Parsed before the NaN and infinity checks, so an unknown format is reported for those values
    // too.
    const Pattern s = Parse(format);
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-\u221E" : "\u221E";
    if (s.kind == Pattern::General) return General(value, culture);
    // Binary error from the multiplication goes away in FixedDigits: 1.005 * 100 is
    // 100.49999999999999, is read as 100.5 and prints "101%" with "0%".
    const double v = s.percent ? value * 100 : value;
    return Compose(std::signbit(v), FixedDigits(std::fabs(v), s.decimals), s, culture);
}

std::string FormatNumber(int64_t value, std::string_view format, const Culture& culture) {
    const Pattern s = Parse(format);
    if (s.kind == Pattern::General) return Compose(value < 0, std::to_string(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value)), s, culture);
    const bool negative = value < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it
    // as signed would overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    // Two zeros multiply by 100 in text, so no value can overflow. 0 becomes "000", which Compose
    // trims again.
    if (s.percent) digits += "00";
    if (s.decimals > 0) digits += "." + std::string(static_cast<size_t>(s.decimals), '0');
    return Compose(negative, digits, s, culture);
}

} // namespace engine::ui
