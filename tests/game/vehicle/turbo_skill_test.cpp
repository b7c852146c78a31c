// The turbo: fuel burnt by the boost (more off the road), the push up to the boost's
// limit, readiness held at 0 while boosting, the flame and the view, and which sounds a
// press and a release play.

#include "game/audio/AudioBox.h"
#include "game/vehicle/TurboSkill.h"
#include "tests/game/vehicle/VehicleWorld.h"

#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"

namespace vehicle_test {
namespace {

using game::TurboSkill;

// Fits a TurboSkill to a plain test vehicle and gives it separate sound pools for start, run and
// end, so a test can tell which sound played. Tests set the static fuel and readiness, press with
// Vehicle::ActiveSkill, tick, and release with DeactiveSkill. Readiness has to be set again before
// another boost, because a boost spends it.
class Turbo : public VehicleWorld {
protected:
    Vehicle* vehicle = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* vc = nullptr;
    TurboSkill* turbo = nullptr;
    GameObject* flame = nullptr;
    Camera* camera = nullptr;
    std::vector<game::AudioPool*> pools;

    Turbo() {
        AudioSettings::backend = AudioSettings::Backend::Null;
        Resources::Register("Test/Source", [] {
            auto* g = GameObject::Create("Source");
            g->AddComponent<AudioSource>()->playOnAwake = false;
            return g;
        });
        auto* box = GameObject::Create("AudioBox")->AddComponent<game::AudioBox>();
        // The order fixes the indexes used by Plays(): 0 start, 1 run, 2 end.
        for (const char* asset : {"start", "run", "end"}) {
            auto* pool = GameObject::Create(asset, box->transform())->AddComponent<game::AudioPool>();
            pool->audioSourceTemplate = Resources::Load<AudioSource>("Test/Source");
            pool->maxSpawn = 50;
            game::AudioAssetGroup group{.name = "x"};
            // 30 s clips outlast these tests, so no sound ends by itself and a silent loop means
            // it was stopped.
            group.clipList.push_back(AudioClip::Create(asset, 1, 8000, std::vector<float>(8000 * 30, 0.2f)));
            box->assetPoolList.push_back(
                {pool, {std::make_shared<game::AudioAsset>(game::AudioAsset{.name = asset, .groupList = {group}})}});
            pools.push_back(pool);
        }
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 50;

        Record("Car", AllAt(0));
        vehicle = MakeVehicle("Car");
        body = vehicle->GetComponent<Rigidbody>();
        vc = vehicle->GetComponent<VehicleController>();
        // The boost's limit is one and a half times this, 15 m/s, which the speeds in the tests
        // are chosen around.
        vc->maxForwardSpeed = 10;
        vehicle->fuelConsumption = 0; // only the boost burns here
        GameObject* variant = vehicle->transform()->Find("ModuleList/Skill/1")->gameObject();
        flame = GameObject::Create("Engine Fire", variant->transform());
        turbo = variant->AddComponent<TurboSkill>();
        turbo->cooldown = 10;
        turbo->fuelUse = 5;
        turbo->engineFire = flame;
        turbo->startAudioLocator = "start/x";
        turbo->runAudioLocator = "run/x";
        turbo->endAudioLocator = "end/x";
        VehicleRunLink::playerVehicle = [this] { return vehicle; };
        Tick();
        // Set after the first tick, since creating a vehicle fills these static values itself.
        Vehicle::fuel = 1000;
        Vehicle::skillReady = 1;
    }
    ~Turbo() override { AudioSettings::backend = AudioSettings::Backend::Auto; }

