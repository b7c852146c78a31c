#pragma once
// A recorded run set up again in the live runtime, then played frame by frame: the same
// generator state, clock, player record, settings, screen, held input and stage, and each
// frame's recorded events fed through the input layer before the frame runs with its
// recorded time. The verifier and the replay player both drive one.

#include "game/run/ReplayFile.h"

#include <cstdint>
#include <string>

namespace deadline::app {

class ReplayRun {
public:
    explicit ReplayRun(const game::Replay& replay) : replay_(replay) {}
    ~ReplayRun();
    ReplayRun(const ReplayRun&) = delete;
    ReplayRun& operator=(const ReplayRun&) = delete;

    /// Refuses a replay of another version or other stage data (a line saying why), else
    /// builds the game scene as the recorded run began and returns an empty text. The
    /// runtime must be live with the content registered, and the data folder a scratch one:
    /// the run saves the player record as any run does.
    std::string Begin();
    /// plays the next recorded frame; false when all were played
    bool Step();
    /// frames played so far
    uint32_t frame() const { return next_; }
    bool done() const { return next_ >= replay_.frames.size(); }
    /// seconds of recorded time played so far
    double seconds() const { return seconds_; }
    /// the path of the first recorded press that found no button, empty while none
    const std::string& missingPress() const { return missing_; }
    /// the index of the frame that pressed it
    uint32_t missingFrame() const { return missingFrame_; }
    const game::Replay& replay() const { return replay_; }

private:
    const game::Replay& replay_;
    uint32_t next_ = 0;
    double seconds_ = 0;
    int hook_ = -1;
    bool gamepad_ = false;
    std::string missing_;
    uint32_t missingFrame_ = 0;
};

} // namespace deadline::app
