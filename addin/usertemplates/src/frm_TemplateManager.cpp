/*
 * Shows the list of user templates in one window, where they can be added, edited, removed or
 * switched on and off, and offers a small launcher window that opens it. The list lives in rows_,
 * read once while the window is constructed, and the grid is a picture of it: grid row n shows
 * rows_[n - 1], so an edit has to change both alike. Edits to the list set changed_, and
 * SaveUserTemplate writes rows_ out after Add, Remove and Close. New and Modify prepare the shared
 * current template, hand over to the editor through EditorOpener and then close the window.
 */
#include "qelTavrin3/frm_TemplateManager.h"

#include "qelTavrin3/Forms.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "qfd_gui.h"
#include "templates_gui.h"

#include "common/EntryTrap.h"
#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_list.h"
#include "qel/msgbox.h"
#include "qel/xml.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using templates_gui::kTemplateDialogFlags;
using templates_gui::Q;
using templates_gui::TwipsRect;

namespace {

// Pictures of the list: the active and inactive marks and the template kind.
constexpr int kActiveImage = 0;
constexpr int kInactiveImage = 1;
constexpr int kQFDImage = 2;

} // namespace

frm_TemplateManager::frm_TemplateManager(QWidget* parent) : QWidget(parent) {
    Build();
    Form_Load();
}

frm_TemplateManager::~frm_TemplateManager() = default;

// Positions are in twips and TwipsRect divides them by 15: the window of 9300 by 5220 becomes 620
// by 348 pixels.
void frm_TemplateManager::Build() {
    templates_gui::MakeToolWindow(*this, "frm_TemplateManager", "Template Manager");
    setFixedSize(TwipsRect(0, 0, 9300, 5220).size());
    QelInstalledUser =
        Named(new qel::gui::qelFrameControl(" Installed User Templates ", this), "QelInstalledUser");
    QelInstalledUser->setGeometry(TwipsRect(120, 120, 7560, 3480));
    sgrid_TemplateList = Named(new qel::gui::vbalGrid(QelInstalledUser), "sgrid_TemplateList");
    sgrid_TemplateList->setGeometry(TwipsRect(120, 300, 7320, 2790));
    lb_DoubleClick = Named(new QLabel("Double-click to activate/deactivate templates.", QelInstalledUser),
                           "lb_DoubleClick");
    lb_DoubleClick->setGeometry(TwipsRect(120, 3150, 7320, 255));
    lb_TemplateDescription = Named(new QLabel("Template Description:", this), "lb_TemplateDescription");
    lb_TemplateDescription->setGeometry(TwipsRect(120, 3720, 7560, 255));
    tb_Description = Named(new QPlainTextEdit(this), "tb_Description");
    tb_Description->setGeometry(TwipsRect(120, 3990, 7560, 1080));
    tb_Description->setReadOnly(true);
    // Holds the address of the member pointer, so the loop below can store each new button in its
    // own field.
    struct ButtonSpec {
        QPushButton** button;
        const char* name;
        const char* caption;
        int top;
    };
    for (const ButtonSpec& b :
         {ButtonSpec{&but_Add, "but_Add", "Add", 240}, ButtonSpec{&but_New, "but_New", "New", 720},
          ButtonSpec{&but_Modify, "but_Modify", "Modify", 1200},
          ButtonSpec{&but_Remove, "but_Remove", "Remove", 1680},
          ButtonSpec{&but_Cancel, "but_Cancel", "Close", 4680}}) {
        *b.button = Named(new QPushButton(b.caption, this), b.name);
        (*b.button)->setGeometry(TwipsRect(7800, b.top, 1335, 375));
        (*b.button)->setAutoDefault(false);
    }
    ImageList1 = new qel::gui::qelImgList(this);
    ImageList1->setObjectName("ImageList1");
    // The pictures are numbered from 0 in the order added, so this order has to match
    // kActiveImage, kInactiveImage and kQFDImage.
    ImageList1->Add(m_QFD::gui::TickBoxIcon(), "Active");
    ImageList1->Add(m_QFD::gui::EmptyBoxIcon(), "Inactive");
    ImageList1->Add(templates_gui::HouseIcon(), "QFD");
    m_QFD::gui::UseTahoma(*this);

    connect(sgrid_TemplateList, &qel::gui::vbalGrid::SelectionChange, this,
            &frm_TemplateManager::sgrid_TemplateList_SelectionChange);
    connect(sgrid_TemplateList, &qel::gui::vbalGrid::DblClick, this,
            &frm_TemplateManager::sgrid_TemplateList_DblClick);
    connect(but_Add, &QPushButton::clicked, this, &frm_TemplateManager::but_Add_Click);
    connect(but_New, &QPushButton::clicked, this, &frm_TemplateManager::but_New_Click);
    connect(but_Modify, &QPushButton::clicked, this, &frm_TemplateManager::but_Modify_Click);
    connect(but_Remove, &QPushButton::clicked, this, &frm_TemplateManager::but_Remove_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_TemplateManager::but_Cancel_Click);
}

