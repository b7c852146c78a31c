/*
 * Pins down the text form of the player record: its starting values, the exact JSON it writes, how
 * that is read back and which texts are refused. FullRecord supplies a well-filled record, and
 * Read parses a text over a new record, so whatever the text leaves out shows its default. Round
 * trips check writing and reading against each other, while literal strings fix the format itself.
 * Floats have tests of their own, since their text must lead back to the same bits.
 */
#include "game/data/PlayerData.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <regex>

using game::PlayerData;
using game::RecordFormatError;
using game::VehicleAttributeType;
using game::VehicleAttributeValue;
using Challenge = PlayerData::VehicleData::Challenge;

namespace {

// Gives fields values unlike their defaults, so that one lost in writing or reading makes the
// records unequal. Among them are a negative amount, non-ASCII text, the largest 32-bit int and
// floats such as 0.1 and 3e-5 that have no exact binary form. storyEndDone stays at its default.
PlayerData FullRecord() {
    PlayerData p;
    p.guid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    p.name = "Zoë";
    p.money = -12;
    p.vehicle = "Jeep";
    PlayerData::VehicleData golf;
    golf.name = "Golf";
    golf.attributeList = {{VehicleAttributeType::Loot, 3}, {VehicleAttributeType::Armor, 10},
                          {VehicleAttributeType::Speed, 0}};
    golf.paint = 2;
    golf.nowChallenge = Challenge{.guid = p.guid, .vehicle = "Golf", .playerName = "Zoë", .device = "Linux",
                                  .health = 12.5f, .fuel = 0.1f, .ammo = 3e-5f, .totalMeter = 1200.5f,
                                  .totalTime = 61.25f, .totalKill = 40, .totalLoot = 7, .totalPass = 6,
                                  .currentGameProfile = 2};
    golf.bestChallenge.totalMeter = 5000.75f;
    golf.bestChallenge.totalKill = 2147483647;
    PlayerData::VehicleData jeep;
    jeep.name = "Jeep";
    p.vehicleList = {golf, jeep};
    p.nowMap = "1.3";
    p.newMap = "1.4";
    p.newMapDone = true;
    p.mapList.push_back({.name = "1.2", .killBadge = 1, .timeBadge = 2, .lootBadge = 3, .badgeRewardDone = true});
    p.mapList.push_back({.name = "1.3"});
    p.upgradeCount = 9;
    p.gameEnd = true;
    p.storyStartDone = true;
    p.challengeCount = 4;
    return p;
}

PlayerData Read(const std::string& text) {
    PlayerData p;
    game::ReadRecord(text, p);
    return p;
}

} // namespace

TEST(PlayerData, NewRecordHasTheStartingDefaults) {
    PlayerData p;
    EXPECT_EQ(p.money, 490);
    EXPECT_EQ(p.vehicle, "Golf");
    EXPECT_EQ(p.name, "");
    EXPECT_EQ(p.nowMap, "1.1");
    EXPECT_EQ(p.newMap, "1.1");
    EXPECT_TRUE(p.vehicleList.empty());
    ASSERT_EQ(p.mapList.size(), 1u);
    EXPECT_EQ(p.mapList[0], (PlayerData::Map{.name = "1.1"}));
    EXPECT_FALSE(p.newMapDone || p.gameEnd || p.storyStartDone || p.storyEndDone);
    EXPECT_EQ(p.upgradeCount + p.challengeCount, 0);

    // The version 4 form: the third group starts with 4 and the fourth with 8, 9, a or b, in
    // lower-case hex throughout.
    static const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(p.guid, v4)) << p.guid;
    EXPECT_NE(PlayerData().guid, p.guid);
}

TEST(PlayerData, WritesCompactJsonInDeclarationOrderWithEveryField) {
    PlayerData p;
    // A new record draws its own guid, so it is fixed here to keep the expected text constant.
    p.guid = "g";
    PlayerData::VehicleData v;
    v.name = "Golf";
    v.attributeList = {{VehicleAttributeType::Weapon, 4}};
    p.vehicleList.push_back(v);
    const std::string challenge =
        R"({"guid":"","vehicle":"","playerName":"","device":"","health":0,"fuel":0,"ammo":0,)"
        R"("totalMeter":0,"totalTime":0,"totalKill":0,"totalLoot":0,"totalPass":0,"currentGameProfile":0})";
    // The whole string is compared, so key order counts too. Enum values are written as numbers
    // (Weapon is 2), whole floats without a point, and both challenge records in full even when
    // nothing in them was set.
    EXPECT_EQ(p.ToJson(),
              R"({"guid":"g","name":"","money":490,"vehicle":"Golf","vehicleList":[{"name":"Golf",)"
              R"("attributeList":[{"type":2,"value":4}],"paint":0,"nowChallenge":)" +
                  challenge + R"(,"bestChallenge":)" + challenge +
                  R"(}],"nowMap":"1.1","newMap":"1.1","newMapDone":false,"mapList":[{"name":"1.1","killBadge":0,)"
                  R"("timeBadge":0,"lootBadge":0,"badgeRewardDone":false}],"upgradeCount":0,"gameEnd":false,)"
                  R"("storyStartDone":false,"storyEndDone":false,"challengeCount":0})");
}

TEST(PlayerData, ReadsBackFieldByField) {
    PlayerData p = FullRecord();
    PlayerData back = Read(p.ToJson());
    EXPECT_EQ(back, p);
    ASSERT_EQ(back.vehicleList.size(), 2u);
    EXPECT_EQ(back.vehicleList[0].attributeList[0].type, VehicleAttributeType::Loot);
    EXPECT_EQ(back.vehicleList[0].nowChallenge, p.vehicleList[0].nowChallenge);
    // Comparing the text as well catches what == on floats lets through: 0.0 and -0.0 are equal
    // but are written as 0 and -0.0.
    EXPECT_EQ(back.ToJson(), p.ToJson());
}

