// Cells of an FMEA and of its sources that the person typed as a formula
// that fails: FMEA > Import… lists such a criterion or concept, and Sort…
// and Import… such a heading of the FMEA, as the sheet shows it, and no
// error stops the dialog.
#include "method_sheets.h"

#include "qelFMEA/frm_Import.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace windowtest {
namespace {

TEST_F(MethodSheetTest, ImportListsAnErrorValueAsTheSheetShowsIt) {
    Start();
    Activate();
    NewMethodSheet("Pugh", "Concepts", 2, 2);
    TypeInto("D9", "Mass");
    TypeInto("D10", "=1/0");
    TypeInto("K8", "=NA()");
    ASSERT_TRUE(Active().Range("D10").Value().IsError());
    ASSERT_TRUE(window->RunCommand("FMEA.NewWorksheet"));

    std::vector<std::string> listed;
    bool shown = false;
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<qelFMEA::frm_Import*>(QApplication::activeModalWidget());
        if (!dialog || shown) return;
        shown = true;
        for (const qelFMEA::forms::ImportRow& r : dialog->Rows())
            listed.push_back(r.text);
        dialog->findChild<QPushButton*>("but_Close")->click();
    });
    person.start();
    EXPECT_TRUE(window->RunCommand("FMEA.Import"));
    person.stop();

    ASSERT_TRUE(shown);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    for (const char* item : {"Mass", "#DIV/0!", "#N/A"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), item), listed.end())
            << item << " is not listed: " << ::testing::PrintToString(listed);
}

// The entries of the combo box `name` of the modal dialog once it opens,
// which is then closed with its Close; empty when it did not open.
std::vector<std::string> ListedBy(qelWorkbench::app::MainWindow& window, const char* command,
                                  const char* name) {
    std::vector<std::string> listed;
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !listed.empty()) return;
        if (auto* box = dialog->findChild<QComboBox*>(name))
            for (int i = 0; i < box->count(); ++i)
                listed.push_back(box->itemText(i).toStdString());
        listed.push_back("(closed)");
        dialog->findChild<QPushButton*>("but_Close")->click();
    });
    person.start();
    EXPECT_TRUE(window.RunCommand(command));
    return listed;
}

TEST_F(MethodSheetTest, SortAndImportListAHeadingHoldingAnErrorValueAsTheSheetShowsIt) {
    Start();
    Activate();
    NewMethodSheet("Pugh", "Concepts", 2, 2); // a source for Import…
    TypeInto("D9", "Mass");
    ASSERT_TRUE(window->RunCommand("FMEA.NewWorksheet"));
    TypeInto("C11", "=1/0");  // Item
    TypeInto("G11", "=NA()"); // Severity
    ASSERT_TRUE(Active().Range("C11").Value().IsError());

    const std::vector<std::string> keys = ListedBy(*window, "FMEA.Sort", "dd_Rows(0)");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    for (const char* heading : {"#DIV/0!", "#N/A"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), heading), keys.end())
            << heading << " is not a sort key: " << ::testing::PrintToString(keys);

    const std::vector<std::string> targets = ListedBy(*window, "FMEA.Import", "dd_RowImportTo");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_NE(std::find(targets.begin(), targets.end(), "#DIV/0!"), targets.end())
        << "the Item column is not a target: " << ::testing::PrintToString(targets);
}

} // namespace
} // namespace windowtest
