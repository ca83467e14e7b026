// The record of an edit: what every write that counts toward a workbook's
// revision (Workbook::Revision) overwrote, kept while the record is open and
// written back by Undo, the last first. Cells, line attributes, formats,
// merged areas, validation, conditional formats, notes, links, names, shapes
// and charts and their places, sheets' views and protection, the sheets
// themselves and their order, and what a file brought all keep what they
// overwrite where they count the write (protection where Workbook::Saved
// compares it), so a write cannot count without being kept. Undo
// writes through the same writes, so that what it overwrites goes into the
// record open then, which makes the edit again.
//
// A part of a sheet or workbook that is written back whole (a list of rules,
// a shape, the sheet's view) keeps itself once per record:
//     KeepPart(&part, [&part] { return [&part, was = part] { Put(part, was); }; });
// where `take` (the outer closure) runs at the first write, before it, and
// the closure it returns writes the part back through a write that keeps
// its own value first. Everything the record points at lives as long as the
// record: a sheet that leaves the workbook stays with it, and a part that
// goes is held by the record that can bring it back.
#pragma once

#include <functional>
#include <memory>

namespace qelxl {

class Workbook;
class Worksheet;
struct Area;

namespace detail {
class Record;
class Recording;
} // namespace detail

class EditRecord {
public:
    EditRecord();
    ~EditRecord();
    EditRecord(const EditRecord&) = delete;
    EditRecord& operator=(const EditRecord&) = delete;

    bool Empty() const;
    // Cells (formulas, lines, format records) held. Past the limit the record
    // lets go of what it held and keeps nothing more: Over.
    long Cells() const;
    void SetLimit(long cells);
    bool Over() const;
    // Writes back what the record holds, the last first.
    void Undo();
    // The cells whose contents or formulas the record holds, by their places
    // when kept (lines moved since may have moved them), on sheets still in
    // their workbooks.
    void ForEachCell(const std::function<void(Worksheet& sheet, long row, long col)>& f) const;
    // The same, but where `covered` answers true for the area around a run
    // of the record's cells on one sheet (the caller hears of it whole),
    // those cells are passed over together.
    void ForEachCell(const std::function<void(Worksheet& sheet, long row, long col)>& f,
                     const std::function<bool(Worksheet& sheet, const Area& around)>& covered) const;

private:
    friend class Recorded;
    std::unique_ptr<detail::Record> record_;
};

// While one lives, the writes to every workbook go into `record` (into none
// with nullptr); the record open before comes back when it ends.
class Recorded {
public:
    explicit Recorded(EditRecord* record);
    ~Recorded();
    Recorded(const Recorded&) = delete;
    Recorded& operator=(const Recorded&) = delete;

private:
    std::unique_ptr<detail::Recording> scope_;
};

// Whether a record is open.
bool EditRecorded();
// A part written back whole, kept once per record (see above).
void KeepPart(const void* part, const std::function<std::function<void()>()>& take);
// The undo of one write, kept in order; `cells` what it holds, counted
// against the record's limit.
void KeepUndo(std::function<void()> undo, long cells = 0);

// What the workbook itself holds that edits may rewrite (what a file brought
// for the whole workbook), kept before an edit's followers run.
void KeepWorkbookParts(Workbook& book);

} // namespace qelxl
