// FMEA > Import… lists a matrix whose criterion or concept the person typed
// as a formula that fails: the item is listed as the sheet shows it, and no
// error stops the list.
#include "method_sheets.h"

#include "qelFMEA/frm_Import.h"

#include <QApplication>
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

} // namespace
} // namespace windowtest
