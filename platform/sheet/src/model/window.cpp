/*
 * Holds a window's view settings and the list of command bars. The setters check their argument
 * before they write. Split, freeze, gridlines and headings are counted values that share one sink,
 * while the zoom is a plain number whose setter has to call KeepForUndo itself.
 */
#include "qel/sheet/window.h"

#include "engine.h"
#include "values/values.h"

#include "qel/error.h"
#include "qel/sheet/editrecord.h"

#include <cctype>

namespace qelxl {

Window::Window() {
    for (Counted<bool>* shown : {&DisplayGridlines, &DisplayHeadings, &freeze_})
        shown->Bind(&sink_);
    splitRow_.Bind(&sink_);
    splitColumn_.Bind(&sink_);
}

void Window::KeepForUndo() {
    // The outer function takes the present values and the inner one puts them back, keeping the
    // state it replaces first.
    KeepPart(this, [this] {
        return [this, rows = splitRow_.get(), columns = splitColumn_.get(), freeze = freeze_.get(),
                gridlines = DisplayGridlines.get(), headings = DisplayHeadings.get(), zoom = zoom_] {
            // The zoom counts no write: kept here whatever else changes.
            KeepForUndo();
            zoom_ = zoom;
            splitRow_ = rows;
            splitColumn_ = columns;
            freeze_ = freeze;
            DisplayGridlines = gridlines;
            DisplayHeadings = headings;
        };
    });
}

void Window::SetZoom(double percent) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(percent >= 10 && percent <= 400))
        qel::Raise(1004, "Window", "Unable to set the Zoom property of the Window class");
    if (percent == zoom_) return;
    // Must come before the assignment, or the new zoom would be kept as the old one.
    KeepForUndo();
    zoom_ = percent;
}

void Window::SetSplitRow(long rows) {
    if (rows < 0) qel::Raise(1004, "Window", "Unable to set the SplitRow property of the Window class");
    splitRow_ = rows;
}

void Window::SetSplitColumn(long columns) {
    if (columns < 0) qel::Raise(1004, "Window", "Unable to set the SplitColumn property of the Window class");
    splitColumn_ = columns;
}

CommandBar* CommandBars::Find(std::string_view name) {
    for (auto& b : bars_)
        if (detail::EqualsNoCase(b->Name, name)) return b.get();
    return nullptr;
}

CommandBar& CommandBars::Item(std::string_view name) {
    CommandBar* b = Find(name);
    if (!b) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    return *b;
}

CommandBar& CommandBars::Add(std::string_view name) {
    // Names are unique without regard to case, since Find compares them that way.
    if (name.empty() || Find(name)) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    // Each bar is allocated on its own, so references handed out earlier stay valid when the list
    // grows.
    bars_.push_back(std::make_unique<CommandBar>());
    bars_.back()->Name = std::string(name);
    return *bars_.back();
}

} // namespace qelxl
