#include "undo_sweep.h"

#include "Recovery.h"

#include "qelWorkbench/Addin.h"

#include "qel/msgbox.h"
#include "qel/scope_exit.h"

#include "qel_test_paths.h"

#include <QAction>
#include <QClipboard>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <set>

namespace windowtest::sweep {

// ---------------------------------------------------------------- the lines of a sequence

namespace {

constexpr const char* kBar = " | ";

// The target and the text are written as the recovery index writes its fields.
namespace recovery = qelWorkbench::app::recovery;

} // namespace

std::string Show(const Action& action) {
    switch (action.what) {
    case Action::What::Undo:
        return "undo";
    case Action::What::Redo:
        return "redo";
    case Action::What::Command:
        break;
    }
    const Step& s = action.step;
    return s.kind + kBar + s.sheet + kBar + s.select + kBar + recovery::Escape(s.target) + kBar +
           recovery::Escape(s.text);
}

std::optional<Action> ParseAction(const std::string& line) {
    if (line == "undo") return Action{Action::What::Undo, {}};
    if (line == "redo") return Action{Action::What::Redo, {}};
    std::vector<std::string> fields;
    for (size_t at = 0;;) {
        const size_t bar = line.find(kBar, at);
        fields.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + std::string(kBar).size();
    }
    if (fields.size() != 5 || !KindNamed(fields[0])) return std::nullopt;
    return Action{Action::What::Command,
                  {fields[0], fields[1], fields[2], recovery::Unescape(fields[3]), recovery::Unescape(fields[4])}};
}

std::string Name(const Fixture& fixture) {
    return std::filesystem::path(fixture.file).filename().string() + (fixture.methods ? " with method sheets" : "");
}

const std::vector<Fixture>& Fixtures() {
    // LibreOffice's, openpyxl's and the third writer's workbooks of a
    // colleague (make_colleague_books.py, make_xlsxwriter_colleague.py), the
    // kept parts of the first two (make_lo_files.py, make_openpyxl_files.py),
    // one with a table (make_table_book.py) and one whose rules read other
    // sheets (make_cross_sheet_rules.py), also with method worksheets.
    static const std::vector<Fixture> fixtures = {
        {"lo_colleague.xlsx"},
        {"openpyxl_colleague.xlsx"},
        {"xlsxwriter_colleague.xlsx"},
        {"host/app/tests/data/cross_sheet_rules.xlsx"},
        {"host/app/tests/data/cross_sheet_rules.xlsx", true},
        {"lo_kept.xlsx"},
        {"openpyxl_kept.xlsx"},
        {"host/app/tests/data/colleague_table.xlsx"},
    };
    return fixtures;
}

const char* Text(Fault fault) {
    switch (fault) {
    case Fault::UndoDiffers: return "Undo gives back another workbook";
    case Fault::RedoDiffers: return "Redo gives back another workbook";
    case Fault::UndoRefused: return "Undo fails with a message";
    case Fault::RedoRefused: return "Redo fails with a message";
    case Fault::UndoMissing: return "Undo is not offered for a step it took";
    case Fault::RedoMissing: return "Redo is not offered for a step undone";
    case Fault::ListCleared: return "the command cleared the undo list";
    case Fault::NoStep: return "the command changed the workbook and left nothing to undo";
    case Fault::RefusalKept: return "the command was refused and left a step to undo";
    case Fault::Escaped: return "an error came out of the window's code";
    }
    return "?";
}

bool Divergence::SameAs(const Divergence& other) const {
    auto unnumbered = [](std::string p) {
        p.erase(std::remove_if(p.begin(), p.end(), [](unsigned char c) { return std::isdigit(c); }), p.end());
        return p;
    };
    return fault == other.fault && kind == other.kind && unnumbered(part) == unnumbered(other.part);
}

// ---------------------------------------------------------------- the window

namespace {

// Cancels a modal dialog that nobody answers (one a refusal opens where the
// kind expects none), as a person would, so that a sequence never waits.
// The kinds answer theirs at once; this one waits half a second of its own
// turns first.
class Unanswered {
public:
    explicit Unanswered(std::vector<std::string>& dismissed) {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this, &dismissed] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog != seen_) {
                seen_ = dialog;
                turns_ = 0;
                return;
            }
            if (!dialog || ++turns_ < 10) return;
            dismissed.push_back(dialog->objectName().toStdString());
            dialog->reject();
        });
        timer_.start();
    }

