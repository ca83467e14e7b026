// FMEA worksheets built through the row engine as a user builds them: a new
// sheet from FMEA.NewWorksheet grown by one insertion to 1,000, 5,000 and
// 9,899 rows, items in runs of one to four equal texts, ratings varied. On
// each it times, per row, appending 100 rows, deleting 100 and inserting 100
// in the middle (automatic colouring off, so the commands are timed alone),
// grouping and ungrouping the whole sheet, and one colouring pass in modes 1
// and 3. The largest sheet reaches 9,999 rows with its appended rows.
#include "qelFMEA/FMEA.h"
#include "qelFMEA/State.h"
#include "qelFMEA/Template.h"
#include "qelFMEA/m_Interface.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qelFMEA;
using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Session {
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
    std::unique_ptr<FMEA> fmea;
    std::unique_ptr<qelxl::UserActions> user;
    qel::msgbox::Script boxes;

    Session() {
        app.SetSheetsInNewWorkbook(1);
        book = &app.Workbooks().Add();
        qel::addinbook::TemplateRegistry registry;
        RegisterTemplates(registry);
        addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, registry, "3.10.395");
        fmea = std::make_unique<FMEA>();
        fmea->SetExcelInstance(&app, 0);
        fmea->SetExcelWorksheet(&book->Worksheets().Item(1L));
        user = std::make_unique<qelxl::UserActions>(app);
    }
    qelxl::Worksheet& Sheet() { return *State().ExcelWorksheet; }
    void SelectRows(long first, long last) {
        user->Select(Sheet().Range(Sheet().Cells(first, 3), Sheet().Cells(last, 3)));
    }
};

// A sheet of `rows` FMEA rows: one insertion, then items in runs of one to
// four equal texts in the four descriptive columns and varied ratings.
qelxl::Worksheet& Build(Session& s, long rows) {
    s.fmea->NewWorksheet();
    qelxl::Worksheet& ws = s.Sheet();
    s.user->ActivateSheet(ws);
    s.SelectRows(13, 13 + rows - 2);
    s.fmea->InsertRow();
    unsigned seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (long c = 3; c <= 6; ++c) {
        qelxl::Grid items(static_cast<size_t>(rows), std::vector<qel::Variant>(1));
        long r = 0, run = 0;
        while (r < rows) {
            long length = 1 + static_cast<long>(next() % 4);
            for (long k = 0; k < length && r < rows; ++k, ++r)
                items[static_cast<size_t>(r)][0] = "item " + std::to_string(c) + "-" + std::to_string(run);
            ++run;
        }
        ws.Range(ws.Cells(12, c), ws.Cells(11 + rows, c)).SetValues(items);
    }
    for (long c : {7L, 11L, 13L, 20L, 21L, 22L}) {
        qelxl::Grid ratings(static_cast<size_t>(rows), std::vector<qel::Variant>(1));
        for (auto& row : ratings)
            row[0] = static_cast<double>(1 + next() % 10);
        ws.Range(ws.Cells(12, c), ws.Cells(11 + rows, c)).SetValues(ratings);
    }
    return ws;
}

struct Figure {
    double perRowUs;
    double commandSeconds;
};

std::map<std::string, Figure> Measure(long rows) {
    Session s;
    qelxl::Worksheet& ws = Build(s, rows);
    std::map<std::string, Figure> out;
    auto take = [&](const char* name, long perRows, const std::function<void()>& f) {
        double t = Seconds(f);
        out[name] = {t / static_cast<double>(perRows) * 1e6, t};
    };
    long n = m_Interface::GetNumberofRows(ws);
    s.SelectRows(n + 12, n + 111);
    take("append 100 rows", 100, [&] { s.fmea->InsertRow(); });
    n = m_Interface::GetNumberofRows(ws);
    const long middle = 12 + n / 2;
    s.boxes.Answer(qel::vbYes);
    s.SelectRows(middle, middle + 99);
    take("delete 100 rows", 100, [&] { s.fmea->DeleteRow(); });
    s.SelectRows(middle, middle + 99);
    take("insert 100 rows", 100, [&] { s.fmea->InsertRow(); });
    n = m_Interface::GetNumberofRows(ws);
    take("group", n, [&] { s.fmea->GroupFMEA(); });
    take("ungroup", n, [&] { s.fmea->UnGroupFMEA(); });
    m_Interface::SetRPNColorMode(ws, 1);
    take("colour, mode 1", n, [&] { s.fmea->AddRPNColor(); });
    m_Interface::SetRPNColorMode(ws, 3);
    take("colour, mode 3", n, [&] { s.fmea->AddRPNColor(); });
    if (m_Interface::GetNumberofRows(ws) != n || s.boxes.Count() != 1)
        std::fprintf(stderr, "unexpected: %ld rows, %zu boxes\n", m_Interface::GetNumberofRows(ws),
                     s.boxes.Count());
    return out;
}

} // namespace

int main() {
    const long sizes[] = {1000, 5000, 9899};
    std::vector<std::map<std::string, Figure>> results;
    for (long rows : sizes)
        results.push_back(Measure(rows));
    std::printf("time per row (us)          1,000 rows  5,000 rows  9,899 rows  largest/1,000  command at "
                "9,899 (s)\n");
    for (const auto& [name, figure] : results.front()) {
        const Figure& largest = results.back().at(name);
        std::printf("%-24s %12.2f %11.2f %11.2f %14.2f %21.3f\n", name.c_str(), figure.perRowUs,
                    results[1].at(name).perRowUs, largest.perRowUs, largest.perRowUs / figure.perRowUs,
                    largest.commandSeconds);
    }
    return 0;
}
