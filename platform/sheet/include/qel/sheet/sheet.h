// The spreadsheet object model the libraries drive: Application, Workbooks,
// Workbook, Worksheets, Worksheet, Range, Names and Name, with the members and
// codes of the spreadsheet's own automation model. Cells hold qel::Variant
// values or formulas; formulas calculate through a dependency graph.
//
// Objects are owned by their parent (Application owns workbooks, a workbook
// its worksheets and names); members hand out references. A deleted worksheet
// stays allocated until its workbook closes, so a stale reference fails with
// an error instead of crashing. Range (range.h) is a small value handle.
#pragma once

#include "qel/macroargs.h"
#include "qel/sheet/protection.h"
#include "qel/sheet/range.h"
#include "qel/sheet/types.h"
#include "qel/variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {
class Progress;
}

namespace qelxl {

// The choice for an unknown word met by CheckSpelling: a replacement text,
// or nullopt to leave it. A dialog or a test supplies it.
using SpellingChooser = std::function<std::optional<std::string>(const SpellingIssue&)>;

struct FontFormat;
// How many points a text takes drawn in a font, as the window draws it
// (a font the system lacks measured as the one drawn in its place).
using TextWidth = std::function<double(std::string_view text, const FontFormat& font)>;

// Something a workbook file brought that the engine does not model (a group
// of shapes, a diagram, a chart of another kind, a sheet setting): the file
// library keeps it with the workbook, a sheet or a shape, to write it back.
class ForeignObject {
public:
    virtual ~ForeignObject() = default;
};

// Something outside the cells that holds formulas (validation rules, chart
// series, hyperlinks) registers itself with the workbook to follow edits. Its
// formula texts are best kept through Workbook::AdjustFormula.
class EditFollower {
public:
    virtual ~EditFollower() = default;
    virtual void OnStructuralEdit(const StructuralEdit& edit) = 0;
    // A worksheet of the workbook is about to be deleted.
    virtual void OnSheetDeleted(const Worksheet&) {}
    // Every edit, one by one: lines (after the cells moved), a sheet renamed
    // (after its name changed), a sheet deleted (before it goes). By default
    // the two above.
    virtual void Follow(const FormulaEdit& edit) {
        if (edit.kind == FormulaEdit::Lines) OnStructuralEdit(edit.lines);
        if (edit.kind == FormulaEdit::SheetDeleted) OnSheetDeleted(*edit.sheet);
    }
};

class Name {
public:
    // "qelX" for a workbook-level name, "Sheet1!qelX" for a worksheet-level one.
    std::string GetName() const;
    std::string RefersTo() const;
    void SetRefersTo(std::string_view formula);
    // Same as RefersTo, as the object model's Value.
    std::string Value() const { return RefersTo(); }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    // The worksheet of a worksheet-level name, nullptr for a workbook-level one.
    Worksheet* Scope() const { return scope_; }
    Range RefersToRange() const;
    void Delete();

private:
    friend class Names;
    friend struct detail::Engine;
    Name(Workbook& book, Worksheet* scope, std::string name);
    Workbook* book_;
    Worksheet* scope_;
    std::string name_;
    bool visible_ = true;
    int id_ = -1; // the engine's record
};

// The names of a workbook (all of them, worksheet-level ones shown as
// "Sheet!name") or of one worksheet.
class Names {
public:
    long Count() const;
    Name& Item(long index) const;
    Name& Item(std::string_view name) const; // 1004 when missing
    Name& operator()(long index) const { return Item(index); }
    Name& operator()(std::string_view name) const { return Item(name); }
    Name* Find(std::string_view name) const; // nullptr when missing
    Name& Add(std::string_view name, std::string_view refersTo, bool visible = true);

private:
    friend class Workbook;
    friend class Worksheet;
    Names(Workbook& book, Worksheet* scope) : book_(&book), scope_(scope) {}
    std::vector<Name*> List() const;
    Workbook* book_;
    Worksheet* scope_;
};

class Worksheet {
public:
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    std::string GetName() const { return name_; }
    void SetName(std::string_view name);
    long Index() const;
    Workbook& Parent() const { return *book_; }
    bool Deleted() const { return deleted_; }

