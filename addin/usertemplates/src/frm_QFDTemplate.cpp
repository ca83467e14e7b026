/*
 * Runs the QFD template editor, a window with one "Default" tab for the fixed columns and one tab
 * for each user column. The controls edit the shared current template directly: a handler writes
 * its value into tmpl_ and calls Edited(), and nothing reaches a file until Save. The filling_
 * flag marks times when code sets the controls, so that showing a column is not mistaken for
 * editing it. Selecting a tab loads its column through FillFromColumn(), and tab keys double as
 * column keys in the template. Save renumbers the columns in tab order, writes the file and
 * records it in the catalogue.
 */
#include "qelTavrin3/frm_QFDTemplate.h"

#include "qelTavrin3/Forms.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/TemplateEditing.h"
#include "qelTavrin3/frm_TemplateManager.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "qfd_gui.h"
#include "templates_gui.h"

#include "common/EntryTrap.h"
#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/status_bar.h"
#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"
#include "qel/scope_exit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <QSignalBlocker>

#include <algorithm>
#include <map>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using namespace qelTavrinObjects3;
namespace editing = template_editing;
using templates_gui::kTemplateDialogFlags;
using templates_gui::Q;

namespace {

// Key of the tab that stands for no user column; code that looks up a column by tab key has to
// exclude it first.
constexpr const char* kDefaultKey = "Default";

std::string Text(const QString& s) {
    return s.toStdString();
}

void Fill(QComboBox* list, std::initializer_list<const char*> entries) {
    for (const char* e : entries)
        list->addItem(e);
}

// Sets `index` when the control has it; a stored number out of its range
// leaves the control as it was.
void ShowIndex(QComboBox* list, long index) {
    if (index >= 0 && index < list->count()) list->setCurrentIndex(static_cast<int>(index));
}

// Turns stored decimal places into a list index, which are the same number because the lists run
// from "0" upwards. std::stoi throws on empty or non-numeric text; that becomes -1, which
// ShowIndex() ignores.
int DecimalIndex(const std::string& places) {
    try {
        return std::stoi(places);
    } catch (...) {
        return -1;
    }
}

} // namespace

// The editor takes whichever template is current at this moment, so an opener must make its
// template current before constructing the window.
frm_QFDTemplate::frm_QFDTemplate(QWidget* parent) : QWidget(parent) {
    // Opened without an opener's template: a new default one.
    if (!m_QFDTemplate::CurrentQFDTemplate()) m_QFDTemplate::InitializeQFDTemplate();
    tmpl_ = m_QFDTemplate::CurrentQFDTemplate();
    Build();
    Form_Load();
}

frm_QFDTemplate::~frm_QFDTemplate() = default;

