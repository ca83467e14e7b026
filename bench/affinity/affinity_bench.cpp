// An affinity diagram of 20 groups grown through the class to 100 and then
// 300 ideas (half of them in the groups, half in the grid), and the time of
// the commands a workshop repeats: one AddIdea, CollapseAllGroups,
// ExpandAllGroups, and DeleteSelectedIdeas of ten active ideas (five grouped,
// five not). Each time is the median of five runs; the bound is 100 ms a
// command at 300 ideas and no more than ten times the time at 100 ideas.
#include "qelAffinity3/Affinity.h"
#include "qelAffinity3/State.h"
#include "qelAffinity3/Templates.h"
#include "qelAffinity3/m_Interface.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheet.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qelAffinity3;
using Clock = std::chrono::steady_clock;

constexpr int kGroups = 20;
constexpr int kRuns = 5;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Time(const std::function<void()>& f) {
    const Clock::time_point start = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Session {
    qelxl::Application app;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
    std::unique_ptr<Affinity> affinity;
    qelxl::Worksheet* ws = nullptr;
    int ideas = 0;

    Session() {
        app.SetSheetsInNewWorkbook(1);
        app.Workbooks().Add();
        qel::addinbook::TemplateRegistry registry;
        RegisterTemplates(registry);
        addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, registry, "3.10.395");
        affinity = std::make_unique<Affinity>();
        affinity->SetExcelInstance(&app, 0);
        ws = m_Interface::CopyTemplate("Workshop", "template_Affinity", false, false);
        affinity->SetWorksheet(ws);
        affinity->ProblemStatement(std::string("Why do customers cancel?"));
        for (int g = 1; g <= kGroups; ++g)
            affinity->AddGroup("Group " + std::to_string(g));
    }

    // Grows the diagram to `total` ideas: the first half of the new ones into
    // the groups in turn, the rest into the grid.
    void GrowTo(int total) {
        const int adding = total - ideas;
        for (int i = 0; i < adding; ++i) {
            affinity->AddIdea("Idea " + std::to_string(++ideas));
            if (i < adding / 2) {
                affinity->ActiveIdea(LastIdea());
                affinity->MoveIdeasToGroup(i % kGroups + 1);
            }
        }
    }

    std::string LastIdea() const {
        std::string last;
        for (qelxl::Shape* s : ws->Shapes().InZOrder())
            if (s->Name().starts_with("I_")) last = s->Name();
        return last;
    }

    // Five grouped and five ungrouped ideas marked active.
    void MarkTen() {
        int grouped = 0, loose = 0;
        for (qelxl::Shape* s : ws->Shapes().InZOrder()) {
            const std::string& n = s->Name();
            if (n.find('#') != std::string::npos && grouped < 5 && n.ends_with("#1")) {
                m_Interface::ActiveIdea(*ws, n);
                ++grouped;
            } else if (n.starts_with("I_") && loose < 5) {
                m_Interface::ActiveIdea(*ws, n);
                ++loose;
            }
        }
    }
};

struct Row {
    const char* command;
    double at100, at300;
};

} // namespace

int main() {
    qel::msgbox::Script boxes; // every question answered with its default, Yes
    Session s;
    std::vector<Row> rows = {{"AddIdea", 0, 0},
                             {"CollapseAllGroups", 0, 0},
                             {"ExpandAllGroups", 0, 0},
                             {"DeleteSelectedIdeas (10)", 0, 0}};
    for (int size : {100, 300}) {
        s.GrowTo(size);
        std::vector<double> add, collapse, expand, erase;
        for (int run = 0; run < kRuns; ++run) {
            add.push_back(Time([&] { s.affinity->AddIdea(std::string("one more")); }));
            s.ideas += 1;
            expand.push_back(Time([&] { s.affinity->ExpandAllGroups(); }));
            collapse.push_back(Time([&] { s.affinity->CollapseAllGroups(); }));
            s.MarkTen();
            erase.push_back(Time([&] { s.affinity->DeleteSelectedIdeas(); }));
            s.ideas -= 10;
            s.GrowTo(size); // back to the size measured
        }
        const double medians[] = {Median(add), Median(collapse), Median(expand), Median(erase)};
        for (std::size_t i = 0; i < rows.size(); ++i)
            (size == 100 ? rows[i].at100 : rows[i].at300) = medians[i];
    }
    bool ok = true;
    std::printf("%-26s %12s %12s %8s\n", "command", "100 ideas ms", "300 ideas ms", "ratio");
    for (const Row& r : rows) {
        const double ratio = r.at300 / std::max(r.at100, 1e-3);
        const bool within = r.at300 < 100 && ratio <= 10;
        ok = ok && within;
        std::printf("%-26s %12.2f %12.2f %8.1f %s\n", r.command, r.at100, r.at300, ratio,
                    within ? "" : "over the bound");
    }
    long errors = 0;
    for (const qel::msgbox::Record& r : boxes.Shown())
        if (r.request.title == "Exception") ++errors;
    std::printf("shapes at the end: %ld; errors reported: %ld\n", s.ws->Shapes().Count(), errors);
    ok = ok && errors == 0;
    return ok ? 0 : 1;
}
