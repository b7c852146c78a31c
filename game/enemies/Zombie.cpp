/*
 * Runs one enemy as a state machine. Ready and Attack follow the trigger flag; Crouch turns into
 * Jump after a delay; Jump becomes Hang on touching the vehicle, or Ready again on touching
 * something else. Contact callbacks mostly just set flags, which Update acts on in the next frame,
 * while FixedUpdate handles facing and animator blending. Health, death and body movement belong
 * to `character`; CharacterDead ends the attacks, settles whether the kill counts and removes this
 * behaviour.
 */
#include "game/enemies/Zombie.h"

#include "game/audio/AudioBox.h"
#include "game/run/GameController.h"
#include "game/vehicle/Vehicle.h"

#include "engine/physics/Collision.h"
#include "engine/physics/VehicleController.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/effects/ParticleSystem.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace game {

using namespace engine;

namespace {

Rigidbody* VehicleBody() {
    VehicleController* c = Vehicle::controller.get();
    return c ? c->rigidbody() : nullptr;
}

// A missing source or clip means silence, so callers may pass null.
void PlayOn(AudioSource* source, const char* locator) {
    if (!source) return;
    if (auto clip = AudioBox::AudioClip(locator)) source->PlayOneShot(clip);
}

/// weight change of an animator layer per second: a full blend takes 0.2 s
constexpr float kBlendRate = 5;

} // namespace

// ---------------------------------------------------------------- animator values

Animator* Zombie::Anim() const { return character ? character->animator.get() : nullptr; }

void Zombie::SetRandom01(float v) {
    random01_ = v;
    if (Animator* a = Anim()) a->SetFloat("Random01", v);
}
void Zombie::SetSpeed(float v) {
    speed_ = v;
    if (Animator* a = Anim()) a->SetFloat("Speed", v);
}
void Zombie::SetPlayerPivot(float v) {
    playerPivot_ = v;
    if (Animator* a = Anim()) a->SetFloat("PlayerPivot", v);
}
// Layer 1 carries the attack pose and layer 2 the hang pose; an animator with fewer layers is left
// alone. The field is stored regardless, as FixedUpdate continues the blend from it.
void Zombie::SetAttackLayerWeight(float v) {
    attackLayerWeight_ = v;
    if (Animator* a = Anim(); a && a->layerCount() > 1) a->SetLayerWeight(1, v);
}
void Zombie::SetHangLayerWeight(float v) {
    hangLayerWeight_ = v;
    if (Animator* a = Anim(); a && a->layerCount() > 2) a->SetLayerWeight(2, v);
}

// ---------------------------------------------------------------- rules in numbers

int Zombie::AttackDamage(float powerRatio) {
    // a hair below the whole number first, so that 1.2 × 15 in floats stays 18
    return static_cast<int>(std::ceil(static_cast<double>(powerRatio) * 15 - 1e-4));
}

// A length of 4 at a ratio of 1.25 gives 5; 3 at a ratio of 3 gives 9, cut to 6. The result is at
// least 1, which leaves 0 free to mean a zombie that does not jump.
float Zombie::JumpLengthFor(float length, float powerRatio) { return std::clamp(length * powerRatio, 1.0f, 6.0f); }

// ---------------------------------------------------------------- start

void Zombie::RemoveUnkept(Ref<GameObject>& object, float chance, const char* what) {
    // the draw is made either way, so a template without the object keeps the sequence
    float u = Random::value();
    if (!object) {
        // a template without it plays on without it; one line per template is enough
        static std::set<std::string> warned;
        std::string key = gameObject()->name + "/" + what;
        if (warned.insert(key).second) Log::Warning("Zombie '{}' carries no {}; it starts without one", gameObject()->name, what);
        return;
    }
    // With a chance of 0.25, a draw of 0.4 removes the object and a draw of 0.1 keeps it. It is
    // switched off first so that it stops acting at once, and the reference is cleared so that
    // later tests such as `if (vomit)` skip it.
    if (chance < u) {
        object->SetActive(false);
        Destroy(object.get());
        object = nullptr;
    }
}

