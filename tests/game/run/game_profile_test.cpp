/*
 * Checks how a stage profile gets its values: from the built-in defaults, from the derived reward
 * estimates and from JSON text. The parsing tests share one path, in which Parse hands a text to
 * the stage reader, which returns an optional profile and fills a list of issues. A broken field
 * costs that field alone and leaves one issue, while a text refused as a whole gives no profile.
 * The estimate tests set fields first and then call ComputeEstimates, since the estimates stay at
 * zero until they are computed. Loading a file does that computation itself.
 */
#include "game/run/GameProfile.h"
#include "game/run/StageFile.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::GameProfile;
using game::StageIssue;

namespace {

// Holds expected and actual estimates in one shape, so a table row can be compared number by
// number.
struct Estimates {
    int loot, kill, level, bonus, reward, vip;
};

// The brace list fills Estimates by position and all six are ints, so a changed order would still
// compile and compare the wrong figures.
Estimates Of(const GameProfile& p) {
    return {p.estimateLootPackReward, p.estimateKillReward, p.estimateLevelReward,
            p.estimateBouns,          p.estimateReward,     p.estimateVIPReward};
}

// The name "T" and the path given here come back in the profile's name and file and in the text of
// the issues, so the expected strings below depend on them.
std::optional<GameProfile> Parse(const std::string& text, std::vector<StageIssue>& issues) {
    return game::StageFile::Parse(text, "T", "stages/T.json", issues);
}

// Used as failure output: when an issue count is wrong, the message shows which issues came.
std::string Joined(const std::vector<StageIssue>& issues) {
    std::string s;
    for (auto& i : issues) s += i.ToString() + "\n";
    return s;
}

} // namespace

