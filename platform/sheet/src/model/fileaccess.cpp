// What file readers and writers need beyond the object model: cells in row
// order, formulas with their values, line attributes, the selection, loading,
// and the members of the sheet, its shapes and its protection that exist for
// files (views, kept objects, protection known by hashes).
#include "qel/sheet/fileaccess.h"

#include "engine.h"
#include "formula/mentions.h"
#include "values/textutil.h"
#include "values/values.h"

#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace qelxl {

using namespace detail;

// Carries a sheet's contents between its store and file readers and writers. The reading side
// hands out cells, formulas, line attributes and rich text; the loading side sets a constant or a
// formula first and then lays the file's value into the formula's record. A held formula carries
// the sheet, cell and edit count its text was written at, and FormulaAt compares these with the
// present to tell whether it has moved. FinishLoading belongs after the last load, because it
// makes the formulas due. The members at the end serve views, protection by hash and kept objects.
void ForEachStoredCell(Worksheet& ws, const std::function<void(const StoredCell&)>& f) {
    const SheetStore& st = ws.Store();
    StoredCell out;
    st.ForEachByRows([&](long row, long col, const Cell& cell) {
        // An empty cell still counts when it carries a lock flag of its own; without one there is
        // nothing to report.
        if (cell.type == VT::Empty && !(cell.flags & (kUnlocked | kLocked))) return;
        out.row = row;
        out.col = col;
        out.number = cell.num;
        // One record serves the whole walk, so text and runs left by the previous cell must go
        // before a number or formula is reported. A callback that wants to keep a cell has to copy
        // what it needs.
        out.text = {};
        out.runs = nullptr;
        // Three states: 0 for unlocked, 1 for locked, -1 for a cell that carries neither flag. If
        // both flags were set, unlocked would win.
        out.lock = cell.flags & kUnlocked ? 0 : cell.flags & kLocked ? 1 : -1;
        switch (cell.type) {
        case VT::Empty:
            out.kind = StoredCell::Empty;
            break;
        case VT::Number:
            out.kind = StoredCell::Number;
            break;
        case VT::Bool:
            out.kind = StoredCell::Boolean;
            break;
        case VT::Error:
            out.kind = StoredCell::Error;
            break;
        case VT::Formula:
            out.kind = StoredCell::Formula;
            break;
        case VT::Text:
            out.kind = StoredCell::Text;
            out.text = st.texts[cell.aux];
            if (!st.runs.empty())
                if (auto it = st.runs.find(cell.aux); it != st.runs.end()) out.runs = it->second.get();
            break;
        }
        f(out);
    });
}

namespace {

// Rows and columns inserted or deleted where a held formula's text may be
// touched by them: on its own sheet and on every sheet the text names.
uint64_t EditsConcerning(const Engine& e, std::string_view text, int sheet) {
    // The sum works as a stamp: the same text asked about later gives a different number once
    // lines were inserted or deleted on a sheet that concerns it. With 2 edits on its own sheet, 3
    // on a sheet it names and 4 on another, the result is 5.
    const std::vector<SheetMention> named = ReadMentions(text).sheets;
    auto names = [&](const std::string& name) {
        return std::any_of(named.begin(), named.end(), [&](const SheetMention& m) { return EqualsNoCase(m.sheet, name); });
    };
    uint64_t n = 0;
    for (const auto& [id, count] : e.edits.sheetEdits) {
        const Worksheet* ws = e.SheetOf(id);
        // A sheet that is both the formula's own and named in the text is counted once. An id that
        // no longer leads to a sheet can match only as the formula's own.
        if (id == sheet || (ws && names(ws->GetName()))) n += count;
    }
    return n;
}

} // namespace

