// What the layout options dialog holds, without Qt, and the pair that moves
// it between the worksheet and the dialog: the stored options read into the
// fields, and the fields checked, stored and applied.
#pragma once

#include "qel/sheet/sheet.h"

#include <optional>
#include <string>
#include <vector>

namespace qelAffinity3 {

struct OptionsModel {
    // The text boxes, as typed.
    std::string IdeaHeight, IdeaWidth, IdeaXOffset, IdeaYOffset, IdeaColumns;
    std::string GroupHeight, GroupWidth, GroupXOffset, GroupYOffset;
    std::string HeadingHeight, HeadingWidth;
    bool ApplyEnabled = false;
    std::vector<std::string> Tabs; // captions, in order
    std::string Page;              // the page shown: "pb_Ideas", "pb_Groups", "pb_ProblemStatement"
    bool ColumnsFrameShown = true;
    long HelpContextID = 0;
    friend bool operator==(const OptionsModel&, const OptionsModel&) = default;
};

// A field Apply refuses: its control's name and the message.
struct OptionsRefusal {
    std::string field;
    std::string message;
    friend bool operator==(const OptionsRefusal&, const OptionsRefusal&) = default;
};

// Reads the worksheet's options into memory (defaults for missing names) and
// shows them in the fields, in their shortest decimal form.
void ReadOptions(qelxl::Worksheet* ws, OptionsModel& m);
// Checks the fields in the dialog's order, each as a whole number: the first
// out of range is refused. A column count of 1 or less becomes "1". A field
// that is no number raises 13.
std::optional<OptionsRefusal> ValidateOptions(OptionsModel& m);
// Stores the fields as the worksheet's options and re-lays the diagram.
void StoreOptions(qelxl::Worksheet& ws, const OptionsModel& m);

} // namespace qelAffinity3
