#pragma once
// Components that vary a piece of scenery at random when it is created or first
// runs: which child is shown, its mesh and material, its turn, its size, its place.
// Every draw goes through the run's gameplay generator (what is dressed may carry
// colliders), so a seed reproduces the look of a run as well as its play.

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <vector>

namespace game {

/// when created: hides every direct child, then shows one of them
class RandomChild : public engine::Behaviour {
public:
    void Awake() override;
};

/// at first run: a random material on every mesh renderer of the object and its
/// active children, and a random mesh (and material) on its own renderer
class RandomMeshRenderer : public engine::Behaviour {
public:
    std::vector<std::shared_ptr<engine::Mesh>> meshSeed;
    std::vector<std::shared_ptr<engine::Material>> materialSeed;
    void Start() override;
};

/// at first run: the rotation becomes (0, y + n, 0), n a whole number of degrees in
/// [-step, step], y the current turn about the vertical axis
class RandomRotation : public engine::Behaviour {
public:
    /// kept for the scenes; the turn is counted in whole degrees
    float degree = 0;
    int step = 0;
    void Start() override;
};

/// at first run: each axis of the local scale times a factor in [1, multipler]
class RandomScale : public engine::Behaviour {
public:
    engine::Vector3 multipler{1, 1, 1};
    void Start() override;
};

/// at first run: a random offset, turn and growth, in that order
class RandomTransform : public engine::Behaviour {
public:
    struct RandomPosition {
        /// the largest offset per axis, metres
        engine::Vector3 radius{0, 0, 0};
    };
    struct RandomRotation {
        /// degrees of one unit
        float degree = 0;
        /// the largest number of units per axis
        engine::Vector3 multiplier{0, 0, 0};
        /// whole units only (halves to even)
        bool roundToInt = false;
    };
    struct RandomScale {
        /// equal components: the scale times that; otherwise each axis grows by s x [1, m]
        engine::Vector3 multiplier{1, 1, 1};
    };
    RandomPosition randomPosition;
    RandomRotation randomRotation;
    RandomScale randomScale;
    void Start() override;
};

} // namespace game
