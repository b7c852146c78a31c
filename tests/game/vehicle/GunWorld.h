#pragma once
// Fixture of the gun and aiming tests: the vehicle fixture plus a main camera at the
// origin looking along +z, an audio box whose pools count the sounds played (each
// pool plays one long clip, so every play takes a source of its own), impact effect
// templates tagged by their kind, and a gun on an object of its own.

#include "game/audio/AudioBox.h"
#include "game/vehicle/Gun.h"
#include "game/vehicle/HitReceiver.h"
#include "tests/game/vehicle/VehicleWorld.h"

#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/render/effects/LineRenderer.h"

#include <memory>
#include <string>
#include <vector>

namespace vehicle_test {

/// answers "ApplyDamage" and keeps what it was given
class DamageLog : public Behaviour {
public:
    std::vector<float> received;
    void ApplyDamage(float d) { received.push_back(d); }
    DEADLINE_METHODS(DamageLog, Behaviour, DEADLINE_METHOD(DamageLog, ApplyDamage))
};

class GunWorld : public VehicleWorld {
protected:
    GameObject* camera = nullptr;
    std::vector<game::AudioPool*> pools;
    game::Gun* gun = nullptr;

    GunWorld() {
        AudioSettings::backend = AudioSettings::Backend::Null;
        Random::InitState(3);
        Resources::Register("Test/Source", [] {
            auto* g = GameObject::Create("Source");
            auto* s = g->AddComponent<AudioSource>();
            s->playOnAwake = false;
            s->spatialBlend = 1;
            s->maxDistance = 500;
            return g;
        });
        for (const char* kind : {"Wood", "Metal", "Dust"})
            Resources::Register(std::string("Test/") + kind, [kind] {
                GameObject* g = GameObject::Create(kind);
                g->tag = kind;
                return g;
            });
        Resources::Register("Test/Trail", [] {
            GameObject* g = GameObject::Create("Trail");
            g->tag = "Trail";
            g->AddComponent<LineRenderer>();
            return g;
        });
        camera = GameObject::Create("Main Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<Camera>();
        camera->AddComponent<AudioListener>();

        auto* box = GameObject::Create("AudioBox")->AddComponent<game::AudioBox>();
        for (const char* asset : {"fire", "empty", "hit"}) {
            auto* pool = GameObject::Create(asset, box->transform())->AddComponent<game::AudioPool>();
            pool->audioSourceTemplate = Resources::Load<AudioSource>("Test/Source");
            pool->maxSpawn = 500;
            game::AudioAssetGroup group{.name = "x"};
            group.clipList.push_back(AudioClip::Create(asset, 1, 8000, std::vector<float>(8000 * 30, 0.2f)));
            box->assetPoolList.push_back(
                {pool, {std::make_shared<game::AudioAsset>(game::AudioAsset{.name = asset, .groupList = {group}})}});
            pools.push_back(pool);
        }
        Vehicle::baseAmmo = Vehicle::ammo = 100;
        // past the first shot interval of any gun here, as a run is when the gun is found
        Tick(30);
    }
    ~GunWorld() override { AudioSettings::backend = AudioSettings::Backend::Auto; }

    /// plays so far of "fire/x", "empty/x" and "hit/x"
    int Fired() const { return static_cast<int>(pools[0]->audioSourceList.size()); }
    int Clicks() const { return static_cast<int>(pools[1]->audioSourceList.size()); }
    int HitSounds() const { return static_cast<int>(pools[2]->audioSourceList.size()); }

    /// a gun at `at` looking along +z, with a muzzle 1 m ahead and muzzle fire
    game::Gun* MakeGun(Vector3 at = {0, 1, 0}, float fpm = 600) {
        GameObject* g = GameObject::Create("Gun");
        g->layer = Vehicle::kPlayerLayer;
        g->transform()->SetPosition(at);
        GameObject* muzzle = GameObject::Create("Muzzle", g->transform());
        muzzle->transform()->SetLocalPosition({0, 0, 1});
        auto* fire = GameObject::Create("Fire", muzzle->transform())->AddComponent<ParticleSystem>();
        fire->main.playOnAwake = false;
        gun = g->AddComponent<game::Gun>();
        gun->fpm = fpm;
        gun->muzzle = muzzle;
        gun->fire = fire;
        gun->bulletTrail = Resources::LoadObject("Test/Trail");
        gun->layer = ~(1 << Vehicle::kPlayerLayer);
        gun->fireSoundGroup = "fire/x";
        gun->ammoLessSoundGroup = "empty/x";
        gun->hitEffectList = {{"wood|timber", Resources::LoadObject("Test/Wood"), "hit/x"},
                              {"metal|steel", Resources::LoadObject("Test/Metal"), "hit/x"},
                              {"road", Resources::LoadObject("Test/Dust"), ""}};
        return gun;
    }

    /// a solid wall across the shot at distance z ahead of the gun
    GameObject* Wall(const std::string& name, float z) {
        GameObject* w = GameObject::Create(name);
        w->transform()->SetPosition({0, 1, z});
        w->AddComponent<BoxCollider>(Vector3(20, 20, 0.2f));
        return w;
    }

    static int Tagged(const char* tag) { return static_cast<int>(GameObject::FindGameObjectsWithTag(tag).size()); }
};

} // namespace vehicle_test
