/*
 * Lets the user edit the sizes, spacings and column count that lay out the ideas, groups and
 * heading of the current worksheet. Build creates the widgets and connections once,
 * Form_Initialize adds the tabs that suit the kind of sheet, and Form_Load fills the boxes from
 * it. Typed text reaches the sheet through Apply, which gathers an OptionsModel, validates it and
 * stores it. The Reset buttons share one helper that can store defaults at once and refills boxes
 * from State().Options. A changed box enables Apply, so code that fills boxes and wants Apply off
 * has to switch it off afterwards.
 */
#include "qelAffinity3/frm_Options.h"

#include "qelAffinity3/State.h"
#include "qelAffinity3/m_Interface.h"

#include "engine.h"
#include "forms.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace qelAffinity3 {

namespace {

using detail::CurrentSheet;
using detail::Q;

} // namespace

frm_Options::frm_Options() : SharedForm(HostWindow()) {
    setObjectName("frm_Options");
    setWindowTitle("Options");
    Build();
}

// The object names given here matter beyond Qt: Field looks a box up by its name, and model()
// reports the shown page by its name. Rename a widget and the callers that use its name have to
// follow. The widgets are owned by their Qt parents, which delete them.
void frm_Options::Build() {
    setFixedSize(360, 262);
    qelTabControl1 = new qel::gui::qelTabControl(this);
    qelTabControl1->setObjectName("qelTabControl1");
    qelTabControl1->AllowReorder(false);
    qelTabControl1->setGeometry(6, 6, 348, 212);

    // Pages are siblings of the tab control, not its children, and are placed to lie inside it:
    // the control spans x 6 to 354 and y 6 to 218, a page 12 to 348 and 38 to 210. They start
    // hidden until a tab selects one.
    auto page = [&](const char* name) {
        auto* p = new qel::gui::PictureBox(this);
        p->setObjectName(name);
        p->setGeometry(12, 38, 336, 172);
        p->hide();
        return p;
    };
    pb_Ideas = page("pb_Ideas");
    pb_Groups = page("pb_Groups");
    pb_ProblemStatement = page("pb_ProblemStatement");

    auto frame = [&](QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
        auto* f = new qel::gui::qelFrameControl(caption, parent);
        f->setObjectName(name);
        f->setGeometry(x, y, w, h);
        return f;
    };
    // A box spans x 70 to 114, which leaves room for the Reset button at 118 inside a frame 164
    // wide. The label sits 2 lower than the box to line up with its text.
    auto field = [&](QWidget* parent, const char* name, const char* label, int y) {
        auto* l = new QLabel(label, parent);
        l->setGeometry(8, y + 2, 60, 20);
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setGeometry(70, y, 44, 22);
        return e;
    };
    // The y passed in centres the button on the boxes it resets. Boxes at 24 and 52, 22 high, span
    // 24 to 74 with their middle at 49, and a button 24 high at 37 has the same middle. For the
    // single columns box the middle is 35, hence 23.
    auto reset = [&](QWidget* parent, const char* name, int x, int y) {
        auto* b = new QPushButton("Reset", parent);
        b->setObjectName(name);
        // A QPushButton in a dialog is auto-default unless told otherwise, and would then become
        // the default button while it has the focus, taking Enter away from Apply.
        b->setAutoDefault(false);
        b->setGeometry(x, y, 40, 24);
        return b;
    };
    qelFrame_IdeasSize = frame(pb_Ideas, "qelFrame_IdeasSize", " Size ", 2, 2, 164, 82);
    tb_IdeaHeight = field(qelFrame_IdeasSize, "tb_IdeaHeight", "Height:", 24);
    tb_IdeaWidth = field(qelFrame_IdeasSize, "tb_IdeaWidth", "Width:", 52);
    but_IdeaSizeReset = reset(qelFrame_IdeasSize, "but_IdeaSizeReset", 118, 37);
    qelFrame_IdeasOffset = frame(pb_Ideas, "qelFrame_IdeasOffset", " Spacing ", 170, 2, 164, 82);
    tb_IdeaXOffset = field(qelFrame_IdeasOffset, "tb_IdeaXOffset", "X:", 24);
    tb_IdeaYOffset = field(qelFrame_IdeasOffset, "tb_IdeaYOffset", "Y:", 52);
    but_IdeaOffsetReset = reset(qelFrame_IdeasOffset, "but_IdeaOffsetReset", 118, 37);
    qelFrame_IdeasColumns = frame(pb_Ideas, "qelFrame_IdeasColumns",
                                  " Number of Ungrouped Ideas Before New Row ", 2, 90, 332, 58);
    tb_IdeaColumns = field(qelFrame_IdeasColumns, "tb_IdeaColumns", "Columns:", 24);
    but_IdeasColumnsReset = reset(qelFrame_IdeasColumns, "but_IdeasColumnsReset", 118, 23);

    qelFrame_GroupsSize = frame(pb_Groups, "qelFrame_GroupsSize", " Size ", 2, 2, 164, 82);
    tb_GroupHeight = field(qelFrame_GroupsSize, "tb_GroupHeight", "Height:", 24);
    tb_GroupWidth = field(qelFrame_GroupsSize, "tb_GroupWidth", "Width:", 52);
    but_GroupSizeReset = reset(qelFrame_GroupsSize, "but_GroupSizeReset", 118, 37);
    qelFrame_GroupsOffset = frame(pb_Groups, "qelFrame_GroupsOffset", " Spacing ", 170, 2, 164, 82);
    tb_GroupXOffset = field(qelFrame_GroupsOffset, "tb_GroupXOffset", "X:", 24);
    tb_GroupYOffset = field(qelFrame_GroupsOffset, "tb_GroupYOffset", "Y:", 52);
    but_GroupOffsetReset = reset(qelFrame_GroupsOffset, "but_GroupOffsetReset", 118, 37);

    qelFrame_ProblemStatement =
        frame(pb_ProblemStatement, "qelFrame_ProblemStatement", " Size ", 2, 2, 164, 82);
    tb_HeadingHeight = field(qelFrame_ProblemStatement, "tb_HeadingHeight", "Height:", 24);
    tb_HeadingWidth = field(qelFrame_ProblemStatement, "tb_HeadingWidth", "Width:", 52);
    but_HeadingReset = reset(qelFrame_ProblemStatement, "but_HeadingReset", 118, 37);

    // Highlight and eventFilter walk this list to move the highlight, so a new frame has to be
    // added here or it will not be switched off with the others.
    frames_ = {qelFrame_IdeasSize,  qelFrame_IdeasOffset,  qelFrame_IdeasColumns,
               qelFrame_GroupsSize, qelFrame_GroupsOffset, qelFrame_ProblemStatement};

    // The group width follows the idea width; nobody types into it.
    tb_GroupWidth->setEnabled(false);
    // Qt paints a disabled box with the Disabled colour group, so giving that group's Base the
    // button colour makes the box look like part of the form.
    QPalette face = tb_GroupWidth->palette();
    face.setColor(QPalette::Disabled, QPalette::Base, face.color(QPalette::Button));
    tb_GroupWidth->setPalette(face);

    but_Apply = new QPushButton("Apply", this);
    but_Apply->setDefault(true); // Enter presses it
    but_Apply->setObjectName("but_Apply");
    but_Apply->setAutoDefault(false);
    but_Apply->setGeometry(190, 228, 76, 26);
    but_Cancel = new QPushButton("Close", this);
    but_Cancel->setObjectName("but_Cancel");
    but_Cancel->setAutoDefault(false);
    but_Cancel->setGeometry(274, 228, 76, 26);

    // The group width box is left out on purpose of both the signal and the filter: it is
    // disabled, and Changed writes to it, so its own text changes trigger nothing.
    for (QLineEdit* e :
         {tb_IdeaHeight, tb_IdeaWidth, tb_IdeaXOffset, tb_IdeaYOffset, tb_IdeaColumns, tb_GroupHeight,
          tb_GroupXOffset, tb_GroupYOffset, tb_HeadingHeight, tb_HeadingWidth}) {
        connect(e, &QLineEdit::textChanged, this, [this, e] { Changed(e); });
        e->installEventFilter(this);
    }
    // The two Reset buttons for idea spacing and columns are not filtered here. They hand
    // themselves to Reset instead, which moves the highlight when they are clicked.
    for (QPushButton* b : {but_IdeaSizeReset, but_GroupSizeReset, but_GroupOffsetReset, but_HeadingReset,
                           but_Apply, but_Cancel})
        b->installEventFilter(this);
    connect(qelTabControl1, &qel::gui::qelTabControl::TabSelected, this,
            &frm_Options::qelTabControl1_TabSelected);
    connect(qelTabControl1, &qel::gui::qelTabControl::Ready, this, &frm_Options::qelTabControl1_Ready);
    connect(but_Apply, &QPushButton::clicked, this, &frm_Options::but_Apply_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_Options::but_Cancel_Click);
    connect(but_IdeaSizeReset, &QPushButton::clicked, this, &frm_Options::but_IdeaSizeReset_Click);
    connect(but_IdeaOffsetReset, &QPushButton::clicked, this, &frm_Options::but_IdeaOffsetReset_Click);
    connect(but_IdeasColumnsReset, &QPushButton::clicked, this, &frm_Options::but_IdeasColumnsReset_Click);
    connect(but_GroupSizeReset, &QPushButton::clicked, this, &frm_Options::but_GroupSizeReset_Click);
    connect(but_GroupOffsetReset, &QPushButton::clicked, this, &frm_Options::but_GroupOffsetReset_Click);
    connect(but_HeadingReset, &QPushButton::clicked, this, &frm_Options::but_HeadingReset_Click);
}

