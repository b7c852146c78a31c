#pragma once
// The stage profiles of the game, loaded from a folder of stage files.
//
// The folder holds one "<name>.json" per profile and "index.json":
//   { "campaign": ["1.1", "1.2", ...], "challenge": ["C1", ...] }
// giving the campaign's order and the challenge's lap profiles. Every profile is
// also registered with engine::Resources as the data asset "Stages/<name>".

#include "game/run/GameProfile.h"
#include "game/run/StageIssue.h"

#include <string>
#include <vector>

namespace game {

class GameProfiles {
public:
    /// name of the index file in a stage folder
    static constexpr const char* kIndexFile = "index.json";

    /// the stage folder of the game: <assets>/stages (the --assets option moves it)
    static std::string DefaultFolder();

    /// Loads every stage file of `folder` and its index, replacing what was loaded
    /// before (profiles handed out earlier stay valid). A file that cannot be read as
    /// a profile is left out; every problem met is kept (LoadIssues). False when any
    /// problem was met.
    static bool LoadAll(const std::string& folder);
    /// LoadAll(DefaultFolder()) unless a folder was loaded already; logs the problems
    static void EnsureLoaded();

    /// Adds or replaces one profile (tests, tools); its estimates are recomputed.
    static const GameProfile* Add(GameProfile profile);
    /// sets the campaign order and the challenge laps by name
    static void SetIndex(std::vector<std::string> campaign, std::vector<std::string> challenge);
    /// forgets every profile, the index and the issues
    static void Clear();

    /// null when no profile has that name
    static const GameProfile* Find(const std::string& name);
    /// every loaded profile: the campaign, then the challenge laps, then the rest by name
    static std::vector<const GameProfile*> All();
    /// the campaign's stages in order; names without a profile are left out
    static std::vector<const GameProfile*> Campaign();
    /// the challenge's lap profiles in order (for Challenge::gameProfiles)
    static std::vector<const GameProfile*> ChallengeLaps();
    static const std::vector<std::string>& CampaignNames();
    static const std::vector<std::string>& ChallengeNames();

    /// the folder and index file of the last LoadAll; empty otherwise
    static const std::string& folder();
    static std::string indexFile();
    /// problems of the last LoadAll
    static const std::vector<StageIssue>& LoadIssues();

    /// Whether a run may start on `profile`: the problems of its file and the broken
    /// invariants, one message each ("file: field: reason"), appended to `errors`.
    /// Templates of a kind that this build does not make yet are not counted (see
    /// StageCheck). True when nothing is wrong.
    static bool Validate(const GameProfile& profile, std::vector<std::string>& errors);
};

} // namespace game