// Six random draws are made in a fixed order: speed, mirror, multiplier, bomb, jump, vomit. None
// depends on the animator or the objects being there, so a missing part does not shift the later
// draws. Moving one changes every result after it for the same random sequence.
void Zombie::Start() {
    const GameProfile* profile = GameController::gameProfile;
    const float ratio = GameController::zombiePowerRatio;
    SetSpeed(Random::Range(profile ? profile->minSpeed : 1.0f, 4.0f));
    const bool mirror = Random::value() > 0.5f;
    const float multiplier = Random::value() * 0.5f + 1;
    if (Animator* a = Anim()) {
        a->SetBool("Mirror", mirror);
        a->SetFloat("Multiplier", multiplier);
    }
    if (character) character->health += ratio * 10;
    if (Animator* a = Anim()) a->Play("Selector");

    RemoveUnkept(bomb, bombChance, "bomb");
    float u = Random::value();
    // A failed draw sets 0, which turns JumpStep off for good.
    jumpLength = jumpChance < u ? 0 : JumpLengthFor(jumpLength, ratio);
    RemoveUnkept(vomit, vomitChance, "vomit");

    if (character && character->audioSource) {
        AudioSource* s = character->audioSource.get();
        s->clip = AudioBox::AudioClip("effect/zombie/diff");
        s->Play();
    }
}

// ---------------------------------------------------------------- each frame

void Zombie::Update() {
    if (!character) return;
    Vehicle* vehicle = GameController::playerVehicle.get();
    Rigidbody* body = VehicleBody();
    Transform* self = transform();

    // Measured along z alone. This removes the object directly, without going through
    // character->Dead().
    if (vehicle && vehicle->transform()->position().z - self->position().z > kLeftBehind) Destroy(gameObject());

    // Run over: in contact, with the vehicle's body more than 0.5 above the zombie's own position.
    // A body at 1.2 over a zombie at 0.4 kills it. HangStep lifts a clinger to the body's height
    // so that this test does not catch it.
    if (body && playerCollisionEntered && body->position().y - self->position().y > 0.5f) character->Dead();
    // Tested after the line above, so that a death there also ends this frame's work.
    if (character->isDead) return;

    // The state and the repeating call change together: the first blow lands 0.3 s after the
    // vehicle comes into reach, then one each second. Without the cancel, blows would go on after
    // it has left.
    if (state == State::Attack && !playerTriggerEntered) {
        state = State::Ready;
        CancelInvoke("AttackPlayer");
    } else if (state == State::Ready && playerTriggerEntered) {
        state = State::Attack;
        InvokeRepeating("AttackPlayer", 0.3f, 1);
    }

    // Both steps use the vehicle's body unchecked, so they may run only when there is one.
    if (body) {
        JumpStep();
        HangStep();
    }

    // The gap is signed, so it also holds for a zombie already behind the vehicle. vomitCount
    // limits this to once per zombie.
    if (vomit && vomitCount == 0 && vehicle &&
        self->position().z - vehicle->transform()->position().z <= kVomitDistance) {
        ++vomitCount;
        for (auto* ps : vomit->GetComponentsInChildren<ParticleSystem>()) ps->Play();
        if (Animator* a = Anim()) a->SetTrigger("Vomit");
        PlayOn(character->audioSource.get(), "effect/zombie_vomit/diff");
    }
}

void Zombie::JumpStep() {
    // jumpCount is never reset here, so a zombie gets one jump in its life.
    if (jumpLength <= 0 || jumpCount != 0 || state == State::Jump || state == State::Hang) return;
    Rigidbody* body = VehicleBody();
    // Aims where the vehicle will be in 0.7 s: at z 100 and 20 units per second, the target is z
    // 114. The clamp to 50 keeps the lead within 35. It is worked out anew on each call, so the
    // leap uses the aim of the moment, not that of the crouch.
    Vector3 v = Vector3::ClampMagnitude(body->velocity(), 50);
    Vector3 target = body->position() + v * 0.7f;
    Vector3 at = transform()->position();
    if (state != State::Crouch) {
        // With a jumpLength of 4, the crouch starts once the zombie is no more than 8 ahead of the
        // target point.
        if (at.z - target.z > 2 * jumpLength) return;
        character->Crouch();
        state = State::Crouch;
        // The crouch lasts between 0.3 and 1.3 s, so a group does not leap in unison.
        jumpAt = Time::time + 0.3f + Random::value();
    }
    if (state == State::Crouch && Time::time >= jumpAt) {
        // jumpLength serves twice: as the range above and as the extra height here.
        character->JumpStart(target - at + Vector3{0, jumpLength, 0});
        state = State::Jump;
        ++jumpCount;
    }
}

