// The main window of qelWorkbench, thin over the engine and the add-in: the
// menus File, Edit, View, Insert and Window, then the add-in's menus and one
// toolbar per command bar, both from the command catalogue; a formula bar; the
// sheet area; the tabs of the active workbook's sheets; a status bar with the
// application's status text or its calculation mode. It follows the engine's
// active workbook and sheet after every command and every action of the user.
#pragma once

#include "qelWorkbench/Addin.h"
#include "qelWorkbench/app/CellSearch.h"
#include "qelWorkbench/app/CommandRun.h"
#include "qelWorkbench/app/EditScope.h"

#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include <QMainWindow>
#include <QPointer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QSocketNotifier;
class QTimer;
class QToolBar;

namespace qel::xlsx {
struct OpenReport;
}

namespace qelWorkbench::app {

class SheetArea;
struct ChangeMark;
namespace recovery {
class Session;
class Leftover;
struct Entry;
}
namespace fileguard {
class Guard;
}
enum class ContextMenu;
enum class Shift;
class UndoList;

// Reading and writing workbook files; both raise qel::Error with the file
// library's number and description. Opening, what the file brought that the
// user should know goes to the report when one is given, and with alerts on
// into a message box.
// Both tell `progress`, when one is given, how far they got; an open it
// stops raises qel::vb::UserInterrupt and leaves no workbook open.
struct WorkbookFiles {
    std::function<qelxl::Workbook&(qelxl::Application&, const std::string& path,
                                   qel::xlsx::OpenReport* report, qel::Progress* progress)>
        open;
    std::function<void(qelxl::Workbook&, const std::string& path, qel::Progress* progress)> save;
    // A copy that leaves the workbook's name and Saved state alone (recovery).
    std::function<void(qelxl::Workbook&, const std::string& path)> saveCopy;
};

// One of the window's own commands (File, Edit, Insert, ...): a row like the
// add-in's catalogue entries, so the menus, the guard and the scenario runner
// reach both the same way (`RunCommand`, `CommandAction`).
struct WindowCommand {
    std::string id{};       // "Edit.Undo"
    std::string caption{};  // "&Undo", with its access key
    std::string menu{};     // "&Edit"
    std::string submenu{};  // "&Sheet": the entry stands in this submenu of `menu`
    std::string shortcut{}; // Qt's portable text ("Ctrl+Z"), or empty
    int standardKey = 0;    // a QKeySequence::StandardKey, used when given
    std::function<void()> run{};
    bool needsWorkbook = false;
    bool separatorBefore = false;
    std::function<bool()> enabled{};      // empty: always, given the workbook
    std::function<std::string()> label{}; // the caption as it stands now; empty: `caption`
    std::function<bool()> checked{};      // given: a checkable entry
    std::function<bool()> visible{};      // empty: always shown
    std::function<std::string()> tip{};   // the status tip as it stands now
    // The key belongs to where it is pressed (the sheet's F9); the menu only
    // shows it.
    bool shortcutShownOnly = false;
    bool whileTyping = false; // runs with the cell editor open instead of ending it first
};

// `title` with an access key: its own '&' when it has one, else before its
// first letter or digit not in `taken` nor a key of the usual menus of a
// spreadsheet's bar (File, Edit, View, Insert, Format, Tools, Data, Window,
// Help), so that the key stays as those menus come; the key chosen joins
// `taken` (lower case).
std::string WithAccessKey(const std::string& title, std::string& taken);
// The entries of one menu, each with an access key: its own '&', else the
// first initial of its words that no entry above it took, else its first
// free letter or digit (none when all are taken).
std::vector<std::string> WithAccessKeys(const std::vector<std::string>& captions);
// `other`, the caption shown in place of the entry `keyed` of `menu` (one that
// changes with the sheet), with a key none of the menu's other entries has.
std::string InsteadOf(const std::string& keyed, const std::string& other, const std::vector<std::string>& menu);

// Starts the add-in for a main window of the given handle.
using AddinFactory = std::function<std::unique_ptr<Addin>(qelxl::Application&, qel::WindowHandle)>;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(qelxl::Application& app, const AddinFactory& addin, WorkbookFiles files);
    ~MainWindow() override;

