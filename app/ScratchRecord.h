#pragma once
// Playing a vehicle the record may not own, at a chosen attribute level, without touching
// the saved record: the data folder is copied to a temporary one, the copy's record is
// given the vehicle, and the game runs on the copy.

#include <string>

namespace deadline::app {

/// Moves the process onto a scratch copy of the data folder whose record drives
/// `vehicle` with every attribute at `level` (clamped to the vehicle's maxima). False,
/// with the reason in `error`, when the vehicle has no sheet or the copy cannot be made.
/// The copy's folder is removed at exit.
bool UseScratchRecord(const std::string& vehicle, int level, std::string* error);

} // namespace deadline::app