TEST(GameProfile, ANewProfileHasTheDesignDefaults) {
    GameProfile p;
    EXPECT_EQ(p.length, 400);
    EXPECT_FLOAT_EQ(p.minKPH, 20);
    EXPECT_EQ(p.visibility, 100);
    EXPECT_EQ(p.repairPackDistance, 200);
    EXPECT_EQ(p.fuelPackDistance, 200);
    EXPECT_EQ(p.ammoPackDistance, 200);
    EXPECT_EQ(p.lootPackDistance, 200);
    EXPECT_EQ(p.levelReward, 100);
    EXPECT_EQ(p.killReward, 5);
    EXPECT_EQ(p.lootPackReward, 30);
    EXPECT_FLOAT_EQ(p.bonusRequirement, 0.65f);
    EXPECT_FLOAT_EQ(p.bonus, 0.2f);
    EXPECT_EQ(p.fogColor, engine::Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(p.skyColor, engine::Color::white());
    EXPECT_TRUE(p.border);
    EXPECT_EQ(p.roadLevel, 1);
    EXPECT_FLOAT_EQ(p.zombiePowerRatio, 1);
    EXPECT_FLOAT_EQ(p.minSpeed, 1);
    ASSERT_EQ(p.zombieOnRoad.length(), 2);
    // Both ends and a point between them are sampled, so a curve that bulges between its two keys
    // would show up.
    for (float t : {0.0f, 0.3f, 1.0f}) EXPECT_FLOAT_EQ(p.zombieOnRoad.Evaluate(t), 1);
    EXPECT_FALSE(p.startRoadModule);
    EXPECT_FALSE(p.nextGameProfile);
    EXPECT_EQ(p.estimateVIPReward, 0) << "estimates are derived, not defaults";
}

TEST(GameProfile, EstimatesFollowTheDesignersFormula) {
    // Each row can be followed by hand. For the default profile, loot is 60 x 0.5 = 30 and kill
    // 2000 x 0.5 = 1000; level is 100 + 30 + 1000 = 1130; reward is 1130 + 678 = 1808; and vip is
    // 1808 + 1130 = 2938. A change to one input therefore moves the later figures too.
    struct Case {
        const char* what;
        int length, lootPackDistance;
        float density;
        Estimates expected;
    };
    // The 678 guards the rounding: 0.2 has no exact float, so a product a hair above 678 would be
    // lifted to 679 by a plain ceil.
    const Case cases[] = {
        // loot 2 x 30 = 60, kill 400 x 5 = 2000; the bonus is ceil(0.2 x 3 x 1130) = 678, not 679
        {"the default profile", 400, 200, 1, {30, 1000, 1130, 678, 1808, 2938}},
        // 450 / 200 counts 2 packs, not 2.25; kill 2250 -> 1125
        {"integer pack count", 450, 200, 1, {30, 1125, 1255, 753, 2008, 3263}},
        {"no loot packs", 400, 0, 1, {0, 1000, 1100, 660, 1760, 2860}},
        // kill = ceil(0.33 x 400 x 5) = 660; loot 400 / 120 = 3 packs, 90 -> 45
        {"a thinner crowd", 400, 120, 0.33f, {45, 330, 475, 285, 760, 1235}},
    };
    for (const Case& c : cases) {
        GameProfile p;
        p.length = c.length;
        // The zero distance in the third row means no packs, so it must give a loot estimate of 0
        // rather than a division by zero.
        p.lootPackDistance = c.lootPackDistance;
        // A constant curve gives the same density wherever it is sampled, which keeps these rows
        // independent of the sampling point. The next test covers that point.
        p.zombieOnRoad = engine::AnimationCurve::Constant(0, 1, c.density);
        p.ComputeEstimates();
        Estimates e = Of(p);
        EXPECT_EQ(e.loot, c.expected.loot) << c.what;
        EXPECT_EQ(e.kill, c.expected.kill) << c.what;
        EXPECT_EQ(e.level, c.expected.level) << c.what;
        EXPECT_EQ(e.bonus, c.expected.bonus) << c.what;
        EXPECT_EQ(e.reward, c.expected.reward) << c.what;
        EXPECT_EQ(e.vip, c.expected.vip) << c.what;
    }
}

TEST(GameProfile, EstimatesUseTheDensityAtTheFinish) {
    GameProfile p;
    // The density falls from 3 at time 0 to 0.5 at time 1. Sampling the start would give 3000 and
    // the middle 1750, so the expected 500 can come from the finish alone.
    p.zombieOnRoad = engine::AnimationCurve::Linear(0, 3, 1, 0.5f);
    p.ComputeEstimates();
    EXPECT_EQ(p.estimateKillReward, 500) << "ceil(0.5 x 400 x 5) x 0.5";
}

TEST(StageFile, ReadsEveryKindOfField) {
    std::vector<StageIssue> issues;
    // The loot, kill and level rewards are left out on purpose of the list, so the last two checks
    // can see defaults at work beside values that were read.
    auto p = Parse(R"({
        "startRoadModule": "Road/Start",
        "endRoadModule": null,
        "visibility": 90,
        "fogColor": "#3B4A3F",
        "skyColor": [0.25, 0.5, 1],
        "border": false,
        "music": "music/map3",
        "roadLevel": 3,
        "length": 1200,
        "minKPH": 34.5,
        "zombie": "Enemies/Zombie",
        "zombieOnRoad": [{"time": 0, "value": 0.2, "outTangent": 0.4}, {"time": 1, "value": 0.4, "inTangent": 0.4}],
        "nextGameProfile": "3.5",
        "boss": "",
        "bossDeployDistance": 300
    })",
                   issues);
    // An assertion rather than an expectation, because the lines below dereference the optional.
    ASSERT_TRUE(p) << Joined(issues);
    EXPECT_TRUE(issues.empty()) << Joined(issues);
    EXPECT_EQ(p->name, "T");
    EXPECT_EQ(p->file, "stages/T.json");
    EXPECT_EQ(p->startRoadModule.path, "Road/Start");
    EXPECT_FALSE(p->endRoadModule) << "null is unset";
    EXPECT_FALSE(p->boss) << "an empty path is unset";
    EXPECT_EQ(p->visibility, 90);
    EXPECT_EQ(p->fogColor, engine::Color::FromBytes(0x3B, 0x4A, 0x3F));
    // Three numbers are enough for a colour; the alpha then becomes 1.
    EXPECT_EQ(p->skyColor, engine::Color(0.25f, 0.5f, 1, 1));
    EXPECT_FALSE(p->border);
    EXPECT_EQ(p->music, "music/map3");
    EXPECT_EQ(p->roadLevel, 3);
    EXPECT_EQ(p->length, 1200);
    EXPECT_FLOAT_EQ(p->minKPH, 34.5f);
    EXPECT_EQ(p->zombie.path, "Enemies/Zombie");
    // With equal tangents at both keys, the tangent terms of a cubic Hermite curve cancel halfway,
    // leaving the mean of 0.2 and 0.4.
    EXPECT_NEAR(p->zombieOnRoad.Evaluate(0.5f), 0.3f, 1e-6f);
    // The next stage is kept by name, as text, so "3.5" is not turned into a number.
    EXPECT_EQ(p->nextGameProfile.name, "3.5");
    EXPECT_EQ(p->bossDeployDistance, 300);
    EXPECT_EQ(p->levelReward, 100) << "a missing field keeps its default";
    EXPECT_EQ(p->estimateLootPackReward, 90) << "computed on loading: 1200 / 200 x 30 x 0.5";
}

