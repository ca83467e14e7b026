// What an opened file brought that the engine does not model, kept with the
// workbook and its sheets (as their foreign objects) until the next save, and
// the protection password a file keeps only as hashes.
#pragma once

#include "following.h"
#include "opaque.h"
#include "styles.h"

#include "qel/sheet/filteredrows.h"
#include "qel/sheet/keptreferences.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/sheetobjects.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel::xlsx::detail {

struct KeptSheet : qelxl::RowFilter {
    // The sheet it was read for: a copy of the sheet carries it, but what
    // stands on its cells is written for the sheet itself only.
    const qelxl::Worksheet* sheet = nullptr;
    // Elements of the sheet part by their slot in the part's order
    // ("autoFilter", "pageSetup", "extLst", ...; "sheetPr" for what the sheet's
    // properties hold besides the code name and tab colour).
    std::vector<std::pair<std::string, OpaqueXml>> elements;
    // Of those, by their index, the ones whose areas follow the cells (the
    // filter, sorts, protected areas, ignored errors).
    std::map<size_t, FollowingAreas> elementAreas;
    // Tables: their parts (which the "tableParts" element points to), with the
    // areas they name and the anchor of the table itself, whose columns follow.
    struct Table {
        std::shared_ptr<const OpaquePart> part;
        FollowingAreas areas;
        std::shared_ptr<qelxl::AnchorArea> area;
        std::vector<std::string> calculated; // the calculated columns' formulas as read
    };
    std::vector<Table> tables;
    // Attributes of <sheetPr> and <sheetFormatPr> the engine does not model.
    std::vector<std::pair<std::string, std::string>> sheetPrAttributes, sheetFormatAttributes;
    // Conditional formats: each the source of the sheet's conditions made of
    // it, which say where it stands now (structural edits, pastes and cuts
    // move them, FormatConditions.Delete clears them); written back while any
    // stands, copies on other sheets and in other workbooks too.
    struct Condition : qelxl::ForeignObject {
        std::vector<qelxl::Area> areas;                          // as read
        std::vector<std::shared_ptr<qelxl::AnchorArea>> anchors; // the same areas, following the sheet
        OpaqueXml xml;
        // The rules the sheet draws of it, which a save does not write again.
        std::vector<std::shared_ptr<const qelxl::FormatCondition>> rules;
        // The <dxf> its rules show by their dxfId, for a copy saved in
        // another workbook, whose formats are numbered otherwise.
        std::map<long, std::string> dxfs;
    };
    std::vector<std::shared_ptr<const Condition>> conditions;
    // Data tables: the <f t="dataTable"> of the block's first cell, written
    // where the block stands, its input cells (r1, r2) where they stand; an
    // edit that would cut the block or delete an input cell is refused.
    struct DataTable {
        std::shared_ptr<qelxl::AnchorArea> block;
        std::string xml;
        FollowingAreas areas;
    };
    std::vector<DataTable> dataTables;
    // Parts the sheet points to that no element names (pivot tables,
    // threaded comments, parts of other programs), with the areas they stand
    // on (a pivot table's place, the cells of threaded comments): written
    // where those stand; a part whose areas all went goes with them.
    struct Part {
        OpaqueRel rel;
        std::string what; // as a warning names it: "the pivot table \"Costs\""
        FollowingAreas areas;
        // Threaded comments: the note of each one's cell, as it was read.
        std::vector<std::pair<std::shared_ptr<qelxl::AnchorArea>, std::string>> notes;
        // A pivot table: its cache, and the area of a sheet the cache is made
        // from (on that sheet's anchors).
        std::shared_ptr<const OpaquePart> cache;
        FollowingAreas source;
        const qelxl::Worksheet* sourceSheet = nullptr; // named anew when renamed
    };
    std::vector<Part> parts;
    // The shapes of the sheet's legacy drawing that are no notes (form
    // controls, the pictures of embedded objects) as the file wrote them,
    // after the shape types they use: written back beside the notes, on the
    // sheet they were read for only, with the elements that name them.
    struct Legacy {
        std::string shapes;
        // The drawing's namespace declarations but those of v, o and x.
        std::vector<std::pair<std::string, std::string>> declarations;
        std::set<std::string> types; // the shape types' ids
        std::set<std::string> ids;   // the shapes' ids ("_x0000_s1025")
        std::set<long> blocks;       // the blocks of 1,024 ids those take
        std::vector<OpaqueRel> rels; // the drawing's relationships, ids as they were
        std::string what;            // as a message names them: "form controls"
        // The drawing was missing or unreadable: what names its shapes (the
        // elements, the twins in the drawing) goes too.
        bool lost = false;
        // Each shape's place: the corners of its anchor (column, offset,
        // row, offset of each, from 0), on cells that follow the sheet's
        // rows and columns as the shape's placement says. A save writes the
        // shape, and its entry in <controls>, where they stand then.
        struct Placed {
            long number = -1;           // its id's number, the entry's shapeId
            size_t start = 0, size = 0; // its text in `shapes`
            std::array<long, 8> anchor{};
            bool moves = true, sizes = true;
            // Each corner's cell, as the first of an area to the sheet's
            // end (which a deletion of the cell leaves at the next line).
            std::shared_ptr<qelxl::AnchorArea> from, to;
            // The cells it is linked to and lists by the drawing's names
            // ("FmlaLink", "FmlaRange", ...) as read: `from` holds each as a
            // formula, which follows the sheet's edits.
            std::vector<std::pair<std::string, std::string>> links;
            // The anchor where the corners stand now.
            std::array<long, 8> Now() const;
            // The links an edit changed, with their texts now.
            std::vector<std::pair<std::string, std::string>> LinksNow() const;
        };
        std::vector<Placed> placed;
        // `shapes` with each moved shape's anchor where it stands now.
        std::string ShapesNow() const;
    } legacy;
    // The kept elements that name shapes of the legacy drawing (<controls>,
    // <oleObjects>, or the mc:AlternateContent around them), by index.
    std::set<size_t> legacyElements;
    // Rows the file left to the height of their contents (no height given)
    // that the reader grew to show their wrapped text, with that height: a
    // row still of it is written without one.
    std::map<long, double> fittedRows;
    static const KeptSheet* Of(qelxl::Worksheet& ws);
    // The sheet's autofilter while a filter is set on one of its columns.
    std::optional<qelxl::Area> FilteredList(const qelxl::Worksheet& ws) const override;
};

