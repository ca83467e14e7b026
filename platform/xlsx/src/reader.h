// What the parts of one open share: the package, the string table, the
// styles, the theme, the parts kept for writing back, the warnings.
#pragma once

#include "colors.h"
#include "kept.h"
#include "opaque.h"
#include "package.h"
#include "refs.h"
#include "styles.h"
#include "textruns.h"
#include "zipio.h"

#include "qel/error.h"
#include "qel/progress.h"
#include "qel/sheet/sheet.h"
#include "qel/xlsx/xlsx.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qel::xlsx::detail {

struct ExactPlaceIn {
    double left, top, width, height;
    long fillScheme = -1, lineScheme = -1;
    // Charts: the font scaling and the marker colours' palette entries
    // ("back:fore" by series, ";" between).
    bool autoScaleFont = true;
    std::string markerColorIndexes;
};

struct ReadContext {
    ZipReader& zip;
    qelxl::Workbook& book;
    OpenReport& report;
    std::map<std::string, std::string> contentTypes; // "/part" and extensions
    Theme theme;
    std::unique_ptr<StyleReader> styles;
    std::vector<ItemText> strings;
    // Cells whose formulas could not be read (held as text), and the
    // functions the engine lacks with the cells whose formulas call them.
    std::vector<std::string> unreadable;
    std::set<std::string> unknownFunctions;
    std::vector<std::string> keptValues; // cells, in the order read
    std::unique_ptr<OpaqueLoader> opaque;
    // From the project's part: exact places by sheet position and name.
    std::map<std::pair<long, std::string>, ExactPlaceIn> places;
    // Sheets whose names the engine refused, with the names they got.
    std::vector<SheetRename> renamedSheets;
    // Code names the engine refused, by sheet: told once the sheet has the
    // one it keeps.
    std::map<const qelxl::Worksheet*, std::string> refusedCodeNames;
    // The iterative calculation the workbook asks for (its steps and the
    // change it stops at, as the file gives them), which is not done here;
    // then the values its file stored for formulas, to tell which cells show
    // others.
    struct Iteration {
        std::string steps, change;
    };
    std::optional<Iteration> iteration;
    struct StoredValue {
        qelxl::Worksheet* sheet;
        long row, col;
        qel::Variant value;
    };
    std::vector<StoredValue> stored;
    // Parts the package refers to but lacks, each reported once. Without its
    // string table (named here), text cells are read empty; whether one was.
    std::set<std::string> missing;
    std::string stringsMissing;
    bool textLost = false;
    // Who hears how far the open got; a stop raises UserInterrupt (Tick).
    qel::Progress* progress = nullptr;
    ReadContext(ZipReader& z, qelxl::Workbook& b, OpenReport& r) : zip(z), book(b), report(r) {}

    void Stage(const std::string& what, long steps) {
        if (progress) progress->Stage(what, steps);
    }
    // `done` steps of the stage are done; raises UserInterrupt when the person asked to stop.
    void Tick(long done) {
        if (progress && !progress->Step(done))
            qel::Raise(qel::vb::UserInterrupt, kErrorSource, "The open was cancelled");
    }

    std::unique_ptr<pugi::xml_document> Parse(const std::string& part);
    std::vector<Relationship> Rels(const std::string& part);
    void Warn(std::string text) { report.warnings.push_back(std::move(text)); }
    // Whether the package holds `part`; when it does not, the user is told,
    // with what was left out for it ("the notes of the sheet \"S\" were left
    // out").
    bool Present(const std::string& part, const std::string& leftOut);
    // A formula or reference of the file as it reads here: renamed sheets
    // under their new names.
    std::string Here(std::string_view formula) const { return RenameSheets(formula, renamedSheets); }
};

// The tables of a worksheet's part, given to the engine before any formula
// (a defined name's too) is read: formulas name them.
void ReadTables(ReadContext& ctx, qelxl::Worksheet& ws, const std::string& part);
// One worksheet from its part; `index` counts from 0 in workbook order.
void ReadSheet(ReadContext& ctx, qelxl::Worksheet& ws, long index, const std::string& part);
// A drawing part into the sheet's shapes and charts. The twins of the shapes
// of the legacy drawing (`legacy`, whose messages tell them, or lost with
// it) have no message of their own.
void ReadDrawing(ReadContext& ctx, qelxl::Worksheet& ws, long index, const std::string& part,
                 const KeptSheet::Legacy& legacy);
// A chart part into a new chart object of `ws`; false when its kind is not
// one the engine models (the caller keeps it as it is).
bool ReadChart(ReadContext& ctx, qelxl::Worksheet& ws, long index, const std::string& part,
               const std::string& name, double left, double top, double width, double height, bool visible,
               bool locked);
// What a chart part shows, as a message names it ("pie chart", "3-D column
// chart"); "chart" when it cannot tell.
std::string ChartKind(ReadContext& ctx, const std::string& part);
// The notes of a sheet from its comments part with their boxes from its
// legacy drawing, whose other shapes go into `kept` (either part "" for none).
void ReadNotes(ReadContext& ctx, qelxl::Worksheet& ws, const std::string& commentsPart,
               const std::string& vmlPart, KeptSheet& kept);

// Rich text (<r><rPr/><t/></r> or <t>) as runs.
struct TextRun;
std::vector<TextRun> ReadRichText(ReadContext& ctx, const pugi::xml_node& node,
                                  const qelxl::FontFormat& base);

} // namespace qel::xlsx::detail
