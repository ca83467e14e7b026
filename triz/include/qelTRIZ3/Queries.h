// The queries of the TRIZ window on the library's tables: engineering
// parameters by category, the degrading parameters of an improving one, the
// principles of a matrix cell with their names and ranks, and the definitions
// and examples of a principle. Each loads and parses its table anew.
//
// Every query traps its errors and reports them as
// "qelTRIZ3.m_Interface.<procedure>"; the caller then goes on with whatever the
// out arguments hold. A query that selects nothing is no error: it leaves its
// list as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelTRIZ3 {

// A two-row result table: column k (from 1) holds an item's number, "-" and
// its name in row 1 ("9-Speed", "35-Change parameters") and a second value in
// row 2 (the parameter's category, or the principle's rank as decimal text).
struct ItemTable {
    std::vector<std::string> Row1, Row2;
    // The number of columns: the upper bound of the second dimension.
    long Columns() const { return static_cast<long>(Row1.size()); }
    const std::string& Text(int row, long column) const;
    void Add(std::string first, std::string second);
    friend bool operator==(const ItemTable&, const ItemTable&) = default;
};

namespace m_Interface {

// The parameters of a category ("(all)": every one) in record order.
void GetImproveDesignParameters(ItemTable& list, std::string_view category);
// The parameter's definition, empty when no record matches.
std::string GetDesignParameterDefinition(std::int16_t parameter);
// The parameters that degrade in the matrix row of `improving`, each once, in
// ascending number, limited to the category. The list is replaced only when
// at least one parameter is left.
void GetDegradeParameters(ItemTable& list, std::int16_t improving, std::string_view category);
// The principles of the cell (improving, degrading), or of the whole row
// without a degrading parameter, in record order, with their ranks.
void GetInventivePrinciples(ItemTable& list, std::int16_t improving,
                            std::optional<std::int16_t> degrading = {});
// Name and rank of a principle; both stay as they were when it has no record.
void InventivePrinciples(std::int16_t principle, std::string& name, std::int16_t& rank);
// The definitions of a principle, and the examples of one of its definitions.
void InventivePrincipleDefinitions(std::vector<std::string>& list, std::int16_t principle);
void InventivePrincipleExamples(std::vector<std::string>& list, std::int16_t principle,
                                std::int16_t definition);
// Column 1 of `list` (made one column of empty texts first) holds the
// parameter when it exists and lies in the category.
void DesignParameter(ItemTable& list, std::int16_t parameter, std::string_view category);
// Compacts the list in place, dropping repeats (keys compared without regard
// to case; first occurrences stay, in order) and emptying the places freed at
// the end; returns how many it dropped.
long FilterDuplicates(std::vector<std::string>& list);
// FilterDuplicates, then the list shortened by the repeats.
void RemoveDuplicates(std::vector<std::string>& list);

} // namespace m_Interface
} // namespace qelTRIZ3
