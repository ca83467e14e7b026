#include "qel/sheet/formulahost.h"

#include "engine.h"
#include "qel/error.h"
#include "qel/sheet/editrecord.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qelxl {

using namespace detail;

std::string MoveFormula(Workbook& book, std::string_view formula, long fromRow, long fromCol, long toRow,
                        long toCol) {
    Engine& e = book.GetEngine();
    CodePtr code = Compile(formula, fromRow, fromCol, e.pctx, false);
    // The compiled form holds offsets, so the same code read at the new cell is
    // the copy.
    CodePtr moved = MapRefs(code, toRow, toCol, toRow, toCol, [](const AbsRef& a) { return a; });
    return Unparse(*moved, toRow, toCol, e.pctx);
}

SheetObjects::FormulaMover FormulaMoverFor(Workbook& book) {
    return [&book](const std::string& f, long fr, long fc, long tr, long tc) {
        return MoveFormula(book, f, fr, fc, tr, tc);
    };
}

FormatGrid::RuleMover RuleMoverFor(Workbook& book) {
    return [&book](const FormatCondition& rule, long fr, long fc, long tr, long tc) {
        auto moved = std::make_shared<FormatCondition>(rule);
        try {
            for (std::string* f : {&moved->Formula1, &moved->Formula2})
                if (!f->empty() && (*f)[0] == '=') *f = MoveFormula(book, *f, fr, fc, tr, tc);
        } catch (const qel::Error&) {
            return std::shared_ptr<const FormatCondition>();
        }
        moved->OriginRow = tr;
        moved->OriginCol = tc;
        return std::shared_ptr<const FormatCondition>(std::move(moved));
    };
}

bool SheetFormulaHost::Date1904() const {
    return sheet_->Parent().Date1904();
}

qel::Variant SheetFormulaHost::Evaluate(std::string_view formula, long originRow, long originCol, long row,
                                        long col, const qel::Variant& candidate) {
    Workbook& book = sheet_->Parent();
    Engine& e = book.GetEngine();
    std::string here = MoveFormula(book, formula, originRow, originCol, row, col);
    Range cell = sheet_->Cells(row, col);
    if (cell.HasArray()) return book.Evaluate(here, *sheet_, row, col);
    // The candidate stands in the cell for the moment of the evaluation; its
    // own record puts the cell back as it was, and the moment is no write:
    // neither the workbook's revision nor the open edit's record sees it.
    EditRecord moment;
    const std::uint64_t writes = e.cellWrites;
    const auto putBack = [&] {
        const Recorded none(nullptr);
        moment.Undo();
        e.cellWrites = writes;
    };
    {
        const Recorded trial(&moment);
        e.SetConstant(*sheet_, row, col, candidate);
    }
    qel::Variant result;
    try {
        result = book.Evaluate(here, *sheet_, row, col);
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
    return result;
}

std::vector<qel::Variant> SheetFormulaHost::ListValues(std::string_view formula, long, long) {
    std::string ref(formula);
    if (!ref.empty() && ref[0] == '=') ref.erase(0, 1);
    Worksheet* ws = sheet_;
    size_t bang = ref.rfind('!');
    if (bang != std::string::npos) {
        ws = sheet_->Parent().Worksheets().Find(UnquotedSheetName(ref.substr(0, bang)));
        ref = ref.substr(bang + 1);
        if (!ws) return {};
    }
    std::vector<qel::Variant> out;
    try {
        for (const auto& r : ws->Range(ref).Values())
            for (const auto& v : r)
                out.push_back(v);
    } catch (const qel::Error&) {
        // Not a reference: an empty list refuses every entry.
    }
    return out;
}

} // namespace qelxl