void frm_Options::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_Options.Form_Load", [&] {
        OptionsModel m;
        ReadOptions(State().ExcelWorksheet, m);
        Fill(m);
        // Has to come after Fill: setText emits textChanged for each box whose text changes, and
        // Changed answers that by enabling Apply. Freshly loaded values would otherwise look like
        // an unsaved edit.
        but_Apply->setEnabled(false);
    });
}

void frm_Options::Fill(const OptionsModel& m) {
    // In the order of loading: the idea width sets the group width, which is
    // filled after it and so shows its own value.
    tb_IdeaHeight->setText(Q(m.IdeaHeight));
    // With an idea width of 100 and a group width of 120, this line puts 100 into both boxes
    // through Changed, and the group width line below then puts 120 back. Swapping the two would
    // lose the 120.
    tb_IdeaWidth->setText(Q(m.IdeaWidth));
    tb_IdeaXOffset->setText(Q(m.IdeaXOffset));
    tb_IdeaYOffset->setText(Q(m.IdeaYOffset));
    tb_IdeaColumns->setText(Q(m.IdeaColumns));
    tb_GroupHeight->setText(Q(m.GroupHeight));
    tb_GroupWidth->setText(Q(m.GroupWidth));
    tb_GroupXOffset->setText(Q(m.GroupXOffset));
    tb_GroupYOffset->setText(Q(m.GroupYOffset));
    tb_HeadingHeight->setText(Q(m.HeadingHeight));
    tb_HeadingWidth->setText(Q(m.HeadingWidth));
}

