// Reading a model sheet into a formulation, table by table. What cannot be
// read at all (a reference that resolves to nothing, a word where a number
// belongs, a distribution the library does not know) stops the reading with a
// message naming the table, row and id; whether what was read makes a sound
// model is the checks' business (ModelCheck.h).
#include "ModelSheet.h"

#include "qelopt3/Distribution.h"
#include "qelopt3/SheetHost.h"

#include "qeldist/SheetRange.h"
#include "qeldist/c_Distribution.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/variant.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ombrel {

namespace {

using qelopt3::Field;

// Thrown by TableReader::Refuse from any depth of the reading and caught in ReadModel alone. It
// has no base class, so the handlers for qel::Error around AddX, AddY and the like cannot take it
// for a duplicate id.
struct Refused {
    std::string message;
};

// The cast to unsigned char is needed because isspace is undefined for a negative char, which a
// letter outside ASCII can be. A text of blanks alone is emptied by the first loop and comes back
// empty.
std::string Trim(std::string s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back())))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && blank(static_cast<unsigned char>(s[i])))
        ++i;
    return s.substr(i);
}

// Column headers and option names are compared in this form, so "MaxGens" and "maxgens" are the
// same; the keys of columns_ and optionPlaces must be made with it too.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A cell holding only spaces counts as empty, so it takes the default. An error value is not
// blank: it goes on to be read and is refused where a number is needed.
bool Blank(const qel::Variant& v) {
    return v.IsEmpty() || (v.IsString() && Trim(v.AsString()).empty());
}

// An error is turned into the text its cell displays, before CStr is reached, so that a refusal
// can quote what the user sees.
std::string TextOf(const qel::Variant& v) {
    if (v.IsEmpty()) return {};
    if (v.IsError()) return qel::CellErrorText(v.AsError());
    return Trim(qel::CStr(v));
}

// A count from a number of the sheet, held to the range of a long: a number
// beyond it is no count the engine could use anyway.
long Whole(double d) {
    // NaN has to go first: clamp compares and so lets it through, and casting it to a long is
    // undefined.
    if (std::isnan(d)) return 0;
    // Half the maximum, because the largest 64-bit long has no exact double: it rounds up to 2^63,
    // which no longer fits when cast back. The cast drops the fraction, so 2.9 gives 2 and -2.9
    // gives -2.
    constexpr double top = static_cast<double>(std::numeric_limits<long>::max() / 2);
    return static_cast<long>(std::clamp(d, -top, top));
}

// What a cell names: a range of this sheet ("B4", "A2:A200"), of another sheet
// of the workbook ("'Sheet name'!B4") or a defined name.
std::optional<qelxl::Range> Resolve(qelxl::Worksheet& ws, const std::string& text) {
    qelxl::Worksheet* sheet = &ws;
    std::string address = text;
    // The last "!" is the separator, so a sheet name that contains one stays whole: 'A!B'!C3
    // splits into 'A!B' and C3.
    const std::size_t bang = text.rfind('!');
    if (bang != std::string::npos) {
        std::string name = text.substr(0, bang);
        // A typed 'Sheet name'!B4 keeps no leading quote: the spreadsheet
        // takes it for the mark of a text.
        if (!name.empty() && name.back() == '\'' && name.front() != '\'') name.insert(name.begin(), '\'');
        // Inside quotes an apostrophe is written twice: 'Bob''s'!B4 names the sheet Bob's. Each
        // pair loses one character and the search goes on behind the one that stays, so that it is
        // not paired again.
        if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
            name = name.substr(1, name.size() - 2);
            for (std::size_t at = name.find("''"); at != std::string::npos; at = name.find("''", at + 1))
                name.erase(at, 1);
        }
        sheet = ws.Parent().Worksheets().Find(name);
        address = text.substr(bang + 1);
    } else if (!qelxl::ParseAddress(address)) {
        // A name of this sheet first, then one of the workbook.
        const qelxl::Name* name = ws.Names().Find(text);
        if (!name) name = ws.Parent().Names().Find(text);
        if (!name) return std::nullopt;
        // A name can stand for a constant or a formula instead of cells; such a name resolves to
        // nothing.
        qelxl::Range r = name->RefersToRange();
        if (r.IsNothing()) return std::nullopt;
        return r;
    }
    // Reached with an address on this sheet or with a sheet prefix. The sheet pointer is null when
    // the workbook has no sheet of that name, and behind a prefix only an address counts, not a
    // defined name.
    if (!sheet || !qelxl::ParseAddress(address)) return std::nullopt;
    // An address can parse and still be refused by the sheet. Turning that error into nothing lets
    // the caller name the table and row in its own message.
    try {
        return sheet->Range(address);
    } catch (const qel::Error&) {
        return std::nullopt;
    }
}

