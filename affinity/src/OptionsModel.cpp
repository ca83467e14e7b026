/*
 * Carries the layout options between the library's memory, where they are numbers, and the form's
 * fields, where they are text. ReadOptions fills the fields, ValidateOptions checks them, and
 * StoreOptions writes them to the sheet and redraws the diagram. StoreOptions makes no range check
 * itself, so ValidateOptions has to come first.
 */
#include "qelAffinity3/OptionsModel.h"

#include "qelAffinity3/State.h"
#include "qelAffinity3/m_Interface.h"

#include "engine.h"

#include "qel/variant.h"

namespace qelAffinity3 {

void ReadOptions(qelxl::Worksheet* ws, OptionsModel& m) {
    // These three calls refresh the shared options from the sheet and must run before the fields
    // are copied below. With a null sheet they load the defaults.
    m_Interface::GetIdeaOptions(ws);
    m_Interface::GetGroupOptions(ws);
    m_Interface::GetHeadingOptions(ws);
    const LayoutOptions& o = State().Options;
    m.IdeaHeight = qel::NumberToString(o.IdeaHeight);
    m.IdeaWidth = qel::NumberToString(o.IdeaWidth);
    m.IdeaXOffset = qel::NumberToString(o.IdeaXOffset);
    m.IdeaYOffset = qel::NumberToString(o.IdeaYOffset);
    m.IdeaColumns = std::to_string(o.IdeaMaxCols);
    m.GroupHeight = qel::NumberToString(o.GroupHeight);
    m.GroupWidth = qel::NumberToString(o.GroupWidth);
    m.GroupXOffset = qel::NumberToString(o.GroupXOffset);
    m.GroupYOffset = qel::NumberToString(o.GroupYOffset);
    m.HeadingHeight = qel::NumberToString(o.HeadingHeight);
    m.HeadingWidth = qel::NumberToString(o.HeadingWidth);
}

// Returns the first refusal in table order, with the field and the message to show, or nothing
// when all values pass. Text that is no number raises a type mismatch from CInt instead of giving
// a refusal.
std::optional<OptionsRefusal> ValidateOptions(OptionsModel& m) {
    struct Rule {
        std::string* text;
        const char* field;
        const char* message;
    };
    const Rule sizes[] = {
        {&m.GroupHeight, "tb_GroupHeight", "Group Height must be between 10 and 1000."},
        {&m.GroupXOffset, "tb_GroupXOffset", "Group X Offset must be between 10 and 1000."},
        {&m.GroupYOffset, "tb_GroupYOffset", "Group Y Offset must be between 10 and 1000."},
        {&m.IdeaXOffset, "tb_IdeaXOffset", "Idea X Offset must be between 10 and 1000."},
        {&m.IdeaYOffset, "tb_IdeaYOffset", "Idea Y Offset must be between 10 and 1000."},
        {&m.IdeaHeight, "tb_IdeaHeight", "Idea Height must be between 10 and 1000."},
        {&m.IdeaWidth, "tb_IdeaWidth", "Idea Width must be between 10 and 1000."},
        {&m.HeadingHeight, "tb_HeadingHeight", "Problem Statement Height must be between 10 and 1000."},
        {&m.HeadingWidth, "tb_HeadingWidth", "Problem Statement Width must be between 10 and 1000."},
    };
    for (const Rule& r : sizes) {
        // The check works on the rounded whole number: 9.4 becomes 9 and is refused.
        const int value = detail::CInt(*r.text);
        if (value < 10 || value > 1000) return OptionsRefusal{r.field, r.message};
    }
    int columns = detail::CInt(m.IdeaColumns);
    // Too low a count is corrected in the model rather than refused, so "0" or "-3" turns into "1"
    // and the field can show it. The refusal below is therefore reached only by counts above 20.
    if (columns <= 1) {
        m.IdeaColumns = "1";
        columns = 1;
    }
    if (columns > 20)
        return OptionsRefusal{"tb_IdeaColumns", "Number of Idea Columns must be between 1 and 20."};
    return std::nullopt;
}

// Sizes and gaps keep their fractions through CDbl, while the column count is rounded by CInt.
void StoreOptions(qelxl::Worksheet& ws, const OptionsModel& m) {
    auto number = [](const std::string& text) { return qel::CDbl(text); };
    m_Interface::SetIdeaOptions(ws, number(m.IdeaWidth), number(m.IdeaHeight), number(m.IdeaXOffset),
                                number(m.IdeaYOffset), detail::CInt(m.IdeaColumns));
    m_Interface::SetGroupOptions(ws, number(m.GroupWidth), number(m.GroupHeight), number(m.GroupXOffset),
                                 number(m.GroupYOffset));
    m_Interface::SetHeadingOptions(ws, number(m.HeadingWidth), number(m.HeadingHeight));
    // Comes last because it resizes and reorders the shapes from the options in memory, which the
    // three calls above have just set.
    m_Interface::ApplyOptions(ws);
}

} // namespace qelAffinity3