void frm_QFDTemplate::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_QFDTemplate.Form_Load", [&] {
        filling_ = true;
        // Off again on every path, before a failure is shown.
        const qel::ScopeExit filled([&] { filling_ = false; });
        qelTabControl1->Add(kDefaultKey, std::nullopt, kDefaultKey);
        // Tabs get the keys "Column 1", "Column 2" and so on, with the label as caption only. The
        // template's own columns must carry the same keys, since CurrentColumn() looks them up by
        // tab key; saving restores this numbering after tabs have moved.
        const long columns = tmpl_->UserColumns()->Count();
        for (long i = 1; i <= columns; ++i)
            qelTabControl1->Add(Q("Column " + std::to_string(i)), std::nullopt,
                                Q(tmpl_->UserColumns()->Item(i)->Label()));
        // The order of these two lists is part of the logic: entry n, counted from 0, stands for
        // the stored value n + 1. A stored condition of 3 thus selects index 2, "equal to".
        // Inserting or sorting entries would change the meaning of templates.
        Fill(dd_ValidationAllow, {"Any Value", "Integer", "Decimal", "List"});
        Fill(dd_ValidationBetween, {"between", "not between", "equal to", "not equal to", "greater than",
                                    "less than", "greater than or equal to", "less than or equal to"});
        Fill(dd_DecPlaces, {"0", "1", "2", "3", "4", "5", "6"});
        Fill(dd_Functions,
             {"MIN(,)", "MAX(,)", "ABS()", "COLUMN_SUM()", "COLUMN_MIN()", "COLUMN_MAX()", "COLUMN_AVE()"});
        // Preselects COLUMN_SUM().
        dd_Functions->setCurrentIndex(3);
        qelTabControl1->setFixedHeight(qelTabControl1->tabBar()->sizeHint().height() + 4);
        Fill(dd_ImpDecPlaces, {"0", "1", "2", "3", "4", "5", "6"});
        dd_TemplateType->ImageList(ImageList1);
        dd_TemplateType->Add(std::nullopt, "QFD", "QFD", 1);
        dd_TemplateType->SelectedItem(1);
        tb_TemplateName->setText(Q(tmpl_->Name()));
        tb_Description->setText(Q(tmpl_->Description()));
        // A long name or description shows its beginning, not its end.
        tb_TemplateName->setCursorPosition(0);
        tb_Description->setCursorPosition(0);
        // The panel has controls for a single left column, hence the second limit; an empty
        // collection is passed over.
        for (long i = 1; i <= tmpl_->LeftDefaultColumns()->Count() && i <= 1; ++i) {
            auto c = tmpl_->LeftDefaultColumns()->Item(i);
            cb_LWhat->setChecked(c->Visible());
            tb_LWhat->setText(Q(c->Label()));
        }
        // The template counts columns from 1 and the control arrays from 0, so column 8 uses slot
        // 7. Column 7 is left out, and slot 6 is not touched here; model() likewise tests each
        // slot for null.
        for (long i = 1; i <= tmpl_->RightDefaultColumns()->Count() && i <= 10; ++i) {
            if (i == 7) continue;
            auto c = tmpl_->RightDefaultColumns()->Item(i);
            cb_RWhat[static_cast<size_t>(i - 1)]->setChecked(c->Visible());
            tb_RWhat[static_cast<size_t>(i - 1)]->setText(Q(c->Label()));
        }
        UpdateColumnDropDown();
        auto importance = tmpl_->LeftDefaultColumns()->Item(1L);
        // The importance column has no flag for integer or decimal. List validation is what marks
        // it as integer, and anything else is shown as decimal.
        const bool integer = importance->Validation()->ValidationType() == qelValidationList;
        (integer ? ob_ImpInteger : ob_ImpDecimal)->setChecked(true);
        dd_ImpDecPlaces->setVisible(!integer);
        ShowIndex(dd_ImpDecPlaces, DecimalIndex(importance->Format()->DecimalPlaces()));
        // A template without user columns has no such tab, so its existence is tested first.
        if (qelTabControl1->Exists("Column 1")) qelTabControl1->Item("Column 1").Selected(true);
    });
}

// Returns null when no tab or the Default tab is selected; callers have to test for it before
// writing.
std::shared_ptr<cUserColumn> frm_QFDTemplate::CurrentColumn() const {
    qel::gui::qelTab* tab = qelTabControl1->SelectedTab();
    if (!tab || tab->Key() == kDefaultKey) return nullptr;
    return tmpl_->UserColumns()->Item(Text(tab->Key()));
}

// Gives the user column keys from left to right as displayed, which can differ from their
// numbering once tabs are dragged. If "Column 2" stands at display position 2 and "Column 1" at 3,
// the result is "Column 2", "Column 1". Sorting the pairs compares the position first.
std::vector<std::string> frm_QFDTemplate::UserTabKeysInOrder() const {
    std::vector<std::pair<int, std::string>> shown;
    for (int i = 1; i <= qelTabControl1->Count(); ++i) {
        qel::gui::qelTab& tab = qelTabControl1->Item(i);
        if (tab.Key() != kDefaultKey) shown.emplace_back(tab.DisplayIndex(), Text(tab.Key()));
    }
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> keys;
    for (auto& [at, key] : shown)
        keys.push_back(key);
    return keys;
}

// Marks the template as changed, which makes Cancel ask before closing. Calls made while the
// controls are being filled do not count.
void frm_QFDTemplate::Edited() {
    if (!filling_) changed_ = true;
}

