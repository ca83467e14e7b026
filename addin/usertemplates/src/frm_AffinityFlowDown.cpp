/*
 * Lets the user pick groups and ideas from an affinity worksheet and send them to a new or an
 * existing worksheet as rows or columns. Building the dialog lays out the controls, then loading
 * turns the sheet into XML, reads it back into the affinity object and fills the tree and the
 * drop-downs from it. The handlers keep the dependent lists, the suggested name and the enabled
 * controls in step with the choices. Export gathers these into one request for m_Affinity and
 * closes the dialog when that succeeds. The picture numbers double as the kind of each tree node
 * and list entry, so the picture lists and the constants must agree.
 */
#include "qelTavrin3/frm_AffinityFlowDown.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/m_Affinity.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "qfd_gui.h"
#include "templates_gui.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/tree_view.h"
#include "qel/msgbox.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using templates_gui::Q;
using templates_gui::TwipsRect;

namespace {

// The tree's pictures, from 0.
constexpr int kTreeGroup = 0, kTreeGroupIdea = 1, kTreeUngrouped = 2, kTreeStatement = 3;
// The drop-downs' pictures, from 1; each marks the kind of its entry.
constexpr int kListMatrix = 1, kListQFD = 2, kListTemplate = 3, kListRows = 4, kListColumns = 5, kListAHP = 6;

// A control placed in twips, with the anchor letters the resizer reads.
template <class W> W* PlaceTwips(W* w, QWidget* parent, QRect where, const char* anchor = "") {
    // The parent comes first, as the geometry is relative to it and changing the parent later
    // would move the control. The rectangle has already been converted by TwipsRect.
    w->setParent(parent);
    w->setGeometry(where);
    if (*anchor) w->setProperty("Tag", anchor);
    return w;
}

// The sizing grip drawn in the corner: three rising rows of dots.
QPixmap SizingGripPicture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128));
    // Row 0 has a dot in column 2, row 1 in columns 1 and 2, and row 2 in all three, which fills
    // the lower right triangle at x and y of 4, 8 and 12.
    for (int row = 0; row < 3; ++row)
        for (int col = 2 - row; col < 3; ++col)
            p.drawRect(4 + col * 4, 4 + row * 4, 2, 2);
    return pixmap;
}

// Adds the two entries of a kind of destination to an "add as" list.
void FillAddAs(qel::gui::ImageCombo& list, int picture) {
    // The kind of destination sets the wording, and the row entry comes first and so is the one
    // chosen. An AHP takes rows alone. For a picture of another kind the list stays empty, and the
    // count is tested before an entry is selected.
    list.Clear();
    auto rows = [&](const char* text) { list.Add(std::nullopt, "Row", text, kListRows); };
    auto columns = [&](const char* text) { list.Add(std::nullopt, "Column", text, kListColumns); };
    if (picture == kListQFD || picture == kListTemplate) {
        rows("Whats");
        columns("Hows");
    } else if (picture == kListMatrix) {
        rows("Criteria");
        columns("Options");
    } else if (picture == kListAHP) {
        rows("Items");
    }
    if (list.Count() > 0) list.SelectedItem(1);
}

std::vector<std::string> EntryTexts(const qel::gui::ImageCombo& list) {
    std::vector<std::string> texts;
    for (int i = 1; i <= list.Count(); ++i)
        texts.push_back(list.Item(i).Text.toStdString());
    return texts;
}

// An empty string stands for no choice.
std::string ChosenText(const qel::gui::ImageCombo& list) {
    const std::optional<qel::gui::ImageCombo::ComboItem> item = list.SelectedItem();
    return item ? item->Text.toStdString() : std::string();
}

} // namespace

// The order matters: the resizer and the loading both work on the controls that Build creates.
frm_AffinityFlowDown::frm_AffinityFlowDown(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Initialize();
    Form_Load();
}

frm_AffinityFlowDown::~frm_AffinityFlowDown() = default;