    qelxl::Range Cells(long row, long column);
    qelxl::Range Cells(); // every cell
    qelxl::Range Range(std::string_view address);
    qelxl::Range Range(const qelxl::Range& first, const qelxl::Range& last);
    qelxl::Range Rows(long index);
    qelxl::Range Columns(long index);
    qelxl::Range UsedRange();
    qelxl::Names& GetNames() { return names_; }
    qelxl::Names& Names() { return names_; }

    void Calculate();
    // The size of rows and columns that have none of their own: points
    // (StandardHeight) and characters of the standard font (StandardWidth).
    // Setting one (a file does) resizes every such line; 1004 outside 0..409
    // points or 0..255 characters.
    double StandardHeight() const;
    void SetStandardHeight(double points);
    double StandardWidth() const;
    void SetStandardWidth(double width);
    // The colour of the sheet's tab (Tab.Color); nullopt for none.
    std::optional<long> TabColor() const { return tabColor_; }
    void SetTabColor(std::optional<long> color);
    // The first cell found on a circle of references, Nothing when none.
    qelxl::Range CircularReference();

    void Protect(std::string_view password = {}, bool drawingObjects = true, bool contents = true,
                 bool scenarios = true, bool userInterfaceOnly = false);
    void Unprotect(std::string_view password = {});
    // Protection whose password only `check` knows (null: no password), as a
    // file reader sets it.
    void ProtectWithVerifier(std::shared_ptr<const PasswordVerifier> check, bool drawingObjects);
    std::shared_ptr<const PasswordVerifier> PasswordCheck() const { return check_; }
    // Takes the protection of `from` as it stands, its password and
    // user-interface-only protection included, as Copy gives it; `from` may be
    // a deleted sheet (an undo gives its protection back).
    void CopyProtection(const Worksheet& from);
    // The 16-bit hash of the protection password ("" when there is none), for
    // files, which never keep the password itself.
    std::string PasswordHash() const;
    const SheetAllowances& Allowances() const { return allows_; }
    void SetAllowances(const SheetAllowances& allows) { allows_ = allows; }
    bool ProtectContents() const { return protected_; }
    bool ProtectDrawingObjects() const { return protected_ && drawings_; }
    bool ProtectionMode() const { return protected_ && uiOnly_; }
    // While one lives, the sheet's protection keeps out the user only, as
    // user-interface-only protection does: Undo and Redo of an edit the
    // protection allowed make its opposite, and put back locked cells.
    class ProgramEdits {
    public:
        explicit ProgramEdits(Worksheet& ws) : ws_(ws), was_(ws.uiOnly_) { ws.uiOnly_ = true; }
        ~ProgramEdits() { ws_.uiOnly_ = was_; }
        ProgramEdits(const ProgramEdits&) = delete;
        ProgramEdits& operator=(const ProgramEdits&) = delete;

    private:
        Worksheet& ws_;
        bool was_;
    };

    // The sheet's name in code ("Sheet1"), unique within its workbook; 1004 for
    // one that is taken or is no identifier.
    std::string CodeName() const { return codeName_; }
    void SetCodeName(std::string_view name);
    // The key of the sheet's code module: the set of sheet macros registered
    // under it with Application::RegisterSheetMacro; empty for none.
    std::string CodeModule() const { return codeModule_; }
    void SetCodeModule(std::string_view key);

    long Visible() const { return visible_; }
    void SetVisible(long visible);

    // The sheet's view in its window: zoom, panes, scroll position, gridlines
    // (Application::ActiveWindow is the active sheet's).
    qelxl::Window& View();

