#include "ModelSheet.h"

#include "qelopt3/Distribution.h"
#include "qelopt3/SheetHost.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace ombrel {

namespace {

using qelopt3::Field;

// ---------------------------------------------------------------- the layout

struct Column {
    const char* header;
    double width;
    const char* list; // the validation list of its cells, or nullptr
};

const char* const kTypes = "Continuous,Integer,Discrete,Noise,Constant";
const char* const kFamilies = "Normal,Uniform,Triangular,Lognormal,Exponential,Weibull,Beta,Gamma,Johnson";
const char* const kAspects = "Mean,StDev,pnc";
const char* const kOperators = "<=,>=,=";
const char* const kBooleans = "TRUE,FALSE";

// The parameters' columns set the sheet's widths: the option names fall in
// column A, their values in B, the responses' DesiredRespStDev in G.
const std::vector<Column> kParameterColumns = {{"id", 14, nullptr},
                                               {"DefName", 24, nullptr},
                                               {"Name", 14, nullptr},
                                               {"xType", 11, kTypes},
                                               {"mean", 10, nullptr},
                                               {"stdev", 10, nullptr},
                                               {"SearchMin", 16, nullptr},
                                               {"SearchMax", 11, nullptr},
                                               {"FeasVals", 12, nullptr},
                                               {"DistType", 11, kFamilies},
                                               {"DistParam1", 11, nullptr},
                                               {"DistParam2", 11, nullptr},
                                               {"DistParam3", 11, nullptr},
                                               {"DistParam4", 11, nullptr},
                                               {"LTL", 9, nullptr},
                                               {"UTL", 9, nullptr},
                                               {"Weight", 9, nullptr},
                                               {"Recalc before", 13, kBooleans},
                                               {"xKeeps", 11, "Keep,Dont Keep"},
                                               {"Drivers", 9, nullptr}};
const std::vector<Column> kResponseColumns = {{"id", 0, nullptr},
                                              {"DefName", 0, nullptr},
                                              {"Name", 0, nullptr},
                                              {"lsl", 0, nullptr},
                                              {"Formula", 0, nullptr},
                                              {"usl", 0, nullptr},
                                              {"DesiredRespStDev", 0, nullptr}};
const std::vector<Column> kConstraintColumns = {
    {"id", 0, nullptr},      {"DefName", 0, nullptr}, {"Name", 0, nullptr}, {"y", 0, nullptr},
    {"Aspect", 0, kAspects}, {"Oper", 0, kOperators}, {"Reqt", 0, nullptr}};
const std::vector<Column> kGoalColumns = {
    {"id", 0, nullptr},     {"DefName", 0, nullptr},  {"Name", 0, nullptr},
    {"y", 0, nullptr},      {"Aspect", 0, kAspects},  {"Oper", 0, kOperators},
    {"Target", 0, nullptr}, {"Priority", 0, "1,2,3"}, {"Weight", 0, nullptr}};
const std::vector<Column> kOptionColumns = {{"Option", 0, nullptr}, {"Value", 0, nullptr}};
const std::vector<Column> kCorrelationColumns = {
    {"X1", 0, nullptr}, {"X2", 0, nullptr}, {"Coefficient", 0, nullptr}};

struct OptionRow {
    const char* name;
    qel::Variant value;
    const char* list;
};

const std::vector<OptionRow>& Options() {
    static const std::vector<OptionRow> options = {
        {"StopRule", "Stop after fixed #", "Stop after fixed #,Stop after no change"},
        {"MaxGens", 50.0, nullptr},
        {"GenSize", 20.0, nullptr},
        {"Precision", 0.01, nullptr},
        {"Derivs", "Quick", "Quick,Accurate"},
        {"Stats", "No Statistics",
         "No Statistics,1st Order Sensitivity Analysis,2nd Order Sensitivity Analysis,Monte Carlo Analysis"},
        // Stored, so that each generation's report carries its best member's responses.
        {"StoreYs", "Yes", "Yes,No"},
        {"OptTrials", 100.0, nullptr},
        {"beforeMacro", qel::Variant(), nullptr},
        {"afterMacro", qel::Variant(), nullptr},
        {"dbg", qel::Variant(), nullptr},
        {"numTrials", 1000.0, nullptr},
        {"sampleSize", 100.0, nullptr},
        {"randSeed", 0.0, nullptr},
        {"useLHS", true, kBooleans},
        {"Disparity", 0.5, nullptr},
        {"useCostDrivers", false, kBooleans},
    };
    return options;
}

constexpr const char* kParameters = "Parameters";
constexpr const char* kResponses = "Responses";
constexpr const char* kConstraints = "Constraints";
constexpr const char* kGoals = "Goals";
constexpr const char* kOptions = "Options";
constexpr const char* kCorrelations = "Correlations";
const char* const kCaptions[] = {kParameters, kResponses, kConstraints, kGoals, kOptions, kCorrelations};

constexpr long kCaptionFill = 37; // pale blue
constexpr long kHeaderFill = 15;  // grey

void ListRule(const qelxl::Range& cells, const char* list) {
    cells.Validation().Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween, list);
    qelxl::Validation& rule = cells.Validation().Rule();
    rule.IgnoreBlank = true;
    rule.InCellDropdown = true;
    rule.ErrorTitle = "Ombrel";
    rule.ErrorMessage = "Please choose one of the listed words.";
    rule.ShowError = true;
}

