// What the importance tests share: an application with the user's workbook and
// the add-in workbook holding the real importance and QFD templates (and small
// selection-matrix templates with an append routine standing in for that
// library), the service table filled by the importance and QFD code, a Tavrin
// object, and helpers that act as a user does (select, type, run a command)
// and look at the result.
#pragma once

#include "qelTavrin3/ImportanceLayout.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"

#include "qelTavrinObjects3/Catalogue.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include "qfd_fixture.h"
#include "test_home.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ahptest {

using qelTavrin3::m_Importance::Layout;

// The house of quality's fixture with the importance templates and services
// added, and the selection matrices' stand-ins.
class ImportanceTest : public qfdtest::QfdTest {
public:
    void SetUp() override;
    void TearDown() override;
    void AddTemplates(qel::addinbook::TemplateRegistry& registry) override;
    void AddServices() override;
    const char* HomePrefix() const override { return "qel_ahp_"; }
    // The tests' helpers reach the house of quality's as theirs.
    using QfdTest::Boxes;
    using QfdTest::LastProcedure;
    using QfdTest::Select;
    using QfdTest::Sheet;
    using QfdTest::Type;
    using QfdTest::app;
    using QfdTest::book;
    using QfdTest::boxes;
    using QfdTest::tavrin;
    using QfdTest::user;

    // A worksheet of `kind` created through Tavrin as the add-in does, grown
    // to `items` items; it becomes the current and active worksheet.
    qelxl::Worksheet& NewSheet(long items, qelTavrin3::WorksheetType kind = qelTavrin3::qelAHP,
                               const std::string& name = "AHP");
    Layout Counts() const;

    // Picks or types the judgement of item i against item j.
    qelxl::EntryResult Judge(long i, long j, const std::string& text);
    // Items 1 to n named "Item 1" ... through the user's entry path.
    void NameItems();

    // The value of the judgement a(i, j) as the worksheet holds it.
    qel::Variant A(long i, long j) const;
    qel::Variant Cell(long row, long column) const;

    // Writes the scale on the current worksheet and lays the matrix out again.
    void SetScale(const std::string& scale);
    // Fills a(i, j) for i > j from `below`, row by row, through the user's entry path.
    void JudgeAll(const std::vector<std::string>& below);
};

// Runs `command`; once a dialog of type T is the application's modal window,
// `act` works it (and closes it). False when no such dialog came up.
template <class T> bool OnModal(const std::function<void()>& command, const std::function<void(T&)>& act) {
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog && !seen) {
            seen = true;
            act(*dialog);
            if (dialog->isVisible()) dialog->reject();
        }
    });
    poll.start(5);
    command();
    poll.stop();
    return seen;
}

// The layout rules every importance worksheet keeps between two operations,
// each broken one as a sentence: counts, numbers, the diagonal, reciprocal
// formulas pointing at their mirror, input cells with the list, the result
// formulas on exactly the item rows, the caption bands, protection.
std::vector<std::string> Invariants(qelxl::Worksheet& ws);

// The small selection-matrix templates and their append routine that stand in
// for the selection-matrix library: one Criterion in row 9 (text in column 4,
// importance in column 8 on a Pugh matrix and 9 on the others), one Option in
// column 10; appended Criteria are copies of row 9.
void RegisterSelectionStandIns(qel::addinbook::TemplateRegistry& registry);
void AddCriterionStandIn(long count, bool& openBracket);

// Stands in for the QFD templates library's catalogue loader and template
// application: loads "userTemplates.xml" of its folder into a catalogue it
// keeps (emptied and refilled only when the file loads), and applies an entry
// by writing the template's name into the Importance heading (row 8, column
// 9), noting the key and the number of Whats at that moment; an entry whose
// file is missing gives the library's message and changes nothing.
class UserTemplatesStandIn {
public:
    explicit UserTemplatesStandIn(std::filesystem::path folder);
    ~UserTemplatesStandIn();
    void Install(qelTavrin3::ServiceTable& table);

    struct Entry {
        std::string name;
        long type = 5;
        bool available = true;
        std::string file; // a template file of that name is written beside the catalogue
        bool fileExists = true;
    };
    void WriteCatalogue(const std::vector<Entry>& entries);
    void RemoveCatalogue();

    struct Applied {
        std::string key;
        long whats = 0;
        friend bool operator==(const Applied&, const Applied&) = default;
    };
    std::vector<Applied> applied;

private:
    std::filesystem::path folder_;
    std::shared_ptr<qelTavrinObjects3::cTavrinTemplates> catalogue_;
};

// Where the tests keep pictures for a person to look at: addin/importance/.
inline std::filesystem::path ArtefactDir() {
    return addintest::ArtefactDir("importance");
}

} // namespace ahptest