void frm_Options::Form_Initialize() {
    qelcommon::Trapped(HandOver, "frm_Options.Form_Initialize", [&] {
        const long kind = m_Interface::GetWorksheetType(State().ExcelWorksheet);
        if (kind == qelAffin) {
            for (const char* tab : {"Ideas", "Groups", "Problem Statement"})
                qelTabControl1->Add(tab, {}, tab);
        } else if (kind == qelMorph) {
            for (const char* tab : {"Solutions", "Segments", "Problem Statement"})
                qelTabControl1->Add(tab, {}, tab);
            // Hides the frame and nothing more: its box is still filled by Fill, read by model()
            // and passed to ValidateOptions and StoreOptions on a chart too.
            qelFrame_IdeasColumns->hide();
        }
        // Items count from 1. A sheet of another kind gets no tabs, and Item(1) must not be asked
        // for then.
        if (qelTabControl1->Count() > 0) qelTabControl1->Item(1).Selected(true);
    });
}

void frm_Options::qelTabControl1_TabSelected(qel::gui::qelTab* tab) {
    qelcommon::Trapped(HandOver, "frm_Options.qelTabControl1_TabSelected", [&] {
        struct Choice {
            const char* tab;
            qel::gui::PictureBox* page;
            qel::gui::qelFrameControl* frame;
            long help;
        };
        // Keys are the tab texts that Form_Initialize adds. Both kinds of sheet share the same
        // three pages, so Solutions opens the ideas page and Segments the groups page, and just
        // the help id differs.
        const Choice choices[] = {{"Ideas", pb_Ideas, qelFrame_IdeasSize, 80},
                                  {"Groups", pb_Groups, qelFrame_GroupsSize, 81},
                                  {"Problem Statement", pb_ProblemStatement, qelFrame_ProblemStatement, 79},
                                  {"Solutions", pb_Ideas, qelFrame_IdeasSize, 6666},
                                  {"Segments", pb_Groups, qelFrame_GroupsSize, 6666}};
        for (const Choice& c : choices) {
            // A null tab or an unknown key matches no row, which leaves the page, the highlight
            // and the help id as they were.
            if (!tab || tab->Key() != c.tab) continue;
            for (qel::gui::PictureBox* p : {pb_Ideas, pb_Groups, pb_ProblemStatement})
                p->setVisible(p == c.page);
            // The page overlaps the tab control, its sibling, so it has to be on top to be seen.
            c.page->raise();
            c.frame->Focus(false);
            helpContextID_ = c.help;
            return;
        }
    });
}