// A caption row, the header row under it and `rows` rows for the items;
// answers the row after the table.
long Table(qelxl::Worksheet& ws, long row, const char* caption, const std::vector<Column>& columns,
           long rows) {
    const long n = static_cast<long>(columns.size());
    qelxl::Range captionCell = ws.Cells(row, 1);
    captionCell.SetValue(caption);
    captionCell.Font().SetBold(true);
    captionCell.Font().SetSize(11);
    ws.Range(ws.Cells(row, 1), ws.Cells(row, n)).Interior().SetColorIndex(kCaptionFill);
    qelxl::Range header = ws.Range(ws.Cells(row + 1, 1), ws.Cells(row + 1, n));
    for (long c = 1; c <= n; ++c)
        ws.Cells(row + 1, c).SetValue(columns[static_cast<std::size_t>(c - 1)].header);
    header.Font().SetBold(true);
    header.Interior().SetColorIndex(kHeaderFill);
    qelxl::Range items = ws.Range(ws.Cells(row + 2, 1), ws.Cells(row + 1 + rows, n));
    items.Borders().SetLineStyle(qelxl::xlContinuous);
    for (long c = 1; c <= n; ++c) {
        const char* list = columns[static_cast<std::size_t>(c - 1)].list;
        if (list) ListRule(ws.Range(ws.Cells(row + 2, c), ws.Cells(row + 1 + rows, c)), list);
    }
    return row + rows + 3;
}

} // namespace

void BuildTemplate(qelxl::Worksheet& ws) {
    ws.Range("A1").SetValue("Ombrel Model");
    ws.Range("A1").Font().SetBold(true);
    ws.Range("A1").Font().SetSize(14);
    ws.Rows(1).SetRowHeight(21);
    ws.Range("A2").SetValue(
        "Cells are A1 references: B4, or 'Sheet name'!B4 on another sheet. Feasible values are "
        "a ;-list. A noise parameter's further mixture components follow in rows whose id is +.");
    ws.Range("A2").Font().SetItalic(true);
    for (std::size_t c = 0; c < kParameterColumns.size(); ++c)
        ws.Columns(static_cast<long>(c) + 1).SetColumnWidth(kParameterColumns[c].width);
    long row = 4;
    row = Table(ws, row, kParameters, kParameterColumns, 10);
    row = Table(ws, row, kResponses, kResponseColumns, 8);
    row = Table(ws, row, kConstraints, kConstraintColumns, 6);
    row = Table(ws, row, kGoals, kGoalColumns, 6);
    const long options = row;
    row = Table(ws, row, kOptions, kOptionColumns, static_cast<long>(Options().size()));
    for (std::size_t i = 0; i < Options().size(); ++i) {
        const OptionRow& o = Options()[i];
        const long r = options + 2 + static_cast<long>(i);
        ws.Cells(r, 1).SetValue(o.name);
        if (!o.value.IsEmpty()) ws.Cells(r, 2).SetValue(o.value);
        if (o.list) ListRule(ws.Cells(r, 2), o.list);
    }
    Table(ws, row, kCorrelations, kCorrelationColumns, 6);
    ws.Names().Add(kModelName, "=TRUE", false);
}

