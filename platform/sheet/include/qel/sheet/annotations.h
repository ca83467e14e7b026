// Things a worksheet carries besides values: notes (comments), hyperlinks
// and data validation. Each keeps its anchor cells and formula texts so that
// SheetObjects (sheetobjects.h) can move them through structural edits.
#pragma once

#include "qel/sheet/cellformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheet.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qelxl {

// ------------------------------------------------------------ comments

class Comments;

// A note: its text lives in the text frame of its shape (size, fill, font
// runs, AutoSize), as the object model's Comment.Shape shows it. Every write
// to the note, its box included, counts in its store's Revision.
class Comment {
public:
    explicit Comment(const std::string& text);
    // A copy belongs to no store until one takes it; a note assigned to
    // stays in its own.
    Comment(const Comment& o) : author_(o.author_), shape_(o.shape_) {}
    Comment& operator=(const Comment& o);
    std::string Text() const { return shape_.TextFrame.Text; }
    // Start (1-based) with overwrite replaces from there; without overwrite
    // inserts.
    std::string Text(std::string_view text, long start = 0, bool overwrite = true);
    bool Visible() const { return shape_.Visible; }
    void SetVisible(bool visible);
    const std::string& Author() const { return author_; }
    void SetAuthor(std::string_view author);
    // The box's size and look, to be written in place.
    qelxl::Shape& Shape() { return shape_; }
    const qelxl::Shape& Shape() const { return shape_; }

private:
    friend class Comments;
    std::string author_;
    qelxl::Shape shape_;
    Comments* owner_ = nullptr;
};

// The notes of a sheet keep themselves, all together, in the open edit
// record (editrecord.h) before the first write to any of them, a note's box
// included.
class Comments : public WriteKeeper {
public:
    Comments() = default;
    // Its notes point back at it.
    Comments(const Comments&) = delete;
    Comments& operator=(const Comments&) = delete;
    // 1004 when the cell already has a note.
    Comment& Add(long row, long col, std::string_view text);
    Comment* Find(long row, long col);
    void Delete(long row, long col);
    void Clear(const Area& a); // ClearComments
    long Count() const { return static_cast<long>(notes_.size()); }
    // Notes in row order, then column order; 1-based.
    Comment& Item(long index);
    std::pair<long, long> Cell(long index) const;
    struct Placed {
        long row, col;
        const Comment* note;
    };
    // The notes of the cells of `a`, row by row; the cost follows the rows of
    // `a` and the notes found, not the notes of the sheet.
    std::vector<Placed> InArea(const Area& a) const;
    // The last row (or column) with a note; 0 when none.
    long LastLine(bool rows) const;
    void OnStructuralEdit(const StructuralEdit& e);
    // Pastes the notes of `from` in `src` moved by (dr, dc), replacing the notes
    // there.
    void CopyArea(const Comments& src, const Area& from, long dr, long dc);
    // Grows with every note added, moved or removed and every text,
    // visibility or box written through its note.
    uint64_t Revision() const { return revision_; }
    void KeepForUndo() override;

private:
    friend class Comment;
    Comment& Place(std::pair<long, long> cell, std::unique_ptr<Comment> note);
    std::map<std::pair<long, long>, std::unique_ptr<Comment>> notes_;
    uint64_t revision_ = 0;
};

// ------------------------------------------------------------ hyperlinks

struct Hyperlink {
    Area Anchor;
    std::string Address;    // a file or web address; empty for a place in the workbook
    std::string SubAddress; // a place in the workbook, "Sheet1!A1"
    std::string TextToDisplay;
    std::string ScreenTip;
};

class Hyperlinks {
public:
    // A new link replaces the links of its anchor cells.
    const Hyperlink& Add(const Area& anchor, std::string_view address, std::string_view subAddress = {},
                         std::string_view screenTip = {}, std::string_view textToDisplay = {});
    void Delete(const Area& a); // links whose anchor meets a
    long Count() const { return static_cast<long>(links_.size()); }
    // A link is changed by adding it anew: what is handed out is to be read.
    const Hyperlink& Item(long index) const; // 1-based
    const Hyperlink* Find(long row, long col) const;
    const std::vector<Hyperlink>& List() const { return links_; }
    // Grows with every link added, moved or removed.
    uint64_t Revision() const { return revision_; }

private:
    // The sheet's objects move the links through structural edits and
    // pastes, and say with Touch, before, that they write them.
    friend class SheetObjects;
    std::vector<Hyperlink>& Links() { return links_; }
    void Touch();
    // The links as they are go into the open edit record (once).
    void Keep();
    std::vector<Hyperlink> links_;
    uint64_t revision_ = 0;
};

// ------------------------------------------------------------ validation

