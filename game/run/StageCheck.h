#pragma once
// The designer invariants of stage profiles, checked before a run starts and by
// `deadline stages check`.
//
// Templates are checked against what this build registers. A path under a folder
// in which the build registers no template at all ("Enemies/" before the zombies
// exist) is noted as not yet checkable rather than failed, unless the check is
// asked for a full game build; a path under a folder that does hold templates must
// name one of them, so a misspelt "Road/Strat" fails as soon as road pieces exist.

#include "game/run/GameProfile.h"
#include "game/run/StageIssue.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct StageCheckOptions {
    /// every referenced template must be registered, and the road's seed lists walkable
    bool fullBuild = false;
};

struct StageCheckReport {
    std::vector<StageIssue> failures;
    /// what could not be checked in this build, and why
    std::vector<StageIssue> notes;
    bool ok() const { return failures.empty(); }
};

class StageCheck {
public:
    /// The pieces that may follow a road piece template, as template objects; nullopt
    /// when the object is no road piece. Set by the road pieces' code; while unset,
    /// the seed lists are noted as not checked.
    using SeedReader = std::function<std::optional<std::vector<engine::GameObject*>>(engine::GameObject* piece)>;
    static inline SeedReader roadSeeds;

    /// A pack template the game scene lays on the road: the run controller's field that
    /// names it, its path and the Supplement::Type it must carry. Set by the scene's code.
    struct PackSlot {
        std::string field;
        std::string path;
        int type = 0;
    };
    static inline std::vector<PackSlot> packTemplates;

    /// the longest length or distance a profile may give, in metres
    static constexpr int kMaxMetres = 100000;

    /// the ranges of a profile's numbers, its template paths and its texts: what its file
    /// alone decides (StageValues.cpp). False when a template path may not be looked up.
    static bool Values(const GameProfile& profile, StageCheckReport& report);
    /// the invariants of one profile, Values first
    static void Profile(const GameProfile& profile, const StageCheckOptions& options, StageCheckReport& report);
    /// the index of the loaded folder: names that exist, the campaign chain, the challenge laps
    static void Index(StageCheckReport& report);
    /// the pack templates: registered, tagged "Supplement", a trigger and a Supplement of their kind on the root
    static void Packs(StageCheckReport& report);
    /// the problems met while loading, every loaded profile, the index and the pack templates
    static StageCheckReport All(const StageCheckOptions& options);

    /// Walks the road from the start piece: every piece reachable from it must name at
    /// least one piece to follow it.
    static void RoadGraph(const GameProfile& profile, const StageCheckOptions& options, StageCheckReport& report);
};

} // namespace game