void RegisterTemplate(qel::addinbook::TemplateRegistry& registry) {
    registry.Add(kTemplateName, [](qelxl::Worksheet& sheet) { BuildTemplate(sheet); });
}

bool IsModelSheet(qelxl::Worksheet& sheet) {
    const qelxl::Name* name = sheet.Names().Find(kModelName);
    if (!name) return false;
    std::string value = name->RefersTo();
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return value == "=TRUE";
}

// ---------------------------------------------------------------- reading

namespace {

struct Refused {
    std::string message;
};

std::string Trim(std::string s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back())))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && blank(static_cast<unsigned char>(s[i])))
        ++i;
    return s.substr(i);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool Blank(const qel::Variant& v) {
    return v.IsEmpty() || (v.IsString() && Trim(v.AsString()).empty());
}

std::string TextOf(const qel::Variant& v) {
    if (v.IsEmpty()) return {};
    if (v.IsError()) return qel::CellErrorText(v.AsError());
    return Trim(qel::CStr(v));
}

// One table: where its items are and which column holds what.
class TableReader {
public:
    TableReader(qelxl::Worksheet& ws, std::string caption, long captionRow, long endRow)
        : ws_(ws), caption_(std::move(caption)), first_(captionRow + 2), last_(endRow) {
        if (captionRow == 0) return;
        for (long c = 1; c <= 64; ++c) {
            const std::string h = Lower(TextOf(ws.Cells(captionRow + 1, c).Value()));
            if (!h.empty() && !columns_.count(h)) columns_[h] = c;
        }
    }
    long First() const { return first_; }
    long Last() const { return last_; }

    qel::Variant Value(long row, const char* header) const {
        const auto it = columns_.find(Lower(header));
        if (it == columns_.end()) return {};
        return ws_.Cells(row, it->second).Value();
    }
    std::string Text(long row, const char* header) const { return TextOf(Value(row, header)); }

    [[noreturn]] void Refuse(long row, const std::string& what) const {
        throw Refused{caption_ + ", row " + std::to_string(row) + ": " + what};
    }

    // An A1 reference, on this sheet or a named one of the workbook.
    qelopt3::RangePtr Reference(long row, const char* header) const {
        const std::string text = Text(row, header);
        if (text.empty()) return nullptr;
        std::optional<qelxl::Range> r = Resolve(text);
        if (!r) Refuse(row, "the cell reference \"" + text + "\" in " + header + " does not resolve");
        return qelopt3::SheetRange(*r);
    }

    // A number, a cell, or nothing.
    Field NumberOrCell(long row, const char* header) const {
        const qel::Variant v = Value(row, header);
        if (Blank(v)) return {};
        if (v.IsDouble()) return v.AsDouble();
        const std::string text = TextOf(v);
        if (std::optional<double> d = qel::ParseNumber(text)) return *d;
        std::optional<qelxl::Range> r = Resolve(text);
        if (!r)
            Refuse(row, "\"" + text + "\" in " + header +
                            " is neither a number nor a cell reference that resolves");
        return Field(qelopt3::SheetRange(*r));
    }

    double Number(long row, const char* header, double whenEmpty) const {
        const qel::Variant v = Value(row, header);
        if (Blank(v)) return whenEmpty;
        if (v.IsDouble()) return v.AsDouble();
        if (std::optional<double> d = qel::ParseNumber(TextOf(v))) return *d;
        Refuse(row, header + std::string(" needs a number, not \"") + TextOf(v) + "\"");
    }

