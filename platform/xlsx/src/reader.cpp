// Opening: the package is checked and read into a new workbook, sheet by
// sheet; anything that goes wrong closes that workbook again, so that no
// half-opened workbook remains and the workbook that was active stays so.
#include "reader.h"

#include "textruns.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/events.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel::xlsx {

using namespace qelxl;
using namespace detail;

namespace detail {

std::unique_ptr<pugi::xml_document> ReadContext::Parse(const std::string& part) {
    return ParseXml(zip.Read(part), part);
}

std::vector<Relationship> ReadContext::Rels(const std::string& part) {
    std::string name = RelsPartOf(part);
    if (!zip.Has(name)) return {};
    return ParseRels(*Parse(name), part);
}

std::string PlainText(const pugi::xml_node& node) {
    // <t> directly, or the runs' <t>; phonetic runs (<rPh>) are not text.
    if (pugi::xml_node t = node.child("t"); t && !node.child("r")) return DecodeEscapes(t.text().get());
    std::string out;
    for (pugi::xml_node r : node.children("r"))
        out += DecodeEscapes(r.child("t").text().get());
    return out;
}

std::vector<TextRun> ReadRichText(ReadContext& ctx, const pugi::xml_node& node, const FontFormat& base) {
    std::vector<TextRun> runs;
    if (pugi::xml_node t = node.child("t"); t && !node.child("r")) {
        runs.push_back(TextRun{DecodeEscapes(t.text().get()), base});
        return runs;
    }
    for (pugi::xml_node r : node.children("r")) {
        FontFormat f = base;
        if (pugi::xml_node p = r.child("rPr")) f = ReadFont(p, ctx.theme, ctx.styles->Indexed(), base);
        runs.push_back(TextRun{DecodeEscapes(r.child("t").text().get()), f});
    }
    return runs;
}

} // namespace detail

