#pragma once
// The runtime's tween manager: holds every running tween and advances them from
// the frame hooks (Normal and Unscaled in Phase::Animation, Fixed in
// Phase::FixedStep). Reached through Runtime::Get().System<TweenManager>(); the
// static calls on Tween are the usual way in.

#include "engine/anim/Tween.h"
#include "engine/core/Runtime.h"

#include <vector>

namespace engine {

class TweenManager final : public RuntimeSystem {
public:
    TweenManager();
    ~TweenManager() override;

    void Add(TweenPtr t);
    /// one pass over the tweens of `kind`, `dt` seconds on their clock
    void Update(UpdateType kind, float dt);
    int Kill(const Object* target, bool complete);
    int KillAll(bool complete);
    bool IsTweening(const Object* target) const;
    int ActiveCount() const;

private:
    void Sweep();

    std::vector<TweenPtr> tweens_;
    std::vector<TweenPtr> added_; // created during a pass; they join after it
    int passDepth_ = 0;
    int frameHook_ = 0, fixedHook_ = 0;
};

} // namespace engine