    qelxl::Application& App() const { return *app_; }
    Addin& GetAddin() const { return *addin_; }
    SheetArea& Area() const { return *area_; }
    QLineEdit* NameBox() const { return nameBox_; }
    QLineEdit* FormulaBar() const { return formula_; }
    QTabBar* Tabs() const { return tabs_; }
    QLabel* StatusText() const { return status_; }
    // "Circular References: A1" while a formula of the workbook shown reads
    // itself (a cell of another sheet with its sheet's name); hidden when none.
    QLabel* CircularText() const { return circular_; }
    QPushButton* CalculateButton() const { return calculate_; }
    // The toolbar of a command bar, the action of a catalogue entry, a menu by title.
    QToolBar* Toolbar(const std::string& bar) const;
    QAction* CommandAction(const std::string& id) const;
    QMenu* Menu(const QString& title) const;

    // The add-in's catalogue commands and the window's own, run as the user
    // runs them: false when refused (another command runs, disabled) or unknown.
    bool RunCommand(const std::string& id);
    // Whether the last command given (by RunCommand, its menu entry or its
    // key) was `id` and ran, or was `id` and was refused.
    bool Ran(const std::string& id) const { return lastCommand_ == std::pair(id, true); }
    bool Refused(const std::string& id) const { return lastCommand_ == std::pair(id, false); }
    // Runs a command of the person's, from its key or menu to the window's
    // refresh, in the one trap every command passes through: running out of
    // memory, or an error of the program's, ends the command with a message
    // that says what it left, and the window follows the workbooks as they are.
    void Command(CommandRun run);
    const std::vector<WindowCommand>& WindowCommands() const { return windowCommands_; }
    // Runs an edit of the user's; `action` makes it through the engine and
    // says whether anything changed (false: refused or nothing to do). The
    // edit is kept for Undo; one made within another's action is part of it.
    // Past the delay an edit shows the progress window, its calculation's
    // included, unless its command stands one of its own; an edit of cells
    // offers Cancel there while it can be taken back whole.
    bool UserEdit(const EditScope& scope, const std::function<bool()>& action);
    // Inside an edit's action: whether the edit will be kept for Undo (it
    // could be read and is within the setting "UndoCellLimit").
    bool EditCanBeUndone() const;
    // Edit > Undo (Redo with `redo`); false when there was nothing to do.
    bool UndoEdit(bool redo);
    // Both lists go: a workbook was opened, made or closed.
    void ClearUndo();
    // The steps Undo can take back one after another now (none while it
    // offers none): one more after an edit kept, as many after a refusal.
    std::size_t UndoSteps() const;

    // Files. Each returns false when nothing was done (cancelled or failed;
    // a failure has shown its message).
    void NewWorkbook();
    bool Open();
    bool OpenPath(const std::string& path);
    bool Save();
    bool SaveAs();
    bool CloseWorkbook();
    // Closes every workbook, asking for each unsaved one; false on Cancel.
    bool CloseAll();

    // Sheets of the active workbook, through the engine's rules.
    bool ActivateTab(int index);
    void InsertSheet();
    bool RenameSheet();
    bool DeleteSheet();
    // Format > Sheet > Hide: the active sheet (not a method worksheet, not
    // the last one shown), the next shown sheet taking its place; Unhide…
    // asks which hidden sheet to show and shows it.
    bool HideSheet();
    bool UnhideSheet();
    // Workbooks in the Window menu.
    bool ActivateWorkbook(const std::string& name);

