/*
 * Lists the items of a Tavrin worksheet in an open workbook and inserts the ticked ones into
 * columns of the FMEA sheet. Choosing a workbook fills the worksheet list, and choosing a
 * worksheet fills the grid, first as a flat list and on demand as a grouped one with relationship
 * marks. The grid itself holds the list: ticks, item types and marks are cell icons, which the
 * filters, the tick buttons and the import read back. Import turns the grid into rows again,
 * gathers the chosen items and closes the dialog only when something was inserted. Construction
 * runs Build, Form_Initialize and Form_Load, in that order.
 */
#include "qelFMEA/frm_Import.h"

#include "qelFMEA/State.h"
#include "qelFMEA/m_Interface.h"

#include "forms_internal.h"

#include "common/EntryTrap.h"
#include "common/MethodBlocks.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/toolbar.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSizeGrip>

namespace qelFMEA {

using forms::App;
using forms::Place;
using forms::Sheet;
using forms::Tag;
namespace mi = m_Interface;
namespace g = qel::gui;
namespace ic = forms::icon;

namespace {

// Picture p (from 1) of the dialog's image list, 16 x 16.
QPixmap Picture(int p) {
    QPixmap pm(16, 16);
    // A new pixmap has undefined content, so it is cleared before anything is drawn. A number
    // without a case below therefore gives a blank picture.
    pm.fill(Qt::transparent);
    if (p == 13) return pm; // no relationship
    QPainter q(&pm);
    q.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 128), grey(96, 96, 96);
    switch (p) {
    case 1: // scales
        q.setPen(QPen(ink, 1.2));
        q.drawLine(QPointF(8, 2), QPointF(8, 14));
        q.drawLine(QPointF(2.5, 4), QPointF(13.5, 4));
        q.drawLine(QPointF(5, 14), QPointF(11, 14));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 180 and sweeping another 180 draws the lower half of the circle, a pan
        // hanging from the beam.
        q.drawArc(QRectF(0.5, 5, 5, 5), 180 * 16, 180 * 16);
        q.drawArc(QRectF(10.5, 5, 5, 5), 180 * 16, 180 * 16);
        break;
    case 2: // a small matrix
        q.setPen(QPen(grey, 1));
        q.setBrush(QColor(220, 230, 250));
        q.drawRect(QRectF(1.5, 5.5, 13, 9));
        for (double x : {5.5, 9.5})
            q.drawLine(QPointF(x, 5.5), QPointF(x, 14.5));
        for (double y : {8.5, 11.5})
            q.drawLine(QPointF(1.5, y), QPointF(14.5, y));
        q.drawPolygon(QPolygonF({QPointF(1.5, 5.5), QPointF(8, 1), QPointF(14.5, 5.5)}));
        break;
    case 3:
    case 4: // tick boxes
        q.setPen(QPen(grey, 1));
        q.setBrush(Qt::white);
        q.drawRect(QRectF(2.5, 2.5, 11, 11));
        // Both numbers share the box and only 4 adds the tick, so the two states differ in nothing
        // else.
        if (p == 4) {
            q.setPen(QPen(QColor(0, 128, 0), 2));
            q.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 4.5)}));
        }
        break;
    case 5: // a row item
        q.fillRect(QRectF(1, 6, 14, 4), QColor(0, 102, 204));
        break;
    case 6: // a column item
        q.fillRect(QRectF(6, 1, 4, 14), QColor(204, 102, 0));
        break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: { // the letters
        QFont f("Tahoma");
        f.setPixelSize(12);
        f.setBold(true);
        q.setFont(f);
        // 7 to 9 are H, M and L in blue, 10 to 12 are B, S and W in dark red. The index p - 7
        // makes 7 the H and 12 the W, so the string must keep the order of the cases.
        q.setPen(p <= 9 ? ink : QColor(128, 0, 0));
        q.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar("HMLBSW"[p - 7])));
        break;
    }
    case 14:
    case 15: // flat and indented lists
        q.setPen(QPen(ink, 2));
        for (int i = 0; i < 4; ++i) {
            // In picture 15 the second and fourth lines (i = 1 and 3) start 5 further right; in
            // picture 14 all four start at 2.
            const double indent = p == 15 && i % 2 ? 5 : 0;
            q.drawLine(QPointF(2 + indent, 3 + i * 3.5), QPointF(14, 3 + i * 3.5));
        }
        break;
    default:
        break;
    }
    return pm;
}

