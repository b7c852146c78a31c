// The run's endings and time pressure played through the controller: the finish pays at
// once and shows its panel step by step, game over pays what was earned, the dead line
// catches a vehicle that stands still, and a reset lifts the vehicle onto the road ahead.

#include "tests/game/run/RunFixture.h"

#include "game/run/SafeGroundScaner.h"

#include "engine/ui/UI.h"

namespace run_test {
namespace {

// Plays whole runs to their endings and compares the pay, the saved record and the panels. A test
// creates a run, lets Wire hand it the panels before the first tick, then sets the static counters
// or the vehicle's state, triggers an ending and steps the time on. Money and badges are mostly
// read back from the saved data, so a payment kept in memory alone would be noticed. The counters
// are static and outlive a controller, so tests that play several runs call ResetStatics between
// them.
class RunEnding : public RunWorld {
protected:
    // Taken before the constructor body switches to the invariant culture, and put back by the
    // destructor. Texts such as "+72G (20%)" would otherwise depend on the machine's number
    // format.
    ui::Culture culture = ui::Culture::Current();

    RunEnding() {
        ui::Culture::SetCurrent(ui::Culture::Invariant());
        Resources::Register("Road/TestStart", [] { return BuildPiece("Start", 30, false, {"Road/TestStart"}); });
    }
    ~RunEnding() override { ui::Culture::SetCurrent(culture); }

    // Plain pointers to scene objects, which the scene owns. They hold as long as those objects
    // live, and Wire has to be called again for a new run.
    struct Panels {
        ui::RectTransform *finish = nullptr, *gameOver = nullptr;
        GameObject *kill = nullptr, *loot = nullptr, *time = nullptr, *vip = nullptr;
        ui::Text *total = nullptr, *killLine = nullptr, *vipLine = nullptr, *overTotal = nullptr;
        ui::Button *exit = nullptr, *replay = nullptr, *next = nullptr, *storyEnd = nullptr;
        ui::Image *hint = nullptr, *deadBar = nullptr;
        GameObject* controls = nullptr;
    };

    /// the end panels the scene would give the controller
    Panels Wire(GameController* gc) {
        Panels w;
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<ui::RectTransform>();
        Transform* root = canvas->transform();
        auto panel = [&](const char* name) {
            ui::RectTransform* p = ui::CreateRect(name, root);
            // Starts transparent and inactive, so that a visible panel later is the controller's
            // doing. The card has to be the first child, as it is fetched by index below.
            p->gameObject()->AddComponent<ui::CanvasGroup>()->SetAlpha(0);
            ui::CreateRect("Card", p->transform());
            p->gameObject()->SetActive(false);
            return p;
        };
        auto text = [&](const char* name, Transform* parent) {
            return ui::CreateRect(name, parent)->gameObject()->AddComponent<ui::Text>();
        };
        auto badge = [&](const char* name, Transform* card) {
            ui::RectTransform* b = ui::CreateRect(name, card);
            b->gameObject()->AddComponent<ui::CanvasGroup>()->SetAlpha(0);
            ui::CreateRect("Badge", b->transform());
            // The VIP badge has no requirement to state, so it ends here without the text and its
            // token.
            if (std::string(name) == "Vip") return b->gameObject();
            ui::RectTransform* req = ui::CreateRect("Requirement", b->transform());
            req->gameObject()->AddComponent<ui::Text>();
            // The child carries the placeholder's name, so {Percent} in the text is filled from
            // it. The key is set last, when the text and the token are both there.
            GameObject::Create("Percent", req->transform())->AddComponent<ui::LocalizationToken>();
            req->gameObject()->AddComponent<ui::LocalizedText>()->SetKey("Test/Requirement");
            return b->gameObject();
        };
        auto button = [&](const char* name, Transform* parent) {
            return ui::CreateRect(name, parent)->gameObject()->AddComponent<ui::Button>();
        };
        // The language has to be loaded before the badges are made, because they set their text
        // key at once.
        ui::Localization::Get().LoadLanguage("en", R"({"Test/Requirement": "more than {Percent}"})");
        w.finish = panel("Finish");
        Transform* card = w.finish->transform()->GetChild(0);
        w.kill = badge("Kill", card);
        w.loot = badge("Loot", card);
        w.time = badge("Time", card);
        w.vip = badge("Vip", card);
        w.total = text("Total", card);
        w.total->text = "0G + 0G";
        w.killLine = text("KillLine", card);
        w.vipLine = text("VipLine", card);
        w.exit = button("Exit", card);
        w.replay = button("Replay", card);
        w.next = button("Next", card);
        w.storyEnd = button("StoryEnd", card);
        w.hint = ui::CreateRect("Hint", w.exit->transform())->gameObject()->AddComponent<ui::Image>();
        w.hint->gameObject()->SetActive(false);
        w.gameOver = panel("GameOver");
        w.overTotal = text("OverTotal", w.gameOver->transform()->GetChild(0));
        // The text that stays when a lost run earned nothing. A payment overwrites it with an
        // amount.
        w.overTotal->text = "-";
        w.deadBar = ui::CreateRect("DeadBar", root)->gameObject()->AddComponent<ui::Image>();
        w.controls = GameObject::Create("Controls");

        GameController::UI& u = gc->_ui;
        u.rewardBadgeKill = w.kill;
        u.rewardBadgeLoot = w.loot;
        u.rewardBadgeTime = w.time;
        u.rewardBadgeVip = w.vip;
        u.rewardTotal = w.total;
        u.rewardKillBonus = w.killLine;
        u.rewardVipBonus = w.vipLine;
        u.gameOverRewardTotal = w.overTotal;
        u.exitBtn = w.exit;
        u.replayBtn = w.replay;
        u.nextBtn = w.next;
        u.storyEndBtn = w.storyEnd;
        u.exitHighLight = w.hint;
        u.deadBar = w.deadBar;
        gc->finish = w.finish;
        gc->gameOver = w.gameOver;
        gc->contoller = w.controls;
        return w;
    }

