/*
 * Turns a held trigger into timed hitscan shots. Update checks the run's state, the firing
 * interval and the shared Vehicle::ammo, then calls Shoot, which scatters the barrel, casts the
 * ray, draws the trail and passes damage to the struck HitReceiver. ShotRaycast and Stops are
 * static because the aiming control uses them too, so aiming and shooting agree on what blocks a
 * shot. The spread in deviation grows in Shoot and shrinks in Update.
 */
#include "game/vehicle/Gun.h"

#include "game/audio/AudioBox.h"
// only the bone marker's fields are read here: the body library builds on this one
#include "game/enemies/Character.h"
#include "game/vehicle/HitReceiver.h"
#include "game/vehicle/ShootingControl.h"
#include "game/vehicle/Vehicle.h"
#include "game/vehicle/VehicleRunLink.h"

#include "engine/render/effects/LineRenderer.h"

#include <algorithm>
#include <optional>

namespace game {

using namespace engine;

namespace {

void PlayAt(const std::string& locator, Vector3 at) {
    if (locator.empty()) return;
    AudioOption o;
    o.point = at;
    AudioBox::Play(locator, o);
}

} // namespace

bool Gun::ShotRaycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    // the nearest collider mostly stops the shot (the road, a wall, a bone); the whole
    // list only when it does not
    if (!Physics::Raycast(origin, direction, hit, maxDistance, layerMask, QueryTriggerInteraction::Collide))
        return false;
    if (Stops(hit.collider)) return true;
    // The first entry that stops the shot is taken without comparing distances, so this relies on
    // the list coming nearest first.
    for (const RaycastHit& h : Physics::RaycastAll(origin, direction, maxDistance, layerMask,
                                                   QueryTriggerInteraction::Collide)) {
        if (!Stops(h.collider)) continue;
        hit = h;
        return true;
    }
    return false;
}

bool Gun::Stops(const Collider* collider) {
    if (!collider) return false;
    // Asked before the trigger test, because a shootable bone is a trigger itself and would
    // otherwise let the shot through.
    if (collider->GetComponent<HitReceiver>()) return true;
    if (collider->isTrigger()) return false;
    // a living body's carrier capsule: the bones inside it take the shot
    return collider->gameObject()->layer != Character::kAliveLayer;
}

// The result points into hitEffectList and holds only until that list is changed.
const Gun::HitEffect* Gun::EffectFor(std::string_view objectName) {
    // compiled once per pattern; recompiled only when an entry's pattern was changed
    if (patterns_.size() != hitEffectList.size()) patterns_.resize(hitEffectList.size());
    for (size_t i = 0; i < hitEffectList.size(); ++i) {
        std::optional<NamePattern>& p = patterns_[i];
        if (!p || p->pattern() != hitEffectList[i].namePattern) p.emplace(hitEffectList[i].namePattern);
        if (p->Search(objectName)) return &hitEffectList[i];
    }
    return nullptr;
}

void Gun::Start() {
    if (fire && fpm > 0) fire->main.duration = fpm / 3600;
    patterns_.clear();
    for (const HitEffect& e : hitEffectList) patterns_.emplace_back(NamePattern(e.namePattern));
}

void Gun::StopFire() {
    if (fire) fire->Stop();
}

void Gun::Update() {
    if (VehicleRunLink::IsFinished() || VehicleRunLink::IsGameover()) {
        StopFire();
        isTriggered = false;
        return;
    }
    // At 600 shots per minute the gap is 0.1 s. At most one shot leaves per frame and lastShot
    // takes the present time, so time beyond the gap is not made up.
    if (isTriggered && fpm > 0 && Time::time > lastShot + 60 / fpm) {
        lastShot = Time::time;
        if (Vehicle::baseAmmo > 0 && Vehicle::ammo / Vehicle::baseAmmo < 0.25f)
            PlayAt(ammoLessSoundGroup, transform()->position());
        // an empty gun only clicks, and its spread stays where it was
        if (Vehicle::ammo <= 0) return;
        Shoot();
    } else {
        StopFire();
    }
    // The loss is proportional: a spread of 2 falls to 1.96 in a frame of 0.02 s, and never below
    // minDeviation.
    deviation = std::max(minDeviation, deviation - deviation * Time::deltaTime);
}

void Gun::Shoot() {
    Ref<Gun> self(this);
    Transform* t = transform();
    const float r1 = Random::Range(-deviation, deviation);
    const float r2 = Random::Range(-deviation, deviation);
    const Vector3 from = t->position();
    // The scatter turns the gun itself, so the direction read below already contains it. A
    // deviation of 0.5 shifts the aim by up to 0.5 vertically and 0.25 sideways at 400 m.
    t->LookAt(from + t->forward() * 400 + t->up() * r1 + t->right() * (r2 * 0.5f));

    PlayAt(fireSoundGroup, from);
    if (fire) fire->Play();
    Vehicle::ammo -= 1;
    ++shotsFired;

    const Vector3 d = t->forward();
    RaycastHit hit;
    // A shot into the open has already cost its ammunition, but adds no spread.
    if (!ShotRaycast(from, d, hit, Physics::kInfinity, layer)) return;

    if (hit.distance > 5 && bulletTrail) {
        Transform* m = muzzle ? muzzle->transform() : t;
        if (GameObject* trail = Instantiate(bulletTrail.get(), m->position(), m->rotation())) {
            if (auto* line = trail->GetComponent<LineRenderer>()) {
                line->useWorldSpace = true;
                line->SetPositionCount(2);
                line->SetPosition(0, m->position() + m->forward() * (hit.distance * Random::Effects().value() * 0.7f));
                line->SetPosition(1, hit.point);
            }
            Destroy(trail, kTrailLifetime);
        }
    }
    deviation += recoilForce;

    GameObject* struck = hit.collider->gameObject();
    // Copied before the damage is dealt, so that the effect lookup does not depend on what the hit
    // does to the object.
    const std::string struckName = struck->name;
    if (auto* receiver = hit.collider->GetComponent<HitReceiver>()) {
        ++hits;
        // the body is asked after the shot, so the killing shot does not flash
        receiver->Hit(damage, hit.point, d * hitForce);
        // The damage message can run code that destroys this gun, and then no member may be
        // touched any more.
        if (!self) return;
        const auto* part = struck->GetComponent<BodyPart>();
        if (part && part->character && part->character->health > 0) {
            if (ShootingControl* aim = ShootingControl::Instance; aim && aim->crosshair) aim->crosshair->Hit();
        }
    }
    if (const HitEffect* e = EffectFor(struckName)) {
        if (e->vfx) {
            if (GameObject* fx = Instantiate(e->vfx.get(), hit.point, Quaternion::LookRotation(d, Vector3::up())))
                Destroy(fx, kEffectLifetime);
        }
        PlayAt(e->soundGroup, hit.point);
    }
}

} // namespace game
