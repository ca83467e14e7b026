/*
 * Shows the candidate Options of a Pugh sheet in a sortable grid and starts the next round from
 * the one the user picks as datum. The constructor builds the widgets and their connections first
 * and then loads the sheet's data into them. Column 6 of the grid carries each candidate's sheet
 * column, and that number, not the row position, identifies an Option after sorting. OK gathers
 * the chosen row, the worksheet name and the Overwrite state into one request, and the dialog
 * closes as accepted only when the round has been made.
 */
#include "qelTavrin3/frm_NextPugh.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Settings.h"

#include "qfd_gui.h"
#include "selection_internal.h"

#include "common/EntryTrap.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using m_QFD::gui::Tahoma8;
using m_Selection::detail::Sheet;
using namespace qel::gui;

// Build has to come first: Form_Load fills the widgets it creates and relies on the connections it
// makes, for example when setting the worksheet name.
frm_NextPugh::frm_NextPugh(QWidget* parent) : QDialog(parent) {
    Build();
    m_QFD::gui::UseTahoma(*this);
    Form_Load();
}

frm_NextPugh::~frm_NextPugh() = default;

void frm_NextPugh::Build() {
    setObjectName("frm_NextPugh");
    setWindowTitle("Next Pugh Datum");
    qelFrame_NextDatum = Named(new qelFrameControl(" Select Next Datum ", this), "qelFrame_NextDatum");
    lv_Options = Named(new vbalGrid, "lv_Options");
    lv_Options->setMinimumSize(440, 180);
    (new QVBoxLayout(qelFrame_NextDatum))->addWidget(lv_Options);
    but_Recommended = Named(new QPushButton("Sort"), "but_Recommended");
    qelFrame_Datum = Named(new qelFrameControl(" Current Datum ", this), "qelFrame_Datum");
    tb_Datum = Named(new QLabel, "tb_Datum");
    (new QVBoxLayout(qelFrame_Datum))->addWidget(tb_Datum);
    qelFrame_Optional = Named(new qelFrameControl(" Optional ", this), "qelFrame_Optional");
    Label1 = Named(new QLabel("Worksheet Name:"), "Label1");
    tb_WorksheetName = Named(new QLineEdit, "tb_WorksheetName");
    cb_Overwrite = Named(new QCheckBox("Overwrite"), "cb_Overwrite");
    auto* optional = new QGridLayout(qelFrame_Optional);
    optional->addWidget(Label1, 0, 0);
    optional->addWidget(tb_WorksheetName, 0, 1);
    optional->addWidget(cb_Overwrite, 1, 1);
    but_OK = Named(new QPushButton("OK"), "but_OK");
    but_OK->setDefault(true); // Enter presses it
    but_Cancel = Named(new QPushButton("Cancel"), "but_Cancel");
    // The buttons have no parent yet. They become children of the dialog, which then deletes them,
    // when outer takes over this layout.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(but_Recommended);
    buttons->addStretch(1);
    buttons->addWidget(but_OK);
    buttons->addWidget(but_Cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(qelFrame_NextDatum);
    outer->addWidget(qelFrame_Datum);
    outer->addWidget(qelFrame_Optional);
    outer->addLayout(buttons);

    connect(but_Recommended, &QPushButton::clicked, this, &frm_NextPugh::but_Recommended_Click);
    connect(lv_Options, &vbalGrid::ColumnClick, this, &frm_NextPugh::lv_Options_ColumnClick);
    // The three width handlers set cancel through the reference, which tells the grid to refuse
    // the change and keeps the column widths as Form_Load sets them.
    connect(lv_Options, &vbalGrid::ColumnWidthStartChange, this,
            [](int, int, bool& cancel) { cancel = true; });
    connect(lv_Options, &vbalGrid::ColumnWidthChanging, this, [](int, int, bool& cancel) { cancel = true; });
    connect(lv_Options, &vbalGrid::ColumnDividerDblClick, this, [](int, bool& cancel) { cancel = true; });
    connect(tb_WorksheetName, &QLineEdit::textChanged, this, &frm_NextPugh::tb_WorksheetName_Change);
    connect(but_OK, &QPushButton::clicked, this, &frm_NextPugh::but_OK_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_NextPugh::but_Cancel_Click);
    // Exactly one widget is passed in, so at most one of the two frames is marked. The buttons are
    // watched as well because they match neither test, so moving to one of them clears both marks.
    auto* focus = new m_QFD::gui::FocusWatch(this, [this](QWidget* w) {
        qelFrame_NextDatum->Focus(w == lv_Options);
        qelFrame_Optional->Focus(w == tb_WorksheetName || w == cb_Overwrite);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{lv_Options, tb_WorksheetName, cb_Overwrite,
                                                      but_Recommended, but_OK, but_Cancel})
        focus->Watch(w);
}

void frm_NextPugh::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_NextPugh.Form_Load", [&] {
        qelxl::Worksheet& ws = Sheet();
        // Kept for the life of the dialog: it seeds the suggested name and is what a typed name is
        // compared with.
        sheetName_ = ws.GetName();
        lv_Options->Redraw(false);
        lv_Options->AddColumn("Number", "No.", ecgHdrAlignCentre, -1, 40, true, false, {}, ecgSrtNumeric);
        lv_Options->AddColumn("Option", "Option", ecgHdrAlignCentre, -1, 200, true, false, {}, ecgSrtText);
        // These become columns 3, 4 and 5, the numbers but_Recommended_Click sorts by. Numeric
        // sorting puts 10 after 9, where text sorting would not.
        for (const char* sum : {"Better", "Same", "Worse"})
            lv_Options->AddColumn(sum, sum, ecgHdrAlignCentre, -1, 60, true, false, {}, ecgSrtNumeric);
        // Column 6 has no heading and holds the candidate's sheet column. Selection, OK and
        // ListedColumns read it back, so its position must stay in step with them.
        lv_Options->AddColumn("Column", "", ecgHdrAlignLeft, -1, -1, false);
        int row = 0;
        for (const m_Selection::PughCandidate& c : m_Selection::PughCandidates(ws)) {
            row = lv_Options->AddRow();
            const QString texts[] = {QString::fromStdString(c.number), QString::fromStdString(c.name),
                                     QString::fromStdString(c.better), QString::fromStdString(c.same),
                                     QString::fromStdString(c.worse)};
            // The array counts from 0 and the grid from 1, so k = 1 writes the Option name to
            // column 2. Names can be long and are cut with an ellipsis, while the other four are
            // centred.
            for (int k = 0; k < 5; ++k)
                lv_Options->CellDetails(row, k + 1, texts[k], k == 1 ? DT_END_ELLIPSIS : DT_CENTER, -1,
                                        std::nullopt, std::nullopt, Tahoma8());
            lv_Options->CellDetails(row, 6, QString::number(c.column));
        }
        lv_Options->Redraw(true);
        tb_Datum->setText(QString::fromStdString(qel::CStr(
            ws.Cells(m_Selection::Matrix::kOptionNameRow, m_Selection::PughLayout::kDatumColumn).Value())));
        // Runs after the rows exist, so the dialog opens in the recommended order with the top row
        // selected.
        but_Recommended_Click();
        // Setting the text runs tb_WorksheetName_Change, which may alter Overwrite, so the box is
        // disabled after this and not before. A unique name has nothing to overwrite.
        tb_WorksheetName->setText(QString::fromStdString(m_Interface::GetUniqueWorksheetName(sheetName_)));
        cb_Overwrite->setEnabled(false);
    });
}

