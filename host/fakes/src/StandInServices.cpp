// Stand-ins for the entries of qelTavrin3's service table that no landed
// library fills: the selection matrices' routines, the importance routines,
// the template and flow-down dialogs, the worksheet dialogs and the
// framework's own windows; and the FMEA dialogs. Every call is noted; the few that scenarios build
// on do the least the real routine leaves behind.
#include "qelWorkbench/Fakes.h"

#include "standin_internal.h"

#include "qelFMEA/Dialogs.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "common/ErrorReporting.h"
#include "common/WorksheetNames.h"

#include "qel/msgbox.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/window.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace qelWorkbench::fakes {

namespace {

namespace mi = qelTavrin3::m_Interface;
using qelTavrin3::Action;
using qelTavrin3::AppendAction;
using qelTavrin3::Services;
using qelTavrin3::State;

struct KindWord {
    const char* word;
    long kind;
};
constexpr KindWord kKinds[] = {
    {"Pugh", 1},        {"TOPSIS", 2},   {"QEL", 3},          {"WhatImportance", 4}, {"QFD", 5},
    {"CriterionImportance", 6}, {"TRIZ", 7}, {"Affinity", 8}, {"Morphological", 9}, {"AHP", 11}, {"FMEA", 20},
};

void Note(const std::string& entry) {
    Calls().Note(entry);
}

Action Recorder(std::string name) {
    return [name = std::move(name)] { Note(name); };
}

template <class F> void Fill(F& entry, F stand) {
    if (!entry) entry = std::move(stand);
}

qelxl::Worksheet& Current() {
    if (!State().ExcelWorksheet) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *State().ExcelWorksheet;
}

long ReadCount(const std::string& typed, long fallback) {
    try {
        return typed.empty() ? fallback : std::stol(typed);
    } catch (...) {
        return fallback;
    }
}

// Appends criterion rows (or option columns) as copies of the last one, with
// their number and text cleared, and counts them in.
void AppendLines(bool rows, long count, bool& openBracket) {
    Note(std::string(rows ? "AddCriterion(" : "AddOption(") + std::to_string(count) + ")");
    if (count < 1) return;
    std::optional<mi::EditBracket> bracket;
    if (openBracket) bracket.emplace();
    qelxl::Worksheet& ws = Current();
    long have = rows ? mi::GetNumberofRows() : mi::GetNumberofColumns();
    for (long k = 1; k <= count; ++k) {
        if (rows) {
            // Rows below the matrix (a total row) move down.
            long at = have + 8 + k;
            ws.Rows(at).Insert();
            ws.Rows(at - 1).Copy(ws.Rows(at));
            ws.Cells(at, 3).SetValue(static_cast<double>(have + k));
            ws.Cells(at, 4).ClearContents();
            for (long c = 10; c < 10 + std::max(1L, mi::GetNumberofColumns()); ++c)
                ws.Cells(at, c).ClearContents();
        } else {
            long last = have + 9;
            ws.Columns(last).Copy(ws.Columns(last + k));
            ws.Cells(7, last + k).SetValue(static_cast<double>(have + k));
            ws.Cells(8, last + k).ClearContents();
        }
    }
    rows ? mi::SetNumberofRows(have + count) : mi::SetNumberofColumns(have + count);
    if (bracket) bracket->finish();
}

// Empty relationship cells of a Pugh matrix: criteria down, options across.
long EmptyRelationships(qelxl::Worksheet& ws) {
    long n = qelcommon::m_Interface::ReadNumberSetting(ws, "qelNumberofRows").value_or(0);
    long k = qelcommon::m_Interface::ReadNumberSetting(ws, "qelNumberofColumns").value_or(0);
    long empty = 0;
    for (long i = 1; i <= n; ++i)
        for (long j = 1; j <= k; ++j)
            if (ws.Cells(i + 8, j + 9).Value().IsEmpty()) ++empty;
    Note("Pugh_CheckforCompleteness(" + ws.GetName() + ")=" + std::to_string(empty));
    return empty;
}

// The result chart of a Pugh matrix: the options' scores (the total row) as
// columns below the matrix.
void ResultChart() {
    Note("AddParetoCharttoWorksheet");
    if (!State().ExcelWorksheet) return;
    qelxl::Worksheet& ws = Current();
    if (mi::GetWorksheetType() != qelTavrin3::qelPugh) return;
    long n = mi::GetNumberofRows(), k = mi::GetNumberofColumns();
    if (n < 1 || k < 1) return;
    mi::EditBracket bracket;
    const long totals = n + 9;
    qelxl::Range below = ws.Cells(totals + 2, 4);
    qelxl::ChartObject& chart = ws.ChartObjects().Add(below.Left(), below.Top(), 360, 200);
    chart.Name = "qelParetoChart";
    qelxl::Chart& c = chart.Chart();
    c.HasLegend = false;
    c.HasTitle = true;
    c.ChartTitle = "Pugh Scores";
    qelxl::Series& scores = c.NewSeries();
    scores.SetFormula("=SERIES(\"Score\"," + qelxl::ExternalAddress(ws.Range(ws.Cells(8, 10), ws.Cells(8, k + 9))) + "," +
                      qelxl::ExternalAddress(ws.Range(ws.Cells(totals, 10), ws.Cells(totals, k + 9))) + ",1)");
    mi::SetPareto(true);
    bracket.finish();
}

void Calculation(const char* name) {
    Note(name);
    mi::EditBracket bracket;
    mi::SetCalculated(true);
    bracket.finish();
}

// The new-worksheet dialog: the kind, name and size asked in turn.
void NewWorksheet() {
    Note("frm_New");
    std::string word = qel::InputBox("Kind of worksheet (QFD, Pugh, TOPSIS, QEL, AHP, WhatImportance, "
                                     "CriterionImportance, TRIZ, Affinity, Morphological, FMEA):",
                                     "New Worksheet", "QFD");
    long kind = KindFromWord(word);
    if (kind == 0) return;
    std::string name = qel::InputBox("Worksheet name:", "New Worksheet",
                                     qelcommon::m_Interface::GetUniqueWorksheetName(State().ExcelInstance, word));
    if (name.empty() || !mi::IsGoodWorksheetName(name)) return;
    long rows = ReadCount(qel::InputBox("Number of rows:", "New Worksheet", "1"), 1);
    long columns = ReadCount(qel::InputBox("Number of columns:", "New Worksheet", "1"), 1);
    if (mi::CreateTavrinWorksheet(static_cast<qelTavrin3::WorksheetType>(kind), name, false, false) ==
        mi::Creation::NotCreated)
        return;
    mi::AddRowToWorksheet(rows - 1);
    mi::AddColumnToWorksheet(columns - 1);
}

// The QFD flow-down into a Pugh matrix: one criterion per How, its text and
// its relative technical weight as the importance.
void NextQFD() {
    Note("frm_NextQFD");
    qelxl::Worksheet& qfd = Current();
    long whats = mi::GetNumberofRows(), hows = mi::GetNumberofColumns();
    if (whats < 1 || hows < 1) return;
    std::string name = qel::InputBox("Name of the new Pugh matrix:", "Next Worksheet",
                                     qelcommon::m_Interface::GetUniqueWorksheetName(State().ExcelInstance, "Pugh"));
    if (name.empty() || !mi::IsGoodWorksheetName(name)) return;
    std::vector<qel::Variant> texts, weights;
    for (long j = 1; j <= hows; ++j) {
        texts.push_back(qfd.Cells(8, j + 9).Value());
        weights.push_back(qfd.Cells(whats + 10, j + 9).Value());
    }
    if (mi::CreateTavrinWorksheet(qelTavrin3::qelPugh, name, false, false) == mi::Creation::NotCreated) return;
    mi::AddRowToWorksheet(hows - 1);
    mi::EditBracket bracket;
    qelxl::Worksheet& pugh = Current();
    for (long i = 1; i <= hows; ++i) {
        pugh.Cells(i + 8, 4).SetValue(texts[static_cast<size_t>(i - 1)]);
        pugh.Cells(i + 8, 8).SetValue(weights[static_cast<size_t>(i - 1)]);
    }
    pugh.Range(pugh.Cells(9, 8), pugh.Cells(hows + 8, 8)).SetNumberFormat("0.00");
    bracket.finish();
}

// The comment dialog: the active cell's note text asked in an input box.
void CommentDialog() {
    Note("frm_CommentHyperlink");
    if (!State().ExcelInstance) return;
    qelxl::Application& app = *State().ExcelInstance;
    qelxl::Range cell = app.ActiveCell();
    std::string text = qel::InputBox("Comment:", "Comment and Hyperlink", cell.NoteText());
    if (text.empty()) return;
    qelxl::Worksheet& ws = cell.Parent();
    const bool wasProtected = ws.ProtectContents();
    if (wasProtected) ws.Unprotect(qelTavrin3::WorksheetPassword());
    cell.SetNoteText(text);
    if (wasProtected) ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
}

// The toolbar chooser: a box per command bar, Apply and Close.
class ToolbarChooser : public QDialog {
public:
    ToolbarChooser() {
        setObjectName("frm_Toolbar");
        setWindowTitle("Toolbars");
        auto* layout = new QVBoxLayout(this);
        auto* frame = new QGroupBox(" Select Toolbars to Display ", this);
        auto* boxes = new QVBoxLayout(frame);
        for (const char* bar : {"Tavrin", "Affinity", "FMEA"}) {
            auto* box = new QCheckBox(bar, frame);
            box->setObjectName(QString("cb_") + bar);
            boxes->addWidget(box);
        }
        layout->addWidget(frame);
        auto* apply = new QPushButton("Apply", this);
        apply->setObjectName("but_OK");
        auto* close = new QPushButton("Close", this);
        close->setObjectName("but_Cancel");
        layout->addWidget(apply);
        layout->addWidget(close);
        connect(apply, &QPushButton::clicked, this, [this] { but_OK_Click(); });
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        Form_Load();
    }

private:
    qelxl::CommandBars& Bars() {
        if (!State().ExcelInstance) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        return State().ExcelInstance->CommandBars();
    }
    QCheckBox* Box(const char* bar) { return findChild<QCheckBox*>(QString("cb_") + bar); }
    void Form_Load() {
        Note("frm_Toolbar.Form_Load");
        try {
            for (const char* bar : {"Affinity", "Tavrin", "FMEA"})
                if (Bars().Item(bar).Visible) Box(bar)->setChecked(true);
        } catch (...) {
            qelcommon::m_Interface::HandOver("qelTavrin3.frm_Toolbar.Form_Load");
        }
    }
    void but_OK_Click() {
        Note("frm_Toolbar.but_OK_Click");
        try {
            for (const char* bar : {"Affinity", "Tavrin", "FMEA"})
                Bars().Item(bar).Visible = Box(bar)->isChecked();
        } catch (...) {
            qelcommon::m_Interface::HandOver("qelTavrin3.frm_Toolbar.but_OK_Click");
        }
    }
};

void ShowToolbarChooser() {
    Note("frm_Toolbar");
    ToolbarChooser chooser;
    qelTavrin3::ShowModal(chooser);
}

} // namespace

