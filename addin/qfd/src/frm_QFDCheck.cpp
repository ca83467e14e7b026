/*
 * Runs a fixed set of checks on a QFD worksheet and lets the user walk through what they found.
 * The constructor builds the widgets, fills one row of the upper grid per check and writes the
 * verdicts into it. Choosing a check reads the sheet again and refills the lower grid with its
 * findings; choosing a finding selects its cell on the sheet. model_ links these steps: it keeps
 * the number of the shown check and the row of the chosen finding, from which the save button
 * knows what advice goes to which cell.
 */
#include "qelTavrin3/frm_QFDCheck.h"

#include "qelTavrin3/Forms.h"
#include "qelTavrin3/QFDCheck.h"
#include "qelTavrin3/Settings.h"

#include "qfd_gui.h"
#include "qfd_internal.h"

#include "common/EntryTrap.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_list.h"
#include "qel/index.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace qelTavrin3 {

using m_QFD::Layout;
using m_QFD::detail::App;
using m_QFD::detail::Sheet;
using namespace qel::gui;

namespace {

constexpr long kRed = 255; // RGB(255, 0, 0)
QFont Tahoma(double points, bool bold = false) {
    QFont f("Tahoma");
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// An error value gives an empty string, so the caller's fallback text for empty cells covers
// errors too.
QString Text(const qel::Variant& v) {
    return v.IsError() ? QString() : QString::fromStdString(qel::CStr(v));
}

} // namespace

frm_QFDCheck::frm_QFDCheck(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Load();
}

frm_QFDCheck::~frm_QFDCheck() = default;

void frm_QFDCheck::Build() {
    setObjectName("frm_QFDCheck");
    setWindowTitle("Check QFD Worksheet");
    qelFrame_Checks = m_QFD::gui::Named(new qelFrameControl(" QFD Checks "), "qelFrame_Checks");
    vbalGrid1 = m_QFD::gui::Named(new vbalGrid, "vbalGrid1");
    (new QVBoxLayout(qelFrame_Checks))->addWidget(vbalGrid1);
    qelFrame_Details = m_QFD::gui::Named(new qelFrameControl(" Details "), "qelFrame_Details");
    lb_ProbTitle = m_QFD::gui::Named(new QLabel("Problem:"), "lb_ProbTitle");
    lb_Problem = m_QFD::gui::Named(new QLabel, "lb_Problem");
    lb_ActionTitle = m_QFD::gui::Named(new QLabel("Action:"), "lb_ActionTitle");
    lb_Solution = m_QFD::gui::Named(new QLabel, "lb_Solution");
    for (QLabel* l : {lb_Problem, lb_Solution}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    for (QLabel* l : {lb_ProbTitle, lb_ActionTitle})
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    vbalGrid2 = m_QFD::gui::Named(new vbalGrid, "vbalGrid2");
    auto* details = new QVBoxLayout(qelFrame_Details);
    auto* advice = new QGridLayout;
    advice->addWidget(lb_ProbTitle, 0, 0);
    advice->addWidget(lb_Problem, 0, 1);
    advice->addWidget(lb_ActionTitle, 1, 0);
    advice->addWidget(lb_Solution, 1, 1);
    advice->setColumnStretch(1, 1);
    advice->setColumnMinimumWidth(0, 56);
    details->addLayout(advice);
    details->addWidget(vbalGrid2, 1);
    but_SaveasCellNote = m_QFD::gui::Named(new QPushButton("Save as Cell Note"), "but_SaveasCellNote");
    but_Cancel = m_QFD::gui::Named(new QPushButton("Close"), "but_Cancel");
    but_Cancel->setDefault(true); // Enter presses it
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(but_SaveasCellNote);
    buttons->addWidget(but_Cancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(qelFrame_Checks);
    all->addWidget(qelFrame_Details, 1);
    all->addLayout(buttons);
    vbalGrid1->setFixedHeight(150);
    vbalGrid2->setMinimumHeight(130);
    resize(440, 480);

    ImageList1 = new qelImgList(this);
    // The order of these three calls fixes the icon numbers, counted from 0: empty box 0, tick 1,
    // cross 2. Form_Load and Mark pass these numbers directly.
    ImageList1->Add(m_QFD::gui::EmptyBoxIcon());
    ImageList1->Add(m_QFD::gui::TickBoxIcon());
    ImageList1->Add(m_QFD::gui::CrossBoxIcon());
    m_QFD::gui::UseTahoma(*this);

    connect(vbalGrid1, &vbalGrid::SelectionChange, this, &frm_QFDCheck::vbalGrid1_SelectionChange);
    connect(vbalGrid2, &vbalGrid::SelectionChange, this, &frm_QFDCheck::vbalGrid2_SelectionChange);
    connect(vbalGrid2, &vbalGrid::DblClick, this, &frm_QFDCheck::vbalGrid2_DblClick);
    connect(but_SaveasCellNote, &QPushButton::clicked, this, &frm_QFDCheck::but_SaveasCellNote_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_QFDCheck::but_Cancel_Click);
    // Column widths are the dialog's: no dragging, no fitting.
    for (vbalGrid* g : {vbalGrid1, vbalGrid2}) {
        // cancel refers to a variable of the emitter, so the veto works because the lambda runs
        // directly within the signal; a queued call would come too late.
        connect(g, &vbalGrid::ColumnWidthChanging, this, [](int, int, bool& cancel) { cancel = true; });
        connect(g, &vbalGrid::ColumnWidthStartChange, this, [](int, int, bool& cancel) { cancel = true; });
        connect(g, &vbalGrid::ColumnDividerDblClick, this, [](int, bool& cancel) { cancel = true; });
    }
    connect(vbalGrid1, &vbalGrid::GotFocus, this, &frm_QFDCheck::vbalGrid1_GotFocus);
    connect(vbalGrid2, &vbalGrid::GotFocus, this, &frm_QFDCheck::vbalGrid2_GotFocus);
    auto* focus = new m_QFD::gui::FocusWatch(this, [this](QWidget* w) {
        if (w == but_Cancel) but_Cancel_GotFocus();
        if (w == but_SaveasCellNote) but_SaveasCellNote_GotFocus();
    });
    focus->Watch(but_Cancel);
    focus->Watch(but_SaveasCellNote);
}

void frm_QFDCheck::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_QFDCheck.Form_Load", [&] {
        vbalGrid1->Redraw(false);
        vbalGrid1->ImageList(ImageList1);
        vbalGrid1->AddColumn("Icon", "", ecgHdrAlignLeft, -1, 18);
        vbalGrid1->AddColumn("Problem", "Problem", ecgHdrAlignLeft, -1, 300);
        vbalGrid1->AddColumn("Status", "Status", ecgHdrAlignLeft, -1, 50);
        // Checks count from 1 and rows are added in the same order, so check 3 lands in row 3.
        // Mark and vbalGrid1_SelectionChange rely on this and use one number for both.
        for (int check = 1; check <= m_QFD::kChecks; ++check) {
            int row = vbalGrid1->AddRow();
            vbalGrid1->CellDetails(row, "Icon", QString(), DT_CENTER, 0);
            vbalGrid1->CellDetails(row, "Problem", QString::fromUtf8(m_QFD::Rule(check).text),
                                   DT_SINGLELINE | DT_WORD_ELLIPSIS, -1, std::nullopt, std::nullopt,
                                   Tahoma(8));
            vbalGrid1->CellDetails(row, "Status", QString(), DT_CENTER, -1, std::nullopt, std::nullopt,
                                   Tahoma(8));
        }
        vbalGrid1->Redraw(true);
        lb_ProbTitle->setText("");
        lb_ActionTitle->setText("");
        but_SaveasCellNote->setEnabled(false);
        // Check needs the rows added above, since Mark writes into existing cells. The first row
        // is selected only afterwards, when its verdict is in place.
        Check();
        vbalGrid1->SelectedRow(1);
        vbalGrid1->SelectedCol(1);
    });
}

