#include "qfd_fixture.h"

#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_internal.h"

#include "common/ErrorReporting.h"

#include "qel/errorhandler.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace qfdtest {

namespace {

std::string Points(double v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << v;
    return s.str();
}

bool HasFormulaWith(qelxl::Worksheet& ws, long r, long c, const std::string& part) {
    qelxl::Range cell = ws.Cells(r, c);
    qel::Variant f = cell.HasFormula();
    std::string text = cell.Formula();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return f.IsBool() && f.AsBool() && text.find(part) != std::string::npos;
}

std::string Where(long r, long c) {
    return qelxl::ColumnLetters(c) + std::to_string(r);
}

} // namespace

void QfdTest::SetUp() {
    home = std::make_unique<addintest::TestHome>(HomePrefix());
    qelTavrin3::State() = {};
    qelTavrin3::Services() = {};
    app.SetSheetsInNewWorkbook(1);
    book = &app.GetWorkbooks().Add();
    book->Worksheets().Item(1L).SetName("Start");
    qel::addinbook::TemplateRegistry registry;
    qelTavrin3::RegisterTemplates(registry);
    qelTavrin3::m_QFD::RegisterTemplates(registry);
    AddTemplates(registry);
    addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, registry, qelTavrin3::VersionText());
    qelTavrin3::m_QFD::RegisterServices(qelTavrin3::Services());
    AddServices();
    boxes = std::make_unique<qel::msgbox::Script>();
    tavrin = std::make_unique<qelTavrin3::Tavrin>();
    tavrin->SetExcelInstance(&app, 0);
    tavrin->SetExcelWorksheet(&book->Worksheets().Item(1L));
    user = std::make_unique<qelxl::UserActions>(app);
}

void QfdTest::TearDown() {
    qelTavrin3::m_QFD::detail::SetFaultHook({});
    user.reset();
    tavrin.reset();
    boxes.reset();
    addin.reset();
    qelTavrin3::Services() = {};
    qelTavrin3::State() = {};
    qelcommon::m_Interface::Reporter().SetupErrorHandling(nullptr, {});
    home.reset();
}

qelxl::Worksheet& QfdTest::NewQFD(long whats, long hows, const std::string& name) {
    tavrin->CreateWorksheet(qelTavrin3::qelQFD, name, false, false, "Title", "Project", "Owner", whats - 1, hows - 1);
    qelxl::Worksheet& ws = Sheet();
    EXPECT_EQ(ws.GetName(), name);
    user->ActivateSheet(ws);
    return ws;
}

Layout QfdTest::Counts() const {
    Layout l;
    l.W = qelTavrin3::m_Interface::GetNumberofRows();
    l.H = qelTavrin3::m_Interface::GetNumberofColumns();
    return l;
}

void QfdTest::Select(const std::string& address) {
    user->Select(Sheet().Range(address));
}

void QfdTest::Select(long r1, long c1, long r2, long c2) {
    user->Select(Sheet().Range(Sheet().Cells(r1, c1), Sheet().Cells(r2, c2)));
}

qelxl::EntryResult QfdTest::Type(long row, long column, const std::string& text) {
    return user->Type(Sheet().Cells(row, column), text);
}

std::vector<std::string> QfdTest::Boxes() const {
    std::vector<std::string> out;
    for (const qel::msgbox::Record& r : boxes->Shown())
        out.push_back(r.request.title + ": " + r.request.prompt);
    return out;
}

std::string QfdTest::LastProcedure() const {
    auto handler = std::dynamic_pointer_cast<qel::ErrorHandler>(qelcommon::m_Interface::Reporter().ErrHandler());
    return handler && handler->Held() ? handler->Procedure() : std::string();
}

