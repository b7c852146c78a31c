/*
 * Checks how numbers and money amounts are turned into text under English, German and French
 * conventions. Tables pair a value and a format with the exact string expected, and a loop
 * compares each row. The cultures come from fixed locale names, except in the last test, which
 * changes the process's locale variables, reads the culture back from them and then puts the old
 * values back.
 */
#include "engine/ui/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using engine::ui::Culture;
using engine::ui::FormatMoney;
using engine::ui::FormatNumber;

const Culture kEnglish = Culture::FromLocaleName("en_US.UTF-8");
const Culture kGerman = Culture::FromLocaleName("de_DE.UTF-8");

struct Case {
    double value;
    const char* format;
    const char* english;
    const char* german;
};

TEST(NumberFormat, BothCulturesWriteTheUsualFormats) {
    // Rounding goes by the decimal digits as written, with halves away from zero: 1.005 is stored
    // slightly below that value as a double, yet "n2" must give 1.01, and -2.5 must give -3. A
    // carry may add a group, as 999.996 becomes 1,000.00. A negative that rounds to nothing loses
    // its sign, so -0.4 gives 0. Doubles keep 15 significant digits, hence the zeros at the end of
    // the 18-digit row.
    const Case cases[] = {
        {0, "n0", "0", "0"},
        {999, "n0", "999", "999"},
        {1000, "n0", "1,000", "1.000"},
        {1808, "n0", "1,808", "1.808"},
        {-1500, "n0", "-1,500", "-1.500"},
        {1234567, "n0", "1,234,567", "1.234.567"},
        {12.345, "n0", "12", "12"},
        {0, "n2", "0.00", "0,00"},
        {999, "n2", "999.00", "999,00"},
        {1000, "n2", "1,000.00", "1.000,00"},
        {-1500, "n2", "-1,500.00", "-1.500,00"},
        {1234567, "n2", "1,234,567.00", "1.234.567,00"},
        {12.345, "n2", "12.35", "12,35"},
        {12.34, "n2", "12.34", "12,34"},
        {1.005, "n2", "1.01", "1,01"},
        {0.145, "0%", "15%", "15%"},
        {1e-7, "n2", "0.00", "0,00"},
        {123456789012345678.0, "n0", "123,456,789,012,346,000", "123.456.789.012.346.000"},
        {1234567, "0", "1234567", "1234567"},
        {-1500, "0", "-1500", "-1500"},
        {12.5, "0", "13", "13"},
        {-2.5, "0", "-3", "-3"},
        {0.2, "0%", "20%", "20%"},
        {0.125, "0%", "13%", "13%"},
        {0, "0%", "0%", "0%"},
        {12.345, "F3", "12.345", "12,345"},
        {1234567, "F3", "1234567.000", "1234567,000"},
        {-0.0004, "F3", "0.000", "0,000"},
        {-0.4, "n0", "0", "0"},
        {999.996, "n2", "1,000.00", "1.000,00"},
        {1234.5, "#,0.0", "1,234.5", "1.234,5"},
        {12.345, "", "12.345", "12,345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " as " << c.format);
        EXPECT_EQ(FormatNumber(c.value, c.format, kEnglish), c.english);
        EXPECT_EQ(FormatNumber(c.value, c.format, kGerman), c.german);
    }
}

TEST(NumberFormat, WholeNumbersAreExact) {
    // Integers must not pass through a double: 9007199254740993 is 2^53 + 1, which a double cannot
    // hold. INT64_MIN has no positive counterpart in int64_t, so negating it to print the digits
    // would overflow.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1500, "-1,500"}, {1234567, "1,234,567"},
        {9007199254740993, "9,007,199,254,740,993"}, {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(FormatNumber(v, "n0", kEnglish), text);
    EXPECT_EQ(FormatNumber(1234, "n2", kGerman), "1.234,00");
    EXPECT_EQ(FormatNumber(1, "0%", kEnglish), "100%");
    EXPECT_EQ(FormatNumber(0, "0%", kEnglish), "0%");
    EXPECT_EQ(FormatMoney(362, kEnglish), "362 G");
    EXPECT_EQ(FormatMoney(1808, kGerman), "1.808 G");
    EXPECT_EQ(FormatMoney(2500.0f, kEnglish), "2,500 G");
}

TEST(NumberFormat, TheCultureComesFromTheEnvironment) {
    struct Env {
        const char* all;
        const char* numeric;
        const char* lang;
        const char* culture;
    };
    // LC_ALL wins over LC_NUMERIC, which wins over LANG. An empty value counts as unset, so the
    // last row falls through to fr, whereas "C" is a real setting that gives en and stops the
    // search before LANG.
    const Env cases[] = {
        {nullptr, nullptr, nullptr, "en"},     {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, "de_AT", "en_GB.UTF-8", "de"}, {"en_US.UTF-8", "de_DE", "de_DE", "en"},
        {"C", nullptr, "de_DE", "en"},          {"", "", "fr_FR.UTF-8", "fr"},
    };
    const char* saved[3];
    const char* vars[3] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    // The text is copied because setenv and unsetenv may invalidate what getenv returned;
    // afterwards the saved pointers only tell whether a variable was set at all.
    std::string keep[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = std::getenv(vars[i]);
        if (saved[i]) keep[i] = saved[i];
    }
    for (const auto& e : cases) {
        const char* values[3] = {e.all, e.numeric, e.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) setenv(vars[i], values[i], 1);
            else unsetenv(vars[i]);
        }
        EXPECT_EQ(Culture::FromEnvironment().name, e.culture);
    }
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) setenv(vars[i], keep[i].c_str(), 1);
        else unsetenv(vars[i]);
    }
    // French groups are parted by a no-break space, not a plain one, so a comparison with an
    // ordinary space would fail.
    EXPECT_EQ(FormatNumber(1234567.5, "n1", Culture::FromLocaleName("fr_FR.UTF-8")), "1\u00A0234\u00A0567,5");
}

} // namespace
