#pragma once
// A fresh, empty data folder for one test, removed afterwards.

#include "engine/core/Application.h"
#include "game/data/SaveLoad.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <vector>
#include <string>

namespace testing_support {

class TempDataDir : public TempFolder {
public:
    TempDataDir() : TempFolder("deadline-data") {
        engine::Application::SetPersistentDataPath(path);
        game::SaveLoad::ResetSettings();
    }
    ~TempDataDir() { game::SaveLoad::ResetSettings(); }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    /// names of the files in the folder
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace testing_support
