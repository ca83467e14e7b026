/*
 * Lets the user pick a kind of worksheet from tabs, give it a name and row and column counts, and
 * then has it made. Build creates the controls and connects them; Form_Load reads the catalogue
 * and selects a tab. Selecting a tab refills items_ and the list and picks the first kind, whose
 * click sets the description, labels and proposed name. Each count box and its arrows update one
 * another, with countFromText_ marking changes that started in the text. OK gathers everything
 * into a request, hides the dialog and passes the request to m_NewWorksheet.
 */
#include "qelTavrin3/frm_New.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/State.h"

#include "qfd_gui.h"

#include "common/EntryTrap.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/image_list.h"
#include "qel/gui/keyboard.h"
#include "qel/gui/list_view.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/toolbar.h"
#include "qel/gui/up_down.h"
#include "qel/msgbox.h"

#include <QCheckBox>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <algorithm>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using namespace qel::gui;
namespace nw = m_NewWorksheet;

namespace {

// Positions are given in twips, as the dialog was drawn.
QRect Twips(int left, int top, int width, int height) {
    // Fifteen twips to the pixel, remainder dropped: the dialog's 9090 by 5430 becomes 606 by 362.
    return {left / 15, top / 15, width / 15, height / 15};
}

// The order here carries no meaning; a picture's place in an image list comes from the loops in
// Build.
enum class Picture { Qfd, Matrix, Triz, Affinity, Template, Fmea, Ahp, IconView, ListView, None };

// The kinds' pictures, drawn here at any size.
QPixmap Draw(Picture what, int side) {
    QPixmap p(side, side);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Shapes are given on a grid of 16 units and scaled to the size asked for. At 32 pixels the
    // factor is 2, so a box of 10 by 8 covers 20 by 16 pixels and the pen of 0.8 is 1.6 wide.
    const double s = side / 16.0;
    g.scale(s, s);
    g.setPen(QPen(QColor(40, 40, 40), 0.8));
    switch (what) {
    case Picture::Qfd:
    case Picture::Template: {
        QPainterPath roof;
        roof.moveTo(2, 6);
        roof.lineTo(8, 1);
        roof.lineTo(14, 6);
        roof.closeSubpath();
        g.setBrush(QColor(200, 60, 50));
        g.drawPath(roof);
        g.setBrush(QColor(250, 240, 200));
        g.drawRect(QRectF(3, 6, 10, 8));
        g.drawLine(QPointF(3, 10), QPointF(13, 10));
        g.drawLine(QPointF(8, 6), QPointF(8, 14));
        // Template is the Qfd picture with a yellow disc laid over its lower right corner, so it
        // has to be drawn last.
        if (what == Picture::Template) {
            g.setBrush(QColor(250, 200, 0));
            g.drawEllipse(QPointF(12.5, 12.5), 3, 3);
        }
        break;
    }
    case Picture::Matrix:
        g.setBrush(Qt::white);
        g.drawRect(QRectF(1.5, 2.5, 13, 11));
        // Two lines each way divide the box into nine cells; the blue square lies in the middle
        // one, between x 5.5 and 10 and y 6 and 10.
        for (double x : {5.5, 10.0})
            g.drawLine(QPointF(x, 2.5), QPointF(x, 13.5));
        for (double y : {6.0, 10.0})
            g.drawLine(QPointF(1.5, y), QPointF(14.5, y));
        g.setBrush(QColor(60, 120, 210));
        g.drawRect(QRectF(6, 6.5, 3.5, 3));
        break;
    case Picture::Triz:
        g.setBrush(QColor(255, 225, 60));
        g.drawEllipse(QPointF(8, 6.5), 4.5, 4.5);
        g.setBrush(QColor(150, 150, 150));
        g.drawRect(QRectF(6, 11, 4, 3.5));
        break;
    case Picture::Affinity:
        g.setBrush(QColor(255, 240, 120));
        g.drawRect(QRectF(1.5, 1.5, 7, 6));
        g.setBrush(QColor(150, 220, 250));
        g.drawRect(QRectF(7.5, 4.5, 7, 6));
        g.setBrush(QColor(180, 240, 160));
        g.drawRect(QRectF(3.5, 8.5, 7, 6));
        break;
    case Picture::Fmea: {
        QPainterPath warn;
        warn.moveTo(8, 1.5);
        warn.lineTo(15, 14.5);
        warn.lineTo(1, 14.5);
        warn.closeSubpath();
        g.setBrush(QColor(250, 190, 40));
        g.drawPath(warn);
        // The thicker pen is for the exclamation mark only, so it is set after the triangle has
        // been drawn.
        g.setPen(QPen(Qt::black, 1.6));
        g.drawLine(QPointF(8, 6), QPointF(8, 10.5));
        g.drawPoint(QPointF(8, 12.8));
        break;
    }
    case Picture::Ahp:
        g.setBrush(QColor(60, 150, 90));
        g.drawRect(QRectF(2, 9, 3, 5.5));
        g.drawRect(QRectF(6.5, 4, 3, 10.5));
        g.drawRect(QRectF(11, 7, 3, 7.5));
        break;
    case Picture::IconView:
        g.setBrush(QColor(90, 130, 200));
        for (double x : {2.0, 9.0})
            for (double y : {2.0, 9.0})
                g.drawRect(QRectF(x, y, 5, 5));
        break;
    case Picture::ListView:
        g.setBrush(QColor(90, 130, 200));
        for (double y : {2.5, 7.0, 11.5}) {
            g.drawRect(QRectF(1.5, y, 2.5, 2.5));
            // Half of the 2.5 unit square above, so the line meets its bullet at mid-height.
            g.drawLine(QPointF(6, y + 1.25), QPointF(14.5, y + 1.25));
        }
        break;
    // Stays fully transparent; Build uses it to fill a place in an image list.
    case Picture::None:
        break;
    }
    return p;
}

} // namespace