    // Makes the sheet the active one of the active workbook (SheetActivate when
    // it was not); a sheet of an add-in workbook refuses with 1004.
    void Activate();
    void Select() { Activate(); }
    // Asks first unless Application.DisplayAlerts is off ("delete" is the
    // default answer); false when the user cancelled.
    bool Delete();
    // Copies the whole sheet (cells, formats, sizes, names, validation, notes,
    // hyperlinks, shapes, pictures, charts, protection, code name and code
    // module) before `before` or after `after`, which may lie in another open
    // workbook, or into a new workbook when both are null. The copy keeps the
    // name when it is free there, else gets "Name (2)"; it becomes the active
    // sheet. A position in a closed workbook or at a deleted sheet is refused
    // with 1004 and adds nothing.
    void Copy(Worksheet* before, Worksheet* after = nullptr);
    void Move(Worksheet* before, Worksheet* after = nullptr);

    // Formats, notes, validation, hyperlinks, shapes and charts of the sheet.
    SheetObjects& Objects() { return *objects_; }
    // Grows with every change to what the sheet holds besides its cells'
    // contents and its shapes: line sizes and hidden lines, formats and
    // merged areas, notes, links and validation. Two readings differ when
    // any of it was written in between.
    uint64_t Revision() const;
    qelxl::Shapes& Shapes();
    qelxl::ChartObjects& ChartObjects();
    qelxl::Comments& Comments();
    qelxl::Hyperlinks& Hyperlinks();
    // Hyperlinks.Add: the anchor cell shows textToDisplay (or the address when it shows nothing).
    const Hyperlink& AddHyperlink(const qelxl::Range& anchor, std::string_view address,
                                  std::string_view subAddress = {}, std::string_view screenTip = {},
                                  std::string_view textToDisplay = {});