    // Blocks of cells. A copy or cut also puts the cells' shown texts on the
    // system clipboard for other programs; while that copy is still there,
    // Paste pastes values, formulas and formats (moves cut cells), else it
    // types the rows another program put there from the active cell.
    void Copy();
    void Cut();
    void Paste();
    // The copied or cut cells while the sheet frames them (an empty range
    // when none): a cut's frame lasts until its paste or anything else
    // changes the workbooks, a copy's until Esc, an entry begun, an edit
    // other than its own paste, Undo or Redo, and either until another copy
    // takes the clipboard.
    qelxl::Range MarkedCopy() const;
    // Esc, an entry begun: the frame ends, and a pending cut with it.
    void EndCopyMark();

    // Moving around: Find and Replace, Go To (and the Name Box). Each tells
    // the person what it could not do and returns false then.
    void ShowFind(bool replace);
    bool FindNext(const SearchOptions& options);
    std::vector<CellHit> FindAll(const SearchOptions& options);
    bool ShowCell(const CellHit& hit);
    bool Replace(const SearchOptions& options, const std::string& with);
    // The number of cells changed. Past the progress delay it shows its
    // progress with Cancel; a cancelled replace keeps the cells it changed.
    int ReplaceAll(const SearchOptions& options, const std::string& with);
    // How long a command of the window works before it shows its progress
    // (about a second).
    void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
    bool GoTo(const std::string& reference);
    bool GoToAsked();
    // Rows, columns and cells of the selection, through the user's path:
    // each asks what it needs, shows the engine's refusal once and returns
    // whether anything changed.
    bool InsertLines(bool rows);
    bool InsertCells();
    bool DeleteCells();
    bool ClearContents();
    bool AskLineSize(bool rows);
    bool HideLines(bool rows, bool hidden);
    // The right-click menu of cells, row or column headings at a global pixel.
    void ShowContextMenu(ContextMenu kind, QPoint at);

    // F9: the worksheet's own calculation where the menus offer it, else the
    // workbooks' recalculation.
    void CalculateKey();
    void CalculateNow();
    // Shift+F9: the active sheet only.
    void CalculateSheet();
    bool OutOfDate() const { return outOfDate_; }

    // The workbooks opened or saved last, most recent first, and the opening
    // of one of them (false when it is gone or cannot be opened; a message
    // said why).
    std::vector<std::string> RecentFiles() const;
    bool OpenRecent(std::size_t index);
    // The active sheet's print area, else the selection of several cells,
    // else the used range with its drawings, as a PDF file the user names.
    bool ExportPdf();

    // Ends a command: the calculation step, then follows the engine: the
    // active workbook and sheet, the tabs, the title, the formula bar, the
    // menus, the bars and the whole picture.
    void Sync();

