// What the benchmarks of the method worksheets share: the spreadsheet a user
// works in, with the add-in workbook and the library's entry object, and the
// timing helpers.
#pragma once

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qelbench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F> double Timed(F&& f) {
    const auto t0 = Clock::now();
    f();
    return Ms(Clock::now() - t0);
}

// One workbook of one sheet; the add-in workbook made from the templates
// `templates` registers, the library's services entered by `services`, then
// `Entry` (Tavrin, FMEA) given the application and the first sheet. Message
// boxes are scripted: nothing waits for a person.
template <class Entry> struct Session {
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
    std::unique_ptr<Entry> entry;
    std::unique_ptr<qelxl::UserActions> user;
    qel::msgbox::Script boxes;

    Session(const std::function<void(qel::addinbook::TemplateRegistry&)>& templates,
            const std::function<void()>& services, const std::string& version) {
        app.SetSheetsInNewWorkbook(1);
        book = &app.Workbooks().Add();
        qel::addinbook::TemplateRegistry registry;
        templates(registry);
        addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, registry, version);
        services();
        entry = std::make_unique<Entry>();
        entry->SetExcelInstance(&app, 0);
        entry->SetExcelWorksheet(&book->Worksheets().Item(1L));
        user = std::make_unique<qelxl::UserActions>(app);
    }
};

} // namespace qelbench
