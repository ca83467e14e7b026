// Tavrin's commands on a QFD worksheet open the house of quality's dialogs,
// modally, and return when they close.
#include "qfd_fixture.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace qfdtest {
namespace {

struct CommandCase {
    const char* name;
    void (qelTavrin3::Tavrin::*command)();
    const char* dialog;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class Commands : public QfdTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, OpenTheirDialogModally) {
    const CommandCase& c = GetParam();
    NewQFD(2, 2);
    std::string shown;
    // Closes the dialog once it is the modal window, as the user's Close does.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->objectName().toStdString();
            modal->close();
        }
    });
    closer.start(10);
    (tavrin.get()->*c.command)();
    closer.stop();
    EXPECT_EQ(shown, c.dialog);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Sheet().ProtectionMode());
}

INSTANTIATE_TEST_SUITE_P(Tavrin, Commands,
                         ::testing::Values(CommandCase{"Options", &qelTavrin3::Tavrin::Options, "frm_QFDOptions"},
                                           CommandCase{"AddGraphs", &qelTavrin3::Tavrin::AddGraphs, "frm_QFDGraphs"},
                                           CommandCase{"DeleteGraphs", &qelTavrin3::Tavrin::DeleteGraphs, "frm_QFDGraphs"},
                                           CommandCase{"Check", &qelTavrin3::Tavrin::Check, "frm_QFDCheck"}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace qfdtest
