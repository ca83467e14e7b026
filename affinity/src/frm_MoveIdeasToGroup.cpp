/*
 * Lists the sheet's groups in a grid and moves ideas into the one selected. Form_Load fills the
 * grid through ReadGroupRows, and from then on the grid is the store: model() reads its rows back
 * into a MoveModel. Selecting a row hands that model to MarkChosenGroup and enables Move; Move
 * hands it to MoveIntoChosenGroup and closes the dialog. The handlers that touch the sheet ask
 * CurrentSheet() for it each time and keep no pointer to it.
 */
#include "qelAffinity3/frm_MoveIdeasToGroup.h"

#include "qelAffinity3/State.h"

#include "engine.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/trail.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>

namespace qelAffinity3 {

namespace {

using detail::CurrentSheet;

// Grid columns count from 1 in the order Form_Load adds them, so a column moved there has to be
// renumbered here.
constexpr int kNameColumn = 1, kCountColumn = 2, kNumberColumn = 3, kIdColumn = 4;
constexpr int kEllipsisFormat = 32768, kCountFormat = 1;

} // namespace

frm_MoveIdeasToGroup::frm_MoveIdeasToGroup() : SharedForm(HostWindow()) {
    setObjectName("frm_MoveIdeasToGroup");
    setWindowTitle("Move Ideas to Group");
    Build();
}

void frm_MoveIdeasToGroup::Build() {
    setFixedSize(420, 250);
    qelFrameControl1 = new qel::gui::qelFrameControl(" Select Group ", this);
    qelFrameControl1->setObjectName("qelFrameControl1");
    qelFrameControl1->setGeometry(6, 4, 408, 204);
    auto* label = new QLabel("Select Group:", qelFrameControl1);
    label->setObjectName("Label1");
    label->setGeometry(10, 20, 200, 18);
    sgrid_Groups = new qel::gui::vbalGrid(qelFrameControl1);
    sgrid_Groups->setObjectName("sgrid_Groups");
    sgrid_Groups->setGeometry(10, 40, 388, 154);
    but_Move = new QPushButton("Move", this);
    but_Move->setDefault(true); // Enter presses it
    but_Move->setObjectName("but_Move");
    but_Move->setAutoDefault(false);
    but_Move->setGeometry(254, 216, 76, 26);
    but_Cancel = new QPushButton("Cancel", this);
    but_Cancel->setObjectName("but_Cancel");
    // Enter stays with Move even while Cancel has the focus.
    but_Cancel->setAutoDefault(false);
    but_Cancel->setGeometry(338, 216, 76, 26);

    connect(sgrid_Groups, &qel::gui::vbalGrid::SelectionChange, this,
            &frm_MoveIdeasToGroup::sgrid_Groups_SelectionChange);
    connect(sgrid_Groups, &qel::gui::vbalGrid::ColumnClick, this,
            &frm_MoveIdeasToGroup::sgrid_Groups_ColumnClick);
    connect(sgrid_Groups, &qel::gui::vbalGrid::ColumnWidthStartChange, this,
            &frm_MoveIdeasToGroup::sgrid_Groups_ColumnWidthStartChange);
    connect(sgrid_Groups, &qel::gui::vbalGrid::GotFocus, this, [this] { qelFrameControl1->Focus(true); });
    connect(but_Move, &QPushButton::clicked, this, &frm_MoveIdeasToGroup::but_Move_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_MoveIdeasToGroup::but_Cancel_Click);
    // The grid reports its focus by a signal, but QPushButton has none for it, so eventFilter
    // watches the two buttons.
    but_Move->installEventFilter(this);
    but_Cancel->installEventFilter(this);
}

void frm_MoveIdeasToGroup::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_MoveIdeasToGroup.Form_Load", [&] {
        using namespace qel::gui;
        sgrid_Groups->AddColumn("GroupName", "Group", ecgHdrAlignCentre, -1, 250, true, false, {},
                                ecgSrtText);
        // Counts sort as numbers, so that 10 comes after 9.
        sgrid_Groups->AddColumn("IdeaCount", "Idea Count", ecgHdrAlignCentre, -1, 90, true, false, {},
                                ecgSrtNumeric);
        // This column and the next are hidden. They carry each group's number and ID in its row,
        // so that the row still tells which group it is after the grid has been sorted.
        sgrid_Groups->AddColumn("GroupNumber", "No.", ecgHdrAlignCentre, -1, -1, false);
        sgrid_Groups->AddColumn("ID", "ID", ecgHdrAlignCentre, -1, -1, false);
        // Drawing stays off until show turns it on again, so show has to run on the failing way
        // out as well.
        sgrid_Groups->Redraw(false);
        sgrid_Groups->RowMode(true);
        sgrid_Groups->GridLines(true);
        sgrid_Groups->HeaderVisible(true);
        sgrid_Groups->DefaultRowHeight(18);
        QPalette marked = sgrid_Groups->palette();
        // The number has its red in the lowest byte: 0xC0E0FF is red FF, green E0, blue C0, the
        // order QColor takes them in.
        marked.setColor(QPalette::Highlight, QColor(0xFF, 0xE0, 0xC0)); // 0xC0E0FF
        marked.setColor(QPalette::HighlightedText, Qt::black);
        sgrid_Groups->setPalette(marked);
        QFont cellFont("Tahoma");
        cellFont.setPointSize(8);
        cellFont.setBold(false);

