/*
 * Shows the severity, occurrence and detectability rating scales as three tabs with a grid each,
 * and writes the rank of a double-clicked row to the active cell. Construction builds the widgets,
 * registers the dialog with Resizer, then adds the tabs and fills the grids from the loaded
 * definitions. Once the tab control reports that it is ready, the tab matching the active cell's
 * column is selected. A kind number from 1 to 3 ties tab, page, grid and table together, and
 * DefinitionKind keeps the one chosen last.
 */
#include "qelFMEA/frm_Definitions.h"

#include "qelFMEA/FormSheet.h"
#include "qelFMEA/State.h"
#include "qelFMEA/m_Interface.h"

#include "forms_internal.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/gui/grid.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/tab_control.h"
#include "qel/trail.h"

#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>

namespace qelFMEA {

using forms::Named;
using forms::Tag;
namespace mi = m_Interface;
namespace g = qel::gui;

namespace {

// Texts of one tab. The key finds the tab again through Item, the caption is what a tab click is
// matched against, and the two headers go over the grid's second and third columns.
struct Scale {
    const char* key;
    const char* caption;
    const char* labelHeader;
    const char* descriptionHeader;
};
// The order is binding: entry k - 1 belongs to kind k, as in the arrays of Build, in Grid() and in
// the tables of Form_Load. The captions must differ from one another, because
// qelTabControl1_TabClick tells the tabs apart by them.
constexpr Scale kScales[3] = {
    {"S", "Severity", "Effect", "Severity of Effect"},
    {"O", "Occurrence", "Probability of Failure", "Failure Rates"},
    {"D", "Detectability", "Detection", "Likelihood of Detection"},
};

// Sets up an empty grid and adds one row per definition. It adds the columns as well, so it is
// meant to run once for each grid.
void Fill(g::vbalGrid& grid, const Scale& scale, const mi::DefinitionTable& table) {
    grid.DefaultRowHeight(18);
    grid.RowMode(true);
    grid.GridLines(true);
    grid.HeaderVisible(true);
    grid.AddColumn("Col1", "Rank", g::ecgHdrAlignCentre, -1, 50, true, true);
    grid.AddColumn("Col2", scale.labelHeader, g::ecgHdrAlignCentre, -1, 150, true, true);
    grid.AddColumn("Col3", scale.descriptionHeader, g::ecgHdrAlignCentre, -1, 150);
    const QFont regular = forms::DialogFont(), bold = forms::DialogFont(true);
    const int wrapped = g::DT_LEFT | g::DT_VCENTER | g::DT_WORDBREAK;
    for (const mi::Definition& d : table) {
        const int row = grid.AddRow();
        // The rank has to stay in column 1, since sGrid_DblClick reads it back from there as the
        // text to write.
        grid.CellDetails(row, 1, QString::fromStdString(d.rank), g::DT_CENTER | g::DT_VCENTER, -1, -1, -1,
                         bold);
        grid.CellDetails(row, 2, QString::fromStdString(d.label), wrapped, -1, -1, -1, regular);
        grid.CellDetails(row, 3, QString::fromStdString(d.description), wrapped, -1, -1, -1, regular);
        // The label and the description wrap, so the height a row needs is known only after its
        // cells have their text and font.
        grid.AutoHeightRow(row);
    }
}

} // namespace

// Resizer gets the dialog after its widgets exist, and Form_Load needs the grids and pages that
// Build creates.
frm_Definitions::frm_Definitions(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Initialize();
    Form_Load();
}

frm_Definitions::~frm_Definitions() = default;

void frm_Definitions::Build() {
    setObjectName("frm_Definitions");
    setWindowTitle("FMEA Definitions");
    setFont(forms::DialogFont());
    resize(400, 400);
    lb_Double_Click =
        Named(new QLabel("Double-Click on row to add value to active cell.", this), "lb_Double_Click");
    lb_Double_Click->setGeometry(8, 6, 384, 16);
    qelTabControl1 = Named(new g::qelTabControl(this), "qelTabControl1");
    qelTabControl1->AllowReorder(false);
    qelTabControl1->setGeometry(8, 26, 384, 330);
    Tag(qelTabControl1, "HW");
    // These arrays hold the addresses of the member pointers, so the loop below assigns the
    // members themselves.
    g::PictureBox** pages[3] = {&pb_Severity, &pb_Occurrence, &pb_Detectability};
    g::vbalGrid** grids[3] = {&sGrid_Severity, &sGrid_Occurrence, &sGrid_Detectability};
    const char* pageNames[3] = {"pb_Severity", "pb_Occurrence", "pb_Detectability"};
    const char* gridNames[3] = {"sGrid_Severity", "sGrid_Occurrence", "sGrid_Detectability"};
    for (long k = 0; k < 3; ++k) {
        g::PictureBox* page = *pages[k] = Named(new g::PictureBox(qelTabControl1), pageNames[k]);
        Tag(page, "HW");
        // Pages stay hidden until ShowPage picks one; otherwise all three would lie on top of each
        // other.
        page->hide();
        // The page must be the grid's direct parent: Form_Load and ShowPage find the page through
        // parentWidget().
        g::vbalGrid* grid = *grids[k] = Named(new g::vbalGrid(page), gridNames[k]);
        Tag(grid, "HW");
        // k is captured by value, so each connection keeps its own number. It counts from 0 here
        // and kinds count from 1, hence k + 1.
        connect(grid, &g::vbalGrid::DblClick, this, [this, k](int row, int) { sGrid_DblClick(k + 1, row); });
    }
    but_Close = Named(new QPushButton("Close", this), "but_Close");
    but_Close->setDefault(true); // Enter presses it
    but_Close->setGeometry(311, 364, 81, 25);
    but_Close->setAutoDefault(false);
    Tag(but_Close, "TL");
    lblLabel1 = Named(new QLabel(this), "lblLabel1");
    lblLabel1->setGeometry(386, 386, 14, 14);
    Tag(lblLabel1, "TL");
    auto* grip = new QSizeGrip(lblLabel1);
    grip->setGeometry(0, 0, 14, 14);

    connect(qelTabControl1, &g::qelTabControl::Ready, this, &frm_Definitions::qelTabControl1_Ready);
    connect(qelTabControl1, &g::qelTabControl::TabClick, this, &frm_Definitions::qelTabControl1_TabClick);
    connect(but_Close, &QPushButton::clicked, this, &frm_Definitions::but_Close_Click);
}

void frm_Definitions::Form_Initialize() {
    qelcommon::Trapped(HandOver, "frm_Definitions.Form_Initialize", [&] { Resizer.Form(this); });
}

void frm_Definitions::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_Definitions.Form_Load", [&] {
        for (const Scale& s : kScales)
            qelTabControl1->Add(s.key, {}, s.caption);
        // The pages fill the area under the tabs (the bar has its height once shown).
        const int bar = qelTabControl1->tabBar()->sizeHint().height();
        // Leaves a margin of 4 on every side. With a control of 384 x 330 and a bar 24 high, the
        // area starts at (4, 28) and measures 376 x 298.
        const QRect area(4, bar + 4, qelTabControl1->width() - 8, qelTabControl1->height() - bar - 8);
        for (long k = 1; k <= 3; ++k) {
            QWidget* page = Grid(k)->parentWidget();
            page->setGeometry(area);
            Grid(k)->setGeometry(0, 0, area.width(), area.height());
        }
        // All three tables are loaded before the first grid is filled, so an error in loading
        // leaves the tabs in place with empty grids.
        mi::DefinitionTable tables[3];
        mi::LoadFMEADefinitions(tables[0], tables[1], tables[2]);
        for (long k = 1; k <= 3; ++k)
            Fill(*Grid(k), kScales[k - 1], tables[k - 1]);
        // The hint starts out hidden. qelTabControl1_Ready shows it when the active cell can take
        // a rank.
        lb_Double_Click->hide();
    });
}

