// The shipped stage files: they load cleanly and the campaign grows harder as it goes.

#include "game/run/GameProfiles.h"
#include "game/run/StageCheck.h"
#include "tests/support/Assets.h"
#include "tests/support/World.h"

#include <set>

using namespace engine;
using game::GameProfile;
using game::GameProfiles;

namespace {

// Profiles and registered resources are global, so both are emptied before the shipped folder is
// loaded; otherwise leftovers from another test would be counted as stages. The profiles are
// cleared again afterwards for the same reason.
class ShippedStages : public testing_support::World {
protected:
    void SetUp() override {
        Resources::ClearRegistry();
        GameProfiles::Clear();
        GameProfiles::LoadAll(testing_support::AssetPath("stages"));
    }
    void TearDown() override { GameProfiles::Clear(); }
};

// Puts one issue on each line, so that a failed expectation shows the full list.
std::string Joined(const std::vector<game::StageIssue>& list) {
    std::string s;
    for (const auto& i : list) s += i.ToString() + "\n";
    return s;
}

} // namespace

TEST_F(ShippedStages, LoadAndPassTheCheck) {
    EXPECT_TRUE(GameProfiles::LoadIssues().empty()) << Joined(GameProfiles::LoadIssues());
    auto report = game::StageCheck::All({});
    EXPECT_TRUE(report.ok()) << Joined(report.failures);
    for (const GameProfile* p : GameProfiles::All()) {
        std::vector<std::string> errors;
        EXPECT_TRUE(GameProfiles::Validate(*p, errors)) << p->name;
    }
}

TEST_F(ShippedStages, TheCampaignIsThreeMapsOfFourStagesGrowingHarder) {
    auto campaign = GameProfiles::Campaign();
    // Fatal on a mismatch, because the name table and the map arithmetic below index twelve
    // entries.
    ASSERT_EQ(campaign.size(), 12u);
    const char* names[] = {"1.1", "1.2", "1.3", "1.4", "2.1", "2.2", "2.3", "2.4", "3.1", "3.2", "3.3", "3.4"};
    for (size_t i = 0; i < campaign.size(); ++i) EXPECT_EQ(campaign[i]->name, names[i]);

    EXPECT_EQ(campaign.front()->length, 400);
    EXPECT_NEAR(campaign.back()->length, 1200, 50);
    // Each stage is compared with the one before it. Length, minimum speed, zombie power and
    // estimated reward must rise strictly, while the zombie density at the curve's end and the
    // level reward may stay equal.
    for (size_t i = 1; i < campaign.size(); ++i) {
        const GameProfile& a = *campaign[i - 1];
        const GameProfile& b = *campaign[i];
        EXPECT_GT(b.length, a.length) << b.name;
        EXPECT_GT(b.minKPH, a.minKPH) << b.name;
        EXPECT_GT(b.zombiePowerRatio, a.zombiePowerRatio) << b.name;
        EXPECT_GE(b.zombieOnRoad.Evaluate(1), a.zombieOnRoad.Evaluate(1)) << b.name;
        EXPECT_GE(b.levelReward, a.levelReward) << b.name;
        EXPECT_GT(b.estimateReward, a.estimateReward) << b.name;
    }

    // one look, level and music per map, different from the other maps
    std::set<std::string> music;
    std::set<int> levels;
    // Stages lie in blocks of four: map 2 starts at index 8, which is "3.1", and s from 1 to 3
    // reaches indexes 9 to 11.
    for (int map = 0; map < 3; ++map) {
        const GameProfile& first = *campaign[map * 4];
        music.insert(first.music);
        levels.insert(first.roadLevel);
        EXPECT_EQ(first.roadLevel, map + 1);
        for (int s = 1; s < 4; ++s) {
            const GameProfile& p = *campaign[map * 4 + s];
            EXPECT_EQ(p.fogColor, first.fogColor) << p.name;
            EXPECT_EQ(p.skyColor, first.skyColor) << p.name;
            EXPECT_EQ(p.music, first.music) << p.name;
            EXPECT_EQ(p.roadLevel, first.roadLevel) << p.name;
        }
        // Fog is compared with the previous map only; music and road level are compared across all
        // three maps by the set sizes below.
        if (map > 0) {
            EXPECT_NE(first.fogColor, campaign[(map - 1) * 4]->fogColor);
        }
    }
    EXPECT_EQ(music.size(), 3u);
    EXPECT_EQ(levels.size(), 3u);

    for (const GameProfile* p : campaign) {
        // Checked in both directions: "3.4" must have an end piece and the other eleven must not.
        EXPECT_EQ(static_cast<bool>(p->endRoadModule), p->name == "3.4") << "only the story's last stage closes the road";
    }
    EXPECT_FALSE(campaign.back()->nextGameProfile);
}

TEST_F(ShippedStages, FourChallengeLaps) {
    auto laps = GameProfiles::ChallengeLaps();
    ASSERT_EQ(laps.size(), 4u);
    for (const GameProfile* p : laps) {
        EXPECT_FALSE(p->nextGameProfile) << p->name;
        EXPECT_FALSE(p->endRoadModule) << p->name << ": a lap's road runs past its finish";
        EXPECT_GE(p->visibility, 50) << p->name;
    }
}

// SetUp has already loaded the stages from an explicit path, so they are cleared to make
// EnsureLoaded find the folder by itself.
TEST_F(ShippedStages, TheGameLoadsThemFromItsAssetsFolderOnce) {
    GameProfiles::Clear();
    EXPECT_EQ(GameProfiles::DefaultFolder(), Application::assetsPath() + "/stages");
    GameProfiles::EnsureLoaded();
    const GameProfile* first = GameProfiles::Find("1.1");
    ASSERT_NE(first, nullptr);
    GameProfiles::EnsureLoaded();
    // The same address shows that the second call kept the loaded profiles, so pointers obtained
    // earlier still hold.
    EXPECT_EQ(GameProfiles::Find("1.1"), first) << "loaded once";
    // A resource path of "Stages/" plus the stage name leads to the very same object, not to a
    // copy.
    EXPECT_EQ(Resources::Load<GameProfile>("Stages/3.4"), GameProfiles::Find("3.4"));
}
