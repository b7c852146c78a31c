#pragma once
// Writing pictures to disk.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Writes width x height RGBA8 pixels (top row first) as a PNG; false (logged) on failure.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

} // namespace engine
