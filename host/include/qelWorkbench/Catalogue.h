// The add-in's commands: what the menus and the three command bars offer. Each
// entry names the menu and bar it sits in, the member of a library object it
// calls and the worksheet kinds on which it is enabled. Menus and toolbars are
// built from this table and nothing else, so what a test drives is what a
// user sees. An entry disabled for the kind is a courtesy only: the libraries
// themselves do nothing on a kind they do not serve. An entry that needs a
// workbook is refused while none is open, as nothing would guard it there.
#pragma once

#include "qelWorkbench/Objects.h"

#include "qelTavrin3/WorksheetType.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qelWorkbench {

// The three command bars of the add-in.
inline constexpr std::string_view kTavrinBar = "Tavrin";
inline constexpr std::string_view kAffinityBar = "Affinity";
inline constexpr std::string_view kFMEABar = "FMEA";

// What a command's member sees: the application and the four objects.
struct CommandContext {
    qelxl::Application& app;
    AddinObjects& objects;
};

struct CommandEntry {
    std::string id;           // "Tavrin.InsertRow"
    std::string caption;      // "Insert Rows"
    std::string morphCaption; // the caption on a morphological chart; empty: the same
    std::string menu;         // "Tavrin", "FMEA", "Affinity", "TRIZ"
    std::string bar;          // one of the three bars, or empty for the menu only
    std::string member;       // the member it calls, as the fakes note it ("Tavrin.InsertRow")
    std::vector<qelTavrin3::WorksheetType> kinds; // the kinds it is enabled on; empty: always
    std::string shortcut;                         // a key sequence in Qt's portable text ("F9"), or empty
    std::string icon;                             // the key of its toolbar picture
    std::string tip;                              // the toolbar tooltip
    std::function<void(CommandContext&)> call;
    // Disabled, and refused, while no workbook is open: every library command
    // works on a worksheet.
    bool needsWorkbook = true;

    bool EnabledOn(long kind) const;
    const std::string& CaptionOn(long kind) const;
};

class Catalogue {
public:
    // The add-in's own commands: Tavrin, FMEA, Affinity and TRIZ.
    static Catalogue Standard();

    // A further library's commands (the optimiser's menu) are added here.
    void Add(CommandEntry entry);
    const std::vector<CommandEntry>& Entries() const { return entries_; }
    const CommandEntry* Find(std::string_view id) const;
    // The menus in the order of their first entry.
    std::vector<std::string> Menus() const;

private:
    std::vector<CommandEntry> entries_;
};

} // namespace qelWorkbench
