// The template editor driven offscreen: filling writes nothing, edits go into
// the template at once, column labels, tab order, Save and Cancel.
#include "templates_fixture.h"

#include "qelTavrin3/TemplateEditing.h"
#include "qelTavrin3/frm_QFDTemplate.h"

#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"
#include "qel/xml.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace templatestest {
namespace {

namespace m_QFDTemplate = qelTavrin3::m_QFDTemplate;
using qelTavrin3::frm_QFDTemplate;
using namespace qelTavrinObjects3;

// Tests hand the editor its template through CurrentQFDTemplate before creating it, then drive it
// by widget name and read the result from model() or from the template itself.
class EditorTest : public TemplatesTest {
protected:
    void TearDown() override {
        // deleteLater just posts an event, so no widget disappears while the list is being walked.
        // The manager is included because it can appear when an editor closes, and a window left
        // over would be found by the next test's search.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frm_QFDTemplate" || w->objectName() == "frm_TemplateManager")
                w->deleteLater();
        // No event loop runs between tests, so the posted deletions have to be delivered by hand,
        // before the base class tears down its part.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TemplatesTest::TearDown();
    }

    // A template with decimal importance (3 places), a formula column 2 with
    // a heading formula and a number column 3 validated "less than" 10.
    static std::shared_ptr<cQFDTemplate> Sample() {
        auto t = DefaultTemplate();
        t->Name("Bracket loads");
        t->Description("For the bracket");
        qelTavrin3::template_editing::SetImportanceFormat(*t, true, 3);
        cUserColumn& cost = UserColumn(*t, 1);
        cost.Label("Cost");
        cUserColumn& formula = UserColumn(*t, 2);
        formula.Label("Doubled");
        formula.ColumnType(qelColumnFormula);
        formula.Locked(true);
        // Refers to the label given to column 1 above, so the formula check can resolve it and a
        // rename of that column has something to rewrite.
        formula.Formula("[Cost]*2");
        formula.Heading()->Visible(true);
        formula.Heading()->Label("Total");
        formula.Heading()->Formula("COLUMN_SUM([Cost])");
        cUserColumn& limited = UserColumn(*t, 3);
        limited.Validation()->ValidationType(qelValidationDecimal);
        limited.Validation()->Condition(qelIsLessThan);
        // Less than takes its limit from the maximum; the editor hides the minimum for it.
        limited.Validation()->Maximum("10");
        return t;
    }

    // The file read into CurrentQFDTemplate as the manager's Modify does.
    static void Open(const std::string& path) {
        // Starts from a fresh template, because ReadObject fills the current one in place and does
        // not create another.
        m_QFDTemplate::InitializeQFDTemplate();
        qelXML3::XMLDocument doc;
        bool ok = false;
        doc.Load(path, ok);
        // ASSERT_TRUE needs a function returning void, and it leaves Open only; the calling test
        // carries on.
        ASSERT_TRUE(ok);
        doc.ReadObject(*m_QFDTemplate::CurrentQFDTemplate(), m_QFDTemplate::kTemplateSection);
    }