void frm_Options::qelTabControl1_Ready() {
    // Ideas and Solutions are each the first tab of their kind and share this page, so the kind of
    // sheet need not be asked here.
    qel::ResumeNext([&] { pb_Ideas->show(); });
}

// Takes the texts exactly as typed, without checking them; but_Apply_Click hands the result to
// ValidateOptions before it stores anything.
OptionsModel frm_Options::model() const {
    OptionsModel m;
    auto text = [](const QLineEdit* e) { return e->text().toStdString(); };
    m.IdeaHeight = text(tb_IdeaHeight);
    m.IdeaWidth = text(tb_IdeaWidth);
    m.IdeaXOffset = text(tb_IdeaXOffset);
    m.IdeaYOffset = text(tb_IdeaYOffset);
    m.IdeaColumns = text(tb_IdeaColumns);
    m.GroupHeight = text(tb_GroupHeight);
    m.GroupWidth = text(tb_GroupWidth);
    m.GroupXOffset = text(tb_GroupXOffset);
    m.GroupYOffset = text(tb_GroupYOffset);
    m.HeadingHeight = text(tb_HeadingHeight);
    m.HeadingWidth = text(tb_HeadingWidth);
    m.ApplyEnabled = but_Apply->isEnabled();
    for (int i = 1; i <= qelTabControl1->Count(); ++i)
        m.Tabs.push_back(qelTabControl1->Item(i).Caption().toStdString());
    // isHidden tells whether the page itself was hidden, while isVisible would also be false for
    // as long as the dialog is not on screen. The same holds for the columns frame below, which
    // counts as shown even while another page covers it.
    for (const qel::gui::PictureBox* p : {pb_Ideas, pb_Groups, pb_ProblemStatement})
        if (!p->isHidden()) m.Page = p->objectName().toStdString();
    m.ColumnsFrameShown = !qelFrame_IdeasColumns->isHidden();
    m.HelpContextID = helpContextID_;
    return m;
}

