/*
 * Drives real about boxes with simulated clicks while a recording opener takes the desktop's
 * place, so no browser or mail program starts. The fixture empties the shared record and installs
 * the recorder before each test, then restores the previous opener.
 */
#include "common/gui/frm_About2.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using qelcommon::frm_About2;

namespace {

// Kept at file level because UrlOpener is a plain function pointer and cannot carry captured
// state.
std::vector<QString> g_opened;
void recordOpen(const QString& link) {
    g_opened.push_back(link);
}

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        g_opened.clear();
        before_ = frm_About2::SetUrlOpener(&recordOpen);
    }
    void TearDown() override { frm_About2::SetUrlOpener(before_); }
    frm_About2::UrlOpener before_ = nullptr;
};

TEST_F(AboutBox, CarriesTheProgramsNameAndVersion) {
    for (const char* name : {"Proofwell", "Shapeview"}) {
        frm_About2 box({name, 1, 0, 0});
        EXPECT_EQ(box.windowTitle(), QString("About ") + name);
        EXPECT_EQ(box.Label2->text(), name);
        EXPECT_EQ(box.lb_Version->text(), "version 1.0.0");
    }
    EXPECT_EQ(frm_About2::VersionText(3, 12, 7), "version 3.12.7");
}

TEST_F(AboutBox, LinksOpenTheirTagsWithClicksAndTheLogoDoesNothing) {
    frm_About2 box({"Proofwell", 3, 0, 0});
    box.show();
    QTest::mouseClick(box.Label3, Qt::LeftButton);
    QTest::mouseClick(box.Label4, Qt::LeftButton);
    QTest::mouseClick(box.Picture2, Qt::LeftButton);
    // Three clicks give two entries, as the logo's tag is empty. ASSERT ends the test here on a
    // mismatch, before the entries are indexed.
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_TRUE(g_opened[0].startsWith("https://"));
    EXPECT_TRUE(g_opened[1].startsWith("mailto:"));
    EXPECT_EQ(g_opened[1], QString("mailto:") + box.Label4->text());
}

TEST_F(AboutBox, OnlyWebAndMailLinksAreHandedToTheDesktop) {
    frm_About2 box({"Proofwell", 3, 0, 0});
    // UrlClick accepts any widget with a tag, so a bare label can try links the box itself does
    // not carry.
    QLabel probe;
    for (const char* tag :
         {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "smb://host/share"}) {
        probe.setProperty("tag", QString(tag));
        box.UrlClick(&probe);
    }
    EXPECT_TRUE(g_opened.empty());
    probe.setProperty("tag", QString("http://example.org/"));
    box.UrlClick(&probe);
    EXPECT_EQ(g_opened.size(), 1u);
}

TEST_F(AboutBox, OkClosesAndANewBoxFillsItsTextsAfresh) {
    auto box = std::make_unique<frm_About2>(qelcommon::AboutProgram{"Proofwell", 3, 0, 0});
    box->show();
    // Spoils the first box's texts, so the checks on the second show that its own constructor
    // filled them.
    box->lb_Version->setText("stale");
    box->lb_UserName->clear();
    box->but_OK->click();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->result(), QDialog::Accepted);
    box = std::make_unique<frm_About2>(qelcommon::AboutProgram{"Proofwell", 3, 0, 0});
    EXPECT_EQ(box->lb_Version->text(), "version 3.0.0");
    // The second box is never shown, so isVisible would be false; isVisibleTo asks whether the
    // label would appear along with its box.
    EXPECT_TRUE(box->lb_UserName->isVisibleTo(box.get()));
    EXPECT_FALSE(box->Picture2->pixmap().isNull());
}

} // namespace