std::vector<std::string> Invariants(qelxl::Worksheet& ws) {
    std::vector<std::string> broken;
    auto fail = [&](const std::string& s) { broken.push_back(s); };
    auto count = [&](const char* name) {
        qelxl::Name* n = ws.Names().Find(name);
        return n ? std::stol(n->RefersTo().substr(1)) : -1L;
    };
    Layout l;
    l.W = count("qelNumberofRows");
    l.H = count("qelNumberofColumns");
    if (l.W < 1 || l.H < 1) {
        fail("the counts are below 1");
        return broken;
    }
    qelxl::SheetObjects& so = ws.Objects();
    auto merged = [&](long r, long c) { return so.Formats.MergeArea(r, c); };
    // What rows: exactly rows 9 to W + 8 carry the What formulas.
    for (long i = 1; i <= l.W; ++i)
        if (!HasFormulaWith(ws, l.WhatRow(i), l.CompletenessColumn(), "SUMPRODUCT"))
            fail("What " + std::to_string(i) + " has no Completeness formula in " + Where(l.WhatRow(i), l.CompletenessColumn()));
    if (HasFormulaWith(ws, l.LastWhatRow() + 1, l.CompletenessColumn(), "SUMPRODUCT"))
        fail("the row under the last What carries a What formula");
    if (!HasFormulaWith(ws, l.AbsoluteTechnicalWeightRow(), Layout::kFirstHowColumn, "SUMPRODUCT"))
        fail("row W + 9 holds no Absolute Technical Weight");
    // How columns: exactly columns 10 to H + 9 carry the How formulas.
    for (long j = 1; j <= l.H; ++j)
        if (!HasFormulaWith(ws, l.TechnicalImportanceRow(), l.HowColumn(j), "QELRELATIVEMIN"))
            fail("How " + std::to_string(j) + " has no Technical Importance formula");
    if (HasFormulaWith(ws, l.TechnicalImportanceRow(), l.LastHowColumn() + 1, "QELRELATIVEMIN"))
        fail("the column after the last How carries a How formula");
    // Merged cells spanning the items.
    const qelxl::Area whats{Layout::kFirstWhatRow, Layout::kWhatsColumn, l.LastWhatRow(), Layout::kWhatsColumn};
    if (!(merged(Layout::kFirstWhatRow, Layout::kWhatsColumn) == whats)) fail("\"Whats\" is not merged over the What rows");
    if (ws.Cells(Layout::kFirstWhatRow, Layout::kWhatsColumn).Value() != qel::Variant("Whats")) fail("\"Whats\" is missing");
    const qelxl::Area heading{Layout::kHowHeadingRow, Layout::kFirstHowColumn, Layout::kHowHeadingRow, l.LastHowColumn()};
    if (!(merged(Layout::kHowHeadingRow, Layout::kFirstHowColumn) == heading)) fail("\"How\" is not merged over the Hows");
    const qelxl::Area hows{l.HowsHeadingRow(), Layout::kFirstHowColumn, l.HowsHeadingRow(), l.LastHowColumn()};
    if (!(merged(l.HowsHeadingRow(), Layout::kFirstHowColumn) == hows)) fail("\"Hows\" is not merged over the Hows");
    // The block: exactly H block rows.
    for (long k = 1; k <= l.H; ++k) {
        if (!HasFormulaWith(ws, l.BlockRow(k), Layout::kRowLabelColumn, "OFFSET"))
            fail("block row " + std::to_string(k) + " has no row label");
        if (so.Formats.At(l.BlockRow(k), l.HowColumn(k)).Interior.Color != 0)
            fail("block cell " + Where(l.BlockRow(k), l.HowColumn(k)) + " of the diagonal is not black");
    }
    if (!ws.Cells(l.LastBlockRow() + 1, Layout::kRowLabelColumn).Value().IsEmpty()) fail("a block row too many");
    const qelxl::Area band{l.FirstBlockRow(), Layout::kBandColumn, l.LastBlockRow(), Layout::kBandColumn};
    if (!(merged(l.FirstBlockRow(), Layout::kBandColumn) == band)) fail("the band is not merged over the block rows");
    // Numbers.
    if (qelTavrin3::m_Interface::GetAutoNumber()) {
        for (long i = 1; i <= l.W; ++i)
            if (ws.Cells(l.WhatRow(i), Layout::kWhatNumberColumn).Value() != qel::Variant(i))
                fail("What " + std::to_string(i) + " is not numbered");
        for (long j = 1; j <= l.H; ++j)
            if (ws.Cells(Layout::kHowNumberRow, l.HowColumn(j)).Value() != qel::Variant(j))
                fail("How " + std::to_string(j) + " is not numbered");
    }
    // The roof over the How columns.
    const qelxl::Shape* roof = ws.Shapes().Find("Roof");
    if (!roof) {
        fail("no roof");
    } else {
        const double left = ws.Columns(Layout::kFirstHowColumn).Left();
        const double width = ws.Columns(l.LastHowColumn() + 1).Left() - left;
        if (std::abs(roof->Left - left) > 0.05 || std::abs(roof->Width - width) > 0.05)
            fail("the roof spans " + Points(roof->Left) + " + " + Points(roof->Width) + " points, the Hows " +
                 Points(left) + " + " + Points(width));
    }
    return broken;
}

