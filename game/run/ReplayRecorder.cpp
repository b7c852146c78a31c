/*
 * Records a run while it is played and writes it to disk once it has ended. BeginRun captures the
 * generators, the clock, the player record and the settings, then installs OnFrameStart, which
 * appends frames, takes checkpoints and watches for the end. The recording lives in one runtime
 * system, so the hook, NotePress and Flush work on the same replay. Finish, reached from the hook
 * or from Flush, takes the outcome and passes the replay to Store. BeginRun has to run before the
 * scene draws random numbers, because a re-run starts from the states it saves.
 */
#include "game/run/ReplayRecorder.h"

#include "game/data/Data.h"
#include "game/data/PlayerData.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace game {

using namespace engine;

namespace {

// 64-bit FNV-1a: xor a byte in, then multiply. The result depends on the order of the calls, so
// reordering fields changes the hashes and they no longer match those in stored replays.
struct Fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    }
    // Hashes the bit pattern, not the value: 0.0 and -0.0 give different hashes, and so does a
    // difference in the last bit.
    void F(float v) { Bytes(&v, sizeof v); }
    void V(Vector3 v) {
        F(v.x);
        F(v.y);
        F(v.z);
    }
};

/// the recording of the run in hand; dies with the runtime, so a run cut short leaves nothing
struct Recording : RuntimeSystem {
    bool active = false;
    int hook = -1;
    Replay replay;
    // Presses noted since the last recorded frame; OnFrameStart moves them into the next one.
    std::vector<ReplayEvent> presses;
    // The `Time::time` at which to write the run; negative while the run has not ended.
    float endAt = -1;
};

/// stage names come from the stage files' names; only plain ones make a file name
std::string FileSafe(const std::string& s) {
    // "Ice Cave/2" becomes "Ice_Cave_2", so a separator in the name cannot lead to another folder.
    std::string out;
    for (char c : s) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '_';
    return out.empty() ? "stage" : out;
}

// A finished run beats an unfinished one. Between two finished runs the shorter time wins (80 s
// over 95 s), between two unfinished ones the longer distance. A tie is not better, so the older
// file stays.
bool Better(const ReplayOutcome& a, const ReplayOutcome& b) {
    if (a.finished != b.finished) return a.finished;
    if (a.finished) return a.time < b.time;
    return a.distance > b.distance;
}

// Called at the first recorded frame, when the controller exists. Without a profile the stage
// stays empty, its hash is 0 and Store writes no best file.
void FillStage(Replay& r) {
    const GameProfile* p = GameController::gameProfile;
    r.stage = p ? p->name : std::string();
    const PlayerData& player = Data::Player();
    r.vehicle = player.vehicle;
    r.stageHash = ReplayRecorder::StageHash(r.stage, r.vehicle);
    for (const auto& v : player.vehicleList)
        if (v.name == player.vehicle) {
            // Appends to a list that BeginRun left empty; a second call for the same run would
            // double the levels.
            for (const auto& a : v.attributeList) r.levels.emplace_back(static_cast<int32_t>(a.type), a.value);
            r.paint = v.paint;
            r.carryHealth = v.nowChallenge.health;
            r.carryFuel = v.nowChallenge.fuel;
            r.carryAmmo = v.nowChallenge.ammo;
        }
}

void Finish(Recording& rec) {
    rec.active = false;
    if (rec.hook >= 0 && Runtime::Exists()) Runtime::Get().RemoveHook(rec.hook);
    rec.hook = -1;
    // Read from the live game state, so it has to be taken before that state is reset for another
    // run.
    rec.replay.outcome = ReplayRecorder::Outcome();
    std::string error;
    const std::string path = ReplayRecorder::Store(rec.replay, &error);
    if (path.empty()) Log::Warning("Replay not written: {}", error);
    else ReplayRecorder::lastFile = path;
    // Frees the recorded frames now instead of holding them until the next run.
    rec.replay = {};
}

void OnFrameStart() {
    Recording& rec = Runtime::Get().System<Recording>();
    if (!rec.active) return;
    if (!GameController::Instance) {
        // the game scene is gone: an ended run is written, an unfinished one dropped
        if (rec.endAt >= 0) Finish(rec);
        else rec.active = false;
        return;
    }
    Replay& r = rec.replay;
    if (r.frames.empty()) {
        FillStage(r);
        // a pad plugged in after the scene was built (the bot's) counts from the first frame
        for (ReplaySetting& setting : r.settings)
            if (setting.key == "input.gamepad") setting.intValue = Input::gamepadConnected() ? 1 : 0;
    }
    // Set once, at the first frame that sees the end. Frames go on being recorded until
    // `kAfterEnd` has passed, so the replay also covers what follows the end.
    if (rec.endAt < 0 && (GameController::isFinished || GameController::isGameover)) rec.endAt = Time::time + ReplayRecorder::kAfterEnd;
    if (rec.endAt >= 0 && Time::time >= rec.endAt) {
        Finish(rec);
        return;
    }
    const auto frame = static_cast<uint32_t>(r.frames.size());
    // The reader accepts no more than 1,296,000 frames, so a longer run is dropped without being
    // written.
    if (frame >= kReplayMaxFrames) {
        rec.active = false;
        return;
    }
    // none before the first frame: the vehicle's statics still hold the last run's values then
    if (frame > 0 && frame % Replay::kCheckpointFrames == 0) r.checkpoints.push_back(ReplayRecorder::Checkpoint(frame));
    // With 60 frames stored, the checkpoint above is numbered 60 and this adds the frame with
    // index 60.
    ReplayFrame& f = r.frames.emplace_back();
    f.dt = Time::unscaledDeltaTime;
    const auto& events = Input::events();
    f.events.reserve(events.size() + rec.presses.size());
    for (const InputEvent& e : events) f.events.push_back(ReplayEvent::Of(e));
    // Presses follow the frame's input events. Moving leaves emptied entries behind, hence the
    // clear.
    for (ReplayEvent& p : rec.presses) f.events.push_back(std::move(p));
    rec.presses.clear();
}

} // namespace