QLabel* BoldLabel(const char* text) {
    auto* l = new QLabel(text);
    l->setFont(forms::DialogFont(true));
    return l;
}

// The hourglass while a handler works.
class BusyCursor {
public:
    // Qt stacks override cursors, so a nested BusyCursor does no harm. The destructor takes this
    // one off again on every way out of the handler, an exception included.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take away one that someone else had set.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

// Resizer gets the dialog once its widgets exist. Form_Load comes last because it may already fill
// the grid and show a message.
frm_Import::frm_Import(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Initialize();
    Form_Load();
}

frm_Import::~frm_Import() = default;

void frm_Import::Build() {
    setObjectName("frm_Import");
    setWindowTitle("Import from Tavrin Worksheet");
    setFont(forms::DialogFont());
    resize(464, 536);
    ImageList1 = new g::qelImgList(this);
    ImageList1->setObjectName("ImageList1");
    // Added in ascending order, so that a picture's place in the list follows from its number.
    for (int p = 1; p <= 15; ++p)
        ImageList1->Add(Picture(p));

    QelSelectTavrin = Place(new g::qelFrameControl(" Select Items to Import "), "QelSelectTavrin", this, 8, 8,
                            448, 384, "HW");
    // Bold is meant for the frame captions. What sits inside would inherit it, so the combo boxes,
    // labels and buttons that should be plain get their font back further down.
    QFont bold = QelSelectTavrin->font();
    bold.setBold(true);
    QelSelectTavrin->setFont(bold);
    QWidget* f = QelSelectTavrin;
    lblWorkbook = Place(BoldLabel("Workbook:"), "lblWorkbook", f, 12, 26, 84, 16);
    dd_Workbook = Place(new QComboBox, "dd_Workbook", f, 100, 22, 336, 24, "W");
    lblWorksheet = Place(BoldLabel("Worksheet:"), "lblWorksheet", f, 12, 54, 84, 16);
    dd_WorksheetNames = Place(new g::ImageCombo, "dd_WorksheetNames", f, 100, 50, 336, 24, "W");
    lblItemFilters = Place(BoldLabel("Item Filters"), "lblItemFilters", f, 12, 82, 84, 16);
    Line1 = Place(new QFrame, "Line1", f, 100, 90, 336, 2, "W");
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    tb_ItemsIndent = Place(new g::qelToolbar, "tb_ItemsIndent", f, 12, 100, 60, 28);
    tb_Relationship = Place(new g::qelToolbar, "tb_Relationship", f, 80, 100, 116, 28);
    tb_RowColFilter = Place(new g::qelToolbar, "tb_RowColFilter", f, 226, 100, 210, 28, "L");
    for (g::qelToolbar* t : {tb_ItemsIndent, tb_Relationship, tb_RowColFilter})
        t->ImageList(ImageList1);
    // The toolbars count images from 0 and Picture() counts from 1: 13 here is picture 14, the
    // flat list. The buttons themselves count from 1, as the tooltips below show.
    tb_ItemsIndent->Add({}, {}, g::tbrCheck, 13);
    tb_ItemsIndent->Add({}, {}, g::tbrCheck, 14);
    tb_ItemsIndent->ToolTipText(1, "Flat list");
    tb_ItemsIndent->ToolTipText(2, "Grouped list");
    // Three letters and a fourth button with the blank picture, for items without a relationship.
    // AddItemsIndentReverse replaces the three letters with those the sheet uses.
    for (int p : {7, 8, 9, 13})
        tb_Relationship->Add({}, {}, g::tbrCheck, p - 1);
    tb_RowColFilter->Add({}, "Rows", g::tbrCheck, 4);
    tb_RowColFilter->Add({}, "Columns", g::tbrCheck, 5);
    // A pressed filter button means that its rows are shown. All start pressed because a freshly
    // filled list hides nothing.
    for (int i = 1; i <= 4; ++i)
        tb_Relationship->Value(i, g::tbrPressed);
    for (int i = 1; i <= 2; ++i)
        tb_RowColFilter->Value(i, g::tbrPressed);
    // Relationship marks exist only in the grouped list, so this toolbar and the append box stay
    // hidden until AddItemsIndentReverse finds some.
    tb_Relationship->hide();
    sGrid1 = Place(new g::vbalGrid, "sGrid1", f, 12, 134, 424, 208, "HW");
    but_All = Place(new QPushButton("Select All"), "but_All", f, 12, 350, 84, 24, "T");
    but_None = Place(new QPushButton("Select None"), "but_None", f, 102, 350, 84, 24, "T");
    cb_Append =
        Place(new QCheckBox("Append with relationship values"), "cb_Append", f, 196, 352, 240, 20, "TL");
    cb_Append->hide();

    QelImportTo = Place(new g::qelFrameControl(" Destination on FMEA Worksheet "), "QelImportTo", this, 8,
                        398, 448, 92, "TW");
    QelImportTo->setFont(bold);
    QWidget* d = QelImportTo;
    pb_Row = Place(new QLabel, "pb_Row", d, 12, 28, 16, 16);
    pb_Row->setPixmap(Picture(5));
    lb_RowImportTo = Place(new QLabel("Import As:"), "lb_RowImportTo", d, 34, 28, 62, 16);
    dd_RowImportTo = Place(new QComboBox, "dd_RowImportTo", d, 100, 24, 336, 24, "W");
    pb_Col = Place(new QLabel, "pb_Col", d, 12, 60, 16, 16);
    pb_Col->setPixmap(Picture(6));
    lb_ColImportTo = Place(new QLabel("Import As:"), "lb_ColImportTo", d, 34, 60, 62, 16);
    dd_ColImportTo = Place(new QComboBox, "dd_ColImportTo", d, 100, 56, 336, 24, "W");
    // Undoes the bold these would take over from the frame.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lb_RowImportTo, dd_RowImportTo, lb_ColImportTo, dd_ColImportTo})
        w->setFont(forms::DialogFont());

    but_Import = Place(new QPushButton("Import"), "but_Import", this, 290, 500, 80, 26, "TL");
    but_Close = Place(new QPushButton("Close"), "but_Close", this, 376, 500, 80, 26, "TL");
    for (QPushButton* b : {but_All, but_None, but_Import, but_Close}) {
        b->setAutoDefault(false);
        b->setFont(forms::DialogFont());
    }
    but_Import->setDefault(true);
    lblO = Place(new QWidget, "lblO", this, 450, 522, 14, 14, "TL");
    (new QSizeGrip(lblO))->setGeometry(0, 0, 14, 14);

    // activated comes only from a choice by the user, not from setCurrentIndex. Code that sets a
    // selection therefore calls the click handler itself.
    connect(dd_Workbook, &QComboBox::activated, this, [this] { dd_Workbook_Click(); });
    connect(dd_WorksheetNames, &QComboBox::activated, this, [this] { dd_WorksheetNames_Click(); });
    connect(tb_ItemsIndent, &g::qelToolbar::ButtonClick, this, &frm_Import::tb_ItemsIndent_ButtonClick);
    connect(tb_RowColFilter, &g::qelToolbar::ButtonClick, this, &frm_Import::tb_RowColFilter_ButtonClick);
    connect(tb_Relationship, &g::qelToolbar::ButtonClick, this, &frm_Import::tb_Relationship_ButtonClick);
    connect(sGrid1, &g::vbalGrid::MouseUp, this, [this] { sGrid1_MouseUp(); });
    connect(sGrid1, &g::vbalGrid::KeyDown, this, &frm_Import::sGrid1_KeyDown);
    connect(sGrid1, &g::vbalGrid::SelectionChange, this, &frm_Import::sGrid1_SelectionChange);
    connect(but_All, &QPushButton::clicked, this, &frm_Import::but_All_Click);
    connect(but_None, &QPushButton::clicked, this, &frm_Import::but_None_Click);
    connect(but_Import, &QPushButton::clicked, this, &frm_Import::but_Import_Click);
    connect(but_Close, &QPushButton::clicked, this, &frm_Import::but_Close_Click);
}

void frm_Import::Form_Initialize() {
    qelcommon::Trapped(HandOver, "frm_Import.Form_Initialize", [&] { Resizer.Form(this); });
}

void frm_Import::Form_Load() {
    // Runs apart from the trapped block, so an error in renewing the names does not keep the
    // dialog from loading.
    qel::ResumeNext([] { forms::RedefineLayoutNames(Sheet()); });
    qelcommon::Trapped(HandOver, "frm_Import.Form_Load", [&] {
        sGrid1->RowMode(true);
        sGrid1->GridLines(false);
        sGrid1->HeaderVisible(true);
        sGrid1->DefaultRowHeight(18);
        // This column is not shown. It carries the parent text of each row from Fill to Rows(),
        // where the import picks it up.
        sGrid1->AddColumn("Parent", "Parent", g::ecgHdrAlignLeft, -1, -1, false);
        sGrid1->AddColumn("Check", {}, g::ecgHdrAlignLeft, -1, 18, true, true);
        sGrid1->AddColumn("Type", {}, g::ecgHdrAlignLeft, -1, 18, true, true);
        sGrid1->AddColumn("Description", "Description", g::ecgHdrAlignLeft, -1, 360);
        sGrid1->ImageList(ImageList1);
        QStringList destinations;
        // Both combo boxes offer the same destinations. Rows start on the first and columns on the
        // second, so the two do not aim at the same column by default.
        for (const std::string& name : forms::DestinationNames(Sheet()))
            destinations << QString::fromStdString(name);
        dd_RowImportTo->addItems(destinations);
        dd_RowImportTo->setCurrentIndex(0);
        dd_ColImportTo->addItems(destinations);
        dd_ColImportTo->setCurrentIndex(1);
        dd_WorksheetNames->ImageList(ImageList1);
        qelxl::Workbooks& books = App().Workbooks();
        int listed = 0;
        for (long i = 1; i <= books.Count(); ++i)
            if (mi::GetTavrinWorksheetCount(books.Item(i)) > 0) {
                dd_Workbook->addItem(QString::fromStdString(books.Item(i).GetName()));
                ++listed;
            }
        if (listed > 0) {
            dd_Workbook->setCurrentIndex(0);
            // Setting the index does not send activated, so the chain that fills the worksheet
            // list and the grid is started by hand.
            dd_Workbook_Click();
            dd_WorksheetNames->Redraw();
        } else {
            qel::MsgBox("Could not find any QEL Tavrin worksheets in any open workbooks.", qel::vbInformation,
                        "Tavrin Warning");
        }
    });
}

void frm_Import::dd_Workbook_Click() {
    qelcommon::Trapped(HandOver, "frm_Import.dd_Workbook_Click", [&] { dd_Workbook_Change(); });
}

void frm_Import::dd_Workbook_Change() {
    qelcommon::Trapped(HandOver, "frm_Import.dd_Workbook_Change", [&] {
        {
            // Signals are held back while the list is cleared and refilled, so that nothing reacts
            // to a half-built list. dd_WorksheetNames_Click runs once at the end instead.
            const QSignalBlocker quiet(dd_WorksheetNames);
            dd_WorksheetNames->Clear();
        }
        tb_Relationship->hide();
        cb_Append->hide();
        qelxl::Workbook& book = App().Workbooks().Item(dd_Workbook->currentText().toStdString());
        int added = 0;
        for (long i = 1; i <= book.Worksheets().Count(); ++i) {
            qelxl::Worksheet& ws = book.Worksheets().Item(i);
            if (!mi::IsTavrinWorksheet(&ws)) continue;
            const long kind = mi::GetWorksheetType(&ws);
            // Zero stands for a kind that cannot be imported. Kinds 4 and 5 get picture 2, kinds
            // 1, 2, 3, 6 and 11 get picture 1, and any other, say 7, stays at 0 and is left out of
            // the list.
            int picture = 0;
            if (kind == 5 || kind == 4) picture = 2;
            if (kind == 1 || kind == 2 || kind == 3 || kind == 6 || kind == 11) picture = 1;
            if (picture == 0) continue;
            const QSignalBlocker quiet(dd_WorksheetNames);
            dd_WorksheetNames->Add({}, {}, QString::fromStdString(ws.GetName()), picture);
            ++added;
        }
        if (added > 0) {
            {
                const QSignalBlocker quiet(dd_WorksheetNames);
                dd_WorksheetNames->SelectedItem(1);
            }
            // Called directly because the selection was made with signals blocked. It loads the
            // first worksheet into the grid.
            dd_WorksheetNames_Click();
        }
    });
}

void frm_Import::dd_WorksheetNames_Click() {
    qelcommon::Trapped(HandOver, "frm_Import.dd_WorksheetNames_Click", [&] {
        // A newly chosen worksheet opens as a flat list. The two buttons act as a pair, so both
        // are set, and they have to agree with the AddItems call below because but_Import_Click
        // reads the layout from them.
        tb_ItemsIndent->Value(1, g::tbrPressed);
        tb_ItemsIndent->Value(2, g::tbrUnpressed);
        tb_Relationship->hide();
        cb_Append->hide();
        AddItems();
        lb_RowImportTo->show();
        dd_RowImportTo->show();
    });
}

// Looks up workbook and worksheet by the names now shown in the combo boxes, so the result follows
// the current choice. The two members are only pointers to objects the application holds; nothing
// here frees them.
qelxl::Worksheet* frm_Import::Source() {
    sourceBook_ = &App().Workbooks().Item(dd_Workbook->currentText().toStdString());
    sourceSheet_ = &sourceBook_->Worksheets().Item(dd_WorksheetNames->Text().toStdString());
    return sourceSheet_;
}

// Tells the user once why a worksheet cannot be listed, and gives false each time. told_ keeps the
// last sheet complained about, so switching the same sheet between flat and grouped stays quiet.
// After a message about a second sheet, going back to the first one brings its message again.
bool frm_Import::Listable(qelxl::Worksheet& source) {
    const std::string said = qelcommon::BlockDisagreement(source);
    if (said.empty()) return true;
    if (told_ != &source)
        qel::MsgBox(said, qel::vbOKOnly | qel::vbExclamation, qelcommon::kBlockDisagreementTitle);
    told_ = &source;
    return false;
}

// Writes the rows into the grid in a form that Rows() can read back. In check and mark a negative
// number means no icon.
void frm_Import::Fill(const std::vector<forms::ImportRow>& rows) {
    const int check = sGrid1->ColumnIndex("Check"), type = sGrid1->ColumnIndex("Type"),
              description = sGrid1->ColumnIndex("Description"), parent = sGrid1->ColumnIndex("Parent");
    const int oneLine = g::DT_SINGLELINE | g::DT_WORD_ELLIPSIS;
    for (const forms::ImportRow& r : rows) {
        const int row = sGrid1->AddRow();
        // A row without a tick icon cannot be chosen: toggling, Select All and Select None all
        // pass over a cell that holds neither tick icon.
        if (r.check >= 0) sGrid1->CellDetails(row, check, std::nullopt, oneLine, r.check);
        // Only CellDetails takes an indent. It is stored with the cell, and Rows() needs it to
        // tell an item under a heading from the heading.
        if (r.indent == forms::kUnderHeading)
            sGrid1->CellDetails(row, description, QString::fromStdString(r.text), oneLine, -1, -1, -1,
                                std::nullopt, forms::kUnderHeading);
        else
            sGrid1->CellText(row, description, QString::fromStdString(r.text));
        // Both branches put r.type into the cell as its icon, which is what the Rows and Columns
        // filters search for.
        if (r.indent == forms::kUnderHeading || r.mark >= 0)
            sGrid1->CellIcon(row, type, r.type);
        else
            sGrid1->CellDetails(row, type, std::nullopt, oneLine, r.type);
        if (!r.parent.empty()) sGrid1->CellText(row, parent, QString::fromStdString(r.parent));
        // Has to follow the description, because CellDetails above passes -1 for this cell's icon.
        // The mark is what the relationship filters look at.
        if (r.mark >= 0) sGrid1->CellIcon(row, description, r.mark);
    }
}

void frm_Import::AddItems() {
    qelcommon::Trapped(HandOver, "frm_Import.AddItems", [&] {
        qelxl::Worksheet& source = *Source();
        // Cleared before the check, so that a worksheet which cannot be listed leaves an empty
        // grid and not the items of the previous one. Import then stops at its test for rows.
        sGrid1->Clear();
        if (!Listable(source)) return;
        // Painting is off while the rows go in and on again after the captions are set, so the
        // grid is drawn once and not row by row.
        sGrid1->Redraw(false);
        tb_Relationship->hide();
        cb_Append->hide();
        forms::ListLook look;
        const std::vector<forms::ImportRow> rows = forms::FlatItems(source, look);
        Fill(rows);
        // FlatItems fills look along with the rows. An empty caption leaves the button's text as
        // it was.
        if (!look.rowCaption.empty()) tb_RowColFilter->Caption(1, QString::fromStdString(look.rowCaption));
        if (!look.columnCaption.empty())
            tb_RowColFilter->Caption(2, QString::fromStdString(look.columnCaption));
        tb_RowColFilter->ButtonVisible(2, look.columnButton);
        sGrid1->Redraw(true);
    });
}

// The grouped counterpart of AddItems, with the same order of steps: find the sheet, clear, check,
// then fill with painting off.
void frm_Import::AddItemsIndentReverse() {
    qelcommon::Trapped(HandOver, "frm_Import.AddItemsIndentReverse", [&] {
        qelxl::Worksheet& source = *Source();
        sGrid1->Clear();
        if (!Listable(source)) return;
        sGrid1->Redraw(false);
        // Hidden first and shown again only if this sheet has relationships, so that nothing is
        // left over from the sheet before.
        tb_Relationship->hide();
        forms::ListLook look;
        const std::vector<forms::ImportRow> rows = forms::GroupedItems(source, look);
        Fill(rows);
        if (!look.rowCaption.empty()) tb_RowColFilter->Caption(1, QString::fromStdString(look.rowCaption));
        if (look.relationships) {
            tb_Relationship->show();
            // Buttons count from 1 and letters from 0, hence i - 1. The buttons are pressed again
            // because the rows just added are all showing.
            for (int i = 1; i <= 3; ++i) {
                tb_Relationship->Image(i, look.letters[static_cast<size_t>(i - 1)]);
                tb_Relationship->Value(i, g::tbrPressed);
            }
            cb_Append->show();
        }
        sGrid1->Redraw(true);
    });
}

void frm_Import::tb_ItemsIndent_ButtonClick(int index) {
    qelcommon::Trapped(HandOver, "frm_Import.tb_ItemsIndent_ButtonClick", [&] {
        const BusyCursor busy;
        if (index == 1 || index == 2) {
            tb_ItemsIndent->Value(index, g::tbrPressed);
            // 3 - index is the other button of the pair: 1 gives 2 and 2 gives 1. Setting both
            // also presses the active button again when it is clicked a second time.
            tb_ItemsIndent->Value(3 - index, g::tbrUnpressed);
            // Either call reads the worksheet anew and refills the grid, so ticks set by hand are
            // lost when the layout changes.
            if (index == 1)
                AddItems();
            else
                AddItemsIndentReverse();
        }
    });
}

// Shows or hides the rows whose icon in the given column is one of those listed. Other rows keep
// their state, so a row that two filters match follows the one clicked last.
void frm_Import::ShowByIcon(const char* column, std::initializer_list<int> icons, bool shown) {
    const BusyCursor busy;
    sGrid1->Redraw(false);
    const int c = sGrid1->ColumnIndex(column);
    for (int r = 1; r <= sGrid1->Rows(); ++r) {
        const int i = sGrid1->CellIcon(r, c);
        if (std::find(icons.begin(), icons.end(), i) != icons.end()) sGrid1->RowVisible(r, shown);
    }
    sGrid1->Redraw(true);
}

void frm_Import::tb_RowColFilter_ButtonClick(int index) {
    qelcommon::Trapped(HandOver, "frm_Import.tb_RowColFilter_ButtonClick", [&] {
        const bool pressed = tb_RowColFilter->Value(index) == g::tbrPressed;
        if (index == 1) ShowByIcon("Type", {ic::RowItem}, pressed);
        if (index == 2) ShowByIcon("Type", {ic::ColumnItem}, pressed);
    });
}

void frm_Import::tb_Relationship_ButtonClick(int index) {
    qelcommon::Trapped(HandOver, "frm_Import.tb_Relationship_ButtonClick", [&] {
        const bool pressed = tb_Relationship->Value(index) == g::tbrPressed;
        // Each button serves two letters, since its picture depends on the sheet: H or B, M or S,
        // L or W. Rows without a mark, such as headings, match none of the letters and stay as
        // they are.
        if (index == 1) ShowByIcon("Description", {ic::H, ic::B}, pressed);
        if (index == 2) ShowByIcon("Description", {ic::M, ic::S}, pressed);
        if (index == 3) ShowByIcon("Description", {ic::L, ic::W}, pressed);
        if (index == 4) ShowByIcon("Description", {ic::Other}, pressed);
    });
}

// Turns the tick of the selected row over. It does nothing in an empty grid, without a selected
// column, or on a row without a tick box.
void frm_Import::toggleSelectedCheck() {
    if (sGrid1->Rows() == 0 || sGrid1->SelectedCol() == 0) return;
    const int row = sGrid1->SelectedRow();
    // Read once, before either test. Reading the icon again for the second test would untick the
    // box that the first had just ticked.
    const int check = sGrid1->CellIcon(row, "Check");
    if (check == ic::Ticked) sGrid1->CellIcon(row, "Check", ic::Unticked);
    if (check == ic::Unticked) sGrid1->CellIcon(row, "Check", ic::Ticked);
}

void frm_Import::sGrid1_MouseUp() {
    qelcommon::Trapped(HandOver, "frm_Import.sGrid1_MouseUp", [&] { toggleSelectedCheck(); });
}

void frm_Import::sGrid1_KeyDown(int key, int shift) {
    qelcommon::Trapped(HandOver, "frm_Import.sGrid1_KeyDown", [&] {
        // Space with a modifier key held down is left alone.
        if (key == Qt::Key_Space && shift == 0) toggleSelectedCheck();
    });
}

void frm_Import::sGrid1_SelectionChange(int row, int col) {
    qelcommon::Trapped(HandOver, "frm_Import.sGrid1_SelectionChange", [&] {
        if (sGrid1->Rows() > 0 && (col == 1 || col == 2)) sGrid1->CellSelected(row, 3, true);
    });
}

void frm_Import::but_All_Click() {
    qelcommon::Trapped(HandOver, "frm_Import.but_All_Click", [&] {
        for (int r = 1; r <= sGrid1->Rows(); ++r) {
            const int check = sGrid1->CellIcon(r, "Check");
            // Ticks the visible rows and unticks the hidden ones, so the filters decide what
            // Select All means. With Columns released, the row items get ticked and any tick on a
            // hidden column item is removed.
            if (check == ic::Ticked || check == ic::Unticked)
                sGrid1->CellIcon(r, "Check", sGrid1->RowVisible(r) ? ic::Ticked : ic::Unticked);
        }
    });
}

void frm_Import::but_None_Click() {
    qelcommon::Trapped(HandOver, "frm_Import.but_None_Click", [&] {
        for (int r = 1; r <= sGrid1->Rows(); ++r) {
            const int check = sGrid1->CellIcon(r, "Check");
            // Visibility does not matter here: hidden rows lose their tick as well.
            if (check == ic::Ticked || check == ic::Unticked) sGrid1->CellIcon(r, "Check", ic::Unticked);
        }
    });
}

// The reverse of Fill: rebuilds the rows from the cells, in the order of the grid. Hidden rows are
// included, so a row ticked before a filter hid it still goes to the import as ticked.
std::vector<forms::ImportRow> frm_Import::Rows() const {
    std::vector<forms::ImportRow> rows;
    const int check = sGrid1->ColumnIndex("Check"), type = sGrid1->ColumnIndex("Type"),
              description = sGrid1->ColumnIndex("Description"), parent = sGrid1->ColumnIndex("Parent");
    for (int r = 1; r <= sGrid1->Rows(); ++r) {
        forms::ImportRow row;
        row.check = sGrid1->CellIcon(r, check);
        row.type = sGrid1->CellIcon(r, type);
        row.text = sGrid1->CellText(r, description).toStdString();
        row.mark = sGrid1->CellIcon(r, description);
        row.indent = sGrid1->CellIndent(r, description);
        row.parent = sGrid1->CellText(r, parent).toStdString();
        rows.push_back(std::move(row));
    }
    return rows;
}

void frm_Import::but_Import_Click() {
    qelcommon::Trapped(HandOver, "frm_Import.but_Import_Click", [&] {
        if (sGrid1->Rows() == 0) return;
        // GatherLists has to know which layout the rows come from, and the pressed button is the
        // record of that.
        const bool flat = tb_ItemsIndent->Value(1) == g::tbrPressed;
        // The box keeps its tick while hidden. Testing that it is on offer stops a tick made for a
        // grouped list from counting in a flat one.
        const bool append = !cb_Append->isHidden() && cb_Append->isChecked();
        const forms::ImportLists lists = forms::GatherLists(Rows(), flat, append);
        // Nothing gathered means that nothing was ticked. The dialog stays open so that the user
        // can choose.
        if (lists.rows.empty() && lists.columns.empty()) {
            qel::MsgBox("No items were selected for Import.", qel::vbInformation, "Tavrin Warning");
            return;
        }
        qelxl::Worksheet& ws = Sheet();
        // The column is worked out from the name now selected, separately for row items and column
        // items.
        const long rowColumn = forms::DestinationColumn(ws, dd_RowImportTo->currentText().toStdString());
        const long columnColumn = forms::DestinationColumn(ws, dd_ColImportTo->currentText().toStdString());
        // The row limit refuses the insertion with its own message; the dialog stays open.
        if (forms::ImportItems(ws, lists, rowColumn, columnColumn) == 0) return;
        accept();
    });
}

void frm_Import::but_Close_Click() {
    qelcommon::Trapped(HandOver, "frm_Import.but_Close_Click", [&] { reject(); });
}

void frm_Import::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // An error in moving the widgets is passed over, so that resizing the dialog goes on
    // regardless.
    qel::ResumeNext([&] { Resizer.FormResize(); });
}

} // namespace qelFMEA
