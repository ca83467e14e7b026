/*
 * Leads the user from a project contradiction through two conflicting features and the principles
 * for that pair to an idea, and saves the result as a session row. Choices flow downwards: a
 * category fills a feature list, the improving feature fills the degraded list, the degraded
 * feature fills the grid, a grid row loads definitions and a definition tab loads examples.
 * SelectedNumber turns shown texts back into numbers for m_Interface. gridPair_ remembers which
 * pair the grid belongs to, and ApplySaveRule uses it to keep Save in step.
 */
#include "qelTRIZ3/frm_TRIZ.h"

#include "qelTRIZ3/State.h"
#include "qelTRIZ3/frm_ParameterDefinition.h"
#include "qelTRIZ3/m_Interface.h"

#include "Pictures.h"
#include "Windows.h"

#include "common/EntryTrap.h"
#include "common/MExceptionHandler.h"

#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace qelTRIZ3 {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The category lists' items and their pictures in ImageList1.
struct Category {
    const char* text;
    // Counted from 1 in the order Build adds the pictures, so 0 names none of them.
    int picture;
};
// "(all)" must stay first, since CreateCategories selects item 1 at the start. The texts double as
// keys and are what the click handlers pass to m_Interface, so a changed wording also changes what
// is asked for.
constexpr Category kCategories[] = {
    {"(all)", 0},      {"Physical", 1},    {"Performance", 2},
    {"Efficiency", 3}, {"Measurement", 4}, {"Manufacturing", 5},
};

int CategoryPicture(const std::string& category) {
    for (const Category& c : kCategories)
        if (category == c.text) return c.picture;
    return 0;
}

// Where everything stands, in pixels: the process diagram on the left, the
// four frames on the right, the buttons below them.
namespace at {
// The pieces add up within 800 by 648: the frames end at 168 + 620 = 788, the fourth one at 540 +
// 64 = 604, and the buttons run from 614 to 640. The frames are 8 pixels apart, so a taller frame
// means moving everything below it.
constexpr int kWidth = 800, kHeight = 648;
constexpr int kFramesLeft = 168, kFramesWidth = 620;
constexpr QRect kFrames[4] = {
    {kFramesLeft, 8, kFramesWidth, 60},
    {kFramesLeft, 76, kFramesWidth, 112},
    {kFramesLeft, 196, kFramesWidth, 336},
    {kFramesLeft, 540, kFramesWidth, 64},
};
// The step number stands in the blanks that begin the frame's caption.
constexpr QRect kStepLabel{3, 0, 18, 18};
constexpr int kContentLeft = 36;
// Step pictures of the diagram and the highlight boxes round them.
constexpr int kStepLeft = 66, kStepSize = 36, kBoxMargin = 6;
constexpr int kStepTops[4] = {56, 156, 256, 356};
// Frame 2.
constexpr int kCategoryLeft = 150, kCategoryWidth = 150, kFeatureLeft = 310, kFeatureWidth = 260;
constexpr int kHeadingTop = 22, kImproveTop = 42, kDegradeTop = 76, kListHeight = 24;
// Frame 3.
constexpr QRect kGrid{kContentLeft, 24, 354, 100};
// The corner lies right of the grid, which ends at 36 + 354 = 390, and between the grid's bottom
// at 124 and the definition tabs at 148, so the lines cross neither.
constexpr int kConnectorX = 420, kConnectorBottom = 138;
constexpr QRect kDefinitionTabs{kContentLeft, 148, 380, 24};
constexpr QRect kDefinitionText{kContentLeft, 172, 568, 62};
constexpr QRect kExampleTabs{kContentLeft, 242, 380, 24};
constexpr QRect kExampleText{kContentLeft, 266, 568, 58};
// Buttons.
constexpr int kButtonTop = 614, kButtonHeight = 26;
} // namespace at

template <class W> W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// Runs a handler's body under Trapped and names it for the error report, as in
// "frm_TRIZ.but_Save_Click". The body is a lambda, so a return inside it leaves only that body. A
// caller learns the outcome from the state afterwards, as OfferNewSession does after
// but_CreateTRIZSession_Click.
template <class F> void frm_TRIZ::Handle(const char* procedure, F&& body) {
    qelcommon::Trapped(HandOver, std::string("frm_TRIZ.") + procedure, [&] { body(); });
}

// Build makes the widgets, Form_Initialize fills them, Form_Load sets the buttons, and Connect
// comes last so that the filling sets off no connected handler. The window deletes itself on
// closing, so a pointer kept to it must be able to turn null.
frm_TRIZ::frm_TRIZ(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    Build();
    Form_Initialize();
    Form_Load();
    Connect();
}

// Covers a window destroyed without a close event; after a normal close Form_Unload returns at
// once.
frm_TRIZ::~frm_TRIZ() {
    Form_Unload();
}

