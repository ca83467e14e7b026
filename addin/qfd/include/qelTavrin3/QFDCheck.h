// The house-of-quality check: six rules over a QFD worksheet, shared by the
// check dialog's verdicts and its lists of findings.
#pragma once

#include "qelTavrin3/QFDLayout.h"

#include "qel/sheet/sheet.h"
#include "qel/variant.h"

#include <string>
#include <vector>

namespace qelTavrin3::m_QFD {

inline constexpr int kChecks = 6;

enum class Verdict { OK, Problem, Warning };

struct CheckRule {
    const char* text;  // as the dialog lists it
    Verdict whenFound; // Problem or Warning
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

} // namespace qelTavrin3::m_QFD
