/*
 * Small independent behaviours that read the run's state or a referenced component and adjust one
 * property of their object. References are fetched or checked before use, and where one is missing
 * the target is left as it was. The physics-related and mirrored values are updated in
 * FixedUpdate, the clean-up and the flicker once per frame.
 */
#include "game/front/dressing/SceneDressing.h"

#include "game/run/GameController.h"
#include "game/vehicle/Vehicle.h"

#include "engine/anim/targets/TweenTargets.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"
#include "engine/render/Renderer.h"
#include "engine/render/effects/ParticleSystem.h"

#include <algorithm>

namespace game {

using namespace engine;

// ---- AutoDestroy ----

void AutoDestroy::Awake() {
    // Decided once, and nothing here switches it on again, so the player's vehicle has to exist
    // before this object is created.
    if (!GameController::playerVehicle) SetEnabled(false);
}

void AutoDestroy::Update() {
    VehicleController* c = Vehicle::controller.get();
    if (!c) return;
    // Measured along z alone. With a visibility of 100 and a buffer of 20, an object at z = 300
    // goes once the vehicle is past 420.
    const float behind = c->transform()->position().z - transform()->position().z;
    if (behind > GameController::visibility + static_cast<float>(GameController::deadLineBuffer))
        Destroy(gameObject());
}

// ---- FlashMaterial ----

void FlashMaterial::Start() {
    auto* r = GetComponent<Renderer>();
    std::shared_ptr<Material> m = r ? r->material() : nullptr;
    if (!m) return;
    m->EnableKeyword("_EMISSION");
    // The default 100 passes of 0.5 s last 50 seconds.
    TweenTargets::MaterialColor(r, m.get(), "_EmissionColor", color, duration)->SetLoops(loops, loopType);
}

// ---- ParticleSystemListFlicker ----

void ParticleSystemListFlicker::Reset() {
    smoothQueue.clear();
    head_ = 0;
    lastSum = 0;
}

void ParticleSystemListFlicker::Start() {
    Reset();
    smoothQueue.reserve(static_cast<size_t>(std::max(1, smoothing)));
}

void ParticleSystemListFlicker::Update() {
    // At least one slot even when smoothing is 0 or negative, so the modulo and the division below
    // never meet an empty queue.
    const size_t room = static_cast<size_t>(std::max(1, smoothing));
    // Drawn from the effects generator: a draw per frame from the gameplay one would make a seeded
    // run depend on the frame rate.
    const float r = Random::Effects().Range(1.0f, factor);
    if (smoothQueue.size() < room) {
        smoothQueue.push_back(r);
    } else {
        // the oldest draw leaves, the new one takes its slot
        smoothQueue[head_] = r;
        // With five slots the head runs 0 to 4 and back to 0. It stays 0 while the queue fills,
        // where the oldest draw lies.
        head_ = (head_ + 1) % smoothQueue.size();
    }
    // summed afresh rather than kept by adding and taking away, so that rounding never
    // drifts the average out of [1, factor] over a long night
    lastSum = 0;
    for (float v : smoothQueue) lastSum += v;
    intensity_ = lastSum / static_cast<float>(smoothQueue.size());
    if (ParticleSystem* p = particle.get()) p->lights.intensityMultiplier = intensity_;
}

// ---- RigidbodyHelper ----

void RigidbodyHelper::Start() { rb = GetComponent<Rigidbody>(); }

void RigidbodyHelper::FixedUpdate() {
    Rigidbody* body = rb.get();
    Vehicle* v = GameController::playerVehicle.get();
    if (!body || !v) return;
    const bool frozen = transform()->position().z - v->transform()->position().z > kFreezeAhead;
    // Acts only when the 5 m line is crossed, so the body is not woken again at each physics step.
    if (body->isKinematic() == frozen) return;
    body->SetIsKinematic(frozen);
    if (!frozen) body->WakeUp();
}

// ---- TextSync ----

void TextSync::Start() { thisText = GetComponent<ui::Text>(); }

void TextSync::FixedUpdate() {
    ui::Text* own = thisText.get();
    const ui::Text* target = targetText.get();
    if (!own || !target) return;
    // assigned only when it differs: an equal text must not be laid out again
    if (own->text != target->text) own->text = target->text;
}

// ---- VehicleContinuousTrack ----

void VehicleContinuousTrack::FixedUpdate() {
    VehicleController* c = vc.get();
    // Without throttle the tracks keep their last offset; computing it would give 0 and make them
    // jump back.
    if (!c || c->throttleInput == 0) return;
    const Vector2 offset{0, Time::time * c->throttleInput * 10};
    for (Renderer* r : {rendLeft.get(), rendRight.get()})
        if (r)
            if (auto m = r->material()) m->SetTextureOffset("_MainTex", offset);
}

} // namespace game
