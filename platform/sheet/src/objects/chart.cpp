/*
 * Keeps the charts of a sheet and reads the cells they draw. A series is held as one SERIES
 * formula text, which is split into its parts whenever they are needed and joined again when one
 * changes. For drawing, a reference text is turned into a range on a single sheet, the workbook is
 * brought up to date and the cells are read in order. When lines move or a sheet is copied, the
 * reference texts are rewritten in one pass. Around each chart stands a chart object, whose list
 * records an undo step before it changes.
 */
#include "qel/sheet/chart.h"
#include "qel/sheet/editrecord.h"
#include "qel/sheet/keptreferences.h"

#include "engine.h"
#include "formula/mentions.h"
#include "values/values.h"

#include "qel/error.h"
#include "qel/shown_text.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace qelxl {

namespace {

// What a cell that names or labels a series shows: an error as its text, not
// a type mismatch that would stop the chart from being drawn.
using qel::ShownText;

// Being noreturn lets functions that return a reference end in this call without a return
// statement.
[[noreturn]] void Fail(const char* what) {
    qel::Raise(1004, "Chart", what);
}

// Splits at top-level commas (outside quotes and parentheses).
std::vector<std::string> SplitArgs(std::string_view s) {
    // Starting with one empty string makes an empty text one empty argument, and "a,,b" three
    // arguments.
    std::vector<std::string> out(1);
    int depth = 0;
    bool dq = false, sq = false;
    for (char c : s) {
        // Quote signs stay in the text and only switch the state. A doubled quote inside a quoted
        // name switches it twice and so changes nothing, and each kind of quote is ignored inside
        // the other.
        if (c == '"' && !sq)
            dq = !dq;
        else if (c == '\'' && !dq)
            sq = !sq;
        else if (!dq && !sq && c == '(')
            ++depth;
        else if (!dq && !sq && c == ')')
            --depth;
        if (!dq && !sq && depth == 0 && c == ',') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The areas of a reference: itself, or each area of a union, which files
// write in parentheses ("('Q''s'!$B$2:$B$3,'Q''s'!$B$5)"); a leading "=" is
// left out.
std::vector<std::string> AreasOf(const std::string& ref) {
    std::string r = Trim(ref);
    if (!r.empty() && r.front() == '=') r.erase(0, 1);
    // Parentheses around a single reference are not a union; that text goes back as it stands,
    // parentheses included.
    if (r.size() > 2 && r.front() == '(' && r.back() == ')') {
        std::vector<std::string> areas = SplitArgs(std::string_view(r).substr(1, r.size() - 2));
        if (areas.size() > 1) {
            for (std::string& a : areas)
                a = Trim(a);
            return areas;
        }
    }
    return {r};
}

} // namespace

std::optional<SeriesParts> SplitSeries(std::string_view formula) {
    std::string f = Trim(std::string(formula));
    if (!f.empty() && f[0] == '=') f.erase(0, 1);
    std::string up;
    for (char c : f.substr(0, 7))
        up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The prefix test comes first, so back() is never called on an empty text. Passing both tests
    // means at least 8 characters, which keeps the length f.size() - 8 below from wrapping.
    if (up != "SERIES(" || f.back() != ')') return std::nullopt;
    std::vector<std::string> a = SplitArgs(std::string_view(f).substr(7, f.size() - 8));
    // With only three arguments the order stays empty, and the setters for values and categories
    // fill it in.
    if (a.size() < 3 || a.size() > 5) return std::nullopt;
    SeriesParts p{Trim(a[0]), Trim(a[1]), Trim(a[2]), a.size() > 3 ? Trim(a[3]) : std::string()};
    return p;
}

// Writes four arguments even when some are empty. Empty parts with order 1 give "=SERIES(,,,1)",
// which SplitSeries can read back.
std::string JoinSeries(const SeriesParts& p) {
    return "=SERIES(" + p.name + "," + p.categories + "," + p.values + "," + p.order + ")";
}

std::string SheetPrefix(const std::string& n) {
    return detail::QuoteSheet(n);
}

std::string ExternalAddress(const Range& r) {
    return SheetPrefix(r.Parent().GetName()) + "!" + r.Address();
}

std::string RenameSheetInRef(const std::string& ref, const std::string& fromSheet,
                             const std::string& toSheet) {
    return detail::RenameSheetMentions(ref, fromSheet, toSheet);
}

// ------------------------------------------------------------ series

void Series::SetFormula(std::string_view formula) {
    // The check precedes the assignment, so a text that is no SERIES formula raises and the old
    // formula stays.
    if (!SplitSeries(formula)) Fail("Unable to set the Formula property of the Series class");
    formula_ = std::string(formula);
}

// Turns a reference text into cells, or gives nothing when a part names no sheet, the sheet or
// name is unknown, or a union spreads over two sheets. One bad part makes the whole reference
// unreadable.
std::optional<Range> SeriesRange(Workbook& book, std::string_view ref) {
    Worksheet* ws = nullptr;
    std::vector<Area> areas;
    for (const std::string& r : AreasOf(std::string(ref))) {
        // The last "!" separates sheet and address, since a quoted sheet name may contain one
        // itself.
        size_t bang = r.rfind('!');
        if (bang == std::string::npos) return std::nullopt;
        const std::string sheet = UnquotedSheetName(r.substr(0, bang)), address = r.substr(bang + 1);
        Worksheet* on = book.Worksheets().Find(sheet);
        std::vector<Area> read;
        // A plain address is tried first. Only if that fails is the text looked up as a name, in
        // the workbook for "[0]" and otherwise on the sheet it mentions.
        if (std::optional<Area> a = ParseAddress(address); a && on) {
            read.push_back(*a);
        } else if (const Name* n = sheet == "[0]" ? book.Names().Find(address)
                                   : on           ? on->Names().Find(address)
                                                  : nullptr) {
            // A defined name, of the workbook ("[0]!Costs") or of a sheet.
            try {
                Range named = n->RefersToRange();
                if (named.IsNothing()) return std::nullopt;
                on = &named.Parent();
                read = named.AreaList();
            } catch (const qel::Error&) {
                return std::nullopt;
            }
        }
        // The areas of a union stand on one sheet.
        if (!on || read.empty() || (ws && on != ws)) return std::nullopt;
        ws = on;
        areas.insert(areas.end(), read.begin(), read.end());
    }
    if (!ws) return std::nullopt;
    // Whole columns or rows read as far as the sheet is used: the cells past
    // it are empty, and there may be a million of them.
    std::optional<Area> used;
    for (Area& a : areas) {
        const bool column = a.row1 == 1 && a.row2 == kMaxRows, row = a.col1 == 1 && a.col2 == kMaxColumns;
        // The used range is asked for only if a whole column or row occurs, and then once for all
        // areas. With cells used down to row 40, column B is read as rows 1 to 40, and at least
        // one row is always kept.
        if ((column || row) && !used) used = ws->UsedRange().AreaList().front();
        if (column) a.row2 = std::max(used->row2, 1L);
        if (row) a.col2 = std::max(used->col2, 1L);
    }
    return Range(*ws, std::move(areas));
}

// The values come area by area and row by row. A reference that cannot be read gives an empty
// list, not an error.
std::vector<qel::Variant> Series::Resolve(const std::string& ref) const {
    std::optional<Range> cells = SeriesRange(*chart_->book_, ref);
    if (!cells) return {};
    // Read cell by cell, without a grid of rows: a chart may read a column of
    // 200,000 cells at every picture.
    Worksheet& ws = cells->Parent();
    detail::Engine& e = ws.Parent().GetEngine();
    // The cached values are current only after this call, so it has to precede the loops.
    e.EnsureCalculated();
    std::vector<qel::Variant> out;
    size_t count = 0;
    for (const Area& a : cells->AreaList())
        count += static_cast<size_t>(a.Rows()) * static_cast<size_t>(a.Columns());
    out.reserve(count);
    for (const Area& a : cells->AreaList())
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                out.push_back(e.CachedValue(ws, r, c));
    return out;
}

// The factor keeps the two counters apart. Revision 2 with 5 calculations gives 2000011, while a
// plain sum would be 7 for revision 3 with 4 calculations too.
std::uint64_t Chart::DataStamp() const {
    // Series may read other sheets: the workbook's revision counts every
    // sheet's cells, names, lines and renames; a calculation may change any
    // value.
    return book_->Revision() * 1000003u + book_->GetEngine().calculationsRun;
}

ChartData Chart::Data() const {
    ChartData data;
    // A series whose formula or values cannot be read still gets its line, with no points, so the
    // lines stay in step with the chart's series.
    for (const auto& s : series_) {
        ChartData::Line line;
        line.points = s->Points();
        // An empty cell is plotted as 0 only when the chart says so.
        if (DisplayBlanksAs == xlZero)
            for (std::optional<double>& v : line.points)
                v = v.value_or(0.0);
        if (auto p = SplitSeries(s->formula_); p && !p->categories.empty())
            line.xs = s->Resolve(p->categories);
        line.name = s->Name();
        line.labels = CellLabelTexts(*s);
        data.series.push_back(std::move(line));
    }
    if (HasTitle) data.title = TitleText();
    return data;
}

std::vector<std::string> Chart::CellLabelTexts(const Series& s) const {
    std::vector<std::string> out;
    // Points skipped on the way are filled with empty texts.
    auto put = [&](size_t point, std::string text) {
        if (out.size() <= point) out.resize(point + 1);
        out[point] = std::move(text);
    };
    // The range's labels first: a point's own stands over its one.
    for (bool own : {false, true})
        for (const Series::CellLabel& l : s.CellLabels) {
            // A negative point marks a label range for the whole series, any other a label for
            // that single point. An entry whose reference number is beyond the list is passed
            // over.
            if ((l.point >= 0) != own || l.reference >= References.size()) continue;
            const std::optional<Range> cells = SeriesRange(*book_, References[l.reference]);
            if (!cells) continue;
            if (own) {
                put(static_cast<size_t>(l.point), cells->Cells(1, 1).Text());
                continue;
            }
            // The numbering runs on across the areas: areas of 3 and 2 cells label points 0 to 4.
            size_t point = 0;
            Worksheet& ws = cells->Parent();
            for (const Area& a : cells->AreaList())
                for (long r = a.row1; r <= a.row2; ++r)
                    for (long c = a.col1; c <= a.col2; ++c)
                        put(point++, ws.Cells(r, c).Text());
        }
    return out;
}

// A quoted name is returned without its outer quotes, and a reference gives what its first cell
// shows. If neither yields a name, the series is called by its place in the chart, such as
// "Series2".
std::string Series::Name() const {
    auto p = SplitSeries(formula_);
    if (p && !p->name.empty()) {
        if (p->name.front() == '"') return p->name.substr(1, p->name.size() >= 2 ? p->name.size() - 2 : 0);
        auto v = Resolve(p->name);
        if (!v.empty()) return ShownText(v.front());
    }
    return "Series" + std::to_string(PlotOrder());
}

// Text starting with "=" is kept as a reference, without that sign; anything else becomes a quoted
// literal. If the formula cannot be split, the new one starts from empty parts.
void Series::SetName(std::string_view name) {
    auto p = SplitSeries(formula_);
    if (!p) p = SeriesParts{};
    std::string n(name);
    p->name = !n.empty() && n[0] == '=' ? n.substr(1) : "\"" + n + "\"";
    formula_ = JoinSeries(*p);
}

// Blanks become 0 and are not dropped, so each value keeps the position it has in Points.
std::vector<double> Series::Values() const {
    std::vector<double> out;
    for (const std::optional<double>& v : Points())
        out.push_back(v.value_or(0.0));
    return out;
}

std::vector<std::optional<double>> Series::Points() const {
    std::vector<std::optional<double>> out;
    auto p = SplitSeries(formula_);
    if (!p) return out;
    std::optional<Range> cells = SeriesRange(*chart_->book_, p->values);
    if (!cells) return out;
    // Straight from the cells, without a value object of each: a chart may
    // plot a column of 200,000 cells at every picture.
    Worksheet& ws = cells->Parent();
    detail::Engine& e = ws.Parent().GetEngine();
    e.EnsureCalculated();
    const detail::SheetStore& st = ws.Store();
    for (const Area& a : cells->AreaList()) {
        out.reserve(out.size() + static_cast<size_t>(a.Rows()) * static_cast<size_t>(a.Columns()));
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c) {
                const detail::Cell* cell = st.Find(r, c);
                detail::VT type = cell ? cell->type : detail::VT::Empty;
                double number = cell ? cell->num : 0;
                if (type == detail::VT::Formula) {
                    // A formula cell holds only the number of its record in the engine. The type
                    // and value of its result come from there and are then judged like those of a
                    // plain cell.
                    const detail::FormulaRec& rec = e.f[cell->aux];
                    type = rec.vtype, number = rec.vnum;
                }
                // An empty cell is left out; a text, a truth value or an error plots as 0.
                if (type == detail::VT::Empty)
                    out.push_back(std::nullopt);
                else
                    out.push_back(type == detail::VT::Number ? number : 0.0);
            }
    }
    return out;
}

std::vector<std::string> Series::XValues() const {
    std::vector<std::string> out;
    auto p = SplitSeries(formula_);
    if (!p || p->categories.empty()) return out;
    for (const auto& v : Resolve(p->categories))
        out.push_back(ShownText(v));
    return out;
}

void Series::SetValues(const Range& r) {
    auto p = SplitSeries(formula_).value_or(SeriesParts{});
    p.values = ExternalAddress(r);
    // A missing order is filled with the series' place in the chart, "3" for the third. An order
    // already given stays.
    if (p.order.empty()) p.order = std::to_string(PlotOrder());
    formula_ = JoinSeries(p);
}

void Series::SetXValues(const Range& r) {
    auto p = SplitSeries(formula_).value_or(SeriesParts{});
    p.categories = ExternalAddress(r);
    if (p.order.empty()) p.order = std::to_string(PlotOrder());
    formula_ = JoinSeries(p);
}

// The exact colour is kept beside the nearest palette index, so both have to be written together.
void Series::SetMarkerBackgroundColor(long rgb) {
    MarkerBackgroundColor = rgb;
    MarkerBackgroundColorIndex = chart_->book_->Palette().NearestIndex(rgb);
}

void Series::SetMarkerForegroundColor(long rgb) {
    MarkerForegroundColor = rgb;
    MarkerForegroundColorIndex = chart_->book_->Palette().NearestIndex(rgb);
}

namespace {
void MarkerIndex(const Palette& palette, long index, long& colorIndex, long& color) {
    // None and automatic change the index only and leave the last colour in place. A bad index
    // raises in Colors before either value is written.
    if (index != xlColorIndexNone && index != xlColorIndexAutomatic) color = palette.Colors(index);
    colorIndex = index;
}
} // namespace

void Series::SetMarkerBackgroundColorIndex(long index) {
    MarkerIndex(chart_->book_->Palette(), index, MarkerBackgroundColorIndex, MarkerBackgroundColor);
}

void Series::SetMarkerForegroundColorIndex(long index) {
    MarkerIndex(chart_->book_->Palette(), index, MarkerForegroundColorIndex, MarkerForegroundColor);
}

void Axis::SetMajorUnit(double v) {
    // Written as a negation so that NaN is refused along with zero and negative numbers.
    if (!(v > 0)) Fail("Unable to set the MajorUnit property of the Axis class");
    MajorUnit = v;
    MajorUnitIsAuto = false;
}

// Found by address in the chart's list and counted from 1; 0 means that the series is not in the
// list.
long Series::PlotOrder() const {
    for (size_t i = 0; i < chart_->series_.size(); ++i)
        if (chart_->series_[i].get() == this) return static_cast<long>(i + 1);
    return 0;
}

void Series::Delete() {
    auto& s = chart_->series_;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) {
            // The list owns the series, so no member may be used after this line, and references
            // to the series held elsewhere end here.
            s.erase(s.begin() + static_cast<long>(i)); // destroys this
            return;
        }
}