// The <formula> elements of a kept <conditionalFormatting>'s rules that the
// sheet does not draw (every kind but cellIs, expression and colorScale), in
// order: their texts follow the cells on the format's first anchor.
std::vector<pugi::xml_node> UndrawnFormulas(const pugi::xml_node& formatting);

struct KeptWorkbook : qelxl::ForeignObject {
    // Defined names the engine cannot hold (built-in print names, links to
    // other files), as written but for the sheet they belong to, which is
    // counted again when they are written.
    struct DefinedName {
        std::vector<std::pair<std::string, std::string>> attributes; // localSheetId left out
        std::string text;
        bool local = false;                      // belongs to a sheet
        const qelxl::Worksheet* scope = nullptr; // that sheet, when it is a worksheet
        std::string sheetName;                   // that sheet's name, else
        // Its text following the cells and sheets it names (a union in
        // parentheses), and that text as read: written anew once it moved.
        std::shared_ptr<qelxl::KeptReferences> follows;
        std::string followedAsRead;
    };
    std::vector<DefinedName> definedNames;
    // Parts the workbook pointed to that nothing here reads (a theme, custom
    // XML, links to other files, pivot caches), with their relationship types.
    std::vector<OpaqueRel> parts;
    // The macro project, never run: written back only into a file whose name
    // lets it hold macros (.xlsm).
    OpaqueRel macros;
    // Elements of the workbook part by their slot ("fileVersion",
    // "workbookProtection", "externalReferences", "pivotCaches", "extLst", ...)
    // and the attributes of <workbookPr> other than the date system.
    std::vector<std::pair<std::string, OpaqueXml>> elements;
    std::vector<std::pair<std::string, std::string>> workbookPrAttributes;
    // The attributes of <calcPr> but for those a save writes anew (the
    // calculation's id and mode, a calculation on opening): iterative
    // calculation, precision as shown, ...
    std::vector<std::pair<std::string, std::string>> calcPrAttributes;
    // Sheets the engine does not show (chart sheets, dialog sheets), each
    // after the worksheet it followed (null: first).
    struct Sheet {
        std::string name, state;
        OpaqueRel rel;
        const qelxl::Worksheet* after = nullptr;
        long position = 0; // among all sheets of the file, from 0
        // A chart sheet's charts: each part with its references, which follow
        // the cells; the part is written with them and with caches of what
        // the cells hold.
        struct Chart {
            std::shared_ptr<const OpaquePart> part;
            std::shared_ptr<qelxl::KeptReferences> references;
        };
        std::vector<Chart> charts;
    };
    std::vector<Sheet> sheets;
    // Each chart part a file brought, with the number formats of the cells
    // its references read when it was opened (ChartCellFormats): a cache's
    // format code is written anew only where its cells' format changed since.
    std::map<const OpaquePart*, std::vector<std::string>> chartFormats;
    // The styles of kept conditional formats.
    std::string dxfs;
    // Fonts, fills and borders as the file wrote them.
    KeptPieces stylePieces;
    // The document properties (author, title, dates, ...) as read: written
    // back with the time of the save as the time of the last change.
    std::string coreProperties;
    // The extended properties (company, manager, link base, ...) as read:
    // written back naming this program as the one that saved them.
    std::string extendedProperties;
    // Parts the package's root points to besides the workbook and its
    // properties (custom properties, a thumbnail, ...), written back as read.
    std::vector<OpaqueRel> packageParts;
    static const KeptWorkbook* Of(qelxl::Workbook& book);
};

