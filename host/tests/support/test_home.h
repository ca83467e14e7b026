// What every host test starts from: settings and logs in a folder of its own
// (named after the test), and the libraries' shared state empty again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace hosttest {

class TestHome {
public:
    // Points XDG_CONFIG_HOME, XDG_STATE_HOME and XDG_DATA_HOME into a fresh
    // folder named after the running test and empties qelTavrin3's state,
    // services and template objects.
    TestHome();
    // Puts the variables back, empties the state again and removes the folder.
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::filesystem::path path_;
    Saved config_{"XDG_CONFIG_HOME", std::nullopt}, state_{"XDG_STATE_HOME", std::nullopt},
        data_{"XDG_DATA_HOME", std::nullopt};
};

} // namespace hosttest