    int Plays(int pool) const { return static_cast<int>(pools[static_cast<size_t>(pool)]->audioSourceList.size()); }
    // Looks at isPlaying and not at the list's size, as a stopped source may stay in the list;
    // empty entries are skipped.
    bool RunLoopPlaying() const {
        for (auto& s : pools[1]->audioSourceList)
            if (s && s->isPlaying()) return true;
        return false;
    }
};

// fuelUse is 5 per second near the road, and at a height of 7 the boost burns four times that, 20
// per second.
TEST_F(Turbo, ABoostBurnsFuelFasterHighAboveTheRoad) {
    struct Case {
        float y, perSecond;
    };
    for (const Case& c : {Case{1, 5}, Case{7, 20}}) {
        SCOPED_TRACE(c.y);
        body->transform()->SetPosition({0, c.y, 0});
        body->SetVelocity({0, 0, 20}); // past the boost's limit: no push to change the height
        Vehicle::skillReady = 1;
        Vehicle::fuel = 1000;
        Vehicle::ActiveSkill();
        // A full second, so the fuel lost reads directly as the rate per second.
        Tick(50); // 1 s
        EXPECT_NEAR(1000 - Vehicle::fuel, c.perSecond, 0.3f);
        EXPECT_EQ(Vehicle::skillReady, 0) << "no recharge while boosting";
        EXPECT_TRUE(flame->activeSelf());
        Vehicle::DeactiveSkill();
        Tick();
        EXPECT_FALSE(flame->activeSelf());
        EXPECT_GT(Vehicle::skillReady, 0) << "recharging after the release";
    }
}

// 10 * 1.5 = 15 m/s is the limit: 14 is below it and gets pushed, 15.01 is just above and does
// not.
TEST_F(Turbo, TheBoostPushesOnlyBelowTopSpeedTimesItsMultiplier) {
    struct Case {
        float speed;
        bool pushed;
    };
    for (const Case& c : {Case{14, true}, Case{15.01f, false}}) {
        SCOPED_TRACE(c.speed);
        Vehicle::skillReady = 1;
        Vehicle::ActiveSkill();
        // Set after the press and right before the single tick, so the change measured is that of
        // one step.
        body->SetVelocity({0, 0, c.speed});
        Tick();
        // A gain of more than 0.4 m/s in one step of 0.02 s means over 20 m/s², well beyond drift
        // or rounding.
        EXPECT_EQ(body->velocity().z > c.speed + 0.4f, c.pushed) << body->velocity().z;
        // Holds in both cases: the boost keeps the throttle fully open even when it no longer
        // pushes.
        EXPECT_FLOAT_EQ(vc->throttleInput, 1);
        Vehicle::DeactiveSkill();
    }
}

// `active` tells that the button is held with the skill ready, not that a boost runs. The sounds
// follow the boost, so a press on an empty tank sets `active` and still stays silent, on release
// too.
TEST_F(Turbo, StartAndEndSoundsOnlyForABoostThatStarted) {
    // not ready: nothing, and no end sound on release
    Vehicle::skillReady = 0.5f;
    Vehicle::ActiveSkill();
    EXPECT_FALSE(turbo->active);
    Vehicle::DeactiveSkill();
    EXPECT_EQ(Plays(0) + Plays(1) + Plays(2), 0);

    // ready but dry: held without a boost or a sound
    Vehicle::skillReady = 1;
    Vehicle::fuel = 0;
    Vehicle::ActiveSkill();
    EXPECT_TRUE(turbo->active);
    // A few updates for a boost to begin by mistake; the flame must stay off.
    Tick(5);
    EXPECT_FALSE(flame->activeSelf());
    Vehicle::DeactiveSkill();
    EXPECT_EQ(Plays(0) + Plays(1) + Plays(2), 0);

    // a real boost: start and loop, then the end
    Vehicle::skillReady = 1;
    Vehicle::fuel = 100;
    Vehicle::ActiveSkill();
    EXPECT_EQ(Plays(0), 1);
    EXPECT_TRUE(RunLoopPlaying());
    Tick(20);
    // 20 frames * 0.1 = 2 degrees above the starting 50.
    EXPECT_NEAR(camera->fieldOfView, 52, 0.01f) << "the view widens by 0.1 a frame";
    Vehicle::DeactiveSkill();
    // No tick in between: the release itself stops the loop and plays the end sound.
    EXPECT_FALSE(RunLoopPlaying());
    EXPECT_EQ(Plays(2), 1);
    Tick(50);
    // 50 frames * 0.02 = 1 degree back from 52, so the view is still returning a second after the
    // release.
    EXPECT_NEAR(camera->fieldOfView, 51, 0.01f) << "and narrows by 0.02 a frame";
}

} // namespace
} // namespace vehicle_test