// Unlike Form_Load this leaves Apply enabled if a box with a change signal gets a different text,
// just as typing would.
void frm_Options::setFields(const OptionsModel& m) {
    Fill(m);
}

// Searches the whole tree of children by object name and gives nullptr when no line edit has that
// name.
QLineEdit* frm_Options::Field(const std::string& name) const {
    return findChild<QLineEdit*>(Q(name));
}

// Runs for changes made by code as well as by typing. The group width is set even though its box
// is disabled, and cannot call back here because that box has no connection.
void frm_Options::Changed(QLineEdit* field) {
    if (field == tb_IdeaWidth) tb_GroupWidth->setText(tb_IdeaWidth->text());
    but_Apply->setEnabled(true);
}

// Climbs from the control to the nearest frame around it. Frames on the same page are then
// switched on or off, and other pages keep their state: for the idea size box, Size goes on,
// Spacing and Columns go off, and the group frames are not touched. A control outside a frame
// switches them all off.
void frm_Options::Highlight(QWidget* control) {
    qel::gui::qelFrameControl* holder = nullptr;
    for (QWidget* w = control; w && !holder; w = w->parentWidget())
        holder = qobject_cast<qel::gui::qelFrameControl*>(w);
    QWidget* page = holder ? holder->parentWidget() : nullptr;
    for (qel::gui::qelFrameControl* f : frames_)
        if (!holder || f->parentWidget() == page) f->Focus(f == holder);
}

void frm_Options::but_Apply_Click() {
    qelcommon::Trapped(HandOver, "frm_Options.but_Apply_Click", [&] {
        OptionsModel m = model();
        const std::optional<OptionsRefusal> refused = ValidateOptions(m);
        // m was read from the boxes a moment ago, so a difference means ValidateOptions rewrote
        // the column count. The box is updated even when the options are then refused, so that it
        // shows the value that was judged.
        if (m.IdeaColumns != tb_IdeaColumns->text().toStdString()) tb_IdeaColumns->setText(Q(m.IdeaColumns));
        if (refused) {
            qel::MsgBox(refused->message, qel::vbOKOnly | qel::vbInformation, "Affinity Warning");
            // The refusal has to name a line edit of this form by its object name, since the
            // result is used directly.
            QLineEdit* field = Field(refused->field);
            field->setFocus();
            field->selectAll();
            return;
        }
        StoreOptions(CurrentSheet(), m);
        // Last on purpose: rewriting the columns box above enables Apply again, and if
        // StoreOptions throws, this is skipped and the user can press Apply once more.
        but_Apply->setEnabled(false);
    });
}

void frm_Options::but_Cancel_Click() {
    Unload();
}

namespace {

// A field refilled from the options in memory.
std::function<std::string()> Shown(double LayoutOptions::*option) {
    // Reads the option when called, not when the function is made, so a Reset that stores first
    // shows the value as it stands after the store.
    return [option] { return qel::NumberToString(State().Options.*option); };
}

} // namespace

// Common path of the Reset buttons. A null clicked leaves the highlight to the focus event, and an
// empty store skips writing. The body captures the refill list by reference, and that list lives
// just as long as the caller's call, so it has to be used up before this returns.
void frm_Options::Reset(const char* procedure, QWidget* clicked,
                        const std::function<void(qelxl::Worksheet&)>& store,
                        std::initializer_list<std::pair<QLineEdit*, std::function<std::string()>>> refill) {
    qelcommon::Trapped(HandOver, std::string("frm_Options.") + procedure, [&] {
        if (clicked) Highlight(clicked);
        if (store) store(CurrentSheet());
        for (const auto& [field, text] : refill)
            field->setText(Q(text()));
        // Needed although Changed enables Apply too: setText with the text already in the box
        // emits no signal.
        but_Apply->setEnabled(true);
    });
}