void frm_AffinityFlowDown::Build() {
    setObjectName("frm_AffinityFlowDown");
    setWindowTitle("Affinity Flow Down");
    resize(TwipsRect(0, 0, 5655, 9135).size());

    qelFrame_ItemstoExport =
        PlaceTwips(Named(new qel::gui::qelFrameControl(" Select Affinity Items to Flow Down "),
                         "qelFrame_ItemstoExport"),
                   this, TwipsRect(120, 120, 5415, 5055), "HW");
    // Children of a frame are placed relative to that frame, not to the dialog.
    TreeView1 = PlaceTwips(Named(new qel::gui::qelTreeView, "TreeView1"), qelFrame_ItemstoExport,
                           TwipsRect(120, 240, 5175, 4695), "HW");
    TreeView1->CheckBoxes(true);
    TreeView1->setHeaderHidden(true);

    QelSelectDestination =
        PlaceTwips(Named(new qel::gui::qelFrameControl(" Destination Properties "), "QelSelectDestination"),
                   this, TwipsRect(120, 5280, 5415, 3255), "TW");
    QWidget* d = QelSelectDestination;
    ob_NewWorksheet = PlaceTwips(Named(new QRadioButton("New Worksheet"), "ob_NewWorksheet"), d,
                                 TwipsRect(120, 280, 2400, 285));
    lblType = PlaceTwips(Named(new QLabel("Type:"), "lblType"), d, TwipsRect(360, 720, 1200, 240));
    dd_NewWorksheetType =
        PlaceTwips(Named(new qel::gui::ImageCombo, "dd_NewWorksheetType"), d, TwipsRect(360, 960, 2175, 330));
    lblWorksheetName = PlaceTwips(Named(new QLabel("Worksheet Name:"), "lblWorksheetName"), d,
                                  TwipsRect(2640, 720, 2000, 240));
    tb_WorksheetName =
        PlaceTwips(Named(new QLineEdit, "tb_WorksheetName"), d, TwipsRect(2640, 960, 2655, 330), "W");
    cb_Overwrite =
        PlaceTwips(Named(new QCheckBox("Overwrite"), "cb_Overwrite"), d, TwipsRect(360, 1440, 1500, 285));
    lbimportas1 = PlaceTwips(Named(new QLabel("Add As:"), "lbimportas1"), d, TwipsRect(2280, 1485, 800, 240));
    dd_AddAs =
        PlaceTwips(Named(new qel::gui::ImageCombo, "dd_AddAs"), d, TwipsRect(3120, 1440, 2175, 330), "W");
    Line1 = PlaceTwips(Named(new QFrame, "Line1"), d, TwipsRect(120, 1800, 5175, 30), "W");
    Line2 = PlaceTwips(Named(new QFrame, "Line2"), d, TwipsRect(120, 3180, 5175, 30), "W");
    for (QWidget* line : {Line1, Line2}) {
        // Both lines were created as QFrame above, which makes the cast valid.
        auto* frame = static_cast<QFrame*>(line);
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
    }
    ob_ExistingWorksheet =
        PlaceTwips(Named(new QRadioButton("Append Existing Worksheet"), "ob_ExistingWorksheet"), d,
                   TwipsRect(120, 1875, 3000, 285));
    lblWorksheetName1 =
        PlaceTwips(Named(new QLabel("Worksheet:"), "lblWorksheetName1"), d, TwipsRect(360, 2320, 1000, 240));
    dd_ExistingWorksheet = PlaceTwips(Named(new qel::gui::ImageCombo, "dd_ExistingWorksheet"), d,
                                      TwipsRect(1440, 2280, 3855, 330), "W");
    lblImportAs =
        PlaceTwips(Named(new QLabel("Append As:"), "lblImportAs"), d, TwipsRect(2040, 2800, 1000, 240));
    dd_AppendAs =
        PlaceTwips(Named(new qel::gui::ImageCombo, "dd_AppendAs"), d, TwipsRect(3120, 2760, 2175, 330), "W");

    but_Export = PlaceTwips(Named(new QPushButton("Export"), "but_Export"), this,
                            TwipsRect(2760, 8640, 1215, 375), "TL");
    but_Close = PlaceTwips(Named(new QPushButton("Close"), "but_Close"), this,
                           TwipsRect(4080, 8640, 1215, 375), "TL");
    but_Export->setDefault(true); // Enter presses it
    // In a dialog an auto-default button becomes the default while it has the focus. Without this,
    // Enter on Close would press Close instead of Export.
    for (QPushButton* b : {but_Export, but_Close})
        b->setAutoDefault(false);
    lblO = PlaceTwips(Named(new QLabel, "lblO"), this, TwipsRect(5160, 8640, 495, 495), "TL");
    lblO->setPixmap(SizingGripPicture());
    lblO->setAlignment(Qt::AlignRight | Qt::AlignBottom);

    qelImgList1 = new qel::gui::qelImgList(this);
    qelImgList1->setObjectName("qelImgList1");
    // Added in the order of the tree constants, from 0: group, idea, ungrouped, statement. A
    // picture put in between would shift the ones after it.
    qelImgList1->Add(templates_gui::GroupIcon());
    qelImgList1->Add(templates_gui::IdeaIcon());
    qelImgList1->Add(templates_gui::UngroupedIcon());
    qelImgList1->Add(templates_gui::StatementIcon());
    ImageList1 = new qel::gui::qelImgList(this);
    ImageList1->setObjectName("ImageList1");
    // These answer to the list constants 1 to 6: matrix, QFD, template, rows, columns and AHP. QFD
    // and template share the house but need separate numbers, because the number tells them apart
    // on export.
    for (const QPixmap& p :
         {templates_gui::ColumnsIcon(), templates_gui::HouseIcon(), templates_gui::HouseIcon(),
          templates_gui::RowsIcon(), templates_gui::ColumnsIcon(), templates_gui::ImportanceIcon()})
        ImageList1->Add(p);
    // Comes after the last control has been created, so that the whole dialog is there to take the
    // font.
    m_QFD::gui::UseTahoma(*this);

    connect(TreeView1, &qel::gui::qelTreeView::nodeCheck, this, &frm_AffinityFlowDown::TreeView1_nodeCheck);
    connect(dd_NewWorksheetType, &qel::gui::ImageCombo::Click, this,
            &frm_AffinityFlowDown::dd_NewWorksheetType_Change);
    connect(dd_ExistingWorksheet, &qel::gui::ImageCombo::Click, this,
            &frm_AffinityFlowDown::dd_ExistingWorksheet_Change);
    // The clicked signal follows the user's click and not setChecked, which is why Form_Load calls
    // the handler itself.
    connect(ob_NewWorksheet, &QRadioButton::clicked, this, &frm_AffinityFlowDown::ob_NewWorksheet_Click);
    connect(ob_ExistingWorksheet, &QRadioButton::clicked, this,
            &frm_AffinityFlowDown::ob_ExistingWorksheet_Click);
    connect(tb_WorksheetName, &QLineEdit::textChanged, this, &frm_AffinityFlowDown::tb_WorksheetName_Change);
    connect(but_Export, &QPushButton::clicked, this, &frm_AffinityFlowDown::but_Export_Click);
    connect(but_Close, &QPushButton::clicked, this, &frm_AffinityFlowDown::but_Close_Click);
}

