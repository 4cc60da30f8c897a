#pragma once
// A fresh directory under the system's temporary folder, removed with everything in it. Shared by
// the tests and the benchmarks (both put the source root on their include path).
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace pacerun_test {

class TempDir {
public:
    // The directory is named `prefix` plus a unique suffix; path() is empty when none could be
    // made.
    explicit TempDir(std::string_view prefix = "pacerun-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace pacerun_test
