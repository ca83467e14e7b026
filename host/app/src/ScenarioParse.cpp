// Reading scenario files: words, quotes, and each line checked against the
// table of steps.
#include "qelWorkbench/app/Scenario.h"

#include "ScenarioSteps.h"

namespace qelWorkbench::app {

const std::vector<std::pair<std::string, std::string>>& ScenarioCommands() {
    static const std::vector<std::pair<std::string, std::string>> list = [] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const scenario::Step& step : scenario::Steps())
            out.emplace_back(step.name, step.help);
        return out;
    }();
    return list;
}

namespace {

std::vector<std::string> Words(const std::string& line, int number) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                word += line[i++];
            }
            if (!closed) throw ScenarioError{number, "a quote is not closed"};
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

void Check(const std::vector<std::string>& words, int number) {
    const scenario::Step* step = scenario::FindStep(words[0]);
    if (!step) throw ScenarioError{number, "unknown command '" + words[0] + "'"};
    size_t args = words.size() - 1;
    if (args < step->minArgs || args > step->maxArgs)
        throw ScenarioError{number, "'" + words[0] + "' takes " +
                                        (step->minArgs == step->maxArgs
                                             ? std::to_string(step->minArgs)
                                             : std::to_string(step->minArgs) + " or more") +
                                        " argument(s), got " + std::to_string(args)};
    // The step it runs later must be one the runner knows.
    if (step->innerStepAt > 0)
        Check(std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(step->innerStepAt),
                                       words.end()),
              number);
}

} // namespace

std::vector<ScenarioLine> ParseScenario(const std::string& text) {
    std::vector<ScenarioLine> lines;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        ++number;
        start = end + 1;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<std::string> words = Words(line, number);
        Check(words, number);
        lines.push_back({number, std::move(words)});
        if (end == text.size()) break;
    }
    return lines;
}

} // namespace qelWorkbench::app
