/*
 * ShakeSystem keeps a list of enabled shakers and drives them from two frame hooks, one calling
 * Restore and the other Apply. Shake only queues an instance; Apply advances the queued instances,
 * sums their wobbles scaled by the preset's envelope, and writes the shaken pose to the transform.
 * It also records the pose before and after that write, which Restore uses to decide whether to
 * put the old one back. The two must alternate, or a shaken pose would be captured as the base.
 */
#include "engine/anim/CameraShaker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

class ShakeSystem final : public RuntimeSystem {
public:
    ShakeSystem() {
        Runtime& r = Runtime::Get();
        // off first thing in the frame, on last thing before drawing
        restoreHook_ = r.AddHook(Phase::FrameStart, [this] { Each([](CameraShaker& s) { s.Restore(); }); }, -1000);
        applyHook_ = r.AddHook(Phase::PostLateUpdate, [this] { Each([](CameraShaker& s) { s.Apply(); }); }, 1000);
    }
    ~ShakeSystem() override {
        // The hooks capture this, so they must go before the system does, unless the runtime that
        // held them has already gone.
        if (Runtime::Exists()) {
            Runtime::Get().RemoveHook(restoreHook_);
            Runtime::Get().RemoveHook(applyHook_);
        }
    }
    void Add(CameraShaker* s) { list_.emplace_back(s); }
    void Remove(CameraShaker* s) {
        // Also drops references whose shaker no longer exists; until then Each skips them.
        std::erase_if(list_, [s](const Ref<CameraShaker>& r) { return !r || r.get() == s; });
    }

private:
    template <class F>
    void Each(F fn) {
        for (size_t i = 0; i < list_.size(); ++i)
            if (CameraShaker* s = list_[i].get()) fn(*s);
    }
    std::vector<Ref<CameraShaker>> list_;
    int restoreHook_ = 0, applyHook_ = 0;
};

} // namespace

// ---- presets -------------------------------------------------------------------------

float ShakePreset::Envelope(float t) const {
    // With fadeIn 0.05, sustain 0.2 and fadeOut 0.5, t = 0.5 leaves 0.45 after the fade-in and
    // 0.25 after the sustain, giving 1 - 0.25 / 0.5 = 0.5.
    if (t < 0) return 0;
    if (t < fadeIn) return fadeIn > 0 ? t / fadeIn : 1;
    t -= fadeIn;
    // A negative sustain holds full strength for good, so the fade-out is never reached.
    if (sustain < 0 || t < sustain) return 1;
    t -= sustain;
    if (t < fadeOut) return 1 - t / fadeOut;
    return 0;
}

std::optional<ShakePreset> ShakePreset::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    ShakePreset p;
    auto num = [&](const char* key, float& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_number()) return false;
        out = it->get<float>();
        return true;
    };
    auto vec = [&](const char* key, Vector3& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_array() || it->size() != 3) return false;
        for (int i = 0; i < 3; ++i) {
            if (!(*it)[i].is_number()) return false;
            out[i] = (*it)[i].get<float>();
        }
        return true;
    };
    bool ok = num("strength", p.strength) && num("frequency", p.frequency) && num("fadeIn", p.fadeIn) &&
              num("sustain", p.sustain) && num("fadeOut", p.fadeOut) &&
              vec("positionInfluence", p.positionInfluence) && vec("rotationInfluence", p.rotationInfluence);
    if (!ok) return std::nullopt;
    // Only the fades are clamped: a negative sustain has a meaning and must survive.
    p.fadeIn = std::max(0.0f, p.fadeIn);
    p.fadeOut = std::max(0.0f, p.fadeOut);
    return p;
}

// ---- the shaker ----------------------------------------------------------------------------

void CameraShaker::OnEnable() { Runtime::Get().System<ShakeSystem>().Add(this); }

void CameraShaker::OnDisable() {
    // Must come before the removal, because afterwards the frame hook no longer reaches this
    // shaker. Queued shakes are kept and go on when it is enabled again.
    Restore();
    if (auto* s = Runtime::Get().FindSystem<ShakeSystem>()) s->Remove(this);
}

void CameraShaker::Shake(const ShakePreset& preset) {
    Instance in;
    in.preset = preset;
    // Random phases keep shakes that start together from moving in step.
    for (float& ph : in.phase) ph = Random::Effects().Range(0.0f, 2 * Mathf::PI);
    shakes_.push_back(in);
}

void CameraShaker::ShakeAll(const ShakePreset& preset) {
    for (CameraShaker* s : FindObjectsOfType<CameraShaker>()) s->Shake(preset);
}

void CameraShaker::StopAll() {
    shakes_.clear();
    // The transform is left alone here; if an offset is on it, applied_ is still set and the next
    // Restore takes it off.
    posOffset_ = rotOffset_ = {};
}

void CameraShaker::Apply() {
    const float dt = useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
    posOffset_ = rotOffset_ = {};
    for (Instance& in : shakes_) {
        in.time += dt;
        const ShakePreset& p = in.preset;
        float k = p.Envelope(in.time) * p.strength;
        float w = 2 * Mathf::PI * p.frequency * in.time;
        // two sines per axis at unrelated rates give an even, non-repeating wobble
        auto wobble = [&](int axis) {
            // The weights add up to 1, so the wobble stays within -1..1 and the influence is a
            // true maximum. Axis 4 takes its second phase from slot (4 + 3) % 6 = 1.
            return 0.6f * std::sin(w + in.phase[axis]) + 0.4f * std::sin(w * 1.73f + in.phase[(axis + 3) % 6]);
        };
        for (int a = 0; a < 3; ++a) {
            posOffset_[a] += wobble(a) * p.positionInfluence[a] * k;
            rotOffset_[a] += wobble(a + 3) * p.rotationInfluence[a] * k;
        }
    }
    // An endless shake has an infinite duration, so it is never erased here.
    std::erase_if(shakes_, [](const Instance& in) { return in.time >= in.preset.Duration(); });
    if (posOffset_ == Vector3{} && rotOffset_ == Vector3{}) return;
    Transform* t = transform();
    // The base must be read before the write below. The offset is rotated by it, so the shake runs
    // along the camera's own axes.
    basePosition_ = t->localPosition();
    baseRotation_ = t->localRotation();
    t->SetLocalPositionAndRotation(basePosition_ + baseRotation_ * posOffset_,
                                   baseRotation_ * Quaternion::Euler(rotOffset_));
    // Read back from the transform, so that the exact comparison in Restore is made against the
    // values it really holds.
    appliedPosition_ = t->localPosition();
    appliedRotation_ = t->localRotation();
    applied_ = true;
}

void CameraShaker::Restore() {
    if (!applied_) return;
    applied_ = false;
    Transform* t = transform();
    // someone placed the camera after the shake went on: their pose is the real one.
    // (The local pose is compared, not the version: a moving parent is no reason.)
    if (t->localPosition() != appliedPosition_ || t->localRotation() != appliedRotation_) return;
    t->SetLocalPositionAndRotation(basePosition_, baseRotation_);
}

} // namespace engine