// Any number other than 2 or 3 gives the severity grid, so callers need no null check.
qel::gui::vbalGrid* frm_Definitions::Grid(long kind) const {
    return kind == 2 ? sGrid_Occurrence : kind == 3 ? sGrid_Detectability : sGrid_Severity;
}

frm_Definitions::Model frm_Definitions::model() const {
    // isHidden() reports the label's own flag. isVisible() would also be false as long as the
    // dialog itself is not on screen.
    return Model{DefinitionKind, !lb_Double_Click->isHidden()};
}

// Brings one page to the front. With hideOthers false the remaining pages are left as they are.
void frm_Definitions::ShowPage(long kind, bool hideOthers) {
    for (long k = 1; k <= 3; ++k) {
        QWidget* page = Grid(k)->parentWidget();
        if (k == kind)
            page->show(), page->raise();
        else if (hideOthers)
            page->hide();
    }
}

void frm_Definitions::qelTabControl1_Ready() {
    // The start-up selection is a convenience; the dialog works without it.
    qel::ResumeNext([&] {
        qelxl::Worksheet* ws = State().ExcelWorksheet;
        qelxl::Application* app = State().ExcelInstance;
        if (ws && app) {
            const qelxl::Range cell = app->ActiveCell();
            // No active cell, or one outside the rating columns, gives no positive kind, and the
            // selection is then left alone. For an occurrence column kind is 2, so the tab with
            // key "O" is selected.
            const long kind = cell.IsNothing() ? 0 : forms::RatingKind(*ws, cell.Column());
            if (kind > 0) {
                qelTabControl1->Item(kScales[kind - 1].key).Selected(true);
                DefinitionKind = kind;
                // The hint promises a write: only a rating cell of an FMEA row takes one.
                lb_Double_Click->setVisible(forms::RankTarget(*ws, cell) == kind);
            }
        }
    });
    // Kept apart from the block above so that a page appears even if that one fails. A
    // DefinitionKind outside 1 to 3 falls back to the severity page.
    qel::ResumeNext(
        [&] { ShowPage(DefinitionKind >= 1 && DefinitionKind <= 3 ? DefinitionKind : 1, false); });
}