        auto show = [&](const std::vector<GroupRow>& list) {
            for (const GroupRow& r : list) {
                const int row = sgrid_Groups->AddRow();
                sgrid_Groups->CellDetails(row, kNameColumn, QString::fromStdString(r.Group), kEllipsisFormat,
                                          {}, {}, {}, cellFont);
                sgrid_Groups->CellDetails(row, kCountColumn, QString::number(r.IdeaCount), kCountFormat, {},
                                          {}, {}, cellFont);
                sgrid_Groups->CellText(row, kNumberColumn, QString::number(r.Number));
                sgrid_Groups->CellText(row, kIdColumn, QString::fromStdString(r.ID));
            }
            sgrid_Groups->Redraw(true);
        };
        // Declared outside the try so that the rows read before a failure are still there for the
        // handler.
        std::vector<GroupRow> rows;
        try {
            ReadGroupRows(CurrentSheet(), rows);
        } catch (...) {
            // A shape named "Group 4" ends the list: the rows before it show.
            show(rows);
            // Passed on to Trapped once the rows are in the grid. It also skips the show below,
            // which would add them a second time.
            throw;
        }
        show(rows);
    });
    // Stands after the filling, so a selection reported while the rows go in cannot leave Move
    // enabled.
    but_Move->setEnabled(false);
}

// Reads the grid as it now stands, in its sorted order. The rows go into a vector that counts from
// 0, so grid row 3 is Rows[2], while SelectedRow keeps the grid's own count.
MoveModel frm_MoveIdeasToGroup::model() const {
    MoveModel m;
    for (int r = 1; r <= sgrid_Groups->Rows(); ++r) {
        GroupRow row;
        row.Group = sgrid_Groups->CellText(r, kNameColumn).toStdString();
        // toInt gives 0 for a cell that holds no number, so an odd cell raises no error.
        row.IdeaCount = sgrid_Groups->CellText(r, kCountColumn).toInt();
        row.Number = sgrid_Groups->CellText(r, kNumberColumn).toInt();
        row.ID = sgrid_Groups->CellText(r, kIdColumn).toStdString();
        m.Rows.push_back(row);
    }
    m.SelectedRow = sgrid_Groups->SelectedRow();
    m.MoveEnabled = but_Move->isEnabled();
    // Bounded by the columns there are, so the model can be taken before Form_Load has added them.
    // Column 1 goes to element 0.
    for (int c = 1; c <= 4 && c <= sgrid_Groups->Columns(); ++c) {
        m.ColumnShown[static_cast<std::size_t>(c - 1)] = sgrid_Groups->ColumnVisible(c);
        m.SortOrder[static_cast<std::size_t>(c - 1)] = sgrid_Groups->ColumnSortOrder(c);
    }
    m.FrameHighlighted = qelFrameControl1->Focus();
    return m;
}

void frm_MoveIdeasToGroup::sgrid_Groups_SelectionChange(int row, int) {
    qelcommon::Trapped(HandOver, "frm_MoveIdeasToGroup.sgrid_Groups_SelectionChange", [&] {
        MoveModel m = model();
        // The row the signal names counts, whatever the grid's own SelectedRow() gives at this
        // moment.
        m.SelectedRow = row;
        MarkChosenGroup(CurrentSheet(), m);
        // Comes after the marking, so a failure there does not enable Move.
        but_Move->setEnabled(true);
    });
}

void frm_MoveIdeasToGroup::sgrid_Groups_ColumnClick(int col) {
    qelcommon::Trapped(HandOver, "frm_MoveIdeasToGroup.sgrid_Groups_ColumnClick", [&] {
        qel::gui::cGridSortObject& sort = sgrid_Groups->SortObject();
        sort.Clear();
        int k = 0;
        for (int i = 1; i <= sort.Count(); ++i)
            if (sort.SortColumn(i) == col) k = i;
        if (k <= 0) k = sort.Count() + 1;
        sort.SortColumn(k, col);
        const int now = sgrid_Groups->ColumnSortOrder(col);
        // An unsorted or descending column becomes ascending and an ascending one descending:
        // clicks on the same column give ascending, descending, ascending. The order is then
        // stored in the column, where the next click finds it.
        sort.SortOrder(k, now == qel::gui::ecgSortNone || now == qel::gui::ecgSortDescending
                              ? qel::gui::ecgSortAscending
                              : qel::gui::ecgSortDescending);
        sgrid_Groups->ColumnSortOrder(col, sort.SortOrder(k));
        sort.SortType(k, sgrid_Groups->ColumnSortType(col));
        sgrid_Groups->Sort();
    });
}

void frm_MoveIdeasToGroup::sgrid_Groups_ColumnWidthStartChange(int, int, bool& cancel) {
    // The answer goes back through the reference and refuses the drag, so the columns keep the
    // widths given in Form_Load.
    cancel = true;
}

void frm_MoveIdeasToGroup::but_Move_Click() {
    qelcommon::Trapped(HandOver, "frm_MoveIdeasToGroup.but_Move_Click", [&] {
        // The model is taken afresh and uses the grid's own selection. If the move fails, Unload
        // is not reached and the dialog stays open for another choice.
        MoveIntoChosenGroup(CurrentSheet(), model());
        Unload();
    });
}

void frm_MoveIdeasToGroup::but_Cancel_Click() {
    Unload();
}

bool frm_MoveIdeasToGroup::eventFilter(QObject* watched, QEvent* event) {
    // Only takes the highlight away; the grid's GotFocus connection in Build puts it back.
    if (event->type() == QEvent::FocusIn && (watched == but_Move || watched == but_Cancel))
        qelFrameControl1->Focus(false);
    return Form::eventFilter(watched, event);
}

} // namespace qelAffinity3
