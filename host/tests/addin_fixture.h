// What the add-in's tests share: a fresh application with the user's workbook
// "Book1", the add-in started with the stand-in templates and objects (a
// recording Tavrin or the landed one), every box scripted, settings and logs
// in a folder of the test's own.
#pragma once

#include "support/test_home.h"

#include "qelWorkbench/Addin.h"
#include "qelWorkbench/Fakes.h"

#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hosttest {

using enum qelTavrin3::WorksheetType;

enum class TavrinKind { Recording, Landed };

class AddinFixture {
public:
    explicit AddinFixture(TavrinKind tavrin = TavrinKind::Recording, bool splash = false);
    ~AddinFixture();
    AddinFixture(const AddinFixture&) = delete;
    AddinFixture& operator=(const AddinFixture&) = delete;

    // A sheet of Book1 named `name` whose qelWorksheetType holds `kind` (no
    // name for qelNone), with one row and one column counted.
    qelxl::Worksheet& Sheet(long kind, const std::string& name);
    // Makes `sheet` the active one as the user does (a tab clicked).
    void Activate(qelxl::Worksheet& sheet);

    // The stand-ins' log entries of one object ("FMEA.").
    std::vector<std::string> Log(const std::string& prefix) const;
    // The procedure of the last error handed over, empty when none.
    std::string LastProcedure() const;

    TestHome home;
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    qelxl::UserActions user{app};
    std::unique_ptr<qel::msgbox::Script> boxes;
    std::unique_ptr<qelWorkbench::Addin> addin;
};

// The entry with `id` of the add-in's catalogue; fails the test when missing.
const qelWorkbench::CommandEntry& Entry(const qelWorkbench::Addin& addin, const std::string& id);

} // namespace hosttest
