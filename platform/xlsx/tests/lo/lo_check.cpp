/*
 * Has other spreadsheet programs read workbook files through a Python script and compares what
 * they found with what this library holds. ReadWithOtherPrograms writes a job file, runs the
 * script once and loads its tab-separated dumps into Readings, which keep each line's fields under
 * its first field, the kind. The comparisons of a Workbook look up those records by sheet and by
 * cell or object name; CompareReadings sets two Readings against each other. Each comparison
 * returns readable differences, and an empty list means that none was found.
 */
#include "lo_check.h"

#include "qel/error.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include "qel_test_paths.h"

namespace xlsxtest {

using namespace qelxl;

namespace {

// A backslash takes the next character with it: t, n and r become tab, newline and carriage
// return, and anything else stands for itself. An escaped backslash followed by t therefore gives
// a backslash and the letter t, not a tab. A lone backslash at the very end is kept.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Lines are split at raw tabs before the fields are unescaped, so an escaped tab inside a text
// does not start a new field. A file that cannot be opened gives an empty Reading and no error.
Reading Load(const std::string& path) {
    Reading r;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string f;
        while (std::getline(s, f, '\t'))
            fields.push_back(Unescape(f));
        // std::getline returns no last piece after a trailing tab. Without this line a value
        // record with an empty text would have three fields after its kind instead of four, and
        // CompareCells would pass over it.
        if (line.size() && line.back() == '\t') fields.emplace_back();
        // A blank line gives no fields, and front() below needs at least one.
        if (fields.empty()) continue;
        std::string kind = fields.front();
        fields.erase(fields.begin());
        r.records_.emplace(kind, fields);
    }
    return r;
}

std::string CellName(long row, long col) {
    return ColumnLetters(col) + std::to_string(row);
}

std::string ErrorText(const Variant& v) {
    return qel::CellErrorText(v.AsError());
}

} // namespace

// The field lists come without the kind, which Load took off, so f[0] is the first field after it.
// A kind the dump does not have gives an empty list.
std::vector<std::vector<std::string>> Reading::Records(const std::string& kind) const {
    std::vector<std::vector<std::string>> out;
    auto [a, b] = records_.equal_range(kind);
    for (auto it = a; it != b; ++it)
        out.push_back(it->second);
    return out;
}

// All jobs go through one run of the script. The result is keyed by the job's file as given, and
// every job gets an entry there, even one that asks for neither program's reading. A failed run
// raises an error before any dump is loaded.
std::map<std::string, Readings> ReadWithOtherPrograms(const std::vector<ReadJob>& jobs) {
    // A test of another folder may be the first to ask, before any writer made it.
    std::string dir = std::string(QEL_BUILD_DIR) + "/xlsx";
    std::filesystem::create_directories(dir);
    // The process id keeps test programs that run at the same time from overwriting each other's
    // job file and log.
    std::string jobFile = dir + "/readers-" + std::to_string(::getpid()) + ".jobs";
    std::map<std::string, Readings> out;
    {
        // The stream lives only in this block, so the jobs are flushed and the file closed before
        // the script opens it. Each line is the workbook's path followed by tab-separated
        // key=value parts for what the job asks; a job for a.xlsx with LibreOffice alone reads
        // a.xlsx, a tab, lo=a.xlsx.lo.tsv.
        std::ofstream f(jobFile);
        for (const ReadJob& j : jobs) {
            f << j.file;
            if (j.libreoffice) f << "\tlo=" << j.file << ".lo.tsv";
            if (j.openpyxl) f << "\topenpyxl=" << j.file << ".openpyxl.tsv";
            if (!j.resaveAs.empty()) f << "\tresave=" << j.resaveAs;
            if (!j.edits.empty()) f << "\tedits=" << j.edits;
            if (!j.pngSheet.empty()) f << "\tpng=" << j.pngSheet << ":" << j.pngPrefix;
            f << "\n";
        }
    }
    std::string log = jobFile + ".log";
    // The quotes keep paths with spaces whole in the shell. Both output streams go to the log, so
    // that the error raised below can quote what the script printed.
    std::string command =
        "/usr/bin/python3 '" + std::string(QEL_LO_DUMP) + "' '" + jobFile + "' > '" + log + "' 2>&1";
    int rc = std::system(command.c_str());
    std::ifstream l(log);
    std::stringstream messages;
    messages << l.rdbuf();
    if (rc != 0) qel::Raise(1004, "LibreOffice check", "The readers failed:\n" + messages.str());
    for (const ReadJob& j : jobs) {
        Readings& r = out[j.file];
        if (j.libreoffice) r.libreoffice = Load(j.file + ".lo.tsv");
        if (j.openpyxl) r.openpyxl = Load(j.file + ".openpyxl.tsv");
    }
    return out;
}

