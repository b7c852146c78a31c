#pragma once
// Playing without touching the saved record: either on a copy of the data folder whose
// record is given a vehicle at a chosen attribute level, or on an empty folder with a
// fresh record (a whole campaign from its start).

#include <string>
#include <vector>

namespace deadline::app {

/// Moves the process onto a scratch copy of the data folder whose record drives
/// `vehicle` with every attribute at `level` (clamped to the vehicle's maxima). False,
/// with the reason in `error`, when the vehicle has no sheet or the copy cannot be made.
/// The copy's folder is removed at exit.
bool UseScratchRecord(const std::string& vehicle, int level, std::string* error);
/// The same with a level per attribute, indexed by attribute type (armour, fuel, weapon,
/// speed, terrain, loot); attributes past the list's end are at 0.
bool UseScratchRecord(const std::string& vehicle, const std::vector<int>& levels, std::string* error);

/// Moves the process onto a new, empty scratch data folder with a fresh player record,
/// as a first start of the game has it. False, with the reason in `error`, when the
/// folder cannot be made. The folder is removed at exit.
bool UseFreshScratchRecord(std::string* error);

} // namespace deadline::app