    // Engine access for companion code in this library.
    detail::SheetStore& Store() { return *store_; }
    int Id() const { return id_; }

private:
    friend class Workbook;
    friend class Worksheets;
    friend class Range;
    friend struct detail::Engine;
    Worksheet(Workbook& book, std::string name, int id);
    // What the sheet's part of Workbook::Revision holds.
    uint64_t FileRevision() const;
    // Its own fields (name, code name and module, visibility, tab colour,
    // standard sizes, the cells' default lock), which an edit's record keeps
    // at the first write and puts back whole.
    struct Own;
    void KeepOwn();
    void PutOwn(const Own& was);
    // The protection a file keeps (not the user-interface-only flag) and the
    // locks of the sheet's shapes, which Workbook::Saved compares with what
    // they were at the save: a guard that lifts and restores them is no change.
    struct Protection {
        bool on = false, drawings = false;
        SheetAllowances allows;
        std::string password;
        std::shared_ptr<const PasswordVerifier> check;
        std::vector<bool> shapeLocks; // in z-order
        // The same protection, a password given again for one a file brought
        // (of which it kept a hash) included.
        bool SameAs(const Protection& was) const;
    };
    Protection ProtectionNow() const;
    Workbook* book_;
    std::string name_;
    int id_;
    bool deleted_ = false;
    bool protected_ = false;
    bool uiOnly_ = false;
    bool drawings_ = false;
    SheetAllowances allows_;
    std::string password_;
    std::shared_ptr<const PasswordVerifier> check_;
    uint64_t ownWrites_ = 0; // name, visibility, code name and module, tab, standard sizes, cells' locks
    std::unique_ptr<qelxl::Window> view_;
    std::string codeName_;
    std::string codeModule_;
    long visible_ = xlSheetVisible;
    std::optional<long> tabColor_;
    std::unique_ptr<detail::SheetStore> store_;
    qelxl::Names names_;
    std::unique_ptr<SheetObjects> objects_;
};

class Worksheets {
public:
    long Count() const;
    Worksheet& Item(long index) const;            // 9 when out of range
    Worksheet& Item(std::string_view name) const; // 9 when missing (case-insensitive)
    Worksheet& operator()(long index) const { return Item(index); }
    Worksheet& operator()(std::string_view name) const { return Item(name); }
    Worksheet* Find(std::string_view name) const;
    // New sheet before `before`, after `after`, or before the active sheet.
    Worksheet& Add(Worksheet* before = nullptr, Worksheet* after = nullptr);

private:
    friend class Workbook;
    explicit Worksheets(Workbook& book) : book_(&book) {}
    Workbook* book_;
};

class Workbook {
public:
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    std::string GetName() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }
    Application& Parent() const { return *app_; }
    // The folder and name of the workbook's file; the name alone and an empty
    // folder until the workbook has been saved or opened.
    std::string FullName() const { return path_.empty() ? name_ : path_ + "/" + name_; }
    std::string Path() const { return path_; }
    // Set by the file reader and writer: the folder and the name.
    void SetFullName(std::string_view fullName);
    // Grows with every write to what the workbook's file holds: cells,
    // names, formats, lines, notes, links, validation, shapes, charts, each
    // sheet's name, place, visibility, code name and view (panes, gridlines,
    // headings), the palette and the date system. Not with the active sheet,
    // the selection, the zoom or the scroll position.
    uint64_t Revision() const;
    // True while the revision is what it was when the workbook was made,
    // opened or saved, and each sheet's protection is as it was then (many
    // commands unprotect a sheet and protect it again: that is no change).
    // SetSaved(true) takes the present as saved (a save, a write put back);
    // SetSaved(false) keeps the workbook unsaved until then (a recovered
    // workbook).
    bool Saved() const;
    void SetSaved(bool saved);
    // An add-in workbook is found by its name but is never active, never counted
    // in Workbooks and never offered to the user.
    bool IsAddin() const { return addin_; }
    void SetIsAddin(bool addin);
    bool Closed() const { return closed_; }
    qelxl::Worksheets& GetWorksheets() { return worksheets_; }
    qelxl::Worksheets& Worksheets() { return worksheets_; }
    qelxl::Worksheets& Sheets() { return worksheets_; }
    qelxl::Names& GetNames() { return names_; }
    qelxl::Names& Names() { return names_; }
    Worksheet& ActiveSheet();
    void Activate();
    // Raises WorkbookBeforeClose (a handler may cancel), then, when the
    // workbook is unsaved and alerts are on, asks whether to save it: Yes
    // saves, No discards, Cancel keeps it open. False when it stays open.
    bool Close();
    // Closes without asking, saving first when `saveChanges` is set.
    bool Close(bool saveChanges);
    // Writes the workbook through the application's workbook writer (1004 when
    // there is none) and marks it saved.
    void Save();

    // The date system: serial 0 is 1 January 1904 instead of the 1900
    // system's 0 January 1900. Dates shown, read from typed text and taken by
    // TEXT follow it; changing it calculates every formula again.
    bool Date1904() const { return date1904_; }
    void SetDate1904(bool date1904);

    // Recalculates what is dirty in this workbook.
    void Calculate();
    // Calculates what is dirty when calculation is automatic, as reading a
    // formula's value would; nothing in manual mode.
    void CalculatePending();
    // Who hears how far the workbook's long calculations get (nullptr: no
    // one); a stop it asks for leaves the formulas not reached to the next
    // calculation. The progress must outlive its use.
    void SetCalculationProgress(qel::Progress* progress);
    // What the workbook's recalculations have cost since it was opened or the
    // counters were reset: the passes run, the formulas evaluated, of those
    // the evaluations cut short because a precedent was not calculated yet
    // (their result thrown away), the time.
    using RecalcCounters = qelxl::RecalcCounters;
    RecalcCounters Recalculations() const;
    void ResetRecalculations();
    // What the cells' setters have written since the workbook was opened: the
    // cells whose contents were written or cleared, and the format records
    // made or changed on the worksheets it holds; and the names defined,
    // redefined, deleted, shown or hidden. Cost tests compare them before and
    // after an edit.
    struct WriteCounters {
        uint64_t cells = 0;
        uint64_t formats = 0;
        uint64_t names = 0;
    };
    WriteCounters Writes() const;