// Swaps between the panel for fixed columns and the three panels for a user column, and loads the
// latter from the template.
void frm_QFDTemplate::qelTabControl1_TabSelected(qel::gui::qelTab* tab) {
    qelcommon::Trapped(HandOver, "frm_QFDTemplate.qelTabControl1_TabSelected", [&] {
        if (!tab) return;
        const bool isDefault = tab->Key() == kDefaultKey;
        pb_Default->setVisible(isDefault);
        for (QWidget* w : {pb_Formula, pb_DataValidation, pb_Formatting})
            w->setVisible(!isDefault);
        if (!isDefault) FillFromColumn(Text(tab->Key()));
        // The Default tab edits no formula: nothing of a column's status stays.
        if (isDefault) {
            StatusBar1->PanelText(1, {});
            StatusBar1->PanelText(2, {});
        }
    });
}

// Shows one user column in the panels. The filling_ flag is put back to its earlier value and not
// simply cleared, so a caller that is itself filling controls stays protected from the handlers.
void frm_QFDTemplate::FillFromColumn(const std::string& key) {
    auto c = tmpl_->UserColumns()->Item(key);
    const bool wasFilling = filling_;
    filling_ = true;
    if (c->ColumnType() == qelColumnFormula)
        ob_Formula->setChecked(true);
    else if (c->ColumnType() == qelColumnNumber)
        ob_Numbers->setChecked(true);
    // Must stay in the order of the stored format numbers 1 to 4: a value of 3 checks
    // ob_Scientific at index 2. A number outside that range leaves the buttons as they were.
    QRadioButton* formats[] = {ob_General, ob_Decimal, ob_Scientific, ob_Percent};
    if (c->Format()->NumberFormat() >= 1 && c->Format()->NumberFormat() <= 4)
        formats[c->Format()->NumberFormat() - 1]->setChecked(true);
    ShowIndex(dd_DecPlaces, DecimalIndex(c->Format()->DecimalPlaces()));
    cb_Visible->setChecked(c->Visible());
    const cValidation& v = *c->Validation();
    // The allowed type goes first because dd_ValidationAllow_Click() may set the condition list
    // back to its first entry, which would wipe a condition shown earlier.
    ShowIndex(dd_ValidationAllow, v.ValidationType() - 1);
    ShowIndex(dd_ValidationBetween, v.Condition() - 1);
    // Called outright because selecting the index a list already has emits no signal, and the
    // fields would then keep the state of the previous column.
    ShowValidationFields();
    tb_Minimum->setText(Q(v.MinimumOrValueorList()));
    tb_Maximum->setText(Q(v.Maximum()));
    // A column has two formulas, one for its cells and one for its heading. The ob_Cell button
    // decides which is shown, so the column type has to be handled before this.
    tb_Formula->setText(Q(ob_Cell->isChecked() ? c->Formula() : c->Heading()->Formula()));
    cb_ErrorMessage->setChecked(v.DisplayErrorMessage());
    tb_ErrorMessage->setEnabled(v.DisplayErrorMessage());
    tb_ErrorMessage->setText(Q(v.ErrorMessage()));
    cb_Heading->setChecked(c->Heading()->Visible());
    // Brings the enabled state of the heading controls in line with the box; with filling_ on it
    // writes nothing to the template.
    cb_Heading_Click();
    tb_Heading->setText(Q(c->Heading()->Label()));
    ShowFormulaStatus();
    filling_ = wasFilling;
}