void frm_TRIZ::Build() {
    setObjectName("frm_TRIZ");
    setWindowTitle("TRIZ");
    setFont(QFont("Tahoma", 8));
    setFixedSize(at::kWidth, at::kHeight);

    ImageList1 = new qel::gui::qelImgList(this);
    ImageList1->setObjectName("ImageList1");
    for (int picture = 1; picture <= 5; ++picture)
        ImageList1->Add(pictures::Category(picture));

    // The diagram of the process.
    lb_TRIZProcess = Named(new QLabel("TRIZ Process", this), "lb_TRIZProcess");
    QFont bold = font();
    bold.setBold(true);
    lb_TRIZProcess->setFont(bold);
    lb_TRIZProcess->setGeometry(34, 20, 120, 18);
    static const char* const kStepTips[] = {"Project contradiction", "TRIZ generic contradiction",
                                            "TRIZ generic solution", "Project idea"};
    for (std::size_t i = 0; i < 4; ++i) {
        const int top = at::kStepTops[i];
        // Each box is made before its picture, so the picture lies on top of it. For the first
        // step the box starts at 60, 50 and is 48 square, which leaves 6 pixels round the picture.
        box[i] = new QWidget(this);
        box[i]->setObjectName(QString("box(%1)").arg(i));
        box[i]->setGeometry(at::kStepLeft - at::kBoxMargin, top - at::kBoxMargin,
                            at::kStepSize + 2 * at::kBoxMargin, at::kStepSize + 2 * at::kBoxMargin);
        box[i]->setStyleSheet("border: 2px solid rgb(255, 128, 0); border-radius: 4px;");
        Step[i] = new QLabel(this);
        Step[i]->setObjectName(QString("Step(%1)").arg(i));
        Step[i]->setPixmap(pictures::Step(static_cast<int>(i)));
        Step[i]->setGeometry(at::kStepLeft, top, at::kStepSize, at::kStepSize);
        Step[i]->setToolTip(kStepTips[i]);
        if (i > 0) {
            auto* joint = new LineControl(this, QColor(90, 90, 90));
            joint->setObjectName(QString("Line%1").arg(i));
            // The joint runs down the middle of the pictures, x = 66 + 18 = 84, from the lower
            // edge of the previous box to just above this one: y 98 to 149 for the first.
            const int x = at::kStepLeft + at::kStepSize / 2;
            joint->SetLine({x, at::kStepTops[i - 1] + at::kStepSize + at::kBoxMargin},
                           {x, top - at::kBoxMargin - 1});
        }
    }

    // The four frames, each with its step number over the start of its caption.
    static const char* const kFrameNames[] = {"qelFrame_ProjectContradiction", "qelFrame_TRIZContradiction",
                                              "qelFrame_TRIZSolution", "qelFrame_ProjectIdea"};
    static const char* const kCaptions[] = {"Project Contradiction", "TRIZ Generic Contradiction",
                                            "TRIZ Generic Solution", "Project Idea"};
    static const char* const kLabelNames[] = {"Label4", "Label8", "Label5", "Label9"};
    for (std::size_t i = 0; i < 4; ++i) {
        frames_[i] = Named(new qel::gui::qelFrameControl(QString("      %1 ").arg(kCaptions[i]), this),
                           kFrameNames[i]);
        frames_[i]->setGeometry(at::kFrames[i]);
        stepLabels_[i] = Named(new QLabel(QString::number(i + 1), frames_[i]), kLabelNames[i]);
        stepLabels_[i]->setGeometry(at::kStepLabel);
        stepLabels_[i]->setAlignment(Qt::AlignCenter);
        stepLabels_[i]->setFont(bold);
        stepLabels_[i]->setStyleSheet("color: white; background: rgb(40, 110, 200); border-radius: 9px;");
    }

    // 1. The project contradiction.
    tb_Contradiction = Named(new QLineEdit(frames_[0]), "tb_Contradiction");
    tb_Contradiction->setGeometry(at::kContentLeft, 24, 568, 24);

    // 2. The generic contradiction.
    QWidget* f2 = frames_[1];
    auto* Label7 = Named(new QLabel("Category", f2), "Label7");
    Label7->setGeometry(at::kCategoryLeft, at::kHeadingTop, at::kCategoryWidth, 16);
    auto* Label6 = Named(new QLabel("Design Parameter", f2), "Label6");
    Label6->setGeometry(at::kFeatureLeft, at::kHeadingTop, at::kFeatureWidth, 16);
    auto* Label10 = Named(new QLabel("Feature to Improve:", f2), "Label10");
    Label10->setGeometry(at::kContentLeft, at::kImproveTop, 110, at::kListHeight);
    auto* Label11 = Named(new QLabel("Degraded Feature:", f2), "Label11");
    Label11->setGeometry(at::kContentLeft, at::kDegradeTop, 110, at::kListHeight);
    auto list = [&](const char* name, int left, int width, int top) {
        auto* combo = Named(new qel::gui::ImageCombo(f2), name);
        combo->setGeometry(left, top, width, at::kListHeight);
        combo->setMaxVisibleItems(20);
        return combo;
    };
    dd_ImproveCategory = list("dd_ImproveCategory", at::kCategoryLeft, at::kCategoryWidth, at::kImproveTop);
    dd_ImprovingFeature = list("dd_ImprovingFeature", at::kFeatureLeft, at::kFeatureWidth, at::kImproveTop);
    dd_DegradeCategory = list("dd_DegradeCategory", at::kCategoryLeft, at::kCategoryWidth, at::kDegradeTop);
    dd_DegradedFeature = list("dd_DegradedFeature", at::kFeatureLeft, at::kFeatureWidth, at::kDegradeTop);
    auto picture = [&](const char* name, int top, const char* tip) {
        auto* b = Named(new QToolButton(f2), name);
        b->setIcon(QIcon(pictures::Definition()));
        b->setIconSize(QSize(18, 18));
        b->setAutoRaise(true);
        b->setToolTip(tip);
        b->setGeometry(at::kFeatureLeft + at::kFeatureWidth + 8, top, at::kListHeight, at::kListHeight);
        return b;
    };
    im_Improve = picture("im_Improve", at::kImproveTop, "Definition of the feature to improve");
    im_Degrade = picture("im_Degrade", at::kDegradeTop, "Definition of the degraded feature");

    // 3. The generic solution.
    QWidget* f3 = frames_[2];
    lv_Principles = Named(new qel::gui::vbalGrid(f3), "lv_Principles");
    lv_Principles->setGeometry(at::kGrid);
    lv_Principles->setFont(font());
    lv_Principles->GridLines(false);
    lv_Principles->DefaultRowHeight(15);
    lv_Principles->setStyleSheet("QTableView { selection-background-color: rgb(255, 224, 192); "
                                 "selection-color: black; } QHeaderView::section { padding: 1px 4px; }");
    lb_Definitions = Named(new QLabel("Definition(s)", f3), "lb_Definitions");
    lb_Definitions->setGeometry(at::kDefinitionTabs.right() + 12, at::kDefinitionTabs.top() + 4, 120, 18);
    ts_Definitions = Named(new qel::gui::qelTabControl(f3), "ts_Definitions");
    ts_Definitions->setGeometry(at::kDefinitionTabs);
    ts_Definitions->AllowReorder(false);
    tb_Definition = Named(new QPlainTextEdit(f3), "tb_Definition");
    tb_Definition->setGeometry(at::kDefinitionText);
    lb_Examples = Named(new QLabel("Example(s)", f3), "lb_Examples");
    lb_Examples->setGeometry(at::kExampleTabs.right() + 12, at::kExampleTabs.top() + 4, 120, 18);
    ts_Examples = Named(new qel::gui::qelTabControl(f3), "ts_Examples");
    ts_Examples->setGeometry(at::kExampleTabs);
    ts_Examples->AllowReorder(false);
    tb_Examples = Named(new QPlainTextEdit(f3), "tb_Examples");
    tb_Examples->setGeometry(at::kExampleText);
    for (QPlainTextEdit* text : {tb_Definition, tb_Examples}) {
        text->setReadOnly(true);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        text->setFocusPolicy(Qt::ClickFocus); // not in the tab order
    }
    // The connectors: from the chosen row to the right, down, back along the
    // tabs, and down to the chosen definition.
    const int gridRight = at::kGrid.right() + 1;
    ln_H2 = Named(new LineControl(f3), "ln_H2");
    ln_V2 = Named(new LineControl(f3), "ln_V2");
    ln_H1 = Named(new LineControl(f3), "ln_H1");
    ln_VUpper = Named(new LineControl(f3), "ln_VUpper");
    // Starting positions: the row line lies at y = 24 + 30 = 54, from x 390 to 420.
    // MoveRowConnector and MoveTabConnector later shift the ends that follow the row and the tab,
    // while the corner at 420, 138 stays put.
    const int firstRow = at::kGrid.top() + 30;
    ln_H2->SetLine({gridRight, firstRow}, {at::kConnectorX, firstRow});
    ln_V2->SetLine({at::kConnectorX, firstRow}, {at::kConnectorX, at::kConnectorBottom});
    ln_H1->SetLine({at::kContentLeft + 14, at::kConnectorBottom}, {at::kConnectorX, at::kConnectorBottom});
    ln_VUpper->SetLine({at::kContentLeft + 14, at::kConnectorBottom},
                       {at::kContentLeft + 14, at::kDefinitionTabs.top()});

    // 4. The project idea.
    tb_Idea = Named(new QPlainTextEdit(frames_[3]), "tb_Idea");
    tb_Idea->setGeometry(at::kContentLeft, 22, 568, 34);
    tb_Idea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Otherwise Tab would type a tab character and keep a keyboard user in this box.
    tb_Idea->setTabChangesFocus(true);

    but_CreateTRIZSession =
        Named(new QPushButton("Create TRIZ Session Worksheet", this), "but_CreateTRIZSession");
    but_CreateTRIZSession->setGeometry(at::kFramesLeft, at::kButtonTop, 220, at::kButtonHeight);
    but_Save = Named(new QPushButton("Save", this), "but_Save");
    but_Save->setGeometry(at::kFramesLeft + at::kFramesWidth - 196, at::kButtonTop, 94, at::kButtonHeight);
    but_Cancel = Named(new QPushButton("Close", this), "but_Cancel");
    but_Cancel->setGeometry(at::kFramesLeft + at::kFramesWidth - 94, at::kButtonTop, 94, at::kButtonHeight);

    for (QWidget* w :
         std::initializer_list<QWidget*>{tb_Contradiction, dd_ImproveCategory, dd_ImprovingFeature,
                                         dd_DegradeCategory, dd_DegradedFeature, lv_Principles,
                                         ts_Definitions, ts_Examples, tb_Definition, tb_Examples, tb_Idea})
        w->installEventFilter(this);
    // The tab bar is a widget of its own within the control and can take the focus itself, so it
    // needs the filter as well.
    for (qel::gui::qelTabControl* tabs : {ts_Definitions, ts_Examples})
        tabs->tabBar()->installEventFilter(this);
}