void frm_Definitions::qelTabControl1_TabClick(qel::gui::qelTab* tab) {
    qelcommon::Trapped(HandOver, "frm_Definitions.qelTabControl1_TabClick", [&] {
        if (!tab) return;
        for (long k = 1; k <= 3; ++k)
            if (tab->Caption() == kScales[k - 1].caption) {
                ShowPage(k, true);
                DefinitionKind = k;
            }
    });
}

// kind must be 1 to 3, because it picks the procedure name before anything is checked. The
// connections in Build pass just these values.
void frm_Definitions::sGrid_DblClick(long kind, int row) {
    const char* procedures[3] = {"frm_Definitions.sGrid_Severity_DblClick",
                                 "frm_Definitions.sGrid_Occurrence_DblClick",
                                 "frm_Definitions.sGrid_Detectability_DblClick"};
    qelcommon::Trapped(HandOver, procedures[kind - 1], [&] {
        qelxl::Worksheet* ws = State().ExcelWorksheet;
        qelxl::Application* app = State().ExcelInstance;
        // Without a sheet, an application or a row inside the grid there is nothing to write, and
        // the dialog stays open.
        if (!ws || !app || row < 1 || row > Grid(kind)->Rows()) return;
        // The dialog closes only after a write. If WriteRank declines the cell, the user can go on
        // reading the scales.
        if (!forms::WriteRank(*ws, app->ActiveCell(), kind, Grid(kind)->CellText(row, 1).toStdString()))
            return;
        accept();
    });
}

void frm_Definitions::but_Close_Click() {
    qelcommon::Trapped(HandOver, "frm_Definitions.but_Close_Click", [&] { reject(); });
}

void frm_Definitions::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Laying out again is not essential, so an error in it must not disturb the resize itself.
    qel::ResumeNext([&] { Resizer.FormResize(); });
}

} // namespace qelFMEA
