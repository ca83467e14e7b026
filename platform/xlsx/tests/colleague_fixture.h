// What the tests of a colleague's workbook share: the workbook, made by
// LibreOffice or by openpyxl (make_colleague_books.py), opened, one value
// typed into an empty cell, and saved; the fixture of the tests that run on
// both files; the lines of a part of the saved package.
#pragma once

#include "kept_fixture.h"
#include "packageview.h"

#include "qel/sheet/useractions.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace colleague {

using namespace qelxl;
using keptfixture::Data;
using keptfixture::Has;
namespace xl = qel::xlsx;
namespace canon = xlsxtest::canon;

// The cell typed into: empty, inside the sheet's used area, in a row that
// holds other cells.
constexpr const char* kTypedSheet = "Data";
constexpr const char* kTypedCell = "B11";

// A fixture opened, typed into, saved; both packages as the tests compare
// them.
struct Typed {
    explicit Typed(const std::string& file, const std::function<void(Workbook&)>& edit = {}) {
        app.SetDisplayAlerts(false);
        original = Data(file);
        book = &xl::openWorkbook(app, original, &opened);
        UserActions(app).Type(book->Worksheets().Item(kTypedSheet).Range(kTypedCell), "42");
        if (edit) edit(*book);
        // Each suite runs in a process of its own, side by side: one file each.
        std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        std::replace(suite.begin(), suite.end(), '/', '-');
        path = keptfixture::KeptFile("colleague-" + suite + "-" + file);
        before = std::time(nullptr);
        xl::saveWorkbook(*book, path, &saved);
    }
    Application app;
    Workbook* book = nullptr;
    xl::OpenReport opened;
    xl::SaveReport saved;
    std::string original, path;
    std::time_t before = 0;
};

// Each test runs on both files (colleague_test.cpp instantiates it).
class Colleague : public ::testing::TestWithParam<const char*> {};

// The lines of one part, by the name that says how it is reached.
inline const std::vector<std::string>& PartLines(const xlsxtest::PackageView& v, const std::string& logical) {
    static const std::vector<std::string> none;
    auto it = v.Parts().find(logical);
    return it == v.Parts().end() ? none : it->second.lines;
}

} // namespace colleague