void frm_AffinityFlowDown::Form_Initialize() {
    // Follows Build, since the controls and their anchor letters must be in place by then.
    resizer_ = std::make_unique<qelcommon::cFormResizer>();
    resizer_->Form(this);
}

// Fills the dialog from the active worksheet: first the tree, then the list of new worksheet
// types, then the existing worksheets, and last the starting choice. An error on the way skips the
// steps after it.
void frm_AffinityFlowDown::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_AffinityFlowDown.Form_Load", [&] {
        qelxl::Worksheet* sheet = State().ExcelWorksheet;
        if (!sheet) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        // Remembered for the handlers: the name field compares its text with this sheet's name,
        // and the export reads from it. If loading stops before this, they have to find it null.
        affinity_ = sheet;
        std::unique_ptr<qelXML3::XMLDocument> doc;
        m_Affinity::CreateXMLfromWorksheet(*sheet, doc, *af_);
        // From here on the groups and ideas are those that came back from the XML.
        if (doc) doc->ReadObject(*af_, "qelAffinity");
        doc_ = std::move(doc);
        AddtoTree(*af_);
        // Placed after the tree is filled, so that ticks set by AddtoTree cannot leave Export
        // enabled. The first change by the user enables it.
        but_Export->setEnabled(false);

        // Read afresh, so that templates added since the last time appear. The reference stays
        // good during the loop because nothing in it loads the catalogue again.
        const qelTavrinObjects3::cTavrinTemplates& catalogue = m_QFDTemplate::LoadUserTemplateCatalogue();
        dd_NewWorksheetType->ImageList(ImageList1);
        dd_NewWorksheetType->Clear();
        dd_NewWorksheetType->Add(std::nullopt, {}, "AHP (Importance)", kListAHP);
        dd_NewWorksheetType->Add(std::nullopt, {}, "QFD", kListQFD);
        for (long i = 1; i <= catalogue.Count(); ++i) {
            const auto entry = catalogue.Item(i);
            // Unavailable templates and other types are passed over, but the key keeps the entry's
            // own place in the catalogue. If entry 2 is unavailable, the list offers Template_1
            // and Template_3.
            if (entry && entry->TemplateType() == qelQFD && entry->Available())
                dd_NewWorksheetType->Add(std::nullopt, "Template_" + QString::number(i), Q(entry->Name()),
                                         kListTemplate, kListTemplate);
        }
        for (const char* text : {"Pugh", "TOPSIS", "QEL"})
            dd_NewWorksheetType->Add(std::nullopt, {}, text, kListMatrix);
        for (qel::gui::ImageCombo* list : {dd_AddAs, dd_ExistingWorksheet, dd_AppendAs})
            list->ImageList(ImageList1);

        dd_ExistingWorksheet->Clear();
        // Without an Excel instance the list stays empty. A sheet that is neither AHP nor QFD
        // counts as a matrix, which gives it the Criteria and Options wording.
        if (State().ExcelInstance)
            for (const m_Affinity::ExistingWorksheet& e :
                 m_Affinity::ExistingWorksheets(*State().ExcelInstance))
                dd_ExistingWorksheet->Add(std::nullopt, {}, Q(e.text),
                                          e.kind == qelAHP   ? kListAHP
                                          : e.kind == qelQFD ? kListQFD
                                                             : kListMatrix);
        if (dd_ExistingWorksheet->Count() > 0) dd_ExistingWorksheet->SelectedItem(1);

        ob_NewWorksheet->setChecked(true);
        // Sets the enabled state to match the button just checked.
        ob_NewWorksheet_Click();
        dd_NewWorksheetType->SelectedItem(1);
        dd_NewWorksheetType->Redraw();
    });
}

