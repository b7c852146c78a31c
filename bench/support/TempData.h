#pragma once
// One empty data folder for the whole benchmark program, made on first use, so that a
// benchmark never reads or writes the player's own record.

#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_support {

inline void TempData() {
    static std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "deadline-bench-XXXXXX").string();
        return mkdtemp(t.data()) ? t : std::string();
    }();
    engine::Application::SetPersistentDataPath(dir);
}

} // namespace bench_support
