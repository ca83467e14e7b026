#include "UndoImages.h"

#include "qel/error.h"
#include "qel/sheet/editjournal.h"
#include "qel/sheet/fileaccess.h"

#include <algorithm>

namespace qelWorkbench::app::undo {

using qelxl::Range;

long CellCount(const Area& a) {
    return a.Rows() * a.Columns();
}

Area UsedArea(Worksheet& ws) {
    return ws.UsedRange().AreaList().front();
}

namespace {

std::optional<Area> Meet(const Area& a, const Area& b) {
    Area m{std::max(a.row1, b.row1), std::max(a.col1, b.col1), std::min(a.row2, b.row2),
           std::min(a.col2, b.col2)};
    if (m.row1 > m.row2 || m.col1 > m.col2) return std::nullopt;
    return m;
}

Area Span(const Area& a, const Area& b) {
    return {std::min(a.row1, b.row1), std::min(a.col1, b.col1), std::max(a.row2, b.row2),
            std::max(a.col2, b.col2)};
}

// Where the sheet holds anything: contents, formats, merged areas or
// conditional formats.
Area Extent(Worksheet& ws) {
    Area e = UsedArea(ws);
    if (std::optional<Area> formats = ws.Objects().Formats.Extent()) e = Span(e, *formats);
    if (std::optional<Area> conditions = ws.Objects().Formats.ConditionExtent()) e = Span(e, *conditions);
    return e;
}

// The contents of img.valued, as the cells hold them.
void ReadContents(Worksheet& ws, CellsImage& img) {
    const Range cells(ws, *img.valued);
    img.formulas = cells.Formulas();
    const qelxl::Grid values = cells.Values();
    for (size_t r = 0; r < values.size(); ++r)
        for (size_t c = 0; c < values[r].size(); ++c) {
            const long row = img.valued->row1 + static_cast<long>(r);
            const long col = img.valued->col1 + static_cast<long>(c);
            qel::Variant& f = img.formulas[r][c];
            const qel::Variant& v = values[r][c];
            const Range cell(ws, Area{row, col, row, col});
            // The text goes back as any other, then takes its fonts.
            if (v.IsString())
                if (const std::vector<qelxl::TextRun>* runs = qelxl::RichTextAt(ws, row, col))
                    img.richTexts.push_back({row, col, v.AsString(), *runs});
            // A text constant may read "=A1" too.
            if (f.IsString() && f.AsString().starts_with("=") && cell.HasFormula() == qel::Variant(true)) {
                const qelxl::StoredFormula stored = qelxl::FormulaAt(ws, row, col);
                const bool first = !stored.array || (row == stored.block.row1 && col == stored.block.col1);
                if (stored.held || (stored.keepsValue && !stored.array)) {
                    const Area block = stored.array ? stored.block : Area{row, col, row, col};
                    if (first)
                        img.loaded.push_back({block, stored.text, Range(ws, block).Values(), stored.held,
                                              stored.array, stored.origin});
                    f = qel::Variant();
                } else if (stored.array) {
                    // An array block goes back whole; its cells one by one
                    // would each be a formula of its own.
                    if (first) img.arrays.emplace_back(stored.block, stored.text);
                    f = qel::Variant();
                }
            } else if (!v.IsString()) {
                // The number itself: the text shows fifteen digits only.
                f = v;
            } else if (f.IsString() && f.AsString() == v.AsString() && !f.AsString().empty() &&
                       ws.Objects().Formats.At(row, col).NumberFormat != "@") {
                // A text that would read as a number or a formula goes back as text.
                f = qel::Variant("'" + f.AsString());
            }
        }
}

// Writes contents read by ReadContents into cells already empty.
void WriteContents(const CellsImage& img, Worksheet& ws) {
    // A sheet brought back in place of the one taken has an engine id of its own.
    auto origin = [&](const CellsImage::Loaded& l) {
        qelxl::HeldOrigin o = l.origin;
        if (img.sheet && o.sheet == img.sheet->Id()) o.sheet = ws.Id();
        return o;
    };
    if (img.valued) Range(ws, *img.valued).SetFormulas(img.formulas);
    for (const auto& [block, formula] : img.arrays)
        Range(ws, block).SetFormulaArray(formula);
    for (const CellsImage::RichText& t : img.richTexts)
        qelxl::LoadRichText(ws, t.row, t.col, t.text, t.runs);
    for (const CellsImage::Loaded& l : img.loaded) {
        const qelxl::HeldOrigin o = origin(l);
        if (l.held && l.array)
            qelxl::LoadHeldArrayFormula(ws, l.block, l.text, l.values, &o);
        else if (l.held)
            qelxl::LoadHeldFormula(ws, l.block.row1, l.block.col1, l.text, l.values.front().front(), &o);
        else
            qelxl::LoadFormula(ws, l.block.row1, l.block.col1, l.text, l.values.front().front());
    }
}

// A worksheet-level name without its sheet ("qelX" of "'My Sheet'!qelX"): a
// name holds no "!".
std::string BareName(const qelxl::Name& n) {
    const std::string full = n.GetName();
    return full.substr(full.rfind('!') + 1);
}

void TakeName(qelxl::Name& n, FormulaImage& img) {
    img.names.push_back({&n, n.Scope(), BareName(n), n.RefersTo()});
}

void TakeNames(qelxl::Names& names, FormulaImage& img) {
    for (long i = 1; i <= names.Count(); ++i)
        TakeName(names.Item(i), img);
}

qelxl::Shape& ShapeOf(Worksheet& ws, const std::string& name) {
    qelxl::Shape* shape = ws.Shapes().Find(name);
    if (!shape) qel::Raise(1004, "UndoList", "The shape \"" + name + "\" is no longer on the sheet.");
    return *shape;
}

} // namespace

namespace {

// The cells of `area`, given the sheet's used area and (when the area is
// larger than `limit`) its extent: finding those walks the whole sheet. What
// the cells carry goes into `objects`, where it stands on the sheet.
CellsImage TakeCellsWithin(Worksheet& ws, const Area& area, long limit, const Area& used,
                           std::optional<Area>& extent, const std::shared_ptr<qelxl::SheetObjects>& objects) {
    CellsImage img;
    img.sheet = &ws;
    img.area = area;
    img.valued = Meet(area, used);
    if (img.valued && CellCount(*img.valued) <= limit) ReadContents(ws, img);
    // A block the size of the sheet keeps the formats only where the sheet has any.
    if (CellCount(area) <= limit) {
        img.formatted = area;
    } else {
        if (!extent) extent = Extent(ws);
        img.formatted = Meet(area, *extent);
    }
    if (img.formatted) {
        objects->CopyCells(ws.Objects(), *img.formatted, img.formatted->row1, img.formatted->col1, {});
        img.objects = objects;
    }
    return img;
}

// Puts the image back, given an area that holds every cell of the sheet with
// contents (the used area before the first image went back, and the images
// put back since).
void PutCellsWithin(const CellsImage& img, Worksheet& ws, const Area& used) {
    // What the area holds beyond the kept contents was empty.
    // Formats first: a cell formatted as text takes its text back as written.
    if (img.formatted)
        ws.Objects().CopyCells(*img.objects, *img.formatted, img.formatted->row1, img.formatted->col1, {});
    // Cleared whole first, so that an array block standing there now goes as one.
    if (std::optional<Area> m = Meet(img.area, used)) Range(ws, *m).ClearContents();
    WriteContents(img, ws);
}

// Where an image keeps what cells carry: formats read against the sheet's
// default, so that a cell without a format of its own goes back without one.
std::shared_ptr<qelxl::SheetObjects> ImageObjects(Worksheet& ws) {
    auto objects = std::make_shared<qelxl::SheetObjects>(ws, false);
    objects->Formats.SetDefault(ws.Objects().Formats.Default());
    return objects;
}

} // namespace

CellsImage TakeCells(Worksheet& ws, const Area& area, long limit) {
    std::optional<Area> extent;
    return TakeCellsWithin(ws, area, limit, UsedArea(ws), extent, ImageObjects(ws));
}

std::vector<CellsImage> TakeCells(Worksheet& ws, const std::vector<Area>& areas, long limit,
                                  const std::function<void()>& each) {
    const Area used = UsedArea(ws);
    std::optional<Area> extent;
    const auto objects = ImageObjects(ws);
    std::vector<CellsImage> images;
    images.reserve(areas.size());
    for (const Area& a : areas) {
        images.push_back(TakeCellsWithin(ws, a, limit, used, extent, objects));
        if (each) each();
    }
    return images;
}

void PutCells(const CellsImage& img, Worksheet& ws) {
    PutCellsWithin(img, ws, UsedArea(ws));
}

void PutCells(const std::vector<CellsImage>& images, Worksheet& ws) {
    Area used = UsedArea(ws);
    for (const CellsImage& img : images) {
        PutCellsWithin(img, ws, used);
        used = Span(used, img.area);
    }
}

LinesImage TakeLines(Worksheet& ws, bool rows, long first, long last) {
    LinesImage img{&ws, rows, {}};
    for (long i = first; i <= last; ++i) {
        Range line = rows ? ws.Rows(i) : ws.Columns(i);
        const double size = rows ? line.RowHeight() : line.ColumnWidth();
        const bool hidden = line.Hidden();
        const qelxl::LineSizing own = qelxl::LineSizingOf(ws, rows, i);
        if (!img.runs.empty() && img.runs.back().last == i - 1 && img.runs.back().size == size &&
            img.runs.back().hidden == hidden && img.runs.back().own == own)
            img.runs.back().last = i;
        else
            img.runs.push_back({i, i, size, hidden, own});
    }
    return img;
}

void PutLines(const LinesImage& img, Worksheet& ws) {
    for (const LinesImage::Run& run : img.runs) {
        Range lines = img.rows ? Range(ws, Area{run.first, 1, run.last, qelxl::kMaxColumns})
                               : Range(ws, Area{1, run.first, qelxl::kMaxRows, run.last});
        if (img.rows)
            lines.SetRowHeight(run.size);
        else
            lines.SetColumnWidth(run.size);
        lines.SetHidden(run.hidden);
        // The size shown is set through the lines, which moves what stands on
        // them; whether the line has one of its own is the store's.
        for (long i = run.first; i <= run.last; ++i)
            qelxl::SetLineSizing(ws, img.rows, i, run.own);
    }
}

namespace {
// The formula of a formula cell; an array block's at its first cell only.
void TakeFormula(Worksheet& ws, long row, long col, FormulaImage& img) {
    qelxl::StoredFormula f = qelxl::FormulaAt(ws, row, col);
    if (!f.array)
        img.entries.push_back({&ws, row, col, std::move(f.text), std::nullopt});
    else if (row == f.block.row1 && col == f.block.col1)
        img.entries.push_back({&ws, row, col, std::move(f.text), f.block});
}
} // namespace

std::optional<FormulaImage> TakeFormulas(qelxl::Workbook& book, long limit) {
    FormulaImage img;
    bool over = false;
    for (long i = 1; i <= book.Worksheets().Count() && !over; ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        qelxl::ForEachStoredCell(ws, [&](const qelxl::StoredCell& cell) {
            if (over || cell.kind != qelxl::StoredCell::Formula) return;
            TakeFormula(ws, cell.row, cell.col, img);
            over = static_cast<long>(img.entries.size()) > limit;
        });
        TakeNames(ws.Names(), img);
    }
    if (over) return std::nullopt;
    TakeNames(book.Names(), img);
    return img;
}

FormulaImage TakeFormulas(const qelxl::CutReach& reach) {
    FormulaImage img;
    for (const Range& cell : reach.cells)
        TakeFormula(cell.Parent(), cell.Row(), cell.Column(), img);
    for (qelxl::Name* name : reach.names)
        TakeName(*name, img);
    return img;
}

TextImage TakeText(Worksheet& ws, const std::string& name) {
    const qelxl::Shape& shape = ShapeOf(ws, name);
    return {shape.TextFrame, shape.Width, shape.Height};
}

void PutText(const TextImage& img, Worksheet& ws, const std::string& name) {
    qelxl::Shape& shape = ShapeOf(ws, name);
    shape.TextFrame = img.frame;
    shape.Width = img.width;
    shape.Height = img.height;
}

std::unique_ptr<SheetImage> TakeSheet(Worksheet& ws) {
    auto img = std::make_unique<SheetImage>();
    img->sheet = &ws;
    img->name = ws.GetName();
    img->codeName = ws.CodeName();
    img->codeModule = ws.CodeModule();
    img->visible = ws.Visible();
    img->tabColor = ws.TabColor();
    img->standardHeight = ws.StandardHeight();
    img->standardWidth = ws.StandardWidth();
    img->contents.sheet = &ws;
    img->contents.area = UsedArea(ws);
    img->contents.valued = img->contents.area;
    ReadContents(ws, img->contents);
    img->objects = std::make_unique<qelxl::SheetObjects>(ws, false);
    img->objects->CopyFrom(ws.Objects(), {});
    img->anchors = ws.Objects().Anchors;
    const Area extent = Extent(ws);
    img->rows = TakeLines(ws, true, 1, extent.row2);
    img->columns = TakeLines(ws, false, 1, extent.col2);
    for (long i = 1; i <= ws.Names().Count(); ++i) {
        const qelxl::Name& n = ws.Names().Item(i);
        img->names.push_back({BareName(n), n.RefersTo(), n.Visible()});
    }
    return img;
}

void PutSheet(const SheetImage& img, Worksheet& ws) {
    ws.SetName(img.name);
    try {
        ws.SetCodeName(img.codeName);
    } catch (const qel::Error&) {
        // Taken meanwhile: the sheet keeps the code name it was given.
    }
    ws.SetCodeModule(img.codeModule);
    // The names before the cells, so that formulas that use them find them.
    for (const SheetImage::OwnName& n : img.names)
        ws.Names().Add(n.name, n.refersTo, n.visible);
    ws.SetTabColor(img.tabColor);
    ws.SetStandardHeight(img.standardHeight);
    ws.SetStandardWidth(img.standardWidth);
    PutLines(img.rows, ws);
    PutLines(img.columns, ws);
    WriteContents(img.contents, ws);
    ws.Objects().CopyFrom(*img.objects, {});
    ws.Objects().Anchors = img.anchors;
    // What a file brought for the deleted sheet is the new one's.
    qelxl::BringsBack(ws, *img.sheet);
    ws.CopyProtection(*img.sheet);
    if (img.visible != qelxl::xlSheetVisible) ws.SetVisible(img.visible);
}

} // namespace qelWorkbench::app::undo
