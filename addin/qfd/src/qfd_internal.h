// Plumbing the house of quality's sources share.
#pragma once

#include "qelTavrin3/Forms.h"
#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/State.h"

#include "internal.h"

#include "common/EntryTrap.h"

#include "qel/sheet/sheet.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace qelTavrin3::m_QFD::detail {

using qelTavrin3::detail::App;
using qelTavrin3::detail::OnCurrent;
using qelTavrin3::detail::OnSheet;
using qelTavrin3::detail::Sheet;

inline constexpr long kMaxItems = 200; // Whats or Hows a worksheet takes through the insert commands

// The cells (r1, c1) to (r2, c2).
inline qelxl::Range Cells(qelxl::Worksheet& ws, long r1, long c1, long r2, long c2) {
    return ws.Range(ws.Cells(r1, c1), ws.Cells(r2, c2));
}

// Merges with the spreadsheet's prompts off.
void MergeQuietly(const qelxl::Range& range);
// The first area of the application's selection, taken on `ws` by its
// address (the selection may be of another sheet).
qelxl::Range SelectedArea(qelxl::Worksheet& ws);
// Inserts `count` copies of the whole row (column) `model` at the whole rows
// (columns) from `at` on.
void InsertCopies(qelxl::Worksheet& ws, bool rows, long model, long at, long count);
// Contents and notes cleared and the look of a freshly entered cell.
void ClearToDefault(const qelxl::Range& cells);
// The symbol font of the Direction cells.
void DirectionFont(const qelxl::Range& cells);
// "Whats" merged over the What rows with its frame, and the What numbers 1 to
// W when automatic numbering is on.
void RemergeWhats(qelxl::Worksheet& ws, const Layout& l);
void RenumberWhats(qelxl::Worksheet& ws, const Layout& l);
// The roof over the How columns, and its removal (a missing roof is no error).
void DrawRoof(qelxl::Worksheet& ws, const Layout& l);
void DeleteRoof(qelxl::Worksheet& ws);

// Lays out the How-versus-How block of `ws` for the counts of `l`: everything
// FormatHowvsHowMatrix does to the sheet, with the list separator `sep`.
// `start` receives the number of steps first; `step` is called after each
// correlation cell and each row label.
struct BlockProgress {
    std::function<void(long steps)> start;
    std::function<void()> step;
};
void LayOutBlock(qelxl::Worksheet& ws, const Layout& l, const std::string& sep,
                 const BlockProgress& progress);

// The validation and number formats of the rating columns (see
// SetQFDImportanceNumberFormat) on `ws` laid out as `l`.
void FormatRatings(qelxl::Worksheet& ws, const Layout& l, long mode, long decimalPlaces,
                   const std::string& sep);

// What the template sheets share: the fills of captions and of computed cells;
// a frame around every cell; a computed cell (its formula and number format,
// tinted, framed); a list rule with a stop alert; a picture's PNG bytes.
inline constexpr long kHeadingFill = 36;  // light yellow
inline constexpr long kComputedFill = 34; // light turquoise
void Framed(const qelxl::Range& cells);
void Computed(const qelxl::Range& cell, const std::string& formula, const char* format);
// The title block of a method worksheet: "Title:" to "Date:" in rows 1 to 4 of
// `labelColumn`, each with its text box from `inset` points right of the
// label's left edge to 4 points before `rightColumn`; unlocked, text included, for
// the person to fill in on the protected sheet.
void TitleBlock(qelxl::Worksheet& ws, long labelColumn, double inset, long rightColumn);
// A heading in light yellow, bold and wrapped, framed: its text in the first
// cell of `cells`, merged over all of them.
void Heading(const qelxl::Range& cells, const char* text, bool upward, double fontSize = 7);
void ListRule(const qelxl::Range& cells, const char* list, const char* title, const char* message);
std::vector<std::uint8_t> PngBytes(const QImage& image);

// Where tests make a procedure fail as a spreadsheet call would; does nothing
// unless a test has set the hook.
void FaultPoint(std::string_view step);
using FaultHook = std::function<void(std::string_view step)>;
void SetFaultHook(FaultHook hook);

} // namespace qelTavrin3::m_QFD::detail
