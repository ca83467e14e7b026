/*
 * Collects the choices for carrying the items of an importance worksheet on to a new worksheet,
 * and passes them to the creation functions. Form_Load fills the lists and proposes a name, and
 * the handlers then keep the name, score source, decimal places and overwrite box in line with the
 * chosen destination. Request gathers the widgets' state into one value, which OK gives to
 * RunFlowDown; the dialog closes only if that reports success. model and setModel let code read
 * and set the same choices, with setModel going through the handlers' rules.
 */
#include "qelTavrin3/frm_NextImportance.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"

#include "importance_gui.h"
#include "importance_internal.h"
#include "qfd_gui.h"

#include "qelTavrinObjects3/Catalogue.h"

#include "common/EntryTrap.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/status_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qelTavrin3 {

using m_QFD::gui::Named;

namespace {

// Applied to the proposed names and also handed to the frame that holds the name box.
constexpr int kMaxName = 30;
constexpr int kHelpContext = 86;
// Positions in ImageList1, counted from 1 in the order Build adds the icons. They also serve as
// the kind of a destination: the click handler and Request tell a QFD, a selection matrix and a
// template apart by them.
constexpr int kQFDImage = 1, kSelectionImage = 2, kTemplateImage = 3;

// The cut to kMaxName comes last, so a proposal is never longer than 30 characters.
QString Proposal(const std::string& base) {
    return QString::fromStdString(m_Interface::GetUniqueWorksheetName(base)).left(kMaxName);
}

} // namespace

// Build also connects the signals, so values set in Form_Load already run the handlers. The order
// of the steps there depends on it.
frm_NextImportance::frm_NextImportance(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Load();
}

frm_NextImportance::~frm_NextImportance() = default;

void frm_NextImportance::Build() {
    setObjectName("frm_NextImportance");
    setWindowTitle("Importance Flow Down");
    qelFrame_FlowDown = Named(new qel::gui::qelFrameControl({}, this), "qelFrame_FlowDown");
    ob_All = Named(new QRadioButton("All"), "ob_All");
    ob_Selected = Named(new QRadioButton("Selected Rows on Active Worksheet"), "ob_Selected");
    auto* flow = new QVBoxLayout(qelFrame_FlowDown);
    flow->addWidget(ob_All);
    flow->addWidget(ob_Selected);

    // The frame and its widgets are made by a helper. The pointers are copied into members because
    // the handlers below work on them directly.
    const auto properties = m_Importance::gui::MakeDestinationFrame(this, kMaxName, "cb_CopyCellComments");
    qelFrame_Properties = properties.frame;
    Label4 = properties.typeLabel;
    dd_Destination = properties.destination;
    Label1 = properties.nameLabel;
    tb_Name = properties.name;
    cb_Overwrite = properties.overwrite;
    cb_CopyCellComments = properties.copyComments;

    qelFrame_Source =
        Named(new qel::gui::qelFrameControl(" Select Importance Source ", this), "qelFrame_Source");
    dd_ScoreSource = Named(new QComboBox, "dd_ScoreSource");
    lb_QFDImportance = Named(new QLabel("QFD Importance Decimal Places:"), "lb_QFDImportance");
    dd_DecPlaces = Named(new QComboBox, "dd_DecPlaces");
    auto* source = new QGridLayout(qelFrame_Source);
    source->addWidget(dd_ScoreSource, 0, 0, 1, 2);
    source->addWidget(lb_QFDImportance, 1, 0);
    source->addWidget(dd_DecPlaces, 1, 1, Qt::AlignLeft);
    source->setColumnStretch(1, 1);

    ImageList1 = new qel::gui::qelImgList(this);
    ImageList1->setObjectName("ImageList1");
    ImageList1->Add(m_Importance::gui::QFDIcon());
    ImageList1->Add(m_Importance::gui::MatrixIcon());
    ImageList1->Add(m_Importance::gui::TemplateIcon());
    StatusBar1 = Named(new qel::gui::StatusBar, "StatusBar1");
    StatusBar1->AddPanel();
    but_Create = Named(new QPushButton("OK"), "but_Create");
    but_Create->setDefault(true); // Enter presses it
    but_Cancel = Named(new QPushButton("Cancel"), "but_Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {but_Create, but_Cancel}) {
        // Keeps OK the default button while either of the two has the focus.
        b->setAutoDefault(false);
        b->setFixedWidth(89);
        buttons->addWidget(b);
    }
    auto* all = new QVBoxLayout(this);
    all->addWidget(qelFrame_FlowDown);
    all->addWidget(qelFrame_Properties);
    all->addWidget(qelFrame_Source);
    all->addLayout(buttons);
    all->addWidget(StatusBar1);
    all->setContentsMargins(8, 8, 8, 0);
    m_QFD::gui::UseTahoma(*this);
    setFixedWidth(400);

    // A filter chosen, by a click or from code.
    for (QRadioButton* b : {ob_All, ob_Selected})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // A switch between the two options toggles both buttons, one off and one on. Acting
            // only on the one turned on runs ob_Click once per change.
            if (on) ob_Click();
        });
    connect(dd_Destination, &qel::gui::ImageCombo::Click, this, &frm_NextImportance::dd_Destination_Click);
    connect(tb_Name, &QLineEdit::textChanged, this, &frm_NextImportance::tb_Name_Change);
    connect(but_Create, &QPushButton::clicked, this, &frm_NextImportance::but_Create_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_NextImportance::but_Cancel_Click);
    // Done at the end of Build because findChildren sees only widgets that already belong to the
    // dialog, which they do once their layouts are in place.
    auto* focus = new m_QFD::gui::FocusWatch(this, [this](QWidget* w) { MarkFrame(w); });
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) focus->Watch(w);
}

