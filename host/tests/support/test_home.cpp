#include "test_home.h"

#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "common/ErrorReporting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace hosttest {

namespace {

void ResetLibraries() {
    qelTavrin3::Services() = {};
    qelTavrin3::State() = {};
    qelTavrin3::m_QFDTemplate::ReleaseTemplateObjects();
    qelcommon::m_Interface::Reporter().SetupErrorHandling(nullptr, {});
}

} // namespace

TestHome::TestHome() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("qel_host_" + std::to_string(::getpid()) + "_" + (test ? test->name() : "run"));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    for (Saved* s : {&config_, &state_, &data_}) {
        if (const char* old = std::getenv(s->name)) s->value = old;
        const std::string folder = (path_ / (s == &config_ ? "config" : s == &state_ ? "state" : "data")).string();
        ::setenv(s->name, folder.c_str(), 1);
    }
    ResetLibraries();
}

TestHome::~TestHome() {
    ResetLibraries();
    for (const Saved* s : {&config_, &state_, &data_}) {
        if (s->value)
            ::setenv(s->name, s->value->c_str(), 1);
        else
            ::unsetenv(s->name);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace hosttest
