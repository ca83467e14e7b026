// What a person types, clears and totals on a method worksheet, in the cells
// its protection leaves open, is theirs: afterwards every row and column
// command of the kind works as before, and none of them takes the edit for
// lines inserted or deleted in another program.
#include "method_sheets.h"

#include "common/MethodBlocks.h"
#include "common/WorksheetSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

// One command after the edit: where the person stands, what they choose, and
// the count it leaves (nullptr: a dialog's command, which opens `dialog`
// whose buttons are then clicked in turn).
struct Step {
    const char* selected;
    const char* command;
    const char* count = nullptr;
    const char* after = nullptr;
    const char* dialog = nullptr;
    std::vector<const char*> clicks = {};
};

// A kind, the open cells of its edits, and its row and column commands.
struct KindEdits {
    const char* kind;
    const char* source;      // a kind made first, for the commands that read another sheet
    std::vector<Step> setup; // brings the block to the lines the edits use
    const char* text;        // an open cell of the block
    const char* number;      // an open cell that takes a number
    const char* formulaCell; // beside or under the block
    const char* formula;
    const char* row;   // the open cells of a block row
    const char* whole; // that whole row
    const char* entry; // what the first of them takes
    std::vector<Step> commands;
};

const Step kFMEARowAppended{"C13:C14", "FMEA.InsertRow", "qelNumberofRows", "3"};

// `steps`, then `more`.
std::vector<Step> With(std::vector<Step> steps, std::initializer_list<Step> more) {
    steps.insert(steps.end(), more);
    return steps;
}

// The row and column commands of a Tavrin sheet of two rows and two columns,
// and of one whose Calculate reads them.
const std::vector<Step> kRowCommands{{"D9", "Tavrin.InsertRow", "qelNumberofRows", "3"},
                                     {"D10", "Tavrin.DeleteRow", "qelNumberofRows", "2"}};
const std::vector<Step> kMatrixCommands =
    With(kRowCommands, {{"K8", "Tavrin.InsertColumn", "qelNumberofColumns", "3"},
                        {"K8", "Tavrin.DeleteColumn", "qelNumberofColumns", "2"}});
const std::vector<Step> kCalculatedMatrixCommands = With(kMatrixCommands, {{"J9", "Tavrin.Calculate"}});

const KindEdits kKinds[] = {
    {"QFD", nullptr, {}, "D9", "I9", "W9", "=SUM(I9:I10)", "C10:K10", "10:10", "gone", kMatrixCommands},
    {"Pugh", nullptr, {}, "D9", "H9", "H10", "=H9*2", "J10:K10", "10:10", "B", kMatrixCommands},
    {"TOPSIS", nullptr, {}, "D9", "I9", "H10", "=I9*2", "J10:K10", "10:10", "gone", kCalculatedMatrixCommands},
    {"QelMatrix", nullptr, {}, "D9", "I9", "H10", "=I9*2", "J10:K10", "10:10", "5", kCalculatedMatrixCommands},
    {"Importance", nullptr, {}, "D9", "J10", "C10", "=1+1", "C10:D10", "10:10", "gone", kRowCommands},
    // Rows 12 to 14; the sheet is not protected, so every cell is open.
    {"FMEA",
     "Pugh", // what FMEA > Import lists
     {kFMEARowAppended},
     "E12",
     "G12",
     "N15",
     "=SUM(N12:N14)",
     "C13:X13",
     "13:13",
     "gone",
     {{"C12", "FMEA.InsertRow", "qelNumberofRows", "4"},
      {"C12", "FMEA.DeleteRow", "qelNumberofRows", "3"},
      {"C12", "FMEA.Sort", nullptr, nullptr, "frm_Sort", {"but_Row_Sort", "but_Close"}},
      {"C12", "FMEA.Import", nullptr, nullptr, "frm_Import", {"but_Close"}}}},
};