std::string ReplayRecorder::Folder() { return FileUtil::Join(Application::persistentDataPath(), "replays"); }

// Climbs from the object to its root, putting each parent in front: "Canvas/Panel/Play". Null
// gives an empty path.
std::string ReplayRecorder::PathOf(GameObject* g) {
    std::string path;
    for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent())
        path = path.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + path;
    return path;
}

namespace {
/// names that stay inside their folder
bool PlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           !name.starts_with(".");
}
} // namespace

// Hashes the raw file bytes, so even a change of whitespace counts as a different stage. 0 means
// that the stage name was not plain or its file could not be read.
uint64_t ReplayRecorder::StageHash(const std::string& stage, const std::string& vehicle) {
    if (!PlainName(stage)) return 0;
    const auto text = FileUtil::ReadFile(FileUtil::Join(GameProfiles::DefaultFolder(), stage + ".json"));
    if (!text) return 0;
    Fnv h;
    h.Bytes(text->data(), text->size());
    // the vehicle's sheet decides as much of the run as the stage's numbers do
    if (PlainName(vehicle)) {
        const auto sheet =
            FileUtil::ReadFile(FileUtil::Join(FileUtil::Join(Application::assetsPath(), "vehicles"), vehicle + ".json"));
        // Tells a missing sheet from an empty one, which would otherwise hash alike.
        const uint8_t mark = sheet ? 1 : 0;
        h.Bytes(&mark, 1);
        if (sheet) h.Bytes(sheet->data(), sheet->size());
    }
    return h.h;
}

// Without a controller or rigidbody only the four resource values are hashed. A match needs
// bit-identical floats, with no tolerance.
uint64_t ReplayRecorder::VehicleHash() {
    Fnv h;
    if (VehicleController* c = Vehicle::controller.get(); c && c->rigidbody()) {
        const Rigidbody* b = c->rigidbody();
        h.V(b->position());
        const Quaternion q = b->rotation();
        h.F(q.x);
        h.F(q.y);
        h.F(q.z);
        h.F(q.w);
        h.V(b->velocity());
        h.V(b->angularVelocity());
    }
    h.F(Vehicle::health);
    h.F(Vehicle::fuel);
    h.F(Vehicle::ammo);
    h.F(Vehicle::skillReady);
    return h.h;
}

ReplayCheckpoint ReplayRecorder::Checkpoint(uint32_t frame) {
    ReplayCheckpoint c;
    c.frame = frame;
    c.vehicleHash = VehicleHash();
    c.kills = GameController::killCount;
    c.lootG = GameController::lootG;
    c.distance = GameController::Instance ? GameController::Instance->reachedDistance : 0;
    c.time = GameController::timeCount;
    return c;
}

// Without a controller the reason, distance and rewards keep their defaults; the rest comes from
// statics.
ReplayOutcome ReplayRecorder::Outcome() {
    ReplayOutcome o;
    GameController* gc = GameController::Instance;
    o.finished = GameController::isFinished;
    o.gameOver = GameController::isGameover;
    o.time = GameController::timeCount;
    o.kills = GameController::killCount;
    o.lootG = GameController::lootG;
    if (gc) {
        o.reason = gc->gameOverReason();
        o.distance = gc->reachedDistance;
        o.totalRewardG = gc->totalRewardG;
        o.totalBonusG = gc->totalBonusG;
    }
    o.vehicleHash = VehicleHash();
    return o;
}