void frm_TRIZ::Connect() {
    // A list's handling runs for each choice of the user, also of the entry it
    // shows already (which moves no selection, so only `activated` tells).
    auto list = [this](qel::gui::ImageCombo* combo, void (frm_TRIZ::*handler)()) {
        // Shared by both connections and the timer, which outlive this call. A choice that moves
        // the selection comes as Click, which sets the flag, then as activated, which sees it and
        // does nothing more. Picking the shown entry again comes as activated alone and runs the
        // handler there.
        auto handled = std::make_shared<bool>(false);
        connect(combo, &qel::gui::ImageCombo::Click, this, [this, handler, handled] {
            // The `activated` of the same choice follows at once, if at all.
            *handled = true;
            // Should no activated follow, the flag is cleared once control is back in the event
            // loop, so a later choice is not swallowed.
            QTimer::singleShot(0, this, [handled] { *handled = false; });
            (this->*handler)();
        });
        connect(combo, &QComboBox::activated, this, [this, handler, handled] {
            if (!*handled) (this->*handler)();
            *handled = false;
        });
    };
    list(dd_ImproveCategory, &frm_TRIZ::dd_ImproveCategory_Click);
    list(dd_ImprovingFeature, &frm_TRIZ::dd_ImprovingFeature_Click);
    list(dd_DegradeCategory, &frm_TRIZ::dd_DegradeCategory_Click);
    list(dd_DegradedFeature, &frm_TRIZ::dd_DegradedFeature_Click);
    connect(im_Improve, &QToolButton::clicked, this, [this] { im_Improve_Click(); });
    connect(im_Degrade, &QToolButton::clicked, this, [this] { im_Degrade_Click(); });
    connect(tb_Contradiction, &QLineEdit::textChanged, this, [this] { tb_Contradiction_Change(); });
    connect(tb_Idea, &QPlainTextEdit::textChanged, this, [this] { tb_Idea_Change(); });
    connect(lv_Principles, &qel::gui::vbalGrid::SelectionChange, this,
            [this](int row, int column) { lv_Principles_SelectionChange(row, column); });
    connect(lv_Principles, &qel::gui::vbalGrid::GotFocus, this, [this] { lv_Principles_GotFocus(); });
    connect(lv_Principles, &qel::gui::vbalGrid::ColumnClick, this,
            [this](int column) { lv_Principles_ColumnClick(column); });
    connect(lv_Principles, &qel::gui::vbalGrid::ColumnWidthChanging, this,
            [this](int column, int width, bool& cancel) {
                lv_Principles_ColumnWidthChanging(column, width, cancel);
            });
    connect(ts_Definitions, &qel::gui::qelTabControl::TabSelected, this, [this] { ts_Definitions_Click(); });
    connect(ts_Examples, &qel::gui::qelTabControl::TabSelected, this, [this] { ts_Examples_Click(); });
    connect(but_Save, &QPushButton::clicked, this, [this] { but_Save_Click(); });
    connect(but_Cancel, &QPushButton::clicked, this, [this] { but_Cancel_Click(); });
    connect(but_CreateTRIZSession, &QPushButton::clicked, this, [this] { but_CreateTRIZSession_Click(); });
}

