/*
 * Keeps one process-wide table of stage profiles, keyed by name, with the campaign and challenge
 * orders beside it as lists of names. LoadAll empties the table, reads the stage files of a
 * folder, then the index, and gathers the problems in a list instead of stopping at the first.
 * Names become profiles when a list is asked for, so SetIndex may come before or after the Add
 * calls for the stages it names. A replaced or dropped profile moves to a retired list that
 * nothing here empties, which keeps raw pointers handed out earlier valid.
 */
#include "game/run/GameProfiles.h"

#include "game/run/StageCheck.h"
#include "game/run/StageFile.h"

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace game {
namespace {

struct Registry {
    std::map<std::string, std::shared_ptr<GameProfile>> profiles;
    // replaced profiles stay alive: a run may still hold one
    std::vector<std::shared_ptr<GameProfile>> retired;
    // Held as names, not pointers, so replacing a profile needs no repair here; the next lookup
    // finds the new one.
    std::vector<std::string> campaign, challenge;
    std::string folder;
    std::vector<StageIssue> issues;
    // Set by LoadAll even when the folder is missing, so EnsureLoaded does not try again. Add
    // leaves it false: an EnsureLoaded after Add still runs LoadAll, which retires the added
    // profiles.
    bool loaded = false;
};
// Built on first use, so it is ready even for a call made while other statics are being
// initialised.
Registry& Reg() {
    static Registry r;
    return r;
}

// The shared pointer goes both into the table and to Resources, under the same name. The raw
// pointer returned lives on after a replacement because the old entry is retired first.
const GameProfile* Store(GameProfile profile) {
    auto& r = Reg();
    auto p = std::make_shared<GameProfile>(std::move(profile));
    auto& slot = r.profiles[p->name];
    // For a new name the lookup has just made an empty slot, and there is nothing to retire.
    if (slot) r.retired.push_back(slot);
    slot = p;
    engine::Resources::RegisterAsset<GameProfile>("Stages/" + p->name, p);
    return p.get();
}

// A missing or mistyped list yields an empty one and an issue. A bad entry is reported by its
// place, such as "campaign[2]", and skipped, so the good names keep their order.
std::vector<std::string> ReadNames(const nlohmann::json& doc, const char* key, const std::string& file,
                                   std::vector<StageIssue>& issues) {
    std::vector<std::string> out;
    auto it = doc.find(key);
    if (it == doc.end()) {
        issues.push_back({file, key, "missing: a list of stage names"});
        return out;
    }
    if (!it->is_array()) {
        issues.push_back({file, key, "expected a list of stage names"});
        return out;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const auto& v = (*it)[i];
        if (v.is_string() && !v.get<std::string>().empty()) out.push_back(v.get<std::string>());
        else issues.push_back({file, fmt::format("{}[{}]", key, i), "expected a stage name"});
    }
    return out;
}

// The early returns leave both orders empty, because LoadAll has cleared them before calling this.
void LoadIndex(const std::string& path, std::vector<StageIssue>& issues) {
    auto& r = Reg();
    auto text = engine::FileUtil::ReadFile(path);
    if (!text) {
        issues.push_back({path, "", "missing: it gives the campaign order and the challenge laps"});
        return;
    }
    nlohmann::json doc;
    if (!StageFile::ParseJson(*text, path, doc, issues)) return;
    if (!doc.is_object()) {
        issues.push_back({path, "", "expected an object with the lists \"campaign\" and \"challenge\""});
        return;
    }
    // An unknown key does not stop the reading. A misspelt "campaign" therefore gives two issues:
    // the unknown field here and the missing list below.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "campaign" && it.key() != "challenge") issues.push_back({path, it.key(), "unknown field"});
    r.campaign = ReadNames(doc, "campaign", path, issues);
    r.challenge = ReadNames(doc, "challenge", path, issues);
}

} // namespace

std::string GameProfiles::DefaultFolder() { return engine::FileUtil::Join(engine::Application::assetsPath(), "stages"); }

bool GameProfiles::LoadAll(const std::string& folder) {
    namespace fs = std::filesystem;
    auto& r = Reg();
    // Must come before the clear, or profiles still held by a run would lose their owner here.
    for (auto& [name, p] : r.profiles) r.retired.push_back(p);
    r.profiles.clear();
    r.campaign.clear();
    r.challenge.clear();
    r.issues.clear();
    r.folder = folder;
    r.loaded = true;

    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        r.issues.push_back({folder, "", "no such folder of stage files"});
        return false;
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& p = entry.path();
        if (p.extension() != ".json" || p.filename() == kIndexFile) continue;
        // The stem drops just the last extension: "1.1.json" becomes "1.1".
        const std::string name = p.stem().string();
        // the name becomes the stage's key in the record and on screen
        if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
            r.issues.push_back({Printable(p.string()), "", "a stage's file name may not hold a control character"});
            continue;
        }
        std::error_code typeError;
        // This follows links, so a link that leads to a regular file is accepted like the file
        // itself.
        const fs::file_status target = fs::status(p, typeError);
        if (!typeError && fs::is_regular_file(target)) {
            files.push_back(p.string());
            continue;
        }
        // From here on the entry is refused and only the message is chosen. The folder case comes
        // first because a link to a folder also counts as a link.
        std::string why = "is no regular file";
        if (fs::is_directory(target)) why = "is a folder, not a stage file";
        else if (std::error_code linkError; fs::is_symlink(fs::symlink_status(p, linkError)))
            why = typeError.value() == ELOOP ? "is a link in a loop" : "is a link that leads to no file";
        else if (typeError) why = "cannot be examined: " + typeError.message();
        r.issues.push_back({p.string(), "", why});
    }
    // Directory order is unspecified; sorting makes the order of loading and of the reported
    // issues repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        if (auto profile = StageFile::Load(file, r.issues)) Store(std::move(*profile));
    // indexFile() builds its path from r.folder, which therefore has to be set before this call.
    LoadIndex(indexFile(), r.issues);
    // An issue in one file makes the result false, yet the profiles that did load stay available.
    return r.issues.empty();
}

