// The campaign played headless from a fresh record, on a campaign of three tiny stages
// (tests/content/campaign): the first two are short and empty; on the third the dead line
// outruns a Golf at its first speed level, and the loot that run pays buys it the speed.

#include "app/Campaign.h"

#include "tests/game/data/TempDataDir.h"

#include "game/data/Data.h"
#include "game/data/PlayerData.h"
#include "game/run/GameProfiles.h"

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using deadline::app::CampaignResult;
using deadline::app::CampaignRun;
using deadline::app::PlayCampaign;
using game::VehicleAttributeType;

int LevelOf(const std::vector<game::VehicleAttributeValue>& levels, VehicleAttributeType t) {
    for (const auto& a : levels)
        if (a.type == t) return a.value;
    return -1;
}

/// the campaign fixture copied to a folder of its own (so that a case may change a stage),
/// made the game's assets for the test's life
class CampaignAssets {
public:
    CampaignAssets() : saved_(engine::Application::assetsPath()) {
        std::string tmpl = (fs::temp_directory_path() / "deadline-campaign-XXXXXX").string();
        path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
        fs::copy(fs::path(DEADLINE_TEST_ASSETS) / ".." / "tests" / "content" / "campaign", path,
                 fs::copy_options::recursive);
        engine::Application::SetAssetsPath(path);
        game::GameProfiles::Clear();
    }
    ~CampaignAssets() {
        game::GameProfiles::Clear();
        engine::Application::SetAssetsPath(saved_);
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    /// changes one field of a stage file
    void Set(const std::string& stage, const std::string& field, nlohmann::json value) {
        const fs::path file = fs::path(path) / "stages" / (stage + ".json");
        nlohmann::json j = nlohmann::json::parse(std::ifstream(file));
        j[field] = std::move(value);
        std::ofstream(file) << j.dump(2);
    }
    std::string path;

private:
    std::string saved_;
};

TEST(Campaign, PlaysTheStagesInOrderAndRetriesALostStageAfterBuyingUpgrades) {
    testing_support::TempDataDir dir;
    CampaignAssets assets;
    std::vector<std::string> heard;
    const CampaignResult c = PlayCampaign({.seed = 1}, [&](const auto& st) { heard.push_back(st.name); });
    ASSERT_TRUE(c.error.empty()) << c.error;
    EXPECT_TRUE(c.finished);
    EXPECT_TRUE(c.stalledAt.empty());
    ASSERT_EQ(c.stages.size(), 3u);
    EXPECT_EQ(heard, (std::vector<std::string>{"1.1", "1.2", "1.3"}));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(c.stages[i].name);
        ASSERT_EQ(c.stages[i].attempts.size(), 1u);
        EXPECT_TRUE(c.stages[i].finished);
    }
    // a fresh record's 490 G went into the first levels before the first stage
    EXPECT_EQ(c.stages[0].moneyBefore, 490);
    EXPECT_FALSE(c.stages[0].attempts[0].bought.empty());
    EXPECT_EQ(c.stages[0].attempts[0].vehicle, "Golf");

    const auto& third = c.stages[2];
    ASSERT_EQ(third.attempts.size(), 2u);
    const auto& lost = third.attempts[0].run;
    const auto& won = third.attempts[1].run;
    EXPECT_TRUE(lost.gameOver);
    EXPECT_FALSE(lost.finished);
    EXPECT_GT(lost.lootG, 0);
    EXPECT_TRUE(won.finished);
    EXPECT_TRUE(third.finished);
    // the retry was bought with what the lost run paid, through the showroom's prices
    EXPECT_FALSE(third.attempts[1].bought.empty());
    EXPECT_GT(LevelOf(third.attempts[1].levels, VehicleAttributeType::Speed),
              LevelOf(third.attempts[0].levels, VehicleAttributeType::Speed));
    EXPECT_EQ(third.attempts[1].moneyBefore, lost.moneyAfter);
    EXPECT_LT(won.moneyBefore, lost.moneyAfter);
    // the same seed plays the same campaign
    const CampaignResult again = PlayCampaign({.seed = 1});
    ASSERT_EQ(again.stages.size(), 3u);
    EXPECT_EQ(again.stages[2].moneyAfter, third.moneyAfter);
    EXPECT_FLOAT_EQ(again.playTime, c.playTime);
}

TEST(Campaign, AStageNotFinishedInTheAttemptsAllowedStallsTheCampaign) {
    const struct {
        const char* name;
        int maxAttempts;
        float minKPH;
    } cases[] = {{"one attempt where two are needed", 1, 46}, {"a dead line no Golf outruns", 3, 120}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        testing_support::TempDataDir dir;
        CampaignAssets assets;
        assets.Set("1.3", "minKPH", k.minKPH);
        const CampaignResult c = PlayCampaign({.seed = 1, .maxAttempts = k.maxAttempts});
        EXPECT_TRUE(c.error.empty()) << c.error;
        EXPECT_FALSE(c.finished);
        EXPECT_EQ(c.stalledAt, "1.3");
        ASSERT_EQ(c.stages.size(), 3u);
        EXPECT_EQ(static_cast<int>(c.stages[2].attempts.size()), k.maxAttempts);
        EXPECT_FALSE(c.stages[2].finished);
        for (const auto& a : c.stages[2].attempts) EXPECT_TRUE(a.run.gameOver);
    }
}

TEST(Campaign, TheScratchRecordLeavesThePlayersOwnRecordAlone) {
    testing_support::TempDataDir dir;
    CampaignAssets assets;
    game::PlayerData& mine = game::Data::Player();
    mine = game::PlayerData{};
    mine.money = 12345;
    mine.Save();
    const fs::path file = fs::path(dir.path) / "PlayerData.txt";
    ASSERT_TRUE(fs::exists(file));
    const auto before = engine::FileUtil::ReadFile(file.string());
    const std::vector<std::string> files = dir.Files();

    const CampaignResult c = PlayCampaign({.seed = 1});
    ASSERT_EQ(c.stages.size(), 3u);
    // played from a fresh record, not from the player's
    EXPECT_EQ(c.stages[0].moneyBefore, 490);
    EXPECT_EQ(engine::FileUtil::ReadFile(file.string()), before);
    EXPECT_EQ(dir.Files(), files);
    EXPECT_NE(engine::Application::persistentDataPath(), dir.path);
}

} // namespace
