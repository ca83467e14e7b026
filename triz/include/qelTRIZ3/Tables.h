// The eight reference tables the library carries inside itself, and the reader
// the queries use. Each table is one line of XML in the property-bag layout:
//
//     <PropertyBag><DesignParameter name="9"><ID>9</ID><Parameter>Speed</Parameter>
//     <Definition>...</Definition><Category>Performance</Category></DesignParameter>...</PropertyBag>
//
// root PropertyBag, records of one element type, each with one attribute
// `name` (never read) and its children in a fixed order, so that readers take
// them by position:
//
// | table | record          | records | children                                          |
// |-------|-----------------|---------|---------------------------------------------------|
// | 101   | DesignParameter | 39      | ID, Parameter, Definition, Category               |
// | 102   | cIPDefinition   | 89      | PrincipleNumber, DefinitionNumber, Definition      |
// | 105   | cIPExample      | 167     | PrincipleNumber, DefinitionNumber, ExampleNumber, Example |
// | 106   | cMatrix         | 1,032   | I, D, P (improving parameters 1 to 10)            |
// | 107   | cMatrix         | 980     | improving parameters 11 to 20                     |
// | 108   | cMatrix         | 1,135   | improving parameters 21 to 30                     |
// | 109   | cMatrix         | 1,053   | improving parameters 31 to 39                     |
// | 110   | cPrinciple      | 40      | ID, Principle, Rank                               |
//
// The text ends with CR LF and, in some tables, NUL filler; the reader takes
// the text up to the first NUL. The tables are generated from the CSV files in
// triz/data by triz/data/make_tables.py and embedded by the build.
//
// Every query parses its table anew; nothing is cached. A table that does not
// parse reads as an empty document: its queries select nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qelTRIZ3::tables {

inline constexpr int kDesignParameters = 101;
inline constexpr int kPrincipleDefinitions = 102;
inline constexpr int kPrincipleExamples = 105;
inline constexpr int kPrinciples = 110;

// The matrix table of an improving parameter: 1 to 10 in 106, 11 to 20 in 107,
// 21 to 30 in 108, 31 to 40 in 109 (the bound is one past the last parameter);
// 0, no table, for anything else.
int MatrixTable(long improving);

// The embedded bytes of a table, filler included; empty for another number.
std::string_view Embedded(int table);

// Who hands the reader its tables: the embedded ones unless a test or the
// fuzz target installs a source of its own. Returns the source before.
using Source = std::function<std::string_view(int table)>;
Source SetSource(Source source);

// One selected record: the texts of its children by position.
using Record = std::vector<std::string>;
// A child's text; a record without that child raises 91, as reading a missing
// node does.
const std::string& Child(const Record& record, std::size_t position);

// The records that `pattern` selects in the table, in document order. The
// pattern is the query as the library writes it (XSL patterns: a condition
// compares a child's text with a quoted text, `$and$` joins two), run as XPath.
// Table 0 is an empty document. A pattern that does not compile raises 5.
std::vector<Record> Select(int table, std::string_view pattern);
// The same on the bytes of a table given directly.
std::vector<Record> SelectIn(std::string_view bytes, std::string_view pattern);

// The XPath of an XSL pattern: "$and$" becomes "and".
std::string ToXPath(std::string_view pattern);

} // namespace qelTRIZ3::tables