// Highlights the frame that holds the focused widget. The two buttons clear both marks, and a
// widget not named here leaves the marks as they are.
void frm_NextImportance::MarkFrame(QWidget* focused) {
    if (focused == ob_All || focused == ob_Selected) {
        qelFrame_FlowDown->Focus(true);
        qelFrame_Properties->Focus(false);
    } else if (focused == tb_Name || focused == cb_Overwrite) {
        qelFrame_FlowDown->Focus(false);
        qelFrame_Properties->Focus(true);
    } else if (focused == but_Create || focused == but_Cancel) {
        qelFrame_FlowDown->Focus(false);
        qelFrame_Properties->Focus(false);
    }
}

// Stores the help number as a property of the dialog. Qt sends a resize event before a window is
// first shown, so the property is there by then.
void frm_NextImportance::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    setProperty("HelpContextID", kHelpContext);
}

// Fills the lists and sets the starting choices. The name and the overwrite box come last because
// the handlers set off by earlier steps may write to them.
void frm_NextImportance::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_NextImportance.Form_Load", [&] {
        dd_DecPlaces->clear();
        for (int d = 0; d <= 6; ++d)
            dd_DecPlaces->addItem(QString::number(d));
        const long places = m_Interface::GetDecPlaces();
        // The entries run from 0 to 6 in order, so index and number of places are the same. A
        // setting outside that range, such as 8, falls back to 2.
        dd_DecPlaces->setCurrentIndex(places >= 0 && places <= 6 ? static_cast<int>(places) : 2);
        qelFrame_FlowDown->Caption("Select Items to Flow Down");
        ob_All->setChecked(true);

        // Without a catalogue service, or when it gives no catalogue, the loop below adds nothing
        // and only the built-in destinations are offered.
        const qelTavrinObjects3::cTavrinTemplates* catalogue =
            Services().LoadUserTemplateCatalogue ? Services().LoadUserTemplateCatalogue() : nullptr;
        dd_ScoreSource->clear();
        dd_Destination->ImageList(ImageList1);
        dd_Destination->Clear();
        dd_Destination->Add(std::nullopt, {}, "QFD", kQFDImage);
        for (long i = 1; catalogue && i <= catalogue->Count(); ++i) {
            const auto entry = catalogue->Item(i);
            // Only QFD templates that are available are listed. The key keeps the catalogue
            // position, not the list position: if entries 1 and 3 qualify, their keys are
            // Template_1 and Template_3.
            if (entry && entry->TemplateType() == qelQFD && entry->Available())
                dd_Destination->Add(std::nullopt, "Template_" + QString::number(i),
                                    QString::fromStdString(entry->Name()), kTemplateImage, kTemplateImage);
        }
        for (const char* text : {"Row Total", "Relative Importance", "Scaled Importance"})
            dd_ScoreSource->addItem(text);
        for (const char* text : {"Pugh", "TOPSIS", "QEL"})
            dd_Destination->Add(std::nullopt, {}, text, kSelectionImage);
        dd_ScoreSource->setCurrentIndex(0);
        dd_Destination->SelectedItem(1);
        dd_Destination->Redraw();
        ob_All->setChecked(true);
        // Called directly because checking a button that is already checked sends no signal, and
        // the count would not be refreshed by it.
        UpdateStatusBar();
        // Follows the choice of destination, whose click handler writes a proposal of its own into
        // the same box.
        tb_Name->setText(Proposal(m_Importance::detail::Sheet().GetName()));
        cb_Overwrite->setEnabled(false);
    });
}