private:
    QTimer timer_;
    QDialog* seen_ = nullptr;
    int turns_ = 0;
};

} // namespace

bool SweepTest::ShowSheet(const std::string& sheet) {
    QTabBar* tabs = window->Tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).toStdString() == sheet) return Active().GetName() == sheet || window->ActivateTab(i);
    return false;
}

void SweepTest::Run(const std::string& id) {
    window->RunCommand(id);
    QCoreApplication::processEvents();
}

std::vector<std::string> SweepTest::ShownSheets() {
    std::vector<std::string> names;
    for (int i = 0; i < window->Tabs()->count(); ++i)
        names.push_back(window->Tabs()->tabText(i).toStdString());
    return names;
}

long SweepTest::MethodKind() {
    window->Sync();
    return window->GetAddin().MenuKind();
}

std::string SweepTest::Block(std::mt19937& random, long rows, long columns) {
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(random); };
    qelxl::Worksheet& ws = Active();
    // Near what the sheet holds, so that the edits meet it.
    const qelxl::Range used = ws.UsedRange();
    const long lastRow = std::clamp<long>(used.Row() + used.RowsCount() + 2, 6, 30);
    const long lastCol = std::clamp<long>(used.Column() + used.ColumnsCount() + 1, 4, 12);
    const long row = pick(1, lastRow), col = pick(1, lastCol);
    return qelxl::Range(ws, qelxl::Area{row, col, row + pick(1, rows) - 1, col + pick(1, columns) - 1})
        .Address(false, false);
}

std::string SweepTest::UndoLabel() {
    window->Sync();
    return Undo()->isEnabled() ? Undo()->text().toStdString() : std::string();
}

SavedParts SweepTest::SaveNow() {
    // One file, read whole at once; numbered while a person might look.
    return SaveParts(app.ActiveWorkbook(), (home->Path() / ("save-" + std::to_string(++saves_ % 4) + ".xlsx")).string());
}