// Puts the problem statement at the root, with the groups and one "Ungrouped Ideas" heading below
// it and the ideas below those. IDs become the keys and descriptions the texts. Groups and ideas
// start unticked; the root and the heading start ticked.
void frm_AffinityFlowDown::AddtoTree(const qelTavrinObjects3::cAF& af) {
    using qel::gui::tvwChild;
    TreeView1->ImageList(qelImgList1);
    TreeView1->Clear();
    qel::gui::qelNode& root = TreeView1->Add(nullptr, qel::gui::tvwLast, "AF",
                                             Q(af.ProblemStatement()->Description()), kTreeStatement);
    for (long g = 1; g <= af.Groups()->Count(); ++g) {
        const auto group = af.Groups()->Item(g);
        qel::gui::qelNode& node =
            TreeView1->Add(&root, tvwChild, Q(group->ID()), Q(group->Description()), kTreeGroup);
        for (long i = 1; i <= group->Ideas()->Count(); ++i) {
            const auto idea = group->Ideas()->Item(i);
            TreeView1->Add(&node, tvwChild, Q(idea->ID()), Q(idea->Description()), kTreeGroupIdea)
                .Checked(false);
        }
        node.Checked(false);
    }
    qel::gui::qelNode& ungrouped =
        TreeView1->Add(&root, tvwChild, "Ungrouped", "Ungrouped Ideas", kTreeUngrouped);
    for (long i = 1; i <= af.Ideas()->Count(); ++i) {
        const auto idea = af.Ideas()->Item(i);
        TreeView1->Add(&ungrouped, tvwChild, Q(idea->ID()), Q(idea->Description()), kTreeUngrouped)
            .Checked(false);
    }
    root.Checked(true);
    ungrouped.Checked(true);
    // Every group and idea in sight, so that each can be ticked.
    for (int i = 1; i <= TreeView1->Count(); ++i)
        TreeView1->Item(i).Expanded(true);
}