// Looks both ways: each stored cell here is checked against the reading, then the reading is
// searched for cells that were not met here. `relative` is the difference allowed between two
// numbers, as a share of this book's value.
std::vector<std::string> CompareCells(Workbook& book, const Reading& r, double relative) {
    std::vector<std::string> diffs;
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> theirs;
    for (const auto& f : r.Records("value"))
        if (f.size() >= 4) theirs[{f[0], f[1]}] = {f[2], f[3]};
    std::set<std::pair<std::string, std::string>> ours;
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        ForEachStoredCell(ws, [&](const StoredCell& c) {
            // A cell stored as Empty is not entered in `ours`, so a value the other program has
            // there is still reported by the last loop.
            if (c.kind == StoredCell::Empty) return;
            std::string at = CellName(c.row, c.col);
            Variant v = ws.Cells(c.row, c.col).Value();
            auto it = theirs.find({ws.GetName(), at});
            ours.insert({ws.GetName(), at});
            std::string where = ws.GetName() + "!" + at;
            if (it == theirs.end()) {
                // An empty string here agrees with no record at all in the reading; any other
                // value without a record is a difference.
                if (!(v.IsString() && v.AsString().empty())) diffs.push_back(where + ": missing");
                return;
            }
            const auto& [kind, text] = it->second;
            if (v.IsError()) {
                if (kind != "e" || text != ErrorText(v))
                    diffs.push_back(where + ": " + ErrorText(v) + " / " + text);
            } else if (v.IsString()) {
                if (kind != "s" || text != v.AsString())
                    diffs.push_back(where + ": \"" + v.AsString() + "\" / " + text);
            } else {
                double mine = v.IsBool() ? (v.AsBool() ? 1 : 0) : v.AsDouble();
                // Booleans are compared as 1 or 0 against a numeric record. A record of any other
                // kind becomes NaN, which fails both tests below and so is always reported.
                double other = kind == "n" ? std::strtod(text.c_str(), nullptr) : std::nan("");
                // With `relative` at 1e-9, a value of 200 may be off by 2e-7. The test is a
                // negated <= because a NaN would slip through a plain >. The second condition lets
                // equal infinities pass, whose difference is NaN; the floor of 1e-300 leaves a
                // zero here next to no room.
                if (!(std::fabs(mine - other) <= relative * std::max(std::fabs(mine), 1e-300)) &&
                    mine != other) {
                    std::ostringstream s;
                    // Seventeen digits tell any two doubles apart, so a tiny difference does not
                    // print as two equal numbers.
                    s.precision(17);
                    s << where << ": " << mine << " / " << kind << " " << text;
                    diffs.push_back(s.str());
                }
            }
        });
    }
    for (const auto& [key, value] : theirs)
        if (!ours.count(key))
            diffs.push_back(key.first + "!" + key.second + ": only in the other program (" + value.second +
                            ")");
    return diffs;
}

// Names are compared as pairs of scope and bare name, with an empty scope for names of the whole
// workbook. What a name refers to is not compared.
std::vector<std::string> CompareNames(Workbook& book, const Reading& r) {
    std::set<std::pair<std::string, std::string>> mine, theirs;
    for (long i = 1; i <= book.Names().Count(); ++i) {
        Name& n = book.Names().Item(i);
        std::string full = n.GetName();
        // Cuts a sheet prefix at the last exclamation mark: Lines!Rate gives Rate, and a name
        // without a mark stays whole. The sheet is already in the pair as the scope.
        std::string bare = full.substr(full.rfind('!') == std::string::npos ? 0 : full.rfind('!') + 1);
        mine.insert({n.Scope() ? n.Scope()->GetName() : "", bare});
    }
    // The rfind from position 0 is a prefix test. Built-in names, which xlsx marks with _xlnm.,
    // are left out of the reading's side.
    for (const auto& f : r.Records("name"))
        if (f.size() >= 2 && f[1].rfind("_xlnm.", 0) != 0) theirs.insert({f[0], f[1]});
    std::vector<std::string> diffs;
    for (const auto& n : mine)
        if (!theirs.count(n)) diffs.push_back("name " + n.first + "!" + n.second + " missing");
    for (const auto& n : theirs)
        if (!mine.count(n))
            diffs.push_back("name " + n.first + "!" + n.second + " only in the other program");
    return diffs;
}

