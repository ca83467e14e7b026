// Every command of the catalogue reaches its member once, just after the
// member's object was handed the active sheet; a second command while one
// runs is refused without a trace; errors never reach the host.
#include "addin_fixture.h"

#include "qelTavrin3/State.h"
#include "qelTavrin3/frm_MultiSort.h"
#include "qelTavrin3/frm_New.h"

#include "common/WorksheetSettings.h"

#include "qel/error.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace hosttest {
namespace {

// The sheet each command runs on: its first enabled kind, or the plain start
// sheet for commands that are always enabled (the TRIZ ones on a session).
long KindFor(const qelWorkbench::CommandEntry& e) {
    if (e.menu == "TRIZ") return 7;
    return e.kinds.empty() ? qelWorkbench::kNoKind : e.kinds.front();
}

// The log prefix of the object a member belongs to, and how that object is
// handed a sheet.
std::pair<std::string, std::string> ObjectOf(const std::string& member) {
    std::string object = member.substr(0, member.find('.'));
    std::string hand = object == "Affinity" ? "Affinity.SetWorksheet(" : object + ".SetExcelWorksheet(";
    return {object + ".", hand};
}

class CommandTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CommandTest, ReachesItsMemberOnceJustAfterTheHandOver) {
    AddinFixture f;
    const qelWorkbench::CommandEntry& e = Entry(*f.addin, GetParam());
    long kind = KindFor(e);
    qelxl::Worksheet& target = kind == qelWorkbench::kNoKind ? f.book->Worksheets().Item("Start") : f.Sheet(kind, "Target");
    qelxl::Worksheet& other = f.Sheet(kind == qelQFD ? qelPugh : qelQFD, "Other");
    // Work elsewhere first, then switch to the command's sheet.
    f.Activate(other);
    f.Activate(target);
    EXPECT_TRUE(f.addin->Enabled(e));
    qelWorkbench::fakes::Calls().Clear();

    ASSERT_TRUE(f.addin->Run(e.id));

    auto [prefix, hand] = ObjectOf(e.member);
    std::vector<std::string> log = f.Log(prefix);
    auto hits = std::count(log.begin(), log.end(), e.member);
    EXPECT_EQ(hits, 1) << e.member;
    auto at = std::find(log.begin(), log.end(), e.member);
    ASSERT_NE(at, log.begin()) << "nothing before " << e.member;
    EXPECT_EQ(*(at - 1), hand + target.GetName() + ")") << e.member << " was not handed the active sheet just before";
    EXPECT_EQ(f.LastProcedure(), "");
}

