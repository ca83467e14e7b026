// Pictures of a grown importance worksheet and of the QFD it flows into, for a
// person to look at, kept in addin/importance/ of the build directory.
#include "importance_fixture.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_NextImportance.h"

#include "qel/sheet/datetime.h"
#include "qel/sheet/shapes.h"
#include "qel/sheetview/sheetview.h"

#include <QImage>

namespace ahptest {
namespace {

// One text for each of the twelve items grown below; the test reads them by item number less one,
// so the two counts have to agree.
const char* kNeeds[] = {"Easy to open",    "Stays closed",  "Light to carry",  "Fits a pocket",
                        "Holds ten cards", "Cards to hand", "Survives a drop", "Water resistant",
                        "Looks smart",     "Lasts years",   "Quiet to open",   "Low price"};

TEST_F(ImportanceTest, AGrownMatrixAndItsFlowDownAreKeptForALook) {
    // Holds the clock at one value while the test runs, so that a date in the pictures does not
    // change from run to run.
    qelxl::ScopedClock clock(45355);
    qelxl::Worksheet& ws = NewSheet(1);
    ws.Shapes().Item("TB_Title").TextFrame.SetText("Card wallet needs");
    SetScale("9;8;7;6;5;4;3;2;1");
    // Grown as a user grows it: under the last item.
    for (long n = 1; n < 12; ++n) {
        Select(n + 9, 4, n + 9, 4);
        tavrin->InsertRow();
    }
    ASSERT_EQ(Counts().n, 12);
    for (const std::string& s : Invariants(ws))
        ADD_FAILURE() << s;
    for (long i = 1; i <= 12; ++i)
        Type(8 + i, 4, kNeeds[i - 1]);
    // Judgements near a consistent ranking, with a few slips.
    const char* values[] = {"0 1/9", "0 1/7", "0 1/5", "0 1/3", "1", "3", "5", "7", "9"};
    for (long i = 2; i <= 12; ++i)
        for (long j = 1; j < i; ++j) {
            // Multiplying by 5 modulo 12 gives the twelve items different ranks from 0 to 11, and
            // a third of the difference is the judgement. For i = 2 and j = 1 that is (5 - 10) / 3
            // = -1, which picks "0 1/3". Where i + j is a multiple of 7, 2 is added as a slip.
            long d = ((j * 5) % 12 - (i * 5) % 12) / 3 + ((i + j) % 7 == 0 ? 2 : 0);
            // A difference of 3 and a slip of 2 would make 5; the limits keep d + 4 between 0 and
            // 8, inside the nine values.
            d = std::max(-4L, std::min(4L, d));
            ASSERT_EQ(Judge(i, j, values[d + 4]), qelxl::EntryResult::Accepted) << i << "," << j;
        }
    EXPECT_TRUE(Boxes().empty());
    const Layout l = Counts();
    const std::filesystem::path file = ArtefactDir() / "ahp.png";
    qel::sheetview::WritePng(ws, qelxl::Area{1, 1, l.LastItemRow() + 1, l.ScaledImportanceColumn() + 1}, file.string());
    // QImage is null when the file is missing or cannot be read as a picture, so this checks the
    // writing without judging the look.
    ASSERT_FALSE(QImage(QString::fromStdString(file.string())).isNull());

    ASSERT_TRUE(OnModal<qelTavrin3::frm_NextImportance>([&] { tavrin->NextWorksheet(); },
                                                        [](qelTavrin3::frm_NextImportance& d) {
                                                            qelTavrin3::frm_NextImportance::Model m = d.model();
                                                            m.name = "Wallet QFD";
                                                            d.setModel(m);
                                                            d.but_Create_Click();
                                                        }));
    // The flow-down has made the new QFD current, so Sheet() no longer gives the matrix.
    qelxl::Worksheet& qfd = Sheet();
    ASSERT_EQ(qfd.GetName(), "Wallet QFD");
    EXPECT_EQ(qelTavrin3::m_Interface::GetNumberofRows(), 12);
    const std::filesystem::path flowed = ArtefactDir() / "flowdown-qfd.png";
    qel::sheetview::WritePng(qfd, qelxl::Area{1, 1, 32, 20}, flowed.string());
    ASSERT_FALSE(QImage(QString::fromStdString(flowed.string())).isNull());
}

} // namespace
} // namespace ahptest
