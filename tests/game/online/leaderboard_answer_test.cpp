// The leaderboard's answer read as untrusted text.

#include "game/online/LeaderboardAnswer.h"

#include <gtest/gtest.h>

using game::LeaderboardAnswer;

TEST(LeaderboardAnswer, TextThatIsNoAnswerIsNotRead) {
    for (const char* text : {"", "<html>502 Bad Gateway</html>", "[1,2]", "{\"data\":", "{\"data\":{}}",
                             "{\"data\":[{\"total_kill\":\"many\"}]}", "{\"data\":[{\"total_kill\":99999999999}]}",
                             "{\"data\":[{\"total_meter\":1e39}]}",
                             "{\"data\":[{\"player_name\":\"\\ud800\"}]}"})
        EXPECT_FALSE(LeaderboardAnswer::Read(text)) << text;
}

// Five rows go in and three come out, as -5 metres and -1 kills drop theirs. The long name has 60
// single-byte letters and three two-byte ones, 66 bytes in all; two of the three fit, giving 60 +
// 4 = 64.
TEST(LeaderboardAnswer, EntriesAreMadeSafeToShow) {
    auto set = LeaderboardAnswer::Read(
        R"({"data":[)"
        R"({"guid":"a","player_name":"<color=red>Boss</color>\u0007\u001b[2J","total_meter":1200.5,"total_time":60,"total_kill":3,"rank":1,"extra":{"x":[1]}},)"
        R"({"guid":"c","total_meter":-5},)"
        R"({"guid":"d","total_kill":-1},)"
        R"({"guid":"e","player_name":")" + std::string(40, 'x') + std::string(20, 'y') + "\xc3\xa9\xc3\xa9\xc3\xa9" +
        R"("},)"
        R"({})"
        R"(],"next":null})");
    ASSERT_TRUE(set);
    ASSERT_EQ(set->data.size(), 3u) << "entries with numbers no run has are left out";
    EXPECT_EQ(set->data[0].player_name, "<color=red>Boss</color>[2J") << "markup stays text; controls go";
    EXPECT_EQ(set->data[0].total_meter, 1200.5f);
    EXPECT_EQ(set->data[0].total_kill, 3);
    EXPECT_EQ(set->data[1].player_name, std::string(40, 'x') + std::string(20, 'y') + "\xc3\xa9\xc3\xa9")
        << "cut at 64 bytes between characters";
    EXPECT_EQ(set->data[2], game::ChallengeServerData{}) << "missing fields keep their defaults";
}

// An overlong list is still read, but shortened to kMaxEntries instead of being rejected.
TEST(LeaderboardAnswer, ThousandsOfRowsAreCut) {
    std::string text = R"({"data":[)";
    for (int i = 0; i < 5000; ++i) text += (i ? "," : "") + std::string(R"({"guid":"g","total_meter":1})");
    text += "]}";
    auto set = LeaderboardAnswer::Read(text);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->data.size(), LeaderboardAnswer::kMaxEntries);
}