void Zombie::HangStep() {
    if (character->isDead || state != State::Jump || !playerCollisionEntered) return;
    Rigidbody* body = VehicleBody();
    // Guards the one-time setup, so a zombie gets a single joint and a single series of blows from
    // clinging.
    if (!hangJoint) {
        gameObject()->layer = kHangLayer;
        if (Animator* a = Anim()) a->applyRootMotion = false;
        SpringJoint* j = gameObject()->AddComponent<SpringJoint>();
        j->connectedBody = body;
        j->spring = 8000;
        j->damper = 5;
        // Beyond either limit the joint gives way, and OnJointBreak turns that into the zombie's
        // death.
        j->breakForce = 1000;
        j->breakTorque = 500;
        hangJoint = j;
        // Matching the vehicle's speed keeps the new spring from starting under a large speed
        // difference, which could break it straight away.
        if (character->rb) character->rb->SetVelocity(body->velocity());
        Vector3 p = transform()->position();
        if (p.y < body->position().y) transform()->SetPosition({p.x, body->position().y, p.z});
        // A clinger strikes every 2 s, half as often as one attacking from the ground.
        // CharacterDead cancels the series.
        InvokeRepeating("AttackPlayer", 2, 2);
        ++clungCount;
    }
    state = State::Hang;
}

// ---------------------------------------------------------------- each physics step

void Zombie::FixedUpdate() {
    if (!character || character->isDead) return;
    Rigidbody* body = VehicleBody();
    if (!body) return;
    Vector3 target = body->position();
    Vector3 at = transform()->position();
    // Signed sideways offset: positive when the zombie is at a larger x than the vehicle.
    SetPlayerPivot(at.x - target.x);

    if (Animator* a = Anim()) {
        Transform* t = a->transform();
        if (state != State::Jump && state != State::Hang) {
            // On the ground it looks at a point at its own height, so the model stays upright.
            // Within 0.5 along z the facing is left as it was. In the air or clinging, it looks
            // straight at the body.
            if (std::abs(at.z - target.z) > 0.5f) t->LookAt({target.x, t->position().y, target.z});
        } else {
            t->LookAt(target);
        }
    }
    // With a step of 0.02 s the weights move by 0.1, so a full blend takes ten steps.
    const float step = kBlendRate * Time::fixedDeltaTime;
    SetHangLayerWeight(Mathf::MoveTowards(hangLayerWeight_, state == State::Hang ? 1.0f : 0.0f, step));
    SetAttackLayerWeight(Mathf::MoveTowards(attackLayerWeight_, state == State::Attack ? 1.0f : 0.0f, step));
}

// ---------------------------------------------------------------- contacts

void Zombie::OnCollisionEnter(const Collision& c) {
    if (!c.gameObject) return;
    // This flag is also read by ZombieBomb, which goes off on it.
    if (c.gameObject->layer == kVehicleLayer) playerCollisionEntered = true;
    else if (state == State::Jump) state = State::Ready; // landed beside the vehicle
}

void Zombie::OnCollisionExit(const Collision& c) {
    if (c.gameObject && c.gameObject->layer == kVehicleLayer) playerCollisionEntered = false;
}

void Zombie::OnTriggerEnter(Collider* other) {
    if (other && other->gameObject()->layer == kVehicleLayer) playerTriggerEntered = true;
}

void Zombie::OnTriggerExit(Collider* other) {
    if (other && other->gameObject()->layer == kVehicleLayer) playerTriggerEntered = false;
}