    // Following structural edits from outside the cells.
    void AddEditFollower(EditFollower* follower);
    void RemoveEditFollower(EditFollower* follower);
    // A formula text held by `host` at (row, column) as it reads after `edit`;
    // the text as given when the edit moves neither it nor its references.
    std::string AdjustFormula(std::string_view formula, Worksheet& host, long row, long column,
                              const StructuralEdit& edit);
    // The same for any edit: a renamed sheet named anew, a deleted one's
    // references #REF! as in cell formulas. A text the engine cannot read
    // follows a sheet renamed or deleted by the sheet names it holds and
    // stays as written for lines inserted or deleted.
    std::string AdjustFormula(std::string_view formula, Worksheet& host, long row, long column,
                              const FormulaEdit& edit);
    // Evaluates a formula text as if it were in `host` at (row, column), without storing it.
    Variant Evaluate(std::string_view formula, Worksheet& host, long row = 1, long column = 1);

    detail::Engine& GetEngine() { return *engine_; }

    // What a file brought that the engine does not model, kept for the next
    // save.
    std::vector<std::shared_ptr<const ForeignObject>>& Foreign() { return foreign_; }

    // The format of cells that have none of their own (the Normal style's):
    // every sheet of the workbook, new ones too, shows it by default.
    const CellFormat& StandardFormat() const { return *standard_; }
    void SetStandardFormat(const CellFormat& format);

    // The 56-colour palette.
    qelxl::Palette& Palette() { return *palette_; }
    long Colors(long index) const;
    void SetColors(long index, long color);
    void ResetColors();

private:
    friend class Workbooks;
    friend class Worksheets;
    friend class Worksheet;
    friend class Names;
    friend class Name;
    friend class Range;
    Workbook(Application& app, std::string name);
    Application* app_;
    std::string name_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;  // in tab order
    std::vector<std::unique_ptr<Worksheet>> retired_; // deleted, kept for stale references
    std::vector<std::unique_ptr<Name>> nameObjects_;
    qelxl::Worksheets worksheets_;
    qelxl::Names names_;
    std::unique_ptr<detail::Engine> engine_;
    std::unique_ptr<qelxl::Palette> palette_;
    std::unique_ptr<CellFormat> standard_;
    std::vector<std::shared_ptr<const ForeignObject>> foreign_;
    Worksheet* active_ = nullptr;
    int nextSheetId_ = 1;
    bool closed_ = false;
    uint64_t savedAt_ = 0;
    std::vector<std::pair<const Worksheet*, Worksheet::Protection>> savedProtection_;
    bool unsaved_ = false;
    bool addin_ = false;
    bool date1904_ = false;
    std::string path_;
    void CloseNow();
    // A sheet leaves the workbook (its formulas and names go, references to it
    // read #REF!); an undo puts it back as it was at `at` (0-based), the same
    // object with everything it holds. Each keeps its opposite in the open
    // edit record.
    void RemoveSheet(Worksheet& ws);
    void PutSheetBack(Worksheet& ws, size_t at);
    // A sheet moved to position `at` (0-based) of the tab order.
    void PutSheetAt(Worksheet& ws, size_t at);
    // The engine takes the tab order after sheets_ changed, in the room made
    // for it with theirs.
    void FollowOrder();
};

// The open workbooks. Add-in workbooks are found by name only.
class Workbooks {
public:
    long Count() const;
    Workbook& Item(long index) const;
    Workbook& Item(std::string_view name) const; // 9 when no open workbook has the name
    Workbook* Find(std::string_view name) const;
    Workbook& operator()(long index) const { return Item(index); }
    Workbook& operator()(std::string_view name) const { return Item(name); }
    Workbook& Add();

private:
    friend class Application;
    friend class Workbook;
    explicit Workbooks(Application& app) : app_(&app) {}
    Application* app_;
};