void frm_QFDTemplate::qelTabControl1_TabDoubleClick(qel::gui::qelTab* tab) {
    qelcommon::Trapped(HandOver, "frm_QFDTemplate.qelTabControl1_TabDoubleClick", [&] {
        if (!tab || tab->Key() == kDefaultKey) return;
        const std::string label = qel::InputBox("Enter User-Defined Column label.",
                                                "Tavrin QFD Template Editor", Text(tab->Caption()));
        if (label.empty()) {
            qel::MsgBox("Column label must contain at least one character.", qel::vbInformation,
                        "Tavrin Warning");
            return;
        }
        // IsGoodName() has already told the user why a label is refused.
        if (!IsGoodName(label)) return;
        // The caption comes before the list update below, since UpdateColumnDropDown() reads the
        // names of user columns from the tab captions. The key stays as it is, so the tab still
        // finds its column.
        tab->Caption(Q(label));
        editing::RenameUserColumn(*tmpl_, Text(tab->Key()), label);
        changed_ = true;
        UpdateColumnDropDown();
        // Reloads the panels if they show this column, so that they display whatever the renaming
        // altered in the template.
        if (tab->Selected()) FillFromColumn(Text(tab->Key()));
    });
}

void frm_QFDTemplate::MoveTab(const std::string& key, int position) {
    // Both display positions count from 1 while QTabBar counts from 0: moving a tab from position
    // 2 to 3 becomes moveTab(1, 2).
    const int from = qelTabControl1->Item(Q(key)).DisplayIndex() - 1;
    qelTabControl1->tabBar()->moveTab(from, position - 1);
}

bool frm_QFDTemplate::IsGoodName(const std::string& name) {
    // An empty refusal means the label is acceptable; otherwise the text is the reason shown to
    // the user.
    const std::string refusal = editing::LabelRefusal(name);
    if (refusal.empty()) return true;
    qel::MsgBox(refusal, qel::vbInformation, "Name Error");
    return false;
}

void frm_QFDTemplate::NoFrameFocus() {
    for (auto* frame : findChildren<qel::gui::qelFrameControl*>())
        frame->Focus(false);
}

void frm_QFDTemplate::UpdateColumnDropDown() {
    // Clearing and refilling changes the current index, and the blocker keeps those changes from
    // reaching any handler. The selection is not kept: it returns to the first entry.
    const QSignalBlocker quiet(dd_Columns);
    dd_Columns->clear();
    // The fixed columns by the names a formula reaches them by, which the
    // check accepts: a label the user gave one of them is no name there.
    for (const std::string& name : m_QFDTemplate::FixedColumnNames())
        dd_Columns->addItem(Q(name));
    // User columns follow in tab order, under their captions.
    for (const std::string& key : UserTabKeysInOrder())
        dd_Columns->addItem(qelTabControl1->Item(Q(key)).Caption());
}

void frm_QFDTemplate::tb_TemplateName_Change() {
    if (filling_) return;
    tmpl_->Name(Text(tb_TemplateName->text()));
    Edited();
}

void frm_QFDTemplate::tb_Description_Change() {
    if (filling_) return;
    tmpl_->Description(Text(tb_Description->text()));
    Edited();
}

void frm_QFDTemplate::cb_LWhat_Click(int index) {
    if (filling_) return;
    tmpl_->LeftDefaultColumns()->Item(static_cast<long>(index))->Visible(cb_LWhat->isChecked());
    Edited();
}

// The index is the template's column number, counted from 1, so the control sits one slot lower in
// the array.
void frm_QFDTemplate::cb_RWhat_Click(int index) {
    if (filling_) return;
    tmpl_->RightDefaultColumns()
        ->Item(static_cast<long>(index))
        ->Visible(cb_RWhat[static_cast<size_t>(index - 1)]->isChecked());
    Edited();
}

void frm_QFDTemplate::tb_LWhat_Change(int index) {
    if (!filling_) {
        tmpl_->LeftDefaultColumns()->Item(static_cast<long>(index))->Label(Text(tb_LWhat->text()));
        Edited();
    }
    UpdateColumnDropDown();
}

void frm_QFDTemplate::tb_RWhat_Change(int index) {
    if (!filling_) {
        tmpl_->RightDefaultColumns()
            ->Item(static_cast<long>(index))
            ->Label(Text(tb_RWhat[static_cast<size_t>(index - 1)]->text()));
        Edited();
    }
    UpdateColumnDropDown();
}

void frm_QFDTemplate::ob_ImpInteger_Click() {
    // Visibility is updated even while filling; only the write to the template is held back.
    dd_ImpDecPlaces->setVisible(false);
    if (filling_) return;
    editing::SetImportanceFormat(*tmpl_, false, 0);
    Edited();
}

