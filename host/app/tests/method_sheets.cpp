/*
 * Holds the table of worksheet kinds the method tests run over, and the steps they share to make
 * such a sheet, list its names, and delete it and bring it back. A test looks up a kind, and Make
 * turns it into a sheet that becomes the active one; DeleteAndUndo then works on whichever sheet
 * is active.
 */
#include "method_sheets.h"

#include "qelTavrin3/WorksheetType.h"

#include <stdexcept>

namespace windowtest {

const std::vector<MethodKind>& MethodKinds() {
    using enum qelTavrin3::WorksheetType;
    // Each kind has either a dialog or a command, the other being nullptr, and Make branches on
    // that. Type 0 marks the sheet without a worksheet type.
    static const std::vector<MethodKind> kinds = {
        {"QFD", "QFD", nullptr, "House", qelQFD},
        {"Pugh", "Pugh", nullptr, "Concepts", qelPugh},
        {"TOPSIS", "TOPSIS", nullptr, "Ranking", qelTOPSIS},
        {"QelMatrix", "QEL", nullptr, "Scores", qelQELMatrix},
        {"Importance", "AHP (Importance)", nullptr, "Weights", qelAHP},
        {"FMEA", nullptr, "FMEA.NewWorksheet", "FMEA", qelFMEAWS},
        {"Affinity", "Affinity", nullptr, "Ideas", qelAffin},
        {"TRIZSession", "TRIZ Session", nullptr, "Session", qelTRIZSession},
        {"OmbrelModel", nullptr, "Ombrel.NewModelSheet", "Ombrel Model", 0},
    };
    return kinds;
}

const MethodKind& MethodKindNamed(std::string_view name) {
    for (const MethodKind& k : MethodKinds())
        if (k.name == name) return k;
    throw std::logic_error("no method kind " + std::string(name));
}

std::vector<std::string> OwnNames(qelxl::Worksheet& ws) {
    std::vector<std::string> names;
    for (long i = 1; i <= ws.Names().Count(); ++i) {
        const qelxl::Name& n = ws.Names().Item(i);
        const std::string full = n.GetName();
        // Without a '!', rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
        names.push_back(full.substr(full.rfind('!') + 1) + " " + n.RefersTo() + (n.Visible() ? "" : " hidden"));
    }
    return names;
}

qelxl::Worksheet& MethodSheetTest::Make(const MethodKind& kind) {
    if (kind.dialog) return NewMethodSheet(kind.dialog, kind.sheet, 2, 2);
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(window->RunCommand(kind.command));
    EXPECT_EQ(Active().GetName(), kind.sheet);
    return Active();
}

qelxl::Worksheet& MethodSheetTest::DeleteAndUndo() {
    const std::string name = Active().GetName();
    EXPECT_TRUE(window->RunCommand("Edit.DeleteSheet"));
    EXPECT_EQ(book->Worksheets().Find(name), nullptr) << "the delete was not made";
    EXPECT_TRUE(window->RunCommand("Edit.Undo")) << "the delete cannot be undone";
    // Looked up afresh by name, since references taken before the delete may no longer hold.
    qelxl::Worksheet* back = book->Worksheets().Find(name);
    if (!back) ADD_FAILURE() << "the undo did not bring " << name << " back";
    return back ? *back : Active();
}

} // namespace windowtest