// Sorts by one column only, using the sort type given when the column was added. The order is also
// stored on the column, because lv_Options_ColumnClick reads it to decide the next direction.
void frm_NextPugh::SortBy(int column, int order) {
    cGridSortObject& keys = lv_Options->SortObject();
    keys.Clear();
    keys.Add(column, order, lv_Options->ColumnSortType(column));
    lv_Options->ColumnSortOrder(column, order);
    lv_Options->Sort();
}

void frm_NextPugh::but_Recommended_Click() {
    qelcommon::Trapped(HandOver, "frm_NextPugh.but_Recommended_Click", [&] {
        // Each pass keeps the order of the rows equal in its column, so the
        // last pass decides first: most Better, then most Same, then fewest Worse.
        SortBy(5, ecgSortAscending);
        // For example, with Better/Same/Worse of A 3/1/2, B 3/2/1 and C 2/4/0, the first pass
        // gives C, B, A. This pass leaves C, B, A, and the last gives B, A, C, with B ahead of A
        // because of its higher Same.
        SortBy(4, ecgSortDescending);
        SortBy(3, ecgSortDescending);
        lv_Options->SortObject().Clear();
        // With no candidates nothing is selected here.
        if (lv_Options->Rows() > 0) lv_Options->SelectedRow(1);
    });
}

