// Opening: the package is checked and read into a new workbook, sheet by
// sheet; anything that goes wrong closes that workbook again, so that no
// half-opened workbook remains and the workbook that was active stays so.
#include "asread.h"
#include "reader.h"

#include "refs.h"
#include "textruns.h"
#include "xmlstream.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/reserve.h"
#include "qel/sheet/calculation.h"
#include "qel/sheet/events.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/types.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace qel::xlsx {

using namespace qelxl;
using namespace detail;

namespace detail {

bool ReadContext::Present(const std::string& part, const std::string& leftOut) {
    if (zip.Has(part)) return true;
    if (missing.insert(part).second)
        Warn("The part \"" + part + "\" is missing from the package: " + leftOut + ".");
    return false;
}

std::unique_ptr<pugi::xml_document> ReadContext::Parse(const std::string& part) {
    return ParsePart(zip, part);
}

std::vector<Relationship> ReadContext::Rels(const std::string& part) {
    std::string name = RelsPartOf(part);
    if (!zip.Has(name)) return {};
    return ParseRels(*Parse(name), part);
}

std::vector<TextRun> ReadRichText(ReadContext& ctx, const pugi::xml_node& node, const FontFormat& base) {
    std::vector<TextRun> runs;
    if (pugi::xml_node t = Child(node, "t"); t && !Child(node, "r")) {
        runs.push_back(TextRun{DecodeEscapes(t.text().get()), base});
        return runs;
    }
    for (pugi::xml_node r : Children(node, "r")) {
        FontFormat f = base;
        if (pugi::xml_node p = Child(r, "rPr")) f = ReadFont(p, ctx.theme, ctx.styles->Indexed(), base);
        runs.push_back(TextRun{DecodeEscapes(Child(r, "t").text().get()), f});
    }
    return runs;
}

} // namespace detail

