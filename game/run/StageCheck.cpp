/*
 * Checks the loaded stage profiles, the stage index and the pack templates, and gathers what it
 * finds in one report instead of stopping at the first problem. All starts from the issues met
 * while loading, runs Profile on each stage, then Index and Packs. Profile tests number ranges and
 * the form of paths before it looks up a template, and RoadGraph follows the road from a usable
 * start piece. Failures are things found wrong; notes are things this build cannot check.
 */
#include "game/run/StageCheck.h"

#include "game/run/GameProfiles.h"
#include "game/vehicle/Supplement.h"

#include "engine/physics/Collider.h"

#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

namespace game {
namespace {

// Keeps the trailing slash, so that a prefix test with the result does not match a sibling folder
// whose name merely begins the same: "a/b/c" gives "a/b/". A path without a slash gives an empty
// string.
std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A prefix test, so templates in deeper folders count too, and an empty folder matches every path.
bool FolderHasTemplates(const std::string& folder) {
    for (const auto& p : engine::Resources::Paths())
        if (p.compare(0, folder.size(), folder) == 0 && engine::Resources::IsTemplate(p)) return true;
    return false;
}

std::string FileOf(const GameProfile& p) { return p.file.empty() ? "stage '" + p.name + "'" : p.file; }

/// true when the template can be used
bool CheckTemplate(const GameProfile& p, const char* field, const TemplateRef& ref, const StageCheckOptions& options,
                   StageCheckReport& report) {
    if (engine::Resources::IsTemplate(ref.path)) return true;
    // A path registered as something else is wrong in any build, so this is a failure whatever the
    // options say.
    if (engine::Resources::IsRegistered(ref.path)) {
        report.failures.push_back({FileOf(p), field, fmt::format("'{}' is a data asset, not a template", ref.path)});
        return false;
    }
    // An unknown path fails when the build is meant to be full, or when other templates of the
    // same folder are there and this one is not. Otherwise the whole folder is absent and a note
    // is enough. Both ways return false, so the caller does not go on to use the template.
    const std::string folder = FolderOf(ref.path);
    if (options.fullBuild || FolderHasTemplates(folder)) {
        report.failures.push_back({FileOf(p), field, fmt::format("no template is registered at '{}'", ref.path)});
    } else {
        report.notes.push_back(
            {FileOf(p), field,
             fmt::format("'{}' not checked: this build registers no templates under '{}' yet", ref.path, folder)});
    }
    return false;
}

// Ranges of the numbers a run trusts: the ones that drive a loop or a size (sight,
// length, distances, the curve) and the ones that are paid into the record. Far beyond
// any stage the designers made, tight enough that no value in them stalls a frame or
// overflows a sum.
struct IntRange {
    // The name goes into the report and the member pointer reads the value, so a new field needs
    // one table row and no new code. Both bounds are themselves allowed.
    const char* field;
    int GameProfile::*member;
    int min, max;
};
struct FloatRange {
    const char* field;
    float GameProfile::*member;
    float min, max;
};
constexpr int kMaxMetres = 100000;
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
    // Without the cast, bytes from 0x80 up are negative where char is signed, and would pass for
    // control characters in any UTF-8 text.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

/// a template path is a resource path below the game's folders: no way up, no root, no control character
bool LeavesAssets(const std::string& path) {
    // An unset path passes; whether a field may be left empty is decided in Profile.
    if (path.empty()) return false;
    if (path.front() == '/' || path.find('\\') != std::string::npos || HasControl(path)) return true;
    size_t start = 0;
    // Whole parts are compared, not substrings: "a/../b" is refused while "a/..b/c" passes. The
    // bound includes path.size() because a path ending in a slash leaves an empty last part there,
    // for which find gives npos and the loop ends.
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
        // Written as a negated "inside" test so that NaN, which fails both comparisons, is
        // reported; testing v < min or v > max would let it through.
        if (!(v >= r.min && v <= r.max))
            report.failures.push_back({FileOf(p), r.field, fmt::format("{} is outside {}..{}", v, r.min, r.max)});
    }
    const auto& keys = p.zombieOnRoad.keys();
    // A curve with too many keys gives one failure and its keys are not looked at, so the report
    // cannot grow with the size of the curve.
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

// A piece built from a template is named by its path, which tells the reader which resource to
// open; any other object by its own name.
std::string PathOf(engine::GameObject* g) {
    const auto& src = g->templateSource();
    return src ? src->path : g->name;
}

} // namespace

void StageCheck::Profile(const GameProfile& p, const StageCheckOptions& options, StageCheckReport& report) {
    const std::string file = FileOf(p);
    Ranges(p, report);
    // a template path names a resource, never a file: it may not lead out of the game's folders
    bool pathsOk = true;
    for (const auto& [field, ref] : {std::pair<const char*, const TemplateRef*>{"startRoadModule", &p.startRoadModule},
                                     {"endRoadModule", &p.endRoadModule},
                                     {"zombie", &p.zombie},
                                     {"boss", &p.boss}}) {
        // The loop goes on after a bad path, so a stage with two of them gets both reported in one
        // pass.
        if (!LeavesAssets(ref->path)) continue;
        report.failures.push_back({file, field, fmt::format("'{}' is no resource path: it leads out of the game's folders "
                                                            "or holds a control character",
                                                            Printable(ref->path))});
        pathsOk = false;
    }
    if (HasControl(p.music))
        report.failures.push_back({file, "music", fmt::format("'{}' holds a control character", Printable(p.music))});
    // A bad path ends the check of this stage before any of its templates is looked up or built.
    // The boss distance and the next stage are then not checked either, until the paths are put
    // right.
    if (!pathsOk) return;

    if (!p.startRoadModule) {
        report.failures.push_back({file, "startRoadModule", "a stage needs a start piece"});
    } else if (CheckTemplate(p, "startRoadModule", p.startRoadModule, options, report)) {
        RoadGraph(p, options, report);
    }
    if (p.endRoadModule) CheckTemplate(p, "endRoadModule", p.endRoadModule, options, report);
    if (p.zombie) CheckTemplate(p, "zombie", p.zombie, options, report);
    if (p.boss) {
        CheckTemplate(p, "boss", p.boss, options, report);
        // The boss must come before the finish: with a length of 1000 m, 999 passes and 1000
        // fails. A distance above kMaxMetres is left out because Ranges has already reported that
        // field.
        if (p.bossDeployDistance >= p.length && p.bossDeployDistance <= kMaxMetres)
            report.failures.push_back(
                {file, "bossDeployDistance",
                 fmt::format("{} m is not before the finish line at {} m: the boss would never come",
                             p.bossDeployDistance, p.length)});
    }
    // An unset link is fine; only a name that leads to no loaded stage is a failure.
    if (p.nextGameProfile && !p.nextGameProfile.Get())
        report.failures.push_back(
            {file, "nextGameProfile", fmt::format("no stage named '{}' is loaded", p.nextGameProfile.name)});
}

void StageCheck::RoadGraph(const GameProfile& p, const StageCheckOptions& options, StageCheckReport& report) {
    const std::string file = FileOf(p);
    // The walk needs roadSeeds to read a piece's followers and a runtime to build the pieces.
    // Without them a full build fails, while any other gets a note.
    if (!roadSeeds || !engine::Runtime::Exists()) {
        StageIssue issue{file, "startRoadModule", "the road's seed lists are not checked: this build has no road pieces"};
        (options.fullBuild ? report.failures : report.notes).push_back(std::move(issue));
        return;
    }
    engine::GameObject* start = p.startRoadModule.Get();
    if (!start) {
        report.failures.push_back({file, "startRoadModule", fmt::format("'{}' builds nothing", p.startRoadModule.path)});
        return;
    }
    // A breadth-first walk over the pieces. A piece is marked when it is queued, not when it is
    // visited, so loops in the graph end: if A names A and B, and B names A, each of the two is
    // visited once.
    std::set<engine::GameObject*> seen{start};
    std::deque<engine::GameObject*> open{start};
    while (!open.empty()) {
        engine::GameObject* piece = open.front();
        open.pop_front();
        auto seeds = roadSeeds(piece);
        // No list at all means the object is no road piece; an empty list means a road piece with
        // nothing after it, which is reported separately below.
        if (!seeds) {
            report.failures.push_back(
                {file, "startRoadModule", fmt::format("'{}' (reached from the start) is no road piece", PathOf(piece))});
            continue;
        }
        if (seeds->empty()) {
            report.failures.push_back(
                {file, "startRoadModule",
                 fmt::format("road piece '{}' (reached from the start) names no piece to follow it", PathOf(piece))});
        }
        for (size_t i = 0; i < seeds->size(); ++i) {
            engine::GameObject* next = (*seeds)[i];
            if (!next) {
                report.failures.push_back(
                    {file, "startRoadModule",
                     fmt::format("road piece '{}' has an empty entry {} in its following pieces", PathOf(piece), i)});
                // Only this entry is skipped; the piece's other followers are still walked.
                continue;
            }
            if (seen.insert(next).second) open.push_back(next);
        }
    }
}

void StageCheck::Index(StageCheckReport& report) {
    const std::string index = GameProfiles::indexFile().empty() ? std::string(GameProfiles::kIndexFile)
                                                                : GameProfiles::indexFile();
    auto names = [&](const std::vector<std::string>& list, const char* key) {
        // The set is new for each list, so a stage may stand in both the campaign and the
        // challenge. The two tests are independent: an unknown name listed twice gives three
        // failures, two for not being loaded and one for the repeat.
        std::set<std::string> seen;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string field = fmt::format("{}[{}]", key, i);
            if (!GameProfiles::Find(list[i]))
                report.failures.push_back({index, field, fmt::format("no stage named '{}' is loaded", list[i])});
            if (!seen.insert(list[i]).second)
                report.failures.push_back({index, field, fmt::format("'{}' is listed twice", list[i])});
        }
    };
    const auto& campaign = GameProfiles::CampaignNames();
    const auto& challenge = GameProfiles::ChallengeNames();
    names(campaign, "campaign");
    names(challenge, "challenge");
    if (campaign.empty()) report.failures.push_back({index, "campaign", "the campaign needs at least one stage"});
    // the run walks the laps in a cycle: without one it has nothing to play
    if (challenge.empty()) report.failures.push_back({index, "challenge", "the challenge needs at least one lap profile"});

