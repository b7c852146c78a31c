// What a finish and a game over pay, and what they write into the player record.

#include "game/run/RunRewards.h"

#include "game/data/Data.h"
#include "tests/game/data/TempDataDir.h"

#include "engine/core/Engine.h"
#include "engine/ui/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using game::GameProfile;
using game::PlayerData;
using game::RunRewards;

namespace {

// Pins the number format, because the reward lines below are compared as exact text, separators
// and percent signs included.
class Rewards : public ::testing::Test {
protected:
    engine::Runtime runtime;
    // Read before the constructor body installs the invariant culture, so it holds the previous
    // setting, which the destructor puts back for later tests in the same process.
    engine::ui::Culture culture = engine::ui::Culture::Current();

    Rewards() { engine::ui::Culture::SetCurrent(engine::ui::Culture::Invariant()); }
    ~Rewards() override { engine::ui::Culture::SetCurrent(culture); }

    static GameProfile Stage() {
        GameProfile p;
        p.name = "1.1";
        p.levelReward = 100;
        p.killReward = 5;
        p.bonusRequirement = 0.65f;
        p.bonus = 0.2f;
        p.nextGameProfile = {"1.2"};
        return p;
    }
    // The one record entry carries the name that Stage() uses; badges are written to the entry of
    // the finished stage, so the two names must stay equal.
    static PlayerData Player() {
        PlayerData player;
        player.mapList = {PlayerData::Map{.name = "1.1"}};
        player.newMap = "1.1";
        return player;
    }
};

} // namespace

TEST_F(Rewards, TheWorkedExamplePays940) {
    // 100 for the level, 40 kills at 5 and 62 of loot give 362. The badges follow from 40/50 =
    // 0.80 and 3/4 = 0.75, both above 0.65, and from a dead bar of 0.5, which is below it.
    RunRewards::Counters c{.killCount = 40, .zombieTotal = 50, .lootCount = 3, .lootTotal = 4, .lootG = 62};
    RunRewards::Finish f = RunRewards::ForFinish(Stage(), c, 0.5f);
    EXPECT_EQ(f.totalRewardG, 362);
    EXPECT_TRUE(f.killBadge && f.lootBadge && f.timeBadge);
    // Each badge adds 20 % of 362, which is 72.4 and rounds to 72. Three of them and the VIP
    // line's full 362 make 578, and 362 + 578 = 940.
    EXPECT_EQ(f.killBonus, 72);
    EXPECT_EQ(f.lootBonus, 72);
    EXPECT_EQ(f.timeBonus, 72);
    EXPECT_EQ(f.vipBonus, 362);
    EXPECT_EQ(f.totalBonusG, 578);
    EXPECT_EQ(f.paid(), 940);
    EXPECT_EQ(RunRewards::BonusLine(0.2f, 362), "+72G (20%)");
    EXPECT_EQ(RunRewards::VipLine(362), "+362G (100%)");
    EXPECT_EQ(RunRewards::TotalLine(362, 578), "362G + 578G");
    EXPECT_EQ(RunRewards::Requirement(0.65f), "65%");

    PlayerData player = Player();
    const int before = player.money;
    RunRewards::CreditFinish(player, Stage(), f, false);
    EXPECT_EQ(player.money, before + 940);
    EXPECT_EQ(player.mapList[0].killBadge, 1);
    EXPECT_EQ(player.mapList[0].lootBadge, 1);
    EXPECT_EQ(player.mapList[0].timeBadge, 1);
}