// Form_Load comes last because it selects a tab, and the handlers which that sets off use the
// controls, image lists and connections made in Build.
frm_New::frm_New(QWidget* parent) : QDialog(parent) {
    Build();
    m_QFD::gui::UseTahoma(*this);
    Form_Load();
}

frm_New::~frm_New() {
    // A count box that has the focus loses it as the dialog is taken apart:
    // its handlers must not run on what is left of the dialog.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void frm_New::Build() {
    setObjectName("frm_New");
    setWindowTitle("New Tavrin Worksheet");
    setFixedSize(Twips(0, 0, 9090, 5430).size());

    ImageList1 = Named(new qelImgList(this), "ImageList1");
    ImageList1->SetImageSize(32, 32);
    // The order matters: each kind carries its icon as a number into this list. Removing an entry,
    // even the empty one, would shift the pictures of the kinds after it.
    for (Picture p : {Picture::Qfd, Picture::Matrix, Picture::Triz, Picture::Affinity, Picture::Template,
                      Picture::None, Picture::Fmea, Picture::Ahp})
        ImageList1->Add(Draw(p, 32));
    ImageList2 = Named(new qelImgList(this), "ImageList2");
    // The two view pictures come first because the toolbar buttons ask for pictures 0 and 1. The
    // kinds follow, so their small icons have other numbers than their large ones.
    for (Picture p : {Picture::IconView, Picture::ListView, Picture::Qfd, Picture::Matrix, Picture::Triz,
                      Picture::Affinity, Picture::None, Picture::None, Picture::Fmea, Picture::Ahp})
        ImageList2->Add(Draw(p, 16));

    qelTabControl1 = Named(new qelTabControl(this), "qelTabControl1");
    qelTabControl1->setGeometry(Twips(120, 120, 8895, 5175));
    qelTabControl1->AllowReorder(false);
    // The selected tab's caption is bold.
    qelTabControl1->tabBar()->setStyleSheet("QTabBar::tab:selected { font-weight: bold; }");
    // The panels are children of the tab control, not of a single page, so one set of controls
    // serves all tabs and a tab change only replaces the contents.
    pb_Templates = Named(new PictureBox(qelTabControl1), "pb_Templates");
    pb_Templates->setGeometry(Twips(120, 480, 5895, 2895));
    lv_WSTypes = Named(new qelListView(pb_Templates), "lv_WSTypes");
    lv_WSTypes->setGeometry(Twips(0, 0, 5895, 2895));
    pb_Description = Named(new PictureBox(qelTabControl1), "pb_Description");
    pb_Description->setGeometry(Twips(6120, 360, 2655, 3135));
    Toolbar1 = Named(new qelToolbar(pb_Description), "Toolbar1");
    Toolbar1->setGeometry(Twips(120, 120, 735, 390));
    Toolbar1->ImageList(ImageList2);
    // The last argument is the picture number, counted from 0, while the buttons themselves are
    // addressed from 1: Icons is 1 and List is 2 in ToolTipText, Value and ButtonClick.
    Toolbar1->Add("Icons", {}, tbrCheck, 0);
    Toolbar1->Add("List", {}, tbrCheck, 1);
    Toolbar1->ToolTipText(1, "Large Icons");
    Toolbar1->ToolTipText(2, "List");
    qelFrame_Description =
        Named(new qelFrameControl(" Description ", pb_Description), "qelFrame_Description");
    qelFrame_Description->setGeometry(Twips(0, 600, 2655, 2415));
    lb_Description = Named(new QLabel(qelFrame_Description), "lb_Description");
    // Below the frame's caption line, which this style draws inside the frame.
    lb_Description->setGeometry(Twips(120, 360, 2415, 1935));
    lb_Description->setWordWrap(true);
    lb_Description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pb_Optional = Named(new PictureBox(qelTabControl1), "pb_Optional");
    pb_Optional->setGeometry(Twips(120, 3360, 6015, 1575));
    qelFrame_Optional = Named(new qelFrameControl(" Optional ", pb_Optional), "qelFrame_Optional");
    qelFrame_Optional->setGeometry(Twips(0, 120, 6015, 1455));
    lb_WorksheetName = Named(new QLabel("Worksheet Name:", qelFrame_Optional), "lb_WorksheetName");
    lb_WorksheetName->setGeometry(Twips(240, 360, 1695, 255));
    tb_WorksheetName = Named(new QLineEdit(qelFrame_Optional), "tb_WorksheetName");
    tb_WorksheetName->setGeometry(Twips(240, 600, 3615, 315));
    tb_WorksheetName->setMaxLength(30);
    tb_WorksheetName->setToolTip("Enter name for worksheet.");
    cb_NewWorkbook = Named(new QCheckBox("New Workbook", qelFrame_Optional), "cb_NewWorkbook");
    cb_NewWorkbook->setGeometry(Twips(240, 1020, 1830, 255));
    cb_NewWorkbook->setToolTip("Check to create selected worksheet in a new workbook.");
    cb_Overwrite = Named(new QCheckBox("Overwrite", qelFrame_Optional), "cb_Overwrite");
    cb_Overwrite->setGeometry(Twips(2280, 1020, 1095, 255));
    // Wide enough for its caption in the font this system draws.
    cb_Overwrite->resize(std::max(cb_Overwrite->width(), cb_Overwrite->sizeHint().width()),
                         cb_Overwrite->height());
    cb_Overwrite->setToolTip("Check to overwrite existing worksheet with same name (cannot be undone).");
    // The last three parameters are references to members, so the lambda creates the controls and
    // stores them too. The label sits 4 pixels below the top of the box, and the arrows start at
    // 5640 twips, just where the box ends (5160 + 480).
    auto countRow = [this](const char* label, const char* box, const char* upDown, int top, QLabel*& l,
                           QLineEdit*& t, UpDown*& u) {
        l = Named(new QLabel(qelFrame_Optional), label);
        l->setGeometry(Twips(4200, top + 60, 855, 255));
        t = Named(new QLineEdit(qelFrame_Optional), box);
        t->setGeometry(Twips(5160, top, 480, 315));
        t->setMaxLength(3);
        u = Named(new UpDown(qelFrame_Optional), upDown);
        u->setGeometry(Twips(5640, top, 255, 315));
        u->BuddyControl(t);
    };
    countRow("lb_Rows", "tb_Rows", "sp_Rows", 480, lb_Rows, tb_Rows, sp_Rows);
    countRow("lb_Columns", "tb_Columns", "sp_Columns", 840, lb_Columns, tb_Columns, sp_Columns);
    but_OK = Named(new QPushButton("OK", this), "but_OK");
    but_OK->setGeometry(Twips(7200, 3960, 1335, 375));
    but_OK->setDefault(true);
    but_Cancel = Named(new QPushButton("Cancel", this), "but_Cancel");
    but_Cancel->setGeometry(Twips(7200, 4440, 1335, 375));
    // The pages lie over the tab control's area; the buttons over the pages.
    but_OK->raise();
    but_Cancel->raise();

    connect(qelTabControl1, &qelTabControl::TabSelected, this, &frm_New::qelTabControl1_TabSelected);
    connect(qelTabControl1, &qelTabControl::Ready, this, [this] {
        pb_Description->setVisible(true);
        pb_Templates->setVisible(true);
        pb_Optional->setVisible(true);
    });
    // The place sent with the signal is dropped; the handler asks the list for its selection, so
    // it can also be called directly.
    connect(lv_WSTypes, &qelListView::ItemClick, this, [this](int) { lv_WSTypes_Click(); });
    connect(lv_WSTypes, &qelListView::DblClick, this, &frm_New::lv_WSTypes_DblClick);
    connect(but_OK, &QPushButton::clicked, this, &frm_New::but_OK_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_New::but_Cancel_Click);
    // textChanged follows setText as well as typing, so box and arrows can set each other off. The
    // exchange settles because setting a box to the text it already holds raises nothing.
    connect(tb_Rows, &QLineEdit::textChanged, this, &frm_New::tb_Rows_Change);
    connect(tb_Columns, &QLineEdit::textChanged, this, &frm_New::tb_Columns_Change);
    // Comes when the box loses the focus or Enter is pressed. The range is enforced only then, so
    // a half-typed number is not corrected under the user's hands.
    connect(tb_Rows, &QLineEdit::editingFinished, this, &frm_New::tb_Rows_LostFocus);
    connect(tb_Columns, &QLineEdit::editingFinished, this, &frm_New::tb_Columns_LostFocus);
    connect(sp_Rows, &UpDown::Change, this, &frm_New::sp_Rows_Change);
    connect(sp_Columns, &UpDown::Change, this, &frm_New::sp_Columns_Change);
    connect(tb_WorksheetName, &QLineEdit::textChanged, this, &frm_New::tb_WorksheetName_Change);
    // clicked, unlike toggled, does not follow setChecked; setModel therefore uses click to have
    // the handler run.
    connect(cb_NewWorkbook, &QCheckBox::clicked, this, &frm_New::cb_NewWorkbook_Click);
    connect(Toolbar1, &qelToolbar::ButtonClick, this, &frm_New::Toolbar1_ButtonClick);
    // The filter sees key presses, which is how a name typed by the user is told from one set by
    // the code; textChanged comes for both.
    tb_WorksheetName->installEventFilter(this);

    auto* focus = new m_QFD::gui::FocusWatch(this, [this](QWidget* w) {
        // The list view's inner widget takes the focus, so that is the one compared here and
        // watched below.
        if (w == static_cast<QWidget*>(lv_WSTypes->widget()))
            Highlight(true, false);
        else if (w == but_OK || w == but_Cancel)
            Highlight(false, false);
        else
            Highlight(false, true);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{
             static_cast<QWidget*>(lv_WSTypes->widget()), tb_WorksheetName, tb_Rows, tb_Columns, sp_Rows,
             sp_Columns, cb_NewWorkbook, cb_Overwrite, but_OK, but_Cancel})
        focus->Watch(w);
}

// The frames' highlight follows the part in use: the kinds go with the description, the name and
// counts with the optional frame, and the buttons with neither.
void frm_New::Highlight(bool description, bool optional) {
    qelFrame_Description->Focus(description);
    qelFrame_Optional->Focus(optional);
}

void frm_New::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_New.Form_Load", [&] {
        // Read before a tab is selected, since both the list of kinds and their descriptions are
        // taken from it.
        catalogue_ = nw::ReadCatalogue();
        Toolbar1->Value(1, tbrPressed);
        lv_WSTypes->Icons(ImageList1);
        lv_WSTypes->SmallIcons(ImageList2);
        cb_Overwrite->setEnabled(false);
        nameTyped_ = false;
        // The limits are set before the boxes get their first text, because that text passes
        // through CountChange and sets the arrows' value.
        for (UpDown* u : {sp_Rows, sp_Columns}) {
            u->Min(static_cast<int>(nw::kMinCount));
            u->Max(static_cast<int>(nw::kMaxCount));
        }
        // Off until a kind is chosen. This must stay ahead of the tab selection below, which ends
        // in lv_WSTypes_Click and switches it on.
        but_OK->setEnabled(false);
        tb_Rows->setText("1");
        tb_Columns->setText("1");
        int number = 0;
        for (const nw::Tab& t : nw::Tabs())
            qelTabControl1->Add(t.key, std::nullopt, t.caption, ++number);
        // This is what fills the list, through qelTabControl1_TabSelected, so the catalogue, icons
        // and counts have to be ready by now.
        qelTabControl1->Item("QFD").Selected(true);
        pb_Templates->setVisible(true);
        pb_Description->setVisible(true);
        // The dialog opens with the focus on the kinds.
        lv_WSTypes->widget()->setFocus();
    });
}