// One table: where its items are and which column holds what.
class TableReader {
public:
    // The headers are in the row below the caption and the items start below them: a caption in
    // row 10 gives headers in row 11 and items from row 12. For a table that is not on the sheet
    // the caller passes 0 and -1, so the rows run from 2 to -1, no loop over them is entered, and
    // no header is looked for.
    TableReader(qelxl::Worksheet& ws, std::string caption, long captionRow, long endRow)
        : ws_(ws), caption_(std::move(caption)), first_(captionRow + 2), last_(endRow) {
        if (captionRow == 0) return;
        for (long c = 1; c <= 64; ++c) {
            const std::string h = Lower(TextOf(ws.Cells(captionRow + 1, c).Value()));
            // Columns are found by header, so their order on the sheet is free and gaps between
            // them do no harm. Of two columns with the same header the left one counts.
            if (!h.empty() && !columns_.count(h)) columns_[h] = c;
        }
    }
    long First() const { return first_; }
    long Last() const { return last_; }
    qelxl::Worksheet& Sheet() const { return ws_; }

    // A column the sheet does not have reads as an empty cell, so callers give it the same default
    // as a blank one and need no test of their own.
    qel::Variant Value(long row, const char* header) const {
        const auto it = columns_.find(Lower(header));
        if (it == columns_.end()) return {};
        return ws_.Cells(row, it->second).Value();
    }
    std::string Text(long row, const char* header) const { return TextOf(Value(row, header)); }
    // The text, as the list word it matches when the column offers a list.
    std::string Word(long row, const char* header) const {
        const std::string text = Text(row, header);
        const char* list = ColumnList(caption_, header);
        return list ? ListWord(list, text) : text;
    }

    // The row's place: its id, an option's name or a correlation's two inputs.
    Place At(long row) const {
        // The result serves refusals during the reading and is also stored in the model, where the
        // checks use it to name a row long after this reader is gone.
        std::string id;
        if (columns_.count("id"))
            id = Text(row, "id");
        else if (columns_.count("option"))
            id = Text(row, "Option");
        else if (columns_.count("x1"))
            id = Text(row, "X1") + ", " + Text(row, "X2");
        return {caption_, row, id};
    }

    // Being noreturn is what lets Number and Reference go on, or end, after a call to it without
    // returning a value.
    [[noreturn]] void Refuse(long row, const std::string& what) const { throw Refused{Say(At(row), what)}; }

    // A one-cell reference or a defined name, on this sheet or a named one of the workbook.
    qelopt3::RangePtr Reference(long row, const char* header) const {
        // An empty cell gives a null range and no refusal here; the checks report it later as an
        // empty column.
        const std::string text = Text(row, header);
        if (text.empty()) return nullptr;
        std::optional<qelxl::Range> r = Resolve(ws_, text);
        if (!r) Refuse(row, "the cell reference \"" + text + "\" in " + header + " does not resolve");
        return qelopt3::SheetRange(*r);
    }

    // A number, a cell, or nothing.
    Field NumberOrCell(long row, const char* header) const {
        // The order decides: a number is tried before a reference, also when it was typed as text,
        // so "12.5" is a value and "B4" a cell. A reference is handed on as the range itself, not
        // as the number it holds at this moment.
        const qel::Variant v = Value(row, header);
        if (Blank(v)) return {};
        if (v.IsDouble()) return v.AsDouble();
        const std::string text = TextOf(v);
        if (std::optional<double> d = qel::ParseNumber(text)) return *d;
        std::optional<qelxl::Range> r = Resolve(ws_, text);
        if (!r)
            Refuse(row, "\"" + text + "\" in " + header +
                            " is neither a number nor a cell reference that resolves");
        return Field(qelopt3::SheetRange(*r));
    }