void frm_NextPugh::lv_Options_ColumnClick(int column) {
    qelcommon::Trapped(HandOver, "frm_NextPugh.lv_Options_ColumnClick", [&] {
        // Only a column now marked ascending turns descending; one in another state starts
        // ascending.
        const int order =
            lv_Options->ColumnSortOrder(column) == ecgSortAscending ? ecgSortDescending : ecgSortAscending;
        SortBy(column, order);
    });
}

bool frm_NextPugh::OverwriteEnabled() const {
    return cb_Overwrite->isEnabled();
}

void frm_NextPugh::tb_WorksheetName_Change() {
    qelcommon::Trapped(HandOver, "frm_NextPugh.tb_WorksheetName_Change", [&] {
        const std::string name = tb_WorksheetName->text().toStdString();
        // Overwrite is offered only when the name belongs to this sheet or to another worksheet of
        // the same workbook. Disabling the box does not untick it.
        cb_Overwrite->setEnabled(name == sheetName_ || Sheet().Parent().Worksheets().Find(name) != nullptr);
    });
}

// The columns come in the grid's present row order, so the result changes with each sort.
std::vector<long> frm_NextPugh::ListedColumns() const {
    std::vector<long> columns;
    for (int row = 1; row <= lv_Options->Rows(); ++row)
        columns.push_back(lv_Options->CellText(row, 6).toLong());
    return columns;
}

frm_NextPugh::Model frm_NextPugh::model() const {
    Model m;
    const int row = lv_Options->SelectedRow();
    // Without a selected row the column keeps the default that Model gives it.
    if (row >= 1) m.column = lv_Options->CellText(row, 6).toLong();
    m.worksheetName = tb_WorksheetName->text().toStdString();
    m.overwrite = cb_Overwrite->isChecked();
    return m;
}

// A column that is not listed leaves the selection as it was. A changed name also runs
// tb_WorksheetName_Change, which updates whether Overwrite is enabled.
void frm_NextPugh::setModel(const Model& m) {
    for (int row = 1; row <= lv_Options->Rows(); ++row)
        if (lv_Options->CellText(row, 6).toLong() == m.column) lv_Options->SelectedRow(row);
    tb_WorksheetName->setText(QString::fromStdString(m.worksheetName));
    cb_Overwrite->setChecked(m.overwrite);
}

void frm_NextPugh::but_OK_Click() {
    qelcommon::Trapped(HandOver, "frm_NextPugh.but_OK_Click", [&] {
        const int row = lv_Options->SelectedRow();
        // Without a chosen datum the dialog stays open and nothing is made.
        if (row < 1) return;
        m_Selection::NextRound round;
        round.column = lv_Options->CellText(row, 6).toLong();
        round.datumName = lv_Options->CellText(row, 2).toStdString();
        round.name = tb_WorksheetName->text().toStdString();
        round.overwrite = cb_Overwrite->isChecked();
        // Passed apart from the tick, since a box can stay ticked after a new name has disabled
        // it.
        round.overwriteEnabled = cb_Overwrite->isEnabled();
        // The old round's settings name the chosen Option's cell.
        m_Interface::SetActiveCellOnWorksheet(m_Selection::Matrix::kOptionNameRow, round.column);
        if (m_Selection::MakeNextRound(Sheet(), round)) {
            accept();
            return;
        }
        // The round was not made, so the dialog stays open with the name selected, ready to be
        // typed over.
        tb_WorksheetName->setFocus();
        tb_WorksheetName->selectAll();
    });
}

void frm_NextPugh::but_Cancel_Click() {
    reject();
}

} // namespace qelTavrin3
