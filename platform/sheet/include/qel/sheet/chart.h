// Embedded charts: ChartObjects on a worksheet, each holding a Chart whose
// series are SERIES formula texts resolved against the workbook's cells.
// A chart renders itself to a PNG image.
#pragma once

#include "qel/sheet/cellformat.h"
#include "qel/sheet/counted.h"
#include "qel/sheet/linespan.h"
#include "qel/sheet/sheet.h"
#include "qel/variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QPainter;

namespace qelxl {

inline constexpr long xlLine = 4;
inline constexpr long xlColumnClustered = 51;
inline constexpr long xlColumnStacked = 52;
inline constexpr long xlBarClustered = 57;
inline constexpr long xlLineMarkers = 65;
inline constexpr long xlXYScatterLines = 74;
inline constexpr long xlXYScatter = -4169;
inline constexpr long xlRows = 1;
inline constexpr long xlColumns = 2;
inline constexpr long xlCategory = 1;
inline constexpr long xlValue = 2;
inline constexpr long xlPrimary = 1;
inline constexpr long xlMarkerStyleNone = -4142;
inline constexpr long xlMarkerStyleAutomatic = -4105;
// How a chart plots an empty cell of a series (DisplayBlanksAs).
inline constexpr long xlNotPlotted = 1;   // left out: a gap in the line
inline constexpr long xlZero = 2;         // as 0
inline constexpr long xlInterpolated = 3; // left out: the line joins its neighbours

// The four arguments of a SERIES formula text, as written.
struct SeriesParts {
    std::string name, categories, values, order;
};
// Splits "=SERIES(name,categories,values,order)"; nullopt when the text is no
// SERIES formula.
std::optional<SeriesParts> SplitSeries(std::string_view formula);
std::string JoinSeries(const SeriesParts& p);
// "'My Sheet'!$A$1:$A$4" for a range.
std::string ExternalAddress(const Range& r);
// The cells a series' reference reads ("'My Sheet'!$A$1:$A$4", a leading "="
// allowed); nullopt for a literal or for no sheet of `book`.
std::optional<Range> SeriesRange(Workbook& book, std::string_view ref);
// A sheet name as references write it: quoted (quotes doubled) unless plain.
std::string SheetPrefix(const std::string& sheetName);
// A sheet-qualified reference to `fromSheet` (any letter case) rewritten to
// `toSheet`; others unchanged.
std::string RenameSheetInRef(const std::string& ref, const std::string& fromSheet,
                             const std::string& toSheet);
// A sheet-qualified reference after an edit, as a formula's reads
// ("Sheet1!#REF!" once all its cells went, "#REF!" once its sheet went); a
// literal as it is.
std::string FollowedRef(Workbook& book, const std::string& ref, const FormulaEdit& e);

class Chart;

// What a chart shows of its cells, read once for each picture: each series'
// points as plotted (an empty cell nullopt, unless the chart plots blanks as
// 0, a non-number 0), its x values or categories as the cells hold them,
// its name and the labels its points take from cells (by point, empty for
// none); and the title as shown, its cell's text where it reads one.
struct ChartData {
    struct Line {
        std::vector<std::optional<double>> points;
        std::vector<qel::Variant> xs;
        std::string name;
        std::vector<std::string> labels;
    };
    std::vector<Line> series;
    std::string title;
};

class Series {
public:
    explicit Series(Chart& chart) : chart_(&chart) {}
    std::string Formula() const { return formula_; }
    // 1004 for a text that is no SERIES formula.
    void SetFormula(std::string_view formula);
    // The series name: the text in the formula, the value of its cell, or
    // "Series<n>".
    std::string Name() const;
    void SetName(std::string_view name);
    std::vector<double> Values() const;       // non-numbers read as 0
    std::vector<std::string> XValues() const; // category labels; empty when none
    // The values as plotted: an empty cell is nullopt, a non-number 0.
    std::vector<std::optional<double>> Points() const;
    void SetValues(const Range& r);
    void SetXValues(const Range& r);
    long PlotOrder() const;
    BorderFormat Border{xlContinuous, xlThin, 0, true};
    InteriorFormat Interior{0, xlAutomatic};
    long MarkerStyle = xlMarkerStyleAutomatic;
    long MarkerSize = 5;
    // The marker's fill (background) and outline (foreground): a palette index
    // (xlColorIndexNone: none, xlColorIndexAutomatic: the series' colour) and
    // the RGB colour in force. Setting either form sets the other, as the
    // object model reads them back.
    long MarkerBackgroundColorIndex = xlColorIndexAutomatic;
    long MarkerForegroundColorIndex = xlColorIndexAutomatic;
    long MarkerBackgroundColor = 0;
    long MarkerForegroundColor = 0;
    void SetMarkerBackgroundColor(long rgb);
    void SetMarkerForegroundColor(long rgb);
    void SetMarkerBackgroundColorIndex(long index); // 9 for an index outside the palette
    void SetMarkerForegroundColorIndex(long index);
    bool Smooth = false;
    bool Shadow = false;
    // A label the series' points take from cells, as a file gives it: one
    // point's (from 0) from one cell, or, with point -1, each point's from
    // the cells of a range in turn (a point's own comes first). The cells are
    // the chart's References[reference], which follow the edits.
    struct CellLabel {
        long point = -1;
        size_t reference = 0;
        bool operator==(const CellLabel&) const = default;
    };
    std::vector<CellLabel> CellLabels;
    void Delete();

private:
    friend class Chart;
    Chart* chart_;
    std::string formula_;
    std::vector<qel::Variant> Resolve(const std::string& ref) const;
};

struct ChartGroup {
    long GapWidth = 150;
    long Overlap = 0;
    bool HasSeriesLines = false;
};

struct Axis {
    bool MinimumScaleIsAuto = true;
    bool MaximumScaleIsAuto = true;
    double MinimumScale = 0;
    double MaximumScale = 1;
    bool HasMajorGridlines = false;
    bool HasMinorGridlines = false;
    bool HasTitle = false;
    std::string AxisTitle;
    bool Deleted = false;
    // Values (categories) run from the top down (from the right) instead.
    bool ReversePlotOrder = false;
    bool MajorUnitIsAuto = true;
    double MajorUnit = 1;
    bool MinorUnitIsAuto = true;
    double MinorUnit = 0.2;
    // 1004 for a unit that is not positive.
    void SetMajorUnit(double v);
    void SetMinimumScale(double v) {
        MinimumScale = v;
        MinimumScaleIsAuto = false;
    }
    void SetMaximumScale(double v) {
        MaximumScale = v;
        MaximumScaleIsAuto = false;
    }
    void Delete() { Deleted = true; }
};

struct ChartFrame {
    InteriorFormat Interior{qelxl::RGB(255, 255, 255), xlSolid};
    BorderFormat Border{xlContinuous, xlThin, 0, true};
    double Left = 0, Top = 0, Width = 0, Height = 0;
};

// The chart area: the frame of the whole chart. Without AutoScaleFont the
// texts keep their size when the chart is resized.
struct ChartAreaFormat : ChartFrame {
    bool AutoScaleFont = true;
};

class Chart;

// The sizes that scale with a chart: its chart area's, and its plot area's
// frame.
struct ChartLayout {
    double width = 0, height = 0;
    double plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
    friend bool operator==(const ChartLayout&, const ChartLayout&) = default;
};

// A chart resized by the lines under it: its layout before, which it is
// scaled from while it is another size, and the layout that gave.
struct ChartScaling {
    ChartLayout from, to;
    friend bool operator==(const ChartScaling&, const ChartScaling&) = default;
};

// The plot area: its outer rectangle is kept inside the chart area; the inner
// one (where the data is drawn) leaves room for the axis labels that are shown.
class PlotAreaFormat : public ChartFrame {
public:
    explicit PlotAreaFormat(const Chart& c) : chart_(&c) {}
    void SetLeft(double v);
    void SetTop(double v);
    void SetWidth(double v);
    void SetHeight(double v);
    double InsideLeft() const;
    double InsideTop() const;
    double InsideWidth() const;
    double InsideHeight() const;

private:
    friend class Chart;
    void Clamp();
    const Chart* chart_;
};

class Chart {
public:
    Chart(Workbook& book, double width, double height);
    Workbook& Book() const { return *book_; }
    long ChartType = xlColumnClustered;
    bool HasLegend = true;
    bool HasTitle = false;
    std::string ChartTitle;
    // The cell a title read from the sheet shows ("Data!$A$1", as a file
    // gives it); empty for a title of its own text.
    std::string TitleSource;
    // The title as drawn: the text of its cell, or its own.
    std::string TitleText() const;
    // The other references a file gave the chart (its data labels', its axis
    // titles'), in the file's order: they follow the cells as the series do,
    // and a save writes them back.
    std::vector<std::string> References;
    bool ProtectData = false;
    bool ProtectFormatting = false;
    bool ProtectSelection = false;
    long DisplayBlanksAs = xlNotPlotted;

