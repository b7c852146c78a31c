// The leaderboard answer reader against arbitrary service answers: no crash, and every
// entry it keeps is safe to show.

#include "game/data/TextLimits.h"
#include "game/online/LeaderboardAnswer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using game::LeaderboardAnswer;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<game::ChallengeServerDataSet> set = LeaderboardAnswer::Read(text);
    // A refused answer is a valid outcome; the checks below bind only what the reader keeps.
    if (!set) return 0;
    if (set->data.size() > LeaderboardAnswer::kMaxEntries) std::abort();
    for (const game::ChallengeServerData& e : set->data) {
        // The limit is compared with the string's size in bytes, not in code points.
        for (const std::string* t : {&e.guid, &e.vehicle, &e.player_name, &e.country, &e.device, &e.datetime})
            if (t->size() > LeaderboardAnswer::kTextLimit || game::HasControl(*t)) std::abort();
        // Finiteness needs its own test: every comparison with NaN is false, so "less than 0"
        // alone would let a NaN total through.
        if (!std::isfinite(e.total_meter) || !std::isfinite(e.total_time) || e.total_meter < 0 || e.total_time < 0 ||
            e.total_kill < 0 || e.total_loot < 0)
            std::abort();
    }
    return 0;
}