inline constexpr long xlValidateInputOnly = 0;
inline constexpr long xlValidateWholeNumber = 1;
inline constexpr long xlValidateDecimal = 2;
inline constexpr long xlValidateList = 3;
inline constexpr long xlValidateDate = 4;
inline constexpr long xlValidateTime = 5;
inline constexpr long xlValidateTextLength = 6;
inline constexpr long xlValidateCustom = 7;
inline constexpr long xlBetween = 1;
inline constexpr long xlNotBetween = 2;
inline constexpr long xlEqual = 3;
inline constexpr long xlNotEqual = 4;
inline constexpr long xlGreater = 5;
inline constexpr long xlLess = 6;
inline constexpr long xlGreaterEqual = 7;
inline constexpr long xlLessEqual = 8;
inline constexpr long xlValidAlertStop = 1;
inline constexpr long xlValidAlertWarning = 2;
inline constexpr long xlValidAlertInformation = 3;

struct Validation {
    long Type = xlValidateInputOnly;
    long AlertStyle = xlValidAlertStop;
    long Operator = xlBetween;
    // Formula texts as written ("0,1,2", "5", "=ISNUMBER(J9)"), relative to
    // the top-left cell of the rule's first area.
    std::string Formula1;
    std::string Formula2;
    bool IgnoreBlank = true;
    bool InCellDropdown = true;
    bool ShowInput = true;
    bool ShowError = true;
    std::string InputTitle, InputMessage, ErrorTitle, ErrorMessage;
};

// Two rules alike in every setting and formula text.
bool SameRule(const Validation& a, const Validation& b);

// The rule by which a list takes an entry: the entry is the item when the
// item is a number of the entry's value, or when their texts agree without
// regard to case ("b" is the item "B", "Minimize" the item "minimize"). The
// method sheets read their list cells by the same rule, so that an entry the
// list took counts as the item it matched. Error values match nothing.
bool IsListItem(const qel::Variant& entry, const qel::Variant& item);

// How a rule's formulas are evaluated: formula text written at (originRow,
// originCol), evaluated for the cell (row, col) as if that cell held
// `candidate`, the value being checked; a list source gives all its values.
struct FormulaHost {
    virtual ~FormulaHost() = default;
    virtual qel::Variant Evaluate(std::string_view formula, long originRow, long originCol, long row,
                                  long col, const qel::Variant& candidate) = 0;
    virtual std::vector<qel::Variant> ListValues(std::string_view formula, long originRow,
                                                 long originCol) = 0;
    // Dates written in a rule count from 1904 (the workbook's date system).
    virtual bool Date1904() const { return false; }
};

class Validations {
public:
    struct Rule {
        std::vector<Area> areas;
        Validation v;
    };
    // The rule of a cell, nullptr when none.
    Validation* At(long row, long col);
    Rule* RuleAt(long row, long col);
    // 1004 when a cell of `a` already has a rule (Delete first).
    Validation& Add(const Area& a, long type, long alertStyle = xlValidAlertStop, long op = xlBetween,
                    std::string_view formula1 = {}, std::string_view formula2 = {});
    void Delete(const Area& a);
    // True when `value` passes the cell's rule (or the cell has none).
    bool Check(long row, long col, const qel::Variant& value, FormulaHost& host,
               const std::string& listSeparator = ",");
    // RuleList, like At and RuleAt, hands out rules to be written in place:
    // whoever writes says so with Touch, before writing (the rules as they
    // are go into the open edit record).
    std::vector<Rule>& RuleList() { return rules_; }
    const std::vector<Rule>& RuleList() const { return rules_; }
    // Grows with every rule added, changed or removed and every Touch.
    uint64_t Revision() const { return revision_; }
    void Touch();
    // Cells shifted across part of a rule's areas keep their own rule: before
    // the edit's formulas follow, each area the edit moves apart is parted
    // (PartedBy), the piece holding the rule's first cell staying in the
    // rule and every other piece taking a rule of its own, its formulas
    // written for its first cell. Returns the pieces' rules, each with the
    // rule it came from, for OnStructuralEdit to join back where they read
    // alike after the edit.
    using Parted = std::vector<std::pair<size_t, size_t>>; // (piece's rule, rule it came from)
    Parted Part(const StructuralEdit& e);
    void OnStructuralEdit(const StructuralEdit& e, const Parted& parted = {});
    // How a formula text written at one cell reads at another (relative
    // references keep their offsets). A rule whose first cell goes while
    // others stay has its formulas rewritten for the cell that becomes first.
    using FormulaMover = std::function<std::string(const std::string& formula, long fromRow, long fromCol,
                                                   long toRow, long toCol)>;
    void SetFormulaMover(FormulaMover move) { move_ = std::move(move); }
    // The rule's formulas written at (row, col) instead of its first cell.
    void Reanchor(Rule& rule, long row, long col);
    // Whether `copy`, its formulas written at (row, col), reads as `v`
    // written at (originRow, originCol): then their cells can be one rule.
    static bool ReadsAs(const Validation& copy, long row, long col, const Validation& v, long originRow,
                        long originCol, const FormulaMover& move);

private:
    void Keep();
    std::vector<Rule> rules_;
    FormulaMover move_;
    uint64_t revision_ = 0;
};

// The parts of `a` outside `cut` (up to four rectangles).
std::vector<Area> Subtract(const Area& a, const Area& cut);

} // namespace qelxl