// Returns a default record when the cell is missing or holds no formula. Any cell of an array
// gives the text and block of the whole array, since both are taken from the formula's origin and
// not from the row and column asked for.
StoredFormula FormulaAt(Worksheet& ws, long row, long col) {
    Engine& e = ws.Parent().GetEngine();
    StoredFormula out;
    const Cell* cell = ws.Store().Find(row, col);
    if (!cell || cell->type != VT::Formula) return out;
    const FormulaRec& rec = e.f[cell->aux];
    const Place at = Where(rec);
    // The text as a file writes it, made once; only a structured reference
    // needs the table the formula stands in.
    const int own = rec.code->tableRefs.empty() ? -1 : e.names.TableAt(ws.Id(), at.orow, at.ocol);
    out.text = FileText(*rec.code, at.orow, at.ocol, e.pctx, own >= 0 ? e.names[own].name : std::string());
    out.array = rec.arows > 0;
    if (out.array) {
        // The block is inclusive, hence the -1: an origin at row 2, column 3 with 3 rows and 2
        // columns gives rows 2 to 4 and columns 3 to 4.
        out.block = Area{at.orow, at.ocol, at.orow + rec.arows - 1, at.ocol + rec.acols - 1};
    }
    out.value = e.GetValue(ws, row, col);
    out.keepsValue = rec.keepsValue;
    if (rec.code->held) {
        const Code& code = *rec.code;
        out.held = true;
        out.origin = HeldOrigin{code.heldSheet, code.heldRow, code.heldCol, code.heldEdits};
        // A text that reads cells by their names alone (structured
        // references, names) means them wherever lines moved.
        out.moved = code.heldSheet != ws.Id() ||
                    (ReadMentions(code.heldText).byPlace &&
                     (code.heldRow != at.orow || code.heldCol != at.ocol ||
                      code.heldEdits != EditsConcerning(e, code.heldText, code.heldSheet)));
    }
    return out;
}

std::vector<LineAttributes> LinesWithAttributes(Worksheet& ws, bool rows) {
    std::vector<LineAttributes> out;
    ws.Store().ForEachLine(rows, [&](long index, const LineInfo& info) {
        if (info.Set())
            out.push_back(LineAttributes{index, info.size, info.hidden, info.locked, info.outline,
                                         info.collapsed, info.fitted});
    });
    // Callers get the lines in ascending order, whatever order the store visits them in.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    return out;
}

std::vector<LineAttributes> LinesWithAttributes(Worksheet& ws, bool rows, long first, long last) {
    const SheetStore& st = ws.Store();
    // A caller may pass the sheet's last possible line; clipping to the used extent keeps the loop
    // below from walking empty lines. A span that lies wholly beyond it comes back empty.
    last = std::min(last, st.Used(rows));
    if (last < first) return {};
    // A span longer than the lines with attributes is filtered from them.
    if (static_cast<size_t>(last - first + 1) > st.LineCount(rows)) {
        std::vector<LineAttributes> all = LinesWithAttributes(ws, rows);
        std::erase_if(all, [&](const LineAttributes& a) { return a.index < first || a.index > last; });
        return all;
    }
    std::vector<LineAttributes> out;
    for (long line = first; line <= last; ++line)
        if (const LineInfo* info = st.Line(rows, line); info && info->Set())
            out.push_back(LineAttributes{line, info->size, info->hidden, info->locked, info->outline,
                                         info->collapsed, info->fitted});
    return out;
}

uint64_t LineVisits(Worksheet& ws) {
    return ws.Store().LineVisits();
}

// Sets level and collapsed state on each line from first to last, both included; a level outside 0
// to 7 is clamped, so 9 becomes 7.
void SetLineOutline(Worksheet& ws, bool rows, long first, long last, int outline, bool collapsed) {
    SheetStore& st = ws.Store();
    for (long line = first; line <= last; ++line) {
        bool set = true;
        st.ChangeLine(rows, line, [&](LineInfo& li) {
            li.outline = static_cast<uint8_t>(std::clamp(outline, 0, 7));
            li.collapsed = collapsed;
            set = li.Set();
        });
        // A line left with no attribute is removed from the store, so clearing an outline leaves
        // no blank entries to be counted and walked later. The erasing waits until ChangeLine has
        // returned, because the callback works on the entry itself.
        if (!set) st.EraseLine(rows, line);
    }
}

// Stores the height as a fitted one, clamped to 0 to 409 points: 500 is stored as 409.
void SetFittedRowHeight(Worksheet& ws, long row, double points) {
    ws.Store().ChangeLine(true, row, [&](LineInfo& li) {
        li.size = std::clamp(points, 0.0, 409.0);
        li.fitted = true;
    });
}

