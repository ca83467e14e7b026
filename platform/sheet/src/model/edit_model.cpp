// What follows an edit above the engine: every formula text the workbook
// holds outside the cells' compiled formulas (the sheets' objects, the
// workbook's edit followers, formulas kept as written), in one walk for
// every edit, and the sheets' formats and drawing objects. What changed is counted
// where it was written (Workbook::Revision).
#include "model/model.h"

#include "qel/sheet/editrecord.h"

#include <string>
#include <vector>

namespace qelxl {

using namespace detail;

void FollowEverywhere(Workbook& book, const FormulaEdit& e) {
    KeepWorkbookParts(book);
    // What deleted lines take of tables, while the tables stand as before.
    const std::vector<TableCut> cuts = e.kind == FormulaEdit::Lines && e.lines.count < 0
                                           ? TableCutsBy(const_cast<Worksheet&>(*e.sheet), e.lines)
                                           : std::vector<TableCut>{};
    Worksheets& sheets = book.Worksheets();
    for (long i = 1; i <= sheets.Count(); ++i)
        sheets.Item(i).Objects().Follow(e);
    // A copy: a follower may leave the list as it follows (its sheet goes).
    const std::vector<EditFollower*> followers = book.GetEngine().followers;
    for (EditFollower* fo : followers)
        fo->Follow(e);
    if (e.kind != FormulaEdit::Lines)
        FollowHeldFormulas(book, e);
    else if (!cuts.empty()) {
        RewriteHeldFormulas(FormulasBrokenBy(book, *e.sheet, cuts), true);
        BreakCalculatedColumns(book, cuts);
    } else {
        FillCalculatedColumns(const_cast<Worksheet&>(*e.sheet), e.lines);
    }
}

namespace {

class WorkbookEditModel final : public EditModel {
public:
    explicit WorkbookEditModel(Workbook& book) : book_(book) {}

    bool SplitsMerge(Worksheet& ws, const StructuralEdit& e) override {
        return ws.Objects().Formats.EditSplitsMerge(e);
    }
    std::string Refusal(Worksheet& ws, const StructuralEdit& e) override {
        for (const auto& anchor : ws.Objects().Anchors)
            if (std::string why = AnchorRefusal(*anchor, e); !why.empty()) return why;
        return {};
    }
    double LineStart(Worksheet& ws, bool rows, long line) override { return qelxl::LineStart(ws, rows, line); }
    void FollowLines(Worksheet& ws, bool rows, double start, double delta, long first, long count) override {
        ws.Objects().FollowLines(rows, start, delta, first, count);
    }
    void FollowEdit(const StructuralEdit& e) override {
        FollowEverywhere(book_, FormulaEdit::Of(e));
    }
    void FollowSheetDeleted(Worksheet& ws) override { FollowEverywhere(book_, FormulaEdit::Deleted(ws)); }
    void CopyObjects(Worksheet& src, const Area& from, Worksheet& dst, const std::vector<Area>& to) override {
        dst.Objects().CopyCells(src.Objects(), from, to, FormulaMoverFor(dst.Parent()));
    }
    void MoveObjects(Worksheet& src, const Area& from, Worksheet& dst, long row, long col) override {
        const Area to{row, col, row + from.Rows() - 1, col + from.Columns() - 1};
        CopyObjects(src, from, dst, {to});
        SheetObjects& left = src.Objects();
        for (const Area& a : &src == &dst ? Subtract(from, to) : std::vector<Area>{from}) {
            left.Formats.ClearFormats(a);
            left.Formats.UnMerge(a);
            left.Formats.ClearConditions(a, RuleMoverFor(src.Parent()));
            left.Comments.Clear(a);
            left.Hyperlinks.Delete(a);
            left.Validation.Delete(a);
        }
    }
    void NameCopied(const NameRec& from, int to) override {
        book_.GetEngine().names[to].obj->SetVisible(from.obj->Visible());
    }

private:
    Workbook& book_;
};

} // namespace

std::unique_ptr<EditModel> WorkbookEdits(Workbook& book) {
    return std::make_unique<WorkbookEditModel>(book);
}

} // namespace qelxl