// The base class handles the event first, so the dialog's own layout work is done when the
// controls are moved.
void frm_AffinityFlowDown::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

// The resizer is missing until Form_Initialize has run, hence the test. Exceptions stop here
// because Qt does not support their passing through an event handler.
void frm_AffinityFlowDown::Form_Resize() {
    try {
        if (resizer_) resizer_->FormResize();
        dd_NewWorksheetType->Redraw();
        dd_ExistingWorksheet->Redraw();
    } catch (...) {
        // The layout is a nicety: a failure leaves the controls where they were.
    }
}

// Ends the dialog with the rejected result, whereas a finished export ends it with the accepted
// one.
void frm_AffinityFlowDown::but_Close_Click() {
    reject();
}

// Looks at the state of the button and not at which one was clicked, so both click handlers can
// share it. One group of controls is enabled while the other is greyed.
void frm_AffinityFlowDown::EnableChoices() {
    const bool existing = ob_ExistingWorksheet->isChecked();
    // The pointers have different types, so the list must name QWidget* for the loop to compile.
    for (QWidget* w :
         std::initializer_list<QWidget*>{dd_NewWorksheetType, tb_WorksheetName, cb_Overwrite, dd_AddAs})
        w->setEnabled(!existing);
    dd_ExistingWorksheet->setEnabled(existing);
    dd_AppendAs->setEnabled(existing);
}

void frm_AffinityFlowDown::ob_NewWorksheet_Click() {
    EnableChoices();
}

void frm_AffinityFlowDown::ob_ExistingWorksheet_Click() {
    EnableChoices();
}

// A new type brings its own row and column wording and a suggested name. Choosing "QFD" offers
// Whats and Hows and asks for a unique name based on "QFD"; a template does the same with its own
// name.
void frm_AffinityFlowDown::dd_NewWorksheetType_Change() {
    qelcommon::Trapped(HandOver, "frm_AffinityFlowDown.dd_NewWorksheetType_Change", [&] {
        const std::optional<qel::gui::ImageCombo::ComboItem> item = dd_NewWorksheetType->SelectedItem();
        if (!item) return;
        FillAddAs(*dd_AddAs, item->Image);
        // Setting the text raises textChanged when it differs from the old text, and so brings the
        // Overwrite box up to date as well.
        tb_WorksheetName->setText(Q(m_Interface::GetUniqueWorksheetName(item->Text.toStdString())));
    });
}

void frm_AffinityFlowDown::dd_ExistingWorksheet_Change() {
    qelcommon::Trapped(HandOver, "frm_AffinityFlowDown.dd_ExistingWorksheet_Change", [&] {
        const std::optional<qel::gui::ImageCombo::ComboItem> item = dd_ExistingWorksheet->SelectedItem();
        if (!item) return;
        FillAddAs(*dd_AppendAs, item->Image);
    });
}

// Overwrite is offered when the name is already taken or is that of the affinity sheet itself. The
// pointer is tested first, as it is null when loading failed early.
void frm_AffinityFlowDown::tb_WorksheetName_Change() {
    qelcommon::Trapped(HandOver, "frm_AffinityFlowDown.tb_WorksheetName_Change", [&] {
        const std::string name = tb_WorksheetName->text().toStdString();
        const bool mine = affinity_ && name == affinity_->GetName();
        cb_Overwrite->setEnabled(mine || !m_Interface::IsUniqueWorksheetName(name));
    });
}

void frm_AffinityFlowDown::TreeView1_nodeCheck(qel::gui::qelNode*) {
    // Runs for unticking too and does not count the ticks; but_Export_Click deals with an empty
    // selection.
    but_Export->setEnabled(true);
}

