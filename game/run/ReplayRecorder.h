#pragma once
// Records every run of the game scene. The scene's builder calls BeginRun before it makes
// anything, so the generator's state and the clock are taken before the run draws from
// them; from then on each frame's unscaled time and input events are kept (after every
// other frame-start hook has pushed its events), with a checkpoint of the run's state every
// Replay::kCheckpointFrames frames. Two and a half seconds of game time after the run ended (what
// the end pays is settled by then) the replay is written, atomically, to the data folder's
// replays/. A run left before that (quit, crash, another scene) leaves no file.
//
// The folder keeps the last kKeep runs ("run-N.dlr", N counting up) and the best run of
// each stage ("best-STAGE.dlr": a finish beats none, then the shorter time, then the
// longer distance).

#include "game/run/ReplayFile.h"

#include "engine/core/Engine.h"

#include <string>
#include <utility>
#include <vector>

namespace game {

class ReplayRecorder {
public:
    static constexpr int kKeep = 20;
    /// seconds of game time recorded after the run ended
    static constexpr float kAfterEnd = 2.5f;

    /// false stops recording runs (the replay player and the verifier replay, they do not record)
    static inline bool enabled = true;
    /// the file of the run recorded last, for the end panel
    static inline std::string lastFile;
    /// the stored preferences that change play, with their kind: kept with each run, set
    /// again when it is replayed (the scenes that read more add theirs)
    static inline std::vector<std::pair<std::string, ReplaySetting::Type>> playSettings{
        {"FirstPlayArrow", ReplaySetting::Type::Int},
        {"AimingSensitivity", ReplaySetting::Type::Float},
        {"AimingAccuracy", ReplaySetting::Type::Float},
        {"AutoLockon", ReplaySetting::Type::Float},
    };

    /// the game scene begins to be built
    static void BeginRun();
    /// a button pressed by code rather than by a pointer (the bot): kept as a press of its path
    static void NotePress(engine::GameObject* button);

    /// Ends the run's recording now and writes it, when the run has ended (finished or game
    /// over) and is still being recorded; the end panel's watch button needs the file at
    /// once. Returns the file (lastFile), empty when there is none to write.
    static std::string Flush();

    static std::string Folder();
    /// the object path GameObject::Find answers to
    static std::string PathOf(engine::GameObject* g);
    /// a hash of the stage file the profile named `stage` was read from and of the sheet of
    /// `vehicle`; 0 when there is no stage file
    static uint64_t StageHash(const std::string& stage, const std::string& vehicle);

    /// the run's state now, as checkpoints and outcomes hold it
    static ReplayCheckpoint Checkpoint(uint32_t frame);
    static ReplayOutcome Outcome();
    static uint64_t VehicleHash();

    /// writes `replay` as the next run file and as the stage's best when it is better;
    /// trims the folder. Returns the run file's path, empty when writing failed.
    static std::string Store(const Replay& replay, std::string* error = nullptr);
};

/// The end panel's watch button: asks for the run just ended to be played in the window.
/// The windowed loop takes the request between frames, writes the run at once
/// (ReplayRecorder::Flush) and plays it; where nobody takes it (headless) it does nothing.
class ReplayWatch : public engine::Behaviour {
public:
    static inline bool requested = false;
    void Watch() { requested = true; }
    DEADLINE_METHODS(ReplayWatch, engine::Behaviour, DEADLINE_METHOD(ReplayWatch, Watch))
};

} // namespace game