LineSizing LineSizingOf(Worksheet& ws, bool rows, long line) {
    const LineInfo* li = ws.Store().Line(rows, line);
    return li ? LineSizing{li->size, li->fitted, li->outline, li->collapsed} : LineSizing{};
}

// Counterpart of LineSizingOf: writing back what that returned restores size, fitted, outline and
// collapsed. Hidden and locked are not part of the record and stay as they are. For a line without
// an entry LineSizingOf gives the defaults, and an entry with nothing set is erased again here.
void SetLineSizing(Worksheet& ws, bool rows, long line, const LineSizing& sizing) {
    SheetStore& st = ws.Store();
    bool set = true;
    st.ChangeLine(rows, line, [&](LineInfo& li) {
        li.size = sizing.size;
        li.fitted = sizing.fitted;
        li.outline = static_cast<uint8_t>(std::clamp(sizing.outline, 0, 7));
        li.collapsed = sizing.collapsed;
        set = li.Set();
    });
    if (!set) st.EraseLine(rows, line);
}

SheetSelection SelectionOf(Worksheet& ws) {
    const SheetStore& st = ws.Store();
    return SheetSelection{st.selection, st.activeRow, st.activeCol};
}

void SetSelectionOf(Worksheet& ws, const SheetSelection& s) {
    SheetStore& st = ws.Store();
    // A selection without areas changes nothing, the active cell included, so the store keeps the
    // selection it had.
    if (s.areas.empty()) return;
    st.selection = s.areas;
    st.activeRow = s.activeRow;
    st.activeCol = s.activeCol;
}

bool IsCellLocked(Worksheet& ws, long row, long col) {
    return ws.Store().IsLocked(row, col);
}

bool IsLockedByDefault(Worksheet& ws) {
    return ws.Store().lockedDefault;
}

// An empty value returns at once and leaves what the cell already holds. Other values go straight
// into the store without telling dependents, which is why FinishLoading has to follow.
void LoadConstant(Worksheet& ws, long row, long col, const Variant& v) {
    if (v.IsEmpty()) return;
    SheetStore& st = ws.Store();
    ws.Parent().GetEngine().KeepCell(st, row, col);
    Cell& cell = st.At(row, col);
    // A cell that holds a formula has a record in the engine, so replacing it goes through the
    // engine; writing over the cell here would bypass that record.
    if (cell.type == VT::Formula) {
        ws.Parent().GetEngine().SetConstant(ws, row, col, v);
        return;
    }
    st.ClearValue(cell);
    st.PutConstant(cell, v);
}

namespace {

// Writes the file's value into the formula's record as its result, without calculating. It needs
// the formula to be in place already, and an empty value leaves the record untouched, so callers
// that want a blank result set that type themselves.
void KeepValue(Engine& e, Worksheet& ws, long row, long col, const Variant& v) {
    const Cell* cell = ws.Store().Find(row, col);
    if (!cell || cell->type != VT::Formula || v.IsEmpty()) return;
    FormulaRec& rec = e.f[cell->aux];
    rec.vtext.clear();
    if (v.IsDouble())
        rec.vtype = VT::Number, rec.vnum = v.AsDouble();
    else if (v.IsBool())
        rec.vtype = VT::Bool, rec.vnum = v.AsBool() ? 1 : 0;
    else if (v.IsError())
        rec.vtype = VT::Error, rec.vnum = v.AsError().code;
    else if (v.IsString())
        rec.vtype = VT::Text, rec.vtext = v.AsString();
}

// A loaded formula calling an unknown function shows the file's value.
void KeepFileValue(Engine& e, Worksheet& ws, long row, long col, const Variant& v) {
    const Cell* cell = ws.Store().Find(row, col);
    if (!cell || cell->type != VT::Formula || v.IsEmpty()) return;
    FormulaRec& rec = e.f[cell->aux];
    // Only sets the mark; the value itself is stored by KeepValue, which the loaders call just
    // before. A formula whose functions are all known is left unmarked.
    if (!UnknownFunctions(*rec.code).empty()) rec.keepsValue = true;
}

} // namespace

void LoadFormula(Worksheet& ws, long row, long col, std::string_view formula, const Variant& cached) {
    Engine& e = ws.Parent().GetEngine();
    // The formula must be set first: both calls after it look up the record by the cell and do
    // nothing where they find no formula.
    e.SetFormula(ws, row, col, formula);
    KeepValue(e, ws, row, col, cached);
    KeepFileValue(e, ws, row, col, cached);
}

