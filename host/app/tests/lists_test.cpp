// Every list of the method sheets typed in another case. The list takes the
// entry without a word (it compares without regard to case), so the entry
// must count as the list item it matched: in the sheet's formulas and in the
// code that reads the cell. Each case fills two sheets alike, one with the
// item as the list offers it and one with the item as typed, through the
// user's entry path of the program's own add-in, and compares what the sheet
// and the code make of them.
#include "window_fixture.h"

#include "qelWorkbench/app/Composition.h"

#include "qelTavrin3/NextPugh.h"
#include "qelTavrin3/NextQFD.h"
#include "qelTavrin3/QELCheck.h"
#include "qelTavrin3/QFDCheck.h"
#include "qelTavrin3/QFDLayout.h"

#include "qel/sheet/useractions.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace windowtest {
namespace {

using Results = std::vector<std::string>;

// A kind's sheet: how big it is made, how it is filled with `entry` in its
// list cell, and what is read back.
struct ListSheet {
    const char* kind;
    long type; // WorksheetType
    long rows, columns; // added to the template's one Criterion (What) and Option (How)
    std::vector<std::string> items;
    std::function<void(qelxl::Worksheet&, const std::function<void(const char*, const std::string&)>& type,
                       const std::string& entry)>
        fill;
    std::function<Results(qelxl::Worksheet&)> read;
};

std::string Shown(qelxl::Worksheet& ws, const char* address) {
    const qel::Variant v = ws.Range(address).Value();
    return v.IsError() ? qel::CellErrorText(v.AsError()) : qel::CStr(v);
}

Results Cells(qelxl::Worksheet& ws, std::initializer_list<const char*> addresses) {
    Results r;
    for (const char* a : addresses)
        r.push_back(std::string(a) + "=" + Shown(ws, a));
    return r;
}

Results QFDReadings(qelxl::Worksheet& ws) {
    using namespace qelTavrin3::m_QFD;
    const Layout l = ReadLayout(ws);
    Results r = Cells(ws, {"L9", "L10", "J13", "K13"}); // Completeness, Technical Importance
    const auto verdicts = RunChecks(ws, l);
    for (int check = 1; check <= kChecks; ++check) {
        std::string line = "check " + std::to_string(check) + ":" + std::to_string(static_cast<int>(verdicts[static_cast<size_t>(check - 1)]));
        for (const Finding& f : Findings(check, ws, l))
            line += " " + f.address;
        r.push_back(line);
    }
    return r;
}

const ListSheet kSheets[] = {
    // One Criterion, one Option marked against the datum; the sums, and the
    // mark as the next round turns it (the Option becoming the datum).
    {"Pugh", qelTavrin3::qelPugh, 0, 0, {"B", "S", "W"},
     [](qelxl::Worksheet&, const auto& type, const std::string& entry) { type("J9", entry); },
     [](qelxl::Worksheet& ws) {
         Results r = Cells(ws, {"J10", "J11", "J12"});
         qelTavrin3::m_Selection::NextRound round;
         round.column = 10;
         round.name = ws.GetName() + " next";
         qelxl::Worksheet* next = qelTavrin3::m_Selection::MakeNextRound(ws, round);
         r.push_back(next ? "next round J9=" + Shown(*next, "J9") : "no next round");
         return r;
     }},
    // Two Criteria, two Options; the Goal of the second: both ideals and the closeness.
    {"TOPSIS", qelTavrin3::qelTOPSIS, 1, 1, {"maximize", "minimize"},
     [](qelxl::Worksheet&, const auto& type, const std::string& entry) {
         for (auto [cell, value] : {std::pair{"J9", "3"}, {"K9", "5"}, {"J10", "2"}, {"K10", "7"}})
             type(cell, value);
         type("L10", entry);
     },
     [](qelxl::Worksheet& ws) { return Cells(ws, {"M9", "N9", "M10", "N10", "J11", "K11"}); }},
    // One Criterion with its limits, two Options valued for the method: the
    // range, the scores, the totals and the check's verdict.
    {"Qel", qelTavrin3::qelQELMatrix, 0, 1, {"linear inspec", "quad inspec", "in/out spec", "maximize", "minimize", "1-PNC"},
     [](qelxl::Worksheet&, const auto& type, const std::string& entry) {
         type("L9", entry);
         const bool pnc = entry == "1-PNC" || entry == "1-pnc";
         for (auto [cell, value] :
              {std::pair{"E9", "0"}, {"F9", pnc ? "" : "10"}, {"G9", "20"}, {"J9", pnc ? "10;2" : "5"},
               {"K9", pnc ? "12;3" : "12"}})
             type(cell, value);
     },
     [](qelxl::Worksheet& ws) {
         Results r = Cells(ws, {"M9", "N9", "J10", "K10", "J12", "K12"});
         qelTavrin3::m_Selection::QELCheckResult check;
         qelTavrin3::m_Selection::RunQELCheck(ws, check);
         r.push_back("check: " + std::to_string(check.specificationFailed) + std::to_string(check.dataFailed));
         return r;
     }},
    // Two Whats, two Hows; What 1 marked with the entry and "M", What 2 with
    // "H" under How 2 only: the formulas that weigh the marks and every rule
    // of the check (a strong mark, a What or How related to everything).
    {"QFDRelationship", qelTavrin3::qelQFD, 1, 1, {"H", "M", "L"},
     [](qelxl::Worksheet&, const auto& type, const std::string& entry) {
         type("J9", entry);
         type("K9", "M");
         type("K10", "H");
     },
     QFDReadings},
    // Nothing reads a How's Direction: the list takes every case, that is all.
    {"QFDDirection", qelTavrin3::qelQFD, 0, 0, {"increase", "target", "decrease"},
     [](qelxl::Worksheet&, const auto& type, const std::string& entry) {
         type("J18", entry); // row W + 17
     },
     [](qelxl::Worksheet&) { return Results{}; }},
    // Two Hows, the first flagged with the entry: the Hows that flow down.
    {"QFDFlow", qelTavrin3::qelQFD, 0, 1, {"flow", "stop"},
     [](qelxl::Worksheet&, const auto& type, const std::string& entry) {
         type("J23", entry); // row W + 22
         type("K23", "stop");
     },
     [](qelxl::Worksheet& ws) {
         Results r;
         for (long how : qelTavrin3::m_NextQFD::FlowingHows(ws, std::nullopt))
             r.push_back("flows " + std::to_string(how));
         return r;
     }},
};

struct ListCase {
    std::string name;
    const ListSheet* sheet;
    std::string item, typed;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

// Each item in lower case, upper case and with a capital initial, where that
// differs from the item itself.
std::vector<ListCase> AllCases() {
    std::vector<ListCase> cases;
    for (const ListSheet& sheet : kSheets)
        for (const std::string& item : sheet.items) {
            std::string lower = item, upper = item, mixed = item;
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (char& ch : upper)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            mixed = lower;
            mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
            std::vector<std::string> seen{item};
            for (auto [casing, typed] : {std::pair{"lower", lower}, {"upper", upper}, {"mixed", mixed}}) {
                if (std::find(seen.begin(), seen.end(), typed) != seen.end()) continue;
                seen.push_back(typed);
                std::string name = std::string(sheet.kind) + "_" + item + "_" + casing;
                for (char& ch : name)
                    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                cases.push_back({name, &sheet, item, typed});
            }
        }
    return cases;
}

class ListEntryTest : public ::testing::TestWithParam<ListCase> {
protected:
    void SetUp() override {
        book = &app.Workbooks().Add();
        addin = qelWorkbench::app::StartWorkbenchAddin(app, 0, false);
    }
    void TearDown() override {
        addin.reset();
        boxes.reset();
    }

