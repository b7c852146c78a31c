// Name patterns: case-insensitive regular-expression search in object names.

#include "engine/core/NamePattern.h"

#include <gtest/gtest.h>

namespace {

using engine::NamePattern;

// The search is unanchored: "arm" is found inside "LeftUpperArm". Only ^ and $ tie a pattern to
// the ends, which is why "^head$" rejects "Forehead".
TEST(NamePattern, SearchesAnywhereInTheNameIgnoringCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"metal|steel", "Rusty STEEL Railing", true},
        {"metal|steel", "Fence Post", false},
        {"wood", "WoodenCrate(Clone)", true},
        {"^head$", "Head", true},
        {"^head$", "Forehead", false},
        {"arm", "LeftUpperArm", true},
        {".*", "", true},
        {"", "anything", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamePattern(c.pattern).Search(c.name), c.match) << c.pattern << " in " << c.name;
}

// Search gives false even for a name equal to the pattern's text, so there is no fallback to plain
// comparison. A handle built without a pattern differs from one built from "", which matches
// everything.
TEST(NamePattern, APatternThatDoesNotCompileMatchesNothing) {
    NamePattern broken("(wood");
    EXPECT_FALSE(broken.valid());
    EXPECT_FALSE(broken.Search("(wood"));
    EXPECT_FALSE(NamePattern().Search("x")) << "an empty handle has nothing compiled";
    EXPECT_TRUE(NamePattern("wood").valid());
}

} // namespace