// ------------------------------------------------------------ chart

Chart::Chart(Workbook& book, double width, double height) : book_(&book) {
    Resize(width, height);
}

// Puts the plot area back to its default place and fill, dropping what was set before; Scale is
// the way to keep the proportions. A chart of 400 by 200 gets a plot area at 16, 24, sized 288 by
// 168.
void Chart::Resize(double width, double height) {
    ChartArea.Width = width;
    ChartArea.Height = height;
    PlotArea.Left = 0.04 * width;
    PlotArea.Top = 0.12 * height;
    PlotArea.Width = 0.72 * width;
    PlotArea.Height = 0.84 * height;
    PlotArea.Interior = InteriorFormat{qelxl::RGB(192, 192, 192), xlSolid};
    PlotArea.Clamp();
}

// Room for the value labels on the left and the category labels below, when
// shown.
double PlotAreaFormat::InsideLeft() const {
    return Left + (chart_->value_.Deleted ? 3 : 34);
}
double PlotAreaFormat::InsideTop() const {
    return Top + 3;
}
double PlotAreaFormat::InsideWidth() const {
    // With the value axis shown, a plot area 288 wide leaves 288 - 34 - 3 = 251 inside. A very
    // small one gives 0, never a negative width.
    return std::max(0.0, Width - (InsideLeft() - Left) - 3);
}
double PlotAreaFormat::InsideHeight() const {
    return std::max(0.0, Height - (InsideTop() - Top) - (chart_->category_.Deleted ? 3 : 16));
}
// The size is limited before the position, because the position's upper bound is what the size
// leaves free. In the other order that bound could be negative, and std::clamp requires its bounds
// in order.
void PlotAreaFormat::Clamp() {
    double cw = chart_->ChartArea.Width, chh = chart_->ChartArea.Height;
    Width = std::clamp(Width, 0.0, cw);
    Height = std::clamp(Height, 0.0, chh);
    Left = std::clamp(Left, 0.0, cw - Width);
    Top = std::clamp(Top, 0.0, chh - Height);
}
// Moving keeps the size: in a chart 400 wide, a plot area 300 wide sent to 200 ends up at 100.
void PlotAreaFormat::SetLeft(double v) {
    Left = v;
    Clamp();
}
void PlotAreaFormat::SetTop(double v) {
    Top = v;
    Clamp();
}
// Widening keeps the left edge and cuts at the chart's right edge. At Left 200 in a chart 400
// wide, asking for 300 gives 200; Clamp alone would have moved the plot area to the left.
void PlotAreaFormat::SetWidth(double v) {
    Width = std::min(v, chart_->ChartArea.Width - Left);
    Clamp();
}
void PlotAreaFormat::SetHeight(double v) {
    Height = std::min(v, chart_->ChartArea.Height - Top);
    Clamp();
}

