#include "qelopt3/desktop.h"

#include "qel/error.h"

#include <chrono>
#include <ctime>
#include <random>

namespace qelopt3 {

namespace {

constexpr double kDaySeconds = 86400.0;

// No window to yield to: the system's clock of the day and a clipboard of its own.
class HeadlessDesktop : public Desktop {
public:
    void DoEvents() override {}
    double Timer() override {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::time_t t = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        const double fraction =
            static_cast<double>(duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000) / 1e6;
        return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
    }
    void Beep() override {}
    void SetClipboardText(const std::string& text) override { clipboard_ = text; }
    std::string ClipboardText() override { return clipboard_; }
    void OpenLink(const std::string&) override {}

private:
    std::string clipboard_;
};

HeadlessDesktop headless;
Desktop* installedDesktop = nullptr;

} // namespace

Desktop& CurrentDesktop() {
    return installedDesktop ? *installedDesktop : headless;
}

Desktop* SetDesktop(Desktop* desktop) {
    Desktop* before = installedDesktop;
    installedDesktop = desktop;
    return before;
}

void PauseSeconds(double seconds) {
    Desktop& d = CurrentDesktop();
    const double start = d.Timer();
    for (;;) {
        double elapsed = d.Timer() - start;
        if (elapsed < 0) elapsed += kDaySeconds; // the clock went past midnight
        if (elapsed >= seconds) return;
        d.DoEvents();
    }
}

std::int32_t DrawSeed() {
    // The system's generator, seeded from the clock to the millisecond; its
    // next value becomes a fraction of 24 bits, so that the seed stays below 2^31.
    const double now = CurrentDesktop().Timer();
    std::minstd_rand system(static_cast<std::minstd_rand::result_type>(now * 1000.0) + 1u);
    const double r = static_cast<double>(system() >> 7 & 0xFFFFFFu) / 16777216.0;
    return static_cast<std::int32_t>(qel::CheckedLong(2147483647.0 * r + 1.0));
}

} // namespace qelopt3