std::vector<std::string> SweepTest::Compare(const SavedParts& expected, const SavedParts& now) {
    // The save's times are its own. Which sheet is shown, which cells are
    // selected and where each sheet is scrolled to are the window's: an undo
    // shows and selects what it put back. The zoom, the gridlines and the
    // frozen panes count.
    static const std::regex windows(R"( (tabSelected|topLeftCell|activeTab|firstSheet|activePane)="[^"]*")");
    return SaveDifferences(expected, now, [](const std::string&, const std::string& line) -> std::optional<std::string> {
        if (line.find("dcterms:") != std::string::npos || line.find("sheetView/selection") != std::string::npos)
            return std::nullopt;
        if (line.find("/sheetView") == std::string::npos && line.find("/workbookView") == std::string::npos)
            return line;
        return std::regex_replace(line, windows, "");
    });
}

void SweepTest::OpenFixture(const Fixture& fixture) {
    fixture_ = fixture;
    if (!window) {
        Start();
        Activate();
        app.SetDisplayAlerts(false);
    }
    // The last sequence's workbook goes unsaved, and its copy with it.
    while (app.Workbooks().Count() > 0) {
        qel::msgbox::Script answers;
        answers.Answer(qel::vbNo);
        ASSERT_TRUE(window->CloseWorkbook());
    }
    QGuiApplication::clipboard()->clear();
    const std::string name = fixture.file;
    const std::filesystem::path file = home->Path() / std::filesystem::path(name).filename();
    std::filesystem::copy_file(std::string(QEL_TEST_DATA_DIR) + "/" +
                                   (name.find('/') == std::string::npos ? "platform/xlsx/tests/data/" : "") + name,
                               file, std::filesystem::copy_options::overwrite_existing);
    dialogs->Choose({QString::fromStdString(file.string())});
    ASSERT_TRUE(window->Open());
    if (fixture.methods) {
        const std::string first = Active().GetName();
        NewMethodSheet("QFD", "House", 2, 2);
        Run("FMEA.NewWorksheet");
        // Failure modes to sort and group.
        Area().SelectAddress("C13:C14");
        Run("FMEA.InsertRow");
        for (const auto& [cell, text] : {std::pair{"C12", "Pump"}, {"C13", "Pump"}, {"C14", "Motor"},
                                         {"G12", "7"}, {"G13", "3"}, {"G14", "5"}})
            TypeInto(cell, text);
        ShowSheet(first);
        window->ClearUndo();
    }
    window->Sync();
}

// ---------------------------------------------------------------- a sequence

namespace {

// QEL_UNDO_SWEEP_TRACE=1 prints each action as it is given.
bool Tracing() {
    static const bool on = [] {
        const char* v = std::getenv("QEL_UNDO_SWEEP_TRACE");
        return v && *v && std::string(v) != "0";
    }();
    return on;
}

} // namespace

struct SweepTest::Model {
    std::vector<SavedParts> saves;  // after each step kept; the first as the list began
    std::vector<std::string> kinds; // the kind of each step (none for the first)
    // The steps of the list each took (an entry that a command made go in
    // first is a step of its own before the command's).
    std::vector<size_t> steps;
    size_t at = 0; // the step the workbook stands at
    void Begin(SavedParts save) {
        saves.clear();
        kinds.clear();
        steps.clear();
        saves.push_back(std::move(save));
        kinds.emplace_back();
        steps.push_back(0);
        at = 0;
    }
};

bool SweepTest::Give(const Action& action, Model& model, Outcome& out) {
    const size_t index = out.actions.size();
    out.actions.push_back(action);
    auto diverge = [&](Fault fault, const std::string& kind, std::vector<std::string> lines = {},
                       std::string message = {}) {
        Divergence d{fault, kind, {}, std::move(lines), std::move(message), index};
        if (!d.lines.empty()) {
            const std::string& first = d.lines.front();
            const size_t colon = first.find(": ");
            d.part = first.rfind("warning: ", 0) == 0 ? "the save's warnings"
                                                      : first.substr(2, colon == std::string::npos ? colon : colon - 2);
        }
        if (fault == Fault::Escaped) d.part = d.message;
        ++out.kinds[kind].faults[fault];
        out.divergences.push_back(std::move(d));
    };
    const bool undoing = action.what == Action::What::Undo;
    std::string kind = action.what == Action::What::Command ? action.step.kind
                       : undoing                           ? (model.at > 0 ? model.kinds[model.at] : "")
                       : model.at + 1 < model.kinds.size() ? model.kinds[model.at + 1]
                                                           : "";
    try {
        return action.what == Action::What::Command ? GiveCommand(action, index, model, out, diverge)
                                                    : GiveUndo(undoing, kind, index, model, out, diverge);
    } catch (const std::exception& error) {
        // What a person would meet as the program ending.
        diverge(Fault::Escaped, kind, {}, error.what());
        return false;
    }
}

bool SweepTest::GiveCommand(const Action& action, size_t index, Model& model, Outcome& out, const Diverge& diverge) {
    const Step& step = action.step;
    const Kind* kind = KindNamed(step.kind);
    // Given again, a step is left out where its kind is not offered now (as
    // a shorter sequence may leave it).
    if (!kind || !ShowSheet(step.sheet) || (kind->offered && !kind->offered(*this))) {
        if (Tracing()) std::cout << "  " << index + 1 << ". " << Show(action) << "  [not given here]\n";
        return true;
    }
    KindCount& count = out.kinds[step.kind];
    ++count.given;
    window->Sync();
    const size_t stepsBefore = window->UndoSteps();
    const size_t dismissed = out.dismissed.size();
    std::vector<std::string> refusals; // the boxes no kind answers: refusals
    {
        qel::msgbox::Script answers; // what the command asks is answered by its kind; nothing else
        answers_ = &answers;
        const qel::ScopeExit given([this] { answers_ = nullptr; });
        const Unanswered guard(out.dismissed);
        kind->give(*this, step);
        for (const qel::msgbox::Record& box : answers.Shown())
            if (box.byDefault) refusals.push_back(box.request.prompt);
    }
    window->Sync();
    SavedParts now = SaveNow();
    const bool changed = !Compare(model.saves[model.at], now).empty();
    if (changed) ++count.changed;
    // A step is what the list of Undo gained, not what Undo's name or the
    // boxes suggest: a second command of a kind leaves the name as it was,
    // and a refusal, told or silent, leaves the list as it was.
    const size_t steps = window->UndoSteps();
    const bool kept = steps > stepsBefore, cleared = steps < stepsBefore;
    if (Tracing())
        std::cout << "  " << index + 1 << ". " << Show(action) << (changed ? "  [changed]" : "  [no change]")
                  << (kept ? "  [a step]" : "  [no step]") << " Undo: " << UndoLabel()
                  << (refusals.empty() ? std::string() : "  [refused: " + refusals.back() + "]")
                  << (out.dismissed.size() > dismissed ? "  [a dialog cancelled]" : "")
                  << (window->statusBar()->currentMessage().isEmpty()
                          ? std::string()
                          : "  [status: " + window->statusBar()->currentMessage().toStdString() + "]")
                  << "\n";
    if (!kept && (changed || cleared)) {
        diverge(cleared ? Fault::ListCleared : Fault::NoStep, step.kind, {}, {});
        // The sequence goes on from here as from a new start.
        window->ClearUndo();
        model.Begin(std::move(now));
        return true;
    }
    // The step is counted all the same: Undo of it is checked as any other.
    if (kept && !changed && !refusals.empty()) diverge(Fault::RefusalKept, step.kind, {}, refusals.back());
    if (!kept) return true;
    model.saves.resize(model.at + 1);
    model.kinds.resize(model.at + 1);
    model.steps.resize(model.at + 1);
    model.saves.push_back(std::move(now));
    model.kinds.push_back(step.kind);
    model.steps.push_back(steps - stepsBefore);
    ++model.at;
    return true;
}

bool SweepTest::GiveUndo(bool undoing, const std::string& kind, size_t index, Model& model, Outcome& out,
                         const Diverge& diverge) {
    if (undoing ? model.at == 0 : model.at + 1 >= model.saves.size()) return true; // nothing to give
    if (!(undoing ? Undo() : Redo())->isEnabled()) {
        diverge(undoing ? Fault::UndoMissing : Fault::RedoMissing, kind, {}, {});
        return false;
    }
    qel::msgbox::Script watch;
    for (size_t i = 0; i < model.steps[undoing ? model.at : model.at + 1] && watch.Count() == 0; ++i) {
        Run(undoing ? "Edit.Undo" : "Edit.Redo");
        window->Sync();
    }
    if (watch.Count() > 0) {
        diverge(undoing ? Fault::UndoRefused : Fault::RedoRefused, kind, {}, watch.Last().request.prompt);
        return false;
    }
    const size_t to = undoing ? model.at - 1 : model.at + 1;
    std::vector<std::string> lines = Compare(model.saves[to], SaveNow());
    if (!lines.empty()) {
        diverge(undoing ? Fault::UndoDiffers : Fault::RedoDiffers, kind, std::move(lines), {});
        return false;
    }
    if (Tracing()) std::cout << "  " << index + 1 << ". " << (undoing ? "undo" : "redo") << " (" << kind << ")\n";
    ++(undoing ? out.kinds[kind].undone : out.kinds[kind].redone);
    model.at = to;
    return true;
}

Outcome SweepTest::RunRandom(unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(random); };
    Outcome out;
    Model model;
    model.Begin(SaveNow());
    // A command of a kind offered on a sheet picked at random.
    auto command = [&] {
        const std::vector<std::string> shown = ShownSheets();
        ShowSheet(shown[static_cast<size_t>(pick(0, static_cast<long>(shown.size()) - 1))]);
        std::vector<const Kind*> offered;
        long total = 0;
        for (const Kind& k : Kinds())
            if (!k.offered || k.offered(*this)) {
                offered.push_back(&k);
                total += k.weight;
            }
        long chosen = pick(1, total);
        size_t i = 0;
        while ((chosen -= offered[i]->weight) > 0)
            ++i;
        const Kind& k = *offered[i];
        Step step = k.make(*this, random);
        step.kind = k.name;
        step.sheet = Active().GetName();
        return Give({Action::What::Command, std::move(step)}, model, out);
    };
    auto again = [&](Action::What what, long times) {
        for (long i = 0; i < times; ++i)
            if (!Give({what, {}}, model, out)) return false;
        return true;
    };
    const long first = pick(4, 8), more = pick(2, 5);
    for (long i = 0; i < first; ++i)
        if (!command()) return out;
    if (model.at > 0 && !again(Action::What::Undo, pick(1, static_cast<long>(model.at)))) return out;
    for (long i = 0; i < more; ++i)
        if (!command()) return out;
    if (!again(Action::What::Undo, static_cast<long>(model.at))) return out;
    if (Undo()->isEnabled()) ++out.unaccounted;
    again(Action::What::Redo, static_cast<long>(model.saves.size() - 1));
    return out;
}