void frm_New::qelTabControl1_TabSelected(qelTab* tab) {
    qelcommon::Trapped(HandOver, "frm_New.qelTabControl1_TabSelected", [&] {
        if (!tab) return;
        // The list is filled from items_ in the same order, one entry for each. Chosen, Items and
        // setModel depend on that match, so the two must change together.
        items_ = nw::TabItems(tab->Key().toStdString(), catalogue_);
        lv_WSTypes->Clear();
        for (const nw::KindItem& i : items_)
            lv_WSTypes->Add(QString::fromStdString(i.key), QString::fromStdString(i.text), i.icon,
                            i.smallIcon);
        pb_Description->setVisible(true);
        pb_Templates->setVisible(true);
        pb_Optional->setVisible(true);
        Highlight(true, false);
        lb_Description->clear();
        if (lv_WSTypes->Count() > 0) {
            // Places in the list count from 1. The click handler is called directly so that the
            // first kind's description, name and counts are set without waiting for the user.
            lv_WSTypes->SelectedItem(1);
            lv_WSTypes_Click();
        }
    });
}

// Turns the list's place, counted from 1, into an index: place 3 gives items_[2]. With nothing
// selected, or a place beyond items_, an empty item comes back instead.
nw::KindItem frm_New::Chosen() const {
    const int k = lv_WSTypes->SelectedItem();
    if (k < 1 || k > static_cast<int>(items_.size())) return {};
    return items_[static_cast<size_t>(k - 1)];
}

