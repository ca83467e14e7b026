// The house-of-quality check: six rules over a QFD worksheet, shared by the
// check dialog's verdicts and its lists of findings.
#pragma once

#include "qelTavrin3/QFDLayout.h"

#include "qel/sheet/sheet.h"
#include "qel/variant.h"

#include <array>
#include <string>
#include <vector>

namespace qelTavrin3::m_QFD {

inline constexpr int kChecks = 6;

enum class Verdict { OK, Problem, Warning };

struct CheckRule {
    const char* text;  // as the dialog lists it
    Verdict whenFound; // Problem or Warning
    // The advice the dialog gives: its title ("Problem:" or "Warning:"), the
    // problem and the action; the items it lists ("Whats" or "Hows", nullptr
    // for How pairs).
    const char* title;
    const char* problem;
    const char* solution;
    const char* items;
};
// Rules 1 to 6: empty Whats, empty Hows, Whats without a strong relationship,
// Whats related to every How, Hows related to every What, negative How pairs.
const CheckRule& Rule(int check);

// One finding. Checks 1 to 5: the address of the What's or How's text cell, its
// number and its text. Check 6: the address of the pair's correlation cell, the
// labels of How j (the row) and How k (the column), the mark as the dialog
// shows it ("- -" or "-") and both numbers. Values as the cells hold them.
struct Finding {
    std::string address;
    qel::Variant number, text;
    qel::Variant label1, label2;
    std::string mark;
    qel::Variant number2;
};

// "What n" and "How n" written where a What's or How's text is empty or only
// blanks: the one change the check makes to a worksheet.
void LabelUnnamedItems(qelxl::Worksheet& ws, const Layout& l);
// Whether the rule finds anything (it stops at the first finding).
bool Finds(int check, qelxl::Worksheet& ws, const Layout& l);
// Every finding of the rule, in order.
std::vector<Finding> Findings(int check, qelxl::Worksheet& ws, const Layout& l);

// What the check dialog holds: the verdict of each rule, the rule whose
// advice and findings it shows (0 none) and the finding last selected there
// (from 1, 0 none).
struct CheckModel {
    std::array<Verdict, kChecks> verdicts{};
    int shownCheck = 0;
    long selectedFinding = 0;
    friend bool operator==(const CheckModel&, const CheckModel&) = default;
};

// The check as the dialog runs it when it loads: the unnamed items labelled
// with screen updating off and manual calculation (both on again afterwards,
// as they were when labelling fails), then each rule's verdict, OK when it
// finds nothing. Errors go to the caller.
std::array<Verdict, kChecks> RunChecks(qelxl::Worksheet& ws, const Layout& l);

// The advice of rule `check` put before the note the cell at `address` holds,
// the note sized to its text (at most 200 points wide when it grows beyond
// 300). Runs while the worksheet is unprotected; errors go to the caller.
void AddAdviceNote(qelxl::Worksheet& ws, const std::string& address, int check);
// The same as the check dialog keeps it: `ws` unprotected for the note and
// protected again for the user interface only, also when the note fails.
// Errors go to the caller.
void SaveAdviceNote(qelxl::Worksheet& ws, const std::string& address, int check);

} // namespace qelTavrin3::m_QFD