std::vector<std::string> AllCommands() {
    std::vector<std::string> ids;
    const qelWorkbench::Catalogue catalogue = qelWorkbench::Catalogue::Standard();
    for (const qelWorkbench::CommandEntry& e : catalogue.Entries())
        ids.push_back(e.id);
    return ids;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CommandTest, ::testing::ValuesIn(AllCommands()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                             std::string name = p.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(Commands, TRIZKeepsItsSessionWhileTheUserWorksElsewhere) {
    AddinFixture f;
    qelxl::Worksheet& session = f.Sheet(qelTRIZSession, "Session");
    qelxl::Worksheet& qfd = f.Sheet(qelQFD, "QFD");
    f.Activate(session);
    f.Activate(qfd);
    qelWorkbench::fakes::Calls().Clear();
    ASSERT_TRUE(f.addin->Run("Tavrin.InsertRow"));
    EXPECT_EQ(f.Log("TRIZ."), std::vector<std::string>{}) << "a QFD sheet is never handed to TRIZ";
    EXPECT_EQ(f.Log("Tavrin."), (std::vector<std::string>{"Tavrin.SetExcelWorksheet(QFD)", "Tavrin.InsertRow"}));
}

TEST(Commands, ASecondCommandWhileOneRunsIsRefusedWithoutATrace) {
    AddinFixture f;
    qelxl::Worksheet& qfd = f.Sheet(qelQFD, "QFD");
    f.Activate(qfd);
    bool inner = true;
    qelWorkbench::CommandEntry slow;
    slow.id = "Test.Slow";
    slow.member = "Test.Slow";
    slow.call = [&](qelWorkbench::CommandContext&) {
        // A long operation that yields to the event loop, as the optimiser does.
        QCoreApplication::processEvents();
        inner = f.addin->Run("Tavrin.InsertRow");
        QCoreApplication::processEvents();
    };
    f.addin->GetCatalogue().Add(slow);
    qelWorkbench::fakes::Calls().Clear();
    const bool saved = f.book->Saved();

    EXPECT_TRUE(f.addin->Run("Test.Slow"));
    EXPECT_FALSE(inner);
    std::vector<std::string> log = f.Log("Tavrin.");
    EXPECT_EQ(std::count(log.begin(), log.end(), "Tavrin.InsertRow"), 0);
    EXPECT_EQ(f.boxes->Count(), 0u);
    EXPECT_EQ(f.book->Saved(), saved);
    EXPECT_FALSE(f.addin->Busy());
    EXPECT_TRUE(f.addin->Run("Tavrin.InsertRow")) << "the guard is released afterwards";
}

TEST(Commands, AnErrorInsideACommandIsHandedOverNotThrown) {
    AddinFixture f;
    qelWorkbench::CommandEntry failing;
    failing.id = "Test.Fails";
    failing.member = "Test.Fails";
    failing.call = [](qelWorkbench::CommandContext&) { qel::RaiseRuntime(qel::vb::ObjectNotSet); };
    f.addin->GetCatalogue().Add(failing);
    bool ran = false;
    EXPECT_NO_THROW(ran = f.addin->Run("Test.Fails"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(f.LastProcedure(), "qelTavrin.xla.m_interface.Test.Fails");
    EXPECT_FALSE(f.addin->Busy());
    EXPECT_FALSE(f.addin->Run("No.Such.Command"));
}

TEST(Commands, StartHandsEveryObjectTheApplicationAndEndReleasesInReverse) {
    qelWorkbench::fakes::Calls().Clear();
    {
        AddinFixture f(TavrinKind::Recording, /*splash=*/true);
        std::vector<std::string> start = qelWorkbench::fakes::Calls().Entries();
        EXPECT_EQ(start, (std::vector<std::string>{"Tavrin.SetExcelInstance", "FMEA.SetExcelInstance",
                                                   "Affinity.SetExcelInstance", "TRIZ.SetExcelInstance",
                                                   "Tavrin.Splash"}));
        EXPECT_EQ(f.app.Run("qelTavrin.xla!Tavrin_Version"), qel::Variant(qelTavrin3::VersionText()))
            << "the add-in workbook answers the version macro";
        qelWorkbench::fakes::Calls().Clear();
        f.addin.reset();
        EXPECT_EQ(qelWorkbench::fakes::Calls().Entries(),
                  (std::vector<std::string>{"TRIZ.Release", "Affinity.Release", "FMEA.Release", "Tavrin.Release"}));
        EXPECT_EQ(f.app.Workbooks().Find("qelTavrin.xla"), nullptr) << "the add-in workbook is closed";
    }
    AddinFixture quiet;
    std::vector<std::string> log = quiet.Log("Tavrin.");
    EXPECT_EQ(std::count(log.begin(), log.end(), "Tavrin.Splash"), 0) << "no splash when switched off";
}

// The new-worksheet dialog as the add-in shows it, on the real templates and
// growth routines: a Pugh matrix of five Criteria and three Options.
TEST(NewWorksheetCommand, MakesAPughOfTheCountsChosenInTheDialog) {
    AddinFixture f(TavrinKind::Landed);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<qelTavrin3::frm_New*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = true;
        dialog->setModel({"Design", "Pugh", "Concepts", "5", "3", false, false});
        dialog->findChild<QPushButton*>("but_OK")->click();
    });
    ASSERT_TRUE(f.addin->Run("Tavrin.NewWorksheet"));
    ASSERT_TRUE(shown);
    qelxl::Worksheet& ws = f.app.ActiveSheet();
    EXPECT_EQ(ws.GetName(), "Concepts");
    using qelcommon::m_Interface::ReadNumberSetting;
    EXPECT_EQ(ReadNumberSetting(ws, "qelWorksheetType"), 1);
    EXPECT_EQ(ReadNumberSetting(ws, "qelNumberofRows"), 5);
    EXPECT_EQ(ReadNumberSetting(ws, "qelNumberofColumns"), 3);
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(f.app.ScreenUpdating());
    EXPECT_TRUE(f.app.EnableEvents());
    EXPECT_EQ(f.app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_EQ(f.LastProcedure(), "");
}

// The sort dialog as the add-in shows it: the Options of a Pugh matrix made
// through the new-worksheet dialog, sorted by number, highest first.
TEST(SortCommand, SortsTheOptionsChosenInTheDialog) {
    AddinFixture f(TavrinKind::Landed);
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<qelTavrin3::frm_New*>(QApplication::activeModalWidget())) {
            dialog->setModel({"Design", "Pugh", "Concepts", "2", "3", false, false});
            dialog->findChild<QPushButton*>("but_OK")->click();
        }
    });
    ASSERT_TRUE(f.addin->Run("Tavrin.NewWorksheet"));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<qelTavrin3::frm_MultiSort*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = true;
        qelTavrin3::frm_MultiSort::Model m = dialog->model();
        m.columns = {qelTavrin3::m_Sort::KeyChoice{"Number", true}, {"(none)", false}, {"(none)", false}};
        dialog->setModel(m);
        dialog->findChild<QPushButton*>("but_Col_Sort")->click();
        dialog->findChild<QPushButton*>("but_Close")->click();
    });
    ASSERT_TRUE(f.addin->Run("Tavrin.Sort"));
    ASSERT_TRUE(shown);
    qelxl::Worksheet& ws = f.app.ActiveSheet();
    std::vector<std::string> numbers;
    for (long c = 10; c <= 12; ++c)
        numbers.push_back(ws.Cells(7, c).Text());
    EXPECT_EQ(numbers, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_EQ(f.app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_EQ(f.LastProcedure(), "");
}

} // namespace
} // namespace hosttest