TEST(PlayerData, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    // The unknown keys stand at two depths and one holds a nested object, so the reader has to
    // pass over a whole value to reach the vehicleList after it.
    PlayerData p = Read(R"({"guid":"abc","money":7,"future":{"x":[1,2]},"vehicleList":[{"name":"Golf","extra":1}]})");
    EXPECT_EQ(p.guid, "abc");
    EXPECT_EQ(p.money, 7);
    EXPECT_EQ(p.challengeCount, 0);
    EXPECT_EQ(p.vehicle, "Golf");
    ASSERT_EQ(p.mapList.size(), 1u);
    EXPECT_EQ(p.mapList[0].name, "1.1");
    ASSERT_EQ(p.vehicleList.size(), 1u);
    // a vehicle entry always carries its challenge records, even when the text has none
    EXPECT_EQ(p.vehicleList[0].nowChallenge, Challenge{});
    EXPECT_EQ(p.vehicleList[0].bestChallenge, Challenge{});

    // a stored list replaces the default one rather than adding to it
    EXPECT_TRUE(Read(R"({"mapList":[]})").mapList.empty());
    // null is an absent value
    EXPECT_EQ(Read(R"({"name":null,"money":null})").money, 490);
}

TEST(PlayerData, FloatsReadBackToTheSameBits) {
    struct Case {
        float value;
        const char* text; // nullptr: only the round trip is checked
    };
    // 16777217 is 2^24 + 1, which a float cannot hold, so the literal itself is already 16777216.
    // 1.17549435e-38 is the smallest normal float, and 1.4e-45 stands for the smallest subnormal
    // one.
    const Case cases[] = {
        {0.1f, "0.1"},
        {1e-7f, "1e-07"},
        {16777217.0f, "16777216"},
        {-0.0f, "-0.0"},
        {3.4028235e38f, "3.4028235e+38"},
        {1.17549435e-38f, nullptr},
        {1.4e-45f, nullptr},
        {-1234.5678f, nullptr},
        {0.3f, "0.3"},
        {100.0f, "100"},
    };
    for (const Case& c : cases) {
        Challenge ch;
        ch.totalMeter = c.value;
        std::string json = ch.ToJson();
        if (c.text) {
            // The comma ends the match, so a longer text such as 0.10000000149 would not pass for
            // 0.1. It is there because totalMeter is not the last field.
            EXPECT_NE(json.find(std::string("\"totalMeter\":") + c.text + ","), std::string::npos) << json;
        }
        Challenge back;
        game::ReadRecord(json, back);
        // Bits are compared rather than values, because -0.0 == 0.0 would hide a lost sign.
        uint32_t a, b;
        std::memcpy(&a, &c.value, 4);
        std::memcpy(&b, &back.totalMeter, 4);
        EXPECT_EQ(a, b) << c.value << " -> " << json;
    }
    // integers in float fields are fine too (another writer may leave off the point)
    Challenge ch;
    game::ReadRecord(R"({"health":16777217})", ch);
    // The integer is rounded like any other value: 16777217 lies halfway between two floats and
    // goes to the even one, 16777216.
    EXPECT_EQ(ch.health, 16777216.0f);
}

TEST(PlayerData, NonFiniteFloatsAreWrittenAsNullAndReadAsDefault) {
    Challenge ch;
    ch.health = INFINITY;
    ch.fuel = NAN;
    std::string json = ch.ToJson();
    // JSON has no infinity or NaN. Null reads as an absent value, so both fields come back as 0
    // and the rest of the record stays loadable.
    EXPECT_NE(json.find(R"("health":null,"fuel":null)"), std::string::npos) << json;
    Challenge back;
    game::ReadRecord(json, back);
    EXPECT_EQ(back.health, 0.0f);
    EXPECT_EQ(back.fuel, 0.0f);
}

TEST(PlayerData, TextsSurviveEscapingAndBrokenUtf8IsReplaced) {
    PlayerData p;
    p.name = "Zoë \"Z\" \\ 東京\n\t\x01";
    EXPECT_EQ(Read(p.ToJson()).name, p.name);
    p.name = "bad\xff\xfe";
    PlayerData back = Read(p.ToJson());
    // The bytes 0xFF and 0xFE cannot occur in UTF-8. Each becomes U+FFFD, encoded as EF BF BD, so
    // two bad bytes give two replacements.
    EXPECT_EQ(back.name, "bad\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(PlayerData, RejectsTextsThatAreNotARecord) {
    // Types are not converted: 1 is no bool, 1.5 no int, and "Armor" does not stand for its
    // number. The two large amounts lie one step outside the 32-bit range on either side, and the
    // last text lacks its closing brace.
    const char* bad[] = {
        "",
        "not json",
        "[1,2]",
        "\"text\"",
        R"({"money":"lots"})",
        R"({"money":1.5})",
        R"({"money":2147483648})",
        R"({"money":-2147483649})",
        R"({"gameEnd":1})",
        R"({"name":5})",
        R"({"mapList":{"name":"1.1"}})",
        R"({"mapList":[5]})",
        R"({"vehicleList":[{"attributeList":[{"type":"Armor"}]}]})",
        R"({"vehicleList":[{"nowChallenge":{"totalMeter":"far"}}]})",
        R"({"guid":"a")",
    };
    for (const char* text : bad) {
        PlayerData p;
        EXPECT_THROW(game::ReadRecord(text, p), RecordFormatError) << text;
    }
}