// Shows one verdict in its row. Problem and Warning both get the cross and red text and differ
// only in the status word; OK gets the tick and no red.
void frm_QFDCheck::Mark(int row, m_QFD::Verdict verdict) {
    if (verdict == m_QFD::Verdict::OK) {
        vbalGrid1->CellDetails(row, "Status", "OK", DT_CENTER, -1, std::nullopt, std::nullopt, Tahoma(8));
        vbalGrid1->CellIcon(row, "Icon", 1);
        return;
    }
    vbalGrid1->CellDetails(row, "Status", verdict == m_QFD::Verdict::Problem ? "Problem" : "Warning",
                           DT_CENTER, -1, std::nullopt, kRed, Tahoma(8));
    vbalGrid1->CellForeColor(row, "Problem", kRed);
    vbalGrid1->CellIcon(row, "Icon", 2);
}

void frm_QFDCheck::Check() {
    qelcommon::Trapped(HandOver, "frm_QFDCheck.Check", [&] {
        qelxl::Worksheet& ws = Sheet();
        model_.verdicts = m_QFD::RunChecks(ws, m_QFD::ReadLayout(ws));
        // Verdicts are stored from 0 while checks count from 1: check 3 takes the verdict at index
        // 2 and marks row 3.
        for (int check = 1; check <= m_QFD::kChecks; ++check)
            Mark(check, qel::At(model_.verdicts, check - 1));
    });
}

