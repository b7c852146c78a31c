/*
 * Points the game's data path at a temporary folder so that a run's saves land there. One way in
 * starts from an empty folder and loads the record from it; the other copies in the current data
 * files and sets up one vehicle at chosen levels. A single scratch folder is remembered: making a
 * new one removes the one before, and the last is removed at normal exit.
 */
#include "app/ScratchRecord.h"

#include "content/vehicles/VehicleSheet.h"

#include "game/data/Data.h"
#include "game/data/PlayerData.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace deadline::app {

namespace fs = std::filesystem;

namespace {

std::string& ScratchFolder() {
    // Built on first use, before RemoveScratch is registered with atexit, so the string still
    // exists when that handler runs.
    static std::string folder;
    return folder;
}

void RemoveScratch() {
    std::error_code ec;
    if (!ScratchFolder().empty()) fs::remove_all(ScratchFolder(), ec);
}

/// a new empty temporary folder, replacing the scratch folder made before; empty on failure
std::string NewScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "deadline-scratch-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    // Empty means no folder was made yet, so the handler is registered once. The old folder goes
    // only after the new one exists; a failed attempt leaves it in place.
    if (ScratchFolder().empty()) std::atexit(RemoveScratch);
    RemoveScratch();
    ScratchFolder() = pattern;
    return pattern;
}

} // namespace

bool UseFreshScratchRecord(std::string* error) {
    const std::string folder = NewScratchFolder();
    if (folder.empty()) {
        if (error) *error = "cannot make a temporary data folder";
        return false;
    }
    engine::Application::SetPersistentDataPath(folder);
    // read from the empty folder, as a first start reads it
    game::Data::Player() = game::Data::Load<game::PlayerData>();
    return true;
}

bool UseScratchRecord(const std::string& vehicle, int level, std::string* error) {
    // Gives the same level to attribute types 0 to 5; a higher type would get 0.
    return UseScratchRecord(vehicle, std::vector<int>(6, level), error);
}

bool UseScratchRecord(const std::string& vehicle, const std::vector<int>& levels, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // a name that is not a plain file name would reach outside the vehicles folder
    if (vehicle.empty() || vehicle.find_first_of("/\\") != std::string::npos || vehicle[0] == '.')
        return fail("\"" + vehicle + "\" is not a vehicle name");
    std::string why;
    // Read before a folder is made, so an unusable sheet leaves the data path as it was.
    auto sheet = content::VehicleSheet::Read(content::VehicleSheet::FileOf(vehicle), &why);
    if (!sheet) return fail("no usable vehicle \"" + vehicle + "\": " + why);

    const std::string pattern = NewScratchFolder();
    if (pattern.empty()) return fail("cannot make a temporary data folder");

    // the record and the preferences come along; nothing is written back
    std::error_code ec;
    const fs::path from = engine::Application::persistentDataPath();
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        std::error_code copyError;
        // A file that cannot be examined or copied is skipped without failing the call. Files of
        // 64 MiB or more stay behind, and so do subfolders.
        if (entry.is_regular_file(copyError) && entry.file_size(copyError) < (64u << 20))
            fs::copy_file(entry.path(), fs::path(pattern) / entry.path().filename(), copyError);
    }
    engine::Application::SetPersistentDataPath(pattern);

    // The record already in memory is edited; it is not read again from the copied files.
    game::PlayerData& player = game::Data::Player();
    player.vehicle = vehicle;
    auto it = std::find_if(player.vehicleList.begin(), player.vehicleList.end(),
                           [&](const game::PlayerData::VehicleData& v) { return v.name == vehicle; });
    if (it == player.vehicleList.end()) {
        game::PlayerData::VehicleData v;
        v.name = vehicle;
        player.vehicleList.push_back(v);
        it = player.vehicleList.end() - 1;
    }
    it->attributeList.clear();
    for (const auto& max : sheet->maxAttributeList) {
        const auto type = static_cast<size_t>(max.type);
        // Levels are looked up by attribute type, not by position in the sheet. A type past the
        // end gets 0; with a maximum of 5, a level of 9 becomes 5 and -1 becomes 0.
        const int level = type < levels.size() ? levels[type] : 0;
        it->attributeList.push_back({max.type, std::clamp(level, 0, max.value)});
    }
    player.Save();
    return true;
}

} // namespace deadline::app
