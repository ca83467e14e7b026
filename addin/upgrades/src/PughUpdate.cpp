// Pugh matrices of release 2.x, rebuilt in a new workbook: the old matrix
// marked each column an option or the datum and rated with three symbols of
// its own; the current one keeps the datum apart and rates "B", "S", "W".
#include "qelTavrin3/m_Update.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/SelectionLayout.h"
#include "qelTavrin3/State.h"

#include "internal.h"
#include "upgrade_internal.h"

#include <array>
#include <optional>
#include <vector>

namespace qelTavrin3::m_Update {

using namespace detail;
using m_Selection::PughLayout;

namespace {

constexpr std::array<long, 3> kPughColumns = {3, 4, PughLayout::kImportanceColumn};
constexpr std::array<const char*, 3> kRatings = {"B", "S", "W"};
constexpr long kRoleRow = 6;

struct OldPugh {
    TitleBlock titles;
    std::string name, datum;
    long n = 0;
    std::array<std::string, 3> symbols;
    std::vector<std::array<std::string, 3>> criteria;
    std::vector<std::array<std::string, 2>> options;
    std::vector<std::vector<std::optional<std::size_t>>> ratings; // by option, then criterion
};

// Reads the old matrix; surplus "Datum" columns are relabelled "Option" on
// the old sheet, the one write a rebuild makes there.
OldPugh ReadOldPugh(qelxl::Worksheet& ws) {
    OldPugh old;
    old.n = Count(ws, 1, 1);
    const long m = Count(ws, 2, 1);
    old.titles = ReadTitleBlock(ws);
    old.name = ws.GetName();
    for (std::size_t k = 0; k < 3; ++k)
        old.symbols[k] = Text(ws, static_cast<long>(5 + k), 3);
    for (long i = 1; i <= old.n; ++i)
        old.criteria.push_back({Text(ws, i + 8, kPughColumns[0]), Text(ws, i + 8, kPughColumns[1]),
                                Text(ws, i + 8, kPughColumns[2])});
    for (long j = 1; j <= m; ++j) {
        const long c = j + 8;
        const std::string role = Text(ws, kRoleRow, c);
        if (role == "Datum" && old.datum.empty()) {
            old.datum = Text(ws, 8, c);
            continue;
        }
        if (role == "Datum")
            ws.Cells(kRoleRow, c).SetValue("Option");
        else if (role != "Option")
            continue;
        old.options.push_back({Text(ws, 7, c), Text(ws, 8, c)});
    }
    // A matrix without options has nothing to rebuild: stop before anything is made.
    AtLeastOne(static_cast<long>(old.options.size()));
    for (long j = 1; j <= m; ++j) {
        const long c = j + 8;
        if (Text(ws, kRoleRow, c) != "Option") continue;
        std::vector<std::optional<std::size_t>>& column = old.ratings.emplace_back();
        for (long i = 1; i <= old.n; ++i)
            column.push_back(SymbolIndex(Text(ws, i + 8, c), old.symbols));
    }
    return old;
}

} // namespace

void UpdatePughWorksheet() {
    Guarded("UpdatePughWorksheet", [] {
        const OldPugh old = ReadOldPugh(qelTavrin3::detail::Sheet());
        const long options = static_cast<long>(old.options.size());
        if (!CreateInNewWorkbook(qelPugh, old.name)) return;
        m_Interface::AddRowToWorksheet(old.n - 1);
        m_Interface::AddColumnToWorksheet(options - 1);
        SetScreenUpdating(false);
        qelxl::Worksheet& ws = qelTavrin3::detail::Sheet();
        const PughLayout l{{old.n, options}};
        WriteTitleBlock(ws, old.titles);
        for (long i = 1; i <= old.n; ++i)
            for (std::size_t k = 0; k < kPughColumns.size(); ++k)
                ws.Cells(l.CriterionRow(i), kPughColumns[k])
                    .SetValue(old.criteria[static_cast<std::size_t>(i - 1)][k]);
        for (long k = 1; k <= options; ++k) {
            ws.Cells(PughLayout::kOptionNumberRow, l.OptionColumn(k))
                .SetValue(old.options[static_cast<std::size_t>(k - 1)][0]);
            ws.Cells(PughLayout::kOptionNameRow, l.OptionColumn(k))
                .SetValue(old.options[static_cast<std::size_t>(k - 1)][1]);
        }
        ws.Cells(PughLayout::kOptionNameRow, PughLayout::kDatumColumn).SetValue(old.datum);
        for (long k = 1; k <= options; ++k)
            for (long i = 1; i <= old.n; ++i)
                if (std::optional<std::size_t> code =
                        old.ratings[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(i - 1)])
                    ws.Cells(l.CriterionRow(i), l.OptionColumn(k)).SetValue(kRatings[*code]);
        SetScreenUpdating(true);
    });
}

} // namespace qelTavrin3::m_Update