    // Unlike NumberOrCell this takes no reference: "B4" is refused. The default stands in for a
    // blank cell or an absent column only, never for a text that fails to parse.
    double Number(long row, const char* header, double whenEmpty) const {
        const qel::Variant v = Value(row, header);
        if (Blank(v)) return whenEmpty;
        if (v.IsDouble()) return v.AsDouble();
        if (std::optional<double> d = qel::ParseNumber(TextOf(v))) return *d;
        Refuse(row, header + std::string(" needs a number, not \"") + TextOf(v) + "\"");
    }

    // Never refuses: anything but a true Boolean or the words true, yes and 1 is false, a blank
    // cell included.
    bool Flag(long row, const char* header) const {
        const qel::Variant v = Value(row, header);
        if (v.IsBool()) return v.AsBool();
        const std::string t = Lower(TextOf(v));
        return t == "true" || t == "yes" || t == "1";
    }

private:
    qelxl::Worksheet& ws_;
    std::string caption_;
    // Both ends are inclusive sheet rows; last_ below first_ means a table without items.
    long first_, last_;
    // Lower-case header to column number, counted from 1.
    std::map<std::string, long> columns_;
};

std::string Or(const std::string& text, const std::string& otherwise) {
    return text.empty() ? otherwise : text;
}

// Decides the default of xKeeps in ReadParameters.
bool Searched(const std::string& type) {
    return type == "Continuous" || type == "Integer" || type == "Discrete";
}

// A distribution parameter: empty is 0, a number a number, a reference the
// cells it names (a histogram's data), any other text that text (a histogram's
// layout, as the library's layout word it matches without regard to case).
void SetParam(const TableReader& t, long r, qelopt3::Distribution& d, int index) {
    // The family of d must be set before this is called, since the second parameter of a Histogram
    // is read differently from the others.
    const std::string header = "DistParam" + std::to_string(index);
    const qel::Variant v = t.Value(r, header.c_str());
    if (Blank(v)) return d.param(index, 0.0);
    if (v.IsDouble()) return d.param(index, v);
    const std::string text = TextOf(v);
    if (std::optional<double> number = qel::ParseNumber(text)) return d.param(index, *number);
    // Cells come before layout words, so a defined name spelled like a layout is taken as the
    // cells it names.
    if (std::optional<qelxl::Range> cells = Resolve(t.Sheet(), text)) return d.param(index, qeldist::CellsOf(*cells));
    if (d.distType() == "Histogram" && index == 2)
        for (const std::string& layout : qeldist::c_Distribution().DataConfigurations())
            if (IsListWord(layout, text)) return d.param(index, qel::Variant(layout));
    // A word that fits nothing is stored as it is, not refused here: the component's own
    // validation finds it, and the checks then name the row and the column.
    d.param(index, qel::Variant(text));
}

// A mixture component from the distribution columns of row r.
qelopt3::DistributionPtr Component(const TableReader& t, long r) {
    const std::string family = t.Word(r, "DistType");
    const char* families = ColumnList(kParameters, "DistType");
    // Checked before the distribution is made, so the library is never handed a family outside the
    // column's list.
    if (!IsListWord(families, family)) {
        std::string listed = families;
        // Puts a space after each comma for the message: "A,B,C" becomes "A, B, C". The search
        // resumes two characters on, behind the space just inserted.
        for (std::size_t at = listed.find(','); at != std::string::npos; at = listed.find(',', at + 2))
            listed.insert(at + 1, " ");
        t.Refuse(r, "the distribution type \"" + family + "\" is none of " + listed);
    }
    qelopt3::DistributionPtr d = qelopt3::MakeDistribution();
    d->distType(family);
    for (int index = 1; index <= 4; ++index)
        SetParam(t, r, *d, index);
    // An empty limit leaves that side of the distribution untruncated, in the distribution's own
    // notation for infinity.
    d->ltl(Or(t.Text(r, "LTL"), d->NegInfinity()));
    d->utl(Or(t.Text(r, "UTL"), d->PosInfinity()));
    d->ScaleFactor(t.Number(r, "Weight", 1));
    d->Dynamic(false);
    return d;
}