    bool Flag(long row, const char* header) const {
        const qel::Variant v = Value(row, header);
        if (v.IsBool()) return v.AsBool();
        const std::string t = Lower(TextOf(v));
        return t == "true" || t == "yes" || t == "1";
    }

private:
    std::optional<qelxl::Range> Resolve(const std::string& text) const {
        qelxl::Worksheet* sheet = &ws_;
        std::string address = text;
        const std::size_t bang = text.rfind('!');
        if (bang != std::string::npos) {
            std::string name = text.substr(0, bang);
            // A typed 'Sheet name'!B4 keeps no leading quote: the spreadsheet
            // takes it for the mark of a text.
            if (!name.empty() && name.back() == '\'' && name.front() != '\'') name.insert(name.begin(), '\'');
            if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
                name = name.substr(1, name.size() - 2);
                for (std::size_t at = name.find("''"); at != std::string::npos; at = name.find("''", at + 1))
                    name.erase(at, 1);
            }
            sheet = ws_.Parent().Worksheets().Find(name);
            address = text.substr(bang + 1);
        }
        if (!sheet || !qelxl::ParseAddress(address)) return std::nullopt;
        try {
            return sheet->Range(address);
        } catch (const qel::Error&) {
            return std::nullopt;
        }
    }

    qelxl::Worksheet& ws_;
    std::string caption_;
    long first_, last_;
    std::map<std::string, long> columns_;
};

std::string Or(const std::string& text, const std::string& otherwise) {
    return text.empty() ? otherwise : text;
}

void ReadParameters(const TableReader& t, Model& m) {
    qelopt3::c_Formulation& f = *m.f;
    std::shared_ptr<qelopt3::c_Parameter> last;
    for (long r = t.First(); r <= t.Last(); ++r) {
        const std::string id = t.Text(r, "id");
        if (id.empty()) continue;
        const bool component = id == "+";
        if (component && (!last || last->xType != "Noise"))
            t.Refuse(r, "a further mixture component (id +) follows no noise parameter");
        if (!component) {
            try {
                f.AddX(id);
            } catch (const qel::Error&) {
                t.Refuse(r, "the id \"" + id + "\" is taken by another parameter");
            }
            last = f.ItemX(id);
            qelopt3::c_Parameter& x = *last;
            x.DefName = Or(t.Text(r, "DefName"), id);
            x.Name = Or(t.Text(r, "Name"), id);
            x.xType = t.Text(r, "xType");
            x.mean = t.Reference(r, "mean");
            x.stdev = t.NumberOrCell(r, "stdev");
            x.SearchMin = t.Number(r, "SearchMin", 0);
            x.SearchMax = t.Number(r, "SearchMax", 0);
            x.DistType = t.Text(r, "DistType");
            const std::string list = t.Text(r, "FeasVals");
            std::size_t at = 0;
            while (at <= list.size() && !list.empty()) {
                const std::size_t end = std::min(list.find(';', at), list.size());
                const std::string item = Trim(list.substr(at, end - at));
                if (!item.empty()) {
                    std::optional<double> v = qel::ParseNumber(item);
                    if (!v) t.Refuse(r, "the feasible value \"" + item + "\" is no number");
                    long index = 0;
                    x.AddFV(*v, index);
                }
                at = end + 1;
            }
            // A searched range is kept as its two ends.
            if (x.numFVs() == 0 && (x.xType == "Continuous" || x.xType == "Integer")) {
                long index = 0;
                x.AddFV(x.SearchMin, index);
                index = 0;
                x.AddFV(x.SearchMax, index);
            }
            const long i = f.CountX();
            f.CalcSequence(i, i);
            f.RecalcFlags(i, t.Flag(r, "Recalc before"));
            x.needsRecalc = x.xType == "Noise";
            const std::string keep = t.Text(r, "xKeeps");
            const bool searched = x.xType == "Continuous" || x.xType == "Integer" || x.xType == "Discrete";
            m.keeps.push_back(keep.empty() ? (searched ? "Dont Keep" : "Keep") : keep);
            m.drivers.push_back(t.Number(r, "Drivers", 1));
        }
        if (last->xType != "Noise") continue;
        // A mixture component of the noise parameter.
        if (t.Text(r, "DistType").empty()) {
            if (component) t.Refuse(r, "a mixture component needs its DistType");
            continue;
        }
        qelopt3::DistributionPtr d = qelopt3::MakeDistribution();
        d->distType(t.Text(r, "DistType"));
        d->param1(t.Number(r, "DistParam1", 0));
        d->param2(t.Number(r, "DistParam2", 0));
        d->param3(t.Number(r, "DistParam3", 0));
        d->param4(t.Number(r, "DistParam4", 0));
        d->ltl(Or(t.Text(r, "LTL"), d->NegInfinity()));
        d->utl(Or(t.Text(r, "UTL"), d->PosInfinity()));
        d->ScaleFactor(t.Number(r, "Weight", 1));
        d->Dynamic(false);
        last->dist.push_back(std::move(d));
    }
}