void ReplayRecorder::BeginRun() {
    if (!Runtime::Exists()) return;
    Recording& rec = Runtime::Get().System<Recording>();
    // Has to precede the reset below, which sets the hook id to -1 and would leave the old hook
    // installed.
    if (rec.hook >= 0) Runtime::Get().RemoveHook(rec.hook);
    rec = {};
    // When disabled, the previous recording is still discarded, but `lastFile` keeps its value.
    if (!enabled) return;
    lastFile.clear();
    rec.active = true;
    Replay& r = rec.replay;
    r.gameVersion = Application::version();
    const Random::State s = Random::GetState();
    r.seed = s.s;
    r.seedInc = s.inc;
    const Random::State e = Random::GetEffectsState();
    r.effectsSeed = e.s;
    r.effectsInc = e.inc;
    r.time = Time::timeAsDouble;
    r.unscaledTime = Time::unscaledTimeAsDouble;
    r.fixedTime = Time::fixedTimeAsDouble;
    r.fixedAccumulator = Runtime::Get().fixedAccumulator();
    r.frameCount = Time::frameCount;
    r.timeScale = Time::timeScale;
    r.flag = SceneLoader::flag;
    r.record = Data::Player().ToJson();
    for (const auto& [key, type] : playSettings) {
        // the first-play arrow is off until set; the others keep their scene defaults when unset
        if (key != "FirstPlayArrow" && !PlayerPrefs::HasKey(key)) continue;
        // An unset FirstPlayArrow gets this far too and is stored with the fallback value of its
        // type.
        ReplaySetting setting{key, type, 0, 0, {}};
        switch (type) {
            case ReplaySetting::Type::Int: setting.intValue = PlayerPrefs::GetInt(key, 0); break;
            case ReplaySetting::Type::Float: setting.floatValue = PlayerPrefs::GetFloat(key, 0); break;
            case ReplaySetting::Type::String: setting.stringValue = PlayerPrefs::GetString(key); break;
        }
        r.settings.push_back(std::move(setting));
    }
    r.settings.push_back({"screen.width", ReplaySetting::Type::Int, Screen::width(), 0, {}});
    r.settings.push_back({"screen.height", ReplaySetting::Type::Int, Screen::height(), 0, {}});
    // Provisional: the first OnFrameStart overwrites it.
    r.settings.push_back({"input.gamepad", ReplaySetting::Type::Int, Input::gamepadConnected() ? 1 : 0, 0, {}});
    // what is held now sent its events before the run began
    r.held = Input::HeldEvents();
    // after every other frame-start hook, so that the bot's and the scripts' events are in
    rec.hook = Runtime::Get().AddHook(Phase::FrameStart, OnFrameStart, 1000);
}

// Writes an ended run without waiting for `kAfterEnd`. A run still in play is left recording, and
// the result is then the last file written, or empty if there has been none since BeginRun.
std::string ReplayRecorder::Flush() {
    if (!Runtime::Exists()) return lastFile;
    Recording& rec = Runtime::Get().System<Recording>();
    if (!rec.active || rec.endAt < 0) return lastFile;
    Finish(rec);
    return lastFile;
}

void ReplayRecorder::NotePress(GameObject* button) {
    if (!button || !Runtime::Exists()) return;
    Recording& rec = Runtime::Get().System<Recording>();
    // The path is built now, so the press stays valid even if the button is destroyed before the
    // next frame.
    if (rec.active) rec.presses.push_back(ReplayEvent::Pressed(PathOf(button)));
}

// Returns the numbered file's path, or an empty string on failure. The best file is an extra copy,
// and its write does not affect the result.
std::string ReplayRecorder::Store(const Replay& replay, std::string* error) {
    namespace fs = std::filesystem;
    const std::string folder = Folder();
    if (!FileUtil::MakeDirs(folder)) {
        if (error) *error = "cannot make " + folder;
        return {};
    }
    const std::string bytes = WriteReplay(replay);
    std::error_code ec;
    // the runs kept, by number
    std::vector<std::pair<long, fs::path>> runs;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("run-") || !name.ends_with(".dlr")) continue;
        char* end = nullptr;
        const long n = std::strtol(name.c_str() + 4, &end, 10);
        // The number has to reach right up to the extension: "run-12.dlr" counts, "run-12-old.dlr"
        // is ignored and so never pruned.
        if (end && std::string_view(end) == ".dlr" && n > 0) runs.emplace_back(n, entry.path());
    }
    // Sorts by number, so run 9 comes before run 10, which sorting by name would reverse.
    std::sort(runs.begin(), runs.end());
    const long next = runs.empty() ? 1 : runs.back().first + 1;
    const std::string path = FileUtil::Join(folder, "run-" + std::to_string(next) + ".dlr");
    // A failed write returns before the pruning, so no older run is lost for it.
    if (!FileUtil::WriteFileAtomic(path, bytes, error)) return {};
    runs.emplace_back(next, path);
    // Removes the lowest numbers first: if `kKeep` were 3, storing run 8 beside 5, 6 and 7 would
    // remove run 5.
    while (static_cast<int>(runs.size()) > kKeep) {
        fs::remove(runs.front().second, ec);
        runs.erase(runs.begin());
    }
    if (!replay.stage.empty()) {
        const std::string best = FileUtil::Join(folder, "best-" + FileSafe(replay.stage) + ".dlr");
        // Stays true when there is no best file or it cannot be read, so this run replaces it.
        bool better = true;
        if (const auto old = FileUtil::ReadFile(best))
            if (const ReplayRead read = ReadReplay(*old); read.replay)
                better = Better(replay.outcome, read.replay->outcome);
        if (better) FileUtil::WriteFileAtomic(best, bytes);
    }
    return path;
}

} // namespace game
