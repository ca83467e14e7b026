// What the library keeps between calls. The state is the library's, not an
// object's: one set per thread, shared by every Affinity object, dialog and
// module of the library on that thread.
#pragma once

#include "common/ErrorReporting.h"

#include "qel/errorhandler.h"
#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>

namespace qelAffinity3 {

inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 10;
inline constexpr int kVersionRevision = 92;

// The sizes and gaps of the items (points), as read from the worksheet last
// given or stored by the options dialog.
struct LayoutOptions {
    double IdeaWidth = 100;
    double IdeaHeight = 50;
    double IdeaXOffset = 10;
    double IdeaYOffset = 10;
    int IdeaMaxCols = 4;
    double GroupWidth = 100;
    double GroupHeight = 50;
    double GroupXOffset = 30;
    double GroupYOffset = 10;
    double HeadingWidth = 325;
    double HeadingHeight = 36;
    friend bool operator==(const LayoutOptions&, const LayoutOptions&) = default;
};

struct LibraryState {
    qelxl::Worksheet* ExcelWorksheet = nullptr;
    qelxl::Application* ExcelInstance = nullptr;
    qel::WindowHandle ExcelHwnd = 0;
    // Holds the error-handler object (ErrHandler) and shows and logs as this
    // library does: announced errors to "Errors.txt", without the handler's report.
    qelcommon::ErrorReporter Reporter{qelcommon::AffinityStyle()};
    LayoutOptions Options;
    std::string HelpFile;
    int LiveObjects = 0; // Affinity objects of the thread
};

LibraryState& State();

// "3.10.92"
std::string VersionText();
qel::AppIdentity Identity();

// The error tail: hands the error in flight to the library's reporter under
// "qelAffinity3." + procedure ("m_Interface.AddIdeatoWorksheet"). Never throws.
void HandOver(std::string_view procedure) noexcept;

namespace m_Interface {
// Shows and logs the error the handler holds.
void HandleErrors() noexcept;
} // namespace m_Interface

} // namespace qelAffinity3
