// FMEA worksheets built through the row engine as a user builds them: a new
// sheet from FMEA.NewWorksheet grown by one insertion to 1,000, 5,000 and
// 9,899 rows, items in runs of one to four equal texts, ratings varied. On
// each it times, per row, appending 100 rows, deleting 100 and inserting 100
// in the middle (automatic colouring off, so the commands are timed alone),
// grouping and ungrouping the whole sheet, and one colouring pass in modes 1
// and 3: the median of five rounds. The largest sheet reaches 9,999 rows
// with its appended rows.
#include "qelFMEA/FMEA.h"
#include "qelFMEA/State.h"
#include "qelFMEA/Template.h"
#include "qelFMEA/m_Interface.h"

#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include "qelbench/session.h"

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
using qelbench::Median;
using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Session : qelbench::Session<FMEA> {
    Session()
        : qelbench::Session<FMEA>(
              RegisterTemplates, [] {}, "3.10.395") {}
    qelxl::Worksheet& Sheet() { return *State().ExcelWorksheet; }
    void SelectRows(long first, long last) {
        user->Select(Sheet().Range(Sheet().Cells(first, 3), Sheet().Cells(last, 3)));
    }
};

// A sheet of `rows` FMEA rows: one insertion, then items in runs of one to
// four equal texts in the four descriptive columns and varied ratings.
qelxl::Worksheet& Build(Session& s, long rows) {
    s.entry->NewWorksheet();
    qelxl::Worksheet& ws = s.Sheet();
    s.user->ActivateSheet(ws);
    s.SelectRows(13, 13 + rows - 2);
    s.entry->InsertRow();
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
    s.app.Calculate(); // the RPN of the new ratings, before anything is timed
    return ws;
}

struct Figure {
    double perRowUs;
    double commandSeconds;
};

constexpr int kRepeats = 5;

// The timed commands, each a function of its own, so that a profiler can
// count the instructions of each apart (run --instructions).
#define QEL_TIMED __attribute__((noinline))
QEL_TIMED void AppendRows(FMEA& f) {
    f.InsertRow();
}
QEL_TIMED void DeleteRows(FMEA& f) {
    f.DeleteRow();
}
QEL_TIMED void InsertRows(FMEA& f) {
    f.InsertRow();
}
QEL_TIMED void Group(FMEA& f) {
    f.GroupFMEA();
}
QEL_TIMED void Ungroup(FMEA& f) {
    f.UnGroupFMEA();
}
QEL_TIMED void ColourMode1(FMEA& f) {
    f.AddRPNColor();
}
QEL_TIMED void ColourMode3(FMEA& f) {
    f.AddRPNColor();
}

std::map<std::string, Figure> Measure(long rows) {
    Session s;
    qelxl::Worksheet& ws = Build(s, rows);
    FMEA& f = *s.entry;
    std::map<std::string, std::vector<double>> times;
    auto take = [&](const char* name, void (*command)(FMEA&)) {
        times[name].push_back(Seconds([&] { command(f); }));
    };
    const long n = m_Interface::GetNumberofRows(ws), middle = 12 + n / 2;
    // Each round leaves the sheet at its size: the appended rows go again, untimed.
    for (int round = 0; round < kRepeats; ++round) {
        s.SelectRows(n + 12, n + 111);
        take("append 100 rows", AppendRows);
        s.boxes.Answer(qel::vbYes);
        s.SelectRows(middle, middle + 99);
        take("delete 100 rows", DeleteRows);
        s.SelectRows(middle, middle + 99);
        take("insert 100 rows", InsertRows);
        s.boxes.Answer(qel::vbYes);
        s.SelectRows(n + 12, n + 111);
        f.DeleteRow();
        take("group", Group);
        take("ungroup", Ungroup);
        m_Interface::SetRPNColorMode(ws, 1);
        take("colour, mode 1", ColourMode1);
        m_Interface::SetRPNColorMode(ws, 3);
        take("colour, mode 3", ColourMode3);
    }
    if (m_Interface::GetNumberofRows(ws) != n || s.boxes.Count() != 2 * kRepeats)
        std::fprintf(stderr, "unexpected: %ld rows, %zu boxes\n", m_Interface::GetNumberofRows(ws),
                     s.boxes.Count());
    std::map<std::string, Figure> out;
    for (const auto& [name, t] : times) {
        const double perRows = name.find("100") != std::string::npos ? 100.0 : static_cast<double>(n);
        const double median = Median(t);
        out[name] = {median / perRows * 1e6, median};
    }
    return out;
}

} // namespace

// Without arguments: the three sizes and the table. With sizes: those sizes
// only, one line per operation (for the instruction counts of run --instructions).
int main(int argc, char** argv) {
    std::vector<long> sizes = {1000, 5000, 9899};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes.push_back(std::stol(argv[i]));
        for (long rows : sizes)
            for (const auto& [name, figure] : Measure(rows))
                std::printf("%ld rows, %s: %.2f us per row\n", rows, name.c_str(), figure.perRowUs);
        return 0;
    }
    std::vector<std::map<std::string, Figure>> results;
    for (long rows : sizes)
        results.push_back(Measure(rows));
    std::printf("time per row (us, median)  1,000 rows  5,000 rows  9,899 rows  largest/1,000  command at "
                "9,899 (s)\n");
    for (const auto& [name, figure] : results.front()) {
        const Figure& largest = results.back().at(name);
        std::printf("%-24s %12.2f %11.2f %11.2f %14.2f %21.3f\n", name.c_str(), figure.perRowUs,
                    results[1].at(name).perRowUs, largest.perRowUs, largest.perRowUs / figure.perRowUs,
                    largest.commandSeconds);
    }
    return 0;
}