namespace {
// With an origin, the text keeps the place and edit count it was first held at. Without one, this
// cell becomes the origin and the present count its stamp, so FormulaAt reports it as not moved
// until it is moved or a concerning sheet has lines inserted or deleted.
CodePtr HeldAt(Engine& e, Worksheet& ws, long row, long col, std::string_view formula, const HeldOrigin* origin) {
    return origin ? HeldCode(formula, origin->sheet, origin->row, origin->col, origin->edits)
                  : HeldCode(formula, ws.Id(), row, col, EditsConcerning(e, formula, ws.Id()));
}
} // namespace

// Gives the text of a name as a file writes it, looked up with sheet id 0 when there is no scope.
// Unknown names and tables both give an empty string, so a caller cannot tell them apart by the
// result.
std::string RefersToForFile(Workbook& book, std::string_view name, const Worksheet* scope) {
    Engine& e = book.GetEngine();
    const int id = e.FindName(name, scope ? scope->Id() : 0);
    if (id < 0 || e.names[id].table) return {};
    if (!e.names[id].code) return e.NameText(id);
    // A name stands in no cell, so its text is written as seen from row 1, column 1, the same base
    // LoadTable compiles with.
    return FileText(*e.names[id].code, 1, 1, e.pctx, std::string());
}

bool LoadTable(Worksheet& ws, std::string_view name, const Area& area, std::vector<std::string> columns,
               long headerRows, long totalsRows) {
    Engine& e = ws.Parent().GetEngine();
    // All checks come before anything is changed, so false means the workbook is as it was. An
    // area 3 columns wide needs exactly 3 column names, and header and totals rows together may
    // not exceed its rows: 1 and 1 fit into 2 rows but not into 1.
    if (!ValidName(name) || e.FindName(name, 0) >= 0 || area.row1 < 1 || area.col1 < 1 || area.row2 > kMaxRows || area.col2 > kMaxColumns ||
        area.row1 > area.row2 || area.col1 > area.col2 || columns.empty() ||
        static_cast<long>(columns.size()) != area.Columns() || headerRows < 0 || totalsRows < 0 ||
        headerRows + totalsRows > area.Rows())
        return false;
    auto shape = std::make_shared<TableShape>();
    shape->columns = std::move(columns);
    shape->headerRows = headerRows;
    shape->totalsRows = totalsRows;
    // Absolute all round: it follows lines inserted and deleted as a
    // reference to its cells does.
    CodePtr code = Compile("=" + QuotedSheetName(ws.GetName()) + "!" + Range(ws, area).Address(true, true), 1, 1,
                           e.pctx, false);
    // A table is a name whose entry also carries a shape, and RefersToForFile tells the two apart
    // by it. Name and shape are set within the one change.
    e.ChangeNames([&] {
        const int id = e.PutName(name, 0, std::move(code));
        e.names[id].table = std::move(shape);
    });
    return true;
}

void LoadHeldFormula(Worksheet& ws, long row, long col, std::string_view formula, const Variant& cached,
                     const HeldOrigin* origin) {
    Engine& e = ws.Parent().GetEngine();
    const Cell* existing = ws.Store().Find(row, col);
    if (existing && existing->type == VT::Formula && e.f[existing->aux].arows) e.ClearCell(ws, row, col);
    // The zero row and column counts make this a formula of a single cell; FormulaAt reports an
    // array only for a row count above 0.
    e.SetCode(ws, row, col, HeldAt(e, ws, row, col, formula, origin), row, col, 0, 0);
    // Without a value from the file it shows nothing rather than a made-up 0.
    if (cached.IsEmpty()) e.f[ws.Store().Find(row, col)->aux].vtype = VT::Empty;
    KeepValue(e, ws, row, col, cached);
}