// ------------------------------------------------------------------ loading

void frm_TRIZ::Form_Initialize() {
    Handle("Form_Initialize", [&] {
        for (qel::gui::ImageCombo* list :
             {dd_ImproveCategory, dd_ImprovingFeature, dd_DegradeCategory, dd_DegradedFeature})
            list->ImageList(ImageList1);
        CreateCategories();

        // The principle grid: three columns, numbers sorting as numbers.
        lv_Principles->AddColumn("ID", "ID", qel::gui::ecgHdrAlignCentre, -1, 50, true, false, {},
                                 qel::gui::ecgSrtNumeric);
        lv_Principles->AddColumn("IP", "Inventive Principles", qel::gui::ecgHdrAlignLeft, -1, 250, true,
                                 false, {}, qel::gui::ecgSrtText);
        lv_Principles->AddColumn("Rank", "Rank", qel::gui::ecgHdrAlignCentre, -1, 50, true, false, {},
                                 qel::gui::ecgSrtNumeric);

        for (QWidget* b : box)
            b->setVisible(false);
        SetActiveBox(1);

        // The contradiction stored on the sheet; its change handling runs as it fills the box.
        tb_Contradiction->setText(Q(m_Interface::GetContradiction()));
        // No signal is connected yet, so setText reaches no handler, and the change handling is
        // called by hand when there is text.
        if (!tb_Contradiction->text().isEmpty()) tb_Contradiction_Change();
        State().HelpFile = Identity().Folder + "/Tavrin.chm";
    });
}

void frm_TRIZ::Form_Load() {
    Handle("Form_Load", [&] {
        if (m_Interface::GetWorksheetType() == session::kTRIZSession) {
            but_CreateTRIZSession->setVisible(false);
            ApplySaveRule();
        } else {
            but_CreateTRIZSession->setVisible(true);
            but_Save->setEnabled(false);
        }
        for (qel::gui::ImageCombo* list :
             {dd_ImproveCategory, dd_ImprovingFeature, dd_DegradeCategory, dd_DegradedFeature})
            list->Redraw();
    });
}

void frm_TRIZ::Form_Unload() {
    // Errors are ignored here: the window goes whatever happens.
    if (unloaded_) return;
    // Set before the clean-up, so the destructor that follows a closeEvent does not run it a
    // second time.
    unloaded_ = true;
    qel::ResumeNext([&] {
        if (frm_IDefinition) frm_IDefinition->close();
    });
    qel::ResumeNext([&] {
        if (frm_DDefinition) frm_DDefinition->close();
    });
    // Pairs with the install in TRIZ::ShowTRIZ. A second call does nothing, since State keeps
    // whether the filter is held.
    RemoveExceptionFilter();
    qel::ResumeNext([] { State().Reporter.SetupErrorHandling(nullptr, Identity()); });
}

void frm_TRIZ::closeEvent(QCloseEvent* event) {
    // The window's own close button asks as Close does; the program closing
    // it (on quitting, after asking) does not.
    if (event->spontaneous() && !AskToSaveEntries()) {
        // A close event is spontaneous only when it comes from the window system. The close() in
        // but_Cancel_Click is not, so it skips the question that was already asked there.
        event->ignore();
        return;
    }
    Form_Unload();
    QWidget::closeEvent(event);
}