void frm_QFDTemplate::ob_ImpDecimal_Click() {
    dd_ImpDecPlaces->setVisible(true);
    if (filling_) return;
    // The index is also the number of decimal places. With nothing selected it is -1, which
    // becomes 0 places.
    editing::SetImportanceFormat(*tmpl_, true, std::max(0, dd_ImpDecPlaces->currentIndex()));
    Edited();
}

void frm_QFDTemplate::dd_ImpDecPlaces_Click() {
    if (filling_ || dd_ImpDecPlaces->currentIndex() < 0) return;
    editing::SetImportanceDecimalPlaces(*tmpl_, dd_ImpDecPlaces->currentIndex());
    Edited();
}

void frm_QFDTemplate::but_Save_Click() {
    qelcommon::Trapped(HandOver, "frm_QFDTemplate.but_Save_Click", [&] {
        std::string target = templateFile_;
        // A file must be chosen when none is known yet, or when the editor was opened to add a
        // template and not to modify one.
        const bool chosen = templateFile_.empty() || !modifyTemplate_;
        if (chosen) {
            // Repeats until the chosen path is not the reserved one. Cancelling the dialog leaves
            // the method at once, with nothing written and the editor still open.
            for (;;) {
                qelcommon::CFileOpenSaveDialog dialog;
                dialog.flags(kTemplateDialogFlags);
                dialog.Filter(m_QFDTemplate::kTemplateFilter);
                dialog.DefaultFilter(1);
                dialog.InitialDir(Q(m_QFDTemplate::CatalogueFolder()));
                dialog.CenterDialog(true);
                dialog.HWndOwner(static_cast<std::int64_t>(State().ExcelHwnd));
                dialog.DialogTitle("Add QFD Template");
                if (!dialog.Show(1) || dialog.FileName().isEmpty()) return;
                // The two parts are joined as they stand; no separator is added here.
                target = Text(dialog.SelectedPath()) + Text(dialog.FileTitle());
                if (!editing::IsReservedTemplatePath(target)) break;
                qel::MsgBox(
                    "Template file name cannot be a reserved Tavrin file name (userTemplates.xml).\n\n"
                    "Please enter a different file name.",
                    qel::vbExclamation, "Tavrin Warning");
            }
            templateFile_ = target;
        }
        // Has to precede the writing, so that the file carries column keys numbered by the current
        // tab order and not by the order before tabs were dragged.
        editing::ReKeyUserColumns(*tmpl_, UserTabKeysInOrder());
        // The catalogue is touched only after the file has been written. The last argument is true
        // when an existing template was saved to its known file, without asking for a path.
        if (editing::WriteTemplateFile(*tmpl_, templateFile_))
            editing::RecordInCatalogue(*tmpl_, templateFile_, !chosen);
        else
            qel::MsgBox("Error saving template " + tmpl_->Name(), qel::vbExclamation, "Template Editor");
        changed_ = false;
        close();
    });
}

void frm_QFDTemplate::but_Cancel_Click() {
    qelcommon::Trapped(HandOver, "frm_QFDTemplate.but_Cancel_Click", [&] {
        // The question appears only if something was edited, and any answer but Yes keeps the
        // editor open. The edits already stand in tmpl_; leaving here only means that they are not
        // written to a file.
        if (changed_ && qel::MsgBox("Do you want to exit without saving the template?",
                                    qel::vbYesNo | qel::vbQuestion, "Tavrin Warning") != qel::vbYes)
            return;
        ShowTemplateManager();
        close();
    });
}

// ---- the column panels

void frm_QFDTemplate::ob_Cell_Click() {
    if (auto c = CurrentColumn()) {
        const bool was = filling_;
        filling_ = true; // showing the aspect's formula writes nothing
        tb_Formula->setText(Q(c->Formula()));
        filling_ = was;
        // Called directly because setting identical text emits no change signal, and the status
        // would otherwise go stale.
        ShowFormulaStatus();
    }
}

