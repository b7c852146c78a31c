#include "game/enemies/Character.h"

#include "game/audio/AudioBox.h"
#include "game/run/GameController.h"
#include "game/vehicle/HitReceiver.h"
#include "game/vehicle/Vehicle.h"

#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"

namespace game {

using namespace engine;

namespace {
void PlayAt(const char* locator, Vector3 at) {
    AudioOption o;
    o.point = at;
    AudioBox::Play(locator, o);
}
} // namespace

void Character::Awake() {
    // Root motion walks the body through its velocity rather than by moving the object,
    // so that the root body keeps falling, sliding and colliding as a body does.
    if (animator && rb) {
        Ref<Character> self(this);
        animator->onAnimatorMove = [self](Vector3 deltaPosition, Quaternion deltaRotation) {
            if (!self || !self->rb) return;
            float dt = Time::deltaTime > 0 ? Time::deltaTime : Time::fixedDeltaTime;
            Vector3 v = self->rb->velocity();
            self->rb->SetVelocity({deltaPosition.x / dt, v.y, deltaPosition.z / dt});
            Transform* t = self->animator->transform();
            t->SetRotation(deltaRotation * t->rotation());
        };
    }
}

void Character::Start() {
    if (animator) animator->SetFloat("Random01", Random::value());
}

bool Character::LeftBehind() const {
    Vehicle* vehicle = GameController::playerVehicle.get();
    if (!vehicle) return false;
    const float z = vehicle->transform()->position().z - kLeftBehind;
    bool any = false;
    for (auto& part : bodyPartList) {
        if (!part) continue;
        if (part->transform()->position().z >= z) return false;
        any = true;
    }
    return any;
}

void Character::FixedUpdate() {
    if (!isDead) return;
    if (LeftBehind()) {
        Destroy(gameObject());
        return;
    }
    if (lettingGo_ && ClearOfVehicle()) {
        lettingGo_ = false;
        for (auto& part : bodyPartList)
            if (part) part->gameObject()->layer = kDeadLayer;
    }
    // A ragdoll's limbs tremble on their joints long after the body has come to rest,
    // which would keep it awake (and simulated) for good: once it is still, it sleeps
    // where it lies until something strikes it. Still is either every part slow for a
    // while, or no part having got anywhere over a while (trembling goes nowhere).
    bool awake = false, still = true;
    for (auto& part : bodyPartList) {
        Rigidbody* r = part ? part->rb.get() : nullptr;
        if (!r || r->isKinematic() || r->IsSleeping()) continue;
        awake = true;
        if (r->velocity().sqrMagnitude() > kRestSpeed * kRestSpeed ||
            r->angularVelocity().sqrMagnitude() > kRestTurn * kRestTurn)
            still = false;
    }
    stillFor_ = awake && still ? stillFor_ + Time::fixedDeltaTime : 0;
    bool settled = stillFor_ >= kSettleTime;
    if (!awake) {
        driftFrom_.clear();
        driftFor_ = 0;
    } else if (!settled) {
        if (driftFrom_.size() != bodyPartList.size()) {
            // a window starts: where each part lies now
            driftFrom_.assign(bodyPartList.size(), Vector3{});
            for (size_t i = 0; i < bodyPartList.size(); ++i)
                if (Rigidbody* r = bodyPartList[i] ? bodyPartList[i]->rb.get() : nullptr) driftFrom_[i] = r->position();
            driftFor_ = 0;
        } else if ((driftFor_ += Time::fixedDeltaTime) >= kSettleTime) {
            bool stayed = true;
            for (size_t i = 0; i < bodyPartList.size() && stayed; ++i) {
                Rigidbody* r = bodyPartList[i] ? bodyPartList[i]->rb.get() : nullptr;
                if (r && !r->isKinematic() && !r->IsSleeping() &&
                    (r->position() - driftFrom_[i]).sqrMagnitude() > kRestDrift * kRestDrift)
                    stayed = false;
            }
            settled = stayed;
            driftFrom_.clear(); // the next window starts at the next step
        }
    }
    if (!settled) return;
    stillFor_ = 0;
    driftFrom_.clear();
    driftFor_ = 0;
    for (auto& part : bodyPartList)
        if (Rigidbody* r = part ? part->rb.get() : nullptr; r && !r->isKinematic()) r->Sleep();
}

void Character::SetIsJump(bool on) {
    isJump_ = on;
    if (animator) animator->SetBool("IsJump", on);
}

void Character::SetIsCrouch(bool on) {
    isCrouch_ = on;
    if (animator) animator->SetBool("IsCrouch", on);
}

void Character::ApplyDamage(float damage) {
    health -= damage;
    if (health <= 0) Dead();
}

void Character::Crouch() {
    SetIsCrouch(true);
    if (animator) animator->SetTrigger("Crouch");
}

Vector3 Character::LimitJump(Vector3 v) {
    float length = v.magnitude();
    if (!(length > kMaxJumpSpeed)) return v;
    float scale = length / kMaxJumpSpeed;
    return {v.x / scale, kCutJumpUp, v.z / scale};
}

void Character::JumpStart(Vector3 velocity) {
    SetIsJump(true);
    if (animator) animator->applyRootMotion = false;
    if (rb) rb->SetVelocity(LimitJump(velocity));
    if (animator) animator->SetTrigger("Jump");
}

void Character::JumpEnd() {
    SetIsJump(false);
    if (animator) animator->applyRootMotion = true;
}

void Character::OnCollisionEnter(const Collision& collision) {
    if (isDead) return;
    if (!IsJump()) {
        if (collision.relativeVelocity.magnitude() > forceToDead) {
            deadCase = 1;
            PlayAt("effect/body_crash", transform()->position());
            Dead();
        }
        return;
    }
    if (collision.gameObject && collision.gameObject->layer == kGroundLayer) JumpEnd();
}

void Character::Dead() {
    if (isDead) return;
    isDead = true;

    if (animator) {
        animator->SetEnabled(false);
        Destroy(animator.get(), 0.2f);
    }
    for (Joint* j : gameObject()->GetComponents<Joint>()) Destroy(j);
    if (rb) Destroy(rb.get());
    if (col) Destroy(col.get());

    // a body blown apart makes no ragdoll (see Explode)
    for (auto& part : bodyPartList) {
        if (!part || blownApart_) continue;
        if (part->col) part->col->SetIsTrigger(false);
        if (part->rb) part->rb->SetIsKinematic(false);
        part->gameObject()->layer = kDeadLayer;
    }

    for (HitReceiver* r : gameObject()->GetComponentsInChildren<HitReceiver>(true)) r->lockonObject = nullptr;

    SendMessage("CharacterDead", false);
}

void Character::ThrowOff(Vector3 velocity) {
    if (!isDead || blownApart_ || !velocity.IsFinite()) return;
    // Bones that were kinematic start at rest: a body riding the vehicle would stop dead
    // in the air, land on the roof or bonnet as the vehicle drives on under it, and ride
    // there or be struck. Instead the remains keep going as they were carried, and the
    // vehicle cannot hold or shove them until they have left it.
    for (auto& part : bodyPartList) {
        if (!part) continue;
        if (part->rb) {
            part->rb->SetVelocity(velocity);
            part->rb->SetAngularVelocity({});
        }
        part->gameObject()->layer = kClingLayer;
    }
    lettingGo_ = true;
}

bool Character::ClearOfVehicle() const {
    // what the dead meet and a clinging body passes through: the vehicle's colliders
    const int vehicle = static_cast<int>(Physics::CollisionMask(kDeadLayer) & ~Physics::CollisionMask(kClingLayer));
    if (vehicle == 0) return true;
    constexpr float kMargin = 0.1f;
    for (auto& part : bodyPartList) {
        Collider* c = part ? part->col.get() : nullptr;
        if (!c || !c->enabled()) continue;
        Bounds b = c->bounds();
        if (!Physics::OverlapBox(b.center, b.extents + Vector3::one() * kMargin, Quaternion::identity(), vehicle,
                                 QueryTriggerInteraction::Ignore)
                 .empty())
            return false;
    }
    return true;
}

void Character::Explode() {
    Vector3 at = transform()->position();
    if (bodyExplode) Instantiate(bodyExplode.get(), at + Vector3{0, 1, 0}, Quaternion::identity());
    PlayAt("effect/explosion_body", at);
    // The body goes whole at the end of the frame. Turning its bones into a ragdoll first
    // would rebuild each bone's physics body twice for a figure nobody sees again (a
    // volley blows up a dozen in one frame); instead the object leaves the world at once,
    // after its death was told, so that nothing later in this frame (a second blast, a
    // bullet, a trigger) meets what is left of it.
    if (!isDead) blownApart_ = true;
    Dead();
    gameObject()->SetActive(false);
    Destroy(gameObject());
}

} // namespace game