// A row with an id of its own starts a parameter; a row with the id "+" adds a component to the
// parameter above it. For parameter i the entries i - 1 of xPlaces, componentPlaces, emptyParams,
// keeps and drivers belong together, so each new parameter must push exactly one element to every
// one of them.
void ReadParameters(const TableReader& t, Model& m) {
    qelopt3::c_Formulation& f = *m.f;
    std::shared_ptr<qelopt3::c_Parameter> last;
    for (long r = t.First(); r <= t.Last(); ++r) {
        const std::string id = t.Text(r, "id");
        // A row without an id is passed over even when its other columns are filled. It does not
        // end the parameter above, so a "+" row may still follow it.
        if (id.empty()) continue;
        const bool component = id == "+";
        if (component && (!last || last->xType != "Noise"))
            t.Refuse(r, "a further mixture component (id +) follows no noise parameter");
        if (!component) {
            // AddX raises an error for an id already in use; it is turned into a refusal that
            // names this row.
            try {
                f.AddX(id);
            } catch (const qel::Error&) {
                t.Refuse(r, "the id \"" + id + "\" is taken by another parameter");
            }
            last = f.ItemX(id);
            m.xPlaces.push_back(t.At(r));
            m.componentPlaces.emplace_back();
            m.emptyParams.emplace_back();
            qelopt3::c_Parameter& x = *last;
            x.DefName = Or(t.Text(r, "DefName"), id);
            x.Name = Or(t.Text(r, "Name"), id);
            x.xType = t.Word(r, "xType");
            x.mean = t.Reference(r, "mean");
            x.stdev = t.NumberOrCell(r, "stdev");
            x.SearchMin = t.Number(r, "SearchMin", 0);
            x.SearchMax = t.Number(r, "SearchMax", 0);
            x.DistType = t.Word(r, "DistType");
            const std::string list = t.Text(r, "FeasVals");
            std::size_t at = 0;
            // Cuts the list at semicolons: "1; 2;;3" gives 1, 2 and 3, the empty item being
            // skipped. For the last item find returns npos, which min brings down to the length;
            // the start then moves past the end and the loop stops.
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
            // The parameter just added is the last one, so the count is its index, and parameters
            // get their sequence numbers in the order of the sheet.
            const long i = f.CountX();
            f.CalcSequence(i, i);
            f.RecalcFlags(i, t.Flag(r, "Recalc before"));
            x.needsRecalc = x.xType == "Noise";
            const std::string keep = t.Word(r, "xKeeps");
            // With xKeeps left empty, a searched parameter gets "Dont Keep" and any other type
            // "Keep".
            m.keeps.push_back(keep.empty() ? (Searched(x.xType) ? "Dont Keep" : "Keep") : keep);
            m.drivers.push_back(t.Number(r, "Drivers", 1));
        }
        // last is never null here: a "+" row without a noise parameter before it was refused
        // above, and any other row has just set it. On rows of other types the distribution
        // columns are not turned into components.
        if (last->xType != "Noise") continue;
        // A mixture component of the noise parameter; a noise parameter left
        // without any is for the checks to name.
        if (t.Text(r, "DistType").empty()) {
            if (component) t.Refuse(r, "a mixture component needs its DistType");
            continue;
        }
        // The component, its place and its blank flags are added together, so that index k means
        // the same component in all three; the checks rely on this when they name the row of a bad
        // one.
        last->dist.push_back(Component(t, r));
        m.componentPlaces.back().push_back(t.At(r));
        // SetParam has turned blank parameters into 0, after which a forgotten cell looks like a
        // typed 0. These flags keep the difference, so the checks can say that DistParam2 is empty
        // instead of complaining about its value.
        std::array<bool, 4> empty{};
        for (int index = 1; index <= 4; ++index)
            empty[static_cast<std::size_t>(index - 1)] =
                Blank(t.Value(r, ("DistParam" + std::to_string(index)).c_str()));
        m.emptyParams.back().push_back(empty);
    }
}

