// Pictures of the diagrams and templates, kept in affinity/images/ of the
// build tree for a person to look at.
#include "fixture.h"
#include "sample.h"

#include "qelAffinity3/m_Interface.h"
#include "qelAffinity3/m_Update.h"

#include "common/WorksheetSettings.h"

#include "qel/sheetview/sheetview.h"
#include "qel/sheetview/testing/ink.h"

#include <QImage>

namespace {

using namespace qelAffinity3;
using afftest::AffinityTest;

using qel::sheetview::testing::Ink;

// The picture of the sheet down to the lowest item; its ink.
long Picture(qelxl::Worksheet& ws, const std::string& file) {
    double bottom = 0, right = 0;
    // The picture has no fixed size: the lowest bottom and the rightmost edge of the shapes decide
    // how many rows and columns it needs.
    for (qelxl::Shape* s : ws.Shapes().InZOrder()) {
        bottom = std::max(bottom, static_cast<double>(s->Top + s->Height));
        right = std::max(right, static_cast<double>(s->Left + s->Width));
    }
    long rows = 1, cols = 1;
    // Rows are added until one starts at least 20 below the lowest shape, and columns likewise to
    // the right, so the items do not touch the edge of the picture.
    while (ws.Rows(rows).Top() < bottom + 20)
        ++rows;
    while (ws.Columns(cols).Left() < right + 20)
        ++cols;
    const std::filesystem::path path = afftest::ArtefactDir("images") / file;
    qel::sheetview::WritePng(ws, qelxl::Area{1, 1, rows, cols}, path.string());
    // The file is read back from disk, so the ink belongs to what was really written. An
    // unreadable file counts as 0 and fails the caller's check.
    const QImage image(QString::fromStdString(path.string()));
    return image.isNull() ? 0 : Ink(image);
}

TEST_F(AffinityTest, PicturesOfBothDiagrams) {
    Diagram(qelAffin, "Affinity Diagram");
    afftest::SampleDiagram(*affinity);
    // The number is a floor that catches an empty or nearly empty picture; it does not compare the
    // look.
    EXPECT_GT(Picture(Sheet(), "affinity-diagram.png"), 20000);
    affinity->ExpandAllGroups();
    EXPECT_GT(Picture(Sheet(), "affinity-expanded.png"), 20000);
    affinity->CollapseAllGroups();
    EXPECT_GT(Picture(Sheet(), "affinity-collapsed.png"), 20000);
    Diagram(qelMorph, "Morphological Chart");
    afftest::SampleChart(*affinity);
    EXPECT_GT(Picture(Sheet(), "morphological-chart.png"), 20000);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AffinityTest, PictureOfARebuiltDiagram) {
    qelxl::Worksheet& old = Diagram(qelAffin, "Old Diagram");
    afftest::SampleDiagram(*affinity);
    affinity->ExpandAllGroups();
    // An older stamp than the current one makes the sheet due for a rebuild. The quotes inside the
    // formula make the version a text.
    qelcommon::m_Interface::AddSetting(old, "qelTavrinVersion", "=\"3.1.200\"");
    affinity->ActiveIdea("I_1_2");
    m_Update::CheckForOlderVerion();
    // The rebuild must have made another sheet current, or the picture would show the old one.
    ASSERT_NE(&Sheet(), &old);
    EXPECT_GT(Picture(Sheet(), "affinity-rebuilt.png"), 20000);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AffinityTest, PicturesOfTheTemplates) {
    for (const char* name : {"template_Affinity", "template_Morphological"}) {
        qelxl::Worksheet& ws = addin->Book().Worksheets().Item(name);
        ws.Shapes().Item("TB_Title").TextFrame.SetText(name);
        EXPECT_EQ(ws.CodeModule(), "AffinitySheet");
        EXPECT_FALSE(ws.ProtectContents());
        // A template carries the sheet's code but no protection and no names of its own.
        EXPECT_EQ(ws.Names().Count(), 0);
        // With no drawn items to measure, the area is fixed at 24 rows by 10 columns, and the
        // floor for the ink is much lower too.
        qel::sheetview::WritePng(ws, qelxl::Area{1, 1, 24, 10},
                                 (afftest::ArtefactDir("images") / (std::string(name) + ".png")).string());
        const QImage image(
            QString::fromStdString((afftest::ArtefactDir("images") / (std::string(name) + ".png")).string()));
        EXPECT_GT(Ink(image), 500) << name;
    }
}

} // namespace
