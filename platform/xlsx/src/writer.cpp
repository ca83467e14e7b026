// Saving: the sheets stream out first (collecting shared strings and styles),
// then the workbook, the string table, the styles, the project's own part,
// kept parts, the document properties and the package's tables; the package
// takes the file's name only when all of it is written.
#include "writer.h"

#include "kept.h"
#include "refs.h"

#include "qel/error.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/xlsx/xlsx.h"

#include <chrono>
#include <ctime>
#include <filesystem>

namespace qel::xlsx {

using namespace qelxl;
using namespace detail;

namespace detail {

long SharedStrings::Index(std::string_view text) {
    ++count_;
    auto [it, fresh] = index_.emplace(std::string(text), static_cast<long>(entries_.size()));
    if (fresh) entries_.push_back(Entry{std::string(text), false});
    return it->second;
}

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

void WriteContext::Part(const std::string& name, const std::string& text, const std::string& contentType) {
    usedNames.insert(name);
    zip.BeginPart(name);
    zip.Write(text);
    zip.EndPart();
    if (!contentType.empty()) types.Override(name, contentType);
}

} // namespace detail

namespace {

std::string Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string WorkbookXml(WriteContext& ctx, const std::vector<std::string>& sheetIds, RelsBuilder& rels) {
    Workbook& book = ctx.book;
    StringSink sink;
    XmlWriter w(sink);
    w.Declaration();
    w.Start("workbook");
    w.Attr("xmlns", ns::kMain);
    w.Attr("xmlns:r", ns::kRel);
    w.Start("workbookPr");
    w.Attr("defaultThemeVersion", 124226L);
    w.End();
    long active = 0;
    long count = book.Worksheets().Count();
    for (long i = 1; i <= count; ++i)
        if (&book.Worksheets().Item(i) == &book.ActiveSheet()) active = i - 1;
    w.Start("bookViews");
    w.Start("workbookView");
    if (active) w.Attr("activeTab", active);
    w.End();
    w.End();
    w.Start("sheets");
    for (long i = 1; i <= count; ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        w.Start("sheet");
        w.Attr("name", ws.GetName());
        w.Attr("sheetId", i);
        if (ws.Visible() == xlSheetHidden) w.Attr("state", "hidden");
        if (ws.Visible() == xlSheetVeryHidden) w.Attr("state", "veryHidden");
        w.Attr("r:id", sheetIds[static_cast<size_t>(i - 1)]);
        w.End();
    }
    w.End();
    const KeptWorkbook* kept = KeptWorkbook::Of(book);
    std::vector<Name*> names;
    for (long i = 1; i <= book.Names().Count(); ++i)
        names.push_back(&book.Names().Item(i));
    if (!names.empty() || (kept && !kept->definedNames.empty())) {
        w.Start("definedNames");
        for (Name* n : names) {
            w.Start("definedName");
            std::string full = n->GetName();
            size_t bang = full.rfind('!');
            w.Attr("name", bang == std::string::npos ? full : full.substr(bang + 1));
            if (Worksheet* scope = n->Scope()) w.Attr("localSheetId", scope->Index() - 1);
            if (!n->Visible()) w.Attr("hidden", "1");
            std::string text = n->RefersTo();
            w.Text(std::string_view(text).substr(!text.empty() && text[0] == '=' ? 1 : 0));
            w.End();
        }
        if (kept)
            for (const std::string& raw : kept->definedNames)
                w.Raw(raw);
        w.End();
    }
    w.Start("calcPr");
    w.Attr("calcId", 124519L);
    if (book.Parent().Calculation() == xlCalculationManual) w.Attr("calcMode", "manual");
    if (book.Parent().Calculation() == xlCalculationSemiautomatic) w.Attr("calcMode", "autoNoTable");
    w.End();
    w.End();
    w.Flush();
    (void)rels;
    return sink.text;
}

std::string ProjectXml(WriteContext& ctx) {
    StringSink sink;
    XmlWriter w(sink);
    w.Declaration();
    w.Start("workbook");
    w.Attr("xmlns", kProjectNamespace);
    for (long i = 1; i <= ctx.book.Worksheets().Count(); ++i) {
        Worksheet& ws = ctx.book.Worksheets().Item(i);
        w.Start("sheet");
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
        Worksheet& ws = ctx.book.Worksheets().Item(p.sheet + 1);
        if (Shape* s = ws.Shapes().Find(p.name)) {
            if (s->Fill.ForeColor.SchemeColor >= 0) w.Attr("fillScheme", s->Fill.ForeColor.SchemeColor);
            if (s->Line.ForeColor.SchemeColor >= 0) w.Attr("lineScheme", s->Line.ForeColor.SchemeColor);
        }
        w.End();
    }
    w.End();
    w.Flush();
    return sink.text;
}

void Save(Workbook& book, const std::string& path) {
    ZipWriter zip(path);
    WriteContext ctx(book, zip);
    for (const char* reserved : {"xl/workbook.xml", "xl/styles.xml", "xl/sharedStrings.xml", "xl/qeltools.xml",
                                 "docProps/core.xml", "docProps/app.xml", "[Content_Types].xml", "_rels/.rels",
                                 "xl/_rels/workbook.xml.rels"})
        ctx.usedNames.insert(reserved);
    RelsBuilder bookRels;
    std::vector<std::string> sheetIds;
    long count = book.Worksheets().Count();
    for (long i = 1; i <= count; ++i) {
        std::string part = ctx.Name("xl/worksheets/sheet" + std::to_string(i) + ".xml");
        WriteSheet(ctx, book.Worksheets().Item(i), i - 1, part);
        sheetIds.push_back(bookRels.Add("worksheet", part.substr(3)));
    }
    const KeptWorkbook* kept = KeptWorkbook::Of(book);
    bookRels.Add("styles", "styles.xml");
    bookRels.Add("sharedStrings", "sharedStrings.xml");
    bookRels.AddType(kProjectRelType, "qeltools.xml");
    if (kept)
        for (const OpaqueRel& r : kept->parts) {
            if (r.part)
                bookRels.AddType(r.type, RelativeTarget("xl/workbook.xml", ctx.opaque.Write(r.part)));
            else
                bookRels.AddType(r.type, r.externalTarget, true);
        }
    ctx.Part("xl/workbook.xml", WorkbookXml(ctx, sheetIds, bookRels), ct::kWorkbook);
    ctx.Part("xl/_rels/workbook.xml.rels", bookRels.Xml(), "");
    {
        StringSink s;
        XmlWriter w(s);
        ctx.strings.Write(w);
        ctx.Part("xl/sharedStrings.xml", s.text, ct::kStrings);
    }
    {
        StringSink s;
        XmlWriter w(s);
        ctx.styles.Write(w, book.Palette(), kept ? kept->dxfs : std::string());
        ctx.Part("xl/styles.xml", s.text, ct::kStyles);
    }
    ctx.Part("xl/qeltools.xml", ProjectXml(ctx), ct::kProject);
    std::string now = Now();
    ctx.Part("docProps/core.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
             "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
                 now + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now +
                 "</dcterms:modified></cp:coreProperties>",
             ct::kCore);
    ctx.Part("docProps/app.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
             "<Application>" + book.Parent().Name() + "</Application></Properties>",
             ct::kApp);
    RelsBuilder root;
    root.Add("officeDocument", "xl/workbook.xml");
    root.AddType("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                 "docProps/core.xml");
    root.Add("extended-properties", "docProps/app.xml");
    ctx.Part("_rels/.rels", root.Xml(), "");
    ctx.types.Default("rels", ct::kRels);
    ctx.types.Default("xml", "application/xml");
    ctx.Part("[Content_Types].xml", ctx.types.Xml(), "");
    zip.Commit();
}

} // namespace

void saveWorkbook(Workbook& book, const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    std::string target = ec ? path : full.lexically_normal().string();
    Save(book, target);
    book.SetFullName(target);
    book.SetSaved(true);
}

void installWorkbookWriter(Application& app) {
    app.SetWorkbookWriter([](Workbook& book) {
        if (book.Path().empty())
            qel::Raise(kNoFileName, kErrorSource,
                       "The workbook \"" + book.GetName() + "\" has no file yet: save it under a name first");
        saveWorkbook(book, book.FullName());
    });
}

} // namespace qel::xlsx