// The flags of a sheet's protection in a file, each the refusal of one
// allowance, and what the schema takes when a file leaves one out.
struct ProtectionFlag {
    const char* name;
    bool qelxl::SheetAllowances::*allowed;
    bool refusedByDefault;
};
inline const std::vector<ProtectionFlag>& ProtectionFlags() {
    using A = qelxl::SheetAllowances;
    static const std::vector<ProtectionFlag> flags = {
        {"scenarios", &A::editScenarios, false},
        {"formatCells", &A::formatCells, true},
        {"formatColumns", &A::formatColumns, true},
        {"formatRows", &A::formatRows, true},
        {"insertColumns", &A::insertColumns, true},
        {"insertRows", &A::insertRows, true},
        {"insertHyperlinks", &A::insertHyperlinks, true},
        {"deleteColumns", &A::deleteColumns, true},
        {"deleteRows", &A::deleteRows, true},
        {"selectLockedCells", &A::selectLockedCells, false},
        {"sort", &A::sort, true},
        {"autoFilter", &A::autoFilter, true},
        {"pivotTables", &A::pivotTables, true},
        {"selectUnlockedCells", &A::selectUnlockedCells, false},
    };
    return flags;
}

// Sheet protection read from a file: the password is known only by its
// hashes, which Unprotect checks and the next save writes back as they were.
struct FilePassword : qelxl::PasswordVerifier {
    std::vector<std::pair<std::string, std::string>> attributes; // password, algorithmName, ...
    std::string legacy;                                          // "CC3D", may be empty
    std::string algorithm, hash, salt;
    long spinCount = 0;
    bool Matches(std::string_view password) const override;
    std::string LegacyHash() const override { return legacy; }
};

} // namespace qel::xlsx::detail
