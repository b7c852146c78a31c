#pragma once
// Re-running a recorded run headless: the same generator state, clock, player record,
// stage and inputs, frame by frame, with each checkpoint and the outcome compared to what
// was recorded.

#include "game/run/ReplayFile.h"

#include <string>

namespace deadline::app {

struct ReplayCheck {
    enum class Status { Match, Differs, Refused };
    Status status = Status::Refused;
    /// why it was refused, or what differed, in a line
    std::string message;
    /// the first difference: the frame (the number of frames played before it), the field,
    /// and both values as text
    uint32_t frame = 0;
    std::string field, recorded, replayed;
    game::ReplayOutcome outcome;
    /// frames replayed and the game time they covered
    uint32_t frames = 0;
    double seconds = 0;
};

/// Replays `replay` in a fresh runtime. The data folder must be a scratch one: the run
/// saves the player record as any run does.
ReplayCheck VerifyReplay(const game::Replay& replay);

} // namespace deadline::app
