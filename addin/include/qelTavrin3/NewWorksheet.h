// What the new-worksheet dialog offers and does, without a window: the kinds
// of each tab (the user's available QFD templates behind the built-in kinds
// of the first tab), how each chosen kind presents itself, the kind of
// worksheet it makes, the count boxes' rule, and the creation with its growth.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelTavrin3::m_NewWorksheet {

inline constexpr int kTemplateIcon = 5; // large icon of a user template item
inline constexpr long kMinCount = 1;
inline constexpr long kMaxCount = 200;

struct Tab {
    const char* key;
    const char* caption;
};
// The tabs in their order.
const std::vector<Tab>& Tabs();

struct KindItem {
    std::string text;
    std::string key; // "Template_" + catalogue position for a template, else empty
    int icon = 0;
    int smallIcon = 0;
    bool IsTemplate() const { return icon == kTemplateIcon; }
    friend bool operator==(const KindItem&, const KindItem&) = default;
};

// A user template as the dialog lists it.
struct TemplateEntry {
    std::string name, description;
    long type = 0;
    bool available = false;
};
// The shared catalogue read afresh through the library's loader; empty when
// there is no loader.
std::vector<TemplateEntry> ReadCatalogue();

// The items of the tab `tabKey`; `catalogue` in catalogue order (position n
// from 1 gives the key "Template_n"). An unknown key: no items.
std::vector<KindItem> TabItems(std::string_view tabKey, const std::vector<TemplateEntry>& catalogue);

struct Presentation {
    std::string description;
    const char* rowsLabel = nullptr;    // nullptr: the label stays as it was
    const char* columnsLabel = nullptr; // nullptr: the label stays as it was
    bool rowsShown = false, columnsShown = false;
    std::string rowsTip, columnsTip; // empty when the row is hidden
    long helpContext = 0;
};
// The first row of the presentation table that matches `item`; none for an
// item no row knows. A template shows QFD's presentation with its description.
std::optional<Presentation> PresentationOf(const KindItem& item, const std::vector<TemplateEntry>& catalogue);

// The worksheet kind `item` makes; qelNone for an unknown text.
WorksheetType KindOf(const KindItem& item);

// A count box's text as its change handler treats it: the text to put back
// (none: the text stays), the up-down's value, and whether the text was no
// number (the user is told, and the box returns to the minimum).
struct CountEntry {
    std::optional<std::string> text;
    long upDown = kMinCount;
    bool notANumber = false;
    friend bool operator==(const CountEntry&, const CountEntry&) = default;
};
CountEntry ReadCount(std::string_view text);
// A count box's text as OK converts it: rounded half to even; 0 for no number.
long CountOf(std::string_view text);

// What OK asks for.
struct Request {
    KindItem item;
    std::string name;
    bool newWorkbook = false;
    bool overwrite = false; // counted only while the Overwrite box is enabled
    long rows = 1, columns = 1;
};

// OK after the name checks: with screen updating, calculation and events off,
// creates the worksheet, lays it out by the chosen template, grows it to the
// counts, and switches the spreadsheet back on on every path. A creation that
// made nothing (an empty name, a declined overwrite, a reported failure)
// leaves every worksheet as it was. True when a worksheet was made.
bool MakeWorksheet(const Request& request);

// The name checks of OK, each with its message: false when OK must stop with
// the name box selected.
bool NameAccepted(const std::string& name, bool overwriteTicked);

} // namespace qelTavrin3::m_NewWorksheet