// Collects the ticked texts and the choices into a request, then acts on the outcome. An empty
// selection gets a message and a missing choice raises an error, both before the export starts, so
// no worksheet is touched by then.
void frm_AffinityFlowDown::but_Export_Click() {
    qelcommon::Trapped(HandOver, "frm_AffinityFlowDown.but_Export_Click", [&] {
        m_Affinity::ExportRequest r;
        for (int i = 1; i <= TreeView1->Count(); ++i) {
            const qel::gui::qelNode& node = TreeView1->Item(i);
            // The root and the ungrouped heading are ticked from the start, so going by the ticks
            // alone would export their captions as items.
            if ((node.Image() == kTreeGroup || node.Image() == kTreeGroupIdea) && node.Checked())
                r.texts.push_back(node.Text().toStdString());
        }
        if (r.texts.empty()) {
            qel::MsgBox("No Affinity Ideas or Groups are selected.\n"
                        "Please select at least one Affinity Group or Idea before pressing Export.",
                        qel::vbOKOnly | qel::vbInformation, "Tavrin Warning");
            return;
        }
        if (!affinity_) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        r.overwrite = cb_Overwrite->isChecked();
        r.newWorksheet = ob_NewWorksheet->isChecked();
        // Each radio button has its own "as" list, and the one not in use may hold a choice that
        // does not fit.
        qel::gui::ImageCombo& as = r.newWorksheet ? *dd_AddAs : *dd_AppendAs;
        const std::optional<qel::gui::ImageCombo::ComboItem> how = as.SelectedItem();
        if (!how) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        // The picture decides, because the text varies with the destination: Whats, Criteria and
        // Items all mean rows.
        r.rows = how->Image == kListRows;
        if (r.newWorksheet) {
            const std::optional<qel::gui::ImageCombo::ComboItem> type = dd_NewWorksheetType->SelectedItem();
            if (!type) qel::RaiseRuntime(qel::vb::ObjectNotSet);
            // A template goes out as type "QFD" with its key, for instance "Template_3", since its
            // caption is a name the user gave. Other types go out under their caption.
            r.type = type->Image == kListTemplate ? "QFD" : type->Text.toStdString();
            if (type->Image == kListTemplate) r.templateKey = type->Key.toStdString();
            r.name = tb_WorksheetName->text().toStdString();
        } else {
            const std::optional<qel::gui::ImageCombo::ComboItem> existing =
                dd_ExistingWorksheet->SelectedItem();
            if (!existing) qel::RaiseRuntime(qel::vb::ObjectNotSet);
            r.existing = existing->Text.toStdString();
        }
        // The dialog closes after a finished export. A refused name keeps it open with the name
        // selected, ready to be typed over, and any other failure leaves it open with the choices
        // as they were.
        switch (m_Affinity::Export(*affinity_, r)) {
        case m_Affinity::Outcome::Exported:
            accept();
            break;
        case m_Affinity::Outcome::RefusedName:
            tb_WorksheetName->setFocus();
            tb_WorksheetName->selectAll();
            break;
        case m_Affinity::Outcome::NotExported:
            break;
        }
    });
}

// Copies the state of the controls into plain values, so a caller can examine the dialog without
// reaching its widgets. Nothing is changed by it.
frm_AffinityFlowDown::Model frm_AffinityFlowDown::model() const {
    Model m;
    for (int i = 1; i <= TreeView1->Count(); ++i) {
        qel::gui::qelNode& node = TreeView1->Item(i);
        // Counts the steps up to the root: the statement has depth 0, a group 1 and an idea 2.
        int depth = 0;
        for (const qel::gui::qelNode* p = node.Parent(); p; p = p->Parent())
            ++depth;
        m.tree.push_back(
            {node.Image(), node.Key().toStdString(), node.Text().toStdString(), node.Checked(), depth});
    }
    m.newWorksheet = ob_NewWorksheet->isChecked();
    m.types = EntryTexts(*dd_NewWorksheetType);
    m.existing = EntryTexts(*dd_ExistingWorksheet);
    m.addAs = EntryTexts(*dd_AddAs);
    m.appendAs = EntryTexts(*dd_AppendAs);
    m.type = ChosenText(*dd_NewWorksheetType);
    m.name = tb_WorksheetName->text().toStdString();
    m.addAsChoice = ChosenText(*dd_AddAs);
    m.existingChoice = ChosenText(*dd_ExistingWorksheet);
    m.appendAsChoice = ChosenText(*dd_AppendAs);
    m.overwrite = cb_Overwrite->isChecked();
    m.overwriteEnabled = cb_Overwrite->isEnabled();
    m.exportEnabled = but_Export->isEnabled();
    return m;
}

} // namespace qelTavrin3