Outcome SweepTest::Replay(const Fixture& fixture, const std::vector<Action>& actions) {
    OpenFixture(fixture);
    Outcome out;
    Model model;
    model.Begin(SaveNow());
    for (const Action& a : actions)
        if (!Give(a, model, out)) break;
    return out;
}

std::vector<Action> SweepTest::Minimise(const Fixture& fixture, const Outcome& outcome, const Divergence& divergence,
                                        int trials) {
    // The actions up to the one that showed it; the last is kept.
    std::vector<Action> actions(outcome.actions.begin(),
                                outcome.actions.begin() + static_cast<long>(divergence.action) + 1);
    auto shows = [&](const std::vector<Action>& candidate) {
        if (trials-- <= 0) return false;
        const Outcome o = Replay(fixture, candidate);
        return std::any_of(o.divergences.begin(), o.divergences.end(),
                           [&](const Divergence& d) { return d.SameAs(divergence); });
    };
    // Without a rename, the steps after it name the sheet as it was.
    auto without = [](std::vector<Action> list, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const Step& s = list[i].step;
            if (list[i].what != Action::What::Command || s.kind != "rename-sheet" || s.text.empty()) continue;
            const std::string was = QuotedSheet(s.sheet) + "!", now = QuotedSheet(s.text) + "!";
            for (size_t j = to; j < list.size(); ++j) {
                Step& later = list[j].step;
                if (later.sheet == s.text) later.sheet = s.sheet;
                if (later.target.rfind(now, 0) == 0) later.target = was + later.target.substr(now.size());
                for (size_t at = 0; (at = later.text.find(now, at)) != std::string::npos; at += was.size())
                    later.text.replace(at, now.size(), was);
            }
        }
        list.erase(list.begin() + static_cast<long>(from), list.begin() + static_cast<long>(to));
        return list;
    };
    // A command that shows it alone (one that clears the list) needs nothing before it.
    if (actions.size() > 1 && actions.back().what == Action::What::Command && shows({actions.back()}))
        return {actions.back()};
    // Leaves out ever smaller runs of the actions before the last, as long as
    // what is left still shows the fault.
    for (size_t chunk = std::max<size_t>(1, (actions.size() - 1) / 2); chunk >= 1 && trials > 0; chunk /= 2) {
        for (size_t from = 0; from + 1 < actions.size() && trials > 0;) {
            const size_t to = std::min(from + chunk, actions.size() - 1);
            std::vector<Action> fewer = without(actions, from, to);
            if (shows(fewer))
                actions = std::move(fewer);
            else
                from = to;
        }
        if (chunk == 1) break;
    }
    return actions;
}

} // namespace windowtest::sweep
