/*
 * Shows the results of the QEL matrix check in two linked grids: the upper one has a row for the
 * specification limits and a row for the matrix data, and the lower one lists the problems behind
 * the selected row. The findings are either computed on opening or handed in by the caller, and
 * the display is the same from there on. Selecting a problem explains it, selects its cell on the
 * sheet and allows the explanation to be saved as a cell note. The lower grid is rebuilt with
 * other columns for each kind of check, so code reading it must know which upper row is selected.
 */
#include "qelTavrin3/frm_QELCheck.h"

#include "qelTavrin3/Forms.h"

#include "qfd_gui.h"
#include "selection_internal.h"

#include "common/EntryTrap.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_list.h"

#include <QLabel>
#include <QPushButton>

#include <vector>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using m_QFD::gui::Tahoma8;
using m_Selection::detail::Sheet;
using namespace qel::gui;

namespace {

constexpr long kRed = 255; // RGB(255, 0, 0)

// A rectangle given in twips, as the dialog's layout is drawn.
QRect Twips(int left, int top, int width, int height) {
    // At 96 dots per inch a pixel is 15 twips, so Twips(120, 120, 6255, 1935) gives a rectangle at
    // 8, 8 of 417 by 129 pixels. Integer division drops any remainder.
    return {left / 15, top / 15, width / 15, height / 15};
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// Runs the check on the sheet itself while loading.
frm_QELCheck::frm_QELCheck(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Initialize();
    Load(true);
}

frm_QELCheck::frm_QELCheck(m_Selection::QELCheckResult findings, QWidget* parent)
    : QDialog(parent), findings_(std::move(findings)) {
    // The findings were moved into the member before this point, so Load(false) only has to
    // display them and does not run the check again.
    Build();
    Form_Initialize();
    Load(false);
}

frm_QELCheck::~frm_QELCheck() = default;

void frm_QELCheck::Build() {
    setObjectName("frm_QELCheck");
    setWindowTitle("Check QEL Matrix for Errors");
    setFixedSize(6465 / 15, 6840 / 15);
    qelFrame_Checks = Named(new qelFrameControl(" QEL Matrix Checks ", this), "qelFrame_Checks");
    qelFrame_Checks->setGeometry(Twips(120, 120, 6255, 1935));
    vbalGrid1 = Named(new vbalGrid(qelFrame_Checks), "vbalGrid1");
    vbalGrid1->setGeometry(Twips(120, 360, 6015, 1455));
    qelFrame_Details = Named(new qelFrameControl(" Details ", this), "qelFrame_Details");
    qelFrame_Details->setGeometry(Twips(120, 2160, 6255, 4095));
    vbalGrid2 = Named(new vbalGrid(qelFrame_Details), "vbalGrid2");
    vbalGrid2->setGeometry(Twips(120, 360, 6015, 2235));
    // Creates a label in the details frame. Top alignment keeps the first line of a wrapped text
    // level with its title on the left.
    auto label = [&](const char* name, QRect where, bool wrap) {
        auto* l = Named(new QLabel(qelFrame_Details), name);
        l->setGeometry(where);
        l->setWordWrap(wrap);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    lb_ProbTitle = label("lb_ProbTitle", Twips(120, 2760, 855, 255), false);
    lb_Problem = label("lb_Problem", Twips(1080, 2760, 5055, 615), true);
    lb_ActionTitle = label("lb_ActionTitle", Twips(120, 3360, 855, 255), false);
    lb_Action = label("lb_Action", Twips(1080, 3360, 5055, 615), true);
    QFont bold = lb_ProbTitle->font();
    bold.setBold(true);
    lb_ProbTitle->setFont(bold);
    lb_ActionTitle->setFont(bold);
    but_SaveasCellNote = Named(new QPushButton("Save as Cell Note", this), "but_SaveasCellNote");
    but_SaveasCellNote->setGeometry(Twips(120, 6360, 1575, 375));
    but_Cancel = Named(new QPushButton("Close", this), "but_Cancel");
    but_Cancel->setDefault(true); // Enter presses it
    but_Cancel->setGeometry(Twips(5040, 6360, 1335, 375));
    ImageList1 = new qelImgList(this);
    ImageList1->setObjectName("ImageList1");
    // The order sets the icon numbers: 0 is the empty box, 1 the tick and 2 the cross. Load and
    // Mark use these numbers directly.
    ImageList1->Add(m_QFD::gui::EmptyBoxIcon());
    ImageList1->Add(m_QFD::gui::TickBoxIcon());
    ImageList1->Add(m_QFD::gui::CrossBoxIcon());
    for (vbalGrid* g : {vbalGrid1, vbalGrid2}) {
        g->DefaultRowHeight(18);
        g->GridLines(false);
        g->RowMode(true);
    }

    connect(vbalGrid1, &vbalGrid::SelectionChange, this, &frm_QELCheck::vbalGrid1_SelectionChange);
    connect(vbalGrid2, &vbalGrid::SelectionChange, this, &frm_QELCheck::vbalGrid2_SelectionChange);
    connect(vbalGrid2, &vbalGrid::DblClick, this, &frm_QELCheck::vbalGrid2_DblClick);
    // Setting cancel through the reference refuses each way of resizing a column, in both grids.
    for (vbalGrid* g : {vbalGrid1, vbalGrid2}) {
        connect(g, &vbalGrid::ColumnWidthStartChange, this, [](int, int, bool& cancel) { cancel = true; });
        connect(g, &vbalGrid::ColumnWidthChanging, this, [](int, int, bool& cancel) { cancel = true; });
        connect(g, &vbalGrid::ColumnDividerDblClick, this, [](int, bool& cancel) { cancel = true; });
    }
    // The grids report their focus through their own signal and swap the mark between the two
    // frames. The buttons go through the FocusWatch below, which clears both.
    connect(vbalGrid1, &vbalGrid::GotFocus, this, [this] {
        qelFrame_Checks->Focus(true);
        qelFrame_Details->Focus(false);
    });
    connect(vbalGrid2, &vbalGrid::GotFocus, this, [this] {
        qelFrame_Checks->Focus(false);
        qelFrame_Details->Focus(true);
    });
    auto* buttons = new m_QFD::gui::FocusWatch(this, [this](QWidget*) {
        qelFrame_Checks->Focus(false);
        qelFrame_Details->Focus(false);
    });
    buttons->Watch(but_SaveasCellNote);
    buttons->Watch(but_Cancel);
    connect(but_SaveasCellNote, &QPushButton::clicked, this, &frm_QELCheck::but_SaveasCellNote_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_QELCheck::but_Cancel_Click);
}

void frm_QELCheck::Form_Initialize() {
    m_QFD::gui::UseTahoma(*this);
}

// Fills the upper grid, then gets its results either by running the check or from findings_ as
// already set. The image list is attached before any cell refers to an icon.
void frm_QELCheck::Load(bool run) {
    qelcommon::Trapped(HandOver, "frm_QELCheck.Form_Load", [&] {
        vbalGrid1->Redraw(false);
        vbalGrid1->ImageList(ImageList1);
        vbalGrid2->ImageList(ImageList1);
        vbalGrid1->AddColumn("Icon", "", ecgHdrAlignCentre, -1, 18);
        vbalGrid1->AddColumn("Check", "Problem", ecgHdrAlignLeft, -1, 300);
        vbalGrid1->AddColumn("Status", "Status", ecgHdrAlignCentre, -1, 50);
        const char* checks[] = {"Check specification limits.", "Check matrix data."};
        for (int row = 1; row <= 2; ++row) {
            vbalGrid1->AddRow();
            // Both rows start with the empty box, icon 0, until Marks replaces it with a tick or a
            // cross.
            vbalGrid1->CellDetails(row, 1, QString(), DT_CENTER, 0);
            vbalGrid1->CellDetails(row, 2, checks[row - 1]);
        }
        vbalGrid1->Redraw(true);
        lb_ProbTitle->setText("");
        lb_ActionTitle->setText("");
        but_SaveasCellNote->setEnabled(false);
        // Check ends by calling Marks itself, so both branches leave the two rows with a status.
        if (run)
            Check();
        else
            Marks();
        vbalGrid1->SelectedRow(1);
        // Called directly so that the details are filled even if selecting the row emits no
        // signal. A second run does no harm to the list, since the handler clears the lower grid
        // first.
        vbalGrid1_SelectionChange(1, 1);
    });
}

void frm_QELCheck::Form_Load() {
    Load(true);
}

// Writes the status text in column 3 and the tick or cross in column 1. A problem also turns the
// status and the check's name red, while an OK leaves the name's colour alone.
void frm_QELCheck::Mark(int row, bool problem) {
    vbalGrid1->CellDetails(row, 3, problem ? "Problem" : "OK", DT_CENTER, -1, std::nullopt,
                           problem ? std::optional<long>(kRed) : std::nullopt, Tahoma8());
    vbalGrid1->CellIcon(row, 1, problem ? 2 : 1);
    if (problem) vbalGrid1->CellForeColor(row, 2, kRed);
}

void frm_QELCheck::Check() {
    // What was found up to the failure stands.
    qelcommon::Trapped(HandOver, "frm_QELCheck.Check", [&] { m_Selection::RunQELCheck(Sheet(), findings_); });
    // Stands outside the trapped call so that the rows are marked from whatever findings_ holds,
    // even after a failed run.
    Marks();
}

void frm_QELCheck::Marks() {
    Mark(1, findings_.SpecificationProblem());
    // A name that is an error value is listed with the data.
    Mark(2, findings_.DataProblem());
}

// Gives the text Mark wrote, either "Problem" or "OK".
std::string frm_QELCheck::Status(long row) const {
    return vbalGrid1->CellText(static_cast<int>(row), 3).toStdString();
}

// Lays out the lower grid for specification problems. The old columns have to go first because the
// data check uses a different set. Column 1 holds the cell address and column 6 the problem text,
// and vbalGrid2_SelectionChange reads both by number.
void frm_QELCheck::SetCriteriaGridFormat() {
    vbalGrid2->Redraw(false);
    vbalGrid2->Clear(true);
    vbalGrid2->AddColumn("CriteriaAddress", "Criteria", ecgHdrAlignLeft, -1, 150, false);
    vbalGrid2->AddColumn("Criteria", "Criteria", ecgHdrAlignCentre, -1, 150);
    vbalGrid2->AddColumn("LSL", "LSL", ecgHdrAlignCentre, -1, 75);
    vbalGrid2->AddColumn("Target", "Target", ecgHdrAlignCentre, -1, 75);
    vbalGrid2->AddColumn("USL", "USL", ecgHdrAlignCentre, -1, 75);
    vbalGrid2->AddColumn("SpecProblem", "Problem", ecgHdrAlignCentre, -1, 75, false);
    vbalGrid2->Redraw(true);
}

// Lays out the lower grid for data problems. The address is again in column 1, but the problem
// text is in column 4 here, not 6.
void frm_QELCheck::SetDataGridFormat() {
    vbalGrid2->Redraw(false);
    vbalGrid2->Clear(true);
    vbalGrid2->AddColumn("CellAddress", "CellAddress", ecgHdrAlignLeft, -1, 150, false);
    vbalGrid2->AddColumn("Criteria", "Criterion", ecgHdrAlignCentre, -1, 175);
    vbalGrid2->AddColumn("Option", "Option", ecgHdrAlignCentre, -1, 175);
    vbalGrid2->AddColumn("DataProblem", "Problem", ecgHdrAlignCentre, -1, 75, false);
    vbalGrid2->Redraw(true);
}

void frm_QELCheck::vbalGrid1_SelectionChange(int row, int) {
    qelcommon::Trapped(HandOver, "frm_QELCheck.vbalGrid1_SelectionChange", [&] {
        // Emptying the list, the texts and the button first means that a row other than 1 or 2
        // leaves the details blank, and that no note can be saved for a problem no longer shown.
        vbalGrid2->Clear(false);
        for (QLabel* l : {lb_Action, lb_ActionTitle, lb_Problem, lb_ProbTitle})
            l->setText("");
        but_SaveasCellNote->setEnabled(false);
        const int name = DT_LEFT | DT_END_ELLIPSIS, value = DT_CENTER;
        // A limit that was not given shows as an empty cell, which keeps it apart from a limit of
        // zero.
        auto limit = [](const std::optional<double>& v) {
            return v ? QString::fromStdString(qel::NumberToString(*v)) : QString();
        };
        int k = 0;
        if (row == 1) {
            SetCriteriaGridFormat();
            for (const m_Selection::QELCriterionCheck& c : findings_.criteria) {
                if (!c.problem) continue;
                // Counts the listed problems and not the criteria, so the grid has no gaps: if
                // only the first and third criteria have problems, they fill rows 1 and 2.
                ++k;
                vbalGrid2->CellDetails(k, 1, Q(c.address), name, -1, std::nullopt, std::nullopt, Tahoma8());
                vbalGrid2->CellDetails(k, 2, Q(c.name), name, -1, std::nullopt, std::nullopt, Tahoma8());
                vbalGrid2->CellDetails(k, 3, limit(c.LSL), value, -1, std::nullopt, std::nullopt, Tahoma8());
                vbalGrid2->CellDetails(k, 4, limit(c.Target), value, -1, std::nullopt, std::nullopt,
                                       Tahoma8());
                vbalGrid2->CellDetails(k, 5, limit(c.USL), value, -1, std::nullopt, std::nullopt, Tahoma8());
                vbalGrid2->CellDetails(k, 6, Q(c.specProblem), name, -1, std::nullopt, std::nullopt,
                                       Tahoma8());
            }
        } else if (row == 2) {
            SetDataGridFormat();
            // Problems in names come first and those in data cells after them, joined in a copy so
            // that findings_ stays unchanged and can be listed again.
            std::vector<m_Selection::QELCellCheck> listed = findings_.names;
            listed.insert(listed.end(), findings_.cells.begin(), findings_.cells.end());
            for (const m_Selection::QELCellCheck& c : listed) {
                if (c.dataProblem.empty()) continue;
                ++k;
                vbalGrid2->CellDetails(k, 1, Q(c.address), name, -1, std::nullopt, std::nullopt, Tahoma8());
                vbalGrid2->CellDetails(k, 2, Q(c.criterion), name, -1, std::nullopt, std::nullopt, Tahoma8());
                vbalGrid2->CellDetails(k, 3, Q(c.option), name, -1, std::nullopt, std::nullopt, Tahoma8());
                vbalGrid2->CellDetails(k, 4, Q(c.dataProblem), name, -1, std::nullopt, std::nullopt,
                                       Tahoma8());
            }
        }
    });
}

void frm_QELCheck::SelectOnSheet(const QString& address) {
    qelxl::Worksheet& ws = Sheet();
    ws.Range(address.toStdString()).Select();
}

void frm_QELCheck::vbalGrid2_SelectionChange(int row, int) {
    qelcommon::Trapped(HandOver, "frm_QELCheck.vbalGrid2_SelectionChange", [&] {
        // Ignores a row outside the list, for example when the grid is empty.
        if (row < 1 || row > vbalGrid2->Rows()) return;
        const int summary = vbalGrid1->SelectedRow();
        if (summary == 1 || summary == 2) {
            lb_ProbTitle->setText("Problem:");
            // The problem text sits in column 6 of the specification layout and column 4 of the
            // data layout, so the upper grid's row decides which to read.
            lb_Problem->setText(vbalGrid2->CellText(row, summary == 1 ? 6 : 4));
            lb_ActionTitle->setText("Action:");
            lb_Action->setText(summary == 1 ? "Verify consistency of specifications limits."
                                            : "Modify matrix data.");
        }
        const QString address = vbalGrid2->CellText(row, 1);
        if (!address.isEmpty()) {
            SelectOnSheet(address);
            // The row is remembered for the note, and the button is enabled only together with it.
            // Choosing another check disables the button again, so an old row number is not used
            // with a new list.
            selectedProblemRow_ = row;
            but_SaveasCellNote->setEnabled(true);
        }
    });
}

void frm_QELCheck::vbalGrid2_DblClick(int row, int) {
    qelcommon::Trapped(HandOver, "frm_QELCheck.vbalGrid2_DblClick", [&] {
        if (row < 1 || row > vbalGrid2->Rows()) return;
        const QString address = vbalGrid2->CellText(row, 1);
        if (address.isEmpty()) return;
        SelectOnSheet(address);
        // The sheet's selection is already made, so closing leaves the user at the problem cell.
        // The dialog result is a rejection, the same as for Close.
        reject();
    });
}

void frm_QELCheck::but_SaveasCellNote_Click() {
    qelcommon::Trapped(HandOver, "frm_QELCheck.but_SaveasCellNote_Click", [&] {
        if (selectedProblemRow_ <= 0) return;
        // Builds two lines from the labels as shown, for example "Problem: " with its text and
        // then "Action: Modify matrix data.", each ending in a line break.
        const std::string text = lb_ProbTitle->text().toStdString() + " " + lb_Problem->text().toStdString() +
                                 "\n" + lb_ActionTitle->text().toStdString() + " " +
                                 lb_Action->text().toStdString() + "\n";
        m_Selection::SaveCheckNote(Sheet(), vbalGrid2->CellText(selectedProblemRow_, 1).toStdString(), text);
        // Stays disabled until a problem is selected again, so repeated clicks do not save the
        // same note twice.
        but_SaveasCellNote->setEnabled(false);
    });
}

void frm_QELCheck::but_Cancel_Click() {
    qelcommon::Trapped(HandOver, "frm_QELCheck.but_Cancel_Click", [&] { reject(); });
}

} // namespace qelTavrin3
