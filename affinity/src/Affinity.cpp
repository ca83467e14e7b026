// The public class: the version check, the kind test and the lock bracket
// around one engine procedure or one dialog per command.
#include "qelAffinity3/Affinity.h"

#include "qelAffinity3/Dialogs.h"
#include "qelAffinity3/State.h"
#include "qelAffinity3/frm_AffinityItem.h"
#include "qelAffinity3/frm_MoveIdeasToGroup.h"
#include "qelAffinity3/frm_Options.h"
#include "qelAffinity3/m_Interface.h"
#include "qelAffinity3/m_Update.h"

#include "engine.h"

#include "common/EntryTrap.h"
#include "common/MExceptionHandler.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <cstdint>
#include <optional>

namespace qelAffinity3 {

namespace {

using detail::CurrentSheet;
using detail::Has;

// The version check, which may rebuild the sheet, then the kind of the sheet
// the command works on.
long Begin() {
    // Keep this order: a rebuild puts a new sheet into State().ExcelWorksheet, so the kind is read
    // from there afterwards. For the same reason the commands ask for CurrentSheet() only once
    // Begin has returned; a reference taken earlier could name the replaced sheet.
    m_Update::CheckForOlderVerion();
    return m_Interface::GetWorksheetType(State().ExcelWorksheet);
}

// Commands open to both kinds leave silently on False. That covers kind 0, a sheet without a
// usable stamp, as well as the other worksheet kinds.
bool Diagram(long kind) {
    return kind == qelAffin || kind == qelMorph;
}

// The item shapes unlocked for a command and locked again on every way out.
class ShapesUnlocked {
public:
    // The pointer is kept, so the sheet locked at the end is the one unlocked here even if the
    // current worksheet changes in between.
    explicit ShapesUnlocked(qelxl::Worksheet* ws) : ws_(ws) { m_Interface::UnlockShapes(ws_); }
    ~ShapesUnlocked() { m_Interface::LockShapes(ws_); }
    // A copy would lock the shapes when it went out of scope, while the command was still drawing.
    ShapesUnlocked(const ShapesUnlocked&) = delete;
    ShapesUnlocked& operator=(const ShapesUnlocked&) = delete;

private:
    qelxl::Worksheet* ws_;
};

AFFormatting Record(const std::string& name, long style, double size, long alignment, long fontColor,
                    long backColor) {
    // The fields are filled by position, and their order differs from the parameters: size comes
    // before style, and alignment goes last. Record("Arial", 2, 10, 1, 255, 0) gives FontSize 10,
    // FontStyle 2, FontColor 255, BackColor 0, TextAlignment 1.
    return {name, size, style, fontColor, backColor, alignment};
}

void OpenForAdd(long itemType, const char* caption) {
    frm_AffinityItem& form = frm_AffinityItem::Load();
    form.OpenForAdd(itemType, caption);
    form.Form_Resize();
    ShowModal(form);
}

// The look is read from the shape before the dialog shows, and the shape is not touched here
// afterwards, so the user may delete the item in the dialog.
void OpenForModify(long itemType, const char* caption, const qelxl::Shape& shape,
                   const frm_AffinityItem::Modify& extra) {
    frm_AffinityItem& form = frm_AffinityItem::Load();
    form.OpenForModify(itemType, caption, ReadItemLook(shape), extra);
    form.Form_Resize();
    ShowModal(form);
}

// An outline of 0 becomes the active mark, the active mark becomes 0; any
// other outline stays.
void Toggle(qelxl::Shape& shape) {
    // The two tests must stay one if/else chain: the first branch turns 0 into 255, which a
    // separate second test would turn straight back to 0. Two calls in a row therefore cancel out.
    if (shape.Line.ForeColor.RGB == kBlack)
        detail::SetMark(shape, true);
    else if (shape.Line.ForeColor.RGB == kRed)
        detail::SetMark(shape, false);
}

// ModifyIdea marks the item it opens, and ActiveIdea on an ungrouped
// solution opens ModifyIdea: inside ModifyIdea, ActiveIdea opens nothing, so
// that the dialog opens once.
thread_local int g_modifying = 0;

// A count rather than a flag, so that a nested ModifyIdea (1, 2, back to 1) does not end the outer
// one's protection. The destructor also counts down when an error leaves ModifyIdea.
class Modifying {
public:
    Modifying() { ++g_modifying; }
    ~Modifying() { --g_modifying; }
    Modifying(const Modifying&) = delete;
    Modifying& operator=(const Modifying&) = delete;
};

} // namespace

Affinity::Affinity() {
    using qelcommon::MExceptionHandler::Naming;
    LibraryState& s = State();
    qelcommon::MExceptionHandler::InstallExceptionFilter(Naming::Program);
    try {
        // A new error-handler object with every object; without one there is no object.
        s.Reporter.SetupErrorHandling(Identity());
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the filter is
        // taken out here. The object is not yet counted in LiveObjects either.
        qelcommon::MExceptionHandler::RemoveExceptionFilter();
        throw;
    }
    // The window may already be known from another object's SetExcelInstance; the reporter, just
    // set up anew, is given it again.
    s.Reporter.OwnerWindow(s.ExcelHwnd);
    s.HelpFile = Identity().Folder + "/Tavrin.chm";
    ++s.LiveObjects;
}

Affinity::~Affinity() {
    LibraryState& s = State();
    // Done for every object, before the count is tested, because every constructor installed the
    // filter once. With two objects alive the first destructor takes the count from 2 to 1 and
    // stops below; the second reaches 0 and clears the shared state.
    qel::ResumeNext([] { qelcommon::MExceptionHandler::RemoveExceptionFilter(); });
    // The state is shared: the thread's last object takes it away.
    if (--s.LiveObjects > 0) return;
    s.ExcelWorksheet = nullptr;
    s.ExcelInstance = nullptr;
    qel::ResumeNext([&] { s.Reporter.SetupErrorHandling(nullptr, {}); });
    qel::ResumeNext([] { UnloadDialogs(); });
}

int Affinity::LiveObjects() {
    return State().LiveObjects;
}

void Affinity::AddIdea(const std::optional<std::string>& IdeaDescription, const std::string& FontName,
                       long FontStyle, double FontSize, long TextAlignment, long FontColor, long BackColor) {
    const long kind = Begin();
    if (!Diagram(kind)) return;
    // On a chart a new solution needs a segment to go into. An affinity diagram has its grid for
    // ungrouped ideas, so it is not tested.
    if (kind == qelMorph && m_Interface::GetNumberofGroups(CurrentSheet()) == 0) {
        qel::MsgBox("Please create an Atttribute first before adding an Alternative.",
                    qel::vbOKOnly | qel::vbExclamation, "Add Alternative Error");
        return;
    }
    // Declared at function level so that the shapes stay unlocked while the dialog is open, not
    // just until the end of the if. On a chart it stays empty and nothing is unlocked here.
    std::optional<ShapesUnlocked> bracket;
    if (kind == qelAffin) bracket.emplace(&CurrentSheet());
    // What counts is whether a text was given, not whether it is empty: an empty string still goes
    // to the engine. The formatting arguments are used in this branch only; the dialog starts from
    // the defaults of its kind.
    if (IdeaDescription)
        m_Interface::AddIdeatoWorksheet(
            CurrentSheet(), *IdeaDescription,
            Record(FontName, FontStyle, FontSize, TextAlignment, FontColor, BackColor), false);
    else if (kind == qelAffin)
        OpenForAdd(AFIdea, "Add Idea");
    else
        OpenForAdd(AFSolution, "Add Solution");
}

void Affinity::AddGroup(const std::optional<std::string>& GroupDescription, const std::string& FontName,
                        long FontStyle, double FontSize, long TextAlignment, long FontColor, long BackColor) {
    const long kind = Begin();
    if (!Diagram(kind)) return;
    std::optional<ShapesUnlocked> bracket;
    if (kind == qelAffin) bracket.emplace(&CurrentSheet());
    // As in AddIdea, a given text bypasses the dialog, and without one the formatting arguments
    // are not used.
    if (GroupDescription)
        m_Interface::AddGrouptoWorksheet(
            CurrentSheet(), *GroupDescription,
            Record(FontName, FontStyle, FontSize, TextAlignment, FontColor, BackColor));
    else if (kind == qelAffin)
        OpenForAdd(AFGroup, "Add Group");
    else
        OpenForAdd(AFsegment, "Add Segment");
}

void Affinity::ProblemStatement(const std::optional<std::string>& ProbStatement, const std::string& FontName,
                                long FontStyle, double FontSize, long TextAlignment, long FontColor,
                                long BackColor) {
    if (!Diagram(Begin())) return;
    qelxl::Worksheet& ws = CurrentSheet();
    if (m_Interface::ProblemStatementExists(ws)) {
        // A given text does not replace the one there: the dialog opens on it.
        OpenForModify(AFProblemStatement, "Modify Problem Statement", *detail::Exactly(ws, "Heading"), {});
    } else if (ProbStatement) {
        m_Interface::AddProblemStatementtoWorksheet(
            ws, *ProbStatement, Record(FontName, FontStyle, FontSize, TextAlignment, FontColor, BackColor));
    } else {
        OpenForAdd(AFProblemStatement, "Add Problem Statement");
    }
}

void Affinity::DeleteSelectedIdeas() {
    if (Begin() != qelAffin) return;
    ShapesUnlocked bracket(&CurrentSheet());
    m_Interface::DeleteSelectedIdeasonWorksheet(CurrentSheet());
}

void Affinity::ExpandAllGroups() {
    if (!Diagram(Begin())) return;
    ShapesUnlocked bracket(&CurrentSheet());
    // Declared after the bracket and so destroyed before it: the shapes are locked again once this
    // object is gone.
    detail::ScreenOff screen(State().ExcelInstance);
    m_Interface::ExpandAllGroupsOnWorksheet(CurrentSheet());
}

void Affinity::CollapseAllGroups() {
    if (!Diagram(Begin())) return;
    ShapesUnlocked bracket(&CurrentSheet());
    detail::ScreenOff screen(State().ExcelInstance);
    m_Interface::CollapseAllGroupsOnWorksheet(CurrentSheet());
}

void Affinity::CopySelectedIdeas() {
    if (Begin() != qelAffin) return;
    ShapesUnlocked bracket(&CurrentSheet());
    detail::ScreenOff screen(State().ExcelInstance);
    m_Interface::CopySelectedIdeasonWorksheet(CurrentSheet());
}

void Affinity::SetWorksheet(qelxl::Worksheet* obj) {
    State().ExcelWorksheet = obj;
    // The engine takes its sizes from the options in memory, so they must be reloaded with each
    // change of sheet; otherwise the new sheet would be laid out with the previous one's sizes.
    // The state is shared, so this holds for the thread's other objects too.
    m_Interface::GetIdeaOptions(obj);
    m_Interface::GetGroupOptions(obj);
    m_Interface::GetHeadingOptions(obj);
}

void Affinity::SetExcelInstance(qelxl::Application* obj, qel::WindowHandle xlwindow) {
    State().ExcelInstance = obj;
    State().ExcelHwnd = xlwindow;
    State().Reporter.OwnerWindow(xlwindow);
}

void Affinity::ModifyIdea(const std::string& ID, const std::optional<std::string>& IdeaDescription,
                          const std::string&, long, double, long, long, long) {
    Modifying once;
    const long kind = Begin();
    if (!Diagram(kind)) return;
    // Read after Begin on purpose: if a rebuild has left the workbook unsaved, saved is False and
    // the flag is not set back at the end.
    qelxl::Workbook& book = CurrentSheet().Parent();
    const bool saved = book.Saved();
    bool edited = true;
    {
        // The inner block ends the bracket before the saved flag is restored, so that locking the
        // shapes cannot mark the workbook as changed afterwards.
        std::optional<ShapesUnlocked> bracket;
        if (kind == qelAffin) bracket.emplace(&CurrentSheet());
        qelxl::Shape& shape = CurrentSheet().Shapes().Item(ID);
        // An item that was not marked gets back the outline it had; a marked
        // one is left unmarked.
        const bool wasMarked = shape.Line.ForeColor.RGB == kRed;
        // Weight and colour are copied before ActiveIdea changes them. A black outline of weight 1
        // shows as red, weight 5, during the edit and then returns to 0 and 1.
        const float weight = shape.Line.Weight;
        const long colour = shape.Line.ForeColor.RGB;
        if (!IdeaDescription) {
            // An inactive item shows the active mark while it is edited.
            ActiveIdea(ID);
            // Taken after the mark is set, so that the mark itself does not count as an edit.
            const std::uint64_t marked = book.Revision();
            frm_AffinityItem::Modify extra;
            extra.fontDefault = kBlack;
            extra.itemID = ID;
            if (kind == qelAffin) {
                extra.backDefault = kIdeaBack;
                OpenForModify(AFIdea, "Modify Idea", shape, extra);
            } else if (!Has(ID, "#") && Has(ID, "G")) {
                // G_2 comes here; G_2#1 fails the first test and I_1_3 the second, so both are
                // handled as solutions below.
                extra.backDefault = kSegmentBack;
                // Apply recolours the segment's frame from the picker: it
                // starts on the frame's own colour.
                if (const qelxl::Shape* frame = CurrentSheet().Shapes().Find(detail::FrameNameOf(ID)))
                    extra.frameColor = frame->Fill.ForeColor.RGB;
                OpenForModify(AFsegment, "Modify Segment", shape, extra);
            } else {
                // A solution, in a segment or not yet.
                extra.backDefault = kSolutionBack;
                OpenForModify(AFSolution, "Modify Solution", shape, extra);
            }
            // On an affinity diagram an unmarked idea counts as edited only if the revision moved
            // while the dialog was open. One that was marked loses its mark for good, which is a
            // real change; on a chart the edit is always assumed.
            edited = kind != qelAffin || wasMarked || book.Revision() != marked;
        }
        // Looked up again by name, because the dialog can delete the item and the earlier
        // reference would then be stale.
        qelxl::Shape* after = CurrentSheet().Shapes().Find(ID);
        if (after && !wasMarked) {
            after->Line.ForeColor.SetRGB(colour);
            after->Line.Weight = weight;
        } else {
            // Reached for an item that was marked before and for one that is gone; DeactiveIdea
            // ignores the latter.
            m_Interface::DeactiveIdea(CurrentSheet(), ID);
        }
    }
    // The mark the idea showed while its dialog was open is no change of the
    // person's: closed without an edit, the workbook is as it was.
    if (saved && !edited) book.SetSaved(true);
}

void Affinity::ActiveIdea(const std::string& ID) {
    // On a chart a solution inside a segment, such as G_1#2, matches no branch and nothing
    // happens.
    const long kind = Begin();
    if (kind == qelAffin) {
        Toggle(CurrentSheet().Shapes().Item(ID));
    } else if (kind == qelMorph && !Has(ID, "#") && Has(ID, "G_")) {
        // The segment becomes the only active one: new solutions go there.
        const long segments = m_Interface::GetNumberofGroups(CurrentSheet());
        // The chosen segment is cleared along with the others, so the Toggle below finds it black
        // and marks it. With G_2 already active, ActiveIdea("G_2") therefore leaves it active
        // instead of switching it off.
        for (long n = 1; n <= segments; ++n)
            if (qelxl::Shape* segment = CurrentSheet().Shapes().Find(detail::GroupName(n)))
                detail::SetMark(*segment, false);
        Toggle(CurrentSheet().Shapes().Item(ID));
    } else if (kind == qelMorph && Has(ID, "I") && g_modifying == 0) {
        ModifyIdea(ID);
    }
}

void Affinity::MoveIdeasToGroup(const std::optional<long>& GroupNumber) {
    if (Begin() != qelAffin) return;
    ShapesUnlocked bracket(&CurrentSheet());
    if (GroupNumber) {
        m_Interface::MoveIdeasonWorksheet(CurrentSheet(), qel::CheckedInt(static_cast<double>(*GroupNumber)));
        // The target's title loses its mark once the ideas have moved.
        m_Interface::DeactiveGroup(CurrentSheet(), "G_" + std::to_string(*GroupNumber));
    } else if (m_Interface::GetNumberofGroups(CurrentSheet()) > 0) {
        // The dialog moves the ideas itself, so it must run inside the bracket. Without any group
        // there is nothing to choose and the command ends silently.
        ShowModal(frm_MoveIdeasToGroup::Load());
    }
}

void Affinity::ExpandGroup(short GroupNumber) {
    if (!Diagram(Begin())) return;
    ShapesUnlocked bracket(&CurrentSheet());
    m_Interface::ExpandGroupOnWorksheet(CurrentSheet(), GroupNumber);
}

void Affinity::CollapseGroup(short GroupNumber) {
    if (!Diagram(Begin())) return;
    ShapesUnlocked bracket(&CurrentSheet());
    m_Interface::CollapseGroupOnWorksheet(CurrentSheet(), GroupNumber);
}

void Affinity::ModifyGroup(const std::string& ID, const std::optional<std::string>& GroupDescription,
                           const std::string&, long, double, long, long FontColor, long) {
    qelcommon::Trapped(HandOver, "Affinity.ModifyGroup", [&] {
        // This return leaves only the lambda. The bracket also lives in there, so on an error the
        // shapes are locked again before the error is handed over.
        if (Begin() != qelAffin) return;
        qelxl::Worksheet& ws = CurrentSheet();
        ShapesUnlocked bracket(&ws);
        qelxl::Shape& shape = ws.Shapes().Item(ID);
        m_Interface::ActiveGroup(ws, ID);
        if (!GroupDescription) {
            frm_AffinityItem::Modify extra;
            extra.fontDefault = FontColor;
            extra.backDefault = kWhite;
            extra.itemID = ID;
            // Applying the dialog colours the frame from its picker, so the picker has to start on
            // the present colour. For G_3 the frame is F_3.
            extra.frameColor = ws.Shapes().Item(detail::FrameNameOf(ID)).Fill.ForeColor.RGB;
            OpenForModify(AFGroup, "Modify Group", shape, extra);
        }
        // Also runs after the dialog has deleted the group; a missing shape is ignored.
        m_Interface::DeactiveGroup(ws, ID);
    });
}

std::string Affinity::Version() {
    return VersionText();
}

void Affinity::ActivateAllUngroupedIdeas() {
    // ActiveIdea toggles, so on an affinity diagram a black idea becomes marked and one already
    // marked goes back to black. The loop runs over a snapshot, not over the live shape
    // collection.
    for (qelxl::Shape* s : detail::Snapshot(CurrentSheet()))
        if (Has(s->Name(), "I")) ActiveIdea(s->Name());
}

void Affinity::Options() {
    // Called for the version check alone: the kind is not tested here, and Form_Initialize picks
    // the tabs to suit it. The rebuild has to come before the bracket and the dialog, which work
    // on the resulting sheet.
    Begin();
    ShapesUnlocked bracket(State().ExcelWorksheet);
    frm_Options& form = frm_Options::Load();
    form.Form_Initialize();
    ShowModal(form);
}

} // namespace qelAffinity3
