// Road assembly: where pieces are laid forward and backward, the end piece, the
// clean-up behind the vehicle, scenery by road level and falling rocks.

#include "RunFixture.h"

#include "game/run/LevelObject.h"
#include "game/run/RockGroup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace run_test {
namespace {

// Road-laying checks driven mostly by hand. The constructor registers small pieces under resource
// names, and HandRun starts a run, lets one tick pass and then holds the controller still, so that
// later growth of the road comes from the test's own calls. The tests then find pieces by their z
// position and compare them with the controller's distance counters. HandRun fills gc, so it has
// to come before gc is used. Tests that loop over cases destroy the pieces and the controller and
// tick once, so the next case starts from an empty road.
class RoadTest : public RunWorld {
protected:
    GameController* gc = nullptr;

    RoadTest() {
        // The number is the piece's length in metres and the list names what may follow it. A
        // piece is placed by its centre, so this one reaches from -15 to 15.
        Resources::Register("Road/TestStart", [] { return BuildPiece("Start", 30, false, {"Road/TestA"}); });
        Resources::Register("Road/TestStart25", [] { return BuildPiece("Start25", 25, false, {"Road/TestA"}); });
        Resources::Register("Road/TestStart120", [] { return BuildPiece("Start120", 120, false, {"Road/TestA"}); });
        Resources::Register("Road/TestStart60", [] { return BuildPiece("Start60", 60, false, {"Road/TestA"}); });
        Resources::Register("Road/TestA", [] { return BuildPiece("A", 40, false, {"Road/TestA"}); });
        Resources::Register("Road/TestMirror", [] { return BuildPiece("M", 40, true, {"Road/TestMirror"}); });
        Resources::Register("Road/TestEnd", [] { return BuildPiece("End", 40, false, {"Road/TestA"}); });
    }

