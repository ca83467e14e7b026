// Helpers shared by the engine's tests.
#pragma once

#include "qelopt3/arrays.h"
#include "qelopt3/desktop.h"
#include "qelopt3/forms.h"

#include "qel/error.h"

#include "qel_test_paths.h"
#include <array>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace qelopt3::testing {

// Rows of a committed table: '#' lines skipped, fields split at `sep`.
inline std::vector<std::vector<std::string>> ReadTable(const std::string& file, char sep) {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/" + file);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string f;
        while (std::getline(ss, f, sep))
            fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

// The error `f` raises; number 0 when it raises none.
inline qel::Error ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
        return qel::CurrentError();
    }
    return qel::Error(0, "", "no error");
}

// A correlation list as the engine takes it: one column per pair of
// {first name, second name, coefficient}.
inline StringMatrix CorrelationPairs(std::initializer_list<std::array<const char*, 3>> pairs) {
    StringMatrix list(3, static_cast<long>(pairs.size()));
    long c = 0;
    for (const auto& p : pairs) {
        ++c;
        for (long r = 1; r <= 3; ++r)
            list(r, c) = p[static_cast<std::size_t>(r - 1)];
    }
    return list;
}

// The errors the (headless) error form showed while this lives.
class ErrorFormWatch {
public:
    long Count() const { return Headless().error.shown - before_; }
    std::string Text() const { return Headless().error.Text(); }

private:
    long before_ = Headless().error.shown;
};

// A desktop whose clock and yield a test drives: the clock stands still unless
// a yield advances it by `step`; every yield runs `onYield`.
class TestDesktop : public Desktop {
public:
    TestDesktop() : before_(SetDesktop(this)) {}
    ~TestDesktop() override { SetDesktop(before_); }
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    void DoEvents() override {
        ++yields;
        clock += step;
        if (clock >= 86400) clock -= 86400;
        if (onYield) onYield();
    }
    double Timer() override { return clock; }
    void Beep() override { ++beeps; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    std::string ClipboardText() override { return clipboard; }
    void OpenLink(const std::string& url) override { opened.push_back(url); }

    double clock = 43200;
    double step = 0;
    long yields = 0;
    long beeps = 0;
    std::string clipboard;
    std::vector<std::string> opened;
    std::function<void()> onYield;

private:
    Desktop* before_;
};

} // namespace qelopt3::testing
