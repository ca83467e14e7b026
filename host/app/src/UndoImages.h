// What an undo step keeps of the workbook: the contents and objects of an
// area of cells, the sizes of lines, the formulas and names a delete turns
// into #REF! or a cut rewrites, a shape's text, a whole sheet; each taken before or after an
// edit and put back through the engine's own operations. The steps of each
// kind (undo/) hold them.
#pragma once

#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/shapes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qelWorkbench::app::undo {

using qelxl::Area;
using qelxl::Worksheet;

long CellCount(const Area& a);
// The used range of a sheet as one area.
Area UsedArea(Worksheet& ws);

// Contents as entered and everything else cells carry (formats, merged
// areas, notes, validation, hyperlinks) of one area.
struct CellsImage {
    Worksheet* sheet = nullptr;
    Area area{};
    std::optional<Area> valued; // the part that held contents
    // Per cell: a formula's text, a constant as it is held (a number to the
    // last bit, a text that would read as something else with its apostrophe);
    // empty for the cells of an array block.
    qelxl::Grid formulas;
    std::vector<std::pair<Area, std::string>> arrays; // array blocks and their formula
    // Formulas a file brought that the engine cannot read, or that show the
    // value the file gave them (they call a function the engine lacks): they
    // go back as the file loader put them, with that value.
    struct Loaded {
        Area block; // one cell, or an array formula's block
        std::string text;
        qelxl::Grid values;
        bool held = false, array = false;
        qelxl::HeldOrigin origin;
    };
    std::vector<Loaded> loaded;
    // Texts in several fonts, with their runs.
    struct RichText {
        long row, col;
        std::string text;
        std::vector<qelxl::TextRun> runs;
    };
    std::vector<RichText> richTexts;
    std::optional<Area> formatted; // the part whose formats are kept
    // What the cells carry, in place; the images taken together share one.
    std::shared_ptr<const qelxl::SheetObjects> objects;

    long Cells() const { return valued ? CellCount(*valued) : 0; }
};

// The cells of `area` (contents only where there are no more than `limit`, and
// formats of the part the sheet uses when the area is larger).
CellsImage TakeCells(Worksheet& ws, const Area& area, long limit);
// Those of each area, the sheet's extent found once for all of them: an edit
// may reach thousands of single cells (Replace All). `each`, when given, is
// called after each area: a progress window waits on it.
std::vector<CellsImage> TakeCells(Worksheet& ws, const std::vector<Area>& areas, long limit,
                                  const std::function<void()>& each = {});
// Puts them back over what the area holds now.
void PutCells(const CellsImage& img, Worksheet& ws);
void PutCells(const std::vector<CellsImage>& images, Worksheet& ws);

// Heights (or widths) and hidden flags of lines first..last, in runs; each
// with the line's own size, so that a line of the standard size goes back
// without one of its own.
struct LinesImage {
    Worksheet* sheet = nullptr;
    bool rows = true;
    struct Run {
        long first, last;
        double size;
        bool hidden;
        qelxl::LineSizing own;
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> runs;
};

LinesImage TakeLines(Worksheet& ws, bool rows, long first, long last);
void PutLines(const LinesImage& img, Worksheet& ws);

// The formulas of every sheet of a workbook, by cell: a delete turns those
// that read the deleted cells into #REF!, and its undo writes them back.
struct FormulaImage {
    struct Entry {
        Worksheet* sheet;
        long row, col;
        std::string formula;
        std::optional<Area> array; // an array block, kept at its first cell
    };
    std::vector<Entry> entries;
    // Defined names and what they refer to, the same way; a worksheet-level
    // one with its sheet and its name there, by which the sheet an undo
    // brought back finds its own.
    struct NameEntry {
        qelxl::Name* name;
        Worksheet* scope;
        std::string bare;
        std::string refersTo;
    };
    std::vector<NameEntry> names;
};

// Nothing when the workbook holds more formulas than `limit`. Only the stored
// cells are visited, so a large sheet of numbers costs little.
std::optional<FormulaImage> TakeFormulas(qelxl::Workbook& book, long limit);
// The formulas and names a cut will rewrite (qelxl::CutReaders).
FormulaImage TakeFormulas(const qelxl::CutReach& reach);

// The text of a shape with its formats, and its size, which a frame sized to
// its text changes with the text.
struct TextImage {
    qelxl::TextFrame frame;
    float width = 0, height = 0;
};

// Raise 1004 when the sheet has no shape of that name (any more).
TextImage TakeText(Worksheet& ws, const std::string& name);
void PutText(const TextImage& img, Worksheet& ws, const std::string& name);

// A whole sheet: its contents, cell objects, drawing objects and charts,
// line sizes, its own names, and what the sheet itself is (name, code name
// and module, visibility, tab colour). Its protection is taken from the
// deleted sheet itself, which the workbook keeps.
struct SheetImage {
    Worksheet* sheet = nullptr;
    std::string name, codeName, codeModule;
    long visible = qelxl::xlSheetVisible;
    std::optional<long> tabColor;
    double standardHeight = 0, standardWidth = 0;
    CellsImage contents; // without its objects: the sheet's are kept whole
    std::unique_ptr<qelxl::SheetObjects> objects;
    // The areas what a file brought stands on, shared with it: they follow the
    // edits of the sheet brought back.
    std::vector<std::shared_ptr<qelxl::AnchorArea>> anchors;
    LinesImage rows, columns;
    // The sheet-level names, hidden ones included: a method sheet's settings
    // and kind live there.
    struct OwnName {
        std::string name, refersTo;
        bool visible;
    };
    std::vector<OwnName> names;
};

std::unique_ptr<SheetImage> TakeSheet(Worksheet& ws);
// Gives `ws` (new, empty) everything the image holds.
void PutSheet(const SheetImage& img, Worksheet& ws);

} // namespace qelWorkbench::app::undo