void frm_QFDTemplate::ob_Heading_Click() {
    if (auto c = CurrentColumn()) {
        const bool was = filling_;
        filling_ = true;
        tb_Formula->setText(Q(c->Heading()->Formula()));
        filling_ = was;
        ShowFormulaStatus();
    }
}

// Common to the four format buttons. The general format has no use for decimal places, so it hides
// their list, and the other three show it.
void frm_QFDTemplate::NumberFormatChosen(long format) {
    dd_DecPlaces->setVisible(format != qelNumberGeneral);
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        c->Format()->NumberFormat(format);
        Edited();
    }
}

void frm_QFDTemplate::ob_General_Click() {
    NumberFormatChosen(qelNumberGeneral);
}
void frm_QFDTemplate::ob_Decimal_Click() {
    NumberFormatChosen(qelNumberDecimal);
}
void frm_QFDTemplate::ob_Scientific_Click() {
    NumberFormatChosen(qelNumberScientific);
}
void frm_QFDTemplate::ob_Percent_Click() {
    NumberFormatChosen(qelNumberPercent);
}

// Makes the column one for entered numbers: its cells are unlocked and carry no formula, so the
// formula box is turned over to the heading and the cell choice disabled.
void frm_QFDTemplate::ob_Numbers_Click() {
    if (!filling_)
        if (auto c = CurrentColumn()) {
            c->ColumnType(qelColumnNumber);
            c->Locked(false);
            Edited();
        }
    ob_Heading->setChecked(true);
    // The handler is called outright so that the heading's formula is loaded even if that button
    // was already checked.
    ob_Heading_Click();
    ob_Cell->setEnabled(false);
}

// The counterpart of ob_Numbers_Click(): cells hold a formula and are locked, and the formula box
// goes back to the cell formula.
void frm_QFDTemplate::ob_Formula_Click() {
    if (!filling_)
        if (auto c = CurrentColumn()) {
            c->ColumnType(qelColumnFormula);
            c->Locked(true);
            Edited();
        }
    StatusBar1->PanelVisible(1, true);
    StatusBar1->PanelVisible(2, true);
    ob_Cell->setEnabled(true);
    ob_Cell->setChecked(true);
    ob_Cell_Click();
}

void frm_QFDTemplate::cb_Visible_Click() {
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        c->Visible(cb_Visible->isChecked());
        Edited();
    }
}

void frm_QFDTemplate::cb_Heading_Click() {
    const bool on = cb_Heading->isChecked();
    if (!filling_)
        if (auto c = CurrentColumn()) {
            c->Heading()->Visible(on);
            Edited();
        }
    for (QWidget* w : std::initializer_list<QWidget*>{lb_Heading, tb_Heading, ob_Heading})
        w->setEnabled(on);
    // The heading choice has just been disabled and cannot stay selected, so the formula box falls
    // back to the cells.
    if (!on && !ob_Cell->isChecked()) ob_Cell->setChecked(true);
    ShowFormulaStatus();
}

void frm_QFDTemplate::cb_ErrorMessage_Click() {
    tb_ErrorMessage->setEnabled(cb_ErrorMessage->isChecked());
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        c->Validation()->DisplayErrorMessage(cb_ErrorMessage->isChecked());
        Edited();
    }
}

// Puts the chosen function into the formula text at the cursor. Only the text box is set here;
// storing the formula in the column is the work of tb_Formula_Change().
void frm_QFDTemplate::but_InsertFunction_Click() {
    tb_Formula->setText(Q(editing::InsertText(Text(dd_Functions->currentText()), tb_Formula->cursorPosition(),
                                              Text(tb_Formula->text()))));
}

void frm_QFDTemplate::but_InsertVariable_Click() {
    // A formula refers to a column by its name in square brackets, so choosing a column captioned
    // Cost inserts "[Cost]".
    tb_Formula->setText(Q(editing::InsertText("[" + Text(dd_Columns->currentText()) + "]",
                                              tb_Formula->cursorPosition(), Text(tb_Formula->text()))));
}

