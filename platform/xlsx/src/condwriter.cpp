// Conditional formats made here rather than read from a file: one
// <conditionalFormatting> element a rule, over the areas the sheet's edits
// moved it to, with a differential format (<dxf>) for what it shows. Those a
// file brought go back as the file wrote them (sheetwriter.cpp).
#include "colors.h"
#include "kept.h"
#include "package.h"
#include "refs.h"
#include "writer.h"
#include "xmlwriter.h"

#include "qel/error.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/sheetobjects.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace qel::xlsx::detail {

using namespace qelxl;

namespace {

const char* OperatorName(long op) {
    static constexpr const char* kNames[] = {
        "between",  "notBetween",         "equal",          "notEqual", "greaterThan",
        "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};
    return op >= xlBetween && op <= xlLessEqual ? kNames[op - xlBetween] : "between";
}

const char* PointName(FormatCondition::ScalePoint::Kind k) {
    switch (k) {
    case FormatCondition::ScalePoint::Lowest:
        return "min";
    case FormatCondition::ScalePoint::Highest:
        return "max";
    case FormatCondition::ScalePoint::Number:
        return "num";
    case FormatCondition::ScalePoint::Percent:
        return "percent";
    case FormatCondition::ScalePoint::Percentile:
        return "percentile";
    }
    return "num";
}

} // namespace

std::string FileFormula(Workbook& book, const std::string& text, long fromRow, long fromCol, long toRow,
                        long toCol) {
    if (text.empty() || text[0] != '=') {
        double d = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return text;
        std::string quoted = "\"";
        for (char c : text)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    }
    std::string moved =
        fromRow == toRow && fromCol == toCol ? text : MoveFormula(book, text, fromRow, fromCol, toRow, toCol);
    return FormulaForFile(std::string_view(moved).substr(moved.empty() || moved[0] != '=' ? 0 : 1));
}

namespace {

// The <dxf> of what a rule shows, or "" when it shows nothing of its own.
std::string Dxf(const FormatCondition& r) {
    if (!r.FontColor && !r.FillColor && !r.Bold && !r.Italic) return {};
    StringSink s;
    {
        XmlWriter w(s);
        w.Start("dxf");
        if (r.Bold || r.Italic || r.FontColor) {
            w.Start("font");
            if (r.Bold) w.Start("b"), w.Attr("val", *r.Bold), w.End();
            if (r.Italic) w.Start("i"), w.Attr("val", *r.Italic), w.End();
            if (r.FontColor) w.Start("color"), w.Attr("rgb", ArgbText(*r.FontColor)), w.End();
            w.End();
        }
        // A differential format's solid fill names its colour as the background.
        if (r.FillColor) {
            w.Start("fill");
            w.Start("patternFill");
            w.Attr("patternType", "solid");
            w.Start("bgColor");
            w.Attr("rgb", ArgbText(*r.FillColor));
            w.End();
            w.End();
            w.End();
        }
        w.End();
        w.Flush();
    }
    return s.text;
}

} // namespace

std::set<long> KeptPriorities(Worksheet& ws) {
    std::set<long> priorities;
    if (const KeptSheet* k = KeptSheet::Of(ws))
        for (const auto& c : k->conditions)
            for (const auto& rule : c->rules)
                priorities.insert(rule->Priority);
    return priorities;
}

long DxfId(WriteContext& ctx, const std::string& dxf) {
    auto at = std::find(ctx.dxfs.begin(), ctx.dxfs.end(), dxf);
    if (at == ctx.dxfs.end()) at = ctx.dxfs.insert(ctx.dxfs.end(), dxf);
    return ctx.keptDxfs + static_cast<long>(at - ctx.dxfs.begin());
}

std::string NewConditions(WriteContext& ctx, Worksheet& ws, std::set<long>& priorities) {
    // The rules made here with their areas, in the order they were added: a
    // rule and its copies, each written for its own cells, read alike from
    // the first.
    struct Made {
        const FormatCondition* rule;
        const FormatCondition* added;
        std::vector<Area> areas;
        long originRow, originCol;
    };
    std::vector<Made> made;
    // A piece of a rule that cells shifted across part of its area moved
    // apart may not read as the rest: such a piece is written apart. A rule
    // the engine cannot read goes with its format, as it was written.
    const FormatGrid::RuleMover move = RuleMoverFor(ctx.book);
    auto readsAs = [&](const Made& m, const FormatGrid::PlacedCondition& p) {
        if (p.rule == m.rule && p.originRow == m.originRow && p.originCol == m.originCol) return true;
        const auto read = move(*p.rule, p.originRow, p.originCol, m.originRow, m.originCol);
        const auto own = read ? move(*m.rule, m.originRow, m.originCol, m.originRow, m.originCol) : nullptr;
        return !own || (read->Formula1 == own->Formula1 && read->Formula2 == own->Formula2);
    };
    for (const FormatGrid::PlacedCondition& p : ws.Objects().Formats.FormatConditions()) {
        // What a file brought goes back as it wrote it (keptwriter.cpp).
        if (p.source || p.rule->Type == FormatCondition::Other) continue;
        auto it = std::find_if(made.begin(), made.end(),
                               [&](const Made& m) { return m.added == p.added && readsAs(m, p); });
        if (it == made.end()) it = made.insert(made.end(), Made{p.rule, p.added, {}, p.originRow, p.originCol});
        it->areas.push_back(p.area);
    }
    // Priorities are unique in the file: a rule keeps its own when no other
    // holds it, else it comes after all of them, in its order among the rest.
    std::stable_sort(made.begin(), made.end(),
                     [](const Made& a, const Made& b) { return a.rule->Priority < b.rule->Priority; });
    StringSink s;
    XmlWriter w(s);
    for (const Made& m : made) {
        const FormatCondition& r = *m.rule;
        long priority = r.Priority;
        if (priority < 1 || priorities.count(priority))
            priority = priorities.empty() ? 1 : *priorities.rbegin() + 1;
        priorities.insert(priority);
        const Area& first = m.areas.front();
        std::vector<std::string> formulas;
        // A comparison takes a second formula only between two bounds.
        const bool two =
            r.Type == FormatCondition::CellValue && (r.Operator == xlBetween || r.Operator == xlNotBetween);
        try {
            if (r.Type != FormatCondition::ColorScale)
                formulas.push_back(
                    FileFormula(ctx.book, r.Formula1, m.originRow, m.originCol, first.row1, first.col1));
            if (two)
                formulas.push_back(
                    FileFormula(ctx.book, r.Formula2, m.originRow, m.originCol, first.row1, first.col1));
        } catch (const qel::Error&) {
            ctx.warnings.push_back("The save left out the conditional format on " + ws.GetName() + "!" +
                                   AreasRef(m.areas) + ": its formulas could not be written for its cells.");
            continue;
        }
        w.Start("conditionalFormatting");
        w.Attr("sqref", AreasRef(m.areas));
        w.Start("cfRule");
        w.Attr("type", r.Type == FormatCondition::CellValue    ? "cellIs"
                       : r.Type == FormatCondition::Expression ? "expression"
                                                               : "colorScale");
        if (std::string dxf = Dxf(r); !dxf.empty() && r.Type != FormatCondition::ColorScale)
            w.Attr("dxfId", DxfId(ctx, dxf));
        w.Attr("priority", priority);
        if (r.StopIfTrue) w.Attr("stopIfTrue", true);
        if (r.Type == FormatCondition::CellValue) w.Attr("operator", OperatorName(r.Operator));
        for (const std::string& f : formulas)
            w.Leaf("formula", f);
        if (r.Type == FormatCondition::ColorScale) {
            w.Start("colorScale");
            for (const FormatCondition::ScalePoint& p : r.Scale) {
                w.Start("cfvo");
                w.Attr("type", PointName(p.Type));
                if (p.Type != FormatCondition::ScalePoint::Lowest &&
                    p.Type != FormatCondition::ScalePoint::Highest)
                    w.Attr("val", p.Value);
                w.End();
            }
            for (const FormatCondition::ScalePoint& p : r.Scale) {
                w.Start("color");
                w.Attr("rgb", ArgbText(p.Color));
                w.End();
            }
            w.End();
        }
        w.End();
        w.End();
    }
    w.Flush();
    return s.text;
}

long CountDxfs(const std::string& kept) {
    pugi::xml_document doc;
    if (kept.empty() || !doc.load_buffer(kept.data(), kept.size())) return 0;
    long n = 0;
    for (pugi::xml_node d : doc.document_element().children())
        n += d.type() == pugi::node_element && Local(d) == "dxf";
    return n;
}

std::string DxfsElement(const std::string& kept, const std::vector<std::string>& added) {
    if (added.empty()) return kept;
    std::string inner;
    pugi::xml_document doc;
    if (!kept.empty() && doc.load_buffer(kept.data(), kept.size()))
        for (pugi::xml_node d : doc.document_element().children())
            if (d.type() == pugi::node_element && Local(d) == "dxf") inner += NodeXml(d);
    for (const std::string& d : added)
        inner += d;
    return "<dxfs count=\"" + std::to_string(CountDxfs(kept) + static_cast<long>(added.size())) + "\">" +
           inner + "</dxfs>";
}

} // namespace qel::xlsx::detail