// The Resets as the dialog has always had them: four store the defaults of
// their whole set at once without re-laying, two bring back what is in memory.
void frm_Options::but_IdeaSizeReset_Click() {
    // The store covers the spacing and columns as well, but their boxes keep the text they had.
    // Refilling the width also carries it into the group width box.
    Reset("but_IdeaSizeReset_Click", but_IdeaSizeReset,
          [](qelxl::Worksheet& ws) { m_Interface::SetIdeaOptions(ws, 100, 50, 10, 10, 4); },
          {{tb_IdeaHeight, Shown(&LayoutOptions::IdeaHeight)},
           {tb_IdeaWidth, Shown(&LayoutOptions::IdeaWidth)}});
}

void frm_Options::but_IdeaOffsetReset_Click() {
    Reset("but_IdeaOffsetReset_Click", but_IdeaOffsetReset, {},
          {{tb_IdeaXOffset, Shown(&LayoutOptions::IdeaXOffset)},
           {tb_IdeaYOffset, Shown(&LayoutOptions::IdeaYOffset)}});
}

void frm_Options::but_IdeasColumnsReset_Click() {
    // The column count goes through std::to_string because Shown takes pointers to double members.
    Reset("but_IdeasColumnsReset_Click", but_IdeasColumnsReset, {},
          {{tb_IdeaColumns, [] { return std::to_string(State().Options.IdeaMaxCols); }}});
}

void frm_Options::but_GroupSizeReset_Click() {
    // Refills the disabled group width box directly, so it can differ from the idea width until
    // that is next changed.
    Reset("but_GroupSizeReset_Click", nullptr,
          [](qelxl::Worksheet& ws) { m_Interface::SetGroupOptions(ws, 100, 50, 30, 10); },
          {{tb_GroupHeight, Shown(&LayoutOptions::GroupHeight)},
           {tb_GroupWidth, Shown(&LayoutOptions::GroupWidth)}});
}

void frm_Options::but_GroupOffsetReset_Click() {
    Reset("but_GroupOffsetReset_Click", nullptr,
          [](qelxl::Worksheet& ws) { m_Interface::SetGroupOptions(ws, 100, 50, 30, 10); },
          {{tb_GroupXOffset, Shown(&LayoutOptions::GroupXOffset)},
           {tb_GroupYOffset, Shown(&LayoutOptions::GroupYOffset)}});
}

void frm_Options::but_HeadingReset_Click() {
    Reset("but_HeadingReset_Click", nullptr,
          [](qelxl::Worksheet& ws) { m_Interface::SetHeadingOptions(ws, 325, 36); },
          {{tb_HeadingHeight, Shown(&LayoutOptions::HeadingHeight)},
           {tb_HeadingWidth, Shown(&LayoutOptions::HeadingWidth)}});
}

// Returning true swallows the event before the widget sees it; everything else goes on to the base
// form.
bool frm_Options::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        // Digits only; Backspace and Enter go too. Delete, shortcuts, and Tab
        // and Esc, which move on and close, pass.
        auto* key = static_cast<QKeyEvent*>(event);
        // The test looks at the character a key produces. Arrows and Home produce none and pass, 7
        // passes, and a point or minus is swallowed. Ctrl+V counts as a shortcut, so pasted text
        // is first judged by ValidateOptions.
        const QString text = key->text();
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        const bool passes = key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab ||
                            key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape;
        if (!shortcut && !passes && text.size() == 1 && (text[0] < QChar('0') || text[0] > QChar('9')))
            return true;
    }
    if (event->type() == QEvent::FocusIn && widget) {
        // Neither button belongs to a frame, so reaching one takes the highlight off on every
        // page.
        if (widget == but_Apply || widget == but_Cancel) {
            for (qel::gui::qelFrameControl* f : frames_)
                f->Focus(false);
        } else if (widget == but_IdeaSizeReset) {
            qelFrame_IdeasSize->Focus(true);
        } else {
            Highlight(widget);
        }
    }
    return Form::eventFilter(watched, event);
}

} // namespace qelAffinity3