void LoadRichText(Worksheet& ws, long row, long col, std::string text, std::vector<TextRun> runs) {
    // The text goes in as a constant first, because the runs are stored under the index of the
    // cell's text and that exists only afterwards.
    LoadConstant(ws, row, col, Variant(text));
    SheetStore& st = ws.Store();
    const Cell* cell = st.Find(row, col);
    if (!cell || cell->type != VT::Text) return;
    // In order, inside the text, each at a character's start, one per font.
    const std::string& t = st.texts[cell->aux];
    auto charStart = [&](size_t at) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a start inside one moves
        // forward to the next character: in a text that begins with a two-byte letter, start 1
        // becomes 2.
        while (at < t.size() && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80)
            ++at;
        return std::min(at, t.size());
    };
    TextRuns clean;
    for (TextRun& r : runs) {
        r.start = charStart(r.start);
        if (r.start >= t.size() && !clean.empty()) continue;
        if (!clean.empty() && r.start < clean.back().start) continue;
        // Of two runs with the same start the later one wins, and the font is compared only after
        // the earlier is gone. Starts 0, 4 and 4 with fonts A, B and A drop B, then find A already
        // running, and one run is left.
        if (!clean.empty() && r.start == clean.back().start) clean.pop_back();
        if (!clean.empty() && clean.back().font == r.font) continue;
        clean.push_back(std::move(r));
    }
    // The first run is stretched back to the start so that no leading text is left without a run.
    if (!clean.empty()) clean.front().start = 0;
    const CellFormat& own = ws.Objects().Formats.At(row, col);
    // A single run in the cell's own font says nothing beyond plain text, so none is stored.
    if (clean.empty() || (clean.size() == 1 && clean.front().font == own.Font)) return;
    st.runs[cell->aux] = std::make_shared<const TextRuns>(std::move(clean));
}

// The pointer belongs to the store; it must not be used after the cell's runs are replaced or
// removed. Null means the cell has no text or its text has no runs.
const std::vector<TextRun>* RichTextAt(Worksheet& ws, long row, long col) {
    const SheetStore& st = ws.Store();
    const Cell* cell = st.Find(row, col);
    if (!cell || cell->type != VT::Text || st.runs.empty()) return nullptr;
    auto it = st.runs.find(cell->aux);
    return it == st.runs.end() ? nullptr : it->second.get();
}

void LoadHeldArrayFormula(Worksheet& ws, const Area& block, std::string_view formula, const Grid& cached,
                          const HeldOrigin* origin) {
    Engine& e = ws.Parent().GetEngine();
    // The cells of the block share one code, held at the top left cell unless an origin says
    // otherwise.
    CodePtr code = HeldAt(e, ws, block.row1, block.col1, formula, origin);
    for (long r = block.row1; r <= block.row2; ++r)
        for (long c = block.col1; c <= block.col2; ++c) {
            const Cell* existing = ws.Store().Find(r, c);
            if (!existing || existing->type != VT::Formula) continue;
            e.KeepCell(ws.Store(), r, c);
            // This pass finishes before the next one begins, so no formula cell in the block still
            // counts as part of an earlier array when the new code is set.
            e.f[existing->aux].arows = 0;
        }
    for (long r = block.row1; r <= block.row2; ++r)
        for (long c = block.col1; c <= block.col2; ++c) {
            e.SetCode(ws, r, c, code, block.row1, block.col1, block.Rows(), block.Columns());
            size_t i = static_cast<size_t>(r - block.row1), j = static_cast<size_t>(c - block.col1);
            // The grid counts from 0 at the block's top left: in a block that starts at row 3, row
            // 4 reads grid row 1. A grid smaller than the block, or with short rows, leaves the
            // remaining cells showing nothing.
            Variant v = i < cached.size() && j < cached[i].size() ? cached[i][j] : Variant();
            if (v.IsEmpty()) e.f[ws.Store().Find(r, c)->aux].vtype = VT::Empty;
            KeepValue(e, ws, r, c, v);
        }
}

Variant HeldValue(Worksheet& ws, long row, long col) {
    return ws.Parent().GetEngine().CachedValue(ws, row, col);
}

std::vector<std::string> UnknownFunctionsAt(Worksheet& ws, long row, long col) {
    const Cell* cell = ws.Store().Find(row, col);
    if (!cell || cell->type != VT::Formula) return {};
    return UnknownFunctions(*ws.Parent().GetEngine().f[cell->aux].code);
}