// Turns everything into flat lists of strings that start with their kind, so one pair of sets
// serves merges, validation and notes. An item that differs, such as a note with another text,
// shows up twice: once as missing and once as only in the other program.
std::vector<std::string> CompareMergesValidationNotes(Workbook& book, const Reading& r) {
    static const std::map<long, std::string> kTypes = {
        {xlValidateWholeNumber, "WHOLE"}, {xlValidateDecimal, "DECIMAL"}, {xlValidateList, "LIST"},
        {xlValidateDate, "DATE"},         {xlValidateTime, "TIME"},       {xlValidateTextLength, "TEXT_LEN"},
        {xlValidateCustom, "CUSTOM"}};
    std::set<std::vector<std::string>> mine, theirs;
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        for (const Area& a : ws.Objects().Formats.MergedAreas())
            mine.insert({"merge", ws.GetName(), CellName(a.row1, a.col1) + ":" + CellName(a.row2, a.col2)});
        // Rules are spread out cell by cell, so the same cells match however they are grouped:
        // A1:A3 equals A1:A2 with A3. A rule over a whole column makes an entry for every one of
        // its rows. Types not in the table count as ANY.
        for (const auto& rule : ws.Objects().Validation.RuleList())
            for (const Area& a : rule.areas)
                for (long row = a.row1; row <= a.row2; ++row)
                    for (long col = a.col1; col <= a.col2; ++col)
                        mine.insert({"validation", ws.GetName(), CellName(row, col),
                                     kTypes.count(rule.v.Type) ? kTypes.at(rule.v.Type) : "ANY"});
        Comments& notes = ws.Comments();
        for (long n = 1; n <= notes.Count(); ++n)
            mine.insert({"comment", ws.GetName(), CellName(notes.Cell(n).first, notes.Cell(n).second),
                         notes.Item(n).Text()});
    }
    for (const char* kind : {"merge", "validation", "comment"})
        for (auto f : r.Records(kind)) {
            // openpyxl names the types in its own words, and lists areas by
            // their first cell.
            if (std::string(kind) == "validation" && f.size() >= 3) {
                if (f[2] == "TEXTLENGTH") f[2] = "TEXT_LEN";
            }
            // Records gives the fields without their kind; it is put back so that the entry has
            // the same shape as those in `mine`. This is also why `f` is a copy.
            f.insert(f.begin(), kind);
            theirs.insert(f);
        }
    std::vector<std::string> diffs;
    auto show = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& x : v)
            s += x + " ";
        return s;
    };
    for (const auto& m : mine)
        if (!theirs.count(m)) diffs.push_back("missing: " + show(m));
    for (const auto& t : theirs)
        if (!mine.count(t)) diffs.push_back("only in the other program: " + show(t));
    return diffs;
}

// Goes one way only: shapes and charts of the book are looked up by sheet and name, and those
// found only in the reading are not reported. A negative `tolerance` leaves out position and size.
// Otherwise the allowed error grows with the value: with a tolerance of 0.5 and a drift of 0.1, a
// left of 480 may be off by 0.5 + 0.1 * 480 / 48 = 1.5.
std::vector<std::string> CompareShapes(Workbook& book, const Reading& r, double tolerance, double drift) {
    std::vector<std::string> diffs;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> theirs;
    // The fields are sheet, name, kind, left, top, width, height and text; check reads up to f[7],
    // so shorter records are dropped.
    for (const auto& f : r.Records("shape"))
        if (f.size() >= 8) theirs[{f[0], f[1]}] = f;
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        auto check = [&](const std::string& name, const std::string& kind, const std::string& text, double l,
                         double t, double w, double h) {
            auto it = theirs.find({ws.GetName(), name});
            std::string where = ws.GetName() + " shape " + name;
            if (it == theirs.end()) {
                diffs.push_back(where + ": missing");
                return;
            }
            const auto& f = it->second;
            if (f[2] != kind) diffs.push_back(where + ": kind " + kind + " / " + f[2]);
            if (f[7] != text) diffs.push_back(where + ": text \"" + text + "\" / \"" + f[7] + "\"");
            if (tolerance >= 0) {
                double v[] = {l, t, w, h};
                for (int k = 0; k < 4; ++k)
                    if (std::fabs(v[k] - std::strtod(f[3 + static_cast<size_t>(k)].c_str(), nullptr)) >
                        tolerance + drift * std::fabs(v[k]) / 48) {
                        std::ostringstream s;
                        s << where << ": "
                          << (k == 0   ? "left "
                              : k == 1 ? "top "
                              : k == 2 ? "width "
                                       : "height ")
                          << v[k] << " / " << f[3 + static_cast<size_t>(k)];
                        diffs.push_back(s.str());
                    }
            }
        };
        for (Shape* s : ws.Shapes().InZOrder()) {
            // The order matters: pictures and lines are settled first, and only then are the
            // remaining foreign shapes split into groups and OLE objects.
            std::string kind = s->Type() == msoPicture ? "GraphicObjectShape"
                               : s->Type() == msoLine  ? "ConnectorShape"
                               : s->Foreign()          ? s->Type() == msoGroup ? "GroupShape" : "OLE2Shape"
                                                       : "CustomShape";
            // Lines and pictures are expected to have no text, so their text frame is not read.
            check(s->Name(), kind,
                  s->Type() == msoLine || s->Type() == msoPicture ? "" : s->TextFrame.Text.get(), s->Left,
                  s->Top, s->Width, s->Height);
        }
        for (long c = 1; c <= ws.ChartObjects().Count(); ++c) {
            ChartObject& o = ws.ChartObjects().Item(c);
            // Charts are expected among the reading's shapes too, as OLE objects without text.
            check(o.Name, "OLE2Shape", "", o.Left, o.Top, o.Width, o.Height);
        }
    }
    return diffs;
}

