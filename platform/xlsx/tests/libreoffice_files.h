// The environment of the checks against LibreOffice (libreoffice_test.cpp and
// the test files beside it): every workbook they compare is built and saved
// first, then one LibreOffice process (and openpyxl) reads them all.
#pragma once

#include "lo_check.h"

#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lotest {

// A workbook a test file of its own adds: built in a workbook of its own,
// saved as NAME.xlsx beside the others and read with them. With `pngSheet`
// LibreOffice prints that sheet as NAME-libreoffice-1.png, ... for a person
// to look at.
struct AddedBook {
    std::function<void(qelxl::Workbook&)> build;
    bool openpyxl = true;
    std::string pngSheet;
};
// For a namespace-scope initialiser of the test file, before the tests run;
// returns true.
bool AddBook(const std::string& name, AddedBook book);

// For a test file whose workbooks need more than a save (edits of our own
// and LibreOffice's on one file): it saves them in DIR before the programs
// read, and returns the jobs they do there. For a namespace-scope
// initialiser, as AddBook; returns true.
using SavedJobs = std::function<std::vector<xlsxtest::ReadJob>(const std::string& dir)>;
bool AddJobs(SavedJobs save);

// A workbook kept open for the comparisons, and where it was saved.
struct Saved {
    std::unique_ptr<qelxl::Application> app = std::make_unique<qelxl::Application>();
    qelxl::Workbook* book = nullptr;
    std::string path;
};

class Files : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override { saved.clear(); }

    // What the programs read in the workbook saved as NAME.xlsx, and that workbook.
    static const xlsxtest::Readings& Of(const std::string& name) { return readings.at(saved.at(name).path); }
    static qelxl::Workbook& Book(const std::string& name) { return *saved.at(name).book; }
    static const std::string& Path(const std::string& name) { return saved.at(name).path; }
    // A file another program wrote, as read before our open and save, and after.
    static const xlsxtest::Readings& Original(const std::string& file) { return readings.at(originals.at(file)); }
    static const xlsxtest::Readings& Through(const std::string& file) {
        return readings.at(saved.at("through-" + file).path);
    }

    static inline std::map<std::string, Saved> saved;
    static inline std::map<std::string, xlsxtest::Readings> readings;
    static inline std::map<std::string, std::string> originals;
    // A workbook of ours LibreOffice saved again.
    static inline std::string resaved;

private:
    static std::string CopyToBuild(const std::string& from, const std::string& to);
    std::string dir;
};

} // namespace lotest