long KindFromWord(std::string_view word) {
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const KindWord& k : kKinds)
        if (same(k.word, word)) return k.kind;
    return 0;
}

void InstallStandInServices() {
    qelTavrin3::ServiceTable& s = Services();
    // Selection matrices.
    for (auto& [entry, name] : std::initializer_list<std::pair<Action*, const char*>>{
             {&s.InsertOption, "InsertOption"},
             {&s.InsertCriterion, "InsertCriterion"},
             {&s.DeleteOption, "DeleteOption"},
             {&s.DeleteCriterion, "DeleteCriterion"},
             {&s.DeleteParetoChart, "DeleteParetoChart"},
             {&s.frm_Expand, "frm_Expand"},
             {&s.frm_PughOptions, "frm_PughOptions"},
             {&s.frm_TOPSISOptions, "frm_TOPSISOptions"},
             {&s.frm_QELOptions, "frm_QELOptions"},
             {&s.frm_QELCheck, "frm_QELCheck"},
             {&s.frm_NextPugh, "frm_NextPugh"},
             {&s.InsertImportanceRow, "InsertImportanceRow"},
             {&s.DeleteImportanceRow, "DeleteImportanceRow"},
             {&s.frm_CriterionImportanceOptions, "frm_CriterionImportanceOptions"},
             {&s.frm_ImportanceCheckQuick, "frm_ImportanceCheckQuick"},
             {&s.frm_NextImportance, "frm_NextImportance"},
             {&s.frm_AffinityFlowDown, "frm_AffinityFlowDown"},
             {&s.frm_Formatting, "frm_Formatting"},
             {&s.frm_MultiSort, "frm_MultiSort"},
             {&s.frm_About, "frm_About"},
             {&s.frm_Splash, "frm_Splash"},
         })
        Fill(*entry, Recorder(name));
    Fill(s.AddCriterion, AppendAction([](long n, bool& open) { AppendLines(true, n, open); }));
    Fill(s.AddOption, AppendAction([](long n, bool& open) { AppendLines(false, n, open); }));
    // A library that draws its own kinds' charts keeps them; the Pugh chart joins.
    s.AddParetoCharttoWorksheet = [previous = s.AddParetoCharttoWorksheet] {
        if (mi::GetWorksheetType() == qelTavrin3::qelPugh || !previous)
            ResultChart();
        else
            previous();
    };
    Fill(s.CalculateQELScores, Action([] { Calculation("CalculateQELScores"); }));
    Fill(s.CalculateTOPSISScores, Action([] { Calculation("CalculateTOPSISScores"); }));
    Fill(s.Pugh_CheckforCompleteness, std::function<long(qelxl::Worksheet&)>(EmptyRelationships));
    Fill(s.CheckTOPSIS1, std::function<bool(bool)>([](bool) {
             Note("CheckTOPSIS1");
             return true;
         }));
    Fill(s.CheckTOPSIS2, std::function<bool(bool)>([](bool) {
             Note("CheckTOPSIS2");
             return true;
         }));
    Fill(s.frm_New, Action(NewWorksheet));
    Fill(s.frm_CommentHyperlink, Action(CommentDialog));
    Fill(s.frm_NextQFD, Action(NextQFD));
    Fill(s.frm_Toolbar, Action(ShowToolbarChooser));
    // The FMEA dialogs.
    qelFMEA::DialogOpeners& fmea = qelFMEA::Dialogs();
    for (auto& [entry, name] : std::initializer_list<std::pair<std::function<void()>*, const char*>>{
             {&fmea.frm_Calendar, "frm_Calendar"},
             {&fmea.frm_Import, "frm_Import"},
             {&fmea.frm_Options2, "frm_Options2"},
             {&fmea.frm_Definitions, "frm_Definitions"},
             {&fmea.frm_Sort, "frm_Sort"},
         })
        Fill(*entry, std::function<void()>(Recorder(name)));
}

} // namespace qelWorkbench::fakes