TEST(StageFile, ReportsEveryBrokenFieldWithItsName) {
    struct Case {
        const char* text;
        // For problems inside a curve the field carries the index, as in zombieOnRoad[0].weight.
        // Where the parser itself stops, on an overflow or a repeated name, it is the bare member
        // name, such as time.
        const char* field;
        const char* reasonPart;
        bool profile; // whether a profile still comes out
    };
    // The number rows sit on different limits: 3000000000 is above the largest 32-bit int,
    // 2147483647; 1e300 fits a double but not a float, which ends near 3.4e38; 1e999 fits neither.
    // The first two cost one field, the last the whole profile. The stale estimate row sets no
    // other field, so the 2938 it is compared with comes from the defaults.
    const Case cases[] = {
        {R"({"length": "long"})", "length", "expected a whole number", true},
        {R"({"length": 12.5})", "length", "expected a whole number", true},
        {R"({"length": 3000000000})", "length", "does not fit", true},
        {R"({"minKPH": true})", "minKPH", "expected a number", true},
        {R"({"minKPH": 1e300})", "minKPH", "out of range", true},
        // beyond a double the parser itself gives up; it must be a report, not an abort
        {R"({"length": 400, "minKPH": 1e999})", "minKPH", "number overflow", false},
        {R"({"zombieOnRoad": [{"time": 1e999, "value": 1}]})", "time", "number overflow", false},
        {R"({"border": 1})", "border", "expected true or false", true},
        {R"({"lenght": 400})", "lenght", "unknown field", true},
        {R"({"fogColor": "grey"})", "fogColor", "no colour", true},
        {R"({"fogColor": [0.5, 2, 0]})", "fogColor", "0 to 1", true},
        {R"({"zombie": 5})", "zombie", "expected a text", true},
        {R"({"zombieOnRoad": [{"time": 0, "value": 1}, {"time": 0, "value": 2}]})", "zombieOnRoad[1]", "second key",
         true},
        {R"({"zombieOnRoad": [{"time": 0}]})", "zombieOnRoad[0]", "both a time and a value", true},
        {R"({"zombieOnRoad": [{"time": 0, "value": 1, "weight": 2}]})", "zombieOnRoad[0].weight", "unknown", true},
        {R"({"zombieOnRoad": 1})", "zombieOnRoad", "list of keys", true},
        {R"({"estimateVIPReward": 1})", "estimateVIPReward", "stale estimate 1: the profile's fields give 2938", true},
        {R"([1, 2])", "", "one JSON object", false},
        {R"({"length": 500, "minKPH": 30, "length": 600})", "length", "given twice", false},
        {R"({"zombieOnRoad": [{"time": 0, "value": 1, "time": 1}]})", "time", "given twice", false},
    };
    for (const Case& c : cases) {
        std::vector<StageIssue> issues;
        auto p = Parse(c.text, issues);
        EXPECT_EQ(static_cast<bool>(p), c.profile) << c.text;
        // Exactly one issue is required, so one mistake must not cause follow-up reports. The
        // check also protects the access to issues[0] below.
        ASSERT_EQ(issues.size(), 1u) << c.text << "\n" << Joined(issues);
        EXPECT_EQ(issues[0].file, "stages/T.json");
        EXPECT_EQ(issues[0].field, c.field) << c.text;
        EXPECT_NE(issues[0].reason.find(c.reasonPart), std::string::npos) << c.text << ": " << issues[0].reason;
    }
}

TEST(StageFile, ABadFieldKeepsItsDefaultAndTheRestIsRead) {
    std::vector<StageIssue> issues;
    // Two broken fields surround a good one, which shows that reading goes on after the first
    // problem and that both problems are collected.
    auto p = Parse(R"({"length": "long", "minKPH": 30, "zombieOnRoad": [{"time": 0, "value": 1}, {"time": 0, "value": 2}]})",
                   issues);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->length, 400);
    EXPECT_FLOAT_EQ(p->minKPH, 30);
    EXPECT_FLOAT_EQ(p->zombieOnRoad.Evaluate(0.5f), 1) << "a broken curve leaves the default curve";
    EXPECT_EQ(issues.size(), 2u);
}

