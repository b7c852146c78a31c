#pragma once
// A fresh, empty folder of its own under the system's temporary folder for one test,
// removed with everything in it afterwards, so that suites run side by side never share
// a file.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "deadline-test") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// `name` inside the folder
    std::string Path(const std::string& name) const { return (std::filesystem::path(path) / name).string(); }

    std::string path;
};

} // namespace testing_support
