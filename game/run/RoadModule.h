#pragma once
// A road piece: the component on the root of every road piece template. Pieces are
// laid end to end along +z by the run controller; each names the pieces that may
// follow it, so the stage's road is a walk through a small graph of pieces.

#include "game/run/GameProfile.h"

#include "engine/core/Engine.h"

#include <vector>

namespace game {

class RoadModule : public engine::Behaviour {
public:
    /// metres along z; the piece's origin is its centre
    int length = 0;
    /// the pieces that may follow this one, by template path; one is drawn at random
    std::vector<TemplateRef> nextRoadModuleSeed;
    /// the piece may be laid turned by 180 degrees about the vertical axis
    bool mirror = false;

    /// length / 2 in integer division: a piece of 25 m is laid with its centre 12 m from its start
    int halfLength() const { return length / 2; }
    /// the seed templates that resolve to road pieces
    std::vector<RoadModule*> Seeds() const;
    /// one seed drawn uniformly; null when the list is empty or names no road piece
    RoadModule* DrawSeed() const;

    void Awake() override;
    void Update() override;
};

} // namespace game