void frm_TemplateManager::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_TemplateManager.Form_Load", [&] {
        using namespace qel::gui;
        vbalGrid& g = *sgrid_TemplateList;
        g.Clear(true);
        g.ImageList(ImageList1);
        g.DefaultRowHeight(18);
        g.RowMode(true);
        g.AddColumn("Checked", "", ecgHdrAlignLeft, -1, 18);
        g.AddColumn("Type", "Type", ecgHdrAlignLeft, -1, 75);
        g.AddColumn("Name", "Name", ecgHdrAlignLeft, -1, 200);
        g.AddColumn("FileName", "File Name", ecgHdrAlignLeft, -1, 150);
        g.AddColumn("FilePath", "Path", ecgHdrAlignLeft, -1, 150);
        g.AddColumn("Description", "", ecgHdrAlignLeft, -1, -1, false);

        // The flag is kept beside the rows because SaveUserTemplate later decides by it whether
        // the list may be written back.
        TemplateRows read = ReadTemplateRows();
        rows_ = std::move(read.rows);
        catalogueReadable_ = read.catalogueReadable;
        ShowRows();
        but_Modify->setEnabled(false);
        but_Remove->setEnabled(false);
    });
}

// Rebuilds the whole grid in the order of rows_, which is what keeps grid row n and rows_[n - 1]
// together. The rebuild does not restore a selection, so a caller that needs it puts it back, as
// but_Add_Click does.
void frm_TemplateManager::ShowRows() {
    using namespace qel::gui;
    vbalGrid& g = *sgrid_TemplateList;
    g.Clear();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const TemplateRow& r = rows_[i];
        const int row = g.AddRow();
        // The active mark needs both conditions: a row with available true and kept true still
        // shows the inactive one.
        g.CellDetails(row, "Checked", QString(), DT_LEFT,
                      r.available && !r.kept ? kActiveImage : kInactiveImage);
        g.CellDetails(row, "Type", Q(r.type), DT_LEFT, kQFDImage);
        g.CellDetails(row, "Name", Q(r.name));
        g.CellDetails(row, "FileName", Q(r.fileName));
        g.CellDetails(row, "FilePath", Q(r.filePath), DT_END_ELLIPSIS | DT_SINGLELINE);
        g.CellDetails(row, "Description", Q(r.description));
    }
}

frm_TemplateManager::Model frm_TemplateManager::model() const {
    Model m;
    m.rows = rows_;
    m.selectedRow = sgrid_TemplateList->SelectedRow();
    m.description = tb_Description->toPlainText().toStdString();
    m.modifyEnabled = but_Modify->isEnabled();
    m.removeEnabled = but_Remove->isEnabled();
    return m;
}

int frm_TemplateManager::RowImage(int row, int column) const {
    return sgrid_TemplateList->CellIcon(row, column);
}

// With three rows, row 3 reads rows_[2]; row 0 or 4 returns at once and leaves the buttons and the
// description as they were.
void frm_TemplateManager::sgrid_TemplateList_SelectionChange(int row, int /*col*/) {
    qelcommon::Trapped(HandOver, "frm_TemplateManager.sgrid_TemplateList_SelectionChange", [&] {
        if (row < 1 || row > static_cast<int>(rows_.size())) return;
        but_Modify->setEnabled(true);
        but_Remove->setEnabled(true);
        tb_Description->setPlainText(Q(rows_[static_cast<size_t>(row - 1)].description));
    });
}