namespace {

std::map<std::string, std::string> ReadContentTypes(ZipReader& zip) {
    std::map<std::string, std::string> out;
    if (!zip.Has("[Content_Types].xml")) return out;
    auto doc = ParseXml(zip.Read("[Content_Types].xml"), "[Content_Types].xml");
    for (pugi::xml_node n : doc->document_element().children()) {
        if (Local(n) == "Default") {
            std::string ext = n.attribute("Extension").value();
            for (char& c : ext)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out[ext] = n.attribute("ContentType").value();
        } else if (Local(n) == "Override") {
            out[n.attribute("PartName").value()] = n.attribute("ContentType").value();
        }
    }
    return out;
}

void ReadStrings(ReadContext& ctx, const std::string& part) {
    auto doc = ctx.Parse(part);
    for (pugi::xml_node si : doc->document_element().children("si"))
        ctx.strings.push_back(PlainText(si));
}

void ReadProjectPart(ReadContext& ctx, const std::string& part) {
    auto doc = ctx.Parse(part);
    pugi::xml_node root = doc->document_element();
    long count = ctx.book.Worksheets().Count();
    for (pugi::xml_node s : root.children("sheet")) {
        long i = s.attribute("index").as_int(-1);
        if (i >= 0 && i < count)
            if (auto m = s.attribute("codeModule")) ctx.book.Worksheets().Item(i + 1).SetCodeModule(m.value());
    }
    for (pugi::xml_node o : root.children("object")) {
        ExactPlaceIn p{o.attribute("left").as_double(), o.attribute("top").as_double(),
                       o.attribute("width").as_double(), o.attribute("height").as_double(),
                       o.attribute("fillScheme").as_int(-1), o.attribute("lineScheme").as_int(-1)};
        ctx.places[{o.attribute("sheet").as_int(), o.attribute("name").value()}] = p;
    }
}

// The relationship kinds the reader understands at the workbook level; other
// parts are kept and written back.
bool Understood(std::string_view kind) {
    return kind == "worksheet" || kind == "styles" || kind == "sharedStrings" || kind == "calcChain";
}

void Load(ReadContext& ctx, Application& app) {
    ZipReader& zip = ctx.zip;
    Workbook& book = ctx.book;
    ctx.contentTypes = ReadContentTypes(zip);
    ctx.opaque = std::make_unique<OpaqueLoader>(zip, ctx.contentTypes);
    std::string main = "xl/workbook.xml";
    if (zip.Has("_rels/.rels"))
        for (const Relationship& r : ParseRels(*ParseXml(zip.Read("_rels/.rels"), "_rels/.rels"), ""))
            if (rel::Kind(r.type) == "officeDocument") main = r.target;
    if (!zip.Has(main)) qel::Raise(kMissingPart, kErrorSource, "The workbook package has no workbook part (" + main + ")");
    auto wbDoc = ctx.Parse(main);
    pugi::xml_node wb = wbDoc->document_element();
    if (Local(wb) != "workbook")
        qel::Raise(kDamaged, kErrorSource, "The part \"" + main + "\" is no workbook");
    std::vector<Relationship> rels = ctx.Rels(main);
    auto relById = [&](const std::string& id) -> const Relationship* {
        for (const Relationship& r : rels)
            if (r.id == id) return &r;
        return nullptr;
    };
    auto keep = std::make_shared<KeptWorkbook>();
    for (const Relationship& r : rels) {
        std::string_view kind = rel::Kind(r.type);
        if (kind == "theme" && zip.Has(r.target)) ctx.theme = ParseTheme(ctx.Parse(r.target)->document_element());
        if (kind == "vbaProject") {
            ctx.Warn("The file's macros (" + r.target + ") were left out: nothing in a file is run.");
            continue;
        }
        if (r.type == kProjectRelType || Understood(kind)) continue;
        OpaqueRel o{r.id, r.type, r.external ? r.target : std::string(), nullptr};
        if (!r.external) o.part = ctx.opaque->Part(r.target);
        if (r.external || o.part) keep->parts.push_back(std::move(o));
    }
    ctx.styles = std::make_unique<StyleReader>();
    for (const Relationship& r : rels) {
        std::string_view kind = rel::Kind(r.type);
        if (kind == "styles" && zip.Has(r.target))
            ctx.styles = std::make_unique<StyleReader>(ctx.Parse(r.target)->document_element(), ctx.theme);
        if (kind == "sharedStrings" && zip.Has(r.target)) ReadStrings(ctx, r.target);
    }
    for (const std::string& f : ctx.styles->RefusedFormats())
        ctx.Warn("The number format \"" + f + "\" cannot be shown here; its cells show General.");
    if (ctx.styles->HasPalette())
        for (long i = 1; i <= 56; ++i)
            book.Palette().SetColors(i, ctx.styles->Indexed().colors[static_cast<size_t>(i + 7)]);
    keep->dxfs = ctx.styles->Dxfs();

    // The calculation mode of the first workbook opened becomes the
    // application's, before the formulas come in: in manual calculation they
    // keep the values the file gives them.
    std::string_view mode = wb.child("calcPr").attribute("calcMode").value();
    if (app.Workbooks().Count() == 1)
        app.SetCalculation(mode == "manual" ? xlCalculationManual
                           : mode == "autoNoTable" ? xlCalculationSemiautomatic
                                                   : xlCalculationAutomatic);

    // Sheets: names, states, code names.
    struct SheetEntry {
        std::string name, part, state;
    };
    std::vector<SheetEntry> sheets;
    for (pugi::xml_node s : wb.child("sheets").children("sheet")) {
        const Relationship* r = relById(AttrLocal(s, "id").value());
        if (!r || rel::Kind(r->type) != "worksheet") {
            ctx.Warn("The sheet \"" + std::string(s.attribute("name").value()) +
                     "\" is of a kind this program does not show (a chart sheet or a dialog sheet); it was left out.");
            continue;
        }
        sheets.push_back(SheetEntry{s.attribute("name").value(), r->target, s.attribute("state").value()});
    }
    if (sheets.empty()) qel::Raise(kDamaged, kErrorSource, "The workbook part \"" + main + "\" lists no worksheet");
    while (book.Worksheets().Count() < static_cast<long>(sheets.size()))
        book.Worksheets().Add(nullptr, &book.Worksheets().Item(book.Worksheets().Count()));
    // Names and code names are freed first: the file's may be taken by the
    // new sheets' defaults.
    for (size_t i = 0; i < sheets.size(); ++i) {
        Worksheet& ws = book.Worksheets().Item(static_cast<long>(i) + 1);
        ws.SetName("~qel~" + std::to_string(i));
        ws.SetCodeName("qelLoading" + std::to_string(i));
    }
    for (size_t i = 0; i < sheets.size(); ++i) {
        Worksheet& ws = book.Worksheets().Item(static_cast<long>(i) + 1);
        try {
            ws.SetName(sheets[i].name);
        } catch (const qel::Error&) {
            ctx.Warn("The sheet name \"" + sheets[i].name + "\" is not allowed here; the sheet is called \"" +
                     ws.GetName() + "\".");
        }
    }
    // Defined names: scopes need the sheets, formulas need the names.
    for (pugi::xml_node n : wb.child("definedNames").children("definedName")) {
        std::string name = n.attribute("name").value();
        std::string text = n.text().get();
        Names* names = &book.Names();
        if (auto local = n.attribute("localSheetId")) {
            long i = local.as_int(-1);
            if (i < 0 || i >= static_cast<long>(sheets.size())) {
                keep->definedNames.push_back(NodeXml(n));
                continue;
            }
            names = &book.Worksheets().Item(i + 1).Names();
        }
        try {
            names->Add(name, "=" + text, !n.attribute("hidden").as_bool());
        } catch (const qel::Error&) {
            // Built-in print names and links to other files stay as written.
            keep->definedNames.push_back(NodeXml(n));
        }
    }
    for (const Relationship& r : rels)
        if (r.type == kProjectRelType && zip.Has(r.target)) ReadProjectPart(ctx, r.target);
    for (size_t i = 0; i < sheets.size(); ++i) {
        Worksheet& ws = book.Worksheets().Item(static_cast<long>(i) + 1);
        ReadSheet(ctx, ws, static_cast<long>(i), sheets[i].part);
    }
    // Sheets whose part named no code name get the first free default.
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        if (ws.CodeName().rfind("qelLoading", 0) != 0) continue;
        for (long n = 1;; ++n) {
            try {
                ws.SetCodeName("Sheet" + std::to_string(n));
                break;
            } catch (const qel::Error&) {
            }
        }
    }
    FinishLoading(book);
    // States last: the last visible sheet cannot be hidden.
    for (size_t i = 0; i < sheets.size(); ++i) {
        Worksheet& ws = book.Worksheets().Item(static_cast<long>(i) + 1);
        long state = sheets[i].state == "hidden" ? xlSheetHidden : sheets[i].state == "veryHidden" ? xlSheetVeryHidden
                                                                                                : xlSheetVisible;
        if (state != xlSheetVisible) {
            try {
                ws.SetVisible(state);
            } catch (const qel::Error&) {
            }
        }
    }
    long active = wb.child("bookViews").child("workbookView").attribute("activeTab").as_int(0);
    if (active >= 0 && active < static_cast<long>(sheets.size())) {
        Worksheet& ws = book.Worksheets().Item(active + 1);
        if (ws.Visible() == xlSheetVisible) ws.Activate();
    }
    if (!keep->parts.empty() || !keep->definedNames.empty() || !keep->dxfs.empty())
        book.Foreign().push_back(keep);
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

Workbook& Open(Application& app, std::string bytes, const std::string& fileName, const std::string& fullName,
               OpenReport* report, const Limits& limits) {
    OpenReport local;
    OpenReport& rep = report ? *report : local;
    if (Workbook* open = app.Workbooks().Find(fileName); open && !open->IsAddin())
        qel::Raise(qel::vb::FileAlreadyOpen, kErrorSource,
                   "A workbook named \"" + fileName + "\" is already open; close it before opening another of that name");
    ZipReader zip(std::move(bytes), limits);
    Workbook* book = nullptr;
    {
        OpenGuard guard(app);
        app.SetSheetsInNewWorkbook(1);
        book = &app.Workbooks().Add();
        guard.Track(book);
        book->SetFullName(fullName);
        ReadContext ctx(zip, *book, rep);
        Load(ctx, app);
        if (app.Calculation() != xlCalculationManual) book->Calculate();
        book->SetSaved(true);
        guard.Done();
    }
    if (!rep.warnings.empty() && app.DisplayAlerts()) {
        std::string text = "Some of the file's content needs your attention:";
        for (const std::string& w : rep.warnings)
            text += "\n- " + w;
        qel::MsgBox(text, qel::vbOKOnly | qel::vbInformation, app.Name());
    }
    app.FireWorkbookOpen(*book);
    return *book;
}

} // namespace

Workbook& openWorkbookFromBytes(Application& app, std::string bytes, const std::string& fileName,
                                OpenReport* report, const Limits& limits) {
    return Open(app, std::move(bytes), fileName, fileName, report, limits);
}

Workbook& openWorkbook(Application& app, const std::string& path, OpenReport* report, const Limits& limits) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    std::string target = ec ? path : full.lexically_normal().string();
    std::ifstream in(target, std::ios::binary);
    if (!in || std::filesystem::is_directory(target, ec))
        qel::Raise(kFileNotFound, kErrorSource, "The file \"" + target + "\" cannot be found or read");
    auto size = std::filesystem::file_size(target, ec);
    if (!ec && size > limits.maxTotalBytes)
        qel::Raise(kTooLarge, kErrorSource, "The file \"" + target + "\" is larger than the reader allows");
    std::ostringstream s;
    s << in.rdbuf();
    std::string name = std::filesystem::path(target).filename().string();
    return Open(app, std::move(s).str(), name, target, report, limits);
}

} // namespace qel::xlsx
