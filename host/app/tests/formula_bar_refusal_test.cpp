// An entry typed in the formula bar that the sheet refuses, met by what
// enters it (Close, Save, a click on another cell): the refusal's box shows as
// the program draws it, the person answers it, and what was to follow waits,
// as it does for an entry typed in the cell. A formula that cannot be read
// stays in the bar to be mended; an entry the cell cannot take (part of an
// array, a locked cell, Cancel at the list's message) ends, and the cell and
// the bar show what the cell held.
#include "window_fixture.h"

#include "qel/gui/msgbox_presenter.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/xlsx/xlsx.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace windowtest {
// A namespace of its own: the test files share unity batches.
namespace formulabar {

// While it lives, boxes are the program's own, each answered with `key` by
// a person once it has the keyboard; their prompts in order.
class PersonAtTheKeys {
public:
    PersonAtTheKeys(std::unique_ptr<qel::msgbox::Script>& script, Qt::Key key) : script_(script) {
        script_.reset();
        before_ = qel::msgbox::SetPresenter(&presenter_);
        QObject::connect(&look_, &QTimer::timeout, [this, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == answered_ || QApplication::activeWindow() != box) return;
            answered_ = box;
            prompts.push_back(box->text().toStdString());
            QTest::keyClick(box, key);
        });
        look_.start(5);
    }
    ~PersonAtTheKeys() {
        qel::msgbox::SetPresenter(before_);
        script_ = std::make_unique<qel::msgbox::Script>();
    }
    PersonAtTheKeys(const PersonAtTheKeys&) = delete;
    PersonAtTheKeys& operator=(const PersonAtTheKeys&) = delete;

    std::vector<std::string> prompts;

private:
    std::unique_ptr<qel::msgbox::Script>& script_;
    qel::gui::QtMsgBoxPresenter presenter_;
    qel::msgbox::Presenter* before_ = nullptr;
    QTimer look_;
    QPointer<QMessageBox> answered_;
};

struct Refusal {
    const char* name;
    void (*setup)(qelxl::Worksheet&); // A2 made to refuse the entry
    const char* typed;
    Qt::Key answer;
    const char* message;
    bool stays; // the text stays in the bar to be mended
};

const Refusal kRefusals[] = {
    {"AFormulaThatCannotBeRead", [](qelxl::Worksheet&) {}, "=SUM(B1:B3+", Qt::Key_Return,
     "The formula you typed contains an error.", true},
    {"PartOfAnArray", [](qelxl::Worksheet& ws) { ws.Range("A2:A3").SetFormulaArray("=B1:B2*2"); }, "5",
     Qt::Key_Return, "You cannot change part of an array.", false},
    {"ALockedCell", [](qelxl::Worksheet& ws) { ws.Protect(); }, "5", Qt::Key_Return, kProtectedText, false},
    {"CancelAtTheListsMessage",
     [](qelxl::Worksheet& ws) {
         ws.Range("A2").Validation().Add(qelxl::xlValidateWholeNumber, qelxl::xlValidAlertStop, qelxl::xlBetween,
                                         "1", "9");
     },
     "50", Qt::Key_Escape,
     "The value you entered is not valid.\nA user has restricted values that can be entered into this cell.",
     false},
};

enum class Then { Close, Save, Click };

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class FormulaBarRefusal : public WindowTest, public ::testing::WithParamInterface<std::tuple<Refusal, Then>> {
protected:
    std::filesystem::path Plan() const { return home->Path() / "plan.xlsx"; }
};

TEST_P(FormulaBarRefusal, StopsWhatFollowsAsInTheCell) {
    const auto& [refusal, then] = GetParam();
    Start();
    Activate();
    // plan.xlsx saved, then B1 changed and A2 made to refuse.
    Active().Range("A1").SetValue(std::string("Pump"));
    dialogs->Choose({QString::fromStdString(Plan().string())});
    ASSERT_TRUE(window->SaveAs());
    Active().Range("B1").SetValue(std::string("unsaved"));
    refusal.setup(Active());
    const std::string before = Active().Range("A2").Formula();
    Area().SelectAddress("A2");
    QLineEdit* bar = window->FormulaBar();
    QTest::mouseClick(bar, Qt::LeftButton);
    bar->selectAll();
    PressKeys(refusal.typed);

    PersonAtTheKeys person(boxes, refusal.answer);
    switch (then) {
    case Then::Close:
        EXPECT_FALSE(window->RunCommand("File.Close"));
        break;
    case Then::Save:
        EXPECT_FALSE(window->RunCommand("File.Save"));
        break;
    case Then::Click:
        QTest::mouseClick(Area().viewport(), Qt::LeftButton, {}, Area().CellCenter(5, 2));
        break;
    }
    // What the box's closing queued (the keyboard coming back) has its turn.
    QCoreApplication::processEvents();

    EXPECT_EQ(person.prompts, std::vector<std::string>{refusal.message});
    EXPECT_EQ(app.Workbooks().Count(), 1) << "closed";
    EXPECT_FALSE(book->Saved()) << "saved";
    qelxl::Application other;
    qelxl::Workbook& onDisk = qel::xlsx::openWorkbook(other, Plan().string());
    EXPECT_TRUE(onDisk.Worksheets().Item(1).Range("B1").Value().IsEmpty()) << "saved";
    EXPECT_EQ(app.Selection().Address(false, false), "A2") << "the click went on";
    EXPECT_EQ(Active().Range("A2").Formula(), before);
    // The keys go on where the entry waits, or start another in the cell
    // (the window's focus, wherever the keyboard is now).
    if (refusal.stays) {
        EXPECT_EQ(bar->text().toStdString(), refusal.typed) << "the entry is not there to be mended";
        EXPECT_TRUE(bar->isModified());
        EXPECT_EQ(window->focusWidget(), bar);
    } else {
        EXPECT_EQ(bar->text().toStdString(), before);
        EXPECT_FALSE(bar->isModified());
        EXPECT_NE(window->focusWidget(), bar) << "the next keys would go on after the cell's content in the bar";
    }
}

INSTANTIATE_TEST_SUITE_P(Entry, FormulaBarRefusal,
                         ::testing::Combine(::testing::ValuesIn(kRefusals),
                                            ::testing::Values(Then::Close, Then::Save, Then::Click)),
                         [](const ::testing::TestParamInfo<std::tuple<Refusal, Then>>& p) {
                             const Then then = std::get<1>(p.param);
                             return std::string(std::get<0>(p.param).name) +
                                    (then == Then::Close  ? "ThenClose"
                                     : then == Then::Save ? "ThenSave"
                                                          : "ThenAClick");
                         });

} // namespace formulabar
} // namespace windowtest
