#pragma once
// Roadside scenery of the road pieces: houses, trees, loose props, burning barrels and
// warning lamps. Each is dressed at random when laid (which kind, its turn, its size,
// its place, its paint) from the run's one generator, turns see-through when it stands
// between the camera and the car, and props stay frozen until the car comes near.

#include "engine/core/Engine.h"

namespace content::road::scenery {

/// physics layer of props the vehicle takes no crash damage from
inline constexpr int kNoCrashLayer = 11;

/// one of three houses (cottage, barn, ruin) at `at`, facing the road from `yaw`;
/// `size` is the cottage's body
engine::GameObject* House(engine::Transform* piece, engine::Vector3 at, engine::Vector3 size, float yaw);
/// one of three trees (fir, broadleaf, dead) about `height` tall
engine::GameObject* Tree(engine::Transform* piece, engine::Vector3 at, float height);
/// a crate, a barrel or nothing, frozen until the car is near
engine::GameObject* Prop(engine::Transform* piece, engine::Vector3 at);
/// a barrel with a fire in it, its light flickering
engine::GameObject* BurningBarrel(engine::Transform* piece, engine::Vector3 at);
/// a lamp that pulses `color`
engine::GameObject* WarningLamp(engine::Transform* parent, engine::Vector3 at, engine::Color color);
/// the showroom's surroundings in the world menu: trees behind the platform, fires and
/// crates about it, dressed from the same generator as the road
void DressShowroom(engine::Transform* stage);
/// the scene's one sweep from the main camera to the car, over the scenery's layer
void AddOcclusionFade();
/// makes `g` (which has the collider) see-through while it hides the car
void SeeThrough(engine::GameObject* g, engine::Color tint);

} // namespace content::road::scenery
