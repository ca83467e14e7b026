#include "qelTavrin3/Sorting.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/WorksheetType.h"
#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_QFD.h"

#include "internal.h"

#include "common/EntryTrap.h"
#include "common/WorksheetSettings.h"

#include "qel/error.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/sorting.h"
#include "qel/trail.h"

#include <cmath>
#include <optional>
#include <utility>

namespace qelTavrin3::m_Sort {


namespace {

constexpr const char* kNoKey = "(none)";

long SheetCount(qelxl::Worksheet& ws, const char* name) {
    return qelcommon::m_Interface::ReadNumberSetting(ws, name).value_or(-1);
}

// The worksheet's bracket around one sort: screen updating off, manual
// calculation, unprotected. Closed on every path, each step on its own, so
// that an error never leaves the spreadsheet switched off.
class SortBracket {
public:
    void Open(qelxl::Worksheet& ws) {
        app_ = State().ExcelInstance;
        if (!app_) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        ws_ = &ws;
        app_->SetScreenUpdating(false);
        app_->SetCalculation(qelxl::xlCalculationManual);
        ws.Unprotect(WorksheetPassword());
    }
    ~SortBracket() {
        if (!app_) return;
        qel::ResumeNext([&] {
            if (!ws_->Deleted()) ws_->Protect(WorksheetPassword(), true, true, true, true);
        });
        app_->SetScreenUpdating(true);
        qel::ResumeNext([&] { app_->SetCalculation(qelxl::xlCalculationAutomatic); });
    }

private:
    qelxl::Application* app_ = nullptr;
    qelxl::Worksheet* ws_ = nullptr;
};

// The key line of each key: the first of `texts` equal to the key's text
// (exactly: case and blanks count); 0 for "(none)" and for a text that names
// none of them.
using KeyTexts = std::vector<std::pair<std::string, long>>;
std::array<long, 3> KeyLines(const KeyChoices& keys, const KeyTexts& texts) {
    std::array<long, 3> lines{};
    for (size_t k = 0; k < 3; ++k) {
        if (keys[k].text == kNoKey) continue;
        for (const auto& [text, line] : texts)
            if (text == keys[k].text) {
                lines[k] = line;
                break;
            }
    }
    return lines;
}

// One, two or three keys when they follow each other from key 1; any gap
// sorts nothing.
size_t UsedKeys(const std::array<long, 3>& lines) {
    if (lines[0] <= 0) return 0;
    if (lines[1] <= 0) return lines[2] <= 0 ? 1 : 0;
    return lines[2] > 0 ? 3 : 2;
}

void SortBy(const qelxl::Range& range, const KeyChoices& keys, const std::array<long, 3>& lines,
            long orientation, const Sorter& sorter) {
    const size_t used = UsedKeys(lines);
    if (used == 0) return;
    SortCall call{range, {}, orientation};
    for (size_t k = 0; k < used; ++k)
        call.keys.emplace_back(lines[k], keys[k].descending ? qelxl::xlDescending : qelxl::xlAscending);
    sorter(call);
}

// The Hows or items as the sort left them: where each came from, from the
// index line, checked whole before anything is written.
std::vector<size_t> ReadPermutation(const qelxl::Grid& index, size_t n) {
    std::vector<size_t> from(n);
    std::vector<bool> seen(n, false);
    for (size_t k = 0; k < n; ++k) {
        const qel::Variant& v = index.size() == 1 ? index[0][k] : index[k][0];
        if (!v.IsDouble() || v.AsDouble() != std::floor(v.AsDouble()) || v.AsDouble() < 1 ||
            v.AsDouble() > static_cast<double>(n) || seen[static_cast<size_t>(v.AsDouble()) - 1])
            qel::Raise(qel::vb::TypeMismatch, "frm_MultiSort",
                       "The sort index no longer numbers every item once.");
        from[k] = static_cast<size_t>(v.AsDouble()) - 1;
        seen[from[k]] = true;
    }
    return from;
}

// The square block at `corner` (n by n) rewritten so that the cell of the
// items now at r and c holds what the cell of those two items held: values as
// constants, each note whole (text, size, fill, fonts, visibility).
void RewriteBlock(qelxl::Worksheet& ws, const qelxl::Area& block, const qelxl::Grid& values,
                  std::vector<std::pair<std::pair<long, long>, qelxl::Comment>> notes,
                  const std::vector<size_t>& from) {
    const size_t n = from.size();
    std::vector<size_t> to(n);
    for (size_t k = 0; k < n; ++k)
        to[from[k]] = k;
    qelxl::Grid moved(n, std::vector<qel::Variant>(n));
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c)
            moved[r][c] = values[from[r]][from[c]];
    ws.Range(ws.Cells(block.row1, block.col1), ws.Cells(block.row2, block.col2)).SetValues(moved);
    qelxl::Comments& comments = ws.Comments();
    comments.Clear(block);
    for (auto& [at, note] : notes) {
        const long row = block.row1 + static_cast<long>(to[static_cast<size_t>(at.first - block.row1)]);
        const long column = block.col1 + static_cast<long>(to[static_cast<size_t>(at.second - block.col1)]);
        comments.Add(row, column, note.Text()) = std::move(note);
    }
}

// Numbers the items in the index line, lets the sort move them, and rewrites
// the block through the permutation the index line shows. The index line is
// empty again on every path.
void SortBlock(qelxl::Worksheet& ws, const qelxl::Range& sortRange, const qelxl::Range& index,
               const qelxl::Area& block, const KeyChoices& keys, const std::array<long, 3>& lines,
               long orientation, const Sorter& sorter) {
    const size_t n = static_cast<size_t>(block.Rows());
    struct Clear {
        const qelxl::Range& index;
        ~Clear() {
            qel::ResumeNext([&] { index.ClearContents(); });
        }
    } clearIndex{index};
    qelxl::Grid numbers = orientation == qelxl::xlTopToBottom ? qelxl::Grid(n, std::vector<qel::Variant>(1))
                                                              : qelxl::Grid(1, std::vector<qel::Variant>(n));
    for (size_t k = 0; k < n; ++k)
        (orientation == qelxl::xlTopToBottom ? numbers[k][0] : numbers[0][k]) = static_cast<double>(k + 1);
    index.SetValues(numbers);

    const qelxl::Grid values =
        ws.Range(ws.Cells(block.row1, block.col1), ws.Cells(block.row2, block.col2)).Values();
    std::vector<std::pair<std::pair<long, long>, qelxl::Comment>> notes;
    for (const qelxl::Comments::Placed& p : ws.Comments().InArea(block))
        notes.push_back({{p.row, p.col}, *p.note});

    SortBy(sortRange, keys, lines, orientation, sorter);
    const std::vector<size_t> from = ReadPermutation(index.Values(), n);
    RewriteBlock(ws, block, values, std::move(notes), from);
}

// After the block: the owner's layout with the dialog hidden, one
// recalculation, the dialog again.
void LayOutAndShowAgain(const Reshow& reshow, void (*layout)()) {
    if (reshow.hide) reshow.hide();
    layout();
    qelxl::Application& app = detail::App();
    app.SetScreenUpdating(true);
    app.Calculate();
    if (reshow.show) reshow.show();
}

} // namespace

