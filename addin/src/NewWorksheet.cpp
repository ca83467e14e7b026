/*
 * Supplies the choices for a new worksheet and carries out the one taken. Tabs, TabItems and
 * PresentationOf say what can be picked and how it is described, ReadCount and NameAccepted check
 * what was typed, and MakeWorksheet builds the sheet from the finished request. An item is
 * recognised by its display text, or by its key if it is a user template, so the texts in
 * TabItems, PresentationOf and KindOf have to agree. Template keys hold a position in the
 * catalogue, which ties them to the list they were made from.
 */
#include "qelTavrin3/NewWorksheet.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"

#include "internal.h"

#include "common/EntryTrap.h"
#include "qelTavrinObjects3/Catalogue.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/rounding.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include <cmath>

namespace qelTavrin3::m_NewWorksheet {

using detail::App;
using detail::Call;

namespace {

// Ends with the bracket that the prompts below open with "(Max = ".
const std::string kMax = std::to_string(kMaxCount) + ")";

// Shared by Pugh, TOPSIS and QEL, which differ only in description and help number. The values are
// matched to the fields of Presentation by position, so a change of field order there must be
// followed here, in Qfd, in Plain and in the AHP entry.
Presentation Matrix(const char* description, long help) {
    return {description,
            "Criteria:",
            "Options:",
            true,
            true,
            "Enter number of Criteria to add (Max = " + kMax,
            "Enter number of Options to add (Max = " + kMax,
            help};
}

// Takes the description by value, because it comes either from the fixed text or from a user
// template's catalogue entry.
Presentation Qfd(std::string description) {
    return {std::move(description),
            "Whats:",
            "Hows:",
            true,
            true,
            "Enter number of Whats to add (Max = " + kMax,
            "Enter number of Hows to add (Max = " + kMax,
            128};
}

// For kinds without rows or columns to count: no labels, both flags off and empty prompts.
Presentation Plain(const char* description, long help) {
    return {description, nullptr, nullptr, false, false, {}, {}, help};
}

const char* const kQfdText =
    "Translates Whats (voice of customer) into Hows (engineering specifications) by rating "
    "the strength of What vs. How relationships in terms of High, Medium, and Low.";

} // namespace

// The first string of each tab is the key TabItems compares; the list is built once and shared.
const std::vector<Tab>& Tabs() {
    static const std::vector<Tab> tabs = {
        {"QFD", "Voice of the Customer"}, {"Innovation", "Innovation"}, {"Design", "Design"}};
    return tabs;
}

// Gives an empty list when the service is not set or returns no catalogue. Unavailable templates
// are kept as well, because leaving them out would shift the positions that the template keys
// refer to.
std::vector<TemplateEntry> ReadCatalogue() {
    std::vector<TemplateEntry> entries;
    const qelTavrinObjects3::cTavrinTemplates* catalogue =
        Services().LoadUserTemplateCatalogue ? Services().LoadUserTemplateCatalogue() : nullptr;
    if (!catalogue) return entries;
    for (long n = 1; n <= catalogue->Count(); ++n) {
        // The catalogue counts from 1, and the position is passed as a number in the variant.
        auto t = catalogue->Item(qel::Variant(static_cast<double>(n)));
        entries.push_back({t->Name(), t->Description(), t->TemplateType(), t->Available()});
    }
    return entries;
}

// An unknown tab key gives an empty list. User templates appear on the QFD tab alone, after the
// built-in kinds, and only if they are available and of QFD type.
std::vector<KindItem> TabItems(std::string_view tabKey, const std::vector<TemplateEntry>& catalogue) {
    const KindItem qfd{"QFD", {}, 1, 3}, ahp{"AHP (Importance)", {}, 8, 10}, fmea{"FMEA", {}, 7, 9},
        affinity{"Affinity", {}, 4, 6};
    if (tabKey == "QFD") {
        std::vector<KindItem> items{qfd, ahp, fmea, affinity};
        // The key holds the position in the whole catalogue, not among the items shown: if the
        // second of three templates is unavailable, the keys are Template_1 and Template_3.
        for (size_t k = 0; k < catalogue.size(); ++k)
            if (catalogue[k].type == qelQFD && catalogue[k].available)
                items.push_back({catalogue[k].name, "Template_" + std::to_string(k + 1), kTemplateIcon, 0});
        return items;
    }
    if (tabKey == "Innovation") return {{"TRIZ Session", {}, 3, 5}, affinity};
    if (tabKey == "Design")
        return {ahp, {"Pugh", {}, 2, 4}, {"TOPSIS", {}, 2, 4}, {"QEL", {}, 2, 4}, fmea, affinity};
    return {};
}

// Needs the same catalogue that TabItems was given, since a template's key is resolved by
// position. An item that matches nothing gives no presentation.
std::optional<Presentation> PresentationOf(const KindItem& item,
                                           const std::vector<TemplateEntry>& catalogue) {
    const std::string& t = item.text;
    if (t == "Pugh")
        return Matrix(
            "A qualitative comparison of all Options in terms of better, same, or worse than a given datum "
            "for all Criteria.",
            127);
    if (t == "TOPSIS")
        return Matrix(
            "A qualitative comparison for all Options against multple Criteria using relative scores for "
            "each Criteria.",
            130);
    if (t == "AHP (Importance)")
        return Presentation{
            "Relative importance of items is achieved through pair-wise ranking using the Analytical "
            "Hierachy Process (AHP) method.\n\nThis worksheet was called What Importance and "
            "Criterion Importance in previous versions of Tavrin.",
            "Items:",
            nullptr,
            true,
            false,
            "Enter number of Items to add (Max = " + kMax,
            {},
            137};
    if (t == "TRIZ Session")
        return Plain(
            "A worksheet for recording ideas generated using TRIZ (theory of inventive problem solving).",
            131);
    if (t == "QFD") return Qfd(kQfdText);
    if (item.IsTemplate()) {
        // The position behind the key's first underscore names the entry.
        const size_t bar = item.key.find('_');
        // "Template_3" gives 3 and so the entry at index 2. A key without an underscore or without
        // digits behind it gives 0, which the check below turns into an error instead of a bad
        // index.
        const long n = bar == std::string::npos ? 0 : std::atol(item.key.c_str() + bar + 1);
        if (n < 1 || n > static_cast<long>(catalogue.size())) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        return Qfd(catalogue[static_cast<size_t>(n - 1)].description);
    }
    if (t == "QEL")
        return Matrix(
            "A quantitative comparison for all Options against multple Criteria specification limits "
            "using engineering data for each Criteria.  Different scoring methods can be assigned in "
            "terms of linear, quadratic, in/out of spec, minimuze, maximize, and 1-PNC.",
            129);
    if (t == "Affinity") return Plain("A worksheet for grouping ideas or concepts.", 133);
    if (t == "FMEA") return Plain("A worksheet for performing a Failure Mode Effect Analysis (FMEA).", 93);
    return std::nullopt;
}

// A template makes a QFD sheet whatever its name is, so that test comes first. Unknown text gives
// qelNone.
WorksheetType KindOf(const KindItem& item) {
    const std::string& t = item.text;
    if (t == "QFD" || item.IsTemplate()) return qelQFD;
    if (t == "AHP (Importance)") return qelAHP;
    if (t == "Pugh") return qelPugh;
    if (t == "TOPSIS") return qelTOPSIS;
    if (t == "QEL") return qelQELMatrix;
    if (t == "TRIZ Session") return qelTRIZSession;
    if (t == "Affinity") return qelAffin;
    if (t == "FMEA") return qelFMEAWS;
    return qelNone;
}

// Text that is no number falls back to the minimum with the last field set, and numbers outside
// the limits are brought to the nearer one. In these cases the replacement text is returned too;
// for a number within the limits there is none, so the typed text can stay.
CountEntry ReadCount(std::string_view text) {
    const std::optional<double> number = qel::ParseNumber(text);
    if (!number) return {std::to_string(kMinCount), kMinCount, true};
    if (*number < kMinCount) return {std::to_string(kMinCount), kMinCount, false};
    if (*number > kMaxCount) return {std::to_string(kMaxCount), kMaxCount, false};
    // Halves go to the even neighbour, so 4.5 counts as 4 and 5.5 as 6.
    return {std::nullopt, static_cast<long>(qel::RoundHalfEven(*number)), false};
}

// Unlike ReadCount, this applies no limits. Text that is no number gives 0, and so does anything
// beyond 2e9, since converting a double that does not fit into a long is undefined.
long CountOf(std::string_view text) {
    const std::optional<double> number = qel::ParseNumber(text);
    if (!number || std::fabs(*number) > 2e9) return 0;
    return static_cast<long>(qel::RoundHalfEven(*number));
}

// A name already in use passes only with overwriting ticked.
bool NameAccepted(const std::string& name, bool overwriteTicked) {
    if (!m_Interface::IsGoodWorksheetName(name)) return false;
    if (!m_Interface::IsUniqueWorksheetName(name) && !overwriteTicked) {
        qel::MsgBox("Worksheet name already exists.\n\nEither change the worksheet name or select Overwrite.",
                    qel::vbInformation, "Tavrin Warning");
        return false;
    }
    return true;
}

namespace {

// The spreadsheet switched off for the creation and on again however it ends.
class Switches {
public:
    explicit Switches(qelxl::Application& app) : app_(app) {
        app_.SetScreenUpdating(false);
        app_.SetCalculation(qelxl::xlCalculationManual);
        app_.SetEnableEvents(false);
    }
    ~Switches() {
        app_.SetEnableEvents(true);
        app_.SetScreenUpdating(true);
        // Setting the calculation mode can raise an error, which must not leave a destructor.
        qel::ResumeNext([&] { app_.SetCalculation(qelxl::xlCalculationAutomatic); });
    }
    Switches(const Switches&) = delete;
    Switches& operator=(const Switches&) = delete;

private:
    qelxl::Application& app_;
};

m_Interface::Creation CreateWorksheet(const Request& r) {
    return qelcommon::Trapped(HandOver, "frm_New.CreateWorksheet", m_Interface::Creation::NotCreated, [&] {
        // Caught before the template is copied, so nothing has to be undone.
        if (r.name.empty()) {
            qel::MsgBox("Enter a worksheet name first.", qel::vbInformation, "New Tavrin Worksheet Error");
            return m_Interface::Creation::NotCreated;
        }
        const WorksheetType kind = KindOf(r.item);
        const m_Interface::Creation made =
            m_Interface::CreateTavrinWorksheet(kind, r.name, r.newWorkbook, r.overwrite);
        if (made == m_Interface::Creation::Created && kind == qelAHP)
            m_Interface::SetForcedConsistency(false);
        return made;
    });
}

} // namespace

// Returns false only when no sheet was made; a sheet left unfinished by an error still counts as
// Created and is filled up here.
bool MakeWorksheet(const Request& r) {
    // Declared first, so the spreadsheet stays switched off until the last column is added and
    // comes back on every return.
    Switches off(App());
    if (CreateWorksheet(r) != m_Interface::Creation::Created) return false;
    if (r.item.IsTemplate()) Call(Services().FormatUserQFD, r.item.key);
    // One row is taken as already there: a request for 5 adds 4, and one for 1 or less adds none.
    // Columns follow the same rule.
    if (r.rows > 1) m_Interface::AddRowToWorksheet(r.rows - 1);
    // The type is read back from the finished sheet. Importance sheets have no options or Hows, so
    // the column count is ignored for them.
    const WorksheetType made = m_Interface::GetWorksheetType();
    const bool importance = made == qelWhatImportance || made == qelCriterionImportance || made == qelAHP;
    if (!importance && r.columns > 1) m_Interface::AddColumnToWorksheet(r.columns - 1);
    return true;
}

} // namespace qelTavrin3::m_NewWorksheet