Snapshot Take(qelxl::Worksheet& ws, long rows, long columns) {
    Snapshot s;
    qelxl::SheetObjects& so = ws.Objects();
    const qelxl::Palette& p = ws.Parent().Palette();
    for (long r = 1; r <= rows; ++r)
        for (long c = 1; c <= columns; ++c) {
            qelxl::Range cell = ws.Cells(r, c);
            const qelxl::CellFormat& f = so.Formats.At(r, c);
            std::ostringstream o;
            o << "formula[" << cell.Formula() << "] value[" << qel::CStr(cell.Value().IsError() ? qel::Variant("#ERR") : cell.Value())
              << "] format[" << f.NumberFormat << "] locked[" << qel::CStr(cell.Locked()) << "] font[" << f.Font.Name
              << " " << f.Font.Size << (f.Font.Bold ? " bold" : "") << " " << f.Font.ColorIndex(p) << "] fill["
              << f.Interior.ColorIndex(p) << "] align[" << f.HorizontalAlignment << " " << f.VerticalAlignment << " "
              << f.Orientation << (f.WrapText ? " wrap" : "") << (f.ShrinkToFit ? " shrink" : "")
              << (f.FormulaHidden ? " hidden" : "") << "] borders[";
            for (const qelxl::BorderFormat& b : f.Borders)
                o << b.LineStyle << "/" << b.Weight << " ";
            o << "]";
            if (const qelxl::Validation* v = so.Validation.At(r, c))
                o << " rule[" << v->Type << " " << v->AlertStyle << " " << v->Formula1 << " " << v->Formula2 << " "
                  << v->ErrorTitle << " " << v->ErrorMessage << "]";
            if (const qelxl::Comment* note = so.Comments.Find(r, c)) o << " note[" << note->Text() << "]";
            s.cells[{r, c}] = o.str();
        }
    for (const qelxl::Area& a : so.Formats.MergedAreas())
        if (a.row1 <= rows && a.col1 <= columns)
            s.merged.push_back(Where(a.row1, a.col1) + ":" + Where(a.row2, a.col2));
    std::sort(s.merged.begin(), s.merged.end());
    for (long r = 1; r <= rows; ++r)
        s.lines.push_back("row " + std::to_string(r) + " " + Points(ws.Rows(r).RowHeight()) +
                          (ws.Rows(r).Hidden() ? " hidden" : ""));
    for (long c = 1; c <= columns; ++c)
        s.lines.push_back("column " + qelxl::ColumnLetters(c) + " " + Points(ws.Columns(c).ColumnWidth()) +
                          (ws.Columns(c).Hidden() ? " hidden" : ""));
    for (long i = 1; i <= ws.Names().Count(); ++i) {
        qelxl::Name& n = ws.Names().Item(i);
        s.names.push_back(n.GetName() + " " + n.RefersTo() + (n.Visible() ? "" : " hidden"));
    }
    std::sort(s.names.begin(), s.names.end());
    for (const qelxl::Shape* shape : ws.Shapes().InZOrder())
        s.shapes.push_back(shape->Name() + " " + std::to_string(shape->AutoShapeType()) + " at " + Points(shape->Left) + "," +
                           Points(shape->Top) + " size " + Points(shape->Width) + "x" + Points(shape->Height) +
                           (shape->Visible ? "" : " invisible"));
    for (long i = 1; i <= ws.ChartObjects().Count(); ++i) {
        qelxl::ChartObject& c = ws.ChartObjects().Item(i);
        std::string series;
        for (long k = 1; k <= c.Chart().SeriesCount(); ++k)
            series += " " + c.Chart().SeriesCollection(k).Formula();
        s.charts.push_back("chart " + std::to_string(c.Chart().ChartType) + " at " + Points(c.Left) + "," + Points(c.Top) +
                           " size " + Points(c.Width) + "x" + Points(c.Height) + series);
    }
    return s;
}

std::vector<std::string> Differences(const Snapshot& a, const Snapshot& b, size_t limit) {
    std::vector<std::string> out;
    for (const auto& [at, text] : a.cells) {
        auto it = b.cells.find(at);
        if (it != b.cells.end() && it->second != text && out.size() < limit)
            out.push_back(Where(at.first, at.second) + ": " + text + "  became  " + it->second);
    }
    auto lists = [&](const char* what, const std::vector<std::string>& x, const std::vector<std::string>& y) {
        if (x == y) return;
        std::ostringstream o;
        o << what << ":";
        for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
            std::string l = i < x.size() ? x[i] : "(none)", r = i < y.size() ? y[i] : "(none)";
            if (l != r) o << "\n  " << l << "  became  " << r;
        }
        out.push_back(o.str());
    };
    lists("merged", a.merged, b.merged);
    lists("lines", a.lines, b.lines);
    lists("names", a.names, b.names);
    lists("shapes", a.shapes, b.shapes);
    lists("charts", a.charts, b.charts);
    return out;
}

void Edit(qelxl::Worksheet& ws, const std::function<void(qelxl::Worksheet&, const Layout&)>& change) {
    ws.Unprotect(qelTavrin3::WorksheetPassword());
    Layout l;
    l.W = qelTavrin3::m_Interface::GetNumberofRows();
    l.H = qelTavrin3::m_Interface::GetNumberofColumns();
    change(ws, l);
    ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
}

} // namespace qfdtest
