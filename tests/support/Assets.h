#pragma once
// The game's data files as the tests read them: one absolute folder set by the build,
// so that a test program finds them from whatever folder it is started in.

#include "engine/core/FileUtil.h"

#include <gtest/gtest.h>

#include <string>

#ifndef DEADLINE_TEST_ASSETS
#error "the build sets DEADLINE_TEST_ASSETS to the source tree's assets folder"
#endif

namespace testing_support {

/// the absolute path of `relative` ("vehicles/Golf.json") in the source tree's assets
inline std::string AssetPath(const std::string& relative) {
    return engine::FileUtil::Join(DEADLINE_TEST_ASSETS, relative);
}

/// the file's text; a missing file fails the test with its path and gives ""
inline std::string ReadAsset(const std::string& relative) {
    const std::string path = AssetPath(relative);
    auto text = engine::FileUtil::ReadFile(path);
    if (!text) {
        ADD_FAILURE() << "cannot read the asset " << path;
        return {};
    }
    return *text;
}

} // namespace testing_support