namespace {

std::map<std::string, std::string> ReadContentTypes(ReadContext& ctx) {
    if (!ctx.Present("[Content_Types].xml",
                     "the parts' content types were left out, and the parts kept for other programs are "
                     "written back as plain data"))
        return {};
    return ParseContentTypes(*ctx.Parse("[Content_Types].xml"));
}

// The string table, read as it inflates: plain texts and texts in runs.
class StringsReader : public XmlHandler {
public:
    explicit StringsReader(ReadContext& ctx) : ctx_(ctx), item_(ctx.theme, ctx.styles->Indexed()) {}
    void Declare(std::string_view prefix, std::string_view uri) override { item_.Declare(prefix, uri); }
    void Start(const XmlName& name, const std::vector<XmlAttr>& attrs, int depth) override {
        if (depth == 1 && (name.local != "sst" || !(name.uri.empty() || IsMainNamespace(name.uri))))
            qel::Raise(kDamaged, kErrorSource, "The string table of the package is no string table");
        if (depth > 2) item_.Start(name, attrs, depth - 2);
    }
    void End(const XmlName& name, int depth) override {
        if (depth == 2 && name.local == "si") {
            ctx_.strings.push_back(item_.Take());
            if (ctx_.strings.size() % 1024 == 0) ctx_.Tick(static_cast<long>(ctx_.strings.size()));
        }
        else if (depth > 2)
            item_.End(name, depth - 2);
    }
    void Text(std::string_view text, int depth) override {
        if (depth > 2) item_.Text(text);
    }

private:
    ReadContext& ctx_;
    ItemCollector item_;
};

void ReadStrings(ReadContext& ctx, const std::string& part) {
    ctx.Stage("Reading the texts\u2026", 0);
    StringsReader reader(ctx);
    StreamPart(ctx.zip, part, reader);
}

void ReadProjectPart(ReadContext& ctx, const std::string& part) {
    auto doc = ctx.Parse(part);
    pugi::xml_node root = doc->document_element();
    long count = ctx.book.Worksheets().Count();
    for (pugi::xml_node s : Children(root, "sheet")) {
        long i = s.attribute("index").as_int(-1);
        if (i >= 0 && i < count)
            if (auto m = s.attribute("codeModule"))
                ctx.book.Worksheets().Item(i + 1).SetCodeModule(m.value());
    }
    for (pugi::xml_node o : Children(root, "object")) {
        ExactPlaceIn p{o.attribute("left").as_double(),
                       o.attribute("top").as_double(),
                       o.attribute("width").as_double(),
                       o.attribute("height").as_double(),
                       o.attribute("fillScheme").as_int(-1),
                       o.attribute("lineScheme").as_int(-1),
                       o.attribute("autoScaleFont").as_bool(true),
                       o.attribute("markerColorIndexes").value()};
        ctx.places[{o.attribute("sheet").as_int(), o.attribute("name").value()}] = p;
    }
}

// The relationship kinds the reader understands at the workbook level; other
// parts are kept and written back.
bool Understood(std::string_view kind) {
    return kind == "worksheet" || kind == "styles" || kind == "sharedStrings" || kind == "calcChain";
}

// Elements of the workbook part read here; every other one is kept.
bool ReadHere(std::string_view local) {
    return local == "workbookPr" || local == "bookViews" || local == "sheets" || local == "definedNames" ||
           local == "calcPr";
}

// A defined name's formula with areas joined by "," (or LibreOffice's "~")
// at its top level: a union, which the engine reads in parentheses.
std::string UnionInParentheses(const std::string& text) {
    bool top = false;
    std::string out = text;
    ForEachUnquoted(text, [&](size_t i, int depth) {
        if ((out[i] == ',' || out[i] == '~') && depth == 0) {
            out[i] = ',';
            top = true;
        }
        return true;
    });
    return top ? "(" + out + ")" : text;
}

// "A1, B2, C3 and 4 more".
std::string CellList(const std::vector<std::string>& cells) {
    constexpr size_t kShown = 8;
    std::string out;
    for (size_t i = 0; i < cells.size() && i < kShown; ++i)
        out += (i ? ", " : "") + cells[i];
    if (cells.size() > kShown) out += " and " + std::to_string(cells.size() - kShown) + " more";
    return out;
}

void WarnFormulas(ReadContext& ctx) {
    if (!ctx.unreadable.empty())
        ctx.Warn("The formulas in " + CellList(ctx.unreadable) +
                 " cannot be read here; their cells keep the values the file gave them, and the formulas are "
                 "written back as they were.");
    if (ctx.keptValues.empty()) return;
    std::string names;
    for (const std::string& name : ctx.unknownFunctions)
        names += (names.empty() ? "" : ", ") + name;
    ctx.Warn("The functions " + names + " are not known here: the formulas in " + CellList(ctx.keptValues) +
             " keep the values the file gave them, and are written back with them.");
}

// The name a sheet gets when the engine refuses the file's: the forbidden
// characters and control characters made "_", no apostrophe at either end,
// cut to 31 characters as the engine counts them (a character beyond the
// 16-bit range counts two), and numbered when another sheet has it.
void GiveAllowedName(Worksheet& ws, const std::string& fileName) {
    std::string base = fileName;
    for (char& c : base)
        if (std::string_view(":\\/?*[]").find(c) != std::string_view::npos || qelxl::IsControlCharacter(c))
            c = '_';
    if (!base.empty() && base.front() == '\'') base.front() = '_';
    if (!base.empty() && base.back() == '\'') base.back() = '_';
    if (base.empty()) base = "Sheet";
    auto cut = [&](size_t units) {
        size_t used = 0, end = 0;
        for (size_t i = 0; i < base.size();) {
            const auto c = static_cast<unsigned char>(base[i]);
            const size_t bytes = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            used += bytes == 4 ? 2 : 1;
            if (used > units) break;
            i = std::min(base.size(), i + bytes);
            end = i;
        }
        return base.substr(0, end);
    };
    for (long n = 1; n <= ws.Parent().Worksheets().Count() + 1; ++n) {
        const std::string number = n == 1 ? std::string() : " (" + std::to_string(n) + ")";
        try {
            ws.SetName(cut(31 - number.size()) + number);
            return;
        } catch (const qel::Error&) {
            // Taken: the next number.
        }
    }
}

void Load(ReadContext& ctx, Application& app) {
    ZipReader& zip = ctx.zip;
    Workbook& book = ctx.book;
    ctx.contentTypes = ReadContentTypes(ctx);
    ctx.opaque = std::make_unique<OpaqueLoader>(zip, ctx.contentTypes);
    std::string main = "xl/workbook.xml", core, extended;
    std::vector<Relationship> others;
    if (zip.Has("_rels/.rels"))
        for (const Relationship& r : ParseRels(*ParsePart(zip, "_rels/.rels"), "")) {
            const std::string_view kind = rel::Kind(r.type);
            const bool inside = !r.external && zip.Has(r.target);
            if (kind == "officeDocument") {
                main = r.target;
            } else if (kind == "core-properties") {
                if (inside) core = r.target;
            } else if (kind == "extended-properties") {
                if (inside) extended = r.target;
            } else {
                others.push_back(r);
            }
        }
    if (!zip.Has(main))
        qel::Raise(kMissingPart, kErrorSource, "The workbook package has no workbook part (" + main + ")");
    auto wbDoc = ctx.Parse(main);
    pugi::xml_node wb = wbDoc->document_element();
    if (Local(wb) != "workbook" || !(NamespaceUri(wb).empty() || IsMainNamespace(NamespaceUri(wb))))
        qel::Raise(kDamaged, kErrorSource, "The part \"" + main + "\" is no workbook");
    std::vector<Relationship> rels = ctx.Rels(main);
    auto relById = [&](const std::string& id) -> const Relationship* {
        for (const Relationship& r : rels)
            if (r.id == id) return &r;
        return nullptr;
    };
    auto keep = std::make_shared<KeptWorkbook>();
    // Checked as any part is: a save writes it back.
    if (!core.empty()) keep->coreProperties = NodeXml(ctx.Parse(core)->document_element());
    if (!extended.empty()) keep->extendedProperties = NodeXml(ctx.Parse(extended)->document_element());
    for (const Relationship& r : others) {
        OpaqueRel o{r.id, r.type, r.external ? r.target : std::string(), nullptr};
        if (!r.external) o.part = ctx.opaque->Part(r.target);
        if (r.external || o.part) keep->packageParts.push_back(std::move(o));
    }
    // Elements kept as they are, and the relationships they name.
    std::set<std::string> named;
    for (pugi::xml_node n : wb.children()) {
        const bool mainElement = IsMainNamespace(NamespaceUri(n)) || NamespaceUri(n).empty();
        if (n.type() != pugi::node_element || (mainElement && ReadHere(Local(n)))) continue;
        OpaqueXml x = ctx.opaque->Capture(n, main, rels);
        for (const OpaqueRel& r : x.rels)
            named.insert(r.id);
        keep->elements.emplace_back(mainElement ? std::string(Local(n)) : "extLst", std::move(x));
    }
    pugi::xml_node properties = Child(wb, "workbookPr");
    for (pugi::xml_attribute a : properties.attributes())
        if (std::string_view(a.name()) != "date1904" && std::string_view(a.name()).substr(0, 5) != "xmlns")
            keep->workbookPrAttributes.emplace_back(a.name(), a.value());
    // The date system first: cells read as dates depend on it.
    if (properties.attribute("date1904").as_bool()) book.SetDate1904(true);
    std::set<std::string> sheetIds;
    for (pugi::xml_node s : Children(Child(wb, "sheets"), "sheet"))
        sheetIds.insert(AttrLocal(s, "id").value());
    for (const Relationship& r : rels) {
        std::string_view kind = rel::Kind(r.type);
        if (kind == "theme" && ctx.Present(r.target, "the theme's colours and fonts were left out"))
            ctx.theme = ParseTheme(ctx.Parse(r.target)->document_element());
        if (kind == "vbaProject") {
            ctx.Warn("The file's macros (" + r.target +
                     ") are never run here; a save keeps them in a file whose name ends in .xlsm.");
            if (auto project = r.external ? nullptr : ctx.opaque->Part(r.target)) {
                // Whatever the file declared, the project goes out as what it is.
                auto part = std::make_shared<OpaquePart>(*project);
                part->contentType = kVbaProjectType;
                keep->macros = OpaqueRel{r.id, r.type, {}, std::move(part)};
            }
            continue;
        }
        if (r.type == kProjectRelType || Understood(kind) || named.count(r.id) || sheetIds.count(r.id))
            continue;
        OpaqueRel o{r.id, r.type, r.external ? r.target : std::string(), nullptr};
        if (!r.external) o.part = ctx.opaque->Part(r.target);
        if (r.external || o.part) keep->parts.push_back(std::move(o));
    }
    ctx.styles = std::make_unique<StyleReader>();
    for (const Relationship& r : rels) {
        std::string_view kind = rel::Kind(r.type);
        if (kind == "styles" &&
            ctx.Present(r.target, "the cells' formats were left out; the cells show the standard format"))
            ctx.styles = std::make_unique<StyleReader>(ctx.Parse(r.target)->document_element(), ctx.theme);
    }
    // A string table the package lacks is told once a cell lost its text.
    for (const Relationship& r : rels) {
        if (rel::Kind(r.type) != "sharedStrings") continue;
        if (zip.Has(r.target))
            ReadStrings(ctx, r.target);
        else
            ctx.stringsMissing = r.target;
    }
    for (const std::string& f : ctx.styles->RefusedFormats())
        ctx.Warn("The number format \"" + f + "\" cannot be shown here; its cells show General.");
    if (ctx.styles->HasPalette())
        for (long i = 1; i <= 56; ++i)
            book.Palette().SetColors(i, ctx.styles->Indexed().colors[static_cast<size_t>(i + 7)]);
    keep->dxfs = ctx.styles->Dxfs();
    keep->stylePieces = ctx.styles->Pieces();
    // Cells without a style of their own show the file's first cell format.
    book.SetStandardFormat(ctx.styles->Xf(0).format);

    // The calculation mode of the first workbook opened becomes the
    // application's, before the formulas come in: in manual calculation they
    // keep the values the file gives them. The other settings are kept.
    const pugi::xml_node calcPr = Child(wb, "calcPr");
    for (pugi::xml_attribute a : calcPr.attributes()) {
        const std::string_view name = a.name();
        if (name != "calcId" && name != "calcMode" && name != "fullCalcOnLoad" &&
            name.substr(0, 5) != "xmlns")
            keep->calcPrAttributes.emplace_back(a.name(), a.value());
    }
    if (calcPr.attribute("iterate").as_bool())
        ctx.iteration = ReadContext::Iteration{calcPr.attribute("iterateCount").as_string("100"),
                                               calcPr.attribute("iterateDelta").as_string("0.001")};
    std::string_view mode = calcPr.attribute("calcMode").value();
    if (app.Workbooks().Count() == 1)
        app.SetCalculation(mode == "manual"        ? xlCalculationManual
                           : mode == "autoNoTable" ? xlCalculationSemiautomatic
                                                   : xlCalculationAutomatic);

    // Sheets: names, states, code names. Sheets of other kinds are kept in
    // their places among the worksheets.
    struct SheetEntry {
        std::string name, part, state;
    };
    std::vector<SheetEntry> sheets;
    std::vector<long> worksheetOf; // by position in the file: the worksheet's index, or -1
    for (pugi::xml_node s : Children(Child(wb, "sheets"), "sheet")) {
        const Relationship* r = relById(AttrLocal(s, "id").value());
        std::string name = s.attribute("name").value();
        if (!r || rel::Kind(r->type) != "worksheet") {
            worksheetOf.push_back(-1);
            OpaqueRel o{r ? r->id : std::string(), r ? r->type : std::string(), {}, nullptr};
            if (r && !r->external) o.part = ctx.opaque->Part(r->target);
            if (!o.part) {
                ctx.Warn("The sheet \"" + name + "\" names no part of the package; it was left out.");
                continue;
            }
            keep->sheets.push_back(KeptWorkbook::Sheet{name, s.attribute("state").value(), std::move(o),
                                                       nullptr, static_cast<long>(worksheetOf.size() - 1), {}});
            ctx.Warn(rel::Kind(r->type) == "chartsheet"
                         ? "The chart sheet \"" + name +
                               "\" is kept and written back as it is, but for its references and cached values, "
                               "which follow its cells; it cannot be shown or edited here."
                         : "The sheet \"" + name +
                               "\" is kept and written back unchanged, but cannot be shown or edited here.");
            continue;
        }
        worksheetOf.push_back(static_cast<long>(sheets.size()));
        sheets.push_back(SheetEntry{name, r->target, s.attribute("state").value()});
    }
    if (sheets.empty())
        qel::Raise(kDamaged, kErrorSource, "The workbook part \"" + main + "\" lists no worksheet");
    while (book.Worksheets().Count() < static_cast<long>(sheets.size()))
        book.Worksheets().Add(nullptr, &book.Worksheets().Item(book.Worksheets().Count()));
    // Names and code names are freed first: the file's may be taken by the
    // new sheets' defaults.
    for (size_t i = 0; i < sheets.size(); ++i) {
        Worksheet& ws = book.Worksheets().Item(static_cast<long>(i) + 1);
        ws.SetName("~qel~" + std::to_string(i));
        ws.SetCodeName("qelLoading" + std::to_string(i));
    }
    // The names the engine takes first, so that a name made for a refused
    // one takes none of them.
    std::vector<size_t> refused;
    for (size_t i = 0; i < sheets.size(); ++i) {
        try {
            book.Worksheets().Item(static_cast<long>(i) + 1).SetName(sheets[i].name);
        } catch (const qel::Error&) {
            refused.push_back(i);
        }
    }
    for (size_t i : refused) {
        Worksheet& ws = book.Worksheets().Item(static_cast<long>(i) + 1);
        GiveAllowedName(ws, sheets[i].name);
        // A second sheet of a name keeps the formulas with the first.
        if (book.Worksheets().Find(sheets[i].name)) {
            ctx.Warn("Two sheets are named \"" + sheets[i].name + "\"; the second is called \"" +
                     ws.GetName() + "\".");
            continue;
        }
        ctx.renamedSheets.push_back(SheetRename{sheets[i].name, ws.GetName()});
        ctx.Warn("The sheet name \"" + sheets[i].name + "\" is not allowed here; the sheet is called \"" +
                 ws.GetName() + "\", and the formulas that refer to it use that name.");
    }
    // Kept sheets stand after the worksheet before them.
    for (KeptWorkbook::Sheet& k : keep->sheets)
        for (long p = k.position - 1; p >= 0; --p)
            if (long w = worksheetOf[static_cast<size_t>(p)]; w >= 0) {
                k.after = &book.Worksheets().Item(w + 1);
                break;
            }
    // A chart sheet's charts read their cells from here on, as a kept chart
    // on a worksheet does.
    for (KeptWorkbook::Sheet& k : keep->sheets) {
        if (rel::Kind(k.rel.type) != "chartsheet") continue;
        for (const OpaqueRel& drawing : k.rel.part->rels) {
            if (rel::Kind(drawing.type) != "drawing" || !drawing.part) continue;
            for (const OpaqueRel& chart : drawing.part->rels)
                if (rel::Kind(chart.type) == "chart" && chart.part)
                    k.charts.push_back(
                        {chart.part, std::make_shared<KeptReferences>(book, ChartReferences(*chart.part))});
        }
    }
    for (size_t i = 0; i < sheets.size(); ++i)
        ReadTables(ctx, book.Worksheets().Item(static_cast<long>(i) + 1), sheets[i].part);
    // Defined names: scopes need the sheets, formulas need the names.
    for (pugi::xml_node n : Children(Child(wb, "definedNames"), "definedName")) {
        std::string name = n.attribute("name").value();
        std::string text = n.text().get();
        Names* names = &book.Names();
        KeptWorkbook::DefinedName raw;
        for (pugi::xml_attribute a : n.attributes())
            if (std::string_view(a.name()) != "localSheetId")
                raw.attributes.emplace_back(a.name(), a.value());
        text = ctx.Here(text);
        raw.text = text;
        // Print titles and other names kept as written follow the cells.
        auto keepRaw = [&] {
            raw.followedAsRead = UnionInParentheses(raw.text);
            raw.follows = std::make_shared<KeptReferences>(book, std::vector<std::string>{raw.followedAsRead});
            keep->definedNames.push_back(std::move(raw));
        };
        if (auto local = n.attribute("localSheetId")) {
            long i = local.as_int(-1);
            raw.local = true;
            if (i < 0 || i >= static_cast<long>(worksheetOf.size())) {
                ctx.Warn("The name \"" + name +
                         "\" belongs to a sheet the file does not have; it was left out.");
                continue;
            }
            long w = worksheetOf[static_cast<size_t>(i)];
            if (w < 0) {
                for (const KeptWorkbook::Sheet& k : keep->sheets)
                    if (k.position == i) raw.sheetName = k.name;
                keepRaw();
                continue;
            }
            raw.scope = &book.Worksheets().Item(w + 1);
            names = &book.Worksheets().Item(w + 1).Names();
        }
        try {
            // A sheet's print area is the engine's name Print_Area of that
            // sheet; the other built-in names stay as written.
            const bool printArea = raw.local && name == "_xlnm.Print_Area";
            names->Add(printArea ? "Print_Area" : name, "=" + UnionInParentheses(text),
                       !n.attribute("hidden").as_bool());
        } catch (const qel::Error&) {
            // Built-in print names and links to other files stay as written.
            keepRaw();
        }
    }
    for (const Relationship& r : rels)
        if (r.type == kProjectRelType &&
            ctx.Present(r.target,
                        "the sheets' module keys (which give method sheets their macros) and the exact "
                        "places of drawing objects were left out"))
            ReadProjectPart(ctx, r.target);
    for (size_t i = 0; i < sheets.size(); ++i) {
        Worksheet& ws = book.Worksheets().Item(static_cast<long>(i) + 1);
        ReadSheet(ctx, ws, static_cast<long>(i), sheets[i].part);
    }
    WarnFormulas(ctx);
    if (ctx.textLost)
        ctx.Present(ctx.stringsMissing, "the texts of the cells were left out; those cells are empty");
    for (const std::string& part : ctx.opaque->Missing())
        ctx.Present(part, "what refers to it was left out");
    // Sheets whose part named no code name get the first free default. The
    // other sheets hold at most Count() - 1 of them, so one of the first
    // Count() is free; a refusal beyond them has another cause.
    const long count = book.Worksheets().Count();
    for (long i = 1; i <= count; ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        if (ws.CodeName().rfind("qelLoading", 0) != 0) continue;
        bool coded = false;
        for (long n = 1; n <= count && !coded; ++n) {
            try {
                ws.SetCodeName("Sheet" + std::to_string(n));
                coded = true;
            } catch (const qel::Error&) {
                // Taken by another sheet: try the next.
            }
        }
        if (!coded)
            ctx.Warn("The sheet \"" + ws.GetName() + "\" could not be given a code name; it keeps \"" +
                     ws.CodeName() + "\".");
    }
    for (long i = 1; i <= count; ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        if (auto file = ctx.refusedCodeNames.find(&ws); file != ctx.refusedCodeNames.end())
            ctx.Warn("The code name \"" + file->second + "\" of the sheet \"" + ws.GetName() +
                     "\" is taken or not allowed; the sheet's code name is \"" + ws.CodeName() + "\".");
    }
    FinishLoading(book);
    // States last: the last visible sheet cannot be hidden.
    for (size_t i = 0; i < sheets.size(); ++i) {
        Worksheet& ws = book.Worksheets().Item(static_cast<long>(i) + 1);
        long state = sheets[i].state == "hidden"       ? xlSheetHidden
                     : sheets[i].state == "veryHidden" ? xlSheetVeryHidden
                                                       : xlSheetVisible;
        if (state != xlSheetVisible) {
            try {
                ws.SetVisible(state);
            } catch (const qel::Error&) {
                // The last visible sheet stays visible: a workbook always shows one.
            }
        }
    }
    long active = Child(Child(wb, "bookViews"), "workbookView").attribute("activeTab").as_int(0);
    if (active >= 0 && active < static_cast<long>(worksheetOf.size()) &&
        worksheetOf[static_cast<size_t>(active)] >= 0) {
        Worksheet& ws = book.Worksheets().Item(worksheetOf[static_cast<size_t>(active)] + 1);
        if (ws.Visible() == xlSheetVisible) ws.Activate();
    }
    // The formats of the cells the charts read, now that every sheet is read.
    auto formats = [&](const std::shared_ptr<const OpaquePart>& part) {
        if (part && !keep->chartFormats.count(part.get()))
            keep->chartFormats[part.get()] = ChartCellFormats(*part, book);
    };
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        for (long c = 1; c <= ws.ChartObjects().Count(); ++c)
            if (auto* read = dynamic_cast<const ChartAsRead*>(ws.ChartObjects().Item(c).FileRecord().get()))
                formats(read->part);
        for (const Shape* s : ws.Shapes().InZOrder())
            if (auto* kept = dynamic_cast<const OpaqueDrawingObject*>(s->Foreign().get()))
                for (const OpaqueRel& r : kept->anchor.rels)
                    if (rel::Kind(r.type) == "chart") formats(r.part);
    }
    for (const KeptWorkbook::Sheet& k : keep->sheets)
        for (const KeptWorkbook::Sheet::Chart& c : k.charts)
            formats(c.part);
    book.Foreign().push_back(keep);
}

