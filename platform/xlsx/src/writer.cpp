// Saving: the sheets stream out first (collecting shared strings and styles),
// then the workbook, the string table, the styles, the project's own part,
// kept parts, the document properties and the package's tables; the package
// takes the file's name only when all of it is written.
#include "writer.h"

#include "asread.h"
#include "colors.h"
#include "kept.h"
#include "keptwriter.h"
#include "package.h"
#include "refs.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/reserve.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/xlsx/xlsx.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <utility>

#include <pugixml.hpp>

namespace qel::xlsx {

using namespace qelxl;
using namespace detail;

namespace detail {

// Equal plain texts share one entry, while count_ grows with each call: "a", "b", "a" return 0, 1,
// 0 and leave a count of 3 with 2 entries.
long SharedStrings::Index(std::string_view text) {
    ++count_;
    auto [it, fresh] = index_.emplace(std::string(text), static_cast<long>(entries_.size()));
    if (fresh) entries_.push_back(Entry{std::string(text), false});
    return it->second;
}

// Rich items are not entered in index_, so equal ones get an entry each, and a plain text is never
// matched to one. They share the numbering of the plain entries.
long SharedStrings::AddRich(std::string xml) {
    ++count_;
    entries_.push_back(Entry{std::move(xml), true});
    return static_cast<long>(entries_.size() - 1);
}

void SharedStrings::Write(XmlWriter& w) const {
    w.Declaration();
    w.Start("sst");
    w.Attr("xmlns", ns::kMain);
    w.Attr("count", count_);
    w.Attr("uniqueCount", entries_.size());
    // Entries go out in the order they were added, because the indexes handed out are positions in
    // this list.
    for (const Entry& e : entries_) {
        w.Start("si");
        if (e.rich)
            w.Raw(e.text);
        else
            w.TextElement("t", e.text);
        w.End();
    }
    w.End();
    w.Flush();
}

// Returns the part name for an image and writes the part on first sight. The map is keyed by the
// full bytes, so a picture used several times is stored once.
std::string WriteContext::Media(const std::vector<std::uint8_t>& bytes) {
    std::string data(bytes.begin(), bytes.end());
    if (auto it = media.find(data); it != media.end()) return it->second;
    // The name's extension also decides the content type, which is registered as a default for
    // that extension below.
    const bool jpeg = data.size() >= 3 && data.compare(0, 3, "\xFF\xD8\xFF", 3) == 0;
    std::string name = Name("xl/media/image" + std::to_string(++images) + (jpeg ? ".jpeg" : ".png"));
    Part(name, data, "");
    if (jpeg)
        types.Default("jpeg", "image/jpeg");
    else
        types.Default("png", "image/png");
    // The bytes are moved into the map only after Part has written them.
    media.emplace(std::move(data), name);
    return name;
}

// Writes a whole part in one go. An empty content type records no override, which leaves the part
// to the default of its extension, as for images and relationship parts.
void WriteContext::Part(const std::string& name, const std::string& text, const std::string& contentType) {
    usedNames.insert(name);
    zip.BeginPart(name);
    zip.Write(text);
    zip.EndPart();
    if (!contentType.empty()) types.Override(name, contentType);
}

} // namespace detail

namespace {

// The "Z" in the format says UTC, so the time must come from gmtime_r and not from local time.
std::string Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

constexpr const char* kDcTerms = "http://purl.org/dc/terms/";
constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

// The document properties: as a file brought them, the time of the last
// change the time of this save; a workbook made here gets its dates.
std::string CorePropertiesXml(const std::string& kept, const std::string& now) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    pugi::xml_document doc;
    // Without properties, or with ones that don't parse, a new document is made whose created and
    // modified dates are both now. Whitespace-only text is kept in parsing so that the rest goes
    // back as it came.
    if (kept.empty() ||
        !doc.load_buffer(kept.data(), kept.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return declaration +
               "<cp:coreProperties "
               "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
               "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
               now + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now +
               "</dcterms:modified></cp:coreProperties>";
    pugi::xml_node root = doc.document_element();
    // The element is matched by local name and namespace, since a file may bind any prefix to it.
    for (pugi::xml_node n : root.children())
        if (Local(n) == "modified" && NamespaceUri(n) == kDcTerms) {
            n.text().set(now.c_str());
            return declaration + NodeXml(root);
        }
    // The file had no such date: it goes in under prefixes of its own.
    root.append_attribute("xmlns:qdcterms") = kDcTerms;
    root.append_attribute("xmlns:qxsi") = kXsi;
    pugi::xml_node modified = root.append_child("qdcterms:modified");
    modified.append_attribute("qxsi:type") = "qdcterms:W3CDTF";
    modified.text().set(now.c_str());
    return declaration + NodeXml(root);
}

// The extended properties as read (company, manager, link base, ...), but for
// the application that saved them, which is this one; it writes no version.
std::string ExtendedPropertiesXml(const std::string& kept, const std::string& application) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    pugi::xml_document doc;
    if (kept.empty() ||
        !doc.load_buffer(kept.data(), kept.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return declaration +
               "<Properties "
               "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
               "<Application>" +
               application + "</Application></Properties>";
    pugi::xml_node root = doc.document_element();
    const std::string ns = NamespaceUri(root);
    pugi::xml_node named;
    for (pugi::xml_node n = root.first_child(); n;) {
        // The next sibling is fetched first because n may be removed below.
        pugi::xml_node next = n.next_sibling();
        const bool own = n.type() == pugi::node_element && NamespaceUri(n) == ns;
        // The first Application element stays in its place and gets the new name; further ones and
        // AppVersion are removed. Elements of other namespaces are left alone.
        if (own && Local(n) == "Application" && !named)
            named = n;
        else if (own && (Local(n) == "Application" || Local(n) == "AppVersion"))
            root.remove_child(n);
        n = next;
    }
    if (!named) {
        const std::string rootName = root.name();
        const size_t colon = rootName.find(':');
        // The new element takes the root's prefix to land in the same namespace: under
        // "ap:Properties" it is "ap:Application", under plain "Properties" just "Application".
        const std::string name =
            (colon == std::string::npos ? std::string() : rootName.substr(0, colon + 1)) + "Application";
        named = root.append_child(name.c_str());
    }
    named.remove_children();
    named.text().set(application.c_str());
    return declaration + NodeXml(root);
}

// One sheet of the workbook part, in the order written: a worksheet or a
// kept sheet of another kind.
struct SheetSlot {
    // Either worksheet or kept is set, not both. The id is the relationship id in the workbook
    // part; Save fills it in while writing the sheets, before WorkbookXml reads it.
    Worksheet* worksheet = nullptr;
    const KeptWorkbook::Sheet* kept = nullptr;
    std::string id;
};

// The worksheets in order, each kept sheet after the worksheet it followed.
std::vector<SheetSlot> SheetOrder(Workbook& book, const KeptWorkbook* kept) {
    std::vector<SheetSlot> out;
    auto keptAfter = [&](const Worksheet* after) {
        if (!kept) return;
        for (const KeptWorkbook::Sheet& k : kept->sheets)
            if (k.after == after) out.push_back(SheetSlot{nullptr, &k, {}});
    };
    // Kept sheets without a predecessor stood before the first worksheet.
    keptAfter(nullptr);
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        out.push_back(SheetSlot{&ws, nullptr, {}});
        keptAfter(&ws);
    }
    // Kept sheets whose worksheet was deleted go last.
    auto standing = [&](const KeptWorkbook::Sheet& k) {
        // Worksheets are compared by address. A kept sheet whose predecessor is still in the book
        // was placed by the loop above, and this check keeps it from being listed twice.
        for (long i = 1; i <= book.Worksheets().Count(); ++i)
            if (k.after == &book.Worksheets().Item(i)) return true;
        return false;
    };
    if (kept)
        for (const KeptWorkbook::Sheet& k : kept->sheets)
            if (k.after && k.after->Deleted() && !standing(k)) out.push_back(SheetSlot{nullptr, &k, {}});
    return out;
}

// A kept sheet's part (or one it points to, `depth` steps down); a chart
// sheet's with its charts reading their cells as they are now, the parts on
// the way to them written anew where a chart changed.
std::shared_ptr<const OpaquePart> KeptSheetPart(Workbook& book, const KeptWorkbook::Sheet& k,
                                                const std::shared_ptr<const OpaquePart>& part, int depth = 0) {
    // Charts are looked for before the depth limit applies, since they turn up at depth 2: the
    // sheet is 0, its drawing 1, the drawing's charts 2.
    for (const KeptWorkbook::Sheet::Chart& c : k.charts)
        if (c.part == part) return RefreshedChartPart(part, book, c.references->References);
    // The sheet, its drawing, the drawing's charts.
    if (k.charts.empty() || depth >= 2) return part;
    // The kept parts are shared and must not change, so a part is copied only when one of its
    // children came back different. An unchanged part returns the same pointer, which is how the
    // caller one level up knows it needs no copy.
    std::shared_ptr<OpaquePart> copy;
    for (size_t i = 0; i < part->rels.size(); ++i) {
        const std::shared_ptr<const OpaquePart>& was = part->rels[i].part;
        if (!was) continue;
        std::shared_ptr<const OpaquePart> now = KeptSheetPart(book, k, was, depth + 1);
        if (now == was) continue;
        if (!copy) copy = std::make_shared<OpaquePart>(*part);
        copy->rels[i].part = std::move(now);
    }
    return copy ? copy : part;
}

// A union of areas is written as other programs write it: without the
// parentheses the engine keeps around it.
std::string NameFormula(std::string text) {
    // Formulas in the file carry no leading equals sign.
    if (!text.empty() && text[0] == '=') text.erase(0, 1);
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return text;
    // The outer parentheses go only if the first one closes at the very end and a comma stands
    // directly inside them. "(A1,B2)" becomes "A1,B2"; "(A1+B2)" has no comma and "(SUM(A1,B2))"
    // has its comma at depth 2, so both stay as they are.
    bool whole = true, union_ = false;
    ForEachUnquoted(text, [&](size_t i, int depth) {
        char c = text[i];
        if ((c == ')' || c == '}') && depth == 0 && i + 1 < text.size()) whole = false; // "(a)+(b)"
        if (c == ',' && depth == 1) union_ = true;
        // Once the first parenthesis has closed early the answer is settled, and the scan can
        // stop.
        return whole;
    });
    if (!whole) return text;
    return union_ ? text.substr(1, text.size() - 2) : text;
}

// Builds the workbook part. The schema fixes the order of its child elements, so the kept elements
// in `slots` are woven in between the written ones; moving a line here can make the file
// unreadable to others. Needs the ids in `order`, so the sheets must have been written.
std::string WorkbookXml(WriteContext& ctx, const std::vector<SheetSlot>& order,
                        const std::map<std::string, std::string, std::less<>>& slots) {
    Workbook& book = ctx.book;
    const KeptWorkbook* kept = KeptWorkbook::Of(book);
    // A slot the file did not have gives an empty string, and nothing is written for it.
    auto raw = [&](std::string_view slot) {
        if (auto it = slots.find(slot); it != slots.end()) return it->second;
        return std::string();
    };
    StringSink sink;
    XmlWriter w(sink);
    w.Declaration();
    w.Start("workbook");
    w.Attr("xmlns", ns::kMain);
    w.Attr("xmlns:r", ns::kRel);
    w.Raw(raw("fileVersion"));
    w.Raw(raw("fileSharing"));
    w.Start("workbookPr");
    if (kept) {
        for (const auto& [name, value] : kept->workbookPrAttributes)
            w.Attr(name, value);
    } else {
        w.Attr("defaultThemeVersion", 124226L);
    }
    if (book.Date1904()) w.Attr("date1904", "1");
    w.End();
    w.Raw(raw("workbookProtection"));
    // The active tab counts kept sheets too, as the file does. Tab 0 is the default and is left
    // out.
    long active = 0;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i].worksheet == &book.ActiveSheet()) active = static_cast<long>(i);
    w.Start("bookViews");
    w.Start("workbookView");
    if (active) w.Attr("activeTab", active);
    w.End();
    w.End();
    w.Start("sheets");
    for (size_t i = 0; i < order.size(); ++i) {
        const SheetSlot& s = order[i];
        w.Start("sheet");
        if (s.worksheet) {
            Worksheet& ws = *s.worksheet;
            w.Attr("name", ws.GetName());
            // Sheet ids are numbered afresh by position; r:id is what ties the entry to its part.
            w.Attr("sheetId", static_cast<long>(i + 1));
            if (ws.Visible() == xlSheetHidden) w.Attr("state", "hidden");
            if (ws.Visible() == xlSheetVeryHidden) w.Attr("state", "veryHidden");
        } else {
            w.Attr("name", s.kept->name);
            w.Attr("sheetId", static_cast<long>(i + 1));
            if (!s.kept->state.empty() && s.kept->state != "visible") w.Attr("state", s.kept->state);
        }
        w.Attr("r:id", s.id);
        w.End();
    }
    w.End();
    w.Raw(raw("functionGroups"));
    w.Raw(raw("externalReferences"));
    // The zero-based place of a sheet in the written order, -1 if it is not there: worksheets are
    // found by address, kept sheets by name. With a chart sheet kept between two worksheets, the
    // second worksheet is at 2, not 1.
    auto position = [&](const Worksheet* ws, const std::string& keptName) -> long {
        for (size_t i = 0; i < order.size(); ++i)
            if ((ws && order[i].worksheet == ws) || (!ws && order[i].kept && order[i].kept->name == keptName))
                return static_cast<long>(i);
        return -1;
    };
    // A name of a sheet that is gone has no sheet to point at: a reader
    // refuses the file for it, so it is left out and the person told.
    auto leaveOut = [&](const std::string& name) {
        ctx.warnings.push_back("The save left out the name \"" + name + "\" of a sheet that was deleted.");
    };
    std::vector<Name*> names;
    for (long i = 1; i <= book.Names().Count(); ++i)
        names.push_back(&book.Names().Item(i));
    if (!names.empty() || (kept && !kept->definedNames.empty())) {
        w.Start("definedNames");
        for (Name* n : names) {
            std::string full = n->GetName();
            // The engine's name may carry its sheet, as in "Sheet1!Total"; the file wants "Total"
            // and the sheet as localSheetId. The last exclamation mark is taken because a sheet
            // name may contain one itself.
            size_t bang = full.rfind('!');
            const std::string name = bang == std::string::npos ? full : full.substr(bang + 1);
            Worksheet* scope = n->Scope();
            const long local = scope ? position(scope, {}) : -1;
            if (scope && local < 0) {
                leaveOut(name);
                continue;
            }
            w.Start("definedName");
            // The file format marks its built-in names with the prefix _xlnm., which a sheet's
            // print area needs to be recognised as one.
            w.Attr("name", scope && name == "Print_Area" ? std::string("_xlnm.Print_Area") : name);
            if (scope) w.Attr("localSheetId", local);
            if (!n->Visible()) w.Attr("hidden", "1");
            const std::string text = RefersToForFile(book, name, scope);
            // An empty text from RefersToForFile means the engine's own reference is written.
            w.Text(FormulaForFile(NameFormula(text.empty() ? n->RefersTo() : text)));
            w.End();
        }
        if (kept)
            for (const KeptWorkbook::DefinedName& d : kept->definedNames) {
                std::string name;
                // The name is looked up only for the warning; the attributes themselves are
                // written back in their old order below.
                for (const auto& [a, v] : d.attributes)
                    if (a == "name") name = v;
                // A local name belongs to a worksheet by pointer or to a kept sheet by name. A
                // deleted worksheet is passed as null, so only a kept sheet with that name can
                // still match. A global name gets -1, which the check below ignores.
                long at =
                    d.local ? position(d.scope && !d.scope->Deleted() ? d.scope : nullptr, d.sheetName) : -1;
                if (d.local && at < 0) {
                    leaveOut(name);
                    continue;
                }
                w.Start("definedName");
                for (const auto& [a, v] : d.attributes) {
                    w.Attr(a, v);
                    // The position is worked out for this save, since sheets may have been added,
                    // moved or deleted after the file was read.
                    if (a == "name" && d.local) w.Attr("localSheetId", at);
                }
                // While the followed reference still reads as it did on loading, the file's own
                // text goes back unchanged. Once it differs, the current reference is written
                // instead. A name that follows nothing compares equal to itself and so keeps its
                // text.
                const std::string& now = d.follows ? d.follows->References.front() : d.followedAsRead;
                w.Text(now == d.followedAsRead ? d.text : NameFormula(now));
                w.End();
            }
        w.End();
    }
    w.Start("calcPr");
    w.Attr("calcId", 124519L);
    // The calculation mode belongs to the application, not the workbook. Automatic is the format's
    // default and is not written.
    if (book.Parent().Calculation() == xlCalculationManual) w.Attr("calcMode", "manual");
    if (book.Parent().Calculation() == xlCalculationSemiautomatic) w.Attr("calcMode", "autoNoTable");
    if (kept)
        for (const auto& [name, value] : kept->calcPrAttributes)
            w.Attr(name, value);
    w.End();
    // These elements follow calcPr in the schema, in this order.
    for (const char* slot : {"oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes",
                             "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"})
        w.Raw(raw(slot));
    w.End();
    w.Flush();
    return sink.text;
}

// Builds the project's own part, for what the standard parts have no place for: code modules,
// exact object positions and palette entries of colours.
std::string ProjectXml(WriteContext& ctx) {
    StringSink sink;
    XmlWriter w(sink);
    w.Declaration();
    w.Start("workbook");
    w.Attr("xmlns", kProjectNamespace);
    for (long i = 1; i <= ctx.book.Worksheets().Count(); ++i) {
        Worksheet& ws = ctx.book.Worksheets().Item(i);
        w.Start("sheet");
        // The index counts worksheets from 0 and passes over kept sheets, unlike the tab positions
        // in the workbook part.
        w.Attr("index", i - 1);
        if (!ws.CodeModule().empty()) w.Attr("codeModule", ws.CodeModule());
        w.End();
    }
    for (const ExactPlace& p : ctx.places) {
        w.Start("object");
        w.Attr("sheet", p.sheet);
        w.Attr("name", p.name);
        w.Attr("left", p.left);
        w.Attr("top", p.top);
        w.Attr("width", p.width);
        w.Attr("height", p.height);
        // Places number their sheet from 0, the collection from 1.
        Worksheet& ws = ctx.book.Worksheets().Item(p.sheet + 1);
        // A shape of the recorded name is tried before a chart object. If neither is found, the
        // element holds just the position and size.
        if (Shape* s = ws.Shapes().Find(p.name)) {
            // Scheme colours are written only when not negative, so a missing attribute stands for
            // a colour without one.
            if (s->Fill.ForeColor.SchemeColor >= 0) w.Attr("fillScheme", s->Fill.ForeColor.SchemeColor);
            if (s->Line.ForeColor.SchemeColor >= 0) w.Attr("lineScheme", s->Line.ForeColor.SchemeColor);
        } else if (ChartObject* c = ws.ChartObjects().Find(p.name)) {
            // What the chart part cannot say: the font scaling, the palette
            // entries of marker colours (palettes repeat colours), and the
            // style of markers written as none for showing nothing.
            const Chart& chart = std::as_const(*c).Chart();
            if (!chart.ChartArea.AutoScaleFont) w.Attr("autoScaleFont", "0");
            std::string markers;
            for (long i = 1; i <= chart.SeriesCount(); ++i) {
                const Series& series = chart.SeriesCollection(i);
                // One entry per series in series order, each as background:foreground:style. Two
                // series with 3, 4, 2 and 5, 6, 1 give "3:4:2;5:6:1".
                markers += (i > 1 ? ";" : "") + std::to_string(series.MarkerBackgroundColorIndex) + ":" +
                           std::to_string(series.MarkerForegroundColorIndex) + ":" +
                           std::to_string(series.MarkerStyle);
            }
            if (!markers.empty()) w.Attr("markerColorIndexes", markers);
        }
        w.End();
    }
    w.End();
    w.Flush();
    return sink.text;
}

// Replacing the file of another open workbook would lose that workbook's
// file while it still counts as saved.
void RefuseOpenFile(Workbook& book, const std::string& path) {
    Workbooks& books = book.Parent().Workbooks();
    for (long i = 1; i <= books.Count(); ++i) {
        Workbook& other = books.Item(i);
        // Saving a workbook over its own file is allowed, and a workbook without a path has no
        // file to lose.
        if (&other == &book || other.Path().empty() || !SameFile(other.FullName(), path)) continue;
        qel::Raise(kFileInUse, kErrorSource,
                   "Cannot save \"" + book.GetName() + "\" as \"" + std::filesystem::path(path).filename().string() +
                       "\": that file is open as the workbook \"" + other.GetName() +
                       "\". Close that workbook first, or choose another name.");
    }
}

bool MacroEnabledName(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // Case is ignored, so "Book.XLSM" counts too. The cast matters because tolower is undefined
    // for negative char values.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".xlsm";
}

// Writes the whole package and returns the warnings for the user. It leaves the workbook's name
// and saved state alone, so that saving a copy can share it. The order of steps matters: names,
// relationships, strings, styles and content types pile up in ctx and bookRels, and each table is
// written after the steps that fill it.
std::vector<std::string> Save(Workbook& book, const std::string& path, qel::Progress* progress) {
    // This check comes before the ZipWriter is made, so a refused save has not begun any output.
    RefuseOpenFile(book, path);
    ZipWriter zip(path);
    WriteContext ctx(book, zip);
    ctx.progress = progress;
    // The fixed part names are marked as used before other parts are named, so that they count as
    // taken from the start.
    for (const char* reserved :
         {"xl/workbook.xml", "xl/styles.xml", "xl/sharedStrings.xml", "xl/qeltools.xml", "docProps/core.xml",
          "docProps/app.xml", "[Content_Types].xml", "_rels/.rels", "xl/_rels/workbook.xml.rels"})
        ctx.usedNames.insert(reserved);
    RelsBuilder bookRels;
    const KeptWorkbook* kept = KeptWorkbook::Of(book);
    std::vector<SheetSlot> order = SheetOrder(book, kept);
    // Counted before any sheet is written; formats gathered in ctx.dxfs are joined to the kept
    // element when the styles are written.
    ctx.keptDxfs = kept ? CountDxfs(kept->dxfs) : 0;
    FollowPivotSources(ctx, book);
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        // Kept data counts only if it points back at this very worksheet. The blocks of all sheets
        // are gathered before the first sheet goes out.
        if (const KeptSheet* sheet = KeptSheet::Of(ws); sheet && sheet->sheet == &ws)
            ctx.vmlBlocks.insert(sheet->legacy.blocks.begin(), sheet->legacy.blocks.end());
    }
    long written = 0;
    for (SheetSlot& s : order) {
        if (s.kept) {
            const OpaqueRel& r = s.kept->rel;
            // The part is written first because the relationship needs the name it was given.
            s.id = bookRels.AddType(
                r.type, RelativeTarget("xl/workbook.xml", ctx.opaque.Write(KeptSheetPart(book, *s.kept, r.part))));
            continue;
        }
        // Only worksheets use up a number: with a chart sheet between them, two worksheets are
        // still sheet1 and sheet2, provided those names are free.
        std::string part = ctx.Name("xl/worksheets/sheet" + std::to_string(++written) + ".xml");
        if (progress)
            progress->Stage("Writing the sheet \u201c" + s.worksheet->GetName() + "\u201d\u2026",
                            s.worksheet->UsedRange().AreaList().front().row2);
        WriteSheet(ctx, *s.worksheet, written - 1, part);
        // Targets are relative to the workbook part's folder, so the leading "xl/" is cut:
        // "xl/worksheets/sheet1.xml" becomes "worksheets/sheet1.xml".
        s.id = bookRels.Add("worksheet", part.substr(3));
    }
    // Kept workbook elements name their parts by ids of the workbook part.
    std::map<std::string, std::string, std::less<>> slots;
    if (kept)
        for (const auto& [slot, x] : kept->elements)
            slots[slot] +=
                ctx.opaque.Place(x, "xl/workbook.xml", bookRels, {{"", ns::kMain}, {"r", ns::kRel}});
    bookRels.Add("styles", "styles.xml");
    bookRels.Add("sharedStrings", "sharedStrings.xml");
    bookRels.AddType(kProjectRelType, "qeltools.xml");
    if (kept)
        for (const OpaqueRel& r : kept->parts) {
            // A relationship without a part points outside the package, and the last argument
            // marks it as external.
            if (r.part)
                bookRels.AddType(r.type, RelativeTarget("xl/workbook.xml", ctx.opaque.Write(r.part)));
            else
                bookRels.AddType(r.type, r.externalTarget, true);
        }
    // A file brings its theme (kept above); a workbook made here gets the
    // standard one, whose colours the reader takes where a file has none.
    const bool themed = kept && std::any_of(kept->parts.begin(), kept->parts.end(), [](const OpaqueRel& r) {
                            return rel::Kind(r.type) == "theme";
                        });
    if (!themed) {
        const std::string theme = ctx.Name("xl/theme/theme1.xml");
        ctx.Part(theme, ThemeXml(Theme(), book.StandardFormat().Font.Name), ct::kTheme);
        bookRels.Add("theme", theme.substr(3));
    }
    // The file's name says whether it may hold macros; a reader refuses a
    // package whose workbook's content type says otherwise.
    const bool macroEnabled = MacroEnabledName(path);
    // The macros are held apart from the other kept parts so that they can be left out here by
    // file name.
    if (kept && kept->macros.part) {
        if (macroEnabled)
            bookRels.AddType(kept->macros.type,
                             RelativeTarget("xl/workbook.xml", ctx.opaque.Write(kept->macros.part)));
        else
            ctx.warnings.push_back("The file's macros were left out: only a file whose name ends in .xlsm "
                                   "holds macros. Save the workbook as .xlsm to keep them.");
    }
    ctx.Part("xl/workbook.xml", WorkbookXml(ctx, order, slots), macroEnabled ? ct::kMacroWorkbook : ct::kWorkbook);
    // Written after the last addition to bookRels; a relationship added below this line would not
    // reach the file.
    ctx.Part("xl/_rels/workbook.xml.rels", bookRels.Xml(), "");
    {
        StringSink s;
        XmlWriter w(s);
        // The sheets have asked for their string indexes by now, so the table is complete. The
        // same holds for the styles in the next block.
        ctx.strings.Write(w);
        ctx.Part("xl/sharedStrings.xml", s.text, ct::kStrings);
    }
    {
        StringSink s;
        XmlWriter w(s);
        ctx.styles.Write(w, book.Palette(), DxfsElement(kept ? kept->dxfs : std::string(), ctx.dxfs),
                         kept ? kept->stylePieces : KeptPieces());
        ctx.Part("xl/styles.xml", s.text, ct::kStyles);
    }
    ctx.Part("xl/qeltools.xml", ProjectXml(ctx), ct::kProject);
    ctx.Part("docProps/core.xml", CorePropertiesXml(kept ? kept->coreProperties : std::string(), Now()),
             ct::kCore);
    ctx.Part("docProps/app.xml",
             ExtendedPropertiesXml(kept ? kept->extendedProperties : std::string(), book.Parent().Name()),
             ct::kApp);
    RelsBuilder root;
    // Targets here are relative to the package root, so "xl/" stays.
    root.Add("officeDocument", "xl/workbook.xml");
    root.AddType("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                 "docProps/core.xml");
    root.Add("extended-properties", "docProps/app.xml");
    if (kept)
        for (const OpaqueRel& r : kept->packageParts) {
            if (r.part)
                root.AddType(r.type, ctx.opaque.Write(r.part));
            else
                root.AddType(r.type, r.externalTarget, true);
        }
    ctx.Part("_rels/.rels", root.Xml(), "");
    ctx.types.Default("rels", ct::kRels);
    ctx.types.Default("xml", "application/xml");
    // The content types go last because writing a part can register its type. Defaults serve by
    // extension, overrides by part name.
    ctx.Part("[Content_Types].xml", ctx.types.Xml(), "");
    std::vector<std::string> warnings = std::move(ctx.warnings);
    if (!ctx.moved.empty()) {
        std::string cells;
        // At most eight cells are named: with 11 moved, the text lists the first eight "and 3
        // more".
        for (size_t i = 0; i < ctx.moved.size() && i < 8; ++i)
            cells += (i ? ", " : "") + ctx.moved[i];
        if (ctx.moved.size() > 8) cells += " and " + std::to_string(ctx.moved.size() - 8) + " more";
        warnings.push_back(
            "The formulas in " + cells +
            " are written back as the file that brought them wrote them, but rows or columns were "
            "inserted or deleted, or the formulas copied, since: they may now read other cells than "
            "they meant.");
    }
    // The file is replaced last: a save that stops before leaves it as it was.
    zip.Commit();
    return warnings;
}

} // namespace

