// Defined names: their records and how formulas find them. A name's
// definition is compiled relative to A1; a worksheet-level name has the
// sheet's id as its scope. Defining and deleting names, which concerns the
// formulas that use them, is the engine's (engine.h).
#pragma once

#include "formula/code.h"
#include "store/store.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qelxl::detail {

// How deep names used inside names are followed: a name written in a formula
// is looked up at depth 0, a name in its definition at depth 1, and so on.
// Past this depth the evaluator gives #NAME? and the graph adds nothing, so a
// name defined through itself ends instead of looping.
inline constexpr int kMaxNameDepth = 32;

struct NameRec {
    std::string name; // as defined
    std::string upper;
    int scope = 0;    // sheet id for a worksheet-level name
    CodePtr code;     // relative to A1
    std::string text; // refers-to text when it could not be compiled
    bool alive = false;
    std::shared_ptr<Name> obj; // made by the object model, which owns its type
    // A table (a name formulas read by its structured references): its
    // reference is where it stands on its sheet, header and totals rows
    // included. Null for a defined name.
    std::shared_ptr<const TableShape> table;
};

// The part of a table a structured reference reads: on `sheet`, `area`; or
// `error` (#REF! for a column or rows it does not have, #VALUE! for "#This
// Row" from a row outside its data).
struct TablePart {
    int sheet = 0;
    Area area;
    int error = 0;
};
// Where the table stands: false when its sheet or its cells went.
bool TableArea(const NameRec& t, int& sheet, Area& area);
// The same of a table's reference, `code`.
bool TableArea(const Code& code, int& sheet, Area& area);

// The names of a workbook by id; an id stays with its name while it lives.
class NameTable : public IdVector<NameRec> {
public:
    int Find(std::string_view name, int scope) const; // exact scope; -1 when none
    // As a formula on `formulaSheet` reads `name`: its sheet's name before the
    // workbook's, or the one of sheet `qualifier` when the formula names one.
    int Lookup(std::string_view name, int formulaSheet, int qualifier) const {
        if (qualifier) return Find(name, qualifier);
        int id = Find(name, formulaSheet);
        return id >= 0 ? id : Find(name, 0);
    }
    // A new live record for a name not defined at `scope`, and its id.
    int Add(std::string_view name, int scope);
    // The name is no longer defined; its id is not handed out again.
    void Remove(int id);
    // A removed name defined again under its id, or a name removed (an
    // undo's): found or not by its name, its record otherwise as it is.
    void SetAlive(int id, bool alive);
    std::string Text(int id, const ParseContext& pctx) const;
    // The table whose cells hold (row, col) of the sheet `sheet`; -1 for none.
    int TableAt(int sheet, long row, long col) const;
    // The table the structured reference `ref` of `code` reads from a formula
    // on `sheet` at (row, col): the one it names, or the one the formula
    // stands in; -1 for none.
    int TableOf(const Code& code, const TableSpec& ref, int sheet, long row, long col) const {
        return ref.table >= 0 ? Lookup(code.strs[ref.table], sheet, 0) : TableAt(sheet, row, col);
    }

private:
    std::unordered_map<std::string, std::vector<int>> index_; // by upper-case name
};

// What the structured reference `ref` of `code` (null: a table's name alone,
// its data) reads of the table `id` (-1: none, #REF!); `row` is the
// formula's, whose row "#This Row" reads. The evaluator and the graph both
// ask here.
TablePart PartRead(const NameTable& names, int id, const Code& code, const TableSpec* ref, long row);

// A name may be defined: it starts with a letter, "_" or "\\", holds no
// characters a formula reads otherwise, and reads as no cell reference.
bool ValidName(std::string_view n);

// The defined names a formula writes, in upper case, each once.
std::vector<std::string> NamesWritten(const Code& c);
// `names` (upper case) with every name whose definition reads one of them,
// however deep.
std::vector<std::string> NamesReading(const NameTable& table, std::vector<std::string> names);

} // namespace qelxl::detail
