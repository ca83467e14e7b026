// The display options of the selection matrices, without a window: what the
// options dialogs show, read from the worksheet (which rows and columns are
// shown, the settings, the format of the first result cell), and the same
// applied to it in one bracket. The dialogs hold one of these as the values
// of their controls.
#pragma once

#include "qel/sheet/sheet.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qelTavrin3::m_Selection {

enum class NumberFormatChoice { None, General, Decimal, Scientific };

// How a result cell's format reads back: exactly "General" is General, else a
// capital "E" means Scientific, else Decimal.
NumberFormatChoice FormatChoice(std::string_view numberFormat);
// The format a choice writes with `decimals` places ("0.00", "0.00E+00",
// "General"); nothing for None.
std::optional<std::string> ChoiceFormat(NumberFormatChoice choice, long decimals);

struct PughOptions {
    bool autoNumber = true;
    bool importance = true; // column 8 shown
    bool better = true, same = true, worse = true;
    long decPlaces = 2; // 0 to 6
    NumberFormatChoice format = NumberFormatChoice::General;
    friend bool operator==(const PughOptions&, const PughOptions&) = default;
};

struct TOPSISOptions {
    bool autoNumber = true;
    bool autoCalculate = true;
    bool units = true, importance = true, goal = true, negIdeal = true, posIdeal = true;
    bool totalScore = true;
    long decPlaces = 2;
    NumberFormatChoice format = NumberFormatChoice::Decimal;
    friend bool operator==(const TOPSISOptions&, const TOPSISOptions&) = default;
};

struct QELOptions {
    bool autoNumber = true;
    bool autoCalculate = true;
    // LSL, Target, USL, Units, Importance, Score Method, Minimum, Maximum shown.
    std::array<bool, 8> columns{true, true, true, true, true, true, true, true};
    bool totalScore = true;
    bool scoreDetails = true; // the caption row and the detail block, all shown
    long decPlaces = 2;
    NumberFormatChoice format = NumberFormatChoice::Decimal;
    friend bool operator==(const QELOptions&, const QELOptions&) = default;
};

PughOptions ReadPughOptions(qelxl::Worksheet& ws);
TOPSISOptions ReadTOPSISOptions(qelxl::Worksheet& ws);
QELOptions ReadQELOptions(qelxl::Worksheet& ws);

// Each in the edit bracket of `ws`; errors go to the caller (the bracket is
// closed all the same). The Qel options recalculate the matrix after the
// bracket has closed when automatic calculation is on.
void ApplyPughOptions(qelxl::Worksheet& ws, const PughOptions& options);
void ApplyTOPSISOptions(qelxl::Worksheet& ws, const TOPSISOptions& options);
void ApplyQELOptions(qelxl::Worksheet& ws, const QELOptions& options);

} // namespace qelTavrin3::m_Selection
