// The message-box and input-box service. Every box of the suite goes through
// here, so that tests can script the answers and read back what was shown, and
// the GUI layer can show real dialogs by installing a presenter.
//
// Who answers a box, in this order:
//   1. a live msgbox::Script (tests): the next queued answer, or the default
//      button when its queue is empty;
//   2. the installed presenter (the GUI build's real dialogs);
//   3. nobody: the default button is answered at once and the box is kept in
//      the unattended list, so a headless run never blocks.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// Button groups (the low three bits of the style).
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;

// Icons.
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;

// Default button.
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;

// Answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// Shows a message box; returns the answer (vbOK .. vbNo).
int MsgBox(std::string_view prompt, int buttons = vbOKOnly, std::string_view title = {});

// Shows an input box; returns the text typed, or the empty text on Cancel.
std::string InputBox(std::string_view prompt, std::string_view title = {}, std::string_view defaultText = {});

namespace msgbox {

enum class Kind { Message, Input };

// One box as the code asked for it.
struct Request {
    Kind kind = Kind::Message;
    std::string prompt;
    int buttons = vbOKOnly; // message boxes: group | icon | default button
    std::string title;
    std::string defaultText; // input boxes
};

// One box as it was shown and answered.
struct Record {
    Request request;
    int answer = 0;         // message boxes: vbOK .. vbNo; input boxes: vbOK or vbCancel
    std::string text;       // input boxes: the text returned
    bool byDefault = false; // answered with the default button (no queued answer, no presenter)
};

// The real dialogs of the GUI build. Called on the caller's thread.
class Presenter {
public:
    virtual ~Presenter() = default;
    // Returns the answer (vbOK .. vbNo).
    virtual int ShowMessage(const Request& box) = 0;
    // Returns the text typed, or nothing on Cancel.
    virtual std::optional<std::string> ShowInput(const Request& box) = 0;
};

// Installs the presenter (nullptr removes it); returns the one installed before.
// The presenter must outlive its installation.
Presenter* SetPresenter(Presenter* presenter);

// Parts of a message-box style.
inline constexpr int ButtonGroup(int buttons) {
    return buttons & 7;
}
inline constexpr int Icon(int buttons) {
    return buttons & 0x70;
}
// The answers of the style's buttons, left to right.
std::vector<int> Answers(int buttons);
// The answer of the default button (the first button when the flag names a button the box lacks).
int DefaultAnswer(int buttons);

// Boxes answered while nobody was there (no script, no presenter), oldest first;
// the list keeps the latest 200.
std::vector<Record> Unattended();
void ClearUnattended();

// A test's script. While it lives it answers every box (it takes precedence over
// the presenter): message boxes from its answer queue, input boxes from its text
// queue, the default button once a queue is empty. A script made while another
// lives takes over until it ends; then the outer one answers again. Scripts
// may end in any order: the newest one still alive answers.
class Script {
public:
    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Queues the answer for the next message box.
    Script& Answer(int answer);
    // Queues the text for the next input box (typed, then OK).
    Script& Input(std::string text);
    // Queues Cancel for the next input box.
    Script& CancelInput();

    // Every box shown so far, oldest first.
    const std::vector<Record>& Shown() const { return shown_; }
    const Record& Last() const; // raises 9 when nothing was shown
    std::size_t Count() const { return shown_.size(); }
    // Queued answers not used yet.
    std::size_t Pending() const { return answers_.size() + inputs_.size(); }

private:
    friend int ::qel::MsgBox(std::string_view, int, std::string_view);
    friend std::string(::qel::InputBox)(std::string_view, std::string_view, std::string_view);
    std::deque<int> answers_;
    std::deque<std::optional<std::string>> inputs_;
    std::vector<Record> shown_;
    Script* previous_ = nullptr;
};

} // namespace msgbox
} // namespace qel