// A macro the host offers to Application.Run: one that takes cell values, or
// one that takes arguments of every kind Run passes (qel/macroargs.h).
using Macro = std::function<Variant(const std::vector<Variant>& args)>;
using MacroWithArgs = std::function<Variant(const qel::MacroArgs& args)>;
// A macro of a sheet's code module; it runs for the sheet that carries the module.
using SheetMacro = std::function<Variant(Worksheet& self, const std::vector<Variant>& args)>;
// Writes a workbook to its file (FullName); raises on failure.
using WorkbookWriter = std::function<void(Workbook&)>;

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    qelxl::Workbooks& GetWorkbooks() { return workbooks_; }
    qelxl::Workbooks& Workbooks() { return workbooks_; }
    // 91 when no workbook is open (add-ins do not count).
    Workbook& ActiveWorkbook();
    Worksheet& ActiveSheet();
    Range ActiveCell();
    // The selected cells of the active sheet; 13 while a drawing object is
    // selected (test SelectionTypeName first, as code tests TypeName).
    Range Selection();
    // "Range" for cells, else the drawing object's type ("Rectangle",
    // "TextBox", "Line", "Picture", "Drawing", "ChartObject").
    std::string SelectionTypeName();
    // The selected drawing object of the active sheet, nullptr for cells.
    Shape* SelectedShape();
    ChartObject* SelectedChartObject();
    // The host program's name: the title of the engine's own message boxes.
    std::string Name() const { return "Qel Workbench"; }

    long Calculation() const { return calculation_; }
    void SetCalculation(long mode);
    void Calculate();
    void CalculateFull();
    // Every workbook's CalculatePending.
    void CalculatePending();
    // The calculation step that ends each entry and each command: CalculatePending,
    // then the cells whose values differ from what they were when the previous
    // step returned (calculation.h).
    CellChanges CalculateStep();

    bool ScreenUpdating() const { return screenUpdating_; }
    void SetScreenUpdating(bool v) { screenUpdating_ = v; }
    bool EnableEvents() const { return enableEvents_; }
    void SetEnableEvents(bool v) { enableEvents_ = v; }
    bool DisplayAlerts() const { return displayAlerts_; }
    void SetDisplayAlerts(bool v) { displayAlerts_ = v; }
    // A text, or False when the spreadsheet shows its own.
    Variant StatusBar() const { return statusBar_; }
    void SetStatusBar(const Variant& v);
    std::string Version() const { return version_; }
    void SetVersion(std::string v) { version_ = std::move(v); }
    std::string OperatingSystem() const { return "Windows (32-bit) NT 5.01"; }
    Variant International(long item) const;
    void SetInternational(long item, const Variant& value);
    long SheetsInNewWorkbook() const { return sheetsInNewWorkbook_; }
    void SetSheetsInNewWorkbook(long n);

    // Runs a macro by name: "Macro", "Module.Macro" or "Book!Module.Macro" as
    // registered (a workbook part that finds nothing is dropped), or
    // "[Book!]CodeName.Macro", the macro of the code module of the sheet with
    // that code name in that workbook (the active one without a book part), run
    // for that sheet. A sheet macro is looked for nowhere else. Anything not
    // found raises 1004 and runs nothing; more than 30 arguments raise 450. A
    // macro of cell values refuses an array or object argument with 13.
    Variant Run(std::string_view macro, const qel::MacroArgs& args = {});
    void RegisterMacro(std::string_view name, Macro macro);
    void RegisterMacro(std::string_view name, MacroWithArgs macro);
    void UnregisterMacro(std::string_view name);
    void RegisterSheetMacro(std::string_view module, std::string_view name, SheetMacro macro);
    // True when Run would find `macro`; a bare "CodeName.Macro" is looked for in
    // `context` (the active workbook when null).
    bool HasMacro(std::string_view macro, Workbook* context = nullptr);
    // A shape's click macro, resolved in the shape's own workbook, with Caller
    // set to the shape's name while it runs.
    Variant RunOnAction(Worksheet& sheet, const Shape& shape);
    // The name of the shape whose click macro is running; #REF! otherwise.
    Variant Caller() const;

    // Event handlers (not owned; remove before destroying them).
    void AddEventHandler(ApplicationEvents* handler);
    void RemoveEventHandler(ApplicationEvents* handler);
    // Raising the events; nothing happens while EnableEvents is False. The
    // Boolean results are the handlers' cancel.
    void FireWorkbookOpen(Workbook& book);
    bool FireWorkbookBeforeClose(Workbook& book);
    void FireSheetActivate(Worksheet& sheet);
    void FireSheetChange(Worksheet& sheet, const Range& target);
    void FireSheetSelectionChange(Worksheet& sheet, const Range& target);
    bool FireSheetBeforeRightClick(Worksheet& sheet, const Range& target);

    // Who writes workbook files (the file library installs it).
    void SetWorkbookWriter(WorkbookWriter writer) { writer_ = std::move(writer); }
    const WorkbookWriter& GetWorkbookWriter() const { return writer_; }

    Range Union(const std::vector<Range>& ranges) const;
    Range Intersect(const std::vector<Range>& ranges) const; // Nothing when they do not meet

    // The copied range that Range.Copy() left for a following Insert; Nothing when none.
    Range CutCopyRange() const { return clipboard_; }
    void ClearClipboard() { clipboard_ = Range(); }

    Window& ActiveWindow();
    qelxl::CommandBars& CommandBars();
    // The spelling checker (the system's English dictionary) and who answers its questions.
    qelxl::SpellChecker& SpellChecker();
    void SetSpellingChooser(SpellingChooser chooser) { spellingChooser_ = std::move(chooser); }
    const SpellingChooser& GetSpellingChooser() const { return spellingChooser_; }
    // What measures the texts the engine fits columns to; unset, it
    // estimates from the characters (TextColumnWidth).
    void SetTextWidth(TextWidth measure) { textWidth_ = std::move(measure); }
    const TextWidth& GetTextWidth() const { return textWidth_; }

