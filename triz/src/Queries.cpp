/*
 * Answers the window's questions about parameters and principles by building a pattern, running it
 * with tables::Select and copying children of the records into the caller's list. Child positions
 * count from 0, while ItemTable columns count from 1. GetDegradeParameters goes from the matrix to
 * DesignParameter for each number it finds, and GetInventivePrinciples likewise to
 * InventivePrinciples. Results are mostly built aside and moved into place at the end, so a query
 * that selects nothing leaves the caller's list as it was; DesignParameter differs and resets its
 * list first.
 */
#include "qelTRIZ3/Queries.h"

#include "qelTRIZ3/State.h"
#include "qelTRIZ3/Tables.h"

#include "common/CSortShell.h"
#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/variant.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace qelTRIZ3 {

// Rows are 1 or 2 and columns start at 1, so column 3 reads index 2. Another row number briefly
// binds to Row2, but the check raises before anything is read.
const std::string& ItemTable::Text(int row, long column) const {
    const std::vector<std::string>& r = row == 1 ? Row1 : Row2;
    if ((row != 1 && row != 2) || column < 1 || column > Columns())
        qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, "qelTRIZ3");
    return r[static_cast<std::size_t>(column - 1)];
}

// Both rows must grow together, because Text checks a column against one shared count before it
// indexes either row.
void ItemTable::Add(std::string first, std::string second) {
    Row1.push_back(std::move(first));
    Row2.push_back(std::move(second));
}

namespace m_Interface {

namespace {

using tables::Child;
using tables::Record;

// The category that means no filter; it is compared exactly, including case.
constexpr std::string_view kAll = "(all)";

// A child's text read as a 16-bit number, as the runtime converts it: 13 for
// a text that is no number, 6 beyond 16 bits.
std::int16_t Number(const Record& record, std::size_t position) {
    return static_cast<std::int16_t>(qel::CheckedInt(qel::CDbl(qel::Variant(Child(record, position)))));
}

// Number 9 becomes '9'. The comparison is between texts, so it finds only numbers stored without
// leading zeros or blanks.
std::string Quoted(long number) {
    return "'" + std::to_string(number) + "'";
}

// "<number>-<name>" from the first two children of a parameter record.
std::string NumberedName(const Record& record) {
    return Child(record, 0) + "-" + Child(record, 1);
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // Taking each byte as unsigned char matters: std::tolower is undefined for the negative values
    // a plain char may hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The texts of one child of every record, or nullopt when nothing was selected.
std::optional<std::vector<std::string>> Texts(const std::vector<Record>& hits, std::size_t position) {
    // Keeps "nothing selected" apart from a list of empty texts; GetDegradeParameters raises on
    // it, the definition and example queries leave their list alone.
    if (hits.empty()) return std::nullopt;
    std::vector<std::string> texts;
    for (const Record& r : hits)
        texts.push_back(Child(r, position));
    return texts;
}

} // namespace

void GetImproveDesignParameters(ItemTable& list, std::string_view category) {
    qelcommon::Trapped(HandOver, "m_Interface.GetImproveDesignParameters", [&] {
        const std::string pattern = category == kAll
                                        ? std::string("//DesignParameter")
                                        : "//DesignParameter[Category = '" + std::string(category) + "']";
        const std::vector<Record> hits = tables::Select(tables::kDesignParameters, pattern);
        // The caller's list keeps its former content when the category has no parameter.
        if (hits.empty()) return;
        ItemTable found;
        for (const Record& r : hits)
            found.Add(NumberedName(r), Child(r, 3));
        list = std::move(found);
    });
}

std::string GetDesignParameterDefinition(std::int16_t parameter) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetDesignParameterDefinition", {}, [&]() -> std::string {
        const std::vector<Record> hits =
            tables::Select(tables::kDesignParameters, "//DesignParameter[ID=" + Quoted(parameter) + "]");
        // Only a single match counts; none or several give an empty text.
        if (hits.size() == 1) return Child(hits.front(), 2);
        return {};
    });
}

void DesignParameter(ItemTable& list, std::int16_t parameter, std::string_view category) {
    qelcommon::Trapped(HandOver, "m_Interface.DesignParameter", [&] {
        list = ItemTable{};
        // The list has one blank column before the search starts, so a caller can read column 1 in
        // either case and recognise a miss by its empty name.
        list.Add({}, {});
        const std::string pattern = category == kAll ? "//DesignParameter[ID=" + Quoted(parameter) + "]"
                                                     : "//DesignParameter[ID=" + Quoted(parameter) +
                                                           " $and$ Category='" + std::string(category) + "']";
        const std::vector<Record> hits = tables::Select(tables::kDesignParameters, pattern);
        if (hits.size() != 1) return;
        list.Row1[0] = NumberedName(hits.front());
        list.Row2[0] = Child(hits.front(), 3);
    });
}

