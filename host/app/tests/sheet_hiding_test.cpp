// Hidden sheets in the window: Go To and the Name Box say that a name or a
// cell lies on a hidden sheet; Format > Sheet > Hide and Unhide… hide and
// show ordinary sheets as edits Undo takes back; the last shown sheet and a
// method worksheet stay shown.
#include "method_sheets.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace windowtest {
namespace {

// "Prices" (the second sheet) hidden, with the name Markup on its B2, as a
// workbook of another program may come.
class HiddenSheetTest : public MethodSheetTest {
protected:
    void StartWithHiddenPrices() {
        qelxl::Worksheet& prices = book->Worksheets().Item(2);
        prices.SetName("Prices");
        prices.Range("B2").SetValue(1.25);
        book->Names().Add("Markup", "=Prices!$B$2");
        prices.SetVisible(qelxl::xlSheetHidden);
        Start();
        Activate();
    }
    void TypeIntoNameBox(const QString& text) {
        window->NameBox()->setFocus();
        window->NameBox()->selectAll();
        QTest::keyClicks(window->NameBox(), text);
        QTest::keyClick(window->NameBox(), Qt::Key_Return);
    }
    // Answers the next Unhide dialog with `sheet`; `offered` gets its list.
    void AnswerUnhide(const QString& sheet, QStringList* offered) {
        QTimer::singleShot(0, [sheet, offered] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->objectName(), "frm_Unhide");
            auto* list = dialog->findChild<QListWidget*>("lst_Sheets");
            for (int i = 0; i < list->count(); ++i) {
                offered->push_back(list->item(i)->text());
                if (list->item(i)->text() == sheet) list->setCurrentRow(i);
            }
            dialog->findChild<QPushButton*>("but_OK")->click();
        });
    }
    std::vector<std::string> Tabs() {
        std::vector<std::string> names;
        for (int i = 0; i < window->Tabs()->count(); ++i)
            names.push_back(window->Tabs()->tabText(i).toStdString());
        return names;
    }
};

TEST_F(HiddenSheetTest, GoToAndTheNameBoxSayTheSheetIsHidden) {
    StartWithHiddenPrices();
    Area().SelectAddress("C3");
    TypeIntoNameBox("Markup");
    boxes->Input("Prices!B2");
    Area().setFocus();
    Press(Qt::Key_F5);
    const std::vector<std::string> told = Boxes();
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], "Qel Workbench: \u201cMarkup\u201d is on the hidden sheet \u201cPrices\u201d. Format > Sheet > "
                       "Unhide\u2026 shows the sheet again.");
    EXPECT_EQ(told[2], "Qel Workbench: \u201cPrices!B2\u201d is on the hidden sheet \u201cPrices\u201d. Format > "
                       "Sheet > Unhide\u2026 shows the sheet again.");
    EXPECT_EQ(app.ActiveSheet().GetName(), "Sheet1");
    EXPECT_EQ(app.ActiveCell().Address(false, false), "C3");
    EXPECT_EQ(window->NameBox()->text(), "C3");
}

TEST_F(HiddenSheetTest, FormatSheetUnhideShowsItAndHideHidesItAgainUndoneStepByStep) {
    StartWithHiddenPrices();
    QMenu* sheet = window->Menu("Format")->findChild<QMenu*>("menuSheet");
    ASSERT_NE(sheet, nullptr);
    QStringList entries;
    for (QAction* a : sheet->actions())
        entries.push_back(a->text());
    EXPECT_EQ(entries, (QStringList{"&Hide", "&Unhide\u2026"}));
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Sheet1", "Sheet3"}));

    QStringList offered;
    AnswerUnhide("Prices", &offered);
    ASSERT_TRUE(window->RunCommand("Format.UnhideSheet"));
    Activate(); // the dialog closed
    EXPECT_EQ(offered, QStringList{"Prices"});
    EXPECT_EQ(app.ActiveSheet().GetName(), "Prices");
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Sheet1", "Prices", "Sheet3"}));
    EXPECT_FALSE(window->CommandAction("Format.UnhideSheet")->isEnabled()) << "no sheet is hidden now";
    TypeIntoNameBox("Markup");
    EXPECT_EQ(app.Selection().Address(false, false), "B2");

    ASSERT_TRUE(window->RunCommand("Format.HideSheet"));
    EXPECT_EQ(book->Worksheets().Item(2).Visible(), qelxl::xlSheetHidden);
    EXPECT_EQ(app.ActiveSheet().GetName(), "Sheet3") << "the next shown sheet takes its place";
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Sheet1", "Sheet3"}));

    Area().setFocus();
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(book->Worksheets().Item(2).Visible(), qelxl::xlSheetVisible);
    EXPECT_EQ(app.ActiveSheet().GetName(), "Prices");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(book->Worksheets().Item(2).Visible(), qelxl::xlSheetHidden);
    EXPECT_EQ(app.ActiveSheet().GetName(), "Sheet1");
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Sheet1", "Sheet3"}));
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(HiddenSheetTest, TheLastShownSheetAndAMethodWorksheetStayShown) {
    StartWithHiddenPrices();
    ASSERT_TRUE(window->RunCommand("Format.HideSheet"));
    EXPECT_EQ(app.ActiveSheet().GetName(), "Sheet3");
    ASSERT_TRUE(window->RunCommand("Format.HideSheet"));
    EXPECT_EQ(app.ActiveSheet().Visible(), qelxl::xlSheetVisible);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Qel Workbench: A workbook must keep at least one sheet shown."});

    Make(MethodKindNamed("QFD"));
    const std::string house = app.ActiveSheet().GetName();
    ASSERT_TRUE(window->RunCommand("Format.HideSheet"));
    EXPECT_EQ(app.ActiveSheet().GetName(), house);
    EXPECT_EQ(app.ActiveSheet().Visible(), qelxl::xlSheetVisible);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes().back(), "Qel Workbench: A method worksheet stays shown: its menus work on the sheet in "
                              "view. Only other sheets can be hidden.");
}

} // namespace
} // namespace windowtest