std::string frm_QFDCheck::Status(long row) const {
    return vbalGrid1->CellText(static_cast<int>(row), "Status").toStdString();
}

void frm_QFDCheck::Show() {
    ShowModal(*this);
}

// Lays out the lower grid for findings that concern one item each. The old columns are cleared
// first, because both formats reuse the column key "Row".
void frm_QFDCheck::SetWhatHowGridFormat() {
    qelcommon::Trapped(HandOver, "frm_QFDCheck.SetWhatHowGridFormat", [&] {
        vbalGrid2->Clear(true);
        // Despite its name this column holds a cell address, not a row number. The handlers of the
        // lower grid read it back to find the cell on the sheet.
        vbalGrid2->AddColumn("Row", "", ecgHdrAlignLeft, -1, 20, false);
        vbalGrid2->AddColumn("Number", "Number", ecgHdrAlignLeft, -1, 60);
        vbalGrid2->AddColumn("Problem", "", ecgHdrAlignLeft, -1, 200);
    });
}

void frm_QFDCheck::SetHowHowGridFormat() {
    qelcommon::Trapped(HandOver, "frm_QFDCheck.SetHowHowGridFormat", [&] {
        vbalGrid2->Clear(true);
        vbalGrid2->AddColumn("Row", "", ecgHdrAlignLeft, -1, 20, false);
        vbalGrid2->AddColumn("How1", "How 1", ecgHdrAlignLeft, -1, 145);
        vbalGrid2->AddColumn("How2", "How 2", ecgHdrAlignLeft, -1, 145);
        vbalGrid2->AddColumn("Relationship", "Relationship", ecgHdrAlignLeft, -1, 50);
    });
}

// Shows the advice and the findings of the chosen check. The findings come from the sheet as it is
// now, while the status column keeps the verdict of the last Check, so the two can differ if the
// sheet has changed in between.
void frm_QFDCheck::vbalGrid1_SelectionChange(int row, int) {
    qelcommon::Trapped(HandOver, "frm_QFDCheck.vbalGrid1_SelectionChange", [&] {
        qelxl::Worksheet& ws = Sheet();
        const Layout l = m_QFD::ReadLayout(ws);
        // The rows are cleared before the range test, so a row outside 1 to kChecks leaves an
        // empty list rather than the findings of another check.
        vbalGrid2->Clear(false);
        if (row < 1 || row > m_QFD::kChecks) return;
        const m_QFD::CheckRule& a = m_QFD::Rule(row);
        model_.shownCheck = row;
        // A null items pointer marks a check on pairs of hows. The format must be set before rows
        // are added, because the cells are addressed by column key; the same test below keeps the
        // keys in step with the columns.
        if (a.items)
            SetWhatHowGridFormat();
        else
            SetHowHowGridFormat();
        lb_ProbTitle->setText(a.title);
        lb_Problem->setText(QString::fromUtf8(a.problem));
        lb_ActionTitle->setText("Action:");
        lb_Solution->setText(QString::fromUtf8(a.solution));
        if (a.items) vbalGrid2->ColumnHeader("Problem", a.items);
        for (const m_QFD::Finding& f : m_QFD::Findings(row, ws, l)) {
            const int r = vbalGrid2->AddRow();
            vbalGrid2->CellText(r, "Row", QString::fromStdString(f.address));
            if (a.items) {
                const QString number = Text(f.number);
                QString text = Text(f.text);
                // An item without text is named by its kind and number. chopped(1) drops the last
                // letter, so items of "Whats" with number 3 would give "What 3".
                if (text.isEmpty()) text = QString(a.items).chopped(1) + " " + number;
                vbalGrid2->CellDetails(r, "Number", number, DT_CENTER | DT_END_ELLIPSIS, -1, std::nullopt,
                                       std::nullopt, Tahoma(8));
                vbalGrid2->CellDetails(r, "Problem", text, DT_END_ELLIPSIS, -1, std::nullopt, std::nullopt,
                                       Tahoma(8));
            } else {
                QString first = Text(f.label1), second = Text(f.label2);
                // Each side of the pair falls back on its own number, for example "How 4", so one
                // missing label does not affect the other.
                if (first.isEmpty()) first = "How " + Text(f.number);
                if (second.isEmpty()) second = "How " + Text(f.number2);
                vbalGrid2->CellDetails(r, "How1", first, DT_END_ELLIPSIS, -1, std::nullopt, std::nullopt,
                                       Tahoma(8));
                vbalGrid2->CellDetails(r, "How2", second, DT_END_ELLIPSIS, -1, std::nullopt, std::nullopt,
                                       Tahoma(8));
                vbalGrid2->CellDetails(r, "Relationship", QString::fromStdString(f.mark), DT_CENTER, -1,
                                       std::nullopt, std::nullopt, Tahoma(12, true));
            }
        }
    });
}