    // Round numbers that are easy to follow: 100 for the stage, 5 for a kill, and a badge that
    // needs more than 65% and pays 20% of what was earned.
    GameProfile Stage() {
        GameProfile p = Profile();
        p.levelReward = 100;
        p.killReward = 5;
        p.bonusRequirement = 0.65f;
        p.bonus = 0.2f;
        return p;
    }

    // Needs a CanvasGroup on the object itself. The panels and badges made by Wire have one.
    static float Alpha(GameObject* g) { return g->GetComponent<ui::CanvasGroup>()->alpha(); }
    // Adding a half rounds to the nearest frame. Without it a division giving 49.999 would be cut
    // to 49 and the test would fall a frame behind.
    void TickSeconds(float s) { Tick(static_cast<int>(s / frameTime + 0.5f)); }
    // Points into the given record's list, so it holds only while that list is unchanged. It is
    // nullptr when stage "T" has no entry.
    game::PlayerData::Map* Record(game::PlayerData& p) {
        for (auto& m : p.mapList)
            if (m.name == "T") return &m;
        return nullptr;
    }
};

TEST_F(RunEnding, AFinishPaysAndSavesAtOnceThenShowsItsPanelBadgeByBadge) {
    game::Data::Player().mapList = {game::PlayerData::Map{.name = "T"}};
    // One upgrade is enough to keep the exit hint away, which is checked at the end.
    game::Data::Player().upgradeCount = 1;
    const int before = game::Data::Player().money;
    GameController* gc = Run(Stage());
    Panels w = Wire(gc);
    Tick(2);
    // 40 of 50 kills is 80% and 3 of 4 loot is 75%, both above the 65% needed. The dead bar at
    // half earns the time badge as well.
    GameController::killCount = 40;
    GameController::zombieTotal = 50;
    GameController::lootCount = 3;
    GameController::lootTotal = 4;
    GameController::lootG = 62;
    w.deadBar->SetFillAmount(0.5f);
    gc->Finish();

    game::PlayerData saved = game::Data::Load<game::PlayerData>();
    // 100 + 40 * 5 + 62 = 362 is the base. A badge pays 20% of it, 72.4 rounded to 72, so three
    // give 216. The VIP bonus adds another 362: 362 + 216 + 362 = 940.
    EXPECT_EQ(saved.money, before + 940) << "credited and saved at the finish";
    ASSERT_TRUE(Record(saved));
    EXPECT_EQ(Record(saved)->killBadge, 1);
    EXPECT_EQ(Record(saved)->lootBadge, 1);
    EXPECT_EQ(Record(saved)->timeBadge, 1);
    EXPECT_EQ(gc->badgesEarned, (std::vector<std::string>{"kill", "loot", "time"}));
    gc->Finish();
    EXPECT_EQ(game::Data::Player().money, before + 940) << "a finish acts once";

    TickSeconds(1.0f);
    EXPECT_FALSE(w.finish->gameObject()->activeSelf()) << "the panel comes 1.1 s after the finish";
    TickSeconds(0.2f);
    ASSERT_TRUE(w.finish->gameObject()->activeSelf());
    EXPECT_FALSE(w.controls->activeSelf());
    EXPECT_EQ(w.killLine->text, "+72G (20%)");
    EXPECT_EQ(w.vipLine->text, "+362G (100%)");
    EXPECT_EQ(w.kill->transform()->Find("Requirement")->GetComponent<ui::Text>()->text, "more than 65%");
    EXPECT_EQ(Alpha(w.kill), 0);

    // 1.7 s have passed since the finish. The panel came at 1.1 and the first badge at 1.6; the
    // second is due at 2.1.
    TickSeconds(0.5f); // the first badge step
    EXPECT_EQ(Alpha(w.kill), 1);
    EXPECT_EQ(Alpha(w.loot), 0);
    // Now at 3.3 s. Loot came at 2.1, time at 2.6 and VIP at 3.1, which is also when the counters
    // end.
    TickSeconds(1.6f); // 0.5 s more per badge shown
    EXPECT_EQ(Alpha(w.loot), 1);
    EXPECT_EQ(Alpha(w.time), 1);
    EXPECT_EQ(Alpha(w.vip), 1);
    // The bonuses are added up after rounding: 3 * 72 + 362 = 578.
    EXPECT_EQ(w.total->text, "362G + 578G") << "the counters have run their 2 s";
    EXPECT_NEAR(Alpha(w.finish->gameObject()), 1, 1e-4f);
    EXPECT_FALSE(w.hint->gameObject()->activeSelf()) << "an upgraded player gets no exit hint";
}

TEST_F(RunEnding, ABadgeThatPaysNothingIsCountedButNotShown) {
    game::Data::Player().mapList = {game::PlayerData::Map{.name = "T"}};
    GameProfile p = Stage();
    p.levelReward = 2;
    p.killReward = 0;
    GameController* gc = Run(p);
    Panels w = Wire(gc);
    Tick(2);
    // Zero kills of zero must not count as a full share, nor divide by zero. The bar at 0.9 is too
    // full for the time badge.
    GameController::zombieTotal = 0; // nothing spawned, nothing killed: no kill badge either
    w.deadBar->SetFillAmount(0.9f);
    gc->Finish();
    EXPECT_TRUE(gc->badgesEarned.empty());
    EXPECT_EQ(Record(game::Data::Player())->killBadge, 0);

    // once more with one kill of one zombie: a badge of 0.4 G, rounded to nothing
    Destroy(gc->gameObject());
    Tick();
    // Kill counts and the finished state are static, so without this the second run would begin
    // with what the first one left.
    GameController::ResetStatics();
    gc = Run(p);
    w = Wire(gc);
    Tick(2);
    GameController::killCount = 1;
    GameController::zombieTotal = 1;
    w.deadBar->SetFillAmount(0.9f);
    gc->Finish();
    EXPECT_EQ(gc->killBonus, 0);
    game::PlayerData saved = game::Data::Load<game::PlayerData>();
    EXPECT_EQ(Record(saved)->killBadge, 1) << "counted in the record";
    // The time is long enough for all badges. The kill badge is skipped, yet the VIP badge still
    // comes.
    TickSeconds(3);
    EXPECT_EQ(Alpha(w.kill), 0) << "not popped";
    EXPECT_EQ(Alpha(w.vip), 1);
}

TEST_F(RunEnding, TheFinalStageHandsOverToTheStoryEndOnlyOnce) {
    for (bool told : {false, true}) {
        SCOPED_TRACE(told ? "story already told" : "first time");
        game::Data::Player().storyEndDone = told;
        // Cleared in both passes, so that the saved value checked below comes from this finish.
        game::Data::Player().gameEnd = false;
        GameProfile p = Stage();
        // The end piece is the one thing that sets this stage apart from the others here, and it
        // is what makes it the final one.
        p.endRoadModule = {"Road/TestStart"};
        GameController* gc = Run(p);
        Panels w = Wire(gc);
        Tick(2);
        gc->Finish();
        // No tick is needed: Finish chooses the buttons at once. The first time the story button
        // stands alone; afterwards the usual three return.
        EXPECT_EQ(w.storyEnd->gameObject()->activeSelf(), !told);
        for (ui::Button* b : {w.exit, w.replay, w.next}) EXPECT_EQ(b->gameObject()->activeSelf(), told);
        EXPECT_TRUE(game::Data::Load<game::PlayerData>().gameEnd);
        Destroy(gc->gameObject());
        Tick();
        GameController::ResetStatics();
    }
}

TEST_F(RunEnding, TheExitHintPulsesForAPlayerWhoNeverUpgraded) {
    game::Data::Player().upgradeCount = 0;
    GameController* gc = Run(Stage());
    Panels w = Wire(gc);
    Tick(2);
    gc->Finish();
    // The panel comes at 1.1 s and the hint half a second later, at 1.6 s, so 1.4 s is still too
    // early and 1.9 s is inside the first pulse.
    TickSeconds(1.4f);
    EXPECT_FALSE(w.hint->gameObject()->activeSelf()) << "the hint waits half a second after the panel";
    TickSeconds(0.5f);
    EXPECT_TRUE(w.hint->gameObject()->activeSelf());
    const float scale = w.hint->transform()->localScale().x;
    EXPECT_GT(scale, 1);
    EXPECT_LT(w.hint->color.a, 1);
    TickSeconds(1.0f);
    EXPECT_TRUE(w.hint->gameObject()->activeSelf()) << "repeated for ever";
    // The upper bound shows that the pulse starts over from its small size instead of growing
    // further with each repeat.
    EXPECT_LE(w.hint->transform()->localScale().x, 4);
}

TEST_F(RunEnding, GameOverPaysKillsAndLootWithoutTheLevelReward) {
    struct Case {
        int kills, lootG;
        const char* shows;
    } cases[] = {{10, 30, "80G"}, {0, 0, "-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Read anew in each pass, because the first case's pay stays in the record.
        const int before = game::Data::Player().money;
        GameController* gc = Run(Stage());
        Panels w = Wire(gc);
        Tick(2);
        GameController::killCount = c.kills;
        GameController::lootG = c.lootG;
        // Set after the first run, which gives the vehicle its health. The next tick finds it at 0
        // and ends the run.
        game::Vehicle::health = 0;
        Tick();
        ASSERT_TRUE(GameController::isGameover);
        EXPECT_EQ(gc->gameOverReason(), "health");
        // 10 * 5 + 30 = 80. The stage's 100 is left out because the finish was not reached.
        EXPECT_EQ(game::Data::Load<game::PlayerData>().money, before + c.kills * 5 + c.lootG);
        EXPECT_TRUE(w.gameOver->gameObject()->activeSelf());
        EXPECT_FALSE(w.controls->activeSelf());
        TickSeconds(3.5f);
        EXPECT_EQ(w.overTotal->text, c.shows);
        EXPECT_FALSE(w.finish->gameObject()->activeSelf());
        Destroy(gc->gameObject());
        Tick();
        GameController::ResetStatics();
    }
}

TEST_F(RunEnding, TheDeadLineWaitsOutTheGraceThenCatchesAVehicleThatStandsStill) {
    GameProfile p = Stage();
    p.minKPH = 20;
    GameController* gc = Run(p);
    Panels w = Wire(gc);
    GameObject* line = GameObject::Create("DeadLine");
    gc->deadLine = line;
    Tick();
    // The grace is 6 s, so just before that the line still has to be at its starting place.
    TickUntil([] { return GameController::timeCount >= 5.9f; });
    EXPECT_FLOAT_EQ(line->transform()->position().z, -50);
    EXPECT_EQ(w.deadBar->fillAmount(), 0);
    TickUntil([] { return GameController::timeCount >= 10; });
    // 20 km/h is 5.56 m/s, so 4 s after the grace the line has moved 22.2 m, to about -27.8. The
    // tolerance covers the frame by which the wait overshoots.
    EXPECT_NEAR(line->transform()->position().z, -50 + 4 * 20 / 3.6f, 0.2f);
    const float full = game::Vehicle::health;
    // The 50 m to the standing vehicle take 9 s, so the line arrives at about 15 s. At 14.5 s it
    // is still short, and by 18 s it is well past.
    TickUntil([] { return GameController::timeCount >= 14.5f; });
    EXPECT_EQ(game::Vehicle::health, full) << "not yet reached";
    TickUntil([] { return GameController::timeCount >= 18; });
    EXPECT_LT(game::Vehicle::health, full) << "hurt behind the line";
    EXPECT_GT(w.deadBar->fillAmount(), 0);
    EXPECT_FALSE(gc->caughtByDeadLine());
    ASSERT_TRUE(TickUntil([] { return GameController::isGameover; }));
    // The line kills by damage, so the reason is the same as for a wreck. The separate flag is
    // what lets the panel tell the two apart, and it stays false while the vehicle lives.
    EXPECT_EQ(gc->gameOverReason(), "health");
    EXPECT_TRUE(gc->caughtByDeadLine()) << "the panel says the dead line caught it";
}

TEST_F(RunEnding, AResetLiftsTheVehicleOntoTheRoadAheadAndLetsGoAfterASecond) {
    GameController* gc = Run(Stage());
    Wire(gc);
    GameObject* scannerObject = GameObject::Create("SafeGroundScaner");
    scannerObject->transform()->SetPosition({0, 20, 0});
    auto* scanner = scannerObject->AddComponent<game::SafeGroundScaner>();
    // A mask with every layer but number 3, so the scan ignores what lies on that layer.
    scanner->checkLayer = ~(1 << 3);
    // The scanner reports a found place by calling the controller's method by name. Without this
    // binding the search would have no effect on the vehicle.
    scanner->onSafePositionFound.AddBinding(gc, "ResetPosition");
    gc->safeGroundScaner = scanner;
    GameObject* button = GameObject::Create("Reset");
    gc->resetBtn = button;
    // The vehicle settles on the road first, so that the start position read below is one at rest.
    Tick(30);
    Rigidbody* body = game::Vehicle::controller->rigidbody();
    const Vector3 from = body->position();
    GameObject* cleaner = GameObject::Create("SafeGroundCleaner", GameController::playerVehicle->transform());
    cleaner->SetActive(false);
    GameController::playerVehicle->safeGroundCleaner = cleaner;
    // Set well above 1 so that the check for a value below 1 at the end shows the reset has
    // brought it down.
    gc->blockingCheckFactor = 2;
    gc->FindResetPosition();
    Tick(15);
    EXPECT_TRUE(body->isKinematic()) << "carried, not driven";
    EXPECT_EQ(gc->resetCount, 1);
    EXPECT_TRUE(cleaner->activeSelf());
    EXPECT_GT(cleaner->transform()->localScale().x, 0.05f);
    EXPECT_LT(cleaner->transform()->localScale().x, 0.95f) << "growing over the second";
    // The body is kinematic while it is carried, so its change back marks the moment the vehicle
    // is let go.
    ASSERT_TRUE(TickUntil([&] { return !body->isKinematic(); }, 90));
    const Vector3 at = GameController::playerVehicle->transform()->position();
    EXPECT_NEAR(at.x, from.x, 0.05f);
    EXPECT_NEAR(at.y, 0, 0.05f) << "on the road's top";
    // The place found lies 5 m further up the road, with the sideways position kept.
    EXPECT_NEAR(at.z, from.z + 5, 0.05f);
    EXPECT_GT((GameController::playerVehicle->transform()->rotation() * Vector3::up()).y, 0.99f);
    EXPECT_LT(gc->blockingCheckFactor, 1);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_FALSE(cleaner->activeSelf()) << "put away when the vehicle is let go";
}

} // namespace
} // namespace run_test