enum class Edit { Text, Number, Formula, ClearRow, DeleteWholeRow };

struct MethodEditCase {
    std::string name;
    const KindEdits* kind;
    Edit edit;
};

void PrintTo(const MethodEditCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<MethodEditCase> Cases() {
    const std::pair<Edit, const char*> edits[] = {{Edit::Text, "TypedText"},
                                                  {Edit::Number, "TypedNumber"},
                                                  {Edit::Formula, "FormulaBesideOrUnder"},
                                                  {Edit::ClearRow, "RowCleared"},
                                                  {Edit::DeleteWholeRow, "WholeRowDeleteKey"}};
    std::vector<MethodEditCase> cases;
    for (const KindEdits& k : kKinds)
        for (const auto& [edit, name] : edits)
            cases.push_back({std::string(k.kind) + name, &k, edit});
    return cases;
}

// Clicks the buttons of `dialog` in turn once it is the modal window; tells
// whether it came.
class DialogClicks {
public:
    DialogClicks(const char* dialog, std::vector<const char*> clicks) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, dialog, clicks] {
            QWidget* form = QApplication::activeModalWidget();
            if (!form || form->objectName() != dialog) return;
            shown_ = true;
            for (const char* b : clicks)
                if (auto* button = form->findChild<QAbstractButton*>(b)) button->click();
        });
        timer_.start();
    }
    bool Shown() const { return shown_; }

private:
    QTimer timer_;
    bool shown_ = false;
};

class EditsOfAMethodSheet : public MethodSheetTest, public ::testing::WithParamInterface<MethodEditCase> {
protected:
    void Run(const Step& s) {
        using qelcommon::m_Interface::ReadSetting;
        SCOPED_TRACE(std::string(s.command) + " at " + s.selected);
        Area().SelectAddress(s.selected);
        boxes->Answer(qel::vbYes); // a delete's question
        const std::size_t before = Boxes().size();
        if (s.dialog) {
            DialogClicks answer(s.dialog, s.clicks);
            EXPECT_TRUE(window->RunCommand(s.command));
            EXPECT_TRUE(answer.Shown()) << "the dialog did not open: " << ::testing::PrintToString(Boxes());
        } else {
            EXPECT_TRUE(window->RunCommand(s.command));
        }
        if (s.count) {
            EXPECT_EQ(ReadSetting(Active(), s.count), s.after);
        }
        const std::vector<std::string> shown = Boxes();
        for (std::size_t i = before; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].find("outside Tavrin"), std::string::npos) << shown[i];
    }
};

TEST_P(EditsOfAMethodSheet, LeaveEveryRowAndColumnCommandWorking) {
    const MethodEditCase& c = GetParam();
    const KindEdits& k = *c.kind;
    Start();
    if (k.source) Make(MethodKindNamed(k.source));
    qelxl::Worksheet& ws = Make(MethodKindNamed(k.kind));
    for (const Step& s : k.setup)
        Run(s);

    switch (c.edit) {
    case Edit::Text:
        TypeInto(k.text, "Seal leaks");
        EXPECT_EQ(qel::CStr(ws.Range(k.text).Value()), "Seal leaks");
        break;
    case Edit::Number:
        TypeInto(k.number, "5");
        EXPECT_EQ(ws.Range(k.number).Value(), qel::Variant(5.0)) << ::testing::PrintToString(Boxes());
        break;
    case Edit::Formula:
        TypeInto(k.formulaCell, k.formula);
        EXPECT_EQ(ws.Range(k.formulaCell).Formula(), k.formula);
        break;
    case Edit::ClearRow:
    case Edit::DeleteWholeRow: {
        const char* cleared = c.edit == Edit::ClearRow ? k.row : k.whole;
        // Something of the person's in the row first, so that the key clears it.
        const qelxl::Range first = ws.Range(k.row).Cells(1, 1);
        TypeInto(first.Address(false, false), k.entry);
        EXPECT_EQ(qel::CStr(first.Value()), k.entry) << ::testing::PrintToString(Boxes());
        Area().SelectAddress(cleared);
        Area().setFocus();
        const std::size_t before = Boxes().size();
        Press(Qt::Key_Delete);
        // A row that holds locked entries is not the person's to clear.
        const bool refused =
            Boxes().size() > before && Boxes().back().find(kProtectedText) != std::string::npos;
        if (!refused) {
            EXPECT_EQ(qel::CStr(first.Value()), "") << ::testing::PrintToString(Boxes());
        }
        break;
    }
    }
    ASSERT_EQ(qelcommon::BlockDisagreement(ws), "");

    for (const Step& s : k.commands)
        Run(s);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditsOfAMethodSheet, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<MethodEditCase>& p) { return p.param.name; });

