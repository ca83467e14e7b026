// The application's window state (zoom, split, frozen panes) and its command
// bars, looked up by name.
#pragma once

#include "qel/sheet/counted.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qelxl {

// A sheet's view. What the file keeps of it besides the zoom and the scroll
// position (the panes, gridlines and headings) counts its writes in
// Revision, and a sheet's view keeps those in the open edit record before
// the first (editrecord.h); the zoom and the scroll position are no change
// of the workbook.
class Window : public WriteKeeper {
public:
    Window();
    Window(const Window& o) : Window() { *this = o; }
    Window& operator=(const Window&) = default;

    double Zoom() const { return zoom_; }
    void SetZoom(double percent); // 10 to 400, else 1004
    long SplitRow() const { return splitRow_; }
    void SetSplitRow(long rows);
    long SplitColumn() const { return splitColumn_; }
    void SetSplitColumn(long columns);
    // Freezing keeps the split; without one there is nothing to freeze at.
    bool FreezePanes() const { return freeze_; }
    void SetFreezePanes(bool freeze) { freeze_ = freeze; }
    long ScrollRow = 1;
    long ScrollColumn = 1;
    Counted<bool> DisplayGridlines{true};
    Counted<bool> DisplayHeadings{true};
    // Grows with every write that changes the panes, gridlines or headings.
    std::uint64_t Revision() const { return sink_.Writes(); }
    // A sheet's own view (not a copy) keeps itself.
    void KeepWrites() { sink_.KeptBy(this); }
    void KeepForUndo() override;

private:
    double zoom_ = 100;
    Counted<long> splitRow_, splitColumn_;
    Counted<bool> freeze_{false};
    WriteSink sink_;
};

struct CommandBar {
    std::string Name;
    bool Visible = false;
    bool Enabled = true;
};

class CommandBars {
public:
    // Lookup by name without regard to case; 5 (invalid procedure call) when
    // missing.
    CommandBar& Item(std::string_view name);
    CommandBar& operator()(std::string_view name) { return Item(name); }
    CommandBar* Find(std::string_view name);
    // A taken name fails with 5.
    CommandBar& Add(std::string_view name);
    long Count() const { return static_cast<long>(bars_.size()); }

private:
    std::vector<std::unique_ptr<CommandBar>> bars_;
};

} // namespace qelxl