// Works from the two lists and not from the column: a scratch validation takes their values, and
// FieldsFor() says which fields and which caption suit it. It can therefore run during filling and
// with no column selected.
void frm_QFDTemplate::ShowValidationFields() {
    cValidation shown;
    shown.ValidationType(dd_ValidationAllow->currentIndex() + 1);
    shown.Condition(dd_ValidationBetween->currentIndex() + 1);
    const editing::ValidationFields f = editing::FieldsFor(shown);
    dd_ValidationBetween->setVisible(f.condition);
    lb_Minimum->setText(Q(f.minimumCaption));
    lb_Minimum->setVisible(f.minimum);
    tb_Minimum->setVisible(f.minimum);
    lb_Maximum->setVisible(f.maximum);
    tb_Maximum->setVisible(f.maximum);
}

void frm_QFDTemplate::dd_ValidationAllow_Click() {
    const long type = dd_ValidationAllow->currentIndex() + 1;
    // An index of -1, nothing selected, arrives here as 0.
    if (type < 1) return;
    if (!filling_)
        if (auto c = CurrentColumn()) {
            editing::ChooseAllow(*c->Validation(), type);
            Edited();
        }
    if (type != qelValidationList) {
        // Blocked so that returning the list to its first entry does not run the condition handler
        // and write to the column a second time.
        const QSignalBlocker quiet(dd_ValidationBetween);
        dd_ValidationBetween->setCurrentIndex(0);
    }
    ShowValidationFields();
}

void frm_QFDTemplate::dd_ValidationBetween_Click() {
    const long condition = dd_ValidationBetween->currentIndex() + 1;
    if (condition < 1) return;
    if (!filling_)
        if (auto c = CurrentColumn()) {
            editing::ChooseCondition(*c->Validation(), condition);
            Edited();
        }
    ShowValidationFields();
}

void frm_QFDTemplate::dd_DecPlaces_Click() {
    if (filling_ || dd_DecPlaces->currentIndex() < 0) return;
    if (auto c = CurrentColumn()) {
        // Places are stored as text, so index 2 is written as "2".
        c->Format()->DecimalPlaces(std::to_string(dd_DecPlaces->currentIndex()));
        Edited();
    }
}

void frm_QFDTemplate::ShowFormulaStatus() {
    // A formula can exist only if the column has a visible heading or is a formula column;
    // otherwise both panels are emptied.
    if (cb_Heading->isChecked() || ob_Formula->isChecked()) {
        StatusBar1->PanelText(1,
                              "Formula Status: " + Q(m_QFDTemplate::ParseFormula(Text(tb_Formula->text()))));
        StatusBar1->PanelText(2, "Position: " + QString::number(tb_Formula->cursorPosition()));
    } else {
        StatusBar1->PanelText(1, {});
        StatusBar1->PanelText(2, {});
    }
}

void frm_QFDTemplate::tb_Formula_Change() {
    // The status follows the text even while filling; the write to the template comes after the
    // check of that flag.
    ShowFormulaStatus();
    if (filling_) return;
    auto c = CurrentColumn();
    if (!c) return;
    const std::string text = Text(tb_Formula->text());
    // The text goes to whichever formula the aspect buttons select. A disabled heading button does
    // not count, so a hidden heading's formula is not overwritten.
    if (ob_Cell->isChecked())
        c->Formula(text);
    else if (ob_Heading->isChecked() && ob_Heading->isEnabled())
        c->Heading()->Formula(text);
    Edited();
}

void frm_QFDTemplate::tb_Heading_Change() {
    // With the heading switched off, text in this box does not reach the template.
    if (filling_ || !cb_Heading->isChecked()) return;
    if (auto c = CurrentColumn()) {
        c->Heading()->Label(Text(tb_Heading->text()));
        Edited();
    }
}

void frm_QFDTemplate::tb_Minimum_Change() {
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        // One stored field serves as minimum, single value or list, depending on the validation;
        // ShowValidationFields() changes the caption to suit.
        c->Validation()->MinimumOrValueorList(Text(tb_Minimum->text()));
        Edited();
    }
}