void GetDegradeParameters(ItemTable& list, std::int16_t improving, std::string_view category) {
    qelcommon::Trapped(HandOver, "m_Interface.GetDegradeParameters", [&] {
        const std::vector<Record> hits =
            tables::Select(tables::MatrixTable(improving), "//cMatrix[I=" + Quoted(improving) + "]");
        // Without a record the list of degrading parameters was never made.
        std::optional<std::vector<std::string>> degrading = Texts(hits, 1);
        // An improving number outside the matrix ends here: 40, for instance, still maps to table
        // 109 but has no record there. The error goes to the trap and the caller's list stays
        // unchanged.
        if (!degrading) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, "qelTRIZ3");
        // A degrading parameter appears once for each principle of its pair, so the numbers
        // repeat.
        RemoveDuplicates(*degrading);
        std::vector<std::int16_t> numbers;
        for (const std::string& d : *degrading)
            numbers.push_back(static_cast<std::int16_t>(qel::CheckedInt(qel::CDbl(qel::Variant(d)))));
        if (!numbers.empty()) {
            qelcommon::CSortShell sorter("qelTRIZ3");
            sorter.Init(0);
            // Sorting happens on numbers, not texts, since as text "10" would come before "9". The
            // bounds passed are 1-based and inclusive.
            sorter.Sort(numbers, 1, static_cast<long>(numbers.size()), 1);
        }
        ItemTable found;
        for (std::int16_t d : numbers) {
            ItemTable one;
            DesignParameter(one, d, category);
            // The category filter takes effect here: a parameter of another category comes back
            // with a blank name and is skipped. Every number costs one more query on the parameter
            // table.
            if (one.Columns() == 1 && !one.Row1[0].empty()) found.Add(one.Row1[0], one.Row2[0]);
        }
        if (found.Columns() > 0) list = std::move(found);
    });
}

void InventivePrinciples(std::int16_t principle, std::string& name, std::int16_t& rank) {
    qelcommon::Trapped(HandOver, "m_Interface.InventivePrinciples", [&] {
        const std::vector<Record> hits =
            tables::Select(tables::kPrinciples, "//cPrinciple[ID=" + Quoted(principle) + "]");
        if (hits.size() != 1) return;
        // The rank is converted before either output is set, so a rank that is no number leaves
        // name and rank both untouched.
        const std::int16_t r = Number(hits.front(), 2);
        name = Child(hits.front(), 1);
        rank = r;
    });
}

void GetInventivePrinciples(ItemTable& list, std::int16_t improving, std::optional<std::int16_t> degrading) {
    qelcommon::Trapped(HandOver, "m_Interface.GetInventivePrinciples", [&] {
        std::string pattern = "//cMatrix[I=" + Quoted(improving);
        // For improving 9 and degrading 13 the finished pattern is //cMatrix[I='9' $and$ D='13'],
        // run on table 106. Without a degrading number it selects every record of the improving
        // parameter, and a principle named by several of them is listed several times.
        if (degrading) pattern += " $and$ D=" + Quoted(*degrading);
        const std::vector<Record> hits = tables::Select(tables::MatrixTable(improving), pattern + "]");
        if (hits.empty()) return;
        // Name and rank carry over from one record to the next, as the
        // original's variables did (every principle of the data has a record).
        std::string name;
        std::int16_t rank = 0;
        ItemTable found;
        for (const Record& r : hits) {
            const std::int16_t p = Number(r, 2);
            InventivePrinciples(p, name, rank);
            found.Add(std::to_string(p) + "-" + name, std::to_string(rank));
        }
        list = std::move(found);
    });
}

void InventivePrincipleDefinitions(std::vector<std::string>& list, std::int16_t principle) {
    qelcommon::Trapped(HandOver, "m_Interface.InventivePrincipleDefinitions", [&] {
        const std::vector<Record> hits = tables::Select(
            tables::kPrincipleDefinitions, "//cIPDefinition[PrincipleNumber=" + Quoted(principle) + "]");
        // Nothing found leaves the list unchanged, so a caller that reuses a vector must clear it
        // first.
        if (std::optional<std::vector<std::string>> texts = Texts(hits, 2)) list = std::move(*texts);
    });
}

void InventivePrincipleExamples(std::vector<std::string>& list, std::int16_t principle,
                                std::int16_t definition) {
    qelcommon::Trapped(HandOver, "m_Interface.InventivePrincipleExamples", [&] {
        const std::vector<Record> hits = tables::Select(
            tables::kPrincipleExamples, "//cIPExample[PrincipleNumber=" + Quoted(principle) +
                                            " $and$ DefinitionNumber=" + Quoted(definition) + "]");
        // As with the definitions, an empty result does not clear the list.
        if (std::optional<std::vector<std::string>> texts = Texts(hits, 3)) list = std::move(*texts);
    });
}

// Moves the distinct texts to the front in their order, blanks the slots left at the end and
// returns how many there are. Case is ignored and the first spelling stays: {"A", "b", "a", "C"}
// becomes {"A", "b", "C", ""} with result 1. The vector keeps its size.
long FilterDuplicates(std::vector<std::string>& list) {
    long repeats = 0; // those moved before a failure still count
    qelcommon::Trapped(HandOver, "m_Interface.FilterDuplicates", [&] {
        std::set<std::string> keys;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!keys.insert(Lower(list[i])).second) {
                list[i].clear();
                ++repeats;
            } else if (repeats > 0) {
                // The kept texts fill the slots below i - repeats, so the target is free. While
                // repeats is 0, source and target are the same slot, and the clear below would
                // wipe the text; hence the condition.
                list[i - static_cast<std::size_t>(repeats)] = std::move(list[i]);
                list[i].clear();
            }
        }
    });
    return repeats;
}

void RemoveDuplicates(std::vector<std::string>& list) {
    qelcommon::Trapped(HandOver, "m_Interface.RemoveDuplicates", [&] {
        const long repeats = FilterDuplicates(list);
        // Exactly the blanked slots at the end are cut off, four less one in the example above.
        // This relies on FilterDuplicates having moved every kept text forward.
        list.resize(list.size() - static_cast<std::size_t>(repeats));
    });
}

} // namespace m_Interface
} // namespace qelTRIZ3
