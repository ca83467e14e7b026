/*
 * Checks how forms are shown over a host window, with a plain widget standing in for the
 * spreadsheet's main window. The fixture puts that widget's handle into the shared state, from
 * which HostWindow finds the parent for ShowModal and ShowModeless. The last test uses another
 * fixture and follows an error from a form's constructor to the message box.
 */
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/State.h"

#include "fixture.h"

#include "qel/error.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace qelTavrin3;

class Forms : public ::testing::Test {
protected:
    void SetUp() override {
        host.setWindowTitle("Host");
        host.show();
        State().ExcelHwnd = static_cast<qel::WindowHandle>(host.winId());
    }
    // Runs before the host member is destroyed, so the shared state does not keep the handle of a
    // dead window.
    void TearDown() override { State() = {}; }
    QWidget host;
};

TEST_F(Forms, AModalDialogShowsOverTheHostWindow) {
    ASSERT_EQ(HostWindow(), &host);
    QDialog dialog;
    QWidget* parentWhenShown = nullptr;
    bool modalWhenShown = false, isFormModal = false;
    // ShowModal blocks, so the open dialog can be examined only from its event loop. The zero
    // timer fires there, and done(5) both ends the loop and supplies the result expected below.
    QTimer::singleShot(0, [&] {
        parentWhenShown = dialog.parentWidget();
        modalWhenShown = dialog.isModal() && dialog.isVisible();
        isFormModal = m_Interface::IsFormModal(&dialog);
        dialog.done(5);
    });
    EXPECT_EQ(ShowModal(dialog), 5);
    EXPECT_EQ(parentWhenShown, &host);
    EXPECT_TRUE(modalWhenShown);
    EXPECT_TRUE(isFormModal);
    EXPECT_TRUE(dialog.isWindow());
}

TEST_F(Forms, AModelessWindowIsParentedAsItShows) {
    QWidget toolbox;
    ShowModeless(toolbox);
    EXPECT_EQ(toolbox.parentWidget(), &host);
    EXPECT_TRUE(toolbox.isVisible());
    // A Qt widget given a parent becomes an embedded child unless its window flag is kept.
    EXPECT_TRUE(toolbox.isWindow());
    toolbox.close();
}

TEST_F(Forms, WithoutAHostWindowDialogsStillShow) {
    State().ExcelHwnd = 0;
    QDialog dialog;
    QTimer::singleShot(0, [&] { dialog.accept(); });
    EXPECT_EQ(ShowModal(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.parentWidget(), nullptr);
}

// Whether a form is the one shown modally: no other form of the library open and enabled.
TEST_F(Forms, IsFormModalLooksAtTheLibrarysOtherForms) {
    QWidget chooser, options;
    EXPECT_TRUE(m_Interface::IsFormModal(&chooser)); // nothing else shown
    ShowModeless(chooser);
    EXPECT_TRUE(m_Interface::IsFormModal(&chooser)); // the only one
    ShowModeless(options);
    EXPECT_FALSE(m_Interface::IsFormModal(&chooser));
    EXPECT_FALSE(m_Interface::IsFormModal(&options));
    // A disabled form no longer counts as a rival, although it is still visible.
    options.setEnabled(false);
    EXPECT_TRUE(m_Interface::IsFormModal(&chooser));
    options.setEnabled(true);
    options.hide();
    EXPECT_TRUE(m_Interface::IsFormModal(&chooser));
    EXPECT_FALSE(m_Interface::IsFormModal(&host)); // the chooser is open and enabled
    chooser.close();
}

// A form whose loading raises never shows; its entry reports the error once.
class FormThatCannotLoad : public QDialog {
public:
    explicit FormThatCannotLoad(QWidget* parent) : QDialog(parent) {
        // Raising in the constructor means there is no finished dialog to show.
        qel::Raise(1004, "frm_Broken", "The form's settings are missing.");
    }
};

using FormEntry = addintest::AddinTest;

TEST_F(FormEntry, AFormThatCannotLoadIsReportedOnceUnderItsEntry) {
    EXPECT_NO_THROW(ShowForm<FormThatCannotLoad>("frm_Broken.Show"));
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_Broken.Show");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Exception: The form's settings are missing."});
}

} // namespace