void frm_TRIZ::CreateCategories() {
    for (qel::gui::ImageCombo* list : {dd_ImproveCategory, dd_DegradeCategory}) {
        list->Clear();
        for (const Category& c : kCategories)
            list->Add({}, c.text, c.text, c.picture);
    }
    for (qel::gui::ImageCombo* list : {dd_ImproveCategory, dd_DegradeCategory}) {
        const QSignalBlocker quiet(list);
        list->SelectedItem(1);
        list->Redraw();
    }
}

// ------------------------------------------------------------------ steps

void frm_TRIZ::SetActiveBox(int step) {
    for (QWidget* b : box)
        b->setVisible(false);
    // Steps count from 1, the boxes from 0; at raises for a step that has no box.
    box.at(static_cast<std::size_t>(step - 1))->setVisible(true);
    activeStep_ = step;
}

// SetActiveBox marks only the diagram. This also sets Focus on the step's frame: step 3 sets it on
// frames_[2] and clears it on the others.
void frm_TRIZ::ActivateStep(int step) {
    SetActiveBox(step);
    for (std::size_t i = 0; i < frames_.size(); ++i)
        frames_[i]->Focus(static_cast<int>(i) == step - 1);
}

// Watches only: events go on to the base class, so the widgets behave as usual. The principle grid
// has no branch here because its GotFocus signal leads to lv_Principles_GotFocus, which activates
// step 3.
bool frm_TRIZ::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == tb_Contradiction) {
            Handle("tb_Contradiction_GotFocus", [&] { ActivateStep(1); });
        } else if (watched == dd_ImproveCategory || watched == dd_ImprovingFeature ||
                   watched == dd_DegradeCategory || watched == dd_DegradedFeature) {
            Handle("dd_GotFocus", [&] { ActivateStep(2); });
        } else if (watched == ts_Definitions || watched == ts_Examples || watched == tb_Definition ||
                   watched == tb_Examples || watched == ts_Definitions->tabBar() ||
                   watched == ts_Examples->tabBar()) {
            Handle("ts_GotFocus", [&] { ActivateStep(3); });
        } else if (watched == tb_Idea) {
            Handle("tb_Idea_GotFocus", [&] { ActivateStep(4); });
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == tb_Contradiction) {
        // A click in the box that already has the focus brings no FocusIn, so the press itself
        // moves the mark back to step 1.
        tb_Contradiction_Click();
    }
    return QWidget::eventFilter(watched, event);
}

void frm_TRIZ::tb_Contradiction_Click() {
    Handle("tb_Contradiction_Click", [&] { SetActiveBox(1); });
}

void frm_TRIZ::tb_Contradiction_Change() {
    Handle("tb_Contradiction_Change", [&] {
        SetActiveBox(1);
        // A new contradiction makes the choice worth saving again; it never takes Save away.
        if (m_Interface::GetWorksheetType() == session::kTRIZSession && GridShowsSelection())
            but_Save->setEnabled(true);
    });
}

void frm_TRIZ::tb_Idea_Change() {
    Handle("tb_Idea_Change", [&] { ApplySaveRule(); });
}

// True when a grid row is selected and the grid's principles belong to the features now chosen.
// With gridPair_ at 9 and 12, choosing feature 14 to improve breaks the match until a degraded
// feature is picked and the grid is loaded anew. The selections are tested first because
// SelectedNumber raises without one.
bool frm_TRIZ::GridShowsSelection() const {
    if (!gridPair_ || lv_Principles->SelectedRow() < 1) return false;
    if (!dd_ImprovingFeature->SelectedItem() || !dd_DegradedFeature->SelectedItem()) return false;
    return gridPair_->first == SelectedNumber(*dd_ImprovingFeature) &&
           gridPair_->second == SelectedNumber(*dd_DegradedFeature);
}

// Save needs both a session sheet and a matching grid row. The rule does not know whether the
// entries were saved already: but_Save_Click turns the button off, and the next handler that
// applies the rule may turn it on again. session::WriteRow adds no record equal to the last one.
void frm_TRIZ::ApplySaveRule() {
    but_Save->setEnabled(m_Interface::GetWorksheetType() == session::kTRIZSession && GridShowsSelection());
    // A session sheet gone with its workbook leaves the way to a new one.
    if (!m_Interface::KeptSheetGone().empty()) but_CreateTRIZSession->setVisible(true);
}

// ------------------------------------------------------------------ the lists

std::int16_t frm_TRIZ::SelectedNumber(const qel::gui::ImageCombo& list) const {
    std::optional<qel::gui::ImageCombo::ComboItem> item = list.SelectedItem();
    if (!item) qel::RaiseRuntime(qel::vb::ObjectNotSet, "qelTRIZ3");
    // The number is the item's text up to its first "-" ("9-Speed").
    const QString number = item->Text.section('-', 0, 0);
    // "9-Speed" becomes "9" and then 9. The checked conversion comes before the narrowing cast, so
    // that a number out of range raises instead of wrapping.
    return static_cast<std::int16_t>(qel::CheckedInt(qel::CDbl(qel::Variant(number.toStdString()))));
}

// Refills one feature list: target 0 is the improving list, 1 the degraded one, and another number
// does nothing. Each column of the table is one entry, with its text in row 1 and its category in
// row 2. Signals stay blocked, so the first entry becomes selected without its click handler
// running; the callers do the follow-up work they need.
void frm_TRIZ::AddDesignParameters(const ItemTable& list, int target) {
    qel::gui::ImageCombo* combo = target == 0   ? dd_ImprovingFeature
                                  : target == 1 ? dd_DegradedFeature
                                                : nullptr;
    if (!combo) return;
    const QSignalBlocker quiet(combo);
    combo->Clear();
    if (target == 1 && list.Columns() == 0) return;
    for (long k = 1; k <= list.Columns(); ++k)
        combo->Add(static_cast<int>(k), Q(list.Text(1, k)), Q(list.Text(1, k)),
                   CategoryPicture(list.Text(2, k)));
    combo->SelectedItem(1);
}