const Series& Chart::SeriesCollection(long index) const {
    if (index < 1 || index > SeriesCount()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return *series_[static_cast<size_t>(index - 1)];
}

Series& Chart::SeriesCollection(long index) {
    return const_cast<Series&>(std::as_const(*this).SeriesCollection(index));
}

// The series starts with empty references and its place as order. Each one is allocated
// separately, so the returned reference stays valid while the list grows.
Series& Chart::NewSeries() {
    series_.push_back(std::make_unique<Series>(*this));
    Series& s = *series_.back();
    s.formula_ = "=SERIES(,,," + std::to_string(series_.size()) + ")";
    return s;
}

// Makes one series for each row with xlRows and one for each column otherwise: a range of 3 rows
// and 2 columns gives 3 or 2 series.
void Chart::AddSeries(const Range& source, long rowcol) {
    if (source.IsNothing()) Fail("Method 'Paste' of object 'SeriesCollection' failed");
    long rows = source.RowsCount(), cols = source.ColumnsCount();
    long n = rowcol == xlRows ? rows : cols;
    for (long i = 1; i <= n; ++i) {
        Range part = rowcol == xlRows ? source.Rows(i) : source.Columns(i);
        Series& s = NewSeries();
        s.SetValues(part);
    }
}

void Chart::Paste(const Application& app, long rowcol) {
    AddSeries(app.CutCopyRange(), rowcol);
}

// The former series are destroyed with their formatting, and references to them end here.
void Chart::SetSourceData(const Range& source, long plotBy) {
    series_.clear();
    AddSeries(source, plotBy);
}

const ChartGroup& Chart::ChartGroups(long index) const {
    if (index != 1) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return group_;
}

ChartGroup& Chart::ChartGroups(long index) {
    return const_cast<ChartGroup&>(std::as_const(*this).ChartGroups(index));
}

// Only the primary category and value axes exist; any other combination raises.
const Axis& Chart::Axes(long type, long group) const {
    if (group != xlPrimary || (type != xlCategory && type != xlValue))
        Fail("Method 'Axes' of object '_Chart' failed");
    return type == xlCategory ? category_ : value_;
}

Axis& Chart::Axes(long type, long group) {
    return const_cast<Axis&>(std::as_const(*this).Axes(type, group));
}

// Quoted names, empty parts and texts without a sheet are returned unchanged, so callers can pass
// any part of a series. A reference that cannot be adjusted also comes back as it was.
std::string FollowedRef(Workbook& book, const std::string& ref, const FormulaEdit& e) {
    if (ref.empty() || ref.front() == '"' || ref.find('!') == std::string::npos) return ref;
    // The text is handed over as a formula and the "=" is taken off the result again, so a
    // rewritten reference comes back without one.
    std::string text = ref.front() == '=' ? ref : "=" + ref;
    // The references name their sheets, so any host cell serves that the
    // edit leaves in place (one it moves would write them anew): one on
    // another sheet where there is one.
    Worksheets& sheets = book.Worksheets();
    Worksheet* host = nullptr;
    for (long i = 1; i <= sheets.Count() && !host; ++i)
        if (&sheets.Item(i) != e.sheet) host = &sheets.Item(i);
    long row = 1, col = 1;
    if (!host) {
        host = const_cast<Worksheet*>(e.sheet);
        if (e.kind == FormulaEdit::Lines) SteadyCell(e.lines, row, col);
    }
    try {
        std::string out = book.AdjustFormula(text, *host, row, col, e);
        out.erase(0, !out.empty() && out.front() == '=' ? 1 : 0);
        // A union that reads nothing any more is no reference at all.
        const std::vector<std::string> areas = AreasOf(out);
        // "(#REF!,#REF!)" shrinks to "#REF!", while a union with one live area left keeps its
        // form.
        if (areas.size() > 1 && std::all_of(areas.begin(), areas.end(), [](const std::string& a) { return a == "#REF!"; }))
            return "#REF!";
        return out;
    } catch (const qel::Error&) {
        return ref;
    }
}

// Applies f to each text of the chart that may name a sheet. Names may be quoted literals and
// parts may be empty, so f has to return those unchanged. A series formula that cannot be split is
// left as it is.
template <class F> void Chart::RewriteReferences(F f) {
    for (auto& s : series_) {
        auto p = SplitSeries(s->formula_);
        if (!p) continue;
        for (std::string* ref : {&p->name, &p->categories, &p->values})
            *ref = f(*ref);
        s->formula_ = JoinSeries(*p);
    }
    if (!TitleSource.empty()) TitleSource = f(TitleSource);
    for (std::string& ref : References)
        ref = f(ref);
}

void Chart::Follow(const FormulaEdit& e) {
    RewriteReferences([&](const std::string& ref) { return FollowedRef(*book_, ref, e); });
}

// A linked title whose cell cannot be read gives an empty text; it does not fall back to
// ChartTitle.
std::string Chart::TitleText() const {
    if (TitleSource.empty()) return ChartTitle;
    std::optional<Range> cell = SeriesRange(*book_, TitleSource);
    return cell ? cell->Cells(1, 1).Text() : std::string();
}

void Chart::Scale(double width, double height) {
    // The factors have to be taken before the chart's size is overwritten. Going from 400 to 600
    // wide gives 1.5, which moves a plot area at 16 to 24.
    double sx = ChartArea.Width > 0 ? width / ChartArea.Width : 1;
    double sy = ChartArea.Height > 0 ? height / ChartArea.Height : 1;
    // Without a former size there are no proportions to keep, so the default layout is used.
    if (ChartArea.Width <= 0 || ChartArea.Height <= 0) {
        Resize(width, height);
        return;
    }
    ChartArea.Width = width;
    ChartArea.Height = height;
    PlotArea.Left *= sx;
    PlotArea.Width *= sx;
    PlotArea.Top *= sy;
    PlotArea.Height *= sy;
    PlotArea.Clamp();
}

ChartLayout Chart::Layout() const {
    return {ChartArea.Width, ChartArea.Height, PlotArea.Left, PlotArea.Top, PlotArea.Width, PlotArea.Height};
}

// Scales from a layout kept earlier, so the placement depends only on that layout and the new
// size, not on the sizes the chart had in between.
void Chart::ScaleFrom(const ChartLayout& layout, double width, double height) {
    ChartArea.Width = layout.width;
    ChartArea.Height = layout.height;
    PlotArea.Left = layout.plotLeft;
    PlotArea.Top = layout.plotTop;
    PlotArea.Width = layout.plotWidth;
    PlotArea.Height = layout.plotHeight;
    Scale(width, height);
}

void Chart::CopyFrom(const Chart& src, const std::string& fromSheet, const std::string& toSheet) {
    Assign(src);
    // Runs on the copied texts after Assign, so the source chart keeps naming its own sheet.
    RewriteReferences([&](const std::string& ref) { return RenameSheetInRef(ref, fromSheet, toSheet); });
}

void Chart::Assign(const Chart& src) {
    // Assigning a chart to itself would clear the very series that are about to be copied.
    if (&src == this) return;
    ChartType = src.ChartType;
    HasLegend = src.HasLegend;
    HasTitle = src.HasTitle;
    ChartTitle = src.ChartTitle;
    TitleSource = src.TitleSource;
    References = src.References;
    ProtectData = src.ProtectData;
    ProtectFormatting = src.ProtectFormatting;
    ProtectSelection = src.ProtectSelection;
    DisplayBlanksAs = src.DisplayBlanksAs;
    ChartArea = src.ChartArea;
    // Only the frame part is copied, so the plot area's link to its chart still leads to this one.
    static_cast<ChartFrame&>(PlotArea) = src.PlotArea;
    group_ = src.group_;
    category_ = src.category_;
    value_ = src.value_;
    series_.clear();
    for (const auto& s : src.series_) {
        series_.push_back(std::make_unique<Series>(*s));
        // The copied series still points to the source chart and would read its workbook and its
        // place there until it is set to this one.
        series_.back()->chart_ = this;
    }
}

// ------------------------------------------------------------ chart objects

ChartObject::ChartObject(Workbook& book, double left, double top, double width, double height)
    : Left(left), Top(top), Width(width), Height(height),
      chart_(std::make_unique<qelxl::Chart>(book, width, height)) {
    // The fields report to the object's one sink, which ChartObjects::Keep later connects to the
    // revision of the list.
    Name.Bind(&sink_);
    for (Counted<double>* place : {&Left, &Top, &Width, &Height})
        place->Bind(&sink_);
    for (Counted<bool>* flag : {&Visible, &Locked, &ProtectChartObject})
        flag->Bind(&sink_);
    Placement.Bind(&sink_);
    Anchored.Bind(&sink_);
    Scaling.Bind(&sink_);
}

// Besides storing the width this resizes the chart, and Resize puts its plot area back to the
// defaults.
void ChartObject::SetWidth(double w) {
    Width = w;
    chart_->Resize(Width, Height);
}
void ChartObject::SetHeight(double h) {
    Height = h;
    chart_->Resize(Width, Height);
}

void ChartObject::KeepForUndo() {
    KeepPart(this, [this] {
        // The chart is copied in full, so later changes to it do not reach the kept state. The
        // shared pointer lets copies of the undo step refer to one snapshot.
        auto chart = std::make_shared<qelxl::Chart>(chart_->Book(), Width, Height);
        chart->Assign(*chart_);
        return [this, name = Name.get(), left = Left.get(), top = Top.get(), width = Width.get(),
                height = Height.get(), visible = Visible.get(), locked = Locked.get(),
                protect = ProtectChartObject.get(), anchored = Anchored.get(), scaling = Scaling.get(), border = border_, chart,
                file = fileRecord_] {
            // The present state is kept before it is overwritten, so the undo can be undone.
            KeepForUndo();
            Name = name;
            Left = left;
            Top = top;
            Width = width;
            Height = height;
            Visible = visible;
            Locked = locked;
            ProtectChartObject = protect;
            Anchored = anchored;
            Scaling = scaling;
            border_ = border;
            chart_->Assign(*chart);
            fileRecord_ = file;
            // The border, the chart and the file record are not bound to the sink in the
            // constructor, so the restore counts itself.
            sink_.Count();
        };
    });
}

void ChartObjects::KeepList() {
    KeepPart(this, [this] {
        // Copying the list copies shared pointers. A deleted chart object therefore lives on in
        // the undo step and returns as the same object, with references to it still good.
        return [this, was = list_, next = nextId_] {
            KeepList();
            list_ = was;
            nextId_ = next;
            ++revision_;
        };
    });
}

// The list is recorded before the object joins it, so undoing takes the object out again. The sink
// is connected only here; what was set on the object earlier does not count as a change of the
// list.
ChartObject& ChartObjects::Keep(std::unique_ptr<ChartObject> c) {
    KeepList();
    c->sink_.Into(&revision_);
    c->sink_.KeptBy(c.get());
    list_.push_back(std::move(c));
    ++revision_;
    return *list_.back();
}

ChartObject& ChartObjects::Add(double left, double top, double width, double height) {
    // Zero is allowed, but a negative size would give the plot area's clamping an upper bound
    // below its lower one.
    if (width < 0 || height < 0) Fail("Method 'Add' of object 'ChartObjects' failed");
    auto c = std::make_unique<ChartObject>(*book_, left, top, width, height);
    c->Name = "Chart " + std::to_string(nextId_++);
    return Keep(std::move(c));
}

ChartObject& ChartObjects::Item(long index) const {
    if (index < 1 || index > Count()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return *list_[static_cast<size_t>(index - 1)];
}

ChartObject& ChartObjects::Item(std::string_view name) const {
    if (ChartObject* c = Find(name)) return *c;
    Fail("Unable to get the ChartObjects property of the Worksheet class");
}

// Names are compared exactly, case included, and the first match wins. A missing name gives null
// here, while Item raises.
ChartObject* ChartObjects::Find(std::string_view name) const {
    for (const auto& c : list_)
        if (c->Name.get() == name) return c.get();
    return nullptr;
}

void ChartObjects::Delete() {
    if (list_.empty()) return;
    KeepList();
    ++revision_;
    list_.clear();
}

void ChartObjects::Delete(ChartObject& c) {
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].get() == &c) {
            // Recorded before the erase, so that the step still holds the object. An object that
            // is not in this list leaves everything unchanged.
            KeepList();
            list_.erase(list_.begin() + static_cast<long>(i));
            ++revision_;
            return;
        }
}

