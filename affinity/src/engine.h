// What the engine's procedures share: the name tests and numbers of item
// names, the protection bracket, item shapes and the frame colour.
#pragma once

#include "qelAffinity3/State.h"
#include "qelAffinity3/Types.h"

#include "qel/sheet/shapes.h"
#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>
#include <vector>

namespace qelAffinity3::detail {

// Case-sensitive substring test, as every recognition of items is.
inline bool Has(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}
inline bool IsGroupTitle(std::string_view name) {
    return Has(name, "G") && !Has(name, "#");
}
// A frame, a group title or an idea: what the commands lock and unlock.
inline bool IsItem(std::string_view name) {
    return Has(name, "F") || Has(name, "G") || Has(name, "I");
}

// The number a text begins with, blanks skipped; 0 when it begins with none.
double Val(std::string_view text);
// The text converted to a 16-bit integer (halves to even): 13 when it is no
// number, 6 beyond 16 bits.
int CInt(std::string_view text);
// The number after the first "_" of a name ("G_12" gives 12); 13 when there is none.
int NumberAfterUnderscore(std::string_view name);

std::string GroupName(long n);
std::string FrameName(long n);
// The name of a group or segment title's frame: F_12 for G_12, the number
// being all of the title's name after its first "_".
std::string FrameNameOf(const std::string& titleID);
std::string GroupedIdeaName(long n, long m);
std::string IdeaName(long row, long col);

// The worksheet the library works on; error 91 while there is none.
qelxl::Worksheet& CurrentSheet();

// The shapes in drawing order when a walk begins: walks rename, add and
// delete shapes, and handle the shapes that were there at the start.
std::vector<qelxl::Shape*> Snapshot(qelxl::Worksheet& ws);
// The shape with exactly this name (names compare case-sensitively here), or nullptr.
qelxl::Shape* Exactly(qelxl::Worksheet& ws, std::string_view name);

// The left edge of column C, where the diagram starts.
double ColumnC(qelxl::Worksheet& ws);

void Unprotect(qelxl::Worksheet& ws);
// Password alone: drawing objects, contents and scenarios, not for the user interface only.
void Protect(qelxl::Worksheet& ws);

// Unprotects for a scope and protects again on every way out.
class Unprotected {
public:
    explicit Unprotected(qelxl::Worksheet& ws) : ws_(ws) { Unprotect(ws); }
    ~Unprotected();
    Unprotected(const Unprotected&) = delete;
    Unprotected& operator=(const Unprotected&) = delete;

private:
    qelxl::Worksheet& ws_;
};

// Screen updating off for a scope, on again afterwards (also events on, where asked).
class ScreenOff {
public:
    explicit ScreenOff(qelxl::Application* app, bool eventsOnAfter = false);
    ~ScreenOff();
    ScreenOff(const ScreenOff&) = delete;
    ScreenOff& operator=(const ScreenOff&) = delete;

private:
    qelxl::Application* app_;
    bool events_;
};

// A new item shape: a text box on an affinity diagram, a rounded rectangle on
// a morphological chart.
qelxl::Shape& NewItemShape(qelxl::Worksheet& ws, bool morph, double left, double top, double width,
                           double height);
// The click macro of every item: "<CodeName>.RedirectButton".
std::string ClickMacro(qelxl::Worksheet& ws);

void SetMark(qelxl::Shape& shape, bool active);
inline bool IsActive(const qelxl::Shape& shape) {
    return shape.Line.ForeColor.RGB == kRed;
}

// The colour the item dialog's frame picker holds; white while it is not loaded.
long FrameColor();

// Points are single precision: sums are formed in double and rounded when stored.
inline float Pt(double value) {
    return static_cast<float>(value);
}

} // namespace qelAffinity3::detail