// yPlaces and desiredStDevs get one element per response, in the order of the responses, because
// the checks look both up by the response's index less one.
void ReadResponses(const TableReader& t, Model& m) {
    for (long r = t.First(); r <= t.Last(); ++r) {
        const std::string id = t.Text(r, "id");
        if (id.empty()) continue;
        try {
            m.f->AddY(id);
        } catch (const qel::Error&) {
            t.Refuse(r, "the id \"" + id + "\" is taken by another response");
        }
        m.yPlaces.push_back(t.At(r));
        qelopt3::c_Response& y = *m.f->ItemY(id);
        y.DefName = Or(t.Text(r, "DefName"), id);
        y.Name = Or(t.Text(r, "Name"), id);
        y.lsl = t.NumberOrCell(r, "lsl");
        y.Formula = t.Reference(r, "Formula");
        y.usl = t.NumberOrCell(r, "usl");
        // Blank is kept apart from 0: no entry means that no deviation is asked for, while a typed
        // 0 is a value and passes the check, which rejects only negative numbers.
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
        m.cPlaces.push_back(t.At(r));
        qelopt3::c_Constraint& c = *m.f->ItemC(id);
        c.DefName = Or(t.Text(r, "DefName"), id);
        c.Name = Or(t.Text(r, "Name"), id);
        // The sheet gives the cell of a response here, not its id. Whether that cell is the
        // Formula of some response is left to the checks, so this table does not depend on the
        // responses having been read.
        c.y = t.Reference(r, "y");
        c.Aspect = t.Word(r, "Aspect");
        c.Oper = t.Word(r, "Oper");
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
        m.gPlaces.push_back(t.At(r));
        qelopt3::c_Goal& g = *m.f->ItemG(id);
        g.DefName = Or(t.Text(r, "DefName"), id);
        g.Name = Or(t.Text(r, "Name"), id);
        g.y = t.Reference(r, "y");
        g.Aspect = t.Word(r, "Aspect");
        g.Oper = t.Word(r, "Oper");
        g.Target = t.NumberOrCell(r, "Target");
        // A fraction is cut off, so a priority of 2.7 counts as 2; an empty cell gives 1.
        g.Priority = Whole(t.Number(r, "Priority", 1));
        const Field weight = t.NumberOrCell(r, "Weight");
        // Only a truly empty weight becomes 1. A typed 0 stays 0, and a cell reference is kept
        // whatever the cell holds.
        g.Weight = weight.AsRange() || !weight.AsValue().IsEmpty() ? weight : Field(1.0);
    }
}

void ReadOptions(const TableReader& t, Model& m) {
    qelopt3::c_Options& o = *m.f->Options;
    // Options not on the sheet keep the template's values.
    TemplateOptions(o);
    // The row of the sample size, kept for the message below; 0 means that the sheet does not set
    // it.
    long sampleRow = 0;
    for (long r = t.First(); r <= t.Last(); ++r) {
        const std::string name = t.Text(r, "Option");
        if (name.empty()) continue;
        const std::string n = Lower(name);
        // Stored under the lower-case name, by which the checks look up an option's row, such as
        // "randseed". When an option appears twice, the later row gives both the value and the
        // place.
        m.optionPlaces[n] = t.At(r);
        const char* list = OptionList(name);
        const std::string text = list ? ListWord(list, t.Text(r, "Value")) : t.Text(r, "Value");
        // Called only in the branches of numeric options: reading the number up front would refuse
        // every row whose value is a word. A numeric option left blank becomes 0, not the
        // template's value.
        auto number = [&] { return t.Number(r, "Value", 0); };
        if (n == "stoprule")
            o.StopRule = text;
        else if (n == "maxgens")
            o.MaxGens = Whole(number());
        else if (n == "gensize")
            o.GenSize = Whole(number());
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
            m.numTrials = Whole(number());
        else if (n == "samplesize") {
            m.sampleSize = Whole(number());
            sampleRow = r;
        } else if (n == "randseed")
            m.randSeed = number();
        else if (n == "uselhs")
            m.useLHS = t.Flag(r, "Value");
        else if (n == "disparity")
            m.disparity = number();
        else if (n == "usecostdrivers")
            m.useCostDrivers = t.Flag(r, "Value");
        else
            t.Refuse(r, "there is no option \"" + name + "\"");
    }
    // A batch's trials are drawn at once, their room made first: a larger
    // batch would fill memory before its first trial.
    constexpr long kMostInABatch = 1048576;
    // This waits until all rows are read because numTrials may stand below sampleSize. A batch is
    // never larger than the run: a sample size of 2000000 passes with 5000 trials and is refused
    // with 3000000.
    if (sampleRow > 0 && std::min(m.sampleSize, m.numTrials) > kMostInABatch)
        t.Refuse(sampleRow, "the sample size is above the maximum of " + std::to_string(kMostInABatch));
}