void saveWorkbook(Workbook& book, const std::string& path, SaveReport* report, qel::Progress* progress) {
    std::error_code ec;
    // An absolute, normalised path keeps the workbook's full name valid when the current directory
    // changes. If it cannot be worked out, the path is used as given.
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    std::string target = ec ? path : full.lexically_normal().string();
    // If Save raises an error, the lines below don't run, and the workbook keeps its old name and
    // saved state.
    std::vector<std::string> warnings = Save(book, target, progress);
    // The file is written: the workbook follows it, and what was left out is
    // told, on the memory kept back, so that a save done is not told as failed.
    const qel::Reserve::Use saved;
    book.SetFullName(target);
    book.SetSaved(true);
    // The report gets the warnings whether or not alerts are shown.
    if (report) report->warnings = warnings;
    if (!warnings.empty() && book.Parent().DisplayAlerts()) {
        std::string text = "The file was saved, but some of what it held could not be kept:";
        for (const std::string& w : warnings)
            text += "\n- " + w;
        qel::MsgBox(text, qel::vbOKOnly | qel::vbExclamation, book.Parent().Name());
    }
}

// Unlike saveWorkbook, this leaves the workbook's name and saved state as they are and shows no
// message. Warnings reach the caller only through the report and are dropped when it is null.
void saveWorkbookCopy(Workbook& book, const std::string& path, SaveReport* report) {
    std::vector<std::string> warnings = Save(book, path, nullptr);
    if (report) report->warnings = std::move(warnings);
}

void installWorkbookWriter(Application& app) {
    // Connects the application's own save to this writer. A workbook that has never been saved has
    // no target, so it raises an error before any file is touched.
    app.SetWorkbookWriter([](Workbook& book) {
        if (book.Path().empty())
            qel::Raise(kNoFileName, kErrorSource,
                       "The workbook \"" + book.GetName() + "\" has no file yet: save it under a name first");
        saveWorkbook(book, book.FullName());
    });
}

} // namespace qel::xlsx
