// What the engine asks of the desktop it runs on: a yield to the message loop
// (so that windows paint and a Cancel click arrives), the time of day, the
// beep, the clipboard and opening a web link. The windows' library installs
// the real ones; without it the engine runs headless (no yield, the system's
// clock, a clipboard of its own). Tests install their own to drive the clock
// and the yield.
#pragma once

#include <cstdint>
#include <string>

namespace qelopt3 {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Handles pending window messages once.
    virtual void DoEvents() = 0;
    // Seconds since midnight, with fractions.
    virtual double Timer() = 0;
    virtual void Beep() = 0;
    // Empties the clipboard and puts the text on it.
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string ClipboardText() = 0;
    // Opens a web address with the desktop's default handler.
    virtual void OpenLink(const std::string& url) = 0;
};

// The desktop in use; SetDesktop(nullptr) goes back to the headless one.
// Returns the one installed before. The desktop must outlive its installation.
Desktop& CurrentDesktop();
Desktop* SetDesktop(Desktop* desktop);

// Waits until `seconds` of the desktop's clock have passed, yielding to the
// message loop meanwhile; a wait across midnight ends on time too.
void PauseSeconds(double seconds);

// A seed for the engine's generator from the system's own generator, seeded
// from the time of day: 2147483647 * r + 1 rounded, r its next value in
// [0, 1), so 1 to 2147483647.
std::int32_t DrawSeed();

} // namespace qelopt3