void frm_QFDTemplate::tb_Maximum_Change() {
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        c->Validation()->Maximum(Text(tb_Maximum->text()));
        Edited();
    }
}

void frm_QFDTemplate::tb_ErrorMessage_Change() {
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        c->Validation()->ErrorMessage(Text(tb_ErrorMessage->text()));
        Edited();
    }
}

// Copies the state of the controls for inspection without changing it. Visibility is read with
// isHidden(), since isVisible() is false for every control while the window itself is not shown.
frm_QFDTemplate::Model frm_QFDTemplate::model() const {
    Model m;
    m.templateName = Text(tb_TemplateName->text());
    m.description = Text(tb_Description->text());
    m.leftShown = cb_LWhat->isChecked();
    m.leftLabel = Text(tb_LWhat->text());
    for (size_t i = 0; i < 10; ++i)
        if (cb_RWhat[i]) {
            m.rightShown[i] = cb_RWhat[i]->isChecked();
            m.rightLabels[i] = Text(tb_RWhat[i]->text());
        }
    m.importanceDecimal = ob_ImpDecimal->isChecked();
    m.importanceDecPlaces = dd_ImpDecPlaces->currentIndex();
    m.importanceDecPlacesVisible = !dd_ImpDecPlaces->isHidden();
    if (auto* tab = qelTabControl1->SelectedTab()) m.selectedTab = Text(tab->Key());
    m.defaultPanel = !pb_Default->isHidden();
    // Goes through the tab bar by position, with each tab's data serving as its key, so the
    // captions come out in displayed order even after tabs have been moved.
    for (int i = 0; i < qelTabControl1->tabBar()->count(); ++i)
        m.tabCaptions.push_back(Text(qelTabControl1->Item(qelTabControl1->tabBar()->tabData(i).toString()).Caption()));
    for (int i = 0; i < dd_Columns->count(); ++i)
        m.columnNames.push_back(Text(dd_Columns->itemText(i)));
    m.containsFormula = ob_Formula->isChecked();
    QRadioButton* formats[] = {ob_General, ob_Decimal, ob_Scientific, ob_Percent};
    // Numbers formats from 1 as the template does; if no button is checked the field keeps its
    // initial value.
    for (long f = 0; f < 4; ++f)
        if (formats[f]->isChecked()) m.numberFormat = f + 1;
    m.decPlaces = dd_DecPlaces->currentIndex();
    m.decPlacesVisible = !dd_DecPlaces->isHidden();
    m.visible = cb_Visible->isChecked();
    m.allow = dd_ValidationAllow->currentIndex();
    m.condition = dd_ValidationBetween->currentIndex();
    m.conditionVisible = !dd_ValidationBetween->isHidden();
    m.minimumVisible = !tb_Minimum->isHidden();
    m.maximumVisible = !tb_Maximum->isHidden();
    m.minimumCaption = Text(lb_Minimum->text());
    m.minimum = Text(tb_Minimum->text());
    m.maximum = Text(tb_Maximum->text());
    m.cellAspect = ob_Cell->isChecked();
    m.cellEnabled = ob_Cell->isEnabled();
    m.headingAspectEnabled = ob_Heading->isEnabled();
    m.formula = Text(tb_Formula->text());
    m.errorMessageOn = cb_ErrorMessage->isChecked();
    m.errorMessageEnabled = tb_ErrorMessage->isEnabled();
    m.errorMessage = Text(tb_ErrorMessage->text());
    m.headingOn = cb_Heading->isChecked();
    m.headingLabel = Text(tb_Heading->text());
    m.status = Text(StatusBar1->PanelText(1));
    m.position = Text(StatusBar1->PanelText(2));
    return m;
}

// Opens an editor on the current template. Both settings are made before the window is shown
// because they govern saving: only modify together with a non-empty file name lets Save skip the
// file dialog.
frm_QFDTemplate* ShowTemplateEditor(bool modify, const std::string& templateFile) {
    auto* editor = new frm_QFDTemplate();
    editor->ModifyTemplate(modify);
    editor->TemplateFile(templateFile);
    ShowModeless(*editor);
    return editor;
}

} // namespace qelTavrin3
