#include "sample.h"

#include <string>
#include <utility>
#include <vector>

namespace afftest {

namespace {

using Groups = std::vector<std::pair<const char*, std::vector<const char*>>>;

void Draw(qelAffinity3::Affinity& a, const char* problem, const Groups& groups, bool chart) {
    a.ProblemStatement(std::string(problem));
    // A chart in the looks its dialog gives segments and solutions.
    for (const auto& group : groups)
        if (chart)
            a.AddGroup(std::string(group.first), "Arial", qelAffinity3::Bold, 10, qelAffinity3::AFCenter, 0,
                       qelAffinity3::kSegmentBack);
        else
            a.AddGroup(std::string(group.first));
    // Before any segment is active a new solution stays in no segment.
    // (it is drawn active; given a description, ModifyIdea only clears the mark)
    auto solution = [&](const char* text) {
        a.AddIdea(std::string(text), "Arial", qelAffinity3::Regular, 10, qelAffinity3::AFLeft, 0,
                  qelAffinity3::kSolutionBack);
    };
    if (chart) {
        solution("Solar panel");
        a.ModifyIdea("I_1_1", std::string("Solar panel"));
    }
    short n = 0;
    for (const auto& group : groups) {
        ++n;
        if (chart) a.ActiveIdea("G_" + std::to_string(n)); // new solutions join the active segment
        for (const char* idea : group.second) {
            if (chart) {
                solution(idea);
                continue;
            }
            a.AddIdea(std::string(idea));
            a.ActiveIdea("I_1_1");
            a.MoveIdeasToGroup(n);
        }
    }
}

} // namespace

void SampleDiagram(qelAffinity3::Affinity& a) {
    Draw(a, "Why do customers cancel their subscription?",
         {{"Price", {"Too expensive", "Competitor discount", "Hidden fees"}},
          {"Service", {"Slow support replies", "No phone line"}},
          {"Product", {"Missing features", "Hard to learn", "Crashes on start"}}},
         false);
    for (const char* idea : {"Moved abroad", "Seasonal use", "Forgot to cancel"})
        a.AddIdea(std::string(idea));
    a.ActiveIdea("I_1_1");
}

void SampleChart(qelAffinity3::Affinity& a) {
    Draw(a, "Drive of a garden cart",
         {{"Power", {"Battery", "Petrol engine", "Muscle"}},
          {"Transmission", {"Chain", "Belt", "Direct"}},
          {"Wheels", {"Two", "Three", "Four"}}},
         true);
}

} // namespace afftest