// What a workbook that asks for iterative calculation shows instead, once
// opened (and calculated, unless calculation is manual).
void WarnIteration(ReadContext& ctx) {
    if (!ctx.iteration || CircularCell(ctx.book).IsNothing()) return;
    std::string text = "The workbook asks for iterative calculation (up to " + ctx.iteration->steps +
                       " steps, until no value changes by more than " + ctx.iteration->change +
                       "), which is not done here: ";
    if (ctx.book.Parent().Calculation() == xlCalculationManual) {
        ctx.Warn(text + "once calculated, formulas on a circle of references show 0; until then the cells "
                        "show the values the file stored.");
        return;
    }
    text += "formulas on a circle of references show 0.";
    auto shown = [](const Variant& v) {
        return v.IsError()   ? qel::CellErrorText(v.AsError())
               : v.IsEmpty() ? std::string("empty")
                             : qel::CStr(v);
    };
    std::vector<std::string> cells;
    for (const ReadContext::StoredValue& s : ctx.stored) {
        const Variant now = s.sheet->Cells(s.row, s.col).Value();
        const bool same =
            now.IsDouble() && s.value.IsDouble()
                ? std::fabs(now.AsDouble() - s.value.AsDouble()) <=
                      1e-9 * std::max({1.0, std::fabs(now.AsDouble()), std::fabs(s.value.AsDouble())})
                : now == s.value;
        if (!same)
            cells.push_back(s.sheet->GetName() + "!" + CellRef(s.row, s.col) + " (" + shown(now) +
                            ", the file " + shown(s.value) + ")");
    }
    if (!cells.empty())
        text += " Cells that show other values than the file stored: " + CellList(cells) + ".";
    ctx.Warn(text);
}