    // Looks a child up by object name and type. A miss is recorded with the name that was sought,
    // and the result is then null.
    template <class W> static W* Find(QWidget& w, const char* name) {
        auto* found = w.findChild<W*>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Goes by the tab's key, which stays the same when its caption is renamed, and through the
    // control, so that the form reacts as it does to a user's choice.
    static void SelectTab(frm_QFDTemplate& e, const char* key) {
        Find<qel::gui::qelTabControl>(e, "qelTabControl1")->Item(key).Selected(true);
    }
    // setText replaces the whole content and emits textChanged but not textEdited, so an edit made
    // here reaches the form through the former.
    static void Type(frm_QFDTemplate& e, const char* box, const std::string& text) {
        auto* b = Find<QLineEdit>(e, box);
        b->setFocus();
        b->setText(QString::fromStdString(text));
    }
    // A closed editor may be hidden or already deleted. Pending deletions are delivered first, and
    // the QPointer turns null by itself when the widget goes, so a destroyed window is never
    // touched.
    static bool Closed(const QPointer<frm_QFDTemplate>& e) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return e.isNull() || !e->isVisible();
    }
};

// Visits every tab before saving, because each visit refills the controls and any change they
// passed on while filling would alter the file.
TEST_F(EditorTest, OpenedAndSavedUntouchedKeepsItsBytes) {
    auto t = Sample();
    const std::string path = WriteTemplate(*t, "bracket.xml");
    const std::string before = Bytes(path);
    // The file is listed beforehand, so that saving a modified template has an entry to update and
    // the count stays at one.
    WriteCatalogue({Entry("bracket.xml", "Bracket loads", true)});
    Open(path);
    // `true` with a path opens a modified template. Save then writes to that path, and no file
    // choice is prepared for it.
    QPointer<frm_QFDTemplate> e = qelTavrin3::ShowTemplateEditor(true, path);

    const auto shown = e->model();
    EXPECT_TRUE(shown.importanceDecimal);
    EXPECT_EQ(shown.importanceDecPlaces, 3);
    EXPECT_EQ(shown.selectedTab, "Column 1");
    // The Default tab comes first at index 0, so column 1 is at index 1.
    EXPECT_EQ(shown.tabCaptions[1], "Cost");
    // Ends on column 1, the tab that was selected when the editor opened.
    for (const char* key : {"Default", "Column 2", "Column 3", "Column 4", "Column 5", "Column 1"})
        SelectTab(*e, key);
    Find<QPushButton>(*e, "but_Save")->click();

    EXPECT_TRUE(Closed(e));
    EXPECT_EQ(Bytes(path), before);
    ASSERT_EQ(ReadCatalogue().size(), 1u);
}

// The editor is a window, not a dialog: Enter in a box still presses Save,
// its default button.
TEST_F(EditorTest, EnterInABoxSaves) {
    auto t = Sample();
    const std::string path = WriteTemplate(*t, "bracket.xml");
    WriteCatalogue({Entry("bracket.xml", "Bracket loads", true)});
    Open(path);
    QPointer<frm_QFDTemplate> e = qelTavrin3::ShowTemplateEditor(true, path);
    // Qt gives keyboard focus to a widget in the active window only, so this has to come before
    // Type sets the focus.
    QApplication::setActiveWindow(e);
    Type(*e, "tb_Description", "For the bracket, by the keyboard");
    // Return presses a default button by itself only in a QDialog, so in a plain window the form
    // has to supply that.
    QTest::keyClick(Find<QLineEdit>(*e, "tb_Description"), Qt::Key_Return);

    EXPECT_TRUE(Closed(e));
    ASSERT_EQ(ReadCatalogue().size(), 1u);
    // The new text has to be in the file; a window that closed without saving would pass the first
    // check.
    EXPECT_NE(Bytes(path).find("For the bracket, by the keyboard"), std::string::npos);
}

TEST_F(EditorTest, FillingShowsTheColumnAndWritesNothing) {
    // Has to be set before the form is constructed, because the form loads the current template as
    // it starts.
    m_QFDTemplate::CurrentQFDTemplate() = Sample();
    frm_QFDTemplate e;
    SelectTab(e, "Column 2");
    // A copy of what the form shows at this moment, so it has to be fetched again after the next
    // tab is chosen.
    auto m = e.model();
    EXPECT_TRUE(m.containsFormula);
    EXPECT_TRUE(m.cellAspect);
    EXPECT_EQ(m.formula, "[Cost]*2");
    EXPECT_EQ(m.status, "Formula Status: OK");
    EXPECT_TRUE(m.headingOn);
    EXPECT_EQ(m.headingLabel, "Total");

    SelectTab(e, "Column 3");
    m = e.model();
    EXPECT_FALSE(m.containsFormula);
    EXPECT_FALSE(m.cellEnabled);
    // The list counts from 0 and the stored conditions from 1, so less than is 5 here and 6 in the
    // template.
    EXPECT_EQ(m.condition, 5);
    EXPECT_FALSE(m.minimumVisible);
    EXPECT_TRUE(m.maximumVisible);
    EXPECT_EQ(m.maximum, "10");
    // Nothing the controls did while filling reached the template.
    EXPECT_EQ(UserColumn(*e.Template(), 3).Validation()->Condition(), qelIsLessThan);
    // The formula box was refilled for column 3 in the meantime, and the formula of the column
    // left behind must not have been overwritten.
    EXPECT_EQ(UserColumn(*e.Template(), 2).Formula(), "[Cost]*2");
}

TEST_F(EditorTest, ALongDescriptionOpensAtItsBeginning) {
    auto t = Sample();
    // Setting the text of a QLineEdit puts the cursor at its end, and a long text would then show
    // its tail. The form has to move the cursor back to 0.
    t->Description(std::string(40, 'x') + " the end of a description longer than its box");
    m_QFDTemplate::CurrentQFDTemplate() = t;
    frm_QFDTemplate e;
    EXPECT_EQ(Find<QLineEdit>(e, "tb_Description")->cursorPosition(), 0);
    EXPECT_EQ(Find<QLineEdit>(e, "tb_TemplateName")->cursorPosition(), 0);
    // Only the view starts at the beginning; the text itself is not shortened.
    EXPECT_EQ(e.model().description, t->Description());
}

TEST_F(EditorTest, ALoadingThatFailsPartWayIsReportedOnceAndLaterEditsReachTheTemplate) {
    auto t = Sample();
    // Without its importance column the loading stops after the name is shown.
    while (t->LeftDefaultColumns()->Count() > 0)
        t->LeftDefaultColumns()->Remove(1L);
    // The form shares this template with `t`, so the edit made later can be read from `t`
    // directly.
    m_QFDTemplate::CurrentQFDTemplate() = t;
    frm_QFDTemplate e;
    // The failure is reported under the loading procedure and in one box, not once more by each
    // step on the way out.
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_QFDTemplate.Form_Load");
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(e.model().templateName, "Bracket loads");
    // Changes are not passed on while the form is filling. If the failed loading left it in that
    // state, this edit would be lost.
    Type(e, "tb_TemplateName", "Renamed");
    EXPECT_EQ(t->Name(), "Renamed");
}

TEST_F(EditorTest, FormulaColumnKeepsItsFormulaAcrossAspectsAndTabs) {
    m_QFDTemplate::CurrentQFDTemplate() = Sample();
    frm_QFDTemplate e;
    SelectTab(e, "Column 2");
    // One box shows either the cell formula or the heading formula; this button switches it to the
    // heading.
    Find<QRadioButton>(e, "ob_Heading")->click();
    EXPECT_EQ(e.model().formula, "COLUMN_SUM([Cost])");
    // Goes into the heading formula because that aspect is selected. The cell formula must stay as
    // it was, which is checked once the box has switched back.
    Type(e, "tb_Formula", "COLUMN_MAX([Cost])");
    // Hides the heading but does not clear its formula, as the expectations on the column show.
    Find<QCheckBox>(e, "cb_Heading")->click(); // cleared: back to the cell formula

    auto m = e.model();
    EXPECT_TRUE(m.cellAspect);
    EXPECT_EQ(m.formula, "[Cost]*2");
    cUserColumn& c = UserColumn(*e.Template(), 2);
    EXPECT_EQ(c.Formula(), "[Cost]*2");
    EXPECT_EQ(c.Heading()->Formula(), "COLUMN_MAX([Cost])");
    EXPECT_FALSE(c.Heading()->Visible());

    // The open parenthesis makes the formula invalid. The status says so, but the text is stored
    // all the same, so unfinished work survives a change of tab.
    Type(e, "tb_Formula", "[Cost]*(");
    EXPECT_NE(e.model().status, "Formula Status: OK");
    EXPECT_EQ(c.Formula(), "[Cost]*("); // stored as typed
    // Leaving and returning refills the box from the template, which proves that the invalid text
    // was kept there and not just on screen.
    SelectTab(e, "Column 1");
    SelectTab(e, "Column 2");
    EXPECT_EQ(e.model().formula, "[Cost]*(");
    EXPECT_EQ(c.ColumnType(), qelColumnFormula);
}

TEST_F(EditorTest, TheDefaultTabShowsNoColumnsFormulaStatus) {
    m_QFDTemplate::CurrentQFDTemplate() = Sample();
    frm_QFDTemplate e;
    SelectTab(e, "Column 2");
    Type(e, "tb_Formula", "[Cost]*(");
    // Both texts have to be there first, or finding them empty on the Default tab would prove
    // nothing.
    ASSERT_NE(e.model().status, "");
    ASSERT_NE(e.model().position, "");
    SelectTab(e, "Default");
    auto m = e.model();
    EXPECT_EQ(m.status, "");
    EXPECT_EQ(m.position, "");
    // Back on the column its own status shows again.
    SelectTab(e, "Column 2");
    EXPECT_NE(e.model().status, "");
    EXPECT_NE(e.model().status, "Formula Status: OK");
}

TEST_F(EditorTest, NumberColumnWithoutHeadingTypesIntoTheCellFormula) {
    m_QFDTemplate::InitializeQFDTemplate();
    // With the heading hidden there is no heading formula to edit, so typing has to go to the cell
    // formula even though this is not a formula column.
    UserColumn(*m_QFDTemplate::CurrentQFDTemplate(), 4).Heading()->Visible(false);
    frm_QFDTemplate e;
    SelectTab(e, "Column 4");
    Type(e, "tb_Formula", "[Importance]");
    const auto m = e.model();
    // The formula check reports for formula columns; the cell formula of a number column gets
    // neither a status nor a position.
    EXPECT_EQ(m.status, "");
    EXPECT_EQ(m.position, "");
    EXPECT_EQ(UserColumn(*e.Template(), 4).Formula(), "[Importance]");
    // The typed text must not land in the hidden heading as well.
    EXPECT_EQ(UserColumn(*e.Template(), 4).Heading()->Formula(), "");
}

TEST_F(EditorTest, ValidationChoicesWriteAndShowTheirFields) {
    m_QFDTemplate::InitializeQFDTemplate();
    frm_QFDTemplate e;
    SelectTab(e, "Column 1");
    auto* allow = Find<QComboBox>(e, "dd_ValidationAllow");
    auto* condition = Find<QComboBox>(e, "dd_ValidationBetween");
    // A reference into the template, so each expectation on `v` sees what the last choice wrote.
    cValidation& v = *UserColumn(*e.Template(), 1).Validation();
    allow->setCurrentIndex(2);
    // Index 5 stands for stored condition 6. With it the minimum box disappears and the typed
    // limit is stored as the maximum.
    condition->setCurrentIndex(5); // less than
    Type(e, "tb_Maximum", "10");
    EXPECT_EQ(v.ValidationType(), qelValidationDecimal);
    EXPECT_EQ(v.Condition(), qelIsLessThan);
    EXPECT_EQ(v.Maximum(), "10");
    EXPECT_FALSE(e.model().minimumVisible);

    allow->setCurrentIndex(3); // list keeps the condition
    auto m = e.model();
    EXPECT_EQ(m.minimumCaption, "List:");
    EXPECT_FALSE(m.conditionVisible);
    EXPECT_FALSE(m.maximumVisible);
    EXPECT_EQ(v.Condition(), qelIsLessThan);

    // Leaving the list for a number type sets the condition to between. Index 6 then stores
    // another one, so that the next change of type has something to reset.
    allow->setCurrentIndex(1);
    condition->setCurrentIndex(6);
    allow->setCurrentIndex(2);
    m = e.model();
    EXPECT_EQ(v.Condition(), qelIsBetween);
    // Both limits are visible again, since the reset reaches the controls as well as the template.
    EXPECT_TRUE(m.minimumVisible);
    EXPECT_TRUE(m.maximumVisible);
}

TEST_F(EditorTest, ColumnLabelRenamesFormulasOrIsRefused) {
    m_QFDTemplate::CurrentQFDTemplate() = Sample();
    frm_QFDTemplate e;
    auto& tabs = *Find<qel::gui::qelTabControl>(e, "qelTabControl1");
    qel::msgbox::Script script;
    // The answers are used in order, one for each double click below: a good label, one with a
    // forbidden character and an empty one.
    script.Input("Price").Input("Pri[ce").Input("");
    // The handler is called directly with the tab, so the test does not depend on where the tab is
    // drawn.
    e.qelTabControl1_TabDoubleClick(&tabs.Item("Column 1"));
    EXPECT_EQ(tabs.Item("Column 1").Caption(), "Price");
    EXPECT_EQ(UserColumn(*e.Template(), 2).Formula(), "[Price]*2");
    EXPECT_EQ(UserColumn(*e.Template(), 2).Heading()->Formula(), "COLUMN_SUM([Price])");
    // Seven fixed columns come before the user columns in this list, so index 7 is the first user
    // column.
    EXPECT_EQ(e.model().columnNames[7], "Price");
    ASSERT_EQ(script.Count(), 1u);
    EXPECT_EQ(script.Last().request.prompt, "Enter User-Defined Column label.");
    // The prompt offers the current label, so confirming it unchanged would keep the name.
    EXPECT_EQ(script.Last().request.defaultText, "Cost");

    e.qelTabControl1_TabDoubleClick(&tabs.Item("Column 1"));
    // After a refusal the last box is the error and not the prompt that led to it. The label, its
    // tab and the formulas stay as the first rename left them.
    EXPECT_EQ(script.Last().request.title, "Name Error");
    EXPECT_EQ(script.Last().request.prompt, "Name must not contain '['");
    e.qelTabControl1_TabDoubleClick(&tabs.Item("Column 1"));
    EXPECT_EQ(script.Last().request.prompt, "Column label must contain at least one character.");
    EXPECT_EQ(tabs.Item("Column 1").Caption(), "Price");
    EXPECT_EQ(UserColumn(*e.Template(), 1).Label(), "Price");
}

// A label holding "&" shows on its tab as written and gives the tab no
// access key; the column list, the rename prompt and the saved template
// read it as written too.
TEST_F(EditorTest, ALabelWithAnAmpersandShowsOnItsTabAsWritten) {
    // In Qt tab text a single "&" marks an access key and "&&" shows as one "&". The labels cover
    // a plain one, a doubled one, one followed by a space and one that is nothing else.
    const std::vector<std::string> labels = {"R&D", "A && B", "Fit & Finish", "&"};
    auto t = Sample();
    for (size_t i = 0; i < labels.size(); ++i)
        UserColumn(*t, static_cast<long>(i + 1)).Label(labels[i]);
    m_QFDTemplate::CurrentQFDTemplate() = t;
    frm_QFDTemplate e;
    auto& tabs = *Find<qel::gui::qelTabControl>(e, "qelTabControl1");
    for (size_t i = 0; i < labels.size(); ++i) {
        const std::string key = "Column " + std::to_string(i + 1);
        SCOPED_TRACE(key);
        // DisplayIndex counts from 1 and the tab bar from 0.
        const QString onTab = tabs.tabBar()->tabText(tabs.Item(QString::fromStdString(key)).DisplayIndex() - 1);
        QAction shown;
        // QAction derives its icon text from its text by dropping access key marks and turning
        // "&&" into "&". "R&&D" on the tab thus reads "R&D", which gives the visible text without
        // drawing it.
        shown.setText(onTab);
        EXPECT_EQ(shown.iconText().toStdString(), labels[i]) << "as the tab shows it";
        EXPECT_TRUE(QKeySequence::mnemonic(onTab).isEmpty()) << "the tab took a key";
        EXPECT_EQ(e.model().tabCaptions[i + 1], labels[i]);
    }
    // Copied once, so that begin and end below belong to the same vector.
    const std::vector<std::string> columns = e.model().columnNames;
    for (const std::string& label : labels)
        EXPECT_NE(std::find(columns.begin(), columns.end(), label), columns.end()) << label;

    qel::msgbox::Script script;
    script.Input("Q&A");
    e.qelTabControl1_TabDoubleClick(&tabs.Item("Column 1"));
    ASSERT_EQ(script.Count(), 1u);
    // The prompt shows the label with its single "&", not the doubled form needed on the tab.
    EXPECT_EQ(script.Last().request.defaultText, "R&D");
    EXPECT_EQ(tabs.Item("Column 1").Caption(), "Q&A");
    EXPECT_EQ(UserColumn(*e.Template(), 1).Label(), "Q&A");
}

// The formula's column list offers the names the formula check accepts: a
// fixed column the user relabelled ("Weight") is still reached as "Importance".
TEST_F(EditorTest, EveryOfferedColumnIsOneTheFormulaCheckAccepts) {
    m_QFDTemplate::CurrentQFDTemplate() = Sample();
    frm_QFDTemplate e;
    SelectTab(e, "Column 2");
    // Relabels the fixed column that formulas know as "Importance". Its first entry in the list
    // must keep that name and not become "Weight".
    Type(e, "tb_LWhat(1)", "Weight");
    auto* columns = Find<QComboBox>(e, "dd_Columns");
    const std::vector<std::string> names = e.model().columnNames;
    // The names and the rows of the combo box have to match one to one, because the loop uses the
    // same index for both.
    ASSERT_EQ(static_cast<int>(names.size()), columns->count());
    EXPECT_EQ(names[0], "Importance");
    for (int i = 0; i < columns->count(); ++i) {
        columns->setCurrentIndex(i);
        // The box is emptied so that the insertion leaves the bracketed name alone, and the status
        // then judges just that name.
        Type(e, "tb_Formula", "");
        Find<QPushButton>(e, "but_InsertVariable")->click();
        EXPECT_EQ(e.model().formula, "[" + names[static_cast<size_t>(i)] + "]");
        EXPECT_EQ(e.model().status, "Formula Status: OK") << names[static_cast<size_t>(i)];
    }
}

TEST_F(EditorTest, SaveStoresTabOrderAndRefusesTheCatalogueName) {
    auto t = DefaultTemplate();
    for (long i = 1; i <= 5; ++i)
        UserColumn(*t, i).Label("L" + std::to_string(i));
    m_QFDTemplate::CurrentQFDTemplate() = t;
    // `false` without a path opens a new template, so Save has to ask for a file.
    QPointer<frm_QFDTemplate> e = qelTavrin3::ShowTemplateEditor(false, {});
    // The Default tab holds position 1, so 2 is the first place open to a user column. The keys
    // stay with their tabs until the template is saved.
    e->MoveTab("Column 3", 2); // first of the user columns
    EXPECT_EQ(e->model().columnNames[7], "L3");
    Type(*e, "tb_TemplateName", "Ordered");
    const std::string path = TemplateFolder().string() + "/ordered.xml";
    qelcommon::FileDialogScript files;
    // The first choice is the catalogue itself and is refused; Save then asks again and gets a
    // usable path. That makes two requests and one message.
    files.Choose({QString::fromStdString(m_QFDTemplate::CataloguePath())})
        .Choose({QString::fromStdString(path)});
    qel::msgbox::Script script;
    Find<QPushButton>(*e, "but_Save")->click();

    ASSERT_EQ(files.Requests().size(), 2u);
    EXPECT_EQ(files.Requests()[0].mode, 1);
    ASSERT_EQ(script.Count(), 1u);
    EXPECT_EQ(script.Last().request.prompt,
              "Template file name cannot be a reserved Tavrin file name (userTemplates.xml).\n\n"
              "Please enter a different file name.");
    EXPECT_TRUE(Closed(e));
    // Reads the file back, because the new order has to be in what was stored: L3 is now "Column
    // 1", and the keys follow the tabs from left to right.
    Open(path);
    auto saved = m_QFDTemplate::CurrentQFDTemplate();
    const char* order[] = {"L3", "L1", "L2", "L4", "L5"};
    for (long i = 1; i <= 5; ++i)
        EXPECT_EQ(UserColumn(*saved, i).Label(), order[i - 1]) << i;
    auto entries = ReadCatalogue();
    // The refused path must not have left an entry behind.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->Name(), "Ordered");
    EXPECT_EQ(entries[0]->FileName(), "ordered.xml");
}

TEST_F(EditorTest, FailedWriteIsReportedAndListsNothing) {
    WriteCatalogue({Entry("other.xml", "Other", true)});
    const std::string catalogue = Bytes(m_QFDTemplate::CataloguePath());
    m_QFDTemplate::InitializeQFDTemplate();
    QPointer<frm_QFDTemplate> e = qelTavrin3::ShowTemplateEditor(false, {});
    // Locked after the editor is open, so that the failure can come only from saving.
    UnwritableFolder locked(TemplateFolder());
    if (locked.Skipped()) GTEST_SKIP() << "no way to lock a folder here";
    qelcommon::FileDialogScript files;
    files.Choose({QString::fromStdString(TemplateFolder().string() + "/new.xml")});
    qel::msgbox::Script script;
    Find<QPushButton>(*e, "but_Save")->click();
    ASSERT_EQ(script.Count(), 1u);
    // The name in the message is the one a fresh template starts with, since nothing was typed
    // here.
    EXPECT_EQ(script.Last().request.prompt, "Error saving template My QFD Template");
    EXPECT_EQ(script.Last().request.title, "Template Editor");
    // The catalogue is compared byte for byte: a template whose file was not written must not be
    // listed.
    EXPECT_EQ(Bytes(m_QFDTemplate::CataloguePath()), catalogue);
}

TEST_F(EditorTest, CancelAsksOnlyAfterAnEdit) {
    m_QFDTemplate::InitializeQFDTemplate();
    QPointer<frm_QFDTemplate> e = qelTavrin3::ShowTemplateEditor(false, {});
    qel::msgbox::Script script;
    Type(*e, "tb_Description", "changed");
    // Queued before the clicks, because each prompt takes its answer at once. No keeps the editor
    // open with its edit, so the second click asks again, and Yes closes it.
    script.Answer(qel::vbNo).Answer(qel::vbYes);
    Find<QPushButton>(*e, "but_Cancel")->click();
    EXPECT_FALSE(Closed(e));
    EXPECT_EQ(script.Last().request.prompt, "Do you want to exit without saving the template?");
    Find<QPushButton>(*e, "but_Cancel")->click();
    EXPECT_TRUE(Closed(e));
    EXPECT_EQ(script.Count(), 2u);
    // Closing the editor brings up the manager. The test holds no pointer to it, so it is sought
    // among the top-level windows, and it has to be visible and not merely exist.
    bool manager = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        manager = manager || (w->objectName() == "frm_TemplateManager" && w->isVisible());
    EXPECT_TRUE(manager);
    // Leaving without saving must not create a catalogue either.
    EXPECT_FALSE(std::filesystem::exists(m_QFDTemplate::CataloguePath()));
}

} // namespace
} // namespace templatestest
