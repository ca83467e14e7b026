// Settings and logs of a test in a folder of its own: the environment
// variables the settings store and the error log read, set for the test and
// put back afterwards; and where tests keep their pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include "qel_test_paths.h"

namespace addintest {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// A folder of the test's own under the temporary folder, named after the
// test, with the settings store, the error log and the user's data folder
// (the template catalogue) pointed into it; emptied and removed again
// afterwards.
class TestHome {
public:
    explicit TestHome(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() /
                (prefix + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          config_("XDG_CONFIG_HOME", (Fresh(path_) / "config").string()),
          state_("XDG_STATE_HOME", (path_ / "state").string()),
          data_("XDG_DATA_HOME", (path_ / "data").string()) {}
    ~TestHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    static const std::filesystem::path& Fresh(const std::filesystem::path& p) {
        std::filesystem::remove_all(p);
        return p;
    }
    std::filesystem::path path_;
    ScopedEnv config_, state_, data_;
};

// A folder of the build tree for pictures a person looks at: addin/<sub>.
inline std::filesystem::path ArtefactDir(const std::string& sub) {
    std::filesystem::path dir = std::filesystem::path(QEL_BUILD_DIR) / "addin" / sub;
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace addintest