// Flips the flag in rows_ and then the mark in that one cell, so the rest of the grid and its
// selection stay untouched. Nothing is written here; the change waits in rows_ for the next
// SaveUserTemplate.
void frm_TemplateManager::sgrid_TemplateList_DblClick(int row, int /*col*/) {
    qelcommon::Trapped(HandOver, "frm_TemplateManager.sgrid_TemplateList_DblClick", [&] {
        if (row < 1 || row > static_cast<int>(rows_.size())) return;
        TemplateRow& r = rows_[static_cast<size_t>(row - 1)];
        if (r.kept) return; // a template out of reach cannot be offered
        r.available = !r.available;
        changed_ = true;
        sgrid_TemplateList->CellIcon(row, 1, r.available ? kActiveImage : kInactiveImage);
    });
}

void frm_TemplateManager::but_Add_Click() {
    qelcommon::Trapped(HandOver, "frm_TemplateManager.but_Add_Click", [&] {
        qelcommon::CFileOpenSaveDialog dialog;
        dialog.flags(kTemplateDialogFlags);
        dialog.Filter(m_QFDTemplate::kTemplateFilter);
        dialog.DefaultFilter(1);
        dialog.InitialDir(Q(m_QFDTemplate::CatalogueFolder()));
        dialog.CenterDialog(true);
        dialog.HWndOwner(static_cast<std::int64_t>(State().ExcelHwnd));
        dialog.DialogTitle("Add QFD Template");
        // A cancelled dialog returns here, before the save below; an accepted one saves even if no
        // row came of the file.
        if (!dialog.Show(0)) return;
        if (!dialog.FileName().isEmpty())
            if (auto row = TemplateRowFromFile(dialog.SelectedPath().toStdString(),
                                               dialog.FileTitle().toStdString(), true)) {
                rows_.push_back(std::move(*row));
                changed_ = true;
                // ShowRows clears the grid, so the selection is read before it and set again
                // after. The new row went to the end, so the earlier row numbers still fit.
                const int selected = sgrid_TemplateList->SelectedRow();
                ShowRows();
                if (selected > 0) sgrid_TemplateList->SelectedRow(selected);
            }
        SaveUserTemplate();
    });
}

void frm_TemplateManager::but_Modify_Click() {
    qelcommon::Trapped(HandOver, "frm_TemplateManager.but_Modify_Click", [&] {
        const int row = sgrid_TemplateList->SelectedRow();
        if (row < 1 || row > static_cast<int>(rows_.size())) return;
        const TemplateRow& r = rows_[static_cast<size_t>(row - 1)];
        // The two parts are joined without a separator, so filePath has to end in one.
        const std::string path = r.filePath + r.fileName;
        qelXML3::XMLDocument doc;
        bool ok = false;
        // Loaded before the current template is touched, so a file that cannot be read leaves that
        // template alone and the window open.
        doc.Load(path, ok);
        if (!ok) {
            qel::MsgBox("Error loading " + r.fileName + ".\nTemplate may be corrupt.", qel::vbExclamation,
                        "Tavrin Warning");
            return;
        }
        // ReadObject fills the object that CurrentQFDTemplate returns, so it is initialised first
        // and the file's values are put on top.
        m_QFDTemplate::InitializeQFDTemplate();
        doc.ReadObject(*m_QFDTemplate::CurrentQFDTemplate(), m_QFDTemplate::kTemplateSection);
        // The arguments tell the editor that an existing file is being changed, and which;
        // but_New_Click passes false and an empty path. With no opener set, the window just
        // closes.
        if (EditorOpener()) EditorOpener()(true, path);
        Unload();
    });
}

void frm_TemplateManager::but_New_Click() {
    qelcommon::Trapped(HandOver, "frm_TemplateManager.but_New_Click", [&] {
        m_QFDTemplate::InitializeQFDTemplate();
        if (EditorOpener()) EditorOpener()(false, {});
        Unload();
    });
}

void frm_TemplateManager::but_Remove_Click() {
    qelcommon::Trapped(HandOver, "frm_TemplateManager.but_Remove_Click", [&] {
        const int row = sgrid_TemplateList->SelectedRow();
        if (rows_.empty() || row < 1 || row > static_cast<int>(rows_.size())) {
            tb_Description->clear();
            but_Modify->setEnabled(false);
            return;
        }
        rows_.erase(rows_.begin() + (row - 1));
        changed_ = true;
        // The grid drops the same row as rows_, so the two stay in step: removing row 2 of 3
        // erases rows_[1], and the old row 3 becomes row 2 in both.
        sgrid_TemplateList->RemoveRow(row);
        // No row stays selected, so that clicking the row that moved up selects it.
        sgrid_TemplateList->setCurrentIndex({});
        but_Remove->setEnabled(false);
        SaveUserTemplate();
    });
}

