// A user template applied to a freshly created QFD worksheet: the fixed What
// columns' labels and visibility, the importance format, and the user columns
// with their headings, formats, locks, validation and formulas in the first
// What row, from where the What rows added later copy them.
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "internal.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"
#include "qel/xml.h"

namespace qelTavrin3::m_QFDTemplate {

using namespace qelTavrinObjects3;
using m_QFD::Layout;

namespace {

// Continuous thin lines of automatic colour round the range and between its columns.
void TemplateCellBorders(const qelxl::Range& r) {
    // Each edge has its own ResumeNext, so one that cannot be set does not stop the others. That
    // matters for the inside vertical line, which a single cell does not have.
    for (long edge : {qelxl::xlEdgeLeft, qelxl::xlEdgeTop, qelxl::xlEdgeBottom, qelxl::xlEdgeRight,
                      qelxl::xlInsideVertical})
        qel::ResumeNext([&] {
            qelxl::RangeBorder b = r.Borders(edge);
            b.SetLineStyle(qelxl::xlContinuous);
            b.SetWeight(qelxl::xlThin);
            b.SetColorIndex(qelxl::xlColorIndexAutomatic);
        });
}

// The font and fill colour indexes of the Completeness heading.
void CompletenessColours(const qelxl::Range& cell, const qelxl::Range& completeness) {
    // A colour index may be absent, for instance when the source has no single one; the cell then
    // keeps the colour it has.
    if (auto font = completeness.Font().ColorIndex()) cell.Font().SetColorIndex(*font);
    if (auto fill = completeness.Interior().ColorIndex()) cell.Interior().SetColorIndex(*fill);
}

std::string DataNumberFormat(const cFormat& format) {
    // Converted before the format is looked at, so the decimal places must be a number even for a
    // General column; other text throws. An unknown format gives an empty string, which makes the
    // caller leave the cell's format alone.
    const std::string places = m_Interface::FormatDec(std::stoi(format.DecimalPlaces()));
    switch (format.NumberFormat()) {
    case qelNumberGeneral:
        return "General";
    case qelNumberDecimal:
        return places;
    case qelNumberScientific:
        return places + "E+00";
    case qelNumberPercent:
        return places + "%";
    default:
        return {};
    }
}

// Refuses, before anything changes, a template that lacks the columns the
// layout reads: no left column, fewer than ten right columns, or a user
// column missing under its key.
void CheckTemplateColumns(const cQFDTemplate& t) {
    if (t.LeftDefaultColumns()->Count() < 1 || t.RightDefaultColumns()->Count() < 10)
        qel::Raise(qel::vb::SubscriptOutOfRange, "qelTavrin3.m_QFDTemplate.FormatUserQFD",
                   "The user QFD template lacks its standard What columns.");
    // FormatUserQFD finds user columns by key and not by position, so a count alone is not enough:
    // three columns keyed 1, 2 and 4 fail here at "Column 3", while the sheet is still unchanged.
    for (long j = 1; j <= t.UserColumns()->Count(); ++j)
        t.UserColumns()->Item("Column " + std::to_string(j)); // 9 when missing
}

// One formula that could not be applied. `heading` tells the formula above the column from the one
// in its data cell, since both are reported under the same column label.
struct MissingFormula {
    std::string label;
    bool heading;
    std::string error;
};

void ReportMissingFormulas(const std::vector<MissingFormula>& missing) {
    if (missing.empty()) return;
    std::string text = "These user columns were left without their formula:\n";
    for (const MissingFormula& m : missing)
        text += "\n" + m.label + (m.heading ? " (heading)" : "") + ": " + m.error;
    qel::MsgBox(text, qel::vbExclamation, "Tavrin Warning");
}

} // namespace

// Translates in two steps: the condition chooses the operator and bounds, then the validation type
// chooses the kind of rule and may override both. An integer between 1 and 10 becomes
// xlValidateWholeNumber with xlBetween, "1" and "10".
void ApplyValidationData(const cUserColumn& column, const qelxl::Range& range) {
    qelcommon::Trapped(HandOver, "m_QFDTemplate.ApplyValidationData", [&] {
        const cValidation& v = *column.Validation();
        // 0 means that no condition matched; the Add call below then falls back to xlBetween.
        long op = 0;
        std::string f1, f2;
        switch (v.Condition()) {
        case qelIsBetween:
            op = qelxl::xlBetween;
            f1 = v.MinimumOrValueorList();
            f2 = v.Maximum();
            break;
        case qelIsNotBetween:
            op = qelxl::xlNotBetween;
            f1 = v.MinimumOrValueorList();
            f2 = v.Maximum();
            break;
        case qelIsEqualTo:
            op = qelxl::xlEqual;
            f1 = v.MinimumOrValueorList();
            break;
        case qelIsNotEqualTo:
            op = qelxl::xlNotEqual;
            f1 = v.MinimumOrValueorList();
            break;
        case qelIsGreaterThan:
            op = qelxl::xlGreater;
            f1 = v.MinimumOrValueorList();
            break;
        case qelIsGreaterThanOrEqualTo:
            op = qelxl::xlGreaterEqual;
            f1 = v.MinimumOrValueorList();
            break;
        case qelIsLessThan:
            op = qelxl::xlLess;
            // The template keeps an upper limit in Maximum, but a rule with a single bound takes
            // it as its first formula, so Maximum goes into f1 here.
            f1 = v.Maximum();
            break;
        case qelIsLessThanOrEqualTo:
            op = qelxl::xlLessEqual;
            f1 = v.Maximum();
            break;
        default:
            break;
        }
        long type = qelxl::xlValidateInputOnly;
        switch (v.ValidationType()) {
        case qelValidationAnyValue:
            // The type stays xlValidateInputOnly, which accepts every entry, whatever bounds the
            // condition has filled in.
            op = qelxl::xlBetween;
            break;
        case qelValidationInteger:
            type = qelxl::xlValidateWholeNumber;
            break;
        case qelValidationDecimal:
            type = qelxl::xlValidateDecimal;
            break;
        case qelValidationList:
            type = qelxl::xlValidateList;
            op = qelxl::xlBetween;
            // Set again because the condition may have left something else here: after "less
            // than", f1 would hold Maximum instead of the list.
            f1 = v.MinimumOrValueorList();
            f2 = v.Maximum();
            break;
        default:
            break;
        }
        // The old rule has to go first, as Excel refuses to add validation to a range that already
        // has some.
        range.Validation().Delete();
        range.Validation().Add(type, qelxl::xlValidAlertStop, op == 0 ? qelxl::xlBetween : op, f1, f2);
        qelxl::Validation& rule = range.Validation().Rule();
        rule.IgnoreBlank = true;
        rule.InCellDropdown = true;
        rule.InputTitle = "";
        rule.ErrorTitle = "Tavrin Warning";
        rule.InputMessage = "";
        rule.ErrorMessage = v.ErrorMessage();
        rule.ShowInput = false;
        // When this is false, Excel accepts an entry that breaks the rule without a message, so
        // the rule then no longer stops anything.
        rule.ShowError = v.DisplayErrorMessage();
    });
}

void FormatUserQFD(const std::string& key) {
    qelcommon::Trapped(HandOver, "m_QFDTemplate.FormatUserQFD", [&] {
        // For "Template_3" the part after the first "_" is "3", and entry 3 of the catalogue is
        // used. The digit check is needed because std::stol would read "3x" as 3 and accept a
        // sign; an empty number is a type mismatch too.
        const size_t bar = key.find('_');
        const std::string number = bar == std::string::npos ? std::string() : key.substr(bar + 1);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            qel::RaiseRuntime(qel::vb::TypeMismatch);
        auto entry = UserTemplateCatalogue().Item(std::stol(number));
        if (!entry) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);

        qelXML3::XMLDocument doc;
        bool loaded = false;
        // Folder and file name are joined as they are, so FileLocation has to end with its
        // separator.
        doc.Load(entry->FileLocation() + entry->FileName(), loaded);
        if (!loaded) {
            // A file that cannot be loaded is reported and ends the method normally, without an
            // error. ExportToNew therefore carries on and fills the sheet without the template's
            // formats.
            qel::MsgBox("Error loading user QFD Template.", qel::vbExclamation, "Tavrin Warning");
            return;
        }
        cQFDTemplate t;
        doc.ReadObject(t, kTemplateSection);
        CheckTemplateColumns(t);

        // Declared outside the block so that it outlives the edit bracket: the message box comes
        // only after the changes to the sheet are closed.
        std::vector<MissingFormula> missing;
        {
            m_Interface::EditBracket bracket;
            qelxl::Worksheet& ws = detail::Sheet();
            Layout l;
            // H has to be set before `l` is asked for the Completeness, rating and user columns.
            // It is at least 1 even when the sheet reports no columns.
            l.H = std::max(1L, m_Interface::GetNumberofColumns());
            const qelxl::Range completeness = ws.Cells(Layout::kRatingHeadingRow, l.CompletenessColumn());

            const cDefaultColumn& importance = *t.LeftDefaultColumns()->Item(1L);
            // Columns are only hidden here and not shown again, which suits a freshly created
            // sheet. The label is written even to a hidden column.
            if (!importance.Visible()) ws.Columns(Layout::kImportanceColumn).SetHidden(true);
            ws.Cells(Layout::kWhatHeadingRow, Layout::kImportanceColumn).SetValue(importance.Label());
            // A list and a decimal validation each choose their own importance format; with
            // another type the sheet keeps the one it was created with. Only the decimal case
            // reads the template's decimal places.
            if (importance.Validation()->ValidationType() == qelValidationList)
                m_QFD::SetQFDImportanceNumberFormat(0, 2);
            else if (importance.Validation()->ValidationType() == qelValidationDecimal)
                m_QFD::SetQFDImportanceNumberFormat(1, std::stol(importance.Format()->DecimalPlaces()));

            for (long i = 1; i <= 10; ++i) {
                if (i == 7) continue; // the spare column stays as the template sheet has it
                const cDefaultColumn& c = *t.RightDefaultColumns()->Item(i);
                // Right column i sits i - 1 columns after the first rating column. For i = 9 that
                // is an offset of 8, its shape is "sh_WhatCompetitor2" and its label goes to the
                // What heading row; columns 1 to 6 have theirs in the rating heading row.
                const long column = l.RatingColumn(1) + i - 1;
                if (!c.Visible()) {
                    ws.Columns(column).SetHidden(true);
                    if (i >= 8) ws.Shapes().Item("sh_WhatCompetitor" + std::to_string(i - 7)).Visible = false;
                }
                ws.Cells(i <= 6 ? Layout::kRatingHeadingRow : Layout::kWhatHeadingRow, column)
                    .SetValue(c.Label());
            }

            for (long j = 1; j <= t.UserColumns()->Count(); ++j) {
                const cUserColumn& c = *t.UserColumns()->Item("Column " + std::to_string(j));
                const long column = l.UserColumn(j);
                const qelxl::Range heading = ws.Cells(Layout::kWhatHeadingRow, column);
                const qelxl::Range data = ws.Cells(Layout::kFirstWhatRow, column);

                heading.SetValue(c.Label());
                TemplateCellBorders(heading);
                heading.SetVerticalAlignment(qelxl::xlBottom);
                heading.SetHorizontalAlignment(qelxl::xlCenter);
                heading.SetOrientation(qelxl::xlUpward);
                heading.SetLocked(true);
                // The default fonts come before the size and the colours, so that these last
                // settings prevail.
                m_Interface::SetDefaultFonts(heading);
                heading.Font().SetSize(10);
                CompletenessColours(heading, completeness);

                if (std::string format = DataNumberFormat(*c.Format()); !format.empty())
                    data.SetNumberFormat(format);
                ws.Columns(column).SetHidden(!c.Visible());
                // Wrapping is turned off because Excel does not shrink the text of a wrapped cell.
                data.SetWrapText(false);
                data.SetShrinkToFit(true);
                m_Interface::SetDefaultFonts(data);
                TemplateCellBorders(data);
                // Locked cells take the colours of the Completeness heading and open ones get
                // fixed colours, so the two can be told apart. In Excel the lock itself works only
                // while the sheet is protected.
                if (c.Locked()) {
                    data.SetLocked(true);
                    CompletenessColours(data, completeness);
                } else {
                    data.SetLocked(false);
                    data.Font().SetColorIndex(1);
                    data.Interior().SetColorIndex(0);
                }

                std::string error;
                // Number columns get validation and formula columns a formula; other types get
                // neither. A formula that fails does not end the loop: its label and error are
                // kept for the final message and the remaining columns are still formatted.
                if (c.ColumnType() == qelColumnNumber)
                    ApplyValidationData(c, data);
                else if (c.ColumnType() == qelColumnFormula && !ApplyFormula(c, data, t, error))
                    missing.push_back({c.Label(), false, error});

                // The heading's label and formula are independent, and either may be empty. The
                // label goes three rows above the first What row and the formula directly below
                // it, two rows above.
                if (c.Heading()->Visible()) {
                    if (!c.Heading()->Label().empty()) {
                        const qelxl::Range label = data.Offset(-3, 0);
                        label.SetValue(c.Heading()->Label());
                        label.SetWrapText(false);
                        label.SetShrinkToFit(true);
                        TemplateCellBorders(label);
                        m_Interface::SetDefaultFonts(label);
                        CompletenessColours(label, completeness);
                        // Bold comes after SetDefaultFonts so that the default font cannot undo
                        // it.
                        label.Font().SetBold(true);
                    }
                    if (!c.Heading()->Formula().empty()) {
                        const qelxl::Range formula = data.Offset(-2, 0);
                        TemplateCellBorders(formula);
                        // On failure only the formula is missing: the cell still gets its borders,
                        // fonts and colours, and the entry is marked as a heading.
                        if (!ApplyHeadingFormula(c, formula, t, error))
                            missing.push_back({c.Label(), true, error});
                        m_Interface::SetDefaultFonts(formula);
                        CompletenessColours(formula, completeness);
                    }
                }
            }
            // Reached only when every column went through; an error skips it and leaves the block
            // through the bracket's destructor.
            bracket.finish();
        }
        ReportMissingFormulas(missing);
    });
}

} // namespace qelTavrin3::m_QFDTemplate
