#pragma once
// The leaderboard as it comes from the service, read as untrusted text: the answer must be
// a JSON object of the expected form or it is not read at all (the leaderboard then stays
// in its loading state); of an answer that reads, each entry is made safe to show.

#include "game/online/ChallengeServerData.h"

#include <optional>
#include <string_view>

namespace game {

struct LeaderboardAnswer {
    /// more are never shown; the service sends 100
    static constexpr size_t kMaxEntries = 200;
    /// bytes of a name or other text kept, cut at a character boundary
    static constexpr size_t kTextLimit = 64;

    /// The entries in the service's order: texts without control characters and cut to
    /// kTextLimit, entries whose numbers no run can have (negative, not finite) left out,
    /// at most kMaxEntries. nullopt for text that is not such an answer.
    static std::optional<ChallengeServerDataSet> Read(std::string_view content);
};

} // namespace game