void RangeSort(const SortCall& call) {
    qelxl::Worksheet& ws = call.range.Parent();
    std::array<qelxl::Range, 3> key;
    std::array<long, 3> order{qelxl::xlAscending, qelxl::xlAscending, qelxl::xlAscending};
    for (size_t k = 0; k < call.keys.size() && k < 3; ++k) {
        key[k] = call.orientation == qelxl::xlTopToBottom ? ws.Columns(call.keys[k].first)
                                                          : ws.Rows(call.keys[k].first);
        order[k] = call.keys[k].second;
    }
    call.range.Sort(key[0], order[0], key[1], order[1], key[2], order[2], qelxl::xlNo, 1, false,
                    call.orientation);
}

void SortHows(qelxl::Worksheet& ws, const KeyChoices& keys, const Reshow& reshow, const Sorter& sorter) {
    qelcommon::Trapped(HandOver, "frm_MultiSort.SortHows", [&] {
        const long H = SheetCount(ws, "qelNumberofColumns");
        const long W = SheetCount(ws, "qelNumberofRows");
        // Without Hows (or with a count that cannot be read) the ranges would run upwards.
        if (H < 1 || W < 1) return;
        const KeyTexts texts{{"Number", 7},
                             {"Description", 8},
                             {"Absolute Technical Weight", W + 9},
                             {"Relative Technical Weight", W + 10},
                             {"Technical Importance", W + 11},
                             {"USL", W + 13},
                             {"Target", W + 14},
                             {"LSL", W + 15},
                             {"Units", W + 16},
                             {"Direction", W + 17}};
        const qelxl::Range index = ws.Range(ws.Cells(W + 23, 10), ws.Cells(W + 23, H + 9));
        SortBlock(ws, ws.Range(ws.Cells(7, 10), ws.Cells(W + 23, H + 9)), index,
                  qelxl::Area{W + 27, 10, W + 26 + H, H + 9}, keys, KeyLines(keys, texts),
                  qelxl::xlLeftToRight, sorter);
        LayOutAndShowAgain(reshow, m_QFD::FormatHowvsHowMatrix);
    });
}

