// Helpers shared by the tests of the common modules.
#pragma once

#include "qel/error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

} // namespace qelcommon::testing
