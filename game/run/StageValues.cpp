#include "game/run/StageCheck.h"

#include <fmt/format.h>

#include <algorithm>

// What a stage file alone decides: the ranges of its numbers, its template paths and texts.
// Kept apart from the template and road checks so that it needs nothing but the profile.

namespace game {
namespace {

std::string FileOf(const GameProfile& p) { return p.file.empty() ? "stage '" + p.name + "'" : p.file; }

constexpr int kMaxMetres = StageCheck::kMaxMetres;
// Ranges of the numbers a run trusts: the ones that drive a loop or a size (sight,
// length, distances, the curve) and the ones that are paid into the record. Far beyond
// any stage the designers made, tight enough that no value in them stalls a frame or
// overflows a sum.
struct IntRange {
    const char* field;
    int GameProfile::*member;
    int min, max;
};
struct FloatRange {
    const char* field;
    float GameProfile::*member;
    float min, max;
};
constexpr int kMaxReward = 1000000;
const IntRange kIntRanges[] = {
    {"visibility", &GameProfile::visibility, 20, 1000},
    {"roadLevel", &GameProfile::roadLevel, 1, 99},
    {"length", &GameProfile::length, 1, kMaxMetres},
    {"repairPackDistance", &GameProfile::repairPackDistance, 10, kMaxMetres},
    {"fuelPackDistance", &GameProfile::fuelPackDistance, 10, kMaxMetres},
    {"ammoPackDistance", &GameProfile::ammoPackDistance, 10, kMaxMetres},
    {"lootPackDistance", &GameProfile::lootPackDistance, 10, kMaxMetres},
    {"levelReward", &GameProfile::levelReward, 0, kMaxReward},
    {"lootPackReward", &GameProfile::lootPackReward, 0, kMaxReward},
    {"killReward", &GameProfile::killReward, 0, kMaxReward},
    {"badgeReward", &GameProfile::badgeReward, 0, kMaxReward},
    {"bossReward", &GameProfile::bossReward, 0, kMaxReward},
    {"bossDeployDistance", &GameProfile::bossDeployDistance, 0, kMaxMetres},
};
const FloatRange kFloatRanges[] = {
    {"minKPH", &GameProfile::minKPH, 1, 200},
    {"zombiePowerRatio", &GameProfile::zombiePowerRatio, 0, 100},
    {"minSpeed", &GameProfile::minSpeed, 0, 4},
    {"jump", &GameProfile::jump, 0, 1},
    {"vomit", &GameProfile::vomit, 0, 1},
    {"bomb", &GameProfile::bomb, 0, 1},
    {"bonusRequirement", &GameProfile::bonusRequirement, 0, 1},
    {"bonus", &GameProfile::bonus, 0, 10},
};
constexpr int kMaxCurveKeys = 256;
constexpr float kMaxZombiesPerMetre = 10;

bool HasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

/// a template path is a resource path below the game's folders: no way up, no root, no control character
bool LeavesAssets(const std::string& path) {
    if (path.empty()) return false;
    if (path.front() == '/' || path.find('\\') != std::string::npos || HasControl(path)) return true;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == ".." || part == ".") return true;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return false;
}

void Ranges(const GameProfile& p, StageCheckReport& report) {
    for (const IntRange& r : kIntRanges) {
        const int v = p.*r.member;
        if (v < r.min || v > r.max)
            report.failures.push_back({FileOf(p), r.field, fmt::format("{} is outside {}..{}", v, r.min, r.max)});
    }
    for (const FloatRange& r : kFloatRanges) {
        const float v = p.*r.member;
        if (!(v >= r.min && v <= r.max))
            report.failures.push_back({FileOf(p), r.field, fmt::format("{} is outside {}..{}", v, r.min, r.max)});
    }
    const auto& keys = p.zombieOnRoad.keys();
    if (keys.size() > static_cast<size_t>(kMaxCurveKeys)) {
        report.failures.push_back(
            {FileOf(p), "zombieOnRoad", fmt::format("{} keys; a curve holds at most {}", keys.size(), kMaxCurveKeys)});
        return;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        const engine::Keyframe& k = keys[i];
        if (!(k.time >= 0 && k.time <= 1))
            report.failures.push_back({FileOf(p), fmt::format("zombieOnRoad[{}].time", i),
                                       fmt::format("{} is outside 0..1: the curve is read by the run's progress", k.time)});
        if (!(k.value >= 0 && k.value <= kMaxZombiesPerMetre))
            report.failures.push_back({FileOf(p), fmt::format("zombieOnRoad[{}].value", i),
                                       fmt::format("{} zombies per metre is outside 0..{}", k.value, kMaxZombiesPerMetre)});
    }
}

} // namespace

bool StageCheck::Values(const GameProfile& p, StageCheckReport& report) {
    const std::string file = FileOf(p);
    Ranges(p, report);
    // a template path names a resource, never a file: it may not lead out of the game's folders
    bool pathsOk = true;
    for (const auto& [field, ref] : {std::pair<const char*, const TemplateRef*>{"startRoadModule", &p.startRoadModule},
                                     {"endRoadModule", &p.endRoadModule},
                                     {"zombie", &p.zombie},
                                     {"boss", &p.boss}}) {
        if (!LeavesAssets(ref->path)) continue;
        report.failures.push_back({file, field, fmt::format("'{}' is no resource path: it leads out of the game's folders "
                                                            "or holds a control character",
                                                            Printable(ref->path))});
        pathsOk = false;
    }
    if (HasControl(p.music))
        report.failures.push_back({file, "music", fmt::format("'{}' holds a control character", Printable(p.music))});
    return pathsOk;
}

} // namespace game
