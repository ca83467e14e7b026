// The TRIZ session worksheet (kind 7): a title block with the project
// contradiction above row 11's captions, and one row per saved choice from
// row 12 on:
//
// | column | D                 | E                | F                   | G           | H       | I    |
// |--------|-------------------|------------------|---------------------|-------------|---------|------|
// | holds  | improving feature | degraded feature | inventive principle | explanation | example | idea |
//
// Each row carries continuous borders; in D to H equal values of adjacent rows
// form one merged block (its value in the top cell), I is never merged. The
// hidden names: qelTavrinVersion (this library's version), qelWorksheetType 7
// and qelTRIZCount, the rows saved. Outside a save the sheet is protected with
// the worksheet password alone.
//
// The procedures take the sheet they work on; m_Interface.h has the
// library's procedures on its kept sheet.
#pragma once

#include "qel/sheet/sheet.h"

#include <array>
#include <string>
#include <string_view>

namespace qelTRIZ3 {

// One saved choice of the TRIZ window.
struct TRIZSessionRow {
    std::string Contradiction;
    std::string ImprovingFeature;
    std::string DegradedFeature;
    std::string Principle;
    std::string Explanation;
    std::string Example;
    std::string Idea;
    friend bool operator==(const TRIZSessionRow&, const TRIZSessionRow&) = default;
};

namespace session {

inline constexpr long kTRIZSession = 7;
inline constexpr long kCaptionRow = 11;
inline constexpr long kFirstRow = 12;
inline constexpr long kFirstColumn = 4;      // D
inline constexpr long kLastMergedColumn = 8; // H
inline constexpr long kLastColumn = 9;       // I
inline constexpr const char* kContradictionBox = "tb_Contradiction";

// The kind in qelWorksheetType: 1 to 8, else 0 (also for a sheet without the
// name or without a sheet).
long WorksheetType(qelxl::Worksheet* ws) noexcept;
// qelTRIZCount; 0 when it cannot be read.
long Count(qelxl::Worksheet& ws) noexcept;
// Writes qelTRIZCount; failures are ignored.
void SetCount(qelxl::Worksheet& ws, long count) noexcept;
// The text of the contradiction box; empty when it cannot be read.
std::string Contradiction(qelxl::Worksheet& ws) noexcept;
// Writes the contradiction box; failures are ignored.
void SetContradiction(qelxl::Worksheet& ws, std::string_view text) noexcept;
// Whether `ws` is a session sheet that holds the row's own texts as a save
// leaves them: its contradiction in the box, and its idea, if any, in the last
// row saved. False when it cannot be read.
bool HoldsTexts(qelxl::Worksheet& ws, const TRIZSessionRow& row) noexcept;
// qelTavrinVersion, qelWorksheetType and, on a session sheet, qelTRIZCount 0.
void AddNames(qelxl::Worksheet& ws, long type);

// Appends the row when `ws` is a session sheet; returns the sheet the session
// continues on (a copy of `ws` when the user chose to start a new one because
// the contradiction changed). A repeat of the last row writes nothing. A
// failure ends the save with the warning "Cannot write information to the
// active TRIZ worksheet." and the sheet protected again.
qelxl::Worksheet& WriteRow(qelxl::Worksheet& ws, const TRIZSessionRow& row, std::string_view password);

} // namespace session

// Which of the six row columns D to I the options dialog shows.
struct SessionColumns {
    std::array<bool, 6> Shown{true, true, true, true, true, true};
    friend bool operator==(const SessionColumns&, const SessionColumns&) = default;
};
SessionColumns ReadSessionColumns(qelxl::Worksheet& ws);
// Hides the columns not shown and shows the others, with the sheet
// unprotected and screen updating off meanwhile; it ends protected with the
// password alone and screen updating on, also after a failure (which passes on).
void ApplySessionColumns(qelxl::Worksheet& ws, const SessionColumns& columns, std::string_view password);

} // namespace qelTRIZ3