    /// a run whose controller is held still after its first run, so the test lays the road by hand
    GameController* HandRun(GameProfile p) {
        // The tick comes first so that the first run happens and a start error shows here. Then
        // both the per-frame work and the scheduled calls have to stop, or the road would grow
        // between the test's own steps.
        gc = Run(p);
        Tick();
        EXPECT_TRUE(gc->startError().empty()) << gc->startError();
        gc->SetEnabled(false);
        gc->CancelInvoke();
        return gc;
    }
    std::vector<RoadModule*> Pieces() { return FindObjectsOfType<RoadModule>(); }
    RoadModule* PieceAt(float z) {
        // The 1 mm tolerance absorbs float error from adding up lengths. Only z is compared, the
        // first match wins, and nullptr means that no piece has its centre there.
        for (RoadModule* m : Pieces())
            if (std::abs(m->transform()->position().z - z) < 1e-3f) return m;
        return nullptr;
    }
    static bool Turned(RoadModule* m) { return m->transform()->forward().z < 0; }
};

TEST_F(RoadTest, TheStartPieceIsCentredOnZero) {
    // Half of 30 is 15. Half of 25 is 12.5, but the road is expected to end at 13, so the end is
    // counted in whole metres.
    struct Case {
        const char* start;
        float endsAt;
    } cases[] = {{"Road/TestStart", 15}, {"Road/TestStart25", 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        GameProfile p = Profile();
        p.startRoadModule = {c.start};
        HandRun(p);
        // With nothing generated yet, the next call lays the start piece and not a follower.
        gc->visualDistance = 0;
        gc->generatedDistance = 0;
        gc->AddRoadForward();
        EXPECT_FLOAT_EQ(gc->generatedDistance, c.endsAt);
        ASSERT_TRUE(gc->lastRoadModule);
        // Rounding affects the end of the stretch, not the place: the 25 m piece is still centred
        // on 0.
        EXPECT_FLOAT_EQ(gc->lastRoadModule->transform()->position().z, 0);
        for (RoadModule* m : Pieces()) Destroy(m->gameObject());
        Destroy(gc->gameObject());
        Tick();
    }
}

TEST_F(RoadTest, OnePiecePerStepUntilFiftyMetresBeyondSight) {
    HandRun(Profile());
    gc->visualDistance = 100;
    int steps = 0;
    // The goal is 100 + 50 = 150. The ends run 15, 55, 95, 135, and since 135 is short of the goal
    // one more piece takes it to 175. The limit of 20 steps keeps a road that stops growing from
    // hanging the test.
    while (gc->generatedDistance < 150 && steps < 20) {
        float before = gc->generatedDistance;
        gc->AddRoadForward();
        ++steps;
        EXPECT_LE(gc->generatedDistance - before, 40.0f) << "at most one piece per step";
    }
    EXPECT_FLOAT_EQ(gc->generatedDistance, 175); // 15 + 4 * 40
    EXPECT_EQ(steps, 5);
    EXPECT_NE(PieceAt(35), nullptr) << "the first ordinary piece starts where the start piece ends";
    gc->AddRoadForward();
    EXPECT_FLOAT_EQ(gc->generatedDistance, 175) << "far enough ahead";
}

TEST_F(RoadTest, TheEndPieceClosesTheRoadAndCarriesTheFinishLine) {
    GameProfile p = Profile(400);
    p.endRoadModule = {"Road/TestEnd"};
    HandRun(p);
    // A sight of 1000 m keeps the sight limit out of play, so it is the stage length of 400 that
    // ends the road.
    gc->visualDistance = 1000;
    // Twelve calls are enough for the start, ten ordinary pieces and the end. The rest show that
    // further calls add nothing once the end is down.
    for (int i = 0; i < 50; ++i) gc->AddRoadForward();
    // 15 + 10 * 40 = 415 is the first end at or beyond 400
    EXPECT_TRUE(gc->endRoadDeployed);
    RoadModule* end = PieceAt(435);
    ASSERT_NE(end, nullptr);
    // The name comes from the last part of the resource path plus the clone suffix, not from the
    // "End" given to BuildPiece.
    EXPECT_EQ(end->gameObject()->name, "TestEnd(Clone)");
    // The finish line moves from the nominal 400 to the centre of the 40 m end piece: 415 + 20 =
    // 435.
    EXPECT_FLOAT_EQ(gc->finishLine->transform()->position().z, 435);
    for (RoadModule* m : Pieces())
        if (m != end) {
            EXPECT_LE(m->transform()->position().z + m->halfLength(), 415.0f) << "nothing on or past it";
        }
}

TEST_F(RoadTest, PiecesFaceForwardAheadAndBackwardBehind) {
    struct Case {
        const char* piece;
        bool mirror;
    } cases[] = {{"Road/TestA", false}, {"Road/TestMirror", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        const std::string start = std::string(c.piece) + "Start";
        // The start piece leads to the piece under test alone, so the road holds one kind per
        // case. The name is copied into the lambda because the factory is called later.
        Resources::Register(start, [seed = std::string(c.piece)] { return BuildPiece("Start", 30, false, {seed}); });
        // A fixed seed makes the random turns repeatable, so the share checks below cannot pass on
        // one run and fail on the next.
        Random::InitState(7);
        GameProfile p = Profile();
        p.startRoadModule = {start};
        HandRun(p);
        gc->visualDistance = 2000;
        for (int i = 0; i < 40; ++i) gc->AddRoadForward();
        // The backward stretch is measured against the static visibility, so it is set directly.
        // From 15 m to 1500 m takes 38 pieces of 40 m, above the 30 asked for below.
        GameController::visibility = 1500;
        for (int i = 0; i < 40; ++i) gc->AddRoadBackward();
        int ahead = 0, aheadTurned = 0, behind = 0, behindTurned = 0;
        for (RoadModule* m : Pieces()) {
            float z = m->transform()->position().z;
            // The start piece sits at z 0 and falls in neither group.
            if (z > 0) {
                ++ahead;
                aheadTurned += Turned(m);
            } else if (z < 0) {
                ++behind;
                behindTurned += Turned(m);
            }
        }
        ASSERT_GT(ahead, 30);
        ASSERT_GT(behind, 30);
        // A mirrored piece may face either way on both sides, so only a rough share is checked.
        // With 39 pieces ahead, integer division asks for more than 7 and fewer than 31 turned.
        if (c.mirror) {
            EXPECT_GT(aheadTurned, ahead / 5);
            EXPECT_LT(aheadTurned, ahead * 4 / 5);
            EXPECT_GT(behindTurned, behind / 5);
            EXPECT_LT(behindTurned, behind * 4 / 5);
        } else {
            EXPECT_EQ(aheadTurned, 0);
            EXPECT_EQ(behindTurned, behind);
        }
        for (RoadModule* m : Pieces()) Destroy(m->gameObject());
        Destroy(gc->gameObject());
        Tick();
    }
}

TEST_F(RoadTest, TheBackwardStretchReachesTheSightDistanceOnce) {
    struct Case {
        const char* start;
        float startsAt;
        int laid;
    } cases[] = {{"Road/TestStart120", 60, 0}, {"Road/TestStart60", 70, 1}};
    // The sight distance is 50. Half of the 120 m start already covers 60, so nothing is laid.
    // Half of the 60 m start covers 30, so one 40 m piece takes the stretch to 70.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        GameProfile p = Profile();
        p.startRoadModule = {c.start};
        p.visibility = 50;
        HandRun(p);
        // Counting the difference leaves out whatever the first run has already laid.
        int before = static_cast<int>(Pieces().size());
        gc->AddRoadBackward();
        EXPECT_FLOAT_EQ(gc->generatedBackward, c.startsAt);
        EXPECT_EQ(static_cast<int>(Pieces().size()) - before, c.laid);
        if (c.laid) {
            EXPECT_NE(PieceAt(-50), nullptr) << "the 40 m piece lies from -30 to -70";
        }
        for (RoadModule* m : Pieces()) Destroy(m->gameObject());
        Destroy(gc->gameObject());
        Tick();
    }
}

TEST_F(RoadTest, AFarSightLaysTheBackwardStretchOverSeveralFrames) {
    GameProfile p = Profile();
    p.visibility = 1000;
    HandRun(p);
    const int before = static_cast<int>(Pieces().size());
    gc->AddRoadBackward();
    EXPECT_EQ(static_cast<int>(Pieces().size()) - before, GameController::kBackwardPiecesPerCall)
        << "one call lays a few pieces, not the whole 1000 m";
    EXPECT_LT(gc->generatedBackward, 1000);
    // HandRun has disabled the controller, so the remaining pieces come from work that the single
    // call above set going.
    EXPECT_TRUE(TickUntil([&] { return gc->generatedBackward >= 1000; }, 60)) << "the rest follows frame by frame";
    // (1000 - 15) / 40 is 24.6, so 25 pieces are needed and the stretch ends at 1015.
    EXPECT_EQ(static_cast<int>(Pieces().size()) - before, 25) << "15 m of the start, then 40 m pieces to 1000 m";
}

TEST_F(RoadTest, APieceFarBehindTheVehicleRemovesItself) {
    GameProfile p = Profile();
    p.visibility = 100;
    HandRun(p);
    GameObject* piece = Instantiate(Resources::LoadObject("Road/TestA"), Vector3{0, 0, 100}, Quaternion::identity());
    ASSERT_TRUE(piece->GetComponent<RoadModule>()->enabled()) << "a piece in a run watches the vehicle";
    Rigidbody* body = game::Vehicle::controller->rigidbody();
    // A kinematic body is not pulled down by gravity, so the vehicle stays at the height and z the
    // test gives it.
    body->SetIsKinematic(true);
    // The Ref turns false once the object is destroyed, while the raw pointer would be left
    // dangling.
    Ref<GameObject> ref = piece;
    for (float z : {150.0f, 269.0f}) {
        GameController::playerVehicle->transform()->SetPosition({0, 100, z});
        Tick(2);
        EXPECT_TRUE(ref) << "vehicle at " << z;
    }
    GameController::playerVehicle->transform()->SetPosition({0, 100, 271});
    Tick(3);
    EXPECT_FALSE(ref) << "100 + 20 + 100 + 50 = 270 passed";
}

TEST_F(RoadTest, OutsideARunAPieceIsPlainScenery) {
    // No run is started here, so there is no vehicle to watch, and the piece has to switch its own
    // component off.
    GameObject* piece = Instantiate(Resources::LoadObject("Road/TestA"), Vector3{0, 0, 0}, Quaternion::identity());
    EXPECT_FALSE(piece->GetComponent<RoadModule>()->enabled());
}

TEST_F(RoadTest, LevelObjectsShowByTheStagesRoadLevel) {
    struct Case {
        const char* scene;
        int roadLevel;
        // Both ends of the range 2 to 3 count as inside. Outside the Game scene a fitting level is
        // not enough.
        bool shown;
    } cases[] = {{"Game", 1, false}, {"Game", 3, true}, {"Game", 2, true}, {"World", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " level " << c.roadLevel);
        game::SceneLoader::currentScene = c.scene;
        GameProfile p = Profile();
        p.roadLevel = c.roadLevel;
        GameController::gameProfile = game::GameProfiles::Add(p);
        GameObject* group = GameObject::Create("Group");
        // The group stays inactive while it is built, so its components wake with their levels
        // already set. Activating it is what applies the choice.
        group->SetActive(false);
        GameObject* child = GameObject::Create("Ruins", group->transform());
        auto* lo = child->AddComponent<game::LevelObject>();
        lo->roadMinLevel = 2;
        lo->roadMaxLevel = 3;
        GameObject* always = GameObject::Create("Sign", group->transform());
        // With the minimum left at its default, the sign has to stay visible in all four cases,
        // even in World where the ruins are hidden.
        always->AddComponent<game::LevelObject>()->roadMaxLevel = 3;
        group->AddComponent<game::LevelObjectGroup>();
        group->SetActive(true);
        EXPECT_EQ(child->activeSelf(), c.shown);
        EXPECT_TRUE(always->activeSelf());
        Destroy(group);
        Tick();
    }
}

TEST_F(RoadTest, RocksHoldStillUntilTheVehicleComesNear) {
    GameObject* pile = GameObject::Create("Pile");
    pile->transform()->SetPosition({10, 5, 200});
    GameObject* rock = GameObject::Create("Rock", pile->transform());
    rock->AddComponent<BoxCollider>();
    auto* rb = rock->AddComponent<Rigidbody>();
    // The group is added last, when the rock and its body are already there to be held.
    pile->AddComponent<game::RockGroup>();
    game::Vehicle::futurePosition = {0, 0, 119}; // 119 + 80 = 199: not yet
    Tick(30);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FLOAT_EQ(rock->transform()->position().y, 5) << "held in place";
    EXPECT_NE(pile->GetComponent<game::RockGroup>(), nullptr);
    // 121 + 80 = 201 passes the pile at 200. The group gives the body back to physics and removes
    // its own component, so the release cannot happen twice.
    game::Vehicle::futurePosition = {0, 0, 121};
    Tick(30);
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_LT(rock->transform()->position().y, 5) << "falling";
    EXPECT_EQ(pile->GetComponent<game::RockGroup>(), nullptr) << "let go once";
}

} // namespace
} // namespace run_test
