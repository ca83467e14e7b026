#include "qelTavrin3/QFDCheck.h"

#include "qelTavrin3/Bracket.h"

#include "qfd_internal.h"

#include "qel/index.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

#include <array>

namespace qelTavrin3::m_QFD {

using detail::Cells;

namespace {

constexpr std::array<CheckRule, kChecks> kRules = {{
    {"Empty Whats.", Verdict::Problem, "Problem:",
     "Whats with no relating Hows mean that there is no way to assure that the What will be achieved.",
     "Define a new How.", "Whats"},
    {"Empty Hows.", Verdict::Problem,
     "Problem:", "Hows with no related Whats indicate that the empty Hows may be unnecessary.",
     "Remove empty Hows from the House of Quality.", "Hows"},
    {"Whats with no strong (High) relationships.", Verdict::Problem,
     "Problem:", "A What is difficult to achieve without at least one strong How.",
     "Brainstorm additional Hows, although it may not be possible to come up with a How that will have a "
     "strong "
     "relationship for the What in question.",
     "Whats"},
    {"Whats with too many relationships", Verdict::Warning, "Warning:",
     "What may be a cost, reliability, or safety item.  What may also be a first or second level item that "
     "is mixed "
     "in lower levels.",
     "Remove from House of Quality if above is true.", "Whats"},
    {"Hows with too many relationships.", Verdict::Warning, "Warning:",
     "How may be a cost, reliability, or safety item. How may also be a first or second level item that is "
     "mixed in "
     "lower levels.",
     "Remove from House of Quality if above is true.", "Hows"},
    {"How-How pair with negative or strong negative relationships.", Verdict::Warning,
     "Warning:", "A negative or strong negative correlation between Hows represents a trade-off.",
     "Use TRIZ to generate new Hows that can eliminate the trade-offs.", nullptr},
}};

const std::string kStrongNegative = "\u2013 \u2013";
const std::string kNegative = "\u2013";

// Marks compare as whole values, as their lists take them: "h" is the mark
// "H" (and the sheet's own formulas count it), "H " is no mark.
bool Is(const qel::Variant& v, const std::string& mark) {
    return v.IsString() && qelxl::IsListItem(v, mark);
}
bool IsRelationship(const qel::Variant& v) {
    return Is(v, "H") || Is(v, "M") || Is(v, "L");
}
// A value that equals 0 as a number; an empty cell is 0, a text no number.
bool IsZero(const qel::Variant& v) {
    return !v.IsError() && !(v.IsString() && !qel::IsNumeric(v)) && qel::CDbl(v) == 0;
}

std::string Trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string Text(const qel::Variant& v) {
    return v.IsError() ? std::string() : qel::CStr(v);
}

const qel::Variant& At(const qelxl::Grid& g, long row, long column) {
    return qel::At(qel::At(g, row), column);
}

// The sheet's cells the rules read, in blocks.
struct Snapshot {
    qelxl::Grid matrix;      // What rows x How columns
    qelxl::Grid completeness; // What rows x 1
    qelxl::Grid importance;  // 1 x How columns
    qelxl::Grid block;       // block rows x How columns
};

Snapshot Read(qelxl::Worksheet& ws, const Layout& l, int check) {
    Snapshot s;
    const long firstWhat = Layout::kFirstWhatRow, firstHow = Layout::kFirstHowColumn;
    if (check == 1)
        s.completeness = Cells(ws, firstWhat, l.CompletenessColumn(), l.LastWhatRow(), l.CompletenessColumn()).Values();
    if (check == 2)
        s.importance = Cells(ws, l.TechnicalImportanceRow(), firstHow, l.TechnicalImportanceRow(), l.LastHowColumn())
                           .Values();
    if (check >= 3 && check <= 5) s.matrix = Cells(ws, firstWhat, firstHow, l.LastWhatRow(), l.LastHowColumn()).Values();
    if (check == 6) s.block = Cells(ws, l.FirstBlockRow(), firstHow, l.LastBlockRow(), l.LastHowColumn()).Values();
    return s;
}

// Calls found(i) (found(j), found(j, k)) for each offending item in order;
// stops when it returns false.
template <class Found> void Scan(int check, qelxl::Worksheet& ws, const Layout& l, Found found) {
    const Snapshot s = Read(ws, l, check);
    switch (check) {
    case 1:
        for (long i = 1; i <= l.W; ++i)
            if (IsZero(At(s.completeness, i - 1, 0)) && !found(i, 0L)) return;
        break;
    case 2:
        for (long j = 1; j <= l.H; ++j)
            if (IsZero(At(s.importance, 0, j - 1)) && !found(j, 0L)) return;
        break;
    case 3:
    case 4:
        for (long i = 1; i <= l.W; ++i) {
            long marked = 0, strong = 0;
            for (long j = 1; j <= l.H; ++j) {
                const qel::Variant& v = At(s.matrix, i - 1, j - 1);
                marked += IsRelationship(v) ? 1 : 0;
                strong += Is(v, "H") ? 1 : 0;
            }
            bool hit = check == 3 ? strong == 0 : marked == l.H;
            if (hit && !found(i, 0L)) return;
        }
        break;
    case 5:
        for (long j = 1; j <= l.H; ++j) {
            long marked = 0;
            for (long i = 1; i <= l.W; ++i)
                marked += IsRelationship(At(s.matrix, i - 1, j - 1)) ? 1 : 0;
            if (marked == l.W && !found(j, 0L)) return;
        }
        break;
    case 6:
        // Only the half the user fills: How j's row, How k's column, k < j.
        for (long j = 1; j <= l.H; ++j)
            for (long k = 1; k < j; ++k) {
                const qel::Variant& v = At(s.block, j - 1, k - 1);
                if ((Is(v, kStrongNegative) || Is(v, kNegative)) && !found(j, k)) return;
            }
        break;
    default:
        break;
    }
}

} // namespace

const CheckRule& Rule(int check) {
    return qel::At(kRules, check - 1);
}

void LabelUnnamedItems(qelxl::Worksheet& ws, const Layout& l) {
    for (long i = 1; i <= l.W; ++i) {
        qelxl::Range text = ws.Cells(l.WhatRow(i), Layout::kWhatTextColumn);
        if (Trimmed(Text(text.Value())).empty())
            text.SetValue("What " + Text(ws.Cells(l.WhatRow(i), Layout::kWhatNumberColumn).Value()));
    }
    for (long j = 1; j <= l.H; ++j) {
        qelxl::Range text = ws.Cells(Layout::kHowTextRow, l.HowColumn(j));
        if (Trimmed(Text(text.Value())).empty())
            text.SetValue("How " + Text(ws.Cells(Layout::kHowNumberRow, l.HowColumn(j)).Value()));
    }
}

bool Finds(int check, qelxl::Worksheet& ws, const Layout& l) {
    bool any = false;
    Scan(check, ws, l, [&](long, long) {
        any = true;
        return false;
    });
    return any;
}

std::vector<Finding> Findings(int check, qelxl::Worksheet& ws, const Layout& l) {
    std::vector<Finding> out;
    Scan(check, ws, l, [&](long item, long other) {
        Finding f;
        if (check == 6) {
            qelxl::Range cell = ws.Cells(l.BlockRow(item), l.HowColumn(other));
            f.address = cell.Address();
            f.label1 = ws.Cells(l.BlockRow(item), Layout::kRowLabelColumn).Value();
            f.label2 = ws.Cells(l.HowLabelRow(), l.HowColumn(other)).Value();
            f.mark = Is(cell.Value(), kStrongNegative) ? "- -" : "-";
            f.number = ws.Cells(Layout::kHowNumberRow, l.HowColumn(item)).Value();
            f.number2 = ws.Cells(Layout::kHowNumberRow, l.HowColumn(other)).Value();
        } else if (check == 2 || check == 5) {
            qelxl::Range text = ws.Cells(Layout::kHowTextRow, l.HowColumn(item));
            f.address = text.Address();
            f.number = ws.Cells(Layout::kHowNumberRow, l.HowColumn(item)).Value();
            f.text = text.Value();
        } else {
            qelxl::Range text = ws.Cells(l.WhatRow(item), Layout::kWhatTextColumn);
            f.address = text.Address();
            f.number = ws.Cells(l.WhatRow(item), Layout::kWhatNumberColumn).Value();
            f.text = text.Value();
        }
        out.push_back(std::move(f));
        return true;
    });
    return out;
}

std::array<Verdict, kChecks> RunChecks(qelxl::Worksheet& ws, const Layout& l) {
    qelxl::Application& app = detail::App();
    const bool updating = app.ScreenUpdating();
    const long calculation = app.Calculation();
    app.SetScreenUpdating(false);
    app.SetCalculation(qelxl::xlCalculationManual);
    try {
        LabelUnnamedItems(ws, l);
    } catch (...) {
        app.SetScreenUpdating(updating);
        qel::ResumeNext([&] { app.SetCalculation(calculation); });
        throw;
    }
    app.SetScreenUpdating(true);
    app.SetCalculation(qelxl::xlCalculationAutomatic);
    std::array<Verdict, kChecks> verdicts{};
    for (int check = 1; check <= kChecks; ++check)
        qel::At(verdicts, check - 1) = Finds(check, ws, l) ? Rule(check).whenFound : Verdict::OK;
    return verdicts;
}

void AddAdviceNote(qelxl::Worksheet& ws, const std::string& address, int check) {
    const CheckRule& rule = Rule(check);
    qelxl::Range cell = ws.Range(address);
    const std::string note =
        std::string(rule.title) + " " + rule.problem + "\nAction: " + rule.solution + "\n" + cell.NoteText();
    detail::FaultPoint("frm_QFDCheck: note written");
    cell.SetNoteText(note);
    qelxl::Shape& shape = cell.Comment()->Shape();
    shape.TextFrame.SetAutoSize(true);
    if (shape.Width > 300) {
        const double area = static_cast<double>(shape.Width) * static_cast<double>(shape.Height);
        shape.Width = 200;
        shape.Height = static_cast<float>(area / 200 * 1.2);
    }
}

void SaveAdviceNote(qelxl::Worksheet& ws, const std::string& address, int check) {
    m_Interface::UnprotectedSheet open(ws);
    AddAdviceNote(ws, address, check);
    open.finish();
}

} // namespace qelTavrin3::m_QFD