TEST(StageFile, ASyntaxErrorGivesItsLineAndColumn) {
    std::vector<StageIssue> issues;
    // Lines and columns count from 1. On the third line two spaces come first, the quoted name
    // fills columns 3 to 10, a space is at 11, and the 20 starts at 12.
    auto p = Parse("{\n  \"length\": 400,\n  \"minKPH\" 20\n}\n", issues);
    EXPECT_FALSE(p);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].line, 3);
    EXPECT_EQ(issues[0].column, 12) << "at the 20 that follows the name without a colon";
    const std::string text = issues[0].ToString();
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("stages/T.json:3:12: syntax error: ", 0), 0u) << text;
    EXPECT_NE(text.find("expected ':'"), std::string::npos) << text;

    struct Case {
        const char* text;
        int line, column;
    };
    const Case more[] = {
        {"{\"a\": 1\n \"b\": 2}", 2, 2},   // a missing comma: at the next name
        {"{\"a\": }", 1, 7},               // a missing value: at the brace
        {"{\"a\": 1,}", 1, 9},             // a trailing comma
        {"{\"a\": 1", 1, 8},               // cut short: just past the end
    };
    for (const Case& c : more) {
        std::vector<StageIssue> found;
        EXPECT_FALSE(Parse(c.text, found));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].line, c.line) << c.text;
        EXPECT_EQ(found[0].column, c.column) << c.text;
    }
}

TEST(StageFile, AFieldsProblemGivesTheLineItIsOn) {
    std::vector<StageIssue> issues;
    // Both values stand on the line after their field's name, yet the expected lines are 3 and 5:
    // the name's line is reported, not the value's. No column is given, unlike for a syntax error.
    auto p = Parse("{\n  \"length\": 400,\n  \"minKPH\":\n    \"fast\",\n  \"zombieOnRoad\": [\n {\"time\": 0}]\n}", issues);
    ASSERT_TRUE(p);
    ASSERT_EQ(issues.size(), 2u) << Joined(issues);
    EXPECT_EQ(issues[0].ToString(), "stages/T.json:3: minKPH: expected a number, found the text \"fast\"");
    EXPECT_EQ(issues[1].ToString(), "stages/T.json:5: zombieOnRoad[0]: a key needs both a time and a value");

    std::vector<StageIssue> overflow;
    // This number stops the parser, so no profile comes out, but the report keeps the line and
    // field form of an ordinary field problem instead of reading as a syntax error.
    EXPECT_FALSE(Parse("{\n  \"length\": 400,\n  \"minKPH\": 1e999\n}", overflow));
    ASSERT_EQ(overflow.size(), 1u);
    EXPECT_EQ(overflow[0].line, 3);
    EXPECT_EQ(overflow[0].ToString().rfind("stages/T.json:3: minKPH: ", 0), 0u) << overflow[0].ToString();
}

TEST(StageFile, AHugeCurveIsRefusedWithoutBeingRead) {
    std::string keys;
    // The times run down from 200000 to 1, so they are distinct and in reverse order. No duplicate
    // time can be the reason for the refusal, and the doubled braces are fmt's way to print a
    // single one.
    for (int i = 0; i < 200000; ++i) keys += (i ? "," : "") + fmt::format(R"({{"time": {}, "value": 1}})", 200000 - i);
    std::vector<StageIssue> issues;
    auto p = Parse(R"({"zombieOnRoad": [)" + keys + "]}", issues);
    // The size limit costs the curve alone; the profile still comes out.
    ASSERT_TRUE(p);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].field, "zombieOnRoad");
    EXPECT_NE(issues[0].reason.find("200000 keys; a curve holds at most 256"), std::string::npos) << issues[0].reason;
}

TEST(StageFile, MatchingEstimatesInAFileAreAccepted) {
    std::vector<StageIssue> issues;
    // With no other field given, the estimates are computed from the defaults, and these six
    // numbers are the ones worked out for the default profile above. A differing number would be
    // reported as stale.
    auto p = Parse(R"({"estimateLootPackReward": 30, "estimateKillReward": 1000, "estimateLevelReward": 1130,
                       "estimateBouns": 678, "estimateReward": 1808, "estimateVIPReward": 2938})",
                   issues);
    ASSERT_TRUE(p);
    EXPECT_TRUE(issues.empty()) << Joined(issues);
}
