// The add-in's behaviour without a window: what the add-in workbook
// "qelTavrin.xla" does inside the spreadsheet program. It opens the add-in
// workbook with the libraries' template sheets, creates the four library
// objects and hands them the application and the main window, keeps handing
// them the user's active worksheet, answers the macros the libraries run by
// name (the menu macros of each worksheet kind and the code module
// "AffinitySheet" of the affinity templates), handles the application's
// events and runs the catalogue's commands one at a time.
//
// The window shows what this says: which entries are enabled and how they
// read (the last menu macro decides), which bars are visible (the engine's
// command bars), and the pop-up list a right-click was answered with.
#pragma once

#include "qelWorkbench/Catalogue.h"
#include "qelWorkbench/Objects.h"

#include "qel/addinbook.h"
#include "qel/sheet/events.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qelWorkbench {

// The name of the sheet code module the affinity templates carry.
inline constexpr std::string_view kAffinitySheetModule = "AffinitySheet";

// The kind the menus follow when no method worksheet is active.
inline constexpr long kNoKind = qelTavrin3::qelNone;

// One entry of the pop-up list of an item shape.
struct PopupEntry {
    std::string caption; // "Modify…"
    std::string member;  // what it calls, as the fakes note it ("Affinity.ModifyIdea(I_1_1)")
    std::function<void(AffinityObject&)> action;
};

struct AddinOptions {
    bool splash = true; // Tavrin.Splash at the start
};

class Addin : private qelxl::ApplicationEvents {
public:
    // Starts the add-in: builds the add-in workbook from `templates` (the
    // affinity sheet module's macros are added to it), replaces its menu
    // macros with the real ones, makes the three command bars ("Tavrin"
    // shown, the other two hidden until a sheet of theirs shows), hands each
    // object the application and `mainWindow`, registers for the
    // application's events and shows the splash window unless switched off.
    Addin(qelxl::Application& app, qel::WindowHandle mainWindow, AddinObjects objects,
          qel::addinbook::TemplateRegistry templates, Catalogue catalogue, AddinOptions options = {});
    // Ends it: events off for the add-in, the objects released in the reverse
    // order of their creation, the add-in workbook closed.
    ~Addin() override;
    Addin(const Addin&) = delete;
    Addin& operator=(const Addin&) = delete;

    qelxl::Application& App() const { return *app_; }
    AddinObjects& Objects() { return objects_; }
    Catalogue& GetCatalogue() { return catalogue_; }
    const Catalogue& GetCatalogue() const { return catalogue_; }
    qel::addinbook::AddinWorkbook& Workbook() const { return *addin_; }

    // The kind the last menu macro set the menus for.
    long MenuKind() const { return menuKind_; }
    // Whether an entry is offered: its kinds, and a workbook open when it needs one.
    bool Enabled(const CommandEntry& entry) const;
    const std::string& Caption(const CommandEntry& entry) const { return entry.CaptionOn(menuKind_); }
    // Whether a command bar is shown (the engine's command bar of that name).
    bool BarVisible(std::string_view bar) const;

    // Runs a catalogue command: hands every object the active sheet, calls
    // the member, then sets the menus for the sheet active afterwards. False,
    // and nothing done, while another command runs (also one that yields to
    // the event loop), for an unknown id, or for a command that needs a
    // workbook while none is open. An error inside goes to the error
    // hand-over, never to the caller.
    bool Run(std::string_view id);
    // The same for an entry of a pop-up list.
    bool RunPopup(const PopupEntry& entry);
    bool Busy() const { return busy_; }

    // The list the last right-click on an item shape offered; taken once.
    std::vector<PopupEntry> TakePopup();

    // Hands every object the active sheet (TRIZ only a TRIZ session) and runs
    // the menu macro of its kind: what activating a sheet does. The window
    // calls it when it shows another workbook.
    void SheetShown();

    // Sets the entries for the kind of the active sheet without running its
    // menu macro, so no bar is shown: the window calls it when the user comes
    // back from a library's tool window, which may have made a sheet.
    void FollowActiveSheet();

    // What the window does when the add-in asks it to repaint, and when the
    // menus or bars changed.
    std::function<void()> onRepaint;
    std::function<void()> onMenusChanged;

private:
    void WorkbookOpen(qelxl::Workbook& book) override;
    void SheetActivate(qelxl::Worksheet& sheet) override;
    void SheetChange(qelxl::Worksheet& sheet, const qelxl::Range& target) override;
    void SheetBeforeRightClick(qelxl::Worksheet& sheet, const qelxl::Range& target, bool& cancel) override;

    void RegisterMenuMacros();
    void RegisterSheetModule(qel::addinbook::TemplateRegistry& templates);
    void SetMenus(long kind, bool showBars = true);
    long MenuKindOf(qelxl::Worksheet& sheet) const;
    void RunMenuMacro(qelxl::Worksheet& sheet);
    // Points the four library objects at `sheet`, as every activation and
    // command does before the libraries run.
    void SetLibrariesWorksheet(qelxl::Worksheet* sheet);
    qelxl::Worksheet* ActiveSheetOrNull() const;
    // Runs `body` as a command: refused while busy, errors handed over as
    // "qelTavrin.xla." + procedure.
    bool Guarded(std::string_view procedure, const std::function<void()>& body);
    // Hands the error being handled over to the error reporting, named
    // "qelTavrin.xla." + procedure.
    static void HandOver(std::string_view procedure) noexcept;
    void RedirectButton(qelxl::Worksheet& self);
    void FireChangeEvent(qelxl::Worksheet& self);

    qelxl::Application* app_;
    AddinObjects objects_;
    Catalogue catalogue_;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin_;
    long menuKind_ = kNoKind;
    bool busy_ = false;
    std::vector<PopupEntry> popup_;
};

// The menu macro's kind word for a worksheet of `kind` ("QFD" for 5, "All"
// for 9, 10, 9999 and anything unknown).
std::string MenuWord(long kind);

} // namespace qelWorkbench