// A new category replaces the improving list and selects its first entry. The degraded list is not
// touched here: it is loaded when a feature to improve or a degraded category is picked.
void frm_TRIZ::dd_ImproveCategory_Click() {
    Handle("dd_ImproveCategory_Click", [&] {
        ItemTable list;
        m_Interface::GetImproveDesignParameters(list, dd_ImproveCategory->Text().toStdString());
        AddDesignParameters(list, 0);
        ApplySaveRule();
    });
}

// The degraded list depends on the improving feature as well as on its own category, so it is
// rebuilt here. That selects its first entry without loading the grid, and Save goes off unless
// the pair happens to be the one the grid already shows.
void frm_TRIZ::dd_ImprovingFeature_Click() {
    Handle("dd_ImprovingFeature_Click", [&] {
        ItemTable list;
        m_Interface::GetDegradeParameters(list, SelectedNumber(*dd_ImprovingFeature),
                                          dd_DegradeCategory->Text().toStdString());
        AddDesignParameters(list, 1);
        UpdateIDefinition();
        ApplySaveRule();
    });
}

void frm_TRIZ::dd_DegradeCategory_Click() {
    Handle("dd_DegradeCategory_Click", [&] {
        ItemTable list;
        m_Interface::GetDegradeParameters(list, SelectedNumber(*dd_ImprovingFeature),
                                          dd_DegradeCategory->Text().toStdString());
        AddDesignParameters(list, 1);
        ApplySaveRule();
    });
}

void frm_TRIZ::dd_DegradedFeature_Click() {
    Handle("dd_DegradedFeature_Click", [&] {
        const std::int16_t improving = SelectedNumber(*dd_ImprovingFeature);
        const std::int16_t degraded = SelectedNumber(*dd_DegradedFeature);
        ItemTable list;
        m_Interface::GetInventivePrinciples(list, improving, degraded);
        AddInventivePrinciples(list);
        // An empty result leaves the old principles in the grid, so gridPair_ keeps the old pair
        // too: it describes the grid, not the lists.
        if (list.Columns() > 0) gridPair_ = {improving, degraded};
        {
            // The row is selected silently and the handler is then called directly, so the first
            // principle is loaded once whether or not row 1 was selected before.
            const QSignalBlocker quiet(lv_Principles);
            lv_Principles->SelectedRow(1);
        }
        lv_Principles_SelectionChange(1, 1);
        UpdateDDefinition();
        ApplySaveRule();
    });
}

// ------------------------------------------------------------------ pop-ups

void frm_TRIZ::ShowDefinition(bool improving, bool open) {
    // Shared by both pop-ups. With open set, as from the picture buttons, the pop-up is created if
    // needed and shown; without it, a new choice only refreshes the text of a pop-up that exists.
    qel::gui::ImageCombo& list = improving ? *dd_ImprovingFeature : *dd_DegradedFeature;
    const std::string definition = m_Interface::GetDesignParameterDefinition(SelectedNumber(list));
    QPointer<frm_ParameterDefinition>& popup = improving ? frm_IDefinition : frm_DDefinition;
    if (!popup) {
        if (!open) return;
        popup = new frm_ParameterDefinition(improving);
    }
    popup->Fill(list.Text(), Q(definition));
    if (!open) return;
    // The flag is set after this call, so if ShowModeless raises because a modal window is open,
    // the pop-up is not counted as shown.
    ShowModeless(*popup);
    (improving ? State().IDefinitionShown : State().DDefinitionShown) = true;
}

void frm_TRIZ::im_Improve_Click() {
    Handle("im_Improve_Click", [&] { ShowDefinition(true, true); });
}

void frm_TRIZ::im_Degrade_Click() {
    Handle("im_Degrade_Click", [&] { ShowDefinition(false, true); });
}

void frm_TRIZ::UpdateIDefinition() {
    Handle("UpdateIDefinition", [&] {
        if (State().IDefinitionShown) ShowDefinition(true, false);
    });
}

void frm_TRIZ::UpdateDDefinition() {
    Handle("UpdateDDefinition", [&] {
        if (State().DDefinitionShown) ShowDefinition(false, false);
    });
}

// ------------------------------------------------------------------ principles