void frm_TemplateManager::but_Cancel_Click() {
    qelcommon::Trapped(HandOver, "frm_TemplateManager.but_Cancel_Click", [&] {
        // Closing with this button saves first; it does not discard the edits.
        SaveUserTemplate();
        Unload();
    });
}

// With a readable catalogue the result of the write decides about the message. With an unreadable
// one nothing is written, and the message appears only once something has changed; as changed_ is
// not set back here, each later save then repeats it.
void frm_TemplateManager::SaveUserTemplate() {
    qelcommon::Trapped(HandOver, "frm_TemplateManager.SaveUserTemplate", [&] {
        // A catalogue that could not be read is left as it is: writing this
        // list over it would lose its entries.
        const bool written = catalogueReadable_ ? WriteTemplateRows(rows_) : !changed_;
        if (!written) qel::MsgBox("Error saving template information.", qel::vbInformation, "Tavrin Warning");
    });
}

// MakeToolWindow's windows are deleted when they close, so the handlers call this as their last
// step.
void frm_TemplateManager::Unload() {
    close();
}

// Opens a new window at each call. It deletes itself on closing, so the returned pointer is good
// only while the window is open.
frm_TemplateManager* ShowTemplateManager() {
    auto* manager = new frm_TemplateManager();
    ShowModeless(*manager);
    return manager;
}

// ---- the toolbox

frm_QFDToolbox::frm_QFDToolbox(QWidget* parent) : QWidget(parent) {
    templates_gui::MakeToolWindow(*this, "frm_QFDToolbox", "QFD Toolbox");
    setFixedSize(TwipsRect(0, 0, 5160, 2160).size());
    qelFrameControl1 =
        Named(new qel::gui::qelFrameControl(" Press a button to launch a tool ", this), "qelFrameControl1");
    qelFrameControl1->setGeometry(TwipsRect(120, 120, 4920, 1320));
    but_TemplateManager = Named(new QPushButton("Template Manager", qelFrameControl1), "but_TemplateManager");
    but_TemplateManager->setGeometry(TwipsRect(120, 360, 1695, 615));
    Label1 = Named(new QLabel("Launches the Template Manager for managing and creating custom QFD templates.",
                              qelFrameControl1),
                   "Label1");
    Label1->setGeometry(TwipsRect(1920, 300, 2880, 900));
    Label1->setWordWrap(true);
    but_Close = Named(new QPushButton("Close", this), "but_Close");
    but_Close->setDefault(true); // Enter presses it
    but_Close->setGeometry(TwipsRect(3705, 1590, 1335, 375));
    for (QPushButton* b : {but_TemplateManager, but_Close})
        b->setAutoDefault(false);
    m_QFD::gui::UseTahoma(*this);
    // The watcher passes the widget that took the focus, and the comparison picks the handler: the
    // frame is marked when Template Manager gets the focus and unmarked when Close gets it.
    auto* focus = new m_QFD::gui::FocusWatch(this, [this](QWidget* w) {
        if (w == but_TemplateManager) but_TemplateManager_GotFocus();
        if (w == but_Close) but_Close_GotFocus();
    });
    focus->Watch(but_TemplateManager);
    focus->Watch(but_Close);
    connect(but_TemplateManager, &QPushButton::clicked, this, &frm_QFDToolbox::but_TemplateManager_Click);
    connect(but_Close, &QPushButton::clicked, this, &frm_QFDToolbox::but_Close_Click);
}

void frm_QFDToolbox::but_TemplateManager_Click() {
    qelcommon::Trapped(HandOver, "frm_QFDToolbox.but_TemplateManager_Click", [&] { ShowTemplateManager(); });
}

void frm_QFDToolbox::but_Close_Click() {
    close();
}

void frm_QFDToolbox::but_TemplateManager_GotFocus() {
    qelFrameControl1->Focus(true);
}

void frm_QFDToolbox::but_Close_GotFocus() {
    qelFrameControl1->Focus(false);
}

// Keeps to one visible toolbox. A toolbox that has been closed but not yet destroyed may still be
// among the top-level widgets, so a hidden one is passed over and a new one made.
frm_QFDToolbox* ShowQFDToolbox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* open = qobject_cast<frm_QFDToolbox*>(w); open && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    auto* toolbox = new frm_QFDToolbox();
    ShowModeless(*toolbox);
    return toolbox;
}

} // namespace qelTavrin3
