#pragma once
// A recorded run: what drives it (seed, versions, stage, vehicle, the stored settings that
// change play) and, frame by frame, the unscaled frame time and the input events in the
// order the input layer delivered them, plus the presses of buttons made by their object
// path. Checkpoints taken every `kCheckpointFrames` frames and the outcome let a replay be
// verified and tell the first frame where a re-run went another way.
//
// On disk: "DLRP", a format version (u16), the size of the payload (u32), then the payload
// compressed with zlib. The payload is little-endian; frames are delta-encoded (a frame
// with the previous frame time and no events is one byte). A file is untrusted: the
// reader checks every count, size, time and enumerator and answers a reason, never throws.

#include "engine/core/Input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

struct ReplayEvent {
    enum class Kind : uint8_t { Input, Press };
    Kind kind = Kind::Input;
    /// Kind::Input
    engine::InputEvent input;
    /// Kind::Press: the object path of the button pressed
    std::string path;

    static ReplayEvent Of(const engine::InputEvent& e) { return {Kind::Input, e, {}}; }
    static ReplayEvent Pressed(std::string objectPath) { return {Kind::Press, {}, std::move(objectPath)}; }
};

struct ReplayFrame {
    /// the unscaled frame time handed to the runtime, seconds
    float dt = 0;
    std::vector<ReplayEvent> events;
};

/// the state of the run at one frame, enough to say which field went another way
struct ReplayCheckpoint {
    /// index of the frame after which it was taken
    uint32_t frame = 0;
    uint64_t vehicleHash = 0;
    int32_t kills = 0;
    int32_t lootG = 0;
    float distance = 0;
    float time = 0;
    bool operator==(const ReplayCheckpoint&) const = default;
};

struct ReplayOutcome {
    bool finished = false;
    bool gameOver = false;
    /// why the game ended: health, fell, band or fuel (empty when it did not)
    std::string reason;
    float distance = 0;
    float time = 0;
    int32_t kills = 0;
    int32_t lootG = 0;
    int32_t totalRewardG = 0;
    int32_t totalBonusG = 0;
    /// the vehicle's position, rotation, velocities and resources when the run was left
    uint64_t vehicleHash = 0;
    bool operator==(const ReplayOutcome&) const = default;
};

struct ReplaySetting {
    std::string key;
    enum class Type : uint8_t { Int, Float, String };
    Type type = Type::Int;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool operator==(const ReplaySetting&) const = default;
};

struct Replay {
    static constexpr uint16_t kFormatVersion = 5;
    static constexpr uint32_t kCheckpointFrames = 60;

    std::string gameVersion;
    /// the gameplay generator's state when the game scene began to be built
    uint64_t seed = 0, seedInc = 0;
    /// the effects generator's state at the same moment (colliding particles aside, effects
    /// change no outcome, but a re-run draws them all the same)
    uint64_t effectsSeed = 0, effectsInc = 0;
    /// the clock when the game scene began to be built, so that times scheduled in the run
    /// round the same way again
    double time = 0, unscaledTime = 0, fixedTime = 0, fixedAccumulator = 0;
    int64_t frameCount = 0;
    float timeScale = 1;
    /// the stage profile's name and a hash of its data
    std::string stage;
    uint64_t stageHash = 0;
    /// the scene flag the run was entered with ("" a campaign run, "newChallenge", "challenge")
    std::string flag;
    /// a challenge lap's carry-over from the laps before it (health, fuel, ammunition)
    float carryHealth = 0, carryFuel = 0, carryAmmo = 0;
    std::string vehicle;
    /// the vehicle's attribute levels as the record holds them: (attribute type, level)
    std::vector<std::pair<int32_t, int32_t>> levels;
    int32_t paint = 0;
    /// the player record (JSON) the run started from: the vehicle, its levels and the maps
    /// played decide what the run pays
    std::string record;
    /// stored settings that change play (aiming)
    std::vector<ReplaySetting> settings;
    /// what was held when the run began (keys, buttons, the pointer's place, axes): the
    /// input layer's state, as events, before the first frame
    std::vector<engine::InputEvent> held;

    std::vector<ReplayFrame> frames;
    std::vector<ReplayCheckpoint> checkpoints;
    ReplayOutcome outcome;

    /// seconds of unscaled time over all frames
    double Duration() const;
};

// bounds the reader holds every file to
inline constexpr size_t kReplayMaxFileBytes = 32u << 20;
inline constexpr size_t kReplayMaxPayloadBytes = 64u << 20;
/// six hours at 60 frames a second
inline constexpr uint32_t kReplayMaxFrames = 6u * 3600u * 60u;
inline constexpr float kReplayMaxFrameTime = 1.0f;
inline constexpr double kReplayMaxDuration = 6.0 * 3600.0;
inline constexpr uint32_t kReplayMaxEventsPerFrame = 4096;
inline constexpr size_t kReplayMaxText = 512;
inline constexpr size_t kReplayMaxRecord = 256u << 10;
/// the clock of a run that starts later than this many seconds after launch is not believed
inline constexpr double kReplayMaxClock = 1e7;

std::string WriteReplay(const Replay& replay);

struct ReplayRead {
    std::optional<Replay> replay;
    /// why it could not be read
    std::string error;
};
ReplayRead ReadReplay(std::string_view bytes);

} // namespace game