void frm_New::lv_WSTypes_Click() {
    qelcommon::Trapped(HandOver, "frm_New.lv_WSTypes_Click", [&] {
        const int chosen = lv_WSTypes->SelectedItem();
        if (chosen < 1) return;
        const nw::KindItem item = Chosen();
        // A kind without a presentation leaves description, labels and visibility as they were;
        // the name and the OK button are still set below.
        if (const std::optional<nw::Presentation> p = nw::PresentationOf(item, catalogue_)) {
            lb_Description->setText(QString::fromStdString(p->description));
            // A null label means that the present wording stays.
            if (p->rowsLabel) lb_Rows->setText(p->rowsLabel);
            if (p->columnsLabel) lb_Columns->setText(p->columnsLabel);
            // Label, box and arrows appear and vanish together. A hidden box keeps its text, and
            // but_OK_Click reads it all the same.
            for (QWidget* w : std::initializer_list<QWidget*>{lb_Rows, tb_Rows, sp_Rows})
                w->setVisible(p->rowsShown);
            for (QWidget* w : std::initializer_list<QWidget*>{lb_Columns, tb_Columns, sp_Columns})
                w->setVisible(p->columnsShown);
            if (p->rowsShown) tb_Rows->setToolTip(QString::fromStdString(p->rowsTip));
            if (p->columnsShown) tb_Columns->setToolTip(QString::fromStdString(p->columnsTip));
            helpContext_ = p->helpContext;
            setProperty("HelpContextID", static_cast<qlonglong>(helpContext_));
        }
        // Until the user has typed, each kind proposes its own text as the name; afterwards the
        // typed name is the base and survives a change of kind. Setting the text also runs
        // tb_WorksheetName_Change, which updates Overwrite.
        const std::string base = nameTyped_ ? tb_WorksheetName->text().toStdString() : item.text;
        tb_WorksheetName->setText(QString::fromStdString(m_Interface::GetUniqueWorksheetName(base)));
        // The mark is first taken from every entry, so that only the chosen one carries it.
        for (int k = 1; k <= lv_WSTypes->Count(); ++k)
            lv_WSTypes->Ghosted(k, false);
        lv_WSTypes->Ghosted(chosen, true);
        but_OK->setEnabled(true);
        // The kind's captions take access keys again.
        if (isVisible()) qel::gui::DialogKeys(*this);
    });
}

