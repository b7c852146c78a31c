// Recorded runs played again: a bot run's replay verifies, twice alike, and a replay that
// was tampered with fails on the first thing that went another way.

#include "app/ReplayVerify.h"
#include "app/Sim.h"

#include "tests/content/MenuDriver.h"
#include "tests/game/data/TempDataDir.h"

#include "engine/core/FileUtil.h"
#include "game/run/ReplayRecorder.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <optional>
#include <string>

using deadline::app::ReplayCheck;
using deadline::app::VerifyReplay;

namespace {

/// one bot run of the first stage, recorded, read back from its file
const game::Replay& Recorded() {
    static const game::Replay replay = [] {
        testing_support::TempDataDir dir;
        const deadline::app::SimResult r = deadline::app::PlayStage({.stage = "1.1", .seed = 11});
        EXPECT_TRUE(r.ended());
        const auto bytes = engine::FileUtil::ReadFile(game::ReplayRecorder::lastFile);
        EXPECT_TRUE(bytes);
        game::ReplayRead read = game::ReadReplay(bytes ? *bytes : std::string());
        EXPECT_TRUE(read.replay) << read.error;
        return read.replay ? *read.replay : game::Replay{};
    }();
    return replay;
}

ReplayCheck Verify(const game::Replay& r) {
    testing_support::TempDataDir scratch;
    return VerifyReplay(r);
}

/// a replay file read back, or nothing (with the reason as a failure)
std::optional<game::Replay> ReadBack(const std::string& file) {
    const auto bytes = engine::FileUtil::ReadFile(file);
    if (!bytes) {
        ADD_FAILURE() << "no replay file " << file;
        return std::nullopt;
    }
    game::ReplayRead read = game::ReadReplay(*bytes);
    if (!read.replay) ADD_FAILURE() << read.error;
    return std::move(read.replay);
}

/// from the world menu to the campaign's stage map, by its own buttons
testing::AssertionResult OpenCampaign(menu_test::MenuDriver& d) {
    d.Open("World");
    d.Seconds(0.7f);
    if (!d.Click("Canvas/Modes/Main/Buttons/Campaign")) return testing::AssertionFailure() << "no Campaign button";
    d.Seconds(0.7f);
    return testing::AssertionSuccess();
}

/// a stage of the first map pressed on the stage map, until the game scene runs
testing::AssertionResult StartFromMap(menu_test::MenuDriver& d, const std::string& stage) {
    if (!d.Click("Canvas/Modes/Campaign/Maps/1/List/" + stage + "/StageButton"))
        return testing::AssertionFailure() << "no button for " << stage;
    if (!d.TickUntil([&] { return d.Scene() == "Game"; }, 120)) return testing::AssertionFailure() << "no game scene";
    return testing::AssertionSuccess();
}

} // namespace

TEST(Replay, ABotRunVerifiesTheSameTwice) {
    const game::Replay& rec = Recorded();
    ASSERT_FALSE(rec.frames.empty());
    EXPECT_TRUE(rec.outcome.finished || rec.outcome.gameOver);
    const ReplayCheck first = Verify(rec);
    const ReplayCheck second = Verify(rec);
    EXPECT_EQ(first.status, ReplayCheck::Status::Match) << first.message;
    EXPECT_EQ(second.status, ReplayCheck::Status::Match) << second.message;
    EXPECT_TRUE(first.outcome == rec.outcome);
    EXPECT_TRUE(second.outcome == first.outcome);
    EXPECT_EQ(first.frames, rec.frames.size());
}