// An input named as the formulation keys it, without regard to case, is
// handed on by its id.
std::string IdOf(const qelopt3::c_Formulation& f, const std::string& text) {
    // The checks compare the two ids of a pair as plain strings, so without this "width" and
    // "Width" would pass as two different inputs. A text that names no parameter is handed on
    // unchanged, for the checks to quote.
    const std::shared_ptr<qelopt3::c_Parameter> x = f.ItemX(text);
    return x ? x->id : text;
}

// Needs the parameters to be read already, since IdOf looks them up. Column n of the matrix holds
// one pair and its coefficient, and correlationPlaces[n - 1] its row.
void ReadCorrelations(const TableReader& t, Model& m) {
    long n = 0;
    for (long r = t.First(); r <= t.Last(); ++r) {
        // A row with just one of the two inputs is kept, so that the checks can say which one is
        // missing; a row with only a coefficient is passed over.
        if (t.Text(r, "X1").empty() && t.Text(r, "X2").empty()) continue;
        m.correlations.Resize(3, ++n);
        m.correlations(1, n) = IdOf(*m.f, t.Text(r, "X1"));
        m.correlations(2, n) = IdOf(*m.f, t.Text(r, "X2"));
        // Kept as text: the checks parse it, test that it lies from -1 to 1, and quote it if it
        // does not.
        m.correlations(3, n) = t.Text(r, "Coefficient");
        m.correlationPlaces.push_back(t.At(r));
    }
}

} // namespace

// Finds the captions in column A, gives each table the rows down to the next caption, and fills
// one Model table by table. The first refusal abandons the partly filled model, so a caller gets a
// whole model or nothing, and with nothing the user has already seen the message. Other errors
// pass through to the caller.
std::optional<Model> ReadModel(qelxl::Worksheet& ws) {
    try {
        Model m;
        m.f = std::make_shared<qelopt3::c_Formulation>();
        const qelxl::Range used = ws.UsedRange();
        // The used range need not start in row 1: one that starts in row 3 and has 20 rows ends in
        // row 22.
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
        // Tables may stand in any order on the sheet. With captions in rows 1 and 12, the first
        // table ends in row 11 and its items are rows 3 to 11; the lowest table runs to the last
        // used row.
        auto table = [&](const char* caption) {
            const auto it = at.find(caption);
            if (it == at.end()) return TableReader(ws, caption, 0, -1);
            long end = lastRow;
            for (long r : captionRows)
                if (r > it->second) end = std::min(end, r - 1);
            return TableReader(ws, caption, it->second, end);
        };
        // The parameters must come before the correlations, which refer to them by id.
        ReadParameters(table(kParameters), m);
        ReadResponses(table(kResponses), m);
        ReadConstraints(table(kConstraints), m);
        ReadGoals(table(kGoals), m);
        ReadOptions(table(kOptions), m);
        ReadCorrelations(table(kCorrelations), m);
        return m;
    } catch (const Refused& r) {
        qel::MsgBox(r.message, qel::vbOKOnly | qel::vbExclamation, "Ombrel");
        return std::nullopt;
    }
}

} // namespace ombrel