namespace {

// Each chart of the book beside the reading's record of `kind` for it (by
// sheet and name); a chart without one is listed as missing.
using ChartCheck =
    std::function<void(ChartObject&, const std::string& where, const std::vector<std::string>&)>;
// `fields` is the least number of fields a record must have, so `check` may index up to fields -
// 1. A chart whose record is shorter counts as missing. Charts found only in the reading are not
// reported.
void EachChart(Workbook& book, const Reading& r, const std::string& kind, size_t fields,
               std::vector<std::string>& diffs, const ChartCheck& check) {
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> theirs;
    for (const auto& f : r.Records(kind))
        if (f.size() >= fields) theirs[{f[0], f[1]}] = f;
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        for (long c = 1; c <= ws.ChartObjects().Count(); ++c) {
            ChartObject& o = ws.ChartObjects().Item(c);
            std::string where = ws.GetName() + " chart " + o.Name.get();
            auto it = theirs.find({ws.GetName(), o.Name});
            if (it == theirs.end())
                diffs.push_back(where + ": missing");
            else
                check(o, where, it->second);
        }
    }
}

} // namespace

// Compares the chart's type and, for each series, whether its values range is among the ranges the
// reading lists. Extra ranges in the reading are not reported.
std::vector<std::string> CompareCharts(Workbook& book, const Reading& r) {
    std::vector<std::string> diffs;
    EachChart(book, r, "chart", 4, diffs,
              [&](ChartObject& o, const std::string& where, const std::vector<std::string>& record) {
                  long type = o.Chart().ChartType;
                  // Line and scatter charts match with or without markers or lines; every other
                  // type is expected as a column chart.
                  std::string kind = type == xlLineMarkers || type == xlLine           ? "LineChartType"
                                     : type == xlXYScatterLines || type == xlXYScatter ? "ScatterChartType"
                                                                                       : "ColumnChartType";
                  if (record[2] != kind) diffs.push_back(where + ": " + kind + " / " + record[2]);
                  // The semicolons at both ends let the search below match whole entries only.
                  // Without them $Data.$B$2:$B$6 would also be found inside $Data.$B$2:$B$60.
                  std::string ranges = ";" + record[3] + ";";
                  for (long s = 1; s <= o.Chart().SeriesCount(); ++s) {
                      auto parts = SplitSeries(o.Chart().SeriesCollection(s).Formula());
                      if (!parts) continue;
                      // 'My Sheet'!$B$2:$B$6 reads $'My Sheet'.$B$2:$B$6 there.
                      std::string ref = parts->values;
                      // The last mark is the separator, since a quoted sheet name may hold an
                      // exclamation mark itself.
                      size_t bang = ref.rfind('!');
                      std::string sheet = ref.substr(0, bang);
                      // A plain name needs no quotes there.
                      if (sheet.size() > 2 && sheet.front() == '\'' && sheet.back() == '\'') {
                          std::string inner = sheet.substr(1, sheet.size() - 2);
                          // Quotes are dropped only from names made of letters, digits and
                          // underscores that do not start with a digit: 'Data_1' becomes Data_1,
                          // while 'My Sheet' and '2024' keep theirs.
                          bool plain = !inner.empty() &&
                                       !std::isdigit(static_cast<unsigned char>(inner[0])) &&
                                       std::all_of(inner.begin(), inner.end(), [](char ch) {
                                           return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
                                       });
                          if (plain) sheet = inner;
                      }
                      std::string theirsRef = "$" + sheet + "." + ref.substr(bang + 1);
                      if (ranges.find(";" + theirsRef + ";") == std::string::npos)
                          diffs.push_back(where + " series " + std::to_string(s) + ": " + theirsRef +
                                          " not in " + record[3]);
                  }
              });
    return diffs;
}