void ReadResponses(const TableReader& t, Model& m) {
    for (long r = t.First(); r <= t.Last(); ++r) {
        const std::string id = t.Text(r, "id");
        if (id.empty()) continue;
        try {
            m.f->AddY(id);
        } catch (const qel::Error&) {
            t.Refuse(r, "the id \"" + id + "\" is taken by another response");
        }
        qelopt3::c_Response& y = *m.f->ItemY(id);
        y.DefName = Or(t.Text(r, "DefName"), id);
        y.Name = Or(t.Text(r, "Name"), id);
        y.lsl = t.NumberOrCell(r, "lsl");
        y.Formula = t.Reference(r, "Formula");
        y.usl = t.NumberOrCell(r, "usl");
        const qel::Variant desired = t.Value(r, "DesiredRespStDev");
        m.desiredStDevs.push_back(Blank(desired) ? std::nullopt
                                                 : std::optional<double>(t.Number(r, "DesiredRespStDev", 0)));
    }
}

void ReadConstraints(const TableReader& t, Model& m) {
    for (long r = t.First(); r <= t.Last(); ++r) {
        const std::string id = t.Text(r, "id");
        if (id.empty()) continue;
        try {
            m.f->AddC(id);
        } catch (const qel::Error&) {
            t.Refuse(r, "the id \"" + id + "\" is taken by another constraint");
        }
        qelopt3::c_Constraint& c = *m.f->ItemC(id);
        c.DefName = Or(t.Text(r, "DefName"), id);
        c.Name = Or(t.Text(r, "Name"), id);
        c.y = t.Reference(r, "y");
        c.Aspect = t.Text(r, "Aspect");
        c.Oper = t.Text(r, "Oper");
        c.Reqt = t.NumberOrCell(r, "Reqt");
    }
}

void ReadGoals(const TableReader& t, Model& m) {
    for (long r = t.First(); r <= t.Last(); ++r) {
        const std::string id = t.Text(r, "id");
        if (id.empty()) continue;
        try {
            m.f->AddG(id);
        } catch (const qel::Error&) {
            t.Refuse(r, "the id \"" + id + "\" is taken by another goal");
        }
        qelopt3::c_Goal& g = *m.f->ItemG(id);
        g.DefName = Or(t.Text(r, "DefName"), id);
        g.Name = Or(t.Text(r, "Name"), id);
        g.y = t.Reference(r, "y");
        g.Aspect = t.Text(r, "Aspect");
        g.Oper = t.Text(r, "Oper");
        g.Target = t.NumberOrCell(r, "Target");
        g.Priority = static_cast<long>(t.Number(r, "Priority", 1));
        const Field weight = t.NumberOrCell(r, "Weight");
        g.Weight = weight.AsRange() || !weight.AsValue().IsEmpty() ? weight : Field(1.0);
    }
}