// An FMEA written before its rows were named: the total typed under it and a
// cleared row are taken as they are, the next command names the rows, and
// from then on rows inserted elsewhere are found by the name.
TEST_F(MethodSheetTest, AnFMEAWrittenBeforeItsRowsWereNamedIsNamedByTheNextCommand) {
    using qelcommon::m_Interface::ReadSetting;
    Start();
    qelxl::Worksheet& ws = Make(MethodKindNamed("FMEA"));
    Area().SelectAddress("C13:C14");
    EXPECT_TRUE(window->RunCommand("FMEA.InsertRow"));
    ASSERT_NE(ws.Names().Find("qelFMEARows"), nullptr);
    ws.Names().Find("qelFMEARows")->Delete();
    TypeInto("N15", "=SUM(N12:N14)");
    Area().SelectAddress("13:13");
    Area().setFocus();
    Press(Qt::Key_Delete);
    EXPECT_EQ(qelcommon::BlockDisagreement(ws), "");
    EXPECT_EQ(ws.Names().Find("qelFMEARows"), nullptr) << "rows the markers cannot vouch for stay unnamed";

    Area().SelectAddress("C12");
    EXPECT_TRUE(window->RunCommand("FMEA.InsertRow"));
    EXPECT_EQ(ReadSetting(ws, "qelNumberofRows"), "4");
    ASSERT_NE(ws.Names().Find("qelFMEARows"), nullptr);
    EXPECT_EQ(ws.Names().Find("qelFMEARows")->RefersTo(), "=FMEA!$N$12:$N$15");

    ws.Rows(13).Insert(); // as another program does
    const std::string said = qelcommon::BlockDisagreement(ws);
    EXPECT_EQ(
        said.rfind("The FMEA rows of this FMEA worksheet hold 5 FMEA rows, but its count of FMEA rows (the "
                   "hidden name qelNumberofRows) is 4",
                   0),
        0u)
        << said;
}

// An FMEA saved while its rows' name stood over whole rows: it agrees as it
// did, and the next command names the rows' RPN cells, which a cut takes.
TEST_F(MethodSheetTest, AnFMEANamedOverWholeRowsAgreesAndIsNamedAnewByTheNextCommand) {
    using qelcommon::m_Interface::ReadSetting;
    Start();
    qelxl::Worksheet& ws = Make(MethodKindNamed("FMEA"));
    ws.Names().Add("qelFMEARows", "=FMEA!$12:$12", false);
    EXPECT_EQ(qelcommon::BlockDisagreement(ws), "");

    Area().SelectAddress("C12");
    EXPECT_TRUE(window->RunCommand("FMEA.InsertRow"));
    EXPECT_EQ(ReadSetting(ws, "qelNumberofRows"), "2") << ::testing::PrintToString(Boxes());
    ASSERT_NE(ws.Names().Find("qelFMEARows"), nullptr);
    EXPECT_EQ(ws.Names().Find("qelFMEARows")->RefersTo(), "=FMEA!$N$12:$N$13");
}

} // namespace
} // namespace windowtest