void frm_TRIZ::AddInventivePrinciples(const ItemTable& list) {
    Handle("AddInventivePrinciples", [&] {
        if (list.Columns() == 0) return;
        tb_Definition->clear();
        tb_Examples->clear();
        // Clearing and filling must not pass for a selection by the user, which would make
        // ShowPrinciple read rows that are not filled yet.
        const QSignalBlocker quiet(lv_Principles);
        lv_Principles->Clear();
        using namespace qel::gui;
        for (long k = 1; k <= list.Columns(); ++k) {
            const int row = static_cast<int>(k);
            // The number before the first "-", the name after it ("8-Anti-weight").
            const QString item = Q(list.Text(1, k));
            // For "8-Anti-weight" dash is 1: the number is "8", and the name keeps its own dash.
            // Without a dash the position is -1; left(-1) then returns the whole text for the
            // first column, and the name stays empty.
            const qsizetype dash = item.indexOf('-');
            lv_Principles->CellDetails(row, 1, item.left(dash), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            lv_Principles->CellDetails(row, 2, dash < 0 ? QString() : item.mid(dash + 1),
                                       DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
            lv_Principles->CellDetails(row, 3, Q(list.Text(2, k)), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            lv_Principles->RowHeight(row, 15);
        }
    });
}

void frm_TRIZ::ShowPrinciple(int row) {
    // The number comes from the cell, not from the row's position, because sorting moves
    // principles to other rows.
    const std::int16_t principle = static_cast<std::int16_t>(
        qel::CheckedInt(qel::CDbl(qel::Variant(lv_Principles->CellText(row, 1).toStdString()))));
    // The definitions are kept in a member because ts_Definitions_Click later picks from them by
    // tab number. The examples are not loaded here but in that handler, for the definition whose
    // tab is selected.
    m_Interface::InventivePrincipleDefinitions(PrincipleDefinitions, principle);
    ts_Definitions->Clear();
    for (std::size_t d = 1; d <= PrincipleDefinitions.size(); ++d)
        ts_Definitions->Add(QString::number(d), {}, QString::number(d));
    tb_Definition->setPlainText(PrincipleDefinitions.empty() ? QString() : Q(PrincipleDefinitions.front()));
    if (ts_Definitions->Count() > 0) ts_Definitions->Item(1).Selected(true);
}

void frm_TRIZ::lv_Principles_SelectionChange(int row, int /*column*/) {
    Handle("lv_Principles_SelectionChange", [&] {
        ShowPrinciple(row);
        MoveRowConnector();
        ApplySaveRule();
    });
}

void frm_TRIZ::lv_Principles_GotFocus() {
    Handle("lv_Principles_GotFocus", [&] {
        if (const int row = lv_Principles->SelectedRow(); row > 0) ShowPrinciple(row);
        ActivateStep(3);
    });
}

void frm_TRIZ::MoveRowConnector() {
    const int row = lv_Principles->SelectedRow();
    if (row < 1) return;
    int left = 0, top = 0, width = 0, height = 0;
    lv_Principles->CellBoundary(row, 1, left, top, width, height);
    // The cell's place is relative to the grid, so the grid's own position is added. A cell at top
    // 20 and 15 high gives y = 24 + 20 + 1 + 7 = 52.
    const int rowTop = lv_Principles->y() + top + 1;
    const int y = rowTop + qelcommon::MExceptionHandler::IntegerDivide(
                               height, 2, qelcommon::MExceptionHandler::Naming::Program);
    // The horizontal line moves as a whole, the vertical one only at its upper end, so the two
    // still meet and the lower corner stays where it is.
    ln_H2->SetLine({ln_H2->From().x(), y}, {ln_H2->To().x(), y});
    ln_V2->SetLine({ln_V2->From().x(), y}, ln_V2->To());
}

void frm_TRIZ::MoveTabConnector() {
    qel::gui::qelTab* tab = ts_Definitions->SelectedTab();
    if (!tab) return;
    // DisplayIndex counts the tabs from 1, tabRect from 0.
    const QRect r = ts_Definitions->tabBar()->tabRect(tab->DisplayIndex() - 1);
    // The offsets of the control, its bar and the tab add up to a place in the frame: a tab that
    // starts at 28 and is 28 wide, in a bar at 0, is met at 36 + 0 + 28 + 14 = 78.
    const int x = ts_Definitions->x() + ts_Definitions->tabBar()->x() + r.left() + r.width() / 2;
    ln_VUpper->SetLine({x, ln_VUpper->From().y()}, {x, ln_VUpper->To().y()});
    ln_H1->SetLine({x, ln_H1->From().y()}, ln_H1->To());
}

// Shows the definition of the selected tab and loads the examples that belong to it. Finding them
// takes both the principle, read from the selected grid row, and the definition's number.
void frm_TRIZ::ts_Definitions_Click() {
    Handle("ts_Definitions_Click", [&] {
        qel::gui::qelTab* tab = ts_Definitions->SelectedTab();
        if (!tab) return;
        const int d = tab->Index();
        // Tabs count from 1, so tab 2 shows element 1. If tabs and definitions ever disagree, at
        // raises rather than reading past the end.
        tb_Definition->setPlainText(Q(PrincipleDefinitions.at(static_cast<std::size_t>(d - 1))));
        const int row = lv_Principles->SelectedRow();
        const std::int16_t principle = static_cast<std::int16_t>(
            qel::CheckedInt(qel::CDbl(qel::Variant(lv_Principles->CellText(row, 1).toStdString()))));
        // A definition without examples shows none, never those of another.
        PrincipleExamples.clear();
        m_Interface::InventivePrincipleExamples(PrincipleExamples, principle, static_cast<std::int16_t>(d));
        MoveTabConnector();
        ts_Examples->Clear();
        for (std::size_t e = 1; e <= PrincipleExamples.size(); ++e)
            ts_Examples->Add(QString::number(e), {}, QString::number(e));
        tb_Examples->setPlainText(PrincipleExamples.empty() ? QString() : Q(PrincipleExamples.front()));
        if (ts_Examples->Count() > 0) ts_Examples->Item(1).Selected(true);
        ApplySaveRule();
    });
}

void frm_TRIZ::ts_Examples_Click() {
    Handle("ts_Examples_Click", [&] {
        qel::gui::qelTab* tab = ts_Examples->SelectedTab();
        if (!tab) return;
        tb_Examples->setPlainText(Q(PrincipleExamples.at(static_cast<std::size_t>(tab->Index() - 1))));
        ApplySaveRule();
    });
}

void frm_TRIZ::lv_Principles_ColumnClick(int column) {
    Handle("lv_Principles_ColumnClick", [&] {
        using namespace qel::gui;
        // A click on an ascending column turns it descending; from any other state it becomes
        // ascending.
        const int order =
            lv_Principles->ColumnSortOrder(column) == ecgSortAscending ? ecgSortDescending : ecgSortAscending;
        lv_Principles->ColumnSortOrder(column, order);
        // Cleared so that only the clicked column decides the order, without keys left from
        // earlier clicks.
        lv_Principles->SortObject().Clear();
        lv_Principles->SortObject().Add(column, order, lv_Principles->ColumnSortType(column));
        lv_Principles->Sort();
        // The chosen row moved with its principle; so does its connector.
        MoveRowConnector();
    });
}

// Refuses the change, so the columns keep the widths Form_Initialize gave them.
void frm_TRIZ::lv_Principles_ColumnWidthChanging(int, int, bool& cancel) {
    cancel = true;
}

// ------------------------------------------------------------------ buttons

TRIZSessionRow frm_TRIZ::SnapShot() const {
    // Takes the texts as shown. The features keep their number, as in "9-Speed", while the
    // principle comes from column 2 and is the name alone. What is not selected stays an empty
    // string, and the explanation and example are the ones on display.
    TRIZSessionRow row;
    row.Contradiction = tb_Contradiction->text().toStdString();
    if (std::optional<qel::gui::ImageCombo::ComboItem> item = dd_ImprovingFeature->SelectedItem())
        row.ImprovingFeature = item->Text.toStdString();
    if (std::optional<qel::gui::ImageCombo::ComboItem> item = dd_DegradedFeature->SelectedItem())
        row.DegradedFeature = item->Text.toStdString();
    if (const int selected = lv_Principles->SelectedRow(); selected > 0)
        row.Principle = lv_Principles->CellText(selected, 2).toStdString();
    row.Explanation = tb_Definition->toPlainText().toStdString();
    row.Example = tb_Examples->toPlainText().toStdString();
    row.Idea = tb_Idea->toPlainText().toStdString();
    return row;
}

void frm_TRIZ::TRIZSnapShot() {
    Handle("TRIZSnapShot", [&] { m_Interface::WriteToTRIZSessionSheet(SnapShot()); });
}

void frm_TRIZ::but_Save_Click() {
    Handle("but_Save_Click", [&] {
        if (const std::string gone = m_Interface::KeptSheetGone(); !gone.empty()) {
            OfferNewSession(gone);
            return;
        }
        TRIZSnapShot();
        but_Save->setEnabled(false);
    });
}

// Looks only at the two typed texts, which would be lost with the window; features and principles
// can be chosen again. With both empty there is nothing to lose, and the sheet is not asked.
bool frm_TRIZ::TextUnsaved() const {
    const TRIZSessionRow row = SnapShot();
    if (row.Contradiction.empty() && row.Idea.empty()) return false;
    return !m_Interface::SessionHoldsTexts(row);
}

// Returns true when the window may close. With Save disabled it can only ask whether to discard
// unsaved text, and No is the preset answer. With Save enabled it offers to save, and Cancel keeps
// the window open. After Yes the sheet is asked, not the button, as but_Save_Click disables the
// button without learning whether a row was written.
bool frm_TRIZ::AskToSaveEntries() {
    if (!but_Save->isEnabled()) {
        if (!TextUnsaved()) return true;
        return qel::MsgBox("The text typed in the TRIZ window is not saved, and Save cannot save it yet: it needs a "
                           "TRIZ session sheet and an inventive principle chosen for the two features.\n\n"
                           "Discard the text?",
                           qel::vbYesNo | qel::vbExclamation | qel::vbDefaultButton2, "TRIZ") == qel::vbYes;
    }
    const int answer = qel::MsgBox("Do you want to save the TRIZ window's entries to the TRIZ session sheet?",
                                   qel::vbYesNoCancel | qel::vbExclamation, "TRIZ");
    if (answer == qel::vbCancel) return false;
    if (answer == qel::vbNo) return true;
    but_Save_Click();
    // A save that wrote nothing (refused, or the sheet gone) keeps the window.
    return !TextUnsaved();
}

void frm_TRIZ::OfferNewSession(const std::string& gone) {
    const int answer = qel::MsgBox(gone +
                                       ": nothing was saved.\n\nCreate a new TRIZ Session worksheet in the active "
                                       "workbook and save there?",
                                   qel::vbYesNo | qel::vbExclamation, "Tavrin Warning");
    // Save goes off and the create button appears whatever the answer is, so after No the user can
    // still make a sheet later. After Yes the row is written at once, without going back through
    // but_Save_Click.
    but_Save->setEnabled(false);
    but_CreateTRIZSession->setVisible(true);
    if (answer != qel::vbYes) return;
    but_CreateTRIZSession_Click();
    // A copy that failed has been reported and keeps nothing to save into.
    if (m_Interface::GetWorksheetType() != session::kTRIZSession) return;
    TRIZSnapShot();
    but_Save->setEnabled(false);
}

void frm_TRIZ::but_CreateTRIZSession_Click() {
    Handle("but_CreateTRIZSession_Click", [&] {
        const std::string name = m_Interface::GetUniqueWorksheetName("TRIZ Session");
        // A failed copy stamps nothing: the sheet kept before stays what it was.
        if (!m_Interface::CopyTemplate(name, "template_TRIZ", false, false)) return;
        // The names mark the copy as a session sheet, which ApplySaveRule and a later save depend
        // on. The create button is hidden only after this, so a failed copy leaves it there for
        // another try.
        m_Interface::AddTavrinNamestoWorksheet(session::kTRIZSession);
        but_CreateTRIZSession->setVisible(false);
        ApplySaveRule();
    });
}

void frm_TRIZ::but_Cancel_Click() {
    Handle("but_Cancel_Click", [&] {
        if (!AskToSaveEntries()) return;
        // close() leads to Form_Unload as well, where the filter is found already removed.
        RemoveExceptionFilter();
        close();
    });
}

} // namespace qelTRIZ3
