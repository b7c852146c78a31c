/*
 * Reacts to the moments at which road hazards act: the bomb polls its zombie every frame, while
 * the others wait for trigger, particle, collision or joint callbacks. The bomb, the mine and the
 * deployer set a private flag before they act, so a second contact cannot fire them again; the
 * vomit has no such flag and hurts on every accepted report. Damage is scaled by HazardDamage,
 * applied to the vehicle, and tallied as the drop in Vehicle::health.
 */
#include "game/enemies/Hazards.h"

#include "game/audio/AudioBox.h"
#include "game/enemies/Character.h"
#include "game/enemies/HazardTally.h"
#include "game/enemies/Zombie.h"
#include "game/run/GameController.h"
#include "game/vehicle/Vehicle.h"

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"

#include <cmath>

namespace game {

using namespace engine;

namespace {

void PlayAt(const char* locator, Vector3 at) {
    AudioOption o;
    o.point = at;
    AudioBox::Play(locator, o);
}

// Null while there is no vehicle controller; callers then skip the push but still deal the damage.
Rigidbody* VehicleBody() { return Vehicle::controller ? Vehicle::controller->rigidbody() : nullptr; }

/// the vehicle's loss from one hit, for the tally
float Hurt(float damage, Vector3 at) {
    const float before = Vehicle::health;
    Vehicle::ApplyDamage(damage, at);
    return before - Vehicle::health;
}

} // namespace

Vector3 HazardTorque() {
    auto draw = [] { return static_cast<float>(Random::Range(-30000, 30000)); };
    // The draws are made one after another in a fixed order, so the same random sequence gives the
    // same torque.
    const float x = draw(), y = draw(), z = draw();
    return {x, y, z};
}

// A base of 30 at a ratio of 1.25 gives 37.5, which becomes 38.
int HazardDamage(float base) { return static_cast<int>(std::ceil(GameController::zombiePowerRatio * base)); }

// ---------------------------------------------------------------- bomb

void ZombieBomb::Start() {
    zombie = GetComponentInParent<Zombie>();
    if (zombie) character_ = zombie->character;
}

void ZombieBomb::Update() {
    if (done_) return;
    // Once the zombie reference is empty, the last known character_ is kept, so the death check
    // below still works after the zombie's behaviour has removed itself.
    if (zombie) {
        touching_ = zombie->playerCollisionEntered;
        character_ = zombie->character;
    }
    if (touching_) {
        // Read before explode(), which destroys this object.
        const Vector3 at = transform()->position();
        explode();
        HazardTally::bomb += Hurt(static_cast<float>(HazardDamage(kTouchDamage)), at);
        if (Rigidbody* body = VehicleBody()) body->AddTorque(HazardTorque());
        return;
    }
    if (character_ && character_->isDead) explode();
}

void ZombieBomb::explode() {
    if (done_) return;
    // Set before Dead() is called below, so a call that comes back into explode() meanwhile
    // returns at once.
    done_ = true;
    ++HazardTally::bombs;
    const Vector3 at = transform()->position();
    if (explodeFx) Instantiate(explodeFx.get(), at, Quaternion::identity());
    Destroy(gameObject());
    PlayAt("effect/explosion_body", at);
    Character* body = character_.get();
    // A bomb without a carrier still shows its effect, sounds and is counted; only the corpse
    // handling is skipped.
    if (!body) return;
    body->Dead();
    // the blast throws the corpse backward
    if (body->animator)
        if (Transform* chest = body->animator->GetBoneTransform(HumanBodyBones::Chest))
            if (auto* rb = chest->gameObject()->GetComponent<Rigidbody>())
                rb->AddForce(body->transform()->forward() * -kCorpsePush);
}

// ---------------------------------------------------------------- mine

void ZombieLandmine::Start() {
    // Half a second up and half a second back, repeated without end, so the tween has to be killed
    // explicitly when the mine goes.
    Tween::Scale(transform(), 1.1f, 0.5f)->SetLoops(-1, LoopType::Yoyo);
}

void ZombieLandmine::OnTriggerEnter(Collider* other) {
    if (done_ || !other) return;
    const int layer = other->gameObject()->layer;
    // Whichever of the two layers sets it off, the damage and the throw go to the vehicle, not to
    // the object that entered.
    if (layer != Vehicle::kPlayerLayer && layer != 6) return;
    done_ = true;
    ++HazardTally::mines;
    const Vector3 at = transform()->position();
    if (explodeFx) Instantiate(explodeFx.get(), at, Quaternion::identity());
    Tween::Kill(transform());
    Destroy(gameObject());
    HazardTally::mine += Hurt(static_cast<float>(HazardDamage(kDamage)), at);
    if (Rigidbody* body = VehicleBody()) {
        body->AddForce({0, kThrow, 0});
        body->AddTorque(HazardTorque());
    }
    PlayAt("effect/explosion_body", at);
}

// Covers a mine that is removed without having gone off.
void ZombieLandmine::OnDestroy() { Tween::Kill(transform()); }

// ---------------------------------------------------------------- vomit

void Vomit::Start() {
    if (jaw) jaw->SetLocalScale({2, 2, 2});
}

void Vomit::OnParticleCollision(GameObject* other) {
    if (!other || !other->CompareTag("Player")) return;
    PlayAt("far_effect/splat", ps ? ps->transform()->position() : transform()->position());
    const float before = Vehicle::health;
    Vehicle::ApplyDamage(static_cast<float>(HazardDamage(static_cast<float>(damage))));
    HazardTally::vomit += before - Vehicle::health;
    ++HazardTally::vomits;
}

// ---------------------------------------------------------------- deploy

void CollisionDeploy::OnCollisionEnter(const Collision& collision) {
    if (spent_ || !collision.gameObject) return;
    if ((collisionLayer & (1 << collision.gameObject->layer)) == 0) return;
    // The first matching collision uses up the only attempt, whatever the draw: with a chance of
    // 0.3, a draw of 0.5 spawns nothing and the behaviour still goes. Destroy(this) removes just
    // this component and leaves its object in place.
    spent_ = true;
    if (Random::value() <= chance && deployObject) {
        Log::Info("deployObject");
        Instantiate(deployObject.get(), transform()->position(), Quaternion::identity());
    }
    Destroy(this);
}

// ---------------------------------------------------------------- tree

void Tree::OnJointBreak(float /*breakForce*/) { Destroy(gameObject(), kLooseLifetime); }

} // namespace game