void GameProfiles::EnsureLoaded() {
    if (Reg().loaded) return;
    LoadAll(DefaultFolder());
    for (const auto& issue : Reg().issues) engine::Log::Error("{}", issue.ToString());
}

// The estimates are computed before storing, since the profile is handed out as const afterwards.
const GameProfile* GameProfiles::Add(GameProfile profile) {
    profile.ComputeEstimates();
    return Store(std::move(profile));
}

void GameProfiles::SetIndex(std::vector<std::string> campaign, std::vector<std::string> challenge) {
    Reg().campaign = std::move(campaign);
    Reg().challenge = std::move(challenge);
}

void GameProfiles::Clear() {
    auto& r = Reg();
    for (auto& [name, p] : r.profiles) r.retired.push_back(p);
    r.profiles.clear();
    r.campaign.clear();
    r.challenge.clear();
    r.issues.clear();
    r.folder.clear();
    r.loaded = false;
}

const GameProfile* GameProfiles::Find(const std::string& name) {
    auto it = Reg().profiles.find(name);
    return it == Reg().profiles.end() ? nullptr : it->second.get();
}

// Keeps the order and any repeated name, and drops names without a profile, so the result can be
// shorter than the list.
static std::vector<const GameProfile*> Named(const std::vector<std::string>& names) {
    std::vector<const GameProfile*> out;
    for (const auto& n : names)
        if (const GameProfile* p = GameProfiles::Find(n)) out.push_back(p);
    return out;
}

std::vector<const GameProfile*> GameProfiles::Campaign() { return Named(Reg().campaign); }
std::vector<const GameProfile*> GameProfiles::ChallengeLaps() { return Named(Reg().challenge); }
const std::vector<std::string>& GameProfiles::CampaignNames() { return Reg().campaign; }
const std::vector<std::string>& GameProfiles::ChallengeNames() { return Reg().challenge; }

// Profiles are told apart by address: a stage in both the campaign and the challenge appears once,
// at its campaign place.
std::vector<const GameProfile*> GameProfiles::All() {
    std::vector<const GameProfile*> out;
    std::set<const GameProfile*> seen;
    auto add = [&](const GameProfile* p) {
        if (p && seen.insert(p).second) out.push_back(p);
    };
    for (auto p : Campaign()) add(p);
    for (auto p : ChallengeLaps()) add(p);
    for (auto& [name, p] : Reg().profiles) add(p.get());
    return out;
}

const std::string& GameProfiles::folder() { return Reg().folder; }

std::string GameProfiles::indexFile() {
    return Reg().folder.empty() ? std::string() : engine::FileUtil::Join(Reg().folder, kIndexFile);
}

const std::vector<StageIssue>& GameProfiles::LoadIssues() { return Reg().issues; }

// Load issues are matched by file path and come before the check's own findings. The result
// depends on this call's report alone, not on messages already in `errors`.
bool GameProfiles::Validate(const GameProfile& profile, std::vector<std::string>& errors) {
    StageCheckReport report;
    if (!profile.file.empty())
        for (const auto& issue : Reg().issues)
            if (issue.file == profile.file) report.failures.push_back(issue);
    StageCheck::Profile(profile, StageCheckOptions{}, report);
    for (const auto& f : report.failures) errors.push_back(f.ToString());
    return report.ok();
}

} // namespace game