// Restores what the open changed of the application, whatever happens.
class OpenGuard {
public:
    explicit OpenGuard(Application& app) : app_(app) {
        events_ = app.EnableEvents();
        alerts_ = app.DisplayAlerts();
        sheets_ = app.SheetsInNewWorkbook();
        if (app.Workbooks().Count() > 0) previous_ = &app.ActiveWorkbook();
        app.SetEnableEvents(false);
        app.SetDisplayAlerts(false);
    }
    ~OpenGuard() {
        if (book_) {
            book_->Close(false);
            if (previous_ && !previous_->Closed()) previous_->Activate();
        }
        app_.SetSheetsInNewWorkbook(sheets_);
        app_.SetDisplayAlerts(alerts_);
        app_.SetEnableEvents(events_);
    }
    void Track(Workbook* b) { book_ = b; }
    void Done() { book_ = nullptr; }

private:
    Application& app_;
    Workbook* book_ = nullptr;
    Workbook* previous_ = nullptr;
    bool events_, alerts_;
    long sheets_;
};

// "The part ..." as it reads inside a sentence; a word in capitals keeps them.
std::string LowerFirst(std::string text) {
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Clears the workbook's calculation progress however the open ends.
class CalculationTold {
public:
    CalculationTold(Workbook& book, qel::Progress* progress) : book_(book) {
        book.SetCalculationProgress(progress);
    }
    ~CalculationTold() { book_.SetCalculationProgress(nullptr); }
    CalculationTold(const CalculationTold&) = delete;
    CalculationTold& operator=(const CalculationTold&) = delete;

private:
    Workbook& book_;
};

Workbook& Open(Application& app, std::string bytes, const std::string& fileName, const std::string& fullName,
               OpenReport* report, const Limits& limits, qel::Progress* progress) {
    OpenReport local;
    OpenReport& rep = report ? *report : local;
    if (Workbook* open = app.Workbooks().Find(fileName); open && !open->IsAddin())
        qel::Raise(qel::vb::FileAlreadyOpen, kErrorSource,
                   "A workbook named \"" + fileName +
                       "\" is already open; close it before opening another of that name");
    Workbook* book = nullptr;
    try {
        ZipReader zip(std::move(bytes), limits);
        OpenGuard guard(app);
        app.SetSheetsInNewWorkbook(1);
        book = &app.Workbooks().Add();
        guard.Track(book);
        book->SetFullName(fullName);
        ReadContext ctx(zip, *book, rep);
        ctx.progress = progress;
        Load(ctx, app);
        if (app.Calculation() != xlCalculationManual) {
            // A calculation stopped part-way leaves formulas not calculated:
            // the open stops there too.
            const CalculationTold told(*book, progress);
            book->Calculate();
            ctx.Tick(0);
        }
        WarnIteration(ctx);
        book->SetSaved(true);
        guard.Done();
    } catch (qel::Error& e) {
        // The reader's reasons speak of the package; the user needs the file.
        e.SetDescription(fileName + " cannot be opened: " + LowerFirst(e.Description()));
        throw;
    }
    // The workbook is open whole: what follows runs on the memory kept back,
    // so that an open done is not told as failed.
    const qel::Reserve::Use opened;
    if (app.DisplayAlerts()) showOpenWarnings(*book, rep);
    app.FireWorkbookOpen(*book);
    // What the file holds, and what its open handlers set that no file keeps
    // (sheets protected for the user interface only), is the saved state.
    if (!book->Closed()) book->SetSaved(true);
    return *book;
}

} // namespace