void frm_QFDCheck::vbalGrid2_SelectionChange(int row, int) {
    qelcommon::Trapped(HandOver, "frm_QFDCheck.vbalGrid2_SelectionChange", [&] {
        if (row < 1 || row > vbalGrid2->Rows()) return;
        const QString address = vbalGrid2->CellText(row, "Row");
        if (address.isEmpty()) return;
        Sheet().Range(address.toStdString()).Select();
        // An exception from Select skips these two lines, so a failed selection neither changes
        // the remembered finding nor enables the button.
        model_.selectedFinding = row;
        but_SaveasCellNote->setEnabled(true);
    });
}

// Goes to the cell as a plain selection does, then closes the dialog as accepted, whereas the
// Close button ends it as rejected.
void frm_QFDCheck::vbalGrid2_DblClick(int row, int) {
    qelcommon::Trapped(HandOver, "frm_QFDCheck.vbalGrid2_DblClick", [&] {
        if (row < 1 || row > vbalGrid2->Rows()) return;
        const QString address = vbalGrid2->CellText(row, "Row");
        if (address.isEmpty()) return;
        Sheet().Range(address.toStdString()).Select();
        accept();
    });
}

// Works from the finding and check remembered in model_, not from the grid's current row, so both
// selection handlers must have run before it.
void frm_QFDCheck::but_SaveasCellNote_Click() {
    qelcommon::Trapped(HandOver, "frm_QFDCheck.but_SaveasCellNote_Click", [&] {
        if (model_.selectedFinding <= 0) return;
        const QString address = vbalGrid2->CellText(static_cast<int>(model_.selectedFinding), "Row");
        m_QFD::SaveAdviceNote(Sheet(), address.toStdString(), model_.shownCheck);
        // Disabled once the note is saved, so a second click does not repeat it; choosing a
        // finding enables the button again.
        but_SaveasCellNote->setEnabled(false);
    });
}

void frm_QFDCheck::but_Cancel_Click() {
    qelcommon::Trapped(HandOver, "frm_QFDCheck.but_Cancel_Click", [&] { reject(); });
}

void frm_QFDCheck::vbalGrid1_GotFocus() {
    qelFrame_Checks->Focus(true);
    qelFrame_Details->Focus(false);
    // Moving back to the checks can lead to a new list of findings, in which the remembered row
    // means another cell. Saving therefore waits for a new choice in the lower grid.
    but_SaveasCellNote->setEnabled(false);
}

void frm_QFDCheck::vbalGrid2_GotFocus() {
    qelFrame_Checks->Focus(false);
    qelFrame_Details->Focus(true);
}

void frm_QFDCheck::but_Cancel_GotFocus() {
    qelFrame_Checks->Focus(false);
    qelFrame_Details->Focus(false);
}

void frm_QFDCheck::but_SaveasCellNote_GotFocus() {
    but_Cancel_GotFocus();
}

} // namespace qelTavrin3
