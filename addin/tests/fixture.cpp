#include "fixture.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Settings.h"

#include "common/ErrorReporting.h"
#include "common/WorksheetSecurity.h"

#include "qel/settings.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>


namespace addintest {

namespace {

std::vector<std::uint8_t> CalculatorPng() {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(QColor(255, 255, 204));
    QPainter p(&image);
    p.setPen(QColor(0, 0, 128));
    p.drawRect(2, 2, 19, 19);
    p.drawLine(6, 12, 17, 12);
    p.drawLine(11, 7, 11, 17);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

void BuildFixture(qelxl::Worksheet& ws, WorksheetType type) {
    qel::addinbook::AddTitleBlock(ws, type == qelTavrin3::qelTRIZSession ? qel::addinbook::TitleKind::Contradiction
                                      : type == qelTavrin3::qelFMEAWS    ? qel::addinbook::TitleKind::FMEA
                                                                         : qel::addinbook::TitleKind::Title);
    ws.Cells(9, 3).SetValue(1.0);
    ws.Cells(9, 4).SetValue("Row 1");
    ws.Cells(7, 10).SetValue(1.0);
    ws.Cells(8, 10).SetValue("Column 1");
    ws.Columns(4).SetColumnWidth(18);
    ws.Columns(10).SetColumnWidth(12);
    ws.Range("C8:J8").Interior().SetColorIndex(15);
    ws.Range("C8:J8").Font().SetBold(true);
    ws.Range("C9:J9").Borders().SetLineStyle(qelxl::xlContinuous);
    ws.Names().Add("qelQFDPareto", "=FALSE", false);
    if (type == qelTavrin3::qelTOPSIS || type == qelTavrin3::qelQELMatrix) {
        qelxl::Range at = ws.Cells(6, 10);
        ws.Shapes()
            .AddPicture(CalculatorPng(), static_cast<float>(at.Left()), static_cast<float>(at.Top()), 18, 18)
            .SetName("qelCalculator");
    }
}

class FakeQFDCheck : public qelTavrin3::QFDCheckForm {
public:
    explicit FakeQFDCheck(Recorder& r) : r_(r) {}
    ~FakeQFDCheck() override { r_.calls.push_back("frm_QFDCheck.Unload"); }
    std::string Status(long row) const override { return r_.qfdStatus[static_cast<std::size_t>(row - 1)]; }
    void Show() override { r_.calls.push_back("frm_QFDCheck.Show"); }

private:
    Recorder& r_;
};

} // namespace

const std::vector<Kind>& AllKinds() {
    using namespace qelTavrin3;
    static const std::vector<Kind> kinds = {
        {qelPugh, "Pugh"},       {qelTOPSIS, "TOPSIS"},   {qelQELMatrix, "QelMatrix"},
        {qelWhatImportance, "WhatImportance"}, {qelQFD, "QFD"}, {qelCriterionImportance, "CriterionImportance"},
        {qelTRIZSession, "TRIZ"}, {qelAffin, "Affinity"}, {qelMorph, "Morphological"},
        {qelMorphReport, "MorphReport"}, {qelAHP, "AHP"}, {qelFMEAWS, "FMEA"}};
    return kinds;
}

std::string KindName(long type) {
    for (const Kind& k : AllKinds())
        if (k.type == type) return k.name;
    return type == qelTavrin3::qelNone ? "None" : "Kind" + std::to_string(type);
}

qel::addinbook::TemplateRegistry FixtureTemplates() {
    qel::addinbook::TemplateRegistry registry;
    for (const Kind& k : AllKinds()) {
        WorksheetType type = k.type;
        registry.Add(qelTavrin3::m_Interface::TemplateName(type),
                     [type](qelxl::Worksheet& ws) { BuildFixture(ws, type); });
    }
    return registry;
}

void Recorder::Install() {
    qelTavrin3::ServiceTable& s = qelTavrin3::Services();
    auto action = [this](const char* name) { return [this, name] { calls.push_back(name); }; };
    auto append = [this](const char* name) {
        return [this, name](long n, bool& open) {
            calls.push_back(std::string(name) + "(" + std::to_string(n) + "," + (open ? "true" : "false") + ")");
        };
    };
    s.CheckForOlderVerion = [this] {
        calls.push_back("CheckForOlderVerion");
        return versionOk;
    };
    s.InsertWhat = action("InsertWhat");
    s.InsertHow = action("InsertHow");
    s.DeleteWhat = action("DeleteWhat");
    s.DeleteHow = action("DeleteHow");
    s.AddWhat = append("AddWhat");
    s.AddHow = append("AddHow");
    s.frm_QFDGraphs = action("frm_QFDGraphs");
    s.frm_QFDOptions = action("frm_QFDOptions");
    s.frm_QFDCheck = [this]() -> std::unique_ptr<qelTavrin3::QFDCheckForm> {
        calls.push_back("frm_QFDCheck");
        return std::make_unique<FakeQFDCheck>(*this);
    };
    s.InsertOption = action("InsertOption");
    s.InsertCriterion = action("InsertCriterion");
    s.DeleteOption = action("DeleteOption");
    s.DeleteCriterion = action("DeleteCriterion");
    s.AddCriterion = append("AddCriterion");
    s.AddOption = append("AddOption");
    s.CalculateQELScores = action("CalculateQELScores");
    s.CalculateTOPSISScores = action("CalculateTOPSISScores");
    s.RecalculateQELScores = action("RecalculateQELScores");
    s.RecalculateTOPSISScores = action("RecalculateTOPSISScores");
    s.Pugh_CheckforCompleteness = [this](qelxl::Worksheet&) {
        calls.push_back("Pugh_CheckforCompleteness");
        return pughEmpty;
    };
    s.CheckTOPSIS1 = [this](bool quiet) {
        calls.push_back(std::string("CheckTOPSIS1(") + (quiet ? "quiet" : "shown") + ")");
        return topsis1;
    };
    s.CheckTOPSIS2 = [this](bool quiet) {
        calls.push_back(std::string("CheckTOPSIS2(") + (quiet ? "quiet" : "shown") + ")");
        return topsis2;
    };
    s.AddParetoCharttoWorksheet = action("AddParetoCharttoWorksheet");
    s.DeleteParetoChart = action("DeleteParetoChart");
    s.QelChartRow = [this](long rows) { calls.push_back("QelChartRow(" + std::to_string(rows) + ")"); };
    s.frm_Expand = action("frm_Expand");
    s.frm_PughOptions = action("frm_PughOptions");
    s.frm_TOPSISOptions = action("frm_TOPSISOptions");
    s.frm_QELOptions = action("frm_QELOptions");
    s.frm_QELCheck = action("frm_QELCheck");
    s.frm_NextPugh = action("frm_NextPugh");
    s.InsertImportanceRow = action("InsertImportanceRow");
    s.DeleteImportanceRow = action("DeleteImportanceRow");
    s.frm_CriterionImportanceOptions = action("frm_CriterionImportanceOptions");
    s.frm_ImportanceCheckQuick = action("frm_ImportanceCheckQuick");
    s.frm_NextImportance = action("frm_NextImportance");
    s.frm_QFDToolbox = action("frm_QFDToolbox");
    s.frm_NextQFD = action("frm_NextQFD");
    s.frm_AffinityFlowDown = action("frm_AffinityFlowDown");
    s.frm_New = action("frm_New");
    s.frm_Formatting = action("frm_Formatting");
    s.frm_CommentHyperlink = action("frm_CommentHyperlink");
    s.frm_MultiSort = action("frm_MultiSort");
    s.frm_About = action("frm_About");
    s.frm_Splash = action("frm_Splash");
    s.frm_Toolbar = action("frm_Toolbar");
}

void AddinTest::SetUp() {
    home = std::make_unique<TestHome>("qel_addin_");
    qelTavrin3::State() = {};
    qelTavrin3::Services() = {};
    app.SetSheetsInNewWorkbook(1);
    book = &app.GetWorkbooks().Add();
    book->Worksheets().Item(1).SetName("Start");
    addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, FixtureTemplates(), qelTavrin3::VersionText());
    rec.Install();
    boxes = std::make_unique<qel::msgbox::Script>();
    tavrin = std::make_unique<qelTavrin3::Tavrin>();
    tavrin->SetExcelInstance(&app, 0);
    tavrin->SetExcelWorksheet(&book->Worksheets().Item(1));
}

void AddinTest::TearDown() {
    tavrin.reset();
    boxes.reset();
    addin.reset();
    qelTavrin3::Services() = {};
    qelTavrin3::State() = {};
    qelcommon::m_Interface::Reporter().SetupErrorHandling(nullptr, {});
    home.reset();
}

qelxl::Worksheet& AddinTest::MethodSheet(long type, const std::string& name) {
    qelxl::Worksheet& ws = book->Worksheets().Add(nullptr, &book->Worksheets().Item(book->Worksheets().Count()));
    ws.SetName(name);
    qelTavrin3::State().ExcelWorksheet = &ws;
    if (type != qelTavrin3::qelNone) qelTavrin3::m_Interface::AddTavrinNamestoWorksheet(static_cast<WorksheetType>(type));
    return ws;
}

std::string AddinTest::LastProcedure() const {
    auto handler = std::dynamic_pointer_cast<qel::ErrorHandler>(qelcommon::m_Interface::Reporter().ErrHandler());
    return handler && handler->Held() ? handler->Procedure() : std::string();
}

std::vector<std::string> AddinTest::Boxes() const {
    std::vector<std::string> out;
    for (const qel::msgbox::Record& r : boxes->Shown())
        out.push_back(r.request.title + ": " + r.request.prompt);
    return out;
}

std::vector<std::string> AddinTest::SheetNames(qelxl::Workbook& b) const {
    std::vector<std::string> out;
    for (long i = 1; i <= b.Worksheets().Count(); ++i)
        out.push_back(b.Worksheets().Item(i).GetName());
    return out;
}

void AddinTest::SetSecuritySetting(const char* name, const std::string& value) const {
    ASSERT_TRUE(qel::settings::Store().SetValue(qel::settings::HKEY_LOCAL_MACHINE, qelcommon::kSecurityKey, name,
                                                qel::settings::Value::Text(value)));
}

std::vector<std::pair<std::string, std::string>> NamesOf(qelxl::Worksheet& ws) {
    std::vector<std::pair<std::string, std::string>> out;
    for (long i = 1; i <= ws.Names().Count(); ++i) {
        qelxl::Name& n = ws.Names().Item(i);
        std::string name = n.GetName();
        out.emplace_back(name.substr(name.find('!') + 1), n.RefersTo());
    }
    return out;
}

} // namespace addintest