void frm_New::lv_WSTypes_DblClick() {
    but_OK_Click();
}

// Runs on every change of a count box. The entry read from the text has three outcomes: not a
// number, a text that should replace what is there, or a text to keep with only the arrows moved.
void frm_New::CountChange(QLineEdit* box, UpDown* upDown) {
    const nw::CountEntry entry = nw::ReadCount(box->text().toStdString());
    if (entry.notANumber) {
        qel::MsgBox("Please enter a number.", qel::vbExclamation, "Tavrin Warning");
        // Setting "0" comes back through textChanged, so an inner call deals with the zero before
        // this one goes on. Selecting it lets the next key replace it.
        box->setText("0");
        box->selectAll();
        return;
    }
    if (entry.text) {
        upDown->Value(static_cast<int>(entry.upDown));
        // The comparison matters because setText puts the cursor at the end and drops the undo
        // history even when the text is the same.
        if (box->text().toStdString() != *entry.text) box->setText(QString::fromStdString(*entry.text));
        return;
    }
    // The box keeps what was typed ("2.5"); the arrows go on from the rounded value.
    countFromText_ = true;
    upDown->Value(static_cast<int>(entry.upDown));
    // While the flag was up, sp_Rows_Change and sp_Columns_Change left the boxes alone. It has to
    // be down again before the next arrow click, or the new value would not reach the box.
    countFromText_ = false;
}