// First returns to the common state, with the score source free and the decimal places hidden,
// then applies what the chosen kind needs. With no item selected the common state stays.
void frm_NextImportance::dd_Destination_Click() {
    qelcommon::Trapped(HandOver, "frm_NextImportance.dd_Destination_Click", [&] {
        dd_ScoreSource->setEnabled(true);
        lb_QFDImportance->hide();
        dd_DecPlaces->hide();
        std::optional<qel::gui::ImageCombo::ComboItem> item = dd_Destination->SelectedItem();
        if (!item) return;
        if (item->Image == kQFDImage || item->Image == kTemplateImage) {
            tb_Name->setText(Proposal("QFD"));
            // Index 2 is "Scaled Importance". A QFD or template destination is tied to it, so the
            // list is locked and the decimal places are offered instead.
            dd_ScoreSource->setCurrentIndex(2);
            dd_ScoreSource->setEnabled(false);
            lb_QFDImportance->show();
            dd_DecPlaces->show();
        } else if (item->Text == "Pugh" || item->Text == "TOPSIS" || item->Text == "QEL") {
            tb_Name->setText(Proposal(item->Text.toStdString()));
        }
    });
}

// Overwriting is offered only while the name is already taken. textChanged also fires for names
// set by code, so proposals are checked like typed ones.
void frm_NextImportance::tb_Name_Change() {
    cb_Overwrite->setEnabled(!m_Interface::IsUniqueWorksheetName(tb_Name->text().toStdString()));
}

void frm_NextImportance::ob_Click() {
    UpdateStatusBar();
    dd_ScoreSource->setEnabled(true);
}

// The qualified name reaches the free function; unqualified, the call would find this method
// again. The empty value handed to Trapped stands for a failed count and turns into empty text in
// the status bar.
QVariant frm_NextImportance::GetNumberFlow(long flow) {
    return qelcommon::Trapped(HandOver, "frm_NextImportance.GetNumberFlow", {},
                              [&] { return QVariant::fromValue(qelTavrin3::GetNumberFlow(flow)); });
}

void frm_NextImportance::UpdateStatusBar() {
    // 1 asks for the rows selected on the sheet, 0 for all items.
    const QVariant count = GetNumberFlow(ob_Selected->isChecked() ? 1 : 0);
    StatusBar1->PanelText(1, "Number of Items Selected: " + count.toString());
}

// The one place where the widgets become a request; but_Create_Click and both Create methods start
// from it.
FlowDownRequest frm_NextImportance::Request() const {
    FlowDownRequest r;
    r.selectedRows = ob_Selected->isChecked();
    std::optional<qel::gui::ImageCombo::ComboItem> item = dd_Destination->SelectedItem();
    if (item) {
        r.destination = item->Text.toStdString();
        // Set only for a template, so an empty key tells the receiver that a built-in destination
        // was chosen.
        if (item->Image == kTemplateImage) r.templateKey = item->Key.toStdString();
    }
    r.name = tb_Name->text().toStdString();
    r.overwrite = cb_Overwrite->isChecked();
    // Passed along with the check mark, because the box keeps its mark when a unique name disables
    // it.
    r.overwriteEnabled = cb_Overwrite->isEnabled();
    r.copyComments = cb_CopyCellComments->isChecked();
    // Counts from 0: row total, relative importance, scaled importance.
    r.scoreSource = dd_ScoreSource->currentIndex();
    r.decPlaces = dd_DecPlaces->currentIndex();
    return r;
}

// For callers that bring their own name and overwrite choice. The remaining settings come from the
// dialog as it stands, and the unnamed text argument is not used.
void frm_NextImportance::CreateNextQFD(const std::string& name, long count, const std::string&,
                                       bool overwrite) {
    FlowDownRequest r = Request();
    r.name = name;
    r.overwrite = overwrite;
    qelTavrin3::CreateNextQFD(r, count);
}

