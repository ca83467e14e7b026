// Two workbooks compared item by item, one line for each difference.
#include "books.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>

namespace xlsxtest {

using namespace qelxl;

namespace {

// A value as text, errors included.
std::string Text(const Variant& v) {
    // The tests run from the special kinds to the plain number, so AsDouble is reached only by a
    // value that is no error, text, empty or Boolean. Strings keep their quotes so that the text
    // TRUE differs from the Boolean and the text 12 from the number; CompareSheet relies on this
    // when it joins a formula's value into one string.
    if (v.IsError()) return qel::CellErrorText(v.AsError());
    if (v.IsString()) return "\"" + v.AsString() + "\"";
    if (v.IsEmpty()) return "(empty)";
    if (v.IsBool()) return v.AsBool() ? "TRUE" : "FALSE";
    std::ostringstream s;
    // 17 significant digits tell any two different doubles apart. With the stream's default of 6,
    // 0.1234567 and 0.1234568 would both print as 0.123457 and count as equal wherever the text
    // itself is compared.
    s.precision(17);
    s << v.AsDouble();
    return s.str();
}

// Collects a line for a failed check and nothing for a passed one, so an empty list means that the
// checks made found both sides equal. The list is open to the compare functions, which add their
// own lines where a difference isn't a plain pair of values.
class Diff {
public:
    std::vector<std::string> lines;
    // Both sides must have the same type T, which is why callers build vectors or cast to
    // std::string first. Only operator== is asked of T, so types without a text form can be
    // checked too. Counts of 2 and 3 under the label "sheet count" give "sheet count: 2 / 3". A
    // floating-point NaN equals nothing, so it is reported even when both sides hold it.
    template <class T> void Check(const std::string& what, const T& a, const T& b) {
        if (!(a == b)) {
            std::ostringstream s;
            s << what << ": " << Show(a) << " / " << Show(b);
            lines.push_back(s.str());
        }
    }

private:
    static std::string Show(const std::string& s) { return "\"" + s + "\""; }
    static std::string Show(const Variant& v) { return Text(v); }
    static std::string Show(const Area& a) {
        return ColumnLetters(a.col1) + std::to_string(a.row1) + ":" + ColumnLetters(a.col2) +
               std::to_string(a.row2);
    }
    // A space follows each element, the last included: 1 and 2 show as [1 2 ]. Flags show as 1 and
    // 0 in the order the caller listed them, which is how a line tells which one differs.
    template <class T> static std::string Show(const std::vector<T>& v) {
        std::string s = "[";
        for (const T& x : v)
            s += Show(x) + " ";
        return s + "]";
    }
    template <class T> static std::string Show(const T& v) {
        // The choice is made at compile time, so a type without a stream operator never meets the
        // insertion below. Such a type, BorderFormat for one, shows as (differs) on both sides,
        // and the label alone tells where.
        if constexpr (std::is_arithmetic_v<T>) {
            std::ostringstream s;
            s.precision(17);
            s << v;
            return s.str();
        } else {
            return "(differs)";
        }
    }
};

// Shared by shapes and the boxes of notes; "at" is the owner's label, put before each line. Text,
// margins and alignments are compared whole, fonts character by character, so a run that starts
// one character later is found.
void CompareFrame(Diff& d, const std::string& at, const TextFrame& a, const TextFrame& b) {
    d.Check(at + " text", a.Text, b.Text);
    d.Check(at + " margins", std::vector<float>{a.MarginLeft, a.MarginTop, a.MarginRight, a.MarginBottom},
            std::vector<float>{b.MarginLeft, b.MarginTop, b.MarginRight, b.MarginBottom});
    d.Check(at + " alignment", std::vector<long>{a.HorizontalAlignment, a.VerticalAlignment, a.Orientation},
            std::vector<long>{b.HorizontalAlignment, b.VerticalAlignment, b.Orientation});
    // FontAt counts characters from 1. The loop stops at the first difference, since one changed
    // run would otherwise give a line for each of its characters. Texts of different length
    // already have a line from the text check above.
    for (size_t i = 1; i <= a.Text->size(); ++i)
        if (!(a.FontAt(static_cast<long>(i)) == b.FontAt(static_cast<long>(i)))) {
            d.lines.push_back(at + " font of character " + std::to_string(i) + " differs");
            break;
        }
}

void CompareShape(Diff& d, const std::string& at, const Shape& a, const Shape& b) {
    d.Check(at + " name", a.Name(), b.Name());
    d.Check(at + " type", std::vector<long>{a.Type(), a.AutoShapeType()},
            std::vector<long>{b.Type(), b.AutoShapeType()});
    d.Check(at + " place", std::vector<float>{a.Left, a.Top, a.Width, a.Height},
            std::vector<float>{b.Left, b.Top, b.Width, b.Height});
    d.Check(at + " flips", std::vector<bool>{a.HorizontalFlip, a.VerticalFlip},
            std::vector<bool>{b.HorizontalFlip, b.VerticalFlip});
    d.Check(at + " visible", a.Visible, b.Visible);
    d.Check(at + " fill",
            std::vector<double>{double(a.Fill.Visible), double(a.Fill.ForeColor.RGB),
                                double(a.Fill.ForeColor.SchemeColor), a.Fill.Transparency},
            std::vector<double>{double(b.Fill.Visible), double(b.Fill.ForeColor.RGB),
                                double(b.Fill.ForeColor.SchemeColor), b.Fill.Transparency});
    d.Check(at + " line",
            std::vector<double>{double(a.Line.Visible), a.Line.Weight, double(a.Line.ForeColor.RGB),
                                double(a.Line.DashStyle)},
            std::vector<double>{double(b.Line.Visible), b.Line.Weight, double(b.Line.ForeColor.RGB),
                                double(b.Line.DashStyle)});
    d.Check(at + " shadow", a.Shadow.Visible, b.Shadow.Visible);
    d.Check(at + " click macro", a.OnAction, b.OnAction);
    d.Check(at + " locks", std::vector<bool>{a.Locked, a.LockText}, std::vector<bool>{b.Locked, b.LockText});
    d.Check(at + " adjustments", a.Adjustments, b.Adjustments);
    d.Check(at + " picture", a.PictureData(), b.PictureData());
    // Lines and pictures are compared without a text frame; the other kinds of shape end here with
    // their text, margins and fonts.
    if (a.Type() != msoLine && a.Type() != msoPicture) CompareFrame(d, at, a.TextFrame, b.TextFrame);
}

void CompareChart(Diff& d, const std::string& at, ChartObject& a, ChartObject& b) {
    d.Check(at + " name", a.Name, b.Name);
    d.Check(at + " place", std::vector<double>{a.Left, a.Top, a.Width, a.Height},
            std::vector<double>{b.Left, b.Top, b.Width, b.Height});
    d.Check(at + " flags", std::vector<bool>{a.Visible, a.Locked, a.ProtectChartObject},
            std::vector<bool>{b.Visible, b.Locked, b.ProtectChartObject});
    Chart& x = a.Chart();
    Chart& y = b.Chart();
    d.Check(at + " type", x.ChartType, y.ChartType);
    d.Check(at + " legend and title", std::vector<bool>{x.HasLegend, x.HasTitle},
            std::vector<bool>{y.HasLegend, y.HasTitle});
    d.Check(at + " title", x.ChartTitle, y.ChartTitle);
    d.Check(at + " protection", std::vector<bool>{x.ProtectData, x.ProtectFormatting, x.ProtectSelection},
            std::vector<bool>{y.ProtectData, y.ProtectFormatting, y.ProtectSelection});
    d.Check(at + " empty cells plotted as", x.DisplayBlanksAs, y.DisplayBlanksAs);
    d.Check(at + " series count", x.SeriesCount(), y.SeriesCount());
    // Series are paired by position and only as far as both charts have them. With 3 and 2 series
    // the count check gives a line and series 1 and 2 are still compared, so neither chart is
    // asked for a number beyond its count.
    for (long i = 1; i <= std::min(x.SeriesCount(), y.SeriesCount()); ++i) {
        Series& s = x.SeriesCollection(i);
        Series& t = y.SeriesCollection(i);
        std::string ss = at + " series " + std::to_string(i);
        d.Check(ss + " formula", s.Formula(), t.Formula());
        d.Check(ss + " fill", s.Interior, t.Interior);
        d.Check(ss + " border", s.Border, t.Border);
        d.Check(ss + " markers",
                std::vector<long>{s.MarkerStyle, s.MarkerSize, s.MarkerBackgroundColorIndex,
                                  s.MarkerForegroundColorIndex},
                std::vector<long>{t.MarkerStyle, t.MarkerSize, t.MarkerBackgroundColorIndex,
                                  t.MarkerForegroundColorIndex});
        d.Check(ss + " marker colours", std::vector<long>{s.MarkerBackgroundColor, s.MarkerForegroundColor},
                std::vector<long>{t.MarkerBackgroundColor, t.MarkerForegroundColor});
        d.Check(ss + " smooth", s.Smooth, t.Smooth);
        d.Check(ss + " shadow", s.Shadow, t.Shadow);
        d.Check(ss + " plot order", s.PlotOrder(), t.PlotOrder());
    }
    const ChartGroup& g = x.ChartGroups(1);
    const ChartGroup& h = y.ChartGroups(1);
    d.Check(at + " group", std::vector<long>{g.GapWidth, g.Overlap, g.HasSeriesLines},
            std::vector<long>{h.GapWidth, h.Overlap, h.HasSeriesLines});
    for (long type : {xlCategory, xlValue}) {
        const Axis& p = x.Axes(type);
        const Axis& q = y.Axes(type);
        std::string as = at + (type == xlCategory ? " category axis" : " value axis");
        d.Check(as + " deleted", p.Deleted, q.Deleted);
        d.Check(as + " reversed", p.ReversePlotOrder, q.ReversePlotOrder);
        d.Check(as + " gridlines", std::vector<bool>{p.HasMajorGridlines, p.HasMinorGridlines},
                std::vector<bool>{q.HasMajorGridlines, q.HasMinorGridlines});
        // Compares one limit or unit of the axis. Under automatic scaling the stored number is
        // replaced by 0, so automatic with 60 left in the field equals automatic with 50. The flag
        // stays in the pair, so automatic still differs from a fixed 0: [1 0 ] against [0 0 ].
        auto scale = [&](const char* what, bool pAuto, double pValue, bool qAuto, double qValue) {
            d.Check(as + what, std::vector<double>{double(pAuto), pAuto ? 0 : pValue},
                    std::vector<double>{double(qAuto), qAuto ? 0 : qValue});
        };
        scale(" minimum", p.MinimumScaleIsAuto, p.MinimumScale, q.MinimumScaleIsAuto, q.MinimumScale);
        scale(" maximum", p.MaximumScaleIsAuto, p.MaximumScale, q.MaximumScaleIsAuto, q.MaximumScale);
        scale(" major unit", p.MajorUnitIsAuto, p.MajorUnit, q.MajorUnitIsAuto, q.MajorUnit);
        scale(" minor unit", p.MinorUnitIsAuto, p.MinorUnit, q.MinorUnitIsAuto, q.MinorUnit);
        d.Check(as + " title", std::vector<std::string>{p.HasTitle ? "1" : "0", p.AxisTitle},
                std::vector<std::string>{q.HasTitle ? "1" : "0", q.AxisTitle});
    }
    // The inner plot area is compared with a tolerance, unlike the exact checks above: a
    // difference of 1e-12 passes, one of 0.001 doesn't. The four numbers share one line, which
    // gives no values.
    auto near = [](double u, double v) { return std::fabs(u - v) < 1e-9; };
    if (!near(x.PlotArea.InsideLeft(), y.PlotArea.InsideLeft()) ||
        !near(x.PlotArea.InsideTop(), y.PlotArea.InsideTop()) ||
        !near(x.PlotArea.InsideWidth(), y.PlotArea.InsideWidth()) ||
        !near(x.PlotArea.InsideHeight(), y.PlotArea.InsideHeight()))
        d.lines.push_back(at + " plot area inside differs");
    // The colour of a frame without fill is nothing to see.
    auto fill = [](const InteriorFormat& in) {
        // The pattern stays in the pair, so a missing fill still differs from a white one; only
        // two missing fills with different left-over colours become equal.
        return std::vector<long>{in.Pattern, in.Pattern == xlNone ? 0 : in.Color};
    };
    d.Check(at + " plot area format", fill(x.PlotArea.Interior), fill(y.PlotArea.Interior));
    d.Check(at + " chart area border", x.ChartArea.Border, y.ChartArea.Border);
    d.Check(at + " chart area fill", fill(x.ChartArea.Interior), fill(y.ChartArea.Interior));
    d.Check(at + " plot area border", x.PlotArea.Border, y.PlotArea.Border);
    d.Check(at + " font scaling", x.ChartArea.AutoScaleFont, y.ChartArea.AutoScaleFont);
}

// The two sheets arrive paired by position, so the first one's name serves as label and a renamed
// sheet gives its own line. After the sheet's own properties come the cells, then the formats of
// the positions gathered from them, then rows and columns, areas and objects. Lists are paired by
// position, after a line for unequal lengths.
void CompareSheet(Diff& d, Worksheet& a, Worksheet& b) {
    std::string at = a.GetName();
    d.Check(at + " name", a.GetName(), b.GetName());
    d.Check(at + " visible", a.Visible(), b.Visible());
    d.Check(at + " code name", a.CodeName(), b.CodeName());
    d.Check(at + " code module", a.CodeModule(), b.CodeModule());
    d.Check(at + " protection", std::vector<bool>{a.ProtectContents(), a.ProtectDrawingObjects()},
            std::vector<bool>{b.ProtectContents(), b.ProtectDrawingObjects()});
    // A sheet without a tab colour counts as -1, so it differs from one with a black tab, whose
    // colour is 0.
    d.Check(at + " tab colour", a.TabColor().value_or(-1), b.TabColor().value_or(-1));
    d.Check(at + " standard sizes", std::vector<double>{a.StandardWidth(), a.StandardHeight()},
            std::vector<double>{b.StandardWidth(), b.StandardHeight()});
    // Cells: values, formulas, formats, locks over both sheets' cells.
    std::map<std::pair<long, long>, std::string> cells[2];
    std::set<std::pair<long, long>> lockedOnly;
    Worksheet* sheets[2] = {&a, &b};
    // Each pass turns one sheet's cells into strings keyed by row and column. The map keeps them
    // sorted, so differences come out row by row whatever the order in which the cells are
    // visited.
    for (int k = 0; k < 2; ++k) {
        Worksheet& ws = *sheets[k];
        ForEachStoredCell(ws, [&](const StoredCell& c) {
            // A cell holding only a Locked flag of its own is compared by the
            // lock in force, as the file keeps it.
            if (c.kind == StoredCell::Empty) {
                // Kept out of the cell texts, since a lone flag on one side would otherwise read
                // as a missing cell. The position still has its format and lock compared below.
                lockedOnly.insert({c.row, c.col});
                return;
            }
            std::ostringstream s;
            s.precision(17);
            // The kind leads the string, so the number 5 and the text 5 can't come out the same.
            s << c.kind << "|";
            if (c.kind == StoredCell::Text) {
                s << c.text;
                // Text without runs ends here, so plain text differs from the same text with runs.
                // Each run adds its start and font; bold without italic, for example, adds 10.
                if (c.runs)
                    for (const TextRun& r : *c.runs)
                        s << "|run " << r.start << " " << r.font.Name << " " << r.font.Size << " "
                          << r.font.Bold << r.font.Italic << " " << r.font.Color << r.font.AutomaticColor;
            } else if (c.kind == StoredCell::Formula) {
                // The result counts as well as the formula: one that comes back with the same text
                // but another value, or an error in place of a number, is a difference.
                StoredFormula f = FormulaAt(ws, c.row, c.col);
                s << f.text << "|" << f.array << "|" << Text(f.value);
            } else
                s << c.number;
            cells[k][{c.row, c.col}] = s.str();
        });
    }
    // Formats as the cells show them, wherever either sheet keeps one.
    std::set<std::pair<long, long>> formatted;
    for (int k = 0; k < 2; ++k)
        for (const auto& [rc, v] : cells[k]) {
            formatted.insert(rc);
            const auto& other = cells[1 - k];
            std::string ref = at + "!" + ColumnLetters(rc.second) + std::to_string(rc.first);
            auto it = other.find(rc);
            // The first pass holds each cell of the first sheet against its partner or (none). The
            // second pass only adds cells the first sheet lacks, so a cell present in both with
            // different content gives one line, not two.
            if (k == 0)
                d.Check(ref, v, it == other.end() ? std::string("(none)") : it->second);
            else if (it == other.end())
                d.lines.push_back(ref + " only in the second");
        }
    for (int k = 0; k < 2; ++k)
        for (const auto& [rc, f] : sheets[k]->Objects().Formats.OwnCells())
            formatted.insert(rc);
    formatted.insert(lockedOnly.begin(), lockedOnly.end());
    for (const auto& rc : formatted) {
        std::string ref = at + "!" + ColumnLetters(rc.second) + std::to_string(rc.first);
        const CellFormat& fa = a.Objects().Formats.At(rc.first, rc.second);
        const CellFormat& fb = b.Objects().Formats.At(rc.first, rc.second);
        if (!(fa == fb)) {
            // The whole formats decide whether there is a line; the parts below only say where. If
            // the formats differ in something not named here, the line ends after "format:".
            std::string what;
            if (fa.NumberFormat != fb.NumberFormat)
                what += " number format \"" + fa.NumberFormat + "\"/\"" + fb.NumberFormat + "\"";
            if (!(fa.Font == fb.Font)) what += " font";
            if (!(fa.Interior == fb.Interior)) what += " fill";
            if (fa.Borders != fb.Borders) what += " borders";
            if (fa.HorizontalAlignment != fb.HorizontalAlignment ||
                fa.VerticalAlignment != fb.VerticalAlignment || fa.Orientation != fb.Orientation ||
                fa.IndentLevel != fb.IndentLevel || fa.WrapText != fb.WrapText ||
                fa.ShrinkToFit != fb.ShrinkToFit)
                what += " alignment";
            if (fa.FormulaHidden != fb.FormulaHidden) what += " hidden formula";
            d.lines.push_back(ref + " format:" + what);
        }
        // Stands outside the format check, so a changed lock is reported also where the formats
        // are equal.
        d.Check(ref + " locked", IsCellLocked(a, rc.first, rc.second), IsCellLocked(b, rc.first, rc.second));
    }
    for (bool rows : {true, false}) {
        // Rows or columns are paired by place in the list, not by number. With rows 2 and 5
        // against row 5 alone, the first pair is 2 and 5; the index is part of the compared
        // vector, so the shift shows as a difference.
        auto la = LinesWithAttributes(a, rows), lb = LinesWithAttributes(b, rows);
        d.Check(at + (rows ? " rows" : " columns") + " with attributes", la.size(), lb.size());
        for (size_t i = 0; i < std::min(la.size(), lb.size()); ++i)
            d.Check(at + (rows ? " row " : " column ") + std::to_string(la[i].index),
                    std::vector<double>{double(la[i].index), la[i].size, double(la[i].hidden),
                                        double(la[i].lock), double(la[i].outline), double(la[i].collapsed)},
                    std::vector<double>{double(lb[i].index), lb[i].size, double(lb[i].hidden),
                                        double(lb[i].lock), double(lb[i].outline), double(lb[i].collapsed)});
    }
    d.Check(at + " row formats", a.Objects().Formats.RowFormats() == b.Objects().Formats.RowFormats(), true);
    d.Check(at + " column formats",
            a.Objects().Formats.ColumnFormats() == b.Objects().Formats.ColumnFormats(), true);
    d.Check(at + " merged areas", a.Objects().Formats.MergedAreas(), b.Objects().Formats.MergedAreas());
    auto& va = a.Objects().Validation.RuleList();
    auto& vb = b.Objects().Validation.RuleList();
    d.Check(at + " validation rules", va.size(), vb.size());
    for (size_t i = 0; i < std::min(va.size(), vb.size()); ++i) {
        const Validation& x = va[i].v;
        const Validation& y = vb[i].v;
        std::string vs = at + " validation " + std::to_string(i + 1);
        d.Check(vs + " areas", va[i].areas, vb[i].areas);
        d.Check(vs + " codes", std::vector<long>{x.Type, x.AlertStyle, x.Operator},
                std::vector<long>{y.Type, y.AlertStyle, y.Operator});
        d.Check(vs + " formulas", std::vector<std::string>{x.Formula1, x.Formula2},
                std::vector<std::string>{y.Formula1, y.Formula2});
        d.Check(vs + " flags", std::vector<bool>{x.IgnoreBlank, x.InCellDropdown, x.ShowInput, x.ShowError},
                std::vector<bool>{y.IgnoreBlank, y.InCellDropdown, y.ShowInput, y.ShowError});
        d.Check(vs + " texts",
                std::vector<std::string>{x.InputTitle, x.InputMessage, x.ErrorTitle, x.ErrorMessage},
                std::vector<std::string>{y.InputTitle, y.InputMessage, y.ErrorTitle, y.ErrorMessage});
    }
    // Notes are paired by number, so a note missing in the middle shifts the ones after it, and
    // the cell check shows that. The box is compared by place, visibility and fill, its text
    // through CompareFrame.
    Comments& ca = a.Comments();
    Comments& cb = b.Comments();
    d.Check(at + " notes", ca.Count(), cb.Count());
    for (long i = 1; i <= std::min(ca.Count(), cb.Count()); ++i) {
        std::string ns = at + " note " + std::to_string(i);
        d.Check(ns + " cell", std::vector<long>{ca.Cell(i).first, ca.Cell(i).second},
                std::vector<long>{cb.Cell(i).first, cb.Cell(i).second});
        d.Check(ns + " author", ca.Item(i).Author(), cb.Item(i).Author());
        const Shape& x = ca.Item(i).Shape();
        const Shape& y = cb.Item(i).Shape();
        d.Check(ns + " box", std::vector<float>{x.Left, x.Top, x.Width, x.Height},
                std::vector<float>{y.Left, y.Top, y.Width, y.Height});
        d.Check(ns + " shown", x.Visible, y.Visible);
        d.Check(ns + " fill", x.Fill.ForeColor.RGB, y.Fill.ForeColor.RGB);
        CompareFrame(d, ns, x.TextFrame, y.TextFrame);
    }
    auto& ha = a.Hyperlinks().List();
    auto& hb = b.Hyperlinks().List();
    d.Check(at + " hyperlinks", ha.size(), hb.size());
    for (size_t i = 0; i < std::min(ha.size(), hb.size()); ++i)
        d.Check(
            at + " hyperlink " + std::to_string(i + 1),
            std::vector<std::string>{ha[i].Address, ha[i].SubAddress, ha[i].TextToDisplay, ha[i].ScreenTip},
            std::vector<std::string>{hb[i].Address, hb[i].SubAddress, hb[i].TextToDisplay, hb[i].ScreenTip});
    d.Check(at + " shapes", a.Shapes().Count(), b.Shapes().Count());
    // The order of the shapes counts too, since each is held against the one with the same number.
    for (long i = 1; i <= std::min(a.Shapes().Count(), b.Shapes().Count()); ++i)
        CompareShape(d, at + " shape " + std::to_string(i), a.Shapes().Item(i), b.Shapes().Item(i));
    d.Check(at + " charts", a.ChartObjects().Count(), b.ChartObjects().Count());
    for (long i = 1; i <= std::min(a.ChartObjects().Count(), b.ChartObjects().Count()); ++i)
        CompareChart(d, at + " chart " + std::to_string(i), a.ChartObjects().Item(i),
                     b.ChartObjects().Item(i));
    Window& wa = a.View();
    Window& wb = b.View();
    d.Check(at + " view",
            std::vector<double>{wa.Zoom(), double(wa.SplitRow()), double(wa.SplitColumn()),
                                double(wa.FreezePanes()), double(wa.DisplayGridlines),
                                double(wa.DisplayHeadings)},
            std::vector<double>{wb.Zoom(), double(wb.SplitRow()), double(wb.SplitColumn()),
                                double(wb.FreezePanes()), double(wb.DisplayGridlines),
                                double(wb.DisplayHeadings)});
    SheetSelection sa = SelectionOf(a), sb = SelectionOf(b);
    d.Check(at + " selection", sa.areas, sb.areas);
    d.Check(at + " active cell", std::vector<long>{sa.activeRow, sa.activeCol},
            std::vector<long>{sb.activeRow, sb.activeCol});
}

} // namespace

// Sheets are paired by position, names by their text. An unequal number of sheets gives a line of
// its own and the common part is still compared, so a missing sheet doesn't hide differences in
// the sheets before it.
std::vector<std::string> Differences(Workbook& a, Workbook& b) {
    Diff d;
    d.Check("sheet count", a.Worksheets().Count(), b.Worksheets().Count());
    for (long i = 1; i <= std::min(a.Worksheets().Count(), b.Worksheets().Count()); ++i)
        CompareSheet(d, a.Worksheets().Item(i), b.Worksheets().Item(i));
    d.Check("active sheet", a.ActiveSheet().GetName(), b.ActiveSheet().GetName());
    d.Check("name count", a.Names().Count(), b.Names().Count());
    for (long i = 1; i <= a.Names().Count(); ++i) {
        Name& n = a.Names().Item(i);
        // Looked up by name, so the order of the names doesn't count. Names found only in the
        // second book aren't listed; the count check above is what can tell of them.
        Name* m = b.Names().Find(n.GetName());
        if (!m) {
            d.lines.push_back("name " + n.GetName() + " missing");
            continue;
        }
        d.Check("name " + n.GetName(), n.RefersTo(), m->RefersTo());
        d.Check("name " + n.GetName() + " visible", n.Visible(), m->Visible());
        // A name without a scope sheet can't be asked for the sheet's name, so a fixed text stands
        // in. Both sides are made std::string because Check wants one type.
        d.Check("name " + n.GetName() + " scope", std::string(n.Scope() ? n.Scope()->GetName() : ""),
                std::string(m->Scope() ? m->Scope()->GetName() : ""));
    }
    for (long i = 1; i <= 56; ++i)
        d.Check("palette colour " + std::to_string(i), a.Colors(i), b.Colors(i));
    d.Check("date system", a.Date1904(), b.Date1904());
    d.Check("standard format", a.StandardFormat() == b.StandardFormat(), true);
    return d.lines;
}

} // namespace xlsxtest
