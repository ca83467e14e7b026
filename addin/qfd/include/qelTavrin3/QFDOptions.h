// The display options of a QFD worksheet, without a window: which optional
// What columns and How rows show, the How-versus-How block, the How texts'
// orientation, whole-number or decimal ratings, automatic numbering. The
// options dialog holds one of these as the values of its controls; the
// worksheet is the only store.
#pragma once

#include "qelTavrin3/QFDLayout.h"

#include "qel/sheet/sheet.h"

#include <array>
#include <string>
#include <vector>

namespace qelTavrin3::m_QFD {

// A user-defined column the list offers: its heading and which of the five
// it is (n: column H + 20 + n).
struct UserColumn {
    std::string heading;
    long n = 0;
    bool shown = false;
    friend bool operator==(const UserColumn&, const UserColumn&) = default;
};

struct Options {
    bool autoNumber = true;
    bool howvsHowMatrix = true;
    std::array<bool, 10> whats{}; // the What view boxes, top to bottom
    std::array<bool, 11> hows{};  // the How view boxes, top to bottom
    bool decimal = false;
    int decPlaces = 2; // the chosen entry of the places list, -1 for none
    bool howTextHorizontal = false;
    std::vector<UserColumn> userColumns; // the headed ones, left to right
    friend bool operator==(const Options&, const Options&) = default;
};

// The captions of the What view boxes as the worksheet heads their columns:
// Importance, the six rating columns, the three competitor columns.
std::array<std::string, 10> WhatCaptions(qelxl::Worksheet& ws, const Layout& l);

// What `ws` shows. The places are those the worksheet stores (2 when they lie
// outside 0 to 6), whatever its ratings are.
Options ReadOptions(qelxl::Worksheet& ws, const Layout& l);

// Writes the options to `ws` inside its caller's edit bracket: columns, rows
// and their shapes shown or hidden, the user columns the options list (the
// others stay as they are), numbering, the rating format (the places stored
// only for decimals), the How texts turned and the roof drawn again. Errors
// go to the caller.
void ApplyOptions(qelxl::Worksheet& ws, const Layout& l, const Options& options);

} // namespace qelTavrin3::m_QFD
