// Helpers shared by the tests of the common modules.
#pragma once

#include "qel/error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace qelcommon::testing {

// The error that f raises; a failure of the test when it raises none.
template <class F> qel::Error errorOf(F&& f) {
    try {
        f();
    } catch (const qel::Error& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return qel::Error(0, "", "");
}

// Sets environment variables for the life of the object and puts the old values back.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
    }
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A folder of the running test's own, emptied at the start and removed at the
// end, that the settings (XDG_CONFIG_HOME) and the error logs (XDG_STATE_HOME)
// go to.
class TestFolders {
public:
    explicit TestFolders(const std::string& prefix)
        : root(std::filesystem::temp_directory_path() /
               (prefix + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(root);
        env_.Set("XDG_CONFIG_HOME", (root / "config").string());
        env_.Set("XDG_STATE_HOME", (root / "state").string());
    }
    ~TestFolders() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

    // The lines of one error log.
    std::vector<std::string> LogLines(const char* file) const {
        std::ifstream in(root / "state/qeltools/logs" / file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    const std::filesystem::path root;

private:
    ScopedEnv env_;
};

} // namespace qelcommon::testing
