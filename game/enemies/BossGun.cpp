/*
 * Fires single hitscan shots for as long as isTriggered is held from outside. Update checks the
 * interval, calls Shoot, then lets the spread shrink. Shoot turns the gun to a randomly displaced
 * aim and casts the ray; if something is struck, it widens the spread for the next shot, shows and
 * sounds the shot, hurts the vehicle and spawns the effect EffectFor finds.
 */
#include "game/enemies/BossGun.h"

#include "game/audio/AudioBox.h"
#include "game/enemies/HazardTally.h"
#include "game/run/GameController.h"
#include "game/vehicle/Vehicle.h"

#include "engine/anim/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"
#include "engine/render/Light.h"
#include "engine/render/effects/LineRenderer.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace engine;

namespace {

void PlayAt(const std::string& locator, Vector3 at) {
    AudioOption o;
    o.point = at;
    AudioBox::Play(locator, o);
}

} // namespace

// A ratio of 1.25 turns 10 damage into 12.5, so 13.
int BossGun::HitDamage(float damage, float powerRatio) {
    return static_cast<int>(std::ceil(damage * powerRatio));
}

// The first matching entry wins, so the list's order matters. Each expression is built when first
// tried and rebuilt when its text changes.
const BossGun::HitEffect* BossGun::EffectFor(std::string_view colliderName) {
    if (patterns_.size() != hitEffectList.size()) patterns_.resize(hitEffectList.size());
    for (size_t i = 0; i < hitEffectList.size(); ++i) {
        std::optional<NamePattern>& p = patterns_[i];
        if (!p || p->pattern() != hitEffectList[i].namePattern) p.emplace(hitEffectList[i].namePattern);
        if (p->Search(colliderName)) return &hitEffectList[i];
    }
    return nullptr;
}

void BossGun::Awake() {
    if (muzzleLight) muzzleLight->intensity = 0;
}

void BossGun::Update() {
    // At 300 shots per minute the wait is 60 / 300 = 0.2 s; at most one shot leaves per frame.
    if (isTriggered && fpm > 0 && Time::time > lastShot + 60 / fpm) {
        // Members are touched after the shot only if the gun still exists.
        Ref<BossGun> self(this);
        Shoot();
        if (!self) return;
        lastShot = Time::time;
    }
    deviation = std::max(minDeviation, deviation - deviation * Time::deltaTime);
}

void BossGun::Shoot() {
    Transform* t = transform();
    Transform* m = muzzle ? muzzle->transform() : t;
    const float r1 = Random::Range(-deviation, deviation);
    const float r2 = Random::Range(-deviation, deviation);
    // A spread of 0.2 shifts the aim by up to 0.2 vertically and 0.1 sideways at 400 ahead.
    t->LookAt(m->position() + m->forward() * 400 + m->up() * r1 + m->right() * (r2 * 0.5f));
    ++shotsFired;

    const Vector3 from = m->position();
    const Vector3 d = m->forward();
    RaycastHit hit;
    if (!Physics::Raycast(from, d, hit, Physics::kInfinity, layer)) return; // into the sky: silent

    if (bulletTrail) {
        if (GameObject* trail = Instantiate(bulletTrail.get(), from, m->rotation())) {
            if (auto* line = trail->GetComponent<LineRenderer>()) {
                line->useWorldSpace = true;
                line->SetPositionCount(2);
                line->SetPosition(0, from + d * (hit.distance * Random::Effects().value() * 0.7f));
                line->SetPosition(1, hit.point);
            }
            Destroy(trail, kTrailLifetime);
        }
    }
    deviation += recoilForce;

    if (Light* light = muzzleLight.get()) {
        // An unfinished fade from the previous shot would fight the new flash over the intensity.
        Tween::Kill(light);
        light->intensity = Random::Effects().Range(damage * 0.25f, damage / 3);
        Ref<Light> l(light);
        Tween::To<float>(
            light, [l] { return l ? l->intensity : 0.0f; },
            [l](float v) {
                if (l) l->intensity = v;
            },
            0.0f, 0.2f);
    }
    PlayAt("far_effect/gun_boss", t->position());

    GameObject* struck = hit.collider->gameObject();
    const std::string colliderName = struck->name;
    if (struck->layer == Vehicle::kPlayerLayer) {
        ++vehicleHits;
        Vector3 at = hit.point;
        if (Vehicle::controller)
            if (Rigidbody* body = Vehicle::controller->rigidbody()) at = body->position();
        PlayAt("effect/bullet_hit_metal/diff", at);
        // The tally takes the health actually lost, which can differ from the damage asked for.
        const float before = Vehicle::health;
        Vehicle::ApplyDamage(static_cast<float>(HitDamage(damage, GameController::zombiePowerRatio)));
        HazardTally::boss += before - Vehicle::health;
    }
    if (const HitEffect* e = EffectFor(colliderName); e && e->vfx) {
        if (GameObject* fx = Instantiate(e->vfx.get(), hit.point, Quaternion::LookRotation(d, Vector3::up())))
            Destroy(fx, kEffectLifetime);
    }
}

} // namespace game