    // A sheet of the case's kind filled with `entry` in its list cell.
    qelxl::Worksheet& Filled(const std::string& name, const std::string& entry) {
        const ListSheet& s = *GetParam().sheet;
        addin->Objects().tavrin->CreateWorksheet(s.type, name, false, false, "", "", "", s.rows, s.columns);
        qelxl::Worksheet& ws = app.ActiveSheet();
        EXPECT_EQ(ws.GetName(), name);
        s.fill(ws,
               [&](const char* cell, const std::string& text) {
                   EXPECT_EQ(user.Type(ws.Range(cell), text), qelxl::EntryResult::Accepted) << cell << " " << text;
               },
               entry);
        return ws;
    }

    hosttest::TestHome home;
    std::unique_ptr<qel::msgbox::Script> boxes = std::make_unique<qel::msgbox::Script>();
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    qelxl::UserActions user{app};
    std::unique_ptr<qelWorkbench::Addin> addin;
};

TEST_P(ListEntryTest, CountsAsTheItemItMatched) {
    const ListCase& c = GetParam();
    qelxl::Worksheet& offered = Filled("Offered", c.item);
    const Results expected = c.sheet->read(offered);
    const size_t before = boxes->Count();
    qelxl::Worksheet& typed = Filled("Typed", c.typed);
    EXPECT_EQ(boxes->Count(), before) << "the list took the entry without a word";
    EXPECT_EQ(c.sheet->read(typed), expected);
}

INSTANTIATE_TEST_SUITE_P(EveryList, ListEntryTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ListCase>& p) { return p.param.name; });

} // namespace
} // namespace windowtest