void LoadArrayFormula(Worksheet& ws, const Area& block, std::string_view formula, const Grid& cached) {
    Engine& e = ws.Parent().GetEngine();
    e.SetArrayFormula(ws, block, formula);
    for (long r = block.row1; r <= block.row2; ++r)
        for (long c = block.col1; c <= block.col2; ++c) {
            size_t i = static_cast<size_t>(r - block.row1), j = static_cast<size_t>(c - block.col1);
            // Cells the grid does not cover keep the result SetArrayFormula left them with; unlike
            // in the held variant they are not blanked.
            if (i < cached.size() && j < cached[i].size()) {
                KeepValue(e, ws, r, c, cached[i][j]);
                KeepFileValue(e, ws, r, c, cached[i][j]);
            }
        }
}

void FinishLoading(Workbook& book) {
    Engine& e = book.GetEngine();
    // The cells came in without telling their dependents one by one: every
    // formula is due instead.
    e.pending.clear();
    e.pendingAreas.clear();
    // This marks everything due, so the lists of single pending cells and areas cleared above are
    // not needed.
    e.MarkAllDirty();
}

// ---------------------------------------------------------------- members for files

Window& Worksheet::View() {
    // The window is made on first use, and KeepWrites is called just once, before any caller can
    // reach it.
    if (!view_) {
        view_ = std::make_unique<Window>();
        view_->KeepWrites();
    }
    return *view_;
}

void Worksheet::ProtectWithVerifier(std::shared_ptr<const PasswordVerifier> check, bool drawingObjects) {
    KeepOwn();
    protected_ = true;
    uiOnly_ = false;
    drawings_ = drawingObjects;
    // Only the verifier is known, not the password, so an earlier password is dropped.
    // PasswordHash asks the verifier first and falls back to the password only without one.
    password_.clear();
    check_ = std::move(check);
}

std::string Worksheet::PasswordHash() const {
    if (!protected_) return {};
    if (check_) return check_->LegacyHash();
    return LegacyPasswordHash(password_);
}

std::string LegacyPasswordHash(std::string_view password) {
    if (password.empty()) return {};
    // The characters as code points, last first; each step rotates the
    // 15-bit value left by one and adds the character.
    std::vector<unsigned> chars;
    for (size_t i = 0; i < password.size();) {
        unsigned char c = static_cast<unsigned char>(password[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        // The mask keeps the lead byte's payload bits, 5, 4 or 3 of them for 2, 3 or 4 bytes. For
        // the bytes C3 A9 that leaves 3, and the loop below makes it 3 * 64 + 0x29 = 0xE9. The
        // loop stops at the end of the text if a character is cut short.
        unsigned cp = n == 1 ? c : c & (0x3Fu >> (n - 1));
        for (size_t k = 1; k < n && i + k < password.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(password[i + k]) & 0x3Fu);
        chars.push_back(cp);
        i += n;
    }
    unsigned hash = 0;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        // Bit 14 comes round to bit 0, so 0x4000 becomes 1. Bits above the 15, which a large code
        // point can set, fall away here.
        hash = ((hash >> 14) & 1u) | ((hash << 1) & 0x7FFFu);
        hash ^= *it;
    }
    hash = ((hash >> 14) & 1u) | ((hash << 1) & 0x7FFFu);
    // The length counts characters, not bytes. For the text "a": 0x61 rotates to 0xC2, the length
    // 1 makes it 0xC3, and the constant below gives CE88.
    hash ^= static_cast<unsigned>(chars.size());
    hash ^= 0xCE4Bu;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", hash & 0xFFFFu);
    return buf;
}

// Adds a shape that stands for an object kept from a file: it shares ownership of that object and
// has its own fill and line switched off. The type picks the base name handed to Append, with
// "Object" for types not listed.
Shape& Shapes::AddForeign(long type, std::shared_ptr<const ForeignObject> what, float left, float top,
                          float width, float height) {
    auto s = std::make_unique<Shape>();
    s->type_ = type;
    s->autoType_ = msoShapeTypeMixed;
    s->Left = left, s->Top = top, s->Width = width, s->Height = height;
    s->Fill.Visible = false;
    s->Line.Visible = false;
    s->foreign_ = std::move(what);
    const char* base = type == msoGroup      ? "Group"
                       : type == msoChart    ? "Chart"
                       : type == msoSmartArt ? "Diagram"
                                             : "Object";
    return Append(std::move(s), base);
}

} // namespace qelxl