void ReadOptions(const TableReader& t, Model& m) {
    qelopt3::c_Options& o = *m.f->Options;
    // Options not on the sheet keep the template's values.
    for (const OptionRow& d : Options()) {
        const std::string n = d.name;
        const qel::Variant& v = d.value;
        if (n == "StopRule") o.StopRule = TextOf(v);
        if (n == "MaxGens") o.MaxGens = static_cast<long>(qel::CDbl(v));
        if (n == "GenSize") o.GenSize = static_cast<long>(qel::CDbl(v));
        if (n == "Precision") o.Precision = qel::CDbl(v);
        if (n == "Derivs") o.Derivs = TextOf(v);
        if (n == "Stats") o.Stats = TextOf(v);
        if (n == "StoreYs") o.StoreYs = TextOf(v);
        if (n == "OptTrials") o.OptTrials = TextOf(v);
    }
    for (long r = t.First(); r <= t.Last(); ++r) {
        const std::string name = t.Text(r, "Option");
        if (name.empty()) continue;
        const std::string text = t.Text(r, "Value");
        auto number = [&] { return t.Number(r, "Value", 0); };
        const std::string n = Lower(name);
        if (n == "stoprule")
            o.StopRule = text;
        else if (n == "maxgens")
            o.MaxGens = static_cast<long>(number());
        else if (n == "gensize")
            o.GenSize = static_cast<long>(number());
        else if (n == "precision")
            o.Precision = number();
        else if (n == "derivs")
            o.Derivs = text;
        else if (n == "stats")
            o.Stats = text;
        else if (n == "storeys")
            o.StoreYs = text;
        else if (n == "opttrials")
            o.OptTrials = text;
        else if (n == "beforemacro")
            o.beforeMacro = text;
        else if (n == "aftermacro")
            o.afterMacro = text;
        else if (n == "dbg")
            o.dbg = text;
        else if (n == "numtrials")
            m.numTrials = static_cast<long>(number());
        else if (n == "samplesize")
            m.sampleSize = static_cast<long>(number());
        else if (n == "randseed")
            m.randSeed = static_cast<long>(number());
        else if (n == "uselhs")
            m.useLHS = t.Flag(r, "Value");
        else if (n == "disparity")
            m.disparity = number();
        else if (n == "usecostdrivers")
            m.useCostDrivers = t.Flag(r, "Value");
        else
            t.Refuse(r, "there is no option \"" + name + "\"");
    }
}

void ReadCorrelations(const TableReader& t, Model& m) {
    long n = 0;
    for (long r = t.First(); r <= t.Last(); ++r) {
        if (t.Text(r, "X1").empty() && t.Text(r, "X2").empty()) continue;
        m.correlations.Resize(3, ++n);
        m.correlations(1, n) = t.Text(r, "X1");
        m.correlations(2, n) = t.Text(r, "X2");
        m.correlations(3, n) = t.Text(r, "Coefficient");
    }
}

} // namespace

std::optional<Model> ReadModel(qelxl::Worksheet& ws) {
    try {
        Model m;
        m.f = std::make_shared<qelopt3::c_Formulation>();
        const qelxl::Range used = ws.UsedRange();
        const long lastRow = used.Row() + used.RowsCount() - 1;
        std::map<std::string, long> at;
        std::vector<long> captionRows;
        for (long r = 1; r <= lastRow; ++r) {
            const std::string a = TextOf(ws.Cells(r, 1).Value());
            for (const char* caption : kCaptions)
                if (a == caption && !at.count(caption)) {
                    at[caption] = r;
                    captionRows.push_back(r);
                }
        }
        auto table = [&](const char* caption) {
            const auto it = at.find(caption);
            if (it == at.end()) return TableReader(ws, caption, 0, -1);
            long end = lastRow;
            for (long r : captionRows)
                if (r > it->second) end = std::min(end, r - 1);
            return TableReader(ws, caption, it->second, end);
        };
        ReadParameters(table(kParameters), m);
        ReadResponses(table(kResponses), m);
        ReadConstraints(table(kConstraints), m);
        ReadGoals(table(kGoals), m);
        ReadOptions(table(kOptions), m);
        ReadCorrelations(table(kCorrelations), m);
        return m;
    } catch (const Refused& r) {
        qel::MsgBox(r.message + ".", qel::vbOKOnly | qel::vbExclamation, "Ombrel");
        return std::nullopt;
    }
}

} // namespace ombrel