// Like CreateNextQFD, but the score source is also given by the caller.
void frm_NextImportance::CreateNextSelection(const std::string& name, long count, const std::string&,
                                             bool overwrite, const std::string& kind, int scoreIndex) {
    FlowDownRequest r = Request();
    r.name = name;
    r.overwrite = overwrite;
    r.scoreSource = scoreIndex;
    // A kind other than "Pugh" or "TOPSIS" is created as a QEL matrix; the text is compared
    // exactly, including case.
    const WorksheetType type = kind == "Pugh" ? qelPugh : kind == "TOPSIS" ? qelTOPSIS : qelQELMatrix;
    qelTavrin3::CreateNextSelection(r, count, type);
}

void frm_NextImportance::but_Create_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The false is the result for a run that fails, so the dialog stays open and the choices can
    // be changed and tried again.
    const bool close = qelcommon::Trapped(HandOver, "frm_NextImportance.but_Create_Click", false,
                                          [&] { return RunFlowDown(Request()); });
    // Restored before accept, to match the one override set above on both outcomes.
    QApplication::restoreOverrideCursor();
    if (close) accept();
}

void frm_NextImportance::but_Cancel_Click() {
    reject();
}

// The first entry with the text wins. Templates are listed ahead of Pugh, TOPSIS and QEL, so a
// template with one of those names is found first. An empty key means either an unknown text or a
// built-in destination.
std::string frm_NextImportance::DestinationKey(const std::string& text) const {
    for (int i = 1; i <= dd_Destination->Count(); ++i)
        if (dd_Destination->Item(i).Text.toStdString() == text)
            return dd_Destination->Item(i).Key.toStdString();
    return {};
}

int frm_NextImportance::DestinationImage(const std::string& text) const {
    for (int i = 1; i <= dd_Destination->Count(); ++i)
        if (dd_Destination->Item(i).Text.toStdString() == text) return dd_Destination->Item(i).Image;
    // No destination uses 0, since the image constants start at 1.
    return 0;
}

frm_NextImportance::Model frm_NextImportance::model() const {
    Model m;
    m.selectedRows = ob_Selected->isChecked();
    for (int i = 1; i <= dd_Destination->Count(); ++i)
        m.destinations.push_back(dd_Destination->Item(i).Text.toStdString());
    if (std::optional<qel::gui::ImageCombo::ComboItem> item = dd_Destination->SelectedItem())
        m.destination = item->Text.toStdString();
    m.name = tb_Name->text().toStdString();
    m.overwrite = cb_Overwrite->isChecked();
    m.overwriteEnabled = cb_Overwrite->isEnabled();
    m.copyComments = cb_CopyCellComments->isChecked();
    m.scoreSource = dd_ScoreSource->currentIndex();
    m.scoreSourceEnabled = dd_ScoreSource->isEnabled();
    m.decPlaces = dd_DecPlaces->currentIndex();
    // isHidden reports what the click handler set, even while the dialog itself is not on screen.
    m.decPlacesShown = !dd_DecPlaces->isHidden();
    m.status = StatusBar1->PanelText(1).toStdString();
    return m;
}

// Applies the choices in the order a user would: filter, destination, name, then the rest. The
// destination must precede the name and score source, because its handler changes both.
void frm_NextImportance::setModel(const Model& m) {
    const QString shown = tb_Name->text();
    QRadioButton* filter = m.selectedRows ? ob_Selected : ob_All;
    filter->setChecked(true);
    // Called directly because checking an already checked button sends no signal.
    ob_Click();
    // Items count from 1 and currentIndex from 0, so item 3 is the current one when the index is
    // 2. An item already selected is not selected again, and a text not in the list leaves the
    // choice as it was.
    for (int i = 1; i <= dd_Destination->Count(); ++i)
        if (dd_Destination->Item(i).Text.toStdString() == m.destination &&
            i != dd_Destination->currentIndex() + 1)
            dd_Destination->SelectedItem(i);
    // Typed only when it differs from what the box showed: an untouched box
    // keeps what the destination proposes.
    if (QString::fromStdString(m.name) != shown) tb_Name->setText(QString::fromStdString(m.name));
    cb_Overwrite->setChecked(m.overwrite);
    cb_CopyCellComments->setChecked(m.copyComments);
    // A QFD or template destination locks the source, and its fixed choice then wins over the one
    // in the model.
    if (dd_ScoreSource->isEnabled()) dd_ScoreSource->setCurrentIndex(m.scoreSource);
    dd_DecPlaces->setCurrentIndex(m.decPlaces);
}

} // namespace qelTavrin3
