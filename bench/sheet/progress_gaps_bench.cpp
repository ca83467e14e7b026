// The longest stretch a long edit goes without a word to its progress (a
// step or a stage), where the window would stand still: the paste of a column
// of ROWS formulas, its Undo and its Redo, as the window makes them (the
// edit's writes recorded for Undo, the calculation step after).
//   progress_gaps_bench [ROWS]      (default 1,000,000)
// With QEL_GAPS_ALL set in the environment, every silence over 50 ms is
// listed with where it fell.
#include "qel/progress.h"
#include "qel/sheet/editrecord.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Notes the time between words, and the stage the longest fell in.
struct Gaps : qel::Progress {
    Clock::time_point start = Clock::now(), last = start;
    std::string stage = "(before the first stage)";
    double longest = 0;
    std::string where;
    long steps = 0;

    void Note(const std::string& at) {
        const Clock::time_point now = Clock::now();
        const double g = Seconds(now - last);
        if (g > longest) longest = g, where = at;
        if (std::getenv("QEL_GAPS_ALL") && g > 0.05) std::printf("   %.3f s %s\n", g, at.c_str());
        last = now;
    }
    void Stage(const std::string& what, long) override {
        Note("before \"" + what + "\" (in " + stage + ")");
        stage = "\"" + what + "\"";
    }
    bool Step(long done) override {
        ++steps;
        Note("in " + stage + " at " + std::to_string(done));
        return true;
    }
    void StillGoing() override { Note("in " + stage + ", going on"); }
};

template <class F> void Run(const char* what, qelxl::Workbook& book, F&& edit) {
    Gaps gaps;
    book.SetCalculationProgress(&gaps);
    edit();
    gaps.Note("after the last word (in " + gaps.stage + ")");
    book.SetCalculationProgress(nullptr);
    std::printf("%-6s %8.3f s  %7ld steps  longest silence %.3f s %s\n", what, Seconds(Clock::now() - gaps.start),
                gaps.steps, gaps.longest, gaps.where.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    qelxl::Application app;
    app.SetSheetsInNewWorkbook(1);
    qelxl::Workbook& book = app.GetWorkbooks().Add();
    qelxl::Worksheet& ws = book.GetWorksheets().Item(1);
    const std::string last = std::to_string(rows);
    {
        qelxl::Grid numbers(static_cast<size_t>(rows), std::vector<qelxl::Variant>(1));
        for (size_t r = 0; r < numbers.size(); ++r) numbers[r][0] = static_cast<double>(r);
        ws.Range("A1:A" + last).SetValues(numbers);
    }
    ws.Range("B1:B" + last).SetFormula("=A1+1");
    book.Calculate();

    qelxl::UserActions user(app);
    qelxl::EditRecord pasted;
    pasted.SetLimit(10 * rows);
    Run("paste", book, [&] {
        qelxl::Recorded on(&pasted);
        user.Paste(ws.Range("B1:B" + last), ws.Range("D1"));
    });
    qelxl::EditRecord undone;
    undone.SetLimit(10 * rows);
    Run("undo", book, [&] {
        {
            qelxl::Recorded on(&undone);
            pasted.Undo();
        }
        app.CalculateStep();
    });
    qelxl::EditRecord redone;
    redone.SetLimit(10 * rows);
    Run("redo", book, [&] {
        {
            qelxl::Recorded on(&redone);
            undone.Undo();
        }
        app.CalculateStep();
    });
    std::printf("D%s = %s\n", last.c_str(), qel::CStr(ws.Range("D" + last).Value()).c_str());
    return 0;
}
