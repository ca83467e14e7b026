// Next Worksheet… of a Pugh matrix whose concept the person named by a
// formula that fails: the concept is offered as a next datum like any other,
// and the next round is made, instead of the dialog failing as it loads.
#include "method_sheets.h"

#include "qelTavrin3/frm_NextPugh.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

namespace windowtest {
namespace {

TEST_F(MethodSheetTest, NextRoundOffersAConceptNamedByAnErrorValue) {
    Start();
    Activate();
    NewMethodSheet("Pugh", "Concepts", 2, 3);
    TypeInto("D9", "Mass");
    TypeInto("D10", "Cost");
    TypeInto("K8", "=1/0");
    TypeInto("L8", "Light");
    ASSERT_TRUE(Active().Range("K8").Value().IsError());

    std::vector<long> listed;
    bool shown = false;
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<qelTavrin3::frm_NextPugh*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (shown) { // OK left it open: the person closes it
            dialog->close();
            return;
        }
        shown = true;
        listed = dialog->ListedColumns();
        dialog->setModel({11, "Round 2", false});
        dialog->findChild<QPushButton*>("but_OK")->click();
    });
    person.start();
    boxes->Answer(qel::vbYes); // the relationships are not all given: go on
    EXPECT_TRUE(window->RunCommand("Tavrin.NextWorksheet"));
    person.stop();

    ASSERT_TRUE(shown);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Tavrin Warning: All relationships should be defined before "
                                                "selecting a new Pugh Datum.  Continue?"});
    EXPECT_EQ(listed, (std::vector<long>{10, 11, 12}));
    EXPECT_NE(book->Worksheets().Find("Round 2"), nullptr) << "no next round";
}

} // namespace
} // namespace windowtest
