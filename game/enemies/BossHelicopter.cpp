/*
 * Runs the boss as a loop of timed passes: Enter picks a gun or rocket pass, Attack or
 * RocketAttack opens fire and schedules what follows, and Leave schedules the next Enter. The
 * animator's Random01 value carries the choice from one pass to the next. FixedUpdate holds the
 * root at the pass's offset and the target's z, while ApplyDamage can cut a pass short and Die
 * ends the loop.
 */
#include "game/enemies/BossHelicopter.h"

#include "game/audio/AudioBox.h"
#include "game/enemies/BossGun.h"
#include "game/run/GameController.h"
#include "game/run/GameProfile.h"
#include "game/vehicle/HitReceiver.h"

#include "engine/ui/FloatingNumber.h"

#include <algorithm>

namespace game {

using namespace engine;

namespace {

void PlayAt(const std::string& locator, Vector3 at) {
    AudioOption o;
    o.point = at;
    AudioBox::Play(locator, o);
}

} // namespace

void BossHelicopter::Start() {
    current = this;
    baseHealth = health;
    target = GameObject::FindWithTag("Player");
    Enter();
}

bool BossHelicopter::InRocketPass() const {
    return animator && animator->GetCurrentAnimatorStateInfo(0).IsName(kRocketState);
}

// Random01 at or below 0.3 means a rocket pass, about three in ten after an ordinary Leave. Once
// the run is over nothing more is scheduled, which ends the loop.
void BossHelicopter::Enter() {
    if (GameController::isFinished || GameController::isGameover) return;
    if (!animator) return;
    if (animator->GetFloat("Random01") <= 0.3f) {
        animator->SetTrigger("EnterRocket");
        offset.x = Random::Range(-5.0f, 5.0f);
        ++rocketPasses;
    } else {
        animator->SetTrigger("EnterBack");
        offset.x = Random::Range(15.0f, 20.0f);
        if (Random::value() > 0.5f) offset.x = -offset.x;
        offset.y = Random::Range(0.0f, 1.0f);
        ++gunPasses;
    }
}

// The trigger stays held until StopFire; Leave does not release it.
void BossHelicopter::Attack() {
    if (gun) gun->isTriggered = true;
    Invoke("Leave", Random::Range(2.0f, 4.0f));
}

void BossHelicopter::RocketAttack() {
    if (rocketPs) rocketPs->Play();
    Invoke("Enter", Random::Range(3.0f, 5.0f));
    // The added 0.3 lifts the draw past Enter's rocket threshold, so a gun pass follows: 0.2
    // becomes 0.5.
    if (animator) animator->SetFloat("Random01", Random::value() + 0.3f);
}

void BossHelicopter::Leave() {
    if (animator) {
        // 0.1 lies under Enter's threshold, so the final attack returns as a rocket pass.
        animator->SetFloat("Random01", finalAttack ? 0.1f : Random::value());
        animator->SetTrigger("Leave");
    }
    Invoke("Enter", Random::Range(4.0f, 6.0f));
}

void BossHelicopter::StopFire() {
    if (rocketPs) rocketPs->Stop();
    if (gun) gun->isTriggered = false;
}

void BossHelicopter::InAttackArea() {
    if (hitReceiver) hitReceiver->lockonObject = lockonObject;
}

void BossHelicopter::OutAttackArea() {
    if (hitReceiver) hitReceiver->lockonObject = nullptr;
}

void BossHelicopter::ApplyDamage(float damage) {
    if (isDead) return;
    if (Time::time - lastDamageTime < kHitInterval) return;
    health -= damage;
    if (health <= 0) {
        if (!finalAttack) {
            // the first zero: it holds on, breaks off and comes back for a last rocket pass
            health = 1;
            finalAttack = true;
            // Without this an Enter or Leave already pending would run beside the Enter that Leave
            // schedules. finalAttack must be set before Leave reads it.
            CancelInvoke();
            Leave();
            return;
        }
        if (!InRocketPass()) {
            health = 1;
            return;
        }
        Die();
    }
    lastDamageTime = Time::time;
}

void BossHelicopter::Die() {
    // Must come before the delayed explosions are scheduled below, or it would cancel them too.
    CancelInvoke();
    StopFire();
    if (animator) animator->SetEnabled(false);
    if (rb) rb->SetIsKinematic(false);
    for (HitReceiver* r : gameObject()->GetComponentsInChildren<HitReceiver>(true)) r->lockonObject = nullptr;
    if (rb) rb->SetVelocity({0, 0, -20}); // the wreck is flung back along the road
    isDead = true;
    GameController::bossKillCount = 1;

    const int reward = GameController::gameProfile ? GameController::gameProfile->bossReward : 0;
    GameController::UI* ui = GameController::ui;
    if (const auto& look = GameController::lootNumber; look && ui && ui->contoller)
        ui::FloatingNumber::Spawn(*look, reward, ui->contoller.get(), Vector2{0, 0});
    GameController::lootG += reward;
    AudioBox::Play("ui/unlock_vehicle");

    if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->layer = 0;
    SelfExplode();
    Invoke("SelfExplode", 0.7f);
    Invoke("SelfExplode", 1.0f);
    if (audioSource) {
        audioSource->clip = powerDown;
        audioSource->loop = false;
        audioSource->Play();
    }
    Destroy(gameObject(), kWreckLifetime);
}

void BossHelicopter::SelfExplode() {
    const Vector3 at = rb ? rb->position() : transform()->position();
    if (selfExplode) Instantiate(selfExplode.get(), at + Vector3{0, 0, -4}, Quaternion::identity());
    PlayAt("far_effect/explosion/diff", at);
}

void BossHelicopter::FixedUpdate() {
    const float dt = Time::fixedDeltaTime;
    // Rotor turn per step: at 0.02 s it is 16 degrees, and after death it loses 0.1 more each
    // step, so the blades stop after about 160 steps, 3.2 s.
    const float turn = dt * 800 - speedLow;
    if (health > 0 && !isDead) {
        const float targetZ_ = target ? target->transform()->position().z : lastZ;
        transform()->SetPosition({offset.x, offset.y, targetZ_});
        const float z = transform()->position().z;
        speed = z - lastZ;
        lastZ = z;
        targetLastZ = targetZ = targetZ_;
        // speed is distance per step: 20 m/s at 0.02 s gives 0.4, so the goal is 2, approached by
        // at most 0.01 per step.
        animSpeed = Mathf::MoveTowards(animSpeed, speed * 5, 0.5f * dt);
        if (animator) animator->SetFloat("Speed", animSpeed);
        if (gunTurret && GameController::playerVehicle)
            gunTurret->LookAt(GameController::playerVehicle->transform()->position() + Vector3{0, 1, 0});
        // With a base of 100, smoke starts below 50 and fire below 20; the check on baseHealth
        // keeps the division valid.
        if (baseHealth > 0 && health / baseHealth < 0.5f) {
            if (smoke) smoke->SetActive(true);
            if (health / baseHealth < 0.2f && fire) fire->SetActive(true);
        }
    } else {
        speedLow += 5 * dt;
    }
    if (turn > 0) {
        if (bladeMain) bladeMain->Rotate(Vector3::up(), turn);
        if (bladeBack) bladeBack->Rotate(Vector3::right(), turn);
    }
}

} // namespace game