TEST(Replay, ATamperedReplayFailsOnItsFirstDifference) {
    const game::Replay& rec = Recorded();
    ASSERT_GT(rec.frames.size(), 600u);
    // the first frame past 300 in which the stick moves
    size_t stickFrame = 0;
    for (size_t i = 300; i < rec.frames.size() && !stickFrame; ++i)
        for (const game::ReplayEvent& e : rec.frames[i].events)
            if (e.kind == game::ReplayEvent::Kind::Input && e.input.type == engine::InputEventType::Axis) stickFrame = i;
    ASSERT_GT(stickFrame, 0u);

    game::Replay input = rec;
    for (game::ReplayEvent& e : input.frames[stickFrame].events)
        if (e.input.type == engine::InputEventType::Axis) e.input.value = e.input.value > 0 ? -1.0f : 1.0f;
    game::Replay dropped = rec;
    dropped.frames.erase(dropped.frames.begin() + 200);
    game::Replay seed = rec;
    seed.seed ^= 1;
    game::Replay ghost = rec;
    ghost.frames[400].events.push_back(game::ReplayEvent::Pressed("Canvas/NoSuchButton"));
    game::Replay stage = rec;
    stage.stageHash ^= 1;
    game::Replay version = rec;
    version.gameVersion = "0.0.1";

    struct Case {
        const char* name;
        const game::Replay* replay;
        ReplayCheck::Status status;
        /// the difference may not come before this frame
        size_t notBefore;
        const char* says;
    } cases[] = {
        {"one stick move changed", &input, ReplayCheck::Status::Differs, stickFrame, "differs"},
        {"a frame removed", &dropped, ReplayCheck::Status::Differs, 200, "differs"},
        {"the seed edited", &seed, ReplayCheck::Status::Differs, 0, "differs"},
        {"a press of a button that is not there", &ghost, ReplayCheck::Status::Differs, 400, "NoSuchButton"},
        {"other stage data", &stage, ReplayCheck::Status::Refused, 0, "other data for stage \"1.1\""},
        {"another version", &version, ReplayCheck::Status::Refused, 0, "version 0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplayCheck check = Verify(*c.replay);
        EXPECT_EQ(check.status, c.status) << check.message;
        EXPECT_NE(check.message.find(c.says), std::string::npos) << check.message;
        if (c.status == ReplayCheck::Status::Differs) {
            EXPECT_GE(check.frame, c.notBefore) << check.message;
            EXPECT_FALSE(check.field.empty());
        }
    }
}

TEST(Replay, TheFolderKeepsTheLastRunsAndTheBestOfEachStage) {
    testing_support::TempDataDir dir;
    game::Replay r;
    r.stage = "1.2";
    for (int i = 0; i < game::ReplayRecorder::kKeep + 3; ++i) {
        r.outcome.finished = i == 4;
        r.outcome.time = static_cast<float>(100 - i);
        r.outcome.distance = static_cast<float>(i);
        ASSERT_FALSE(game::ReplayRecorder::Store(r).empty());
    }
    const std::string folder = game::ReplayRecorder::Folder();
    int runs = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) runs += e.path().filename().string().starts_with("run-");
    EXPECT_EQ(runs, game::ReplayRecorder::kKeep);
    EXPECT_FALSE(std::filesystem::exists(folder + "/run-3.dlr"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/run-23.dlr"));
    // the one finish stays the best, however far the later runs got
    const auto best = game::ReadReplay(*engine::FileUtil::ReadFile(folder + "/best-1.2.dlr"));
    ASSERT_TRUE(best.replay) << best.error;
    EXPECT_TRUE(best.replay->outcome.finished);
    EXPECT_EQ(best.replay->outcome.time, 96);
}

namespace {

/// the first frame's input state of a replay, cleared: the run as it was recorded before
/// held input was kept
game::Replay WithoutHeld(game::Replay r) {
    r.held.clear();
    return r;
}

} // namespace

TEST(Replay, ARunEnteredFromTheStageMapAndWatchedAtOnceVerifies) {
    // The stage is built inside a frame of the world scene, as a player reaches it, with the
    // accelerator and right held down from the menu on: the car drives off the road. The
    // watch button is pressed as soon as the game-over panel shows, long before the replay
    // would be written by itself.
    game::Replay rec;
    {
        menu_test::MenuDriver d;
        ASSERT_TRUE(OpenCampaign(d));
        engine::Input::SetKey(engine::Key::W, true);
        engine::Input::SetKey(engine::Key::D, true);
        ASSERT_TRUE(StartFromMap(d, "1.1"));
        ASSERT_TRUE(d.TickUntil([] { return game::GameController::isGameover; }, 60 * 60)) << "off the road";
        const std::string watch = "Canvas/GameOverPanel/Card/WatchButton";
        ASSERT_TRUE(d.TickUntil([&] { return engine::GameObject::Find(watch) != nullptr; }, 120));
        // the card pops in after a second
        d.Seconds(2.0f);
        game::ReplayWatch::requested = false;

        ASSERT_TRUE(d.Click(watch));
        EXPECT_TRUE(game::ReplayWatch::requested);
        EXPECT_TRUE(game::ReplayRecorder::lastFile.empty()) << "not written by itself yet";
        const std::string file = game::ReplayRecorder::Flush();
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(game::ReplayRecorder::Flush(), file) << "written once";
        std::optional<game::Replay> read = ReadBack(file);
        ASSERT_TRUE(read);
        rec = std::move(*read);
    }
    EXPECT_TRUE(rec.outcome.gameOver);
    bool w = false, d = false;
    for (const engine::InputEvent& e : rec.held) {
        w |= e.type == engine::InputEventType::KeyDown && e.key == engine::Key::W;
        d |= e.type == engine::InputEventType::KeyDown && e.key == engine::Key::D;
    }
    EXPECT_TRUE(w && d) << "the keys held when the run began are part of it";
    const ReplayCheck check = Verify(rec);
    EXPECT_EQ(check.status, ReplayCheck::Status::Match) << check.message;
    EXPECT_EQ(Verify(WithoutHeld(rec)).status, ReplayCheck::Status::Differs) << "the held keys decide the run";
}

TEST(Replay, ABotRunEnteredFromTheStageMapVerifiesWhereTheMenuWasNeverBuilt) {
    // the world scene's bodies came and went in the physics world before the stage was built
    // in one of its frames; the verifier builds the stage in a runtime that never saw them
    game::Replay rec;
    {
        menu_test::MenuDriver d;
        ASSERT_TRUE(OpenCampaign(d));
        ASSERT_TRUE(StartFromMap(d, "1.1"));
        deadline::app::Bot bot;
        bot.Attach(*d.runtime);
        ASSERT_TRUE(d.TickUntil([] { return !game::ReplayRecorder::lastFile.empty(); }, 60 * 60 * 4));
        std::optional<game::Replay> read = ReadBack(game::ReplayRecorder::lastFile);
        ASSERT_TRUE(read);
        rec = std::move(*read);
    }
    // the bot mostly gets through 1.1, but near the line it can lose the last of its health
    EXPECT_TRUE(rec.outcome.finished || rec.outcome.gameOver) << "the whole run, to its end";
    const ReplayCheck check = Verify(rec);
    EXPECT_EQ(check.status, ReplayCheck::Status::Match) << check.message;
}

TEST(Replay, TheNextStageOfTheSameSessionVerifies) {
    // the second run of a session finds what the first built (its templates, the layers,
    // the scene it leaves); the verifier builds that stage in a runtime that saw nothing
    game::Replay rec;
    {
        menu_test::MenuDriver d;
        ASSERT_TRUE(OpenCampaign(d));
        ASSERT_TRUE(StartFromMap(d, "1.1"));
        deadline::app::Bot bot;
        bot.Attach(*d.runtime);
        const std::string next = "Canvas/FinishPanel/Card/NextButton";
        ASSERT_TRUE(d.TickUntil([&] { return engine::GameObject::Find(next) != nullptr; }, 60 * 60 * 4)) << "1.1 finished";
        d.Seconds(2.0f);
        const std::string first = game::ReplayRecorder::lastFile;
        ASSERT_FALSE(first.empty());
        ASSERT_TRUE(d.Click(next));
        ASSERT_TRUE(d.TickUntil([] { return game::GameController::gameProfile && game::GameController::gameProfile->name == "1.2"; }, 120));
        ASSERT_TRUE(d.TickUntil([&] { return game::ReplayRecorder::lastFile != first && !game::ReplayRecorder::lastFile.empty(); },
                                60 * 60 * 4));
        std::optional<game::Replay> read = ReadBack(game::ReplayRecorder::lastFile);
        ASSERT_TRUE(read);
        rec = std::move(*read);
    }
    EXPECT_EQ(rec.stage, "1.2");
    const ReplayCheck check = Verify(rec);
    EXPECT_EQ(check.status, ReplayCheck::Status::Match) << check.message;
}