// Brings a finished entry into the arrows' range and sets both box and arrows to the limit. The
// comparison uses the unrounded number, so "2.5" stays as typed when it lies inside; a text that
// is no number is left alone.
void frm_New::CountLostFocus(QLineEdit* box, UpDown* upDown) {
    const std::optional<double> number = qel::ParseNumber(box->text().toStdString());
    if (!number) return;
    if (*number < upDown->Min()) {
        box->setText(QString::number(upDown->Min()));
        upDown->Value(upDown->Min());
    } else if (*number > upDown->Max()) {
        box->setText(QString::number(upDown->Max()));
        upDown->Value(upDown->Max());
    }
}

// Runs for typing and also for texts set by the arrows, Form_Load and setModel.
void frm_New::tb_Rows_Change() {
    qelcommon::Trapped(HandOver, "frm_New.tb_Rows_Change", [&] { CountChange(tb_Rows, sp_Rows); });
}

void frm_New::tb_Columns_Change() {
    qelcommon::Trapped(HandOver, "frm_New.tb_Columns_Change", [&] { CountChange(tb_Columns, sp_Columns); });
}

void frm_New::tb_Rows_LostFocus() {
    qelcommon::Trapped(HandOver, "frm_New.tb_Rows_LostFocus", [&] { CountLostFocus(tb_Rows, sp_Rows); });
}

void frm_New::tb_Columns_LostFocus() {
    qelcommon::Trapped(HandOver, "frm_New.tb_Columns_LostFocus",
                       [&] { CountLostFocus(tb_Columns, sp_Columns); });
}

void frm_New::sp_Rows_Change() {
    // The box is written only when the change began at the arrows; otherwise a typed "2.5" would
    // be overwritten by its rounded value.
    if (!countFromText_) tb_Rows->setText(QString::number(sp_Rows->Value()));
    Highlight(false, true);
}

void frm_New::sp_Columns_Change() {
    if (!countFromText_) tb_Columns->setText(QString::number(sp_Columns->Value()));
    Highlight(false, true);
}

bool frm_New::eventFilter(QObject* watched, QEvent* event) {
    // The key is only noted. The event goes on to the base class and then to the box, so typing
    // works as usual.
    if (watched == tb_WorksheetName && event->type() == QEvent::KeyPress) tb_WorksheetName_KeyPress();
    return QDialog::eventFilter(watched, event);
}

void frm_New::tb_WorksheetName_KeyPress() {
    // Only Form_Load clears this, so one key press keeps the user's name for as long as the dialog
    // lives.
    nameTyped_ = true;
}

void frm_New::tb_WorksheetName_Change() {
    qelcommon::Trapped(HandOver, "frm_New.tb_WorksheetName_Change", [&] {
        // Overwriting makes sense only for a name already in use. Disabling the box does not
        // remove a tick, which is why but_OK_Click checks both.
        cb_Overwrite->setEnabled(!m_Interface::IsUniqueWorksheetName(tb_WorksheetName->text().toStdString()));
    });
}

void frm_New::cb_NewWorkbook_Click() {
    // A tick already set stays visible but has no effect while the box is disabled.
    cb_Overwrite->setEnabled(false);
}