    // Crash recovery: what the timer runs (a copy of each workbook changed
    // since its save or its last copy, written by a child process while the
    // user works on; under a dialog that waits for input too, but put off
    // while a command changes the workbooks until it ends or waits), the end
    // of that copy (waited for), and the offer at start of the copies a
    // program left that ended without closing its workbooks.
    void KeepRecoveryCopies();
    void FinishRecoveryCopies();
    void OfferRecovery();
    QTimer* RecoveryTimer() const { return recoveryTimer_; }
    // The program is told to end (SIGTERM, SIGHUP): each workbook changed
    // since its last copy gets one, and the copies stay for the next start,
    // with the locks of the changed workbooks' files. Nothing is asked.
    void KeepCopiesForTheEnd();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Copy and Cut: the selected block onto the clipboard, whole or not at all.
    void Place(bool cut);
    struct Follower;
    void BuildMenus();
    void BuildViewMenu(QMenu* view);
    // The window's own commands, one function per subject.
    std::vector<WindowCommand> MakeWindowCommands();
    void AddFileCommands(std::vector<WindowCommand>& list);
    void AddEditCommands(std::vector<WindowCommand>& list);
    void AddUndoCommands(std::vector<WindowCommand>& list);
    void AddInsertCommands(std::vector<WindowCommand>& list);
    void AddCalculationCommands(std::vector<WindowCommand>& list);
    void AddRecentCommands(std::vector<WindowCommand>& list);
    void AddExportCommands(std::vector<WindowCommand>& list);
    void NoteRecent(const std::string& path);
    void AddMovingCommands(std::vector<WindowCommand>& list);
    void AddLineCommands(std::vector<WindowCommand>& list);
    void AddSheetCommands(std::vector<WindowCommand>& list);
    // After cells moved: the copy ends (its cells are no longer where they were).
    void Restructured();
    // A pending cut ends: Paste has nothing to move.
    void EndCut();
    // Whether the workbooks changed since the pending cut (none: false).
    bool CutOutdated() const;
    // Whether the system clipboard still holds this window's last copy.
    bool ClipboardHoldsCopy() const;
    // Ends the copy once its cells are gone: every command ends by following
    // the workbooks, so no copy outlives its sheet or workbook.
    void ForgetGoneCopy();
    // Paste of the copied (or cut) cells, and of what another program put on
    // the clipboard; false when nothing changed.
    bool PasteCopied();
    bool PasteOffered();
    // After a paste: the cells it filled are selected on the sheet shown.
    void SelectPasted(const qelxl::Range& cells);
    // An entry of the user's path: true, its changes shown, when it went in.
    bool Entered(qelxl::EntryResult result);
    // Lines of a method worksheet: its own command runs (`done`: it ran) or
    // the edit is refused with the command to use. False: no method worksheet.
    bool OnMethodSheet(const qelxl::Range& sel, Shift how, bool inserting, bool& done);
    bool WindowCommandEnabled(const WindowCommand& c) const;
    void BuildToolbars();
    void BuildFormulaBar();
    void RefreshMenus();
    // Runs code of the add-in's (a command of a method menu, an item's list)
    // as one step of Undo named `caption`: what it wrote to the workbooks open
    // goes back as any edit's. Code that opens or closes a workbook is
    // followed by AfterOutsideCode(what).
    // Returns what `run` returned: whether it ran.
    bool RunOutsideCode(const std::string& what, const std::string& caption, const std::function<bool()>& run);
    // After code the undo list does not follow (such code, a shape's macro),
    // named by `what`: the lists go only when it changed what their steps put
    // back, and the status bar says so.
    void AfterOutsideCode(const std::string& what);
    void RefreshFormulaBar();
    void RefreshStatus();
    void RefreshCircular();
    void RefreshTabs();
    void CommitFormulaBar();
    // What the person typed in the formula bar, entered into the active cell
    // before anything else happens; false when the entry is refused and stays.
    bool EnterFormulaBar();
    // What is being typed, in the cell or in the formula bar, entered before
    // a command, another sheet or workbook; false when it is refused and stays.
    bool EnterTyping();
    bool SaveBook(qelxl::Workbook& book, bool askPath);
    bool AskToSave(qelxl::Workbook& book);
    // "Do you want to save the changes…?": vbYes, vbNo or vbCancel.
    int AskSaveChanges(const qelxl::Workbook& book);
    void CloseToolWindows();
    // Tool windows holding entries not yet written (the TRIZ window's pass)
    // ask about them; false when the person cancels.
    bool AskToolWindows();
    void Busy(bool on);
    void Edited();
    // Sync without the step; the sheet area repaints only with `repaint` or
    // when the sheet shown changes.
    void Follow(bool repaint);
    // Sync once control is back in the event loop; while a command runs, a
    // repaint of the sheet.
    void QueueFollow();
    // After work that failed quietly (a repaint, a timer's refresh): the
    // window follows the workbooks again a moment later, when memory may allow.
    void FollowLater();
    friend void Trapped(Entry entry, CommandRun run);
    // Entries from Qt run in this window's trap while it lives.
    void EnterTrap();
    void LeaveTrap();
    void EnableToolWindows(bool on);
    void StartRecovery();
    void ForgetRecoveryCopies();
    void ReportRecovery(const std::string& failure);
    // Opens the recovery copy of `entry` that `from` left unsaved under the
    // workbook's own name; a workbook of that name still open (other than
    // `givingWay`) makes it "name (Recovered)". The lock its program left becomes ours.
    qelxl::Workbook& OpenRecovered(recovery::Leftover& from, const recovery::Entry& entry,
                                   const qelxl::Workbook* givingWay);
    // The lock the ended program of `from` left on the file of `entry`'s
    // copy becomes ours (removed once no workbook here has the file).
    void TakeOverCopysLock(recovery::Leftover& from, const recovery::Entry& entry);
    // Who holds `path` (see fileguard::Guard::HeldBy); a lock there that a
    // qelWorkbench which has ended left becomes ours first, and holds nothing.
    std::string HeldBy(const std::string& path, const qelxl::Workbook* saving);

