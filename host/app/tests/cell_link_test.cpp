// Comment and Hyperlink… on an open cell of a method worksheet that holds a
// formula that fails: the dialog opens with the cell's text as the sheet
// shows it, and a link added with that text left as it is keeps the formula.
#include "method_sheets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <string>
#include <vector>

namespace windowtest {
namespace {

TEST_F(MethodSheetTest, ALinkOnACellHoldingAnErrorValueKeepsItsFormula) {
    Start();
    Activate();
    NewMethodSheet("Pugh", "Concepts", 2, 2);
    TypeInto("D9", "=1/0");
    Area().SelectAddress("D9");

    std::string shownText;
    bool shown = false;
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != "frm_CommentHyperlink") return;
        if (shown) { // what the person did left it open: they close it
            dialog->close();
            return;
        }
        shown = true;
        shownText = dialog->findChild<QLineEdit*>("tb_TexttoDisplay")->text().toStdString();
        dialog->findChild<QAbstractButton*>("ob_WebSite")->click();
        dialog->findChild<QLineEdit*>("tb_FileLink")->setText("https://example.org");
        dialog->findChild<QAbstractButton*>("but_ApplyHyperlink")->click();
        dialog->findChild<QAbstractButton*>("but_Close")->click();
    });
    person.start();
    EXPECT_TRUE(window->RunCommand("Tavrin.CellComment"));
    person.stop();

    ASSERT_TRUE(shown);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(shownText, "#DIV/0!");
    const std::string formula = Active().Range("D9").Formula();
    EXPECT_NE(formula.find("https://example.org"), std::string::npos) << formula;
    EXPECT_NE(formula.find("1/0"), std::string::npos) << "the formula is lost: " << formula;
}

} // namespace
} // namespace windowtest
