// The one public class of qelAffinity3, the add-in's entry to affinity
// diagrams (kind 8) and morphological charts (kind 9).
//
// Calling order: create; SetExcelInstance; SetWorksheet (again for another
// sheet); then the commands. Each command first runs the version check
// (which may rebuild an older diagram and never stops the command), then acts
// only on the kinds it serves and otherwise does nothing, silently. A member
// given a description acts at once; without one it opens the item dialog, in
// which the user types the text and chooses the look, and the dialog draws.
//
// The state (application, window, worksheet, error handler, layout options)
// belongs to the library, one set per thread, shared by every object; it is
// cleared when the thread's last object is released. Errors of the engine are
// reported where they arise; an error of a member itself (an ID that names no
// shape, a screen switch without an application) reaches the caller as a
// qel::Error, and the item shapes are locked again on the way out.
#pragma once

#include "qelAffinity3/Types.h"

#include "qel/errorhandler.h"
#include "qel/sheet/sheet.h"

#include <optional>
#include <string>

namespace qelAffinity3 {

class Affinity {
public:
    Affinity();
    ~Affinity();
    Affinity(const Affinity&) = delete;
    Affinity& operator=(const Affinity&) = delete;

    void AddIdea(const std::optional<std::string>& IdeaDescription = std::nullopt,
                 const std::string& FontName = "Arial", long FontStyle = Regular, double FontSize = 10,
                 long TextAlignment = AFLeft, long FontColor = kBlack, long BackColor = kIdeaBack);
    void AddGroup(const std::optional<std::string>& GroupDescription = std::nullopt,
                  const std::string& FontName = "Arial", long FontStyle = Regular, double FontSize = 10,
                  long TextAlignment = AFCenter, long FontColor = kBlack, long BackColor = kGroupBack);
    void ProblemStatement(const std::optional<std::string>& ProbStatement = std::nullopt,
                          const std::string& FontName = "Arial", long FontStyle = Regular,
                          double FontSize = 12, long TextAlignment = AFLeft, long FontColor = kBlack,
                          long BackColor = kHeadingBack);
    void DeleteSelectedIdeas();
    void ExpandAllGroups();
    void CollapseAllGroups();
    void CopySelectedIdeas();
    void SetWorksheet(qelxl::Worksheet* obj);
    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle xlwindow);
    void ModifyIdea(const std::string& ID, const std::optional<std::string>& IdeaDescription = std::nullopt,
                    const std::string& FontName = "Arial", long FontStyle = Regular, double FontSize = 10,
                    long TextAlignment = AFLeft, long FontColor = kBlack, long BackColor = kIdeaBack);
    // Toggles an item's active mark (on a chart: makes a segment the only active one).
    void ActiveIdea(const std::string& ID);
    void MoveIdeasToGroup(const std::optional<long>& GroupNumber = std::nullopt);
    void ExpandGroup(short GroupNumber);
    void CollapseGroup(short GroupNumber);
    void ModifyGroup(const std::string& ID, const std::optional<std::string>& GroupDescription = std::nullopt,
                     const std::string& FontName = "Arial", long FontStyle = Regular, double FontSize = 10,
                     long TextAlignment = AFLeft, long FontColor = kBlack, long BackColor = kGroupBack);
    std::string Version();
    // Toggles the mark of every ungrouped idea.
    void ActivateAllUngroupedIdeas();
    ToolMode_Enum ToolMode() const { return toolMode_; }
    void ToolMode(ToolMode_Enum value) { toolMode_ = value; }
    void Options();

    // The thread's live objects.
    static int LiveObjects();

private:
    ToolMode_Enum toolMode_ = static_cast<ToolMode_Enum>(0);
};

} // namespace qelAffinity3