    qelxl::Application* app_;
    WorkbookFiles files_;
    qelxl::UserActions user_;
    std::unique_ptr<Addin> addin_;
    SheetArea* area_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* formula_ = nullptr;
    // The cell whose content the formula bar shows; what is typed there is for it.
    struct BarCell {
        const qelxl::Worksheet* sheet = nullptr;
        long row = 0, column = 0;
        bool operator==(const BarCell&) const = default;
    } barCell_;
    QTabBar* tabs_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* circular_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    std::vector<WindowCommand> windowCommands_;
    std::map<std::string, QAction*> commands_;
    // The add-in's entries with their access keys: the usual caption and the
    // one on a morphological chart.
    std::map<std::string, std::pair<std::string, std::string>> keyedCaptions_;
    std::map<std::string, QToolBar*> toolbars_;
    std::vector<QMenu*> menus_;
    qelxl::Workbook* shownBook_ = nullptr;
    std::vector<const qelxl::Worksheet*> tabSheets_;
    qelxl::Range copied_;
    // What the last copy put on the system clipboard; the clipboard deletes
    // it when something newer takes its place.
    QPointer<QObject> placed_;
    // The clipboard holds rows to paste (this window's copy or another
    // program's): kept as the clipboard tells of each change, which a copy
    // here tells at once.
    bool clipboardOffers_ = false;
    // Set while the cells copied are cut: the workbooks as they were then.
    // Any change since ends the cut.
    std::unique_ptr<ChangeMark> cut_;
    // The copied cells are framed on their sheet (see MarkedCopy).
    bool marked_ = false;
    bool outOfDate_ = false;
    bool running_ = false; // a command of the window runs
    std::pair<std::string, bool> lastCommand_; // the last command given, and whether it ran
    bool followQueued_ = false;
    QTimer* followLater_ = nullptr; // made at the start: a failure has no memory to make one
    std::chrono::milliseconds progressDelay_{1000};
    std::unique_ptr<Follower> follower_;
    std::unique_ptr<UndoList> undo_;
    struct OpenEdit;
    // UserEdit once its window stands.
    bool KeptEdit(const EditScope& scope, const std::function<bool()>& action);
    std::vector<OpenEdit*> openEdits_; // the UserEdits running, innermost last
    long lastBook_ = 1;                // the number of the last new workbook "BookN"
    std::unique_ptr<recovery::Session> recovery_;
    // The open workbooks' lock files and their files' state on the disk.
    std::unique_ptr<fileguard::Guard> guard_;
    QTimer* recoveryTimer_ = nullptr;
    QSocketNotifier* recoveryDone_ = nullptr; // the child writing copies has finished
    bool recoveryFailing_ = false;            // told once until a copy succeeds again
    bool recoveryDue_ = false;                // a tick came while a command changed the workbooks
    bool loopWaits_ = false;                  // the event loop running now waits for input
};

} // namespace qelWorkbench::app
