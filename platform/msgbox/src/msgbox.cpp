/*
 * Answers message and input boxes from one process-wide state that holds the newest live script,
 * the installed presenter and the boxes nobody saw. A call builds a record of the request, looks
 * up who answers, and takes the answer from the script's queue, the presenter or the default
 * button. Scripts form a chain through their links to the one made before, so ending one hands the
 * boxes back to the newest still alive. The lock covers the shared state only, not a script's own
 * queues and records, which are used without it.
 */
#include "qel/msgbox.h"

#include "qel/error.h"

#include <mutex>
#include <utility>

namespace qel {
namespace msgbox {
namespace {

constexpr std::size_t kUnattendedKept = 200;

// The mutex guards these members and also the previous_ links of the scripts, which are changed
// only while it is held.
struct State {
    std::mutex mutex;
    Presenter* presenter = nullptr;
    Script* script = nullptr;
    std::deque<Record> unattended;
};

State& state() {
    // Built on first use, so a call made during static initialisation of another source finds it
    // ready.
    static State s;
    return s;
}

void keepUnattended(Record r) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.unattended.push_back(std::move(r));
    while (s.unattended.size() > kUnattendedKept)
        s.unattended.pop_front();
}

// Who answers the next box: the live script and the installed presenter.
std::pair<Script*, Presenter*> answerers() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Both pointers are copied under one lock, which is released before anybody answers. A
    // presenter can thus show a box or change the installation from within its dialog without
    // deadlock, but the script and presenter must stay alive until the answer is given.
    return {s.script, s.presenter};
}

} // namespace

Presenter* SetPresenter(Presenter* presenter) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    Presenter* before = s.presenter;
    s.presenter = presenter;
    return before;
}

std::vector<int> Answers(int buttons) {
    switch (ButtonGroup(buttons)) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default: // vbOKOnly and the unused group values 6 and 7 show OK alone
        return {vbOK};
    }
}

int DefaultAnswer(int buttons) {
    const std::vector<int> answers = Answers(buttons);
    // The flag sits in bits 8 and 9 and gives a zero-based index. vbYesNoCancel with
    // vbDefaultButton2 is 259, which yields index 1 and so vbNo.
    const std::size_t index = static_cast<std::size_t>((buttons >> 8) & 3);
    return index < answers.size() ? answers[index] : answers.front();
}

std::vector<Record> Unattended() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Returns a copy made under the lock, so the caller can walk it while further boxes arrive.
    return {s.unattended.begin(), s.unattended.end()};
}

void ClearUnattended() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.unattended.clear();
}

Script::Script() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    previous_ = s.script;
    s.script = this;
}

Script::~Script() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Scripts may end in any order (a test replaces its script by making the
    // new one first): unhook this one wherever it sits in the chain.
    for (Script** link = &s.script; *link; link = &(*link)->previous_)
        if (*link == this) {
            *link = previous_;
            break;
        }
}

Script& Script::Answer(int answer) {
    answers_.push_back(answer);
    return *this;
}

Script& Script::Input(std::string text) {
    inputs_.emplace_back(std::move(text));
    return *this;
}

Script& Script::CancelInput() {
    inputs_.emplace_back(std::nullopt);
    return *this;
}

const Record& Script::Last() const {
    if (shown_.empty()) RaiseRuntime(vb::SubscriptOutOfRange, "msgbox.Script");
    return shown_.back();
}

} // namespace msgbox

using msgbox::Kind;
using msgbox::Record;
using msgbox::Request;

int MsgBox(std::string_view prompt, int buttons, std::string_view title) {
    Record r;
    r.request = Request{Kind::Message, std::string(prompt), buttons, std::string(title), {}};

    const auto [script, presenter] = msgbox::answerers();
    if (script) {
        if (script->answers_.empty()) {
            r.answer = msgbox::DefaultAnswer(buttons);
            r.byDefault = true;
        } else {
            // A queued answer is passed on as it is, without checking that the box has such a
            // button.
            r.answer = script->answers_.front();
            script->answers_.pop_front();
        }
        script->shown_.push_back(r);
        return r.answer;
    }
    // What a presenter answers is not recorded here; only scripted and unattended boxes leave a
    // record.
    if (presenter) return presenter->ShowMessage(r.request);
    r.answer = msgbox::DefaultAnswer(buttons);
    r.byDefault = true;
    msgbox::keepUnattended(r);
    return r.answer;
}

std::string InputBox(std::string_view prompt, std::string_view title, std::string_view defaultText) {
    Record r;
    r.request =
        Request{Kind::Input, std::string(prompt), vbOKCancel, std::string(title), std::string(defaultText)};

    const auto [script, presenter] = msgbox::answerers();
    std::optional<std::string> typed;
    if (script) {
        if (script->inputs_.empty()) {
            typed = r.request.defaultText; // OK on the box as it opened
            r.byDefault = true;
        } else {
            typed = script->inputs_.front();
            script->inputs_.pop_front();
        }
    } else if (presenter) {
        // Cancel turns into the empty text, so the caller cannot tell it from an empty entry.
        return presenter->ShowInput(r.request).value_or(std::string());
    } else {
        typed = r.request.defaultText;
        r.byDefault = true;
    }
    // An empty optional means Cancel, while an empty string counts as OK, a difference only the
    // record keeps.
    r.answer = typed ? vbOK : vbCancel;
    r.text = typed.value_or(std::string());
    if (script)
        script->shown_.push_back(r);
    else
        msgbox::keepUnattended(r);
    return r.text;
}

} // namespace qel
