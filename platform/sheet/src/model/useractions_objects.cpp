// The user's entry path for drawing objects: selecting, clicking and
// right-clicking shapes and charts, placing them and editing a shape's text,
// under the sheet's protection of drawing objects.
#include "qel/sheet/useractions.h"

#include "engine.h"
#include "model.h"

#include "qel/msgbox.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <string>
#include <string_view>

namespace qelxl {

using namespace detail;

// Shapes are searched before charts, so a shape hides a chart of the same name. A locked object on
// a protected sheet is refused without a message and the earlier selection stays.
bool UserActions::SelectObject(std::string_view name) {
    Worksheet& ws = app_->ActiveSheet();
    Shape* shape = ws.Shapes().Find(name);
    ChartObject* chart = shape ? nullptr : ws.ChartObjects().Find(name);
    if (!shape && !chart) return false;
    if (ws.ProtectDrawingObjects() && (shape ? shape->Locked : chart->Locked)) return false;
    ws.Store().selectedObject = shape ? shape->Name() : chart->Name;
    return true;
}

// True only when a macro was started. A chart, or a shape without a macro, is passed to
// SelectObject and still gives false, whether or not it could be selected.
bool UserActions::Click(std::string_view name) {
    Worksheet& ws = app_->ActiveSheet();
    Shape* shape = ws.Shapes().Find(name);
    if (!shape || shape->OnAction->empty()) {
        SelectObject(name);
        return false;
    }
    if (!app_->HasMacro(shape->OnAction.get(), &ws.Parent())) {
        Tell("The macro '" + shape->OnAction.get() + "' cannot be found.", qel::vbExclamation);
        return false;
    }
    app_->RunOnAction(ws, *shape);
    return true;
}

// Only the upper left cell of the first area counts as the clicked cell. A click inside the
// selection keeps it; with an object selected or another sheet active, the cell is always selected
// anew.
bool UserActions::RightClick(const Range& cell) {
    Worksheet& ws = cell.Parent();
    const Area& a = cell.AreaList().front();
    bool inside = ws.Store().selectedObject.empty() && &app_->ActiveSheet() == &ws;
    if (inside) {
        inside = false;
        for (const Area& s : ws.Store().selection)
            inside = inside || Holds(s, a.row1, a.col1);
    }
    // A merged cell is selected whole.
    if (!inside) Range(ws, ws.Objects().Formats.MergeArea(a.row1, a.col1)).Select();
    // The selection is read again here, so the handler gets the whole selected range and not just
    // the clicked cell.
    return !app_->FireSheetBeforeRightClick(ws, Range(ws, ws.Store().selection));
}

bool UserActions::RightClickObject(std::string_view name) {
    Worksheet& ws = app_->ActiveSheet();
    Shape* shape = ws.Shapes().Find(name);
    ChartObject* chart = shape ? nullptr : ws.ChartObjects().Find(name);
    if (!shape && !chart) return false;
    // Locked objects of a protected sheet are offered their context menu too:
    // the handler finds the object as the selection.
    ws.Store().selectedObject = shape ? shape->Name() : chart->Name;
    double left = shape ? shape->Left : chart->Left, top = shape ? shape->Top : chart->Top;
    // The event takes a range, so an object is reported by the cell under its upper left corner.
    long row = LineAt(ws, true, top), col = LineAt(ws, false, left);
    return !app_->FireSheetBeforeRightClick(ws, ws.Cells(row, col));
}

bool UserActions::PlaceObject(std::string_view name, double left, double top, double width, double height) {
    Worksheet& ws = app_->ActiveSheet();
    Shape* shape = ws.Shapes().Find(name);
    ChartObject* chart = shape ? nullptr : ws.ChartObjects().Find(name);
    if (!shape && !chart) return false;
    // The same test as in SelectObject, but here the user is told why nothing moved.
    if (ws.ProtectDrawingObjects() && (shape ? shape->Locked : chart->Locked)) {
        Tell(kProtectedText, qel::vbExclamation);
        return false;
    }
    if (shape) {
        // A shape keeps its place in floats and a chart in doubles, so a shape's numbers may come
        // back slightly rounded.
        shape->Left = static_cast<float>(left), shape->Top = static_cast<float>(top);
        shape->Width = static_cast<float>(width), shape->Height = static_cast<float>(height);
    } else {
        chart->Left = left, chart->Top = top;
        chart->Width = width, chart->Height = height;
        // The chart inside is scaled to the same size as its frame.
        chart->Chart().Scale(width, height);
    }
    return true;
}

bool UserActions::BeginObjectText(std::string_view name) {
    Worksheet& ws = app_->ActiveSheet();
    Shape* shape = ws.Shapes().Find(name);
    if (!shape) return false;
    // Either lock is enough to refuse the text. Charts are not looked up, so a chart's name gives
    // false without a message.
    if (ws.ProtectDrawingObjects() && (shape->Locked || shape->LockText)) {
        Tell(kProtectedText, qel::vbExclamation);
        return false;
    }
    return true;
}

bool UserActions::EditObjectText(std::string_view name, std::string_view text) {
    // Checks the protection again at the moment of writing. Its true also means that the shape
    // exists, which is why the second Find is used without a null test.
    if (!BeginObjectText(name)) return false;
    Worksheet& ws = app_->ActiveSheet();
    Shape* shape = ws.Shapes().Find(name);
    shape->TextFrame.SetText(text);
    return true;
}

} // namespace qelxl