TEST_F(Rewards, BadgesNeedStrictlyMoreThanTheRequirement) {
    struct Case {
        const char* what;
        int kills, spawned, loot, deployed;
        // The time badge runs the other way: a bar of 0.65 misses it and 0.64 earns it, so a lower
        // value is better.
        float deadBar;
        bool kill, lootBadge, time;
    } cases[] = {
        {"13 of 20 is exactly 65 %", 13, 20, 0, 0, 0.65f, false, false, false},
        {"14 of 20", 14, 20, 2, 2, 0.64f, true, true, true},
        {"nothing spawned, nothing killed", 0, 0, 0, 0, 0, false, false, true},
        {"2 of 4 loot packs", 0, 0, 2, 4, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The third row passes totals of zero: 0 of 0 must count as no badge, while its dead bar
        // of 0 still earns the time badge.
        RunRewards::Counters n{.killCount = c.kills, .zombieTotal = c.spawned, .lootCount = c.loot, .lootTotal = c.deployed};
        RunRewards::Finish f = RunRewards::ForFinish(Stage(), n, c.deadBar);
        EXPECT_EQ(f.killBadge, c.kill);
        EXPECT_EQ(f.lootBadge, c.lootBadge);
        EXPECT_EQ(f.timeBadge, c.time);
        // Holds because the total is at least the level reward of 100, so an earned bonus is at
        // least 20; with tiny rewards a badge can come with a bonus of 0.
        EXPECT_EQ(f.killBonus > 0, c.kill);
        EXPECT_EQ(f.totalBonusG, f.killBonus + f.lootBonus + f.timeBonus + f.totalRewardG);
    }
}

TEST_F(Rewards, ABadgeWhoseBonusRoundsToNothingIsStillCounted) {
    GameProfile p = Stage();
    p.levelReward = 2;
    p.killReward = 0;
    // A dead bar of 1 and no loot rule out the other two badges, so only the kill badge is in
    // play.
    RunRewards::Finish f = RunRewards::ForFinish(p, {.killCount = 1, .zombieTotal = 1}, 1);
    EXPECT_EQ(f.totalRewardG, 2);
    EXPECT_TRUE(f.killBadge);
    EXPECT_EQ(f.killBonus, 0) << "0.4 rounds to 0";
    PlayerData player = Player();
    player.mapList[0].name = p.name;
    RunRewards::CreditFinish(player, p, f, false);
    EXPECT_EQ(player.mapList[0].killBadge, 1);
    // halves go to the even neighbour: 2.5 -> 2, 3.5 -> 4
    p.levelReward = 25;
    p.bonus = 0.1f;
    EXPECT_EQ(RunRewards::ForFinish(p, {.killCount = 1, .zombieTotal = 1}, 1).killBonus, 2);
    p.levelReward = 35;
    EXPECT_EQ(RunRewards::ForFinish(p, {.killCount = 1, .zombieTotal = 1}, 1).killBonus, 4);
}

TEST_F(Rewards, AFailedRunEarnsKillsBossAndLootButNoLevelReward) {
    GameProfile p = Stage();
    p.bossReward = 50;
    // 10 kills at 5 plus 30 of loot are 80, without the stage's 100 for the level. The boss adds
    // its 50 in the next call.
    EXPECT_EQ(RunRewards::ForGameOver(p, {.killCount = 10, .lootG = 30}), 80);
    EXPECT_EQ(RunRewards::ForGameOver(p, {.killCount = 10, .lootG = 30, .bossKillCount = 1}), 130);
    EXPECT_EQ(RunRewards::ForGameOver(p, {}), 0);
    EXPECT_EQ(RunRewards::GameOverLine(80), "80G");
    EXPECT_EQ(RunRewards::TotalLine(1808, 0), "1,808G + 0G");
}

TEST_F(Rewards, ACampaignFinishUnlocksTheNextStageOnce) {
    PlayerData player = Player();
    RunRewards::Finish f = RunRewards::ForFinish(Stage(), {}, 1);
    // The return value names the stage just unlocked and is empty when nothing new was.
    EXPECT_EQ(RunRewards::CreditFinish(player, Stage(), f, false), "1.2");
    ASSERT_EQ(player.mapList.size(), 2u);
    EXPECT_EQ(player.mapList[1], PlayerData::Map{.name = "1.2"});
    EXPECT_EQ(player.newMap, "1.2");
    EXPECT_FALSE(player.newMapDone);

    // finishing it again: already unlocked, newMap left alone
    player.newMap = "2.1";
    EXPECT_EQ(RunRewards::CreditFinish(player, Stage(), f, false), "");
    EXPECT_EQ(player.mapList.size(), 2u);
    EXPECT_EQ(player.newMap, "2.1");
    EXPECT_FALSE(player.gameEnd);
}

TEST_F(Rewards, AStageWithoutRecordIsPaidAndAChallengeLapUnlocksNothing) {
    PlayerData player;
    player.mapList.clear();
    RunRewards::Finish f = RunRewards::ForFinish(Stage(), {.killCount = 5, .zombieTotal = 5}, 0);
    const int before = player.money;
    // The last argument marks a challenge lap: the money is credited, but neither the stage list
    // nor newMap changes.
    RunRewards::CreditFinish(player, Stage(), f, true);
    EXPECT_EQ(player.money, before + f.paid());
    EXPECT_TRUE(player.mapList.empty());
    EXPECT_EQ(player.newMap, PlayerData().newMap);

    RunRewards::CreditFinish(player, Stage(), f, false);
    EXPECT_EQ(player.money, before + 2 * f.paid()) << "no record, still paid in full";
    ASSERT_EQ(player.mapList.size(), 1u) << "only the next stage";
    EXPECT_EQ(player.mapList[0].name, "1.2");
}

TEST_F(Rewards, GiantRewardsAreHeldAtTheRecordsLimitAndTheSavedMoneyNeverWraps) {
    testing_support::TempDataDir data;
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    GameProfile p = Stage();
    // Finite in a float, whose largest value is about 3.4e38, but far beyond 32 bits, so the limit
    // has to be applied before the result becomes an integer.
    p.bonus = 3e38f;
    p.levelReward = 2147483647;
    p.killReward = 1000000;
    RunRewards::Counters c{.killCount = 4000, .zombieTotal = 5000, .lootCount = 3, .lootTotal = 4, .lootG = 62};

    RunRewards::Finish f = RunRewards::ForFinish(p, c, 0.5f);
    EXPECT_EQ(f.totalRewardG, kMax);
    EXPECT_EQ(f.killBonus, kMax) << "3e38 x the total is held, not wrapped to -2147483648";
    EXPECT_EQ(f.totalBonusG, kMax);
    EXPECT_EQ(RunRewards::ForGameOver(p, c), kMax) << "4000 kills at 1,000,000 G";

    PlayerData player = Player();
    player.money = 490;
    RunRewards::CreditFinish(player, p, f, false);
    EXPECT_EQ(player.money, kMax);
    RunRewards::CreditFinish(player, p, f, true);
    EXPECT_EQ(player.money, kMax) << "a second finish stays at the limit";
    player.Save();
    EXPECT_EQ(game::Data::Load<PlayerData>().money, kMax);

    player.money = -5;
    // Half the 64-bit minimum leaves room to add the balance without overflowing 64 bits, so the
    // low limit of the 32-bit record is what decides the result.
    RunRewards::Pay(player, std::numeric_limits<int64_t>::min() / 2);
    EXPECT_EQ(player.money, std::numeric_limits<int32_t>::min()) << "held at the low end too";
}

TEST_F(Rewards, TheStoryEndsOnTheFinalStageUntilTheStoryHasBeenTold) {
    GameProfile last = Stage();
    // The final stage here has no successor and does have an end road piece; Stage() names 1.2 and
    // has no end piece, so it gets the opposite answer below.
    last.nextGameProfile = {};
    last.endRoadModule = {"Road/End"};
    PlayerData player = Player();
    player.mapList[0].name = last.name;
    EXPECT_TRUE(RunRewards::ShowsStoryEnd(player, last));
    EXPECT_FALSE(RunRewards::ShowsStoryEnd(player, Stage())) << "not the final stage";
    RunRewards::CreditFinish(player, last, RunRewards::ForFinish(last, {}, 1), false);
    EXPECT_TRUE(player.gameEnd);
    EXPECT_TRUE(player.newMapDone) << "the stage was the newest";
    player.storyEndDone = true;
    EXPECT_FALSE(RunRewards::ShowsStoryEnd(player, last));
}