void showOpenWarnings(const Workbook& book, const OpenReport& report) {
    if (report.warnings.empty()) return;
    std::string text = "Some of the content of \"" + book.GetName() + "\" needs your attention:";
    for (const std::string& w : report.warnings)
        text += "\n- " + w;
    qel::MsgBox(text, qel::vbOKOnly | qel::vbInformation, book.Parent().Name());
}

Workbook& openWorkbookFromBytes(Application& app, std::string bytes, const std::string& fileName,
                                OpenReport* report, const Limits& limits, qel::Progress* progress) {
    return Open(app, std::move(bytes), fileName, fileName, report, limits, progress);
}

Workbook& openWorkbook(Application& app, const std::string& path, OpenReport* report, const Limits& limits,
                       qel::Progress* progress) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    std::string target = ec ? path : full.lexically_normal().string();
    std::ifstream in(target, std::ios::binary);
    if (!in || std::filesystem::is_directory(target, ec))
        qel::Raise(kFileNotFound, kErrorSource, "The file \"" + target + "\" cannot be found or read");
    const std::string name = std::filesystem::path(target).filename().string();
    // The same file under another name (a link to it, or a hard link) would
    // make two workbooks that each count as the file, neither able to save.
    Workbooks& books = app.Workbooks();
    for (long i = 1; i <= books.Count(); ++i) {
        Workbook& open = books.Item(i);
        if (open.IsAddin() || open.Path().empty() || !SameFile(open.FullName(), target)) continue;
        qel::Raise(qel::vb::FileAlreadyOpen, kErrorSource,
                   "\"" + name + "\" is the file of the open workbook \"" + open.GetName() +
                       "\"; switch to that workbook with the Window menu, or close it before opening the "
                       "file again");
    }
    auto size = std::filesystem::file_size(target, ec);
    if (!ec && size > limits.maxTotalBytes)
        qel::Raise(kTooLarge, kErrorSource, "The file \"" + target + "\" is larger than the reader allows");
    std::ostringstream s;
    s << in.rdbuf();
    return Open(app, std::move(s).str(), name, target, report, limits, progress);
}

} // namespace qel::xlsx