// Both are check buttons, so the pressed state is set for each of them: one is always down, and
// clicking the one already pressed does not release it.
void frm_New::Toolbar1_ButtonClick(int index) {
    if (index == 1) {
        lv_WSTypes->View(lvwIcon);
        Toolbar1->Value(1, tbrPressed);
        Toolbar1->Value(2, tbrUnpressed);
    } else if (index == 2) {
        lv_WSTypes->View(lvwList);
        Toolbar1->Value(2, tbrPressed);
        Toolbar1->Value(1, tbrUnpressed);
    }
}

void frm_New::but_OK_Click() {
    try {
        // The tick counts only while the box may be used.
        const bool overwrite = cb_Overwrite->isEnabled() && cb_Overwrite->isChecked();
        const std::string name = tb_WorksheetName->text().toStdString();
        // A refused name keeps the dialog open, with the whole name selected so that typing
        // replaces it.
        if (!nw::NameAccepted(name, overwrite)) {
            tb_WorksheetName->setFocus();
            tb_WorksheetName->selectAll();
            return;
        }
        // All values are gathered before the dialog hides and the work starts, so MakeWorksheet
        // depends on no control.
        nw::Request request{Chosen(),
                            name,
                            cb_NewWorkbook->isChecked(),
                            overwrite,
                            nw::CountOf(tb_Rows->text().toStdString()),
                            nw::CountOf(tb_Columns->text().toStdString())};
        hide();
        setCursor(Qt::WaitCursor);
        nw::MakeWorksheet(request);
        unsetCursor();
        accept();
    } catch (...) {
        HandOver("frm_New.but_OK_Click");
        unsetCursor();
        // After a failure in MakeWorksheet the dialog is already hidden and nobody could close it,
        // so it is ended as rejected. A failure before hide leaves it open for another try.
        if (isHidden()) reject();
    }
}

void frm_New::but_Cancel_Click() {
    reject();
}

void frm_New::Form_QueryUnload() {
    // Every close request is granted.
}

void frm_New::closeEvent(QCloseEvent* event) {
    Form_QueryUnload();
    event->accept();
    // The base class ends a visible dialog as rejected, the same result as Cancel.
    QDialog::closeEvent(event);
}

// A copy in list order: element 0 is the entry at place 1.
std::vector<nw::KindItem> frm_New::Items() const {
    return items_;
}

// The counts are given as texts, so an entry such as "2.5" comes out as it stands. Overwrite is
// the plain tick, even while its box is disabled, unlike the value but_OK_Click uses.
frm_New::Model frm_New::model() const {
    Model m;
    if (qelTab* tab = qelTabControl1->SelectedTab()) m.tab = tab->Key().toStdString();
    m.kind = Chosen().text;
    m.worksheetName = tb_WorksheetName->text().toStdString();
    m.rows = tb_Rows->text().toStdString();
    m.columns = tb_Columns->text().toStdString();
    m.newWorkbook = cb_NewWorkbook->isChecked();
    m.overwrite = cb_Overwrite->isChecked();
    return m;
}

// The order is needed: the tab refills the kinds, and the kind's click proposes a name, so the
// name comes after both or it would be replaced. An unknown tab is skipped.
void frm_New::setModel(const Model& m) {
    if (qelTabControl1->Exists(QString::fromStdString(m.tab)))
        qelTabControl1->Item(QString::fromStdString(m.tab)).Selected(true);
    for (size_t k = 0; k < items_.size(); ++k)
        if (items_[k].text == m.kind) {
            // Place k + 1 for element k. The first kind with this text wins, and a text not on the
            // tab leaves the selection unchanged.
            lv_WSTypes->Click(static_cast<int>(k + 1));
            break;
        }
    if (tb_WorksheetName->text().toStdString() != m.worksheetName) {
        // Marks the name as the user's own, so that a later change of kind builds on it instead of
        // proposing another.
        tb_WorksheetName_KeyPress();
        tb_WorksheetName->setText(QString::fromStdString(m.worksheetName));
    }
    tb_Rows->setText(QString::fromStdString(m.rows));
    tb_Columns->setText(QString::fromStdString(m.columns));
    // click raises clicked and so runs cb_NewWorkbook_Click; the test is needed because click
    // reverses whatever state the box is in.
    if (m.newWorkbook != cb_NewWorkbook->isChecked()) cb_NewWorkbook->click();
    cb_Overwrite->setChecked(m.overwrite);
}

} // namespace qelTavrin3