// Compares how empty cells are plotted and the numbers each series plots. The numbers are compared
// as text, so the reading has to write them in the same form as here.
std::vector<std::string> CompareChartPlots(Workbook& book, const Reading& r) {
    std::vector<std::string> diffs;
    EachChart(book, r, "chartplot", 4, diffs,
              [&](ChartObject& o, const std::string& where, const std::vector<std::string>& record) {
                  const Chart& chart = o.Chart();
                  const long treatment = chart.DisplayBlanksAs == xlZero           ? 1
                                         : chart.DisplayBlanksAs == xlInterpolated ? 2
                                                                                   : 0;
                  if (record[2] != std::to_string(treatment))
                      diffs.push_back(where + ": empty cells plotted as " + std::to_string(treatment) +
                                      " / " + record[2]);
                  std::vector<std::string> ours, theirs;
                  for (long s = 1; s <= chart.SeriesCount(); ++s) {
                      std::string numbers;
                      // A flag is needed because `numbers` can still be empty after a first point
                      // that is a gap. Gaps leave nothing between their commas: 1, gap, 3 gives
                      // "1,,3", and gap, 3 gives ",3".
                      bool first = true;
                      for (const std::optional<double>& v : chart.SeriesCollection(s).Points()) {
                          if (!first) numbers += ",";
                          first = false;
                          if (v) {
                              char text[32];
                              // %g keeps six significant digits, so 0.123456789 is compared as
                              // 0.123457.
                              std::snprintf(text, sizeof text, "%g", *v);
                              numbers += text;
                          }
                      }
                      ours.push_back(numbers);
                  }
                  for (size_t from = 0;;) {
                      const size_t semi = record[3].find(';', from);
                      // For the last piece `semi` is npos, and substr stops at the end of the
                      // string.
                      theirs.push_back(record[3].substr(from, semi - from));
                      if (semi == std::string::npos) break;
                      from = semi + 1;
                  }
                  // Sorting both sides makes the order of the series irrelevant, while a series
                  // plotted twice must still appear twice.
                  std::sort(ours.begin(), ours.end());
                  std::sort(theirs.begin(), theirs.end());
                  if (ours != theirs) {
                      std::string a, b;
                      for (const std::string& x : ours)
                          a += "[" + x + "]";
                      for (const std::string& x : theirs)
                          b += "[" + x + "]";
                      diffs.push_back(where + ": plots " + a + " / " + b);
                  }
              });
    return diffs;
}

// Only the listed kinds are compared, and the order of records does not matter. A record whose
// fields changed gives two lines, one lost and one new.
std::vector<std::string> CompareReadings(const Reading& before, const Reading& after,
                                         const std::vector<std::string>& kinds) {
    std::vector<std::string> diffs;
    auto show = [](const std::string& kind, const std::vector<std::string>& fields) {
        std::string s = kind;
        for (const std::string& f : fields)
            s += " " + f;
        return s;
    };
    for (const std::string& kind : kinds) {
        // Multisets keep count of equal records, so losing one of two identical records is
        // noticed.
        std::multiset<std::vector<std::string>> a, b;
        for (const auto& r : before.Records(kind))
            a.insert(r);
        for (const auto& r : after.Records(kind))
            b.insert(r);
        for (const auto& r : a)
            if (a.count(r) > b.count(r)) diffs.push_back("lost: " + show(kind, r));
        for (const auto& r : b)
            if (b.count(r) > a.count(r)) diffs.push_back("new: " + show(kind, r));
    }
    // The loops above meet a repeated record once per copy: three before and one after add the
    // same lost line three times. unique removes only neighbours, so the list has to be sorted
    // first.
    std::sort(diffs.begin(), diffs.end());
    diffs.erase(std::unique(diffs.begin(), diffs.end()), diffs.end());
    return diffs;
}

} // namespace xlsxtest