    // Replaces the series by one per column (xlColumns) or row (xlRows) of the
    // source.
    void SetSourceData(const Range& source, long plotBy = xlColumns);
    long SeriesCount() const { return static_cast<long>(series_.size()); }
    Series& SeriesCollection(long index); // 1-based
    const Series& SeriesCollection(long index) const;
    Series& NewSeries();
    // SeriesCollection.Add / Paste: series from a range (the clipboard's for
    // Paste).
    void AddSeries(const Range& source, long rowcol = xlColumns);
    // SeriesCollection.Paste: new series from the range on the application's
    // clipboard (1004 when none).
    void Paste(const Application& app, long rowcol = xlColumns);
    ChartGroup& ChartGroups(long index); // index 1 only
    const ChartGroup& ChartGroups(long index) const;
    Axis& Axes(long type, long group = xlPrimary);
    const Axis& Axes(long type, long group = xlPrimary) const;
    ChartAreaFormat ChartArea;
    PlotAreaFormat PlotArea{*this};
    // Draws the chart into a PNG file of the chart's size in pixels (one per
    // point) times `scale`; false when the file cannot be written.
    bool Export(const std::string& pngPath, double scale = 1.0) const;
    // Draws the chart in points from the painter's origin, over whatever the
    // painter holds (a chart area without fill stays see-through). However
    // many points it has, the drawing costs what the pixels of its plot cost:
    // the points that fall into one pixel column of the device are drawn as
    // that column shows them, and category labels that would overlap are
    // left out.
    void Paint(QPainter& painter) const;
    void Paint(QPainter& painter, const ChartData& data) const;
    // The cells' values and names the series read now.
    ChartData Data() const;
    // What a picture of the chart shows but its size, as two numbers: how
    // the chart draws (type, axes, areas, colours, the palette's series
    // colours) and the data it draws (what the series' formulas read).
    // Pictures of one size with equal keys look the same; the worksheet
    // painter keeps them by them.
    std::uint64_t LookKey() const;
    static std::uint64_t DataKey(const ChartData& data);
    // A number that stays while Data() cannot change: the workbook's writes
    // (cells, names, lines, sheets) and the calculations it ran. The painter
    // reads the data anew only when it moved.
    std::uint64_t DataStamp() const;
    // A new size with the default layout of the plot area.
    void Resize(double width, double height);
    // A new size with the plot area scaled along (the chart follows the cells
    // under it).
    void Scale(double width, double height);
    ChartLayout Layout() const;
    // `layout` scaled to the new size: at the layout's own size, exactly it.
    void ScaleFrom(const ChartLayout& layout, double width, double height);
    // Every reference (the series', the title's, the others) follows the edit.
    void Follow(const FormulaEdit& e);
    // Takes over `src`'s type, formats and series; references to the sheet
    // `fromSheet` become references to `toSheet`.
    void CopyFrom(const Chart& src, const std::string& fromSheet, const std::string& toSheet);
    // The same, references as they are (an undo puts a chart back).
    void Assign(const Chart& src);

private:
    friend class Series;
    friend class PlotAreaFormat;
    // Each reference (series' names, categories and values, the title's, the
    // others) rewritten by f(reference) -> reference.
    template <class F> void RewriteReferences(F f);
    // The texts of the labels `s` takes from cells, by point.
    std::vector<std::string> CellLabelTexts(const Series& s) const;
    Workbook* book_;
    std::vector<std::unique_ptr<Series>> series_;
    ChartGroup group_;
    Axis category_, value_;
};

// A chart on a sheet. Its name, place and flags count their writes in its
// store's Revision; the chart and the border are handed out to be written,
// which counts as a write (readers take the const ones). Before the first
// write of an edit, it keeps itself whole in the open edit record.
class ChartObject : public WriteKeeper {
public:
    ChartObject(Workbook& book, double left, double top, double width, double height);
    Counted<std::string> Name;
    Counted<double> Left, Top, Width, Height;
    Counted<bool> Visible{true};
    Counted<bool> Locked{true};
    Counted<bool> ProtectChartObject{false};
    // xlMoveAndSize, xlMove or xlFreeFloating: what inserted, deleted and
    // resized lines do to the chart, as to a shape.
    Counted<long> Placement{xlMoveAndSize};
    // The cells its edges were anchored to, kept while lines they fall in are hidden.
    Counted<KeptSpans> Anchored;
    // Set while lines under it keep it at another size than before they were
    // resized, hidden or shown, so that the chart comes back exactly as it was
    // at that size.
    Counted<std::optional<ChartScaling>> Scaling;
    BorderFormat& Border() {
        sink_.Writing();
        sink_.Count();
        return border_;
    }
    const BorderFormat& Border() const { return border_; }
    qelxl::Chart& Chart() {
        sink_.Writing();
        sink_.Count();
        return *chart_;
    }
    void KeepForUndo() override;
    const qelxl::Chart& Chart() const { return *chart_; }
    void SetWidth(double w);
    void SetHeight(double h);
    // What a file said of the chart (its part and anchor as written, its
    // place among the drawing's objects), which the file reader keeps for the
    // writer; null for a chart made here. Copies share it.
    const std::shared_ptr<const ForeignObject>& FileRecord() const { return fileRecord_; }
    void SetFileRecord(std::shared_ptr<const ForeignObject> record) { fileRecord_ = std::move(record); }

private:
    friend class ChartObjects;
    WriteSink sink_;
    BorderFormat border_{xlContinuous, xlThin, 0, true};
    std::unique_ptr<qelxl::Chart> chart_;
    std::shared_ptr<const ForeignObject> fileRecord_;
};

class ChartObjects {
public:
    explicit ChartObjects(Workbook& book) : book_(&book) {}
    ChartObject& Add(double left, double top, double width, double height);
    long Count() const { return static_cast<long>(list_.size()); }
    ChartObject& Item(long index) const;
    ChartObject& Item(std::string_view name) const;
    ChartObject* Find(std::string_view name) const; // nullptr when none has the name
    ChartObject& operator()(long index) const { return Item(index); }
    // Deletes every chart object (ChartObjects.Delete) or one.
    void Delete();
    void Delete(ChartObject& c);
    void Follow(const FormulaEdit& e);
    void CopyFrom(const ChartObjects& src, const std::string& fromSheet, const std::string& toSheet);
    // Grows with every chart added or removed and every write to one.
    std::uint64_t Revision() const { return revision_; }

private:
    ChartObject& Keep(std::unique_ptr<ChartObject> c);
    // The list as it is goes into the open edit record (once); a chart that
    // leaves it stays alive with the record.
    void KeepList();
    Workbook* book_;
    std::vector<std::shared_ptr<ChartObject>> list_;
    long nextId_ = 1;
    std::uint64_t revision_ = 0;
};

} // namespace qelxl