    // finishing a stage unlocks its nextGameProfile: the chain must follow the order of the map
    for (size_t i = 0; i + 1 < campaign.size(); ++i) {
        const GameProfile* p = GameProfiles::Find(campaign[i]);
        // A name that is not loaded was reported above and is passed over here. The last campaign
        // stage has no successor in the list, so its link is not compared.
        if (!p || p->nextGameProfile.name == campaign[i + 1]) continue;
        report.failures.push_back(
            {FileOf(*p), "nextGameProfile",
             fmt::format("'{}' follows '{}' in the campaign of {}, but nextGameProfile is '{}'", campaign[i + 1],
                         campaign[i], index, p->nextGameProfile.name)});
    }
}

void StageCheck::Packs(StageCheckReport& report) {
    static const char* const kTypes[] = {"Repair", "Fuel", "Ammo", "Loot"};
    // The range test guards the table lookup, since a slot's type is a plain number. The local
    // names must match Supplement's types in count and order, or the messages name the wrong pack.
    auto typeName = [](int t) { return t >= 0 && t < Supplement::kTypes ? kTypes[t] : "unknown"; };
    for (const PackSlot& slot : packTemplates) {
        // The tests of the tag, the Supplement and the trigger do not exclude each other, so one
        // pack can add several failures. A pack that cannot be built is left at once, as there is
        // nothing to inspect.
        auto fail = [&](std::string why) { report.failures.push_back({slot.path, slot.field, std::move(why)}); };
        if (!engine::Resources::IsTemplate(slot.path) || !engine::Runtime::Exists()) {
            fail(fmt::format("no template is registered at '{}'", slot.path));
            continue;
        }
        engine::GameObject* pack = engine::Resources::LoadObject(slot.path);
        if (!pack) {
            fail(fmt::format("'{}' builds nothing", slot.path));
            continue;
        }
        // the vehicle's pick-up reach knows a pack by its tag, and the pack gives by its Supplement
        if (pack->tag != "Supplement") fail(fmt::format("pack '{}' is not tagged \"Supplement\"", slot.path));
        auto* supplement = pack->GetComponent<Supplement>();
        if (!supplement) {
            fail(fmt::format("pack '{}' has no Supplement on its root", slot.path));
        } else if (static_cast<int>(supplement->type) != slot.type) {
            fail(fmt::format("pack '{}' gives {}, not {}", slot.path, typeName(static_cast<int>(supplement->type)),
                             typeName(slot.type)));
        }
        bool trigger = false;
        // One trigger among the root's own colliders is enough, even beside solid ones; a trigger
        // on a child does not count.
        for (auto* c : pack->GetComponents<engine::Collider>()) trigger = trigger || c->isTrigger();
        if (!trigger) fail(fmt::format("pack '{}' has no trigger collider on its root", slot.path));
    }
}

StageCheckReport StageCheck::All(const StageCheckOptions& options) {
    StageCheckReport report;
    // This assignment replaces the list, so it has to come before the checks that append to it.
    report.failures = GameProfiles::LoadIssues();
    for (const GameProfile* p : GameProfiles::All()) Profile(*p, options, report);
    Index(report);
    Packs(report);
    return report;
}

} // namespace game