void Zombie::OnJointBreak(float) {
    if (character) character->Dead();
}

// ---------------------------------------------------------------- attack and death

void Zombie::AttackPlayer() {
    Vector3 at = transform()->position();
    AudioOption o;
    o.point = at;
    AudioBox::Play("effect/impact_metal", o);
    if (character) PlayOn(character->audioSource.get(), "effect/zombie_attack/diff");
    const int damage = AttackDamage(GameController::zombiePowerRatio);
    // At least 1 is counted per blow, while ApplyDamage gets the unraised figure: at a ratio of 0
    // that is 1 against 0. After the finish, blows are no longer counted but are still passed on.
    if (!GameController::isFinished) Vehicle::damageByAttack += static_cast<float>(std::max(1, damage));
    Vehicle::ApplyDamage(static_cast<float>(damage), at + Vector3{0, 1, 0});
}

void Zombie::CharacterDead(bool) {
    AudioSource* voice = character ? character->audioSource.get() : nullptr;
    // Stopped before the hurt sound starts, so that the stop cannot cut it off.
    if (voice) voice->Stop();
    PlayOn(voice, "effect/zombie_hurt/diff");
    CancelInvoke("AttackPlayer");
    if (vomit)
        for (auto* ps : vomit->GetComponentsInChildren<ParticleSystem>()) ps->Stop();
    // a clinger's remains go off the vehicle rather than riding on it
    if (state == State::Hang && character) character->ThrowOff(ThrowOffVelocity());

    // the pay was reckoned when the run ended: a body that falls after it earns nothing
    bool counts = !GameController::isFinished && !GameController::isGameover;
    // A death with deadCase 1 counts only within 10 units of the vehicle, and not at all when
    // there is no vehicle body.
    if (counts && character && character->deadCase == 1) {
        Rigidbody* body = VehicleBody();
        counts = body && Vector3::Distance(transform()->position(), body->position()) < 10;
    }
    if (counts) CountKill();
    // Removes only this behaviour; the object and its character stay behind as the corpse.
    Destroy(this);
}

Vector3 Zombie::ThrowOffVelocity() const {
    Rigidbody* body = VehicleBody();
    if (!body) return {};
    // The vehicle's right is flattened to the ground plane, so a tilted vehicle still throws
    // level. The dot product picks the side: a zombie 1 unit to the left gives -1 and flies left,
    // and one exactly in the middle goes right. The vehicle's velocity is added so that the throw
    // is relative to the moving vehicle.
    Vector3 right = body->transform()->rotation() * Vector3::right();
    right = Vector3{right.x, 0, right.z}.normalized();
    float side = Vector3::Dot(transform()->position() - body->position(), right) < 0 ? -1.0f : 1.0f;
    return body->velocity() + right * (side * kThrowSide) + Vector3::up() * kThrowUp;
}

void Zombie::CountKill() {
    // Counted before the checks below, so a kill registers even when no reward number can be
    // shown.
    GameController::killCount += 1;
    const GameProfile* profile = GameController::gameProfile;
    const auto& look = GameController::killLootNumber;
    GameController::UI* ui = GameController::ui;
    Camera* cam = Camera::main();
    if (!profile || !look || !ui || !ui->contoller || !cam) return;
    Vector3 s = cam->WorldToScreenPoint(transform()->position() + Vector3{0, 1, 0});
    float f = 1;
    if (ui->canvas)
        if (auto* canvas = ui->canvas->GetComponent<ui::Canvas>()) f = canvas->scaleFactor();
    // Written this way round to catch NaN as well as zero and negative values, since f is a
    // divisor below.
    if (!(f > 0)) f = 1;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Turns screen pixels into canvas units measured from the centre: at x 1200 on a screen 1920
    // wide with a scale of 2, 600 - 480 gives 120.
    Vector2 anchored{s.x / f - w / f * 0.5f, s.y / f - h / f * 0.5f};
    ui::FloatingNumber::Spawn(*look, profile->killReward, ui->contoller.get(), anchored);
}

} // namespace game
