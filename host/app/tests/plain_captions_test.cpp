// A person's own texts where the window makes captions of them: a cell's
// drop-down list, the sheet tabs and the Window menu's workbooks. An "&" in
// them is shown as itself, takes no key, and a list entry chosen is typed as
// it is written.
#include "menu_answers.h"
#include "window_fixture.h"

#include "qel/sheet/rangeformat.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace windowtest {
namespace {

const std::vector<std::string> kAmpersandTexts = {"R&D", "A && B", "&", "Fit & Finish"};

// A caption as a menu or a tab shows it (Qt's own reading of "&": each one
// marks the next character as the key, "&&" shows one).
QString AsShown(const QString& caption) {
    QAction a;
    a.setText(caption);
    return a.iconText();
}

// The access key a caption gives its entry; empty for none.
std::string KeyOf(const QString& caption) {
    return QKeySequence::mnemonic(caption).toString().toStdString();
}

TEST_F(WindowTest, ACellsListShowsAndEntersEachEntryAsWritten) {
    Start();
    Activate();
    Active().Range("B2").Validation().Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween,
                                          "R&D,A && B,&,Fit & Finish");
    for (size_t i = 0; i < kAmpersandTexts.size(); ++i) {
        Area().SelectAddress("B2");
        Area().setFocus();
        QStringList shown;
        std::vector<std::string> keys;
        QTimer::singleShot(0, [&] {
            QMenu* menu = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                shown.push_back(AsShown(a->text()));
                keys.push_back(KeyOf(a->text()));
            }
            QAction* chosen = menu->actions().value(static_cast<qsizetype>(i));
            menu->close();
            if (chosen) chosen->trigger();
        });
        Press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_EQ(keys.size(), kAmpersandTexts.size());
        for (size_t k = 0; k < kAmpersandTexts.size(); ++k) {
            EXPECT_EQ(shown[static_cast<qsizetype>(k)].toStdString(), kAmpersandTexts[k]);
            EXPECT_EQ(keys[k], "") << kAmpersandTexts[k] << " takes a key";
        }
        EXPECT_EQ(qel::CStr(Active().Range("B2").Value()), kAmpersandTexts[i]);
    }
}

TEST_F(WindowTest, ASheetTabShowsItsNameWithItsAmpersands) {
    Start();
    boxes->Input("R&D");
    ASSERT_TRUE(window->RenameSheet());
    EXPECT_EQ(Active().GetName(), "R&D");
    EXPECT_EQ(AsShown(window->Tabs()->tabText(0)).toStdString(), "R&D");
    EXPECT_EQ(KeyOf(window->Tabs()->tabText(0)), "");
}

TEST_F(WindowTest, TheWindowMenuShowsAWorkbooksNameWithItsAmpersands) {
    Start();
    window->NewWorkbook();
    qelxl::Workbook& second = app.Workbooks().Item(2);
    second.SetFullName((home->Path() / "R&D plan.xlsx").string());
    ASSERT_EQ(second.GetName(), "R&D plan.xlsx");
    QMenu* menu = window->Menu("Window");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    std::vector<std::string> shown, keys;
    for (QAction* a : menu->actions()) {
        shown.push_back(AsShown(a->text()).toStdString());
        keys.push_back(KeyOf(a->text()));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Book1", "R&D plan.xlsx"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(window->ActivateWorkbook("Book1"));
    menu->actions().value(1)->trigger();
    EXPECT_EQ(window->windowTitle(), QString("Qel Workbench \u2013 R&D plan.xlsx"));
}

} // namespace
} // namespace windowtest