void ChartObjects::CopyFrom(const ChartObjects& src, const std::string& fromSheet,
                            const std::string& toSheet) {
    // Copying a list onto itself would empty it before it is read.
    if (&src == this) return;
    KeepList();
    if (!list_.empty()) ++revision_;
    list_.clear();
    for (const auto& o : src.list_) {
        // Built on this list's own workbook. The settings are copied before Keep connects the
        // sink, and CopyFrom turns references to the old sheet into references to the new one.
        auto c = std::make_unique<ChartObject>(*book_, o->Left, o->Top, o->Width, o->Height);
        c->Name = o->Name;
        c->Visible = o->Visible;
        c->Locked = o->Locked;
        c->ProtectChartObject = o->ProtectChartObject;
        c->Placement = o->Placement;
        c->Anchored = o->Anchored;
        c->Scaling = o->Scaling;
        c->border_ = o->border_;
        c->SetFileRecord(o->FileRecord());
        c->chart_->CopyFrom(*o->chart_, fromSheet, toSheet);
        Keep(std::move(c));
    }
    // The copies keep their old names, so the numbering has to go on where the source's stands, or
    // a new chart could repeat one of them.
    nextId_ = src.nextId_;
}

void ChartObjects::Follow(const FormulaEdit& e) {
    for (auto& c : list_)
        c->Chart().Follow(e);
}

} // namespace qelxl

namespace qelxl {

// ------------------------------------------------------------ kept references

KeptReferences::KeptReferences(Workbook& book, std::vector<std::string> references)
    : References(std::move(references)), book_(&book) {
    // The workbook is given the bare address of this object, so the destructor has to withdraw it,
    // and the workbook must outlive the object.
    book_->AddEditFollower(this);
}

KeptReferences::~KeptReferences() {
    book_->RemoveEditFollower(this);
}

void KeptReferences::Keep() {
    KeepPart(this, [this] {
        // The step holds only a weak pointer, so it does not keep the object alive and does
        // nothing once the object is gone. This needs the object to be owned by a shared_ptr;
        // without one, lock gives null and nothing is restored.
        return [kept = weak_from_this(), was = References] {
            if (std::shared_ptr<KeptReferences> now = kept.lock()) {
                now->Keep();
                now->References = was;
            }
        };
    });
}

void KeptReferences::Follow(const FormulaEdit& e) {
    // The old texts are kept before the first one is rewritten, so an undo restores them as they
    // were, including those that the edit turned into "#REF!".
    Keep();
    for (std::string& ref : References)
        ref = FollowedRef(*book_, ref, e);
}

} // namespace qelxl