private:
    friend class Workbooks;
    friend class Workbook;
    friend class Range;
    friend class Worksheet;
    std::vector<std::unique_ptr<Workbook>> books_;
    std::vector<std::unique_ptr<Workbook>> closedBooks_; // kept for stale references
    qelxl::Workbooks workbooks_;
    Workbook* activeBook_ = nullptr;
    long calculation_ = xlCalculationAutomatic;
    bool screenUpdating_ = true;
    bool enableEvents_ = true;
    bool displayAlerts_ = true;
    Variant statusBar_ = false;
    std::string version_ = "9.0";
    std::string listSeparator_ = ",";
    std::string decimalSeparator_ = ".";
    std::string thousandsSeparator_ = ",";
    long sheetsInNewWorkbook_ = 3;
    int nextBook_ = 1;
    std::vector<std::pair<std::string, MacroWithArgs>> macros_;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, SheetMacro>>>> sheetMacros_;
    std::vector<std::string> callers_;
    std::vector<ApplicationEvents*> handlers_;
    WorkbookWriter writer_;
    Workbook* FirstShownBook() const;
    // The macro `text` names, bound to its sheet for a sheet macro; empty when none.
    MacroWithArgs Resolve(Workbook* context, std::string_view text);
    Range clipboard_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<qelxl::CommandBars> commandBars_;
    // Shared so that it is destroyed by the deleter made with it in the
    // spelling library: the engine core links no spelling code.
    std::shared_ptr<qelxl::SpellChecker> speller_;
    SpellingChooser spellingChooser_;
    TextWidth textWidth_;
};

} // namespace qelxl