void SortImportance(qelxl::Worksheet& ws, const KeyChoices& keys, const Reshow& reshow,
                    const Sorter& sorter) {
    qelcommon::Trapped(HandOver, "frm_MultiSort.SortImportance", [&] {
        const long n = SheetCount(ws, "qelNumberofRows");
        if (n < 1) return;
        const KeyTexts texts{{"Description", 4},
                             {"Row Total", n + 10},
                             {"Relative Importance", n + 11},
                             {"QFD Importance", n + 13},
                             {"Scaled Importance", n + 12}};
        const qelxl::Range index = ws.Range(ws.Cells(9, n + 14), ws.Cells(n + 8, n + 14));
        SortBlock(ws, ws.Range(ws.Cells(9, 3), ws.Cells(n + 8, n + 14)), index,
                  qelxl::Area{9, 10, n + 8, n + 9}, keys, KeyLines(keys, texts), qelxl::xlTopToBottom,
                  sorter);
        LayOutAndShowAgain(reshow, m_Importance::FormatWhatImportanceMatrix);
    });
}

void SortRows(qelxl::Worksheet& ws, const KeyChoices& keys, const Reshow& reshow, const Sorter& sorter) {
    SortBracket bracket;
    qelcommon::Trapped(HandOver, "frm_MultiSort.but_Row_Sort_Click", [&] {
        const long H = SheetCount(ws, "qelNumberofColumns");
        const long N = SheetCount(ws, "qelNumberofRows");
        bracket.Open(ws);
        const WorksheetType kind = m_Interface::GetWorksheetTypeWS(&ws);
        if (kind == qelWhatImportance || kind == qelCriterionImportance || kind == qelAHP) {
            SortImportance(ws, keys, reshow, sorter);
            return;
        }
        long last = 0;
        KeyTexts texts{{"Number", 3}, {"Description", 4}};
        switch (kind) {
        case qelPugh:
            last = H + 9;
            texts.emplace_back("Importance", 8);
            break;
        case qelQELMatrix:
            last = H + 10;
            texts.insert(texts.end(), {{"Importance", 9}, {"LSL", 5}, {"Target", 6}, {"USL", 7}});
            break;
        case qelTOPSIS:
            last = H + 10;
            texts.emplace_back("Importance", 9);
            break;
        case qelQFD:
            last = H + 25;
            // The headings as the worksheet displays them now, hidden columns included.
            texts.emplace_back(ws.Cells(8, 9).Text(), 9);
            for (long c = H + 10; c <= H + 15; ++c)
                texts.emplace_back(ws.Cells(7, c).Text(), c);
            for (long c = H + 21; c <= H + 25; ++c)
                texts.emplace_back(ws.Cells(8, c).Text(), c);
            break;
        default:
            return;
        }
        // A count of 0 or -1 would make the range run upwards into the headings.
        if (N < 1 || H < 1) return;
        SortBy(ws.Range(ws.Cells(9, 3), ws.Cells(N + 8, last)), keys, KeyLines(keys, texts),
               qelxl::xlTopToBottom, sorter);
    });
}

void SortColumns(qelxl::Worksheet& ws, const KeyChoices& keys, const Reshow& reshow, const Sorter& sorter) {
    SortBracket bracket;
    qelcommon::Trapped(HandOver, "frm_MultiSort.but_Col_Sort_Click", [&] {
        const long m = SheetCount(ws, "qelNumberofColumns");
        const long n = SheetCount(ws, "qelNumberofRows");
        bracket.Open(ws);
        const WorksheetType kind = m_Interface::GetWorksheetTypeWS(&ws);
        long last = 0;
        KeyTexts texts{{"Number", 7}, {"Description", 8}};
        switch (kind) {
        case qelPugh:
            last = n + 11;
            texts.insert(texts.end(), {{"Score (Sum of Better)", n + 9},
                                       {"Score (Sum of Same)", n + 10},
                                       {"Score (Sum of Worse)", n + 11}});
            break;
        case qelQELMatrix:
        case qelTOPSIS:
            last = n + 9;
            texts.emplace_back("Score", n + 9);
            break;
        case qelQFD:
            SortHows(ws, keys, reshow, sorter);
            return;
        default:
            return;
        }
        if (n < 1 || m < 1) return;
        SortBy(ws.Range(ws.Cells(7, 10), ws.Cells(last, m + 9)), keys, KeyLines(keys, texts),
               qelxl::xlLeftToRight, sorter);
    });
}

} // namespace qelTavrin3::m_Sort
