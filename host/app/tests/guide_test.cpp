// The user's guide (README.md) and the pages of docs/ against the program: a
// menu path they name must be one the window's menus offer, and a file of
// the repository or a picture they name must be there. Menu paths are
// written in bold (**Tavrin > New Worksheet…**); a menu title followed by
// " > " anywhere else is reported too, so that no path escapes the check.
#include "window_fixture.h"

#include "qel_test_paths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using windowtest::WindowTest;

fs::path RepositoryRoot() {
    return QEL_TEST_DATA_DIR;
}

struct Page {
    fs::path file;
    std::string text;
};

std::vector<Page> GuidePages() {
    std::vector<fs::path> files{RepositoryRoot() / "README.md"};
    for (const fs::directory_entry& e : fs::directory_iterator(RepositoryRoot() / "docs"))
        if (e.path().extension() == ".md") files.push_back(e.path());
    std::sort(files.begin() + 1, files.end());
    std::vector<Page> pages;
    for (const fs::path& f : files) {
        std::ifstream in(f);
        std::ostringstream text;
        text << in.rdbuf();
        pages.push_back({f, text.str()});
    }
    return pages;
}

std::string Plain(const QString& text) {
    return QString(text).remove('&').toStdString();
}

// What the bar offers: its titles, and every path from a title down to an
// entry as a user reads it ("View > Zoom > 100 %").
struct Menus {
    std::vector<std::string> titles;
    std::set<std::string> paths;
};

void AddEntries(const QMenu& menu, const std::string& path, Menus& out) {
    for (const QAction* a : menu.actions()) {
        if (a->isSeparator()) continue;
        const std::string entry = path + " > " + Plain(a->text());
        out.paths.insert(entry);
        if (a->menu()) AddEntries(*a->menu(), entry, out);
    }
}

Menus MenusOf(const QMenuBar& bar, const std::vector<qelWorkbench::app::WindowCommand>& commands) {
    Menus out;
    for (const QAction* a : bar.actions()) {
        if (!a->menu()) continue;
        const std::string title = Plain(a->text());
        out.titles.push_back(title);
        AddEntries(*a->menu(), title, out);
    }
    // Entries whose caption follows the state (Undo names its step) are named
    // by their caption at rest.
    for (const qelWorkbench::app::WindowCommand& c : commands) {
        std::string path = Plain(QString::fromStdString(c.menu));
        if (!c.submenu.empty()) path += " > " + Plain(QString::fromStdString(c.submenu));
        out.paths.insert(path + " > " + Plain(QString::fromStdString(c.caption)));
    }
    return out;
}

int LineOf(const std::string& text, size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// For each line of `text`, whether it belongs to a code block (indented by
// four blanks after a blank line or another such line, or fenced): a
// program's output quoted there may read "File > Open" as it printed it.
std::vector<bool> CodeLines(const std::string& text) {
    std::vector<bool> code;
    std::istringstream in(text);
    std::string line;
    bool fenced = false, previousBlank = true, previousCode = false;
    while (std::getline(in, line)) {
        const bool fence = line.rfind("```", 0) == 0;
        const bool indented = line.rfind("    ", 0) == 0 && (previousBlank || previousCode);
        const bool isCode = fenced || fence || indented;
        if (fence) fenced = !fenced;
        code.push_back(isCode);
        previousBlank = line.find_first_not_of(' ') == std::string::npos;
        previousCode = isCode && !previousBlank;
    }
    code.push_back(false); // a last line without its line break
    return code;
}

// "line: what is wrong" for each menu path of `text` the menus do not offer,
// and for each title followed by " > " outside a bold span.
std::vector<std::string> MenuPathProblems(const std::string& text, const Menus& menus, int* named = nullptr) {
    std::vector<std::string> problems;
    std::vector<std::pair<size_t, size_t>> bold;
    static const std::regex kBold(R"(\*\*([^*\n]+)\*\*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kBold); it != std::sregex_iterator(); ++it) {
        const size_t at = static_cast<size_t>(it->position(0));
        bold.emplace_back(at, at + static_cast<size_t>(it->length(0)));
        const std::string path = (*it)[1];
        if (path.find(" > ") == std::string::npos) continue;
        if (named) ++*named;
        if (!menus.paths.count(path))
            problems.push_back(std::to_string(LineOf(text, at)) + ": no menu path \"" + path + "\"");
    }
    const std::vector<bool> code = CodeLines(text);
    for (const std::string& title : menus.titles) {
        const std::string lead = title + " > ";
        for (size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
            const bool inBold = std::any_of(bold.begin(), bold.end(),
                                            [at](const auto& span) { return at > span.first && at < span.second; });
            const bool wordStart = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
            const bool inCode = code[static_cast<size_t>(LineOf(text, at) - 1)];
            if (!inBold && wordStart && !inCode)
                problems.push_back(std::to_string(LineOf(text, at)) + ": \"" + lead +
                                   "\" starts a menu path that is not in bold, so not checked");
        }
    }
    return problems;
}

// Files of the repository named in backticks (`scripts/run`, `bench/sheet/run
// --help`: the first word) and pictures or pages linked, relative to the page.
std::vector<std::string> MissingFiles(const Page& page) {
    std::vector<std::string> problems;
    static const std::regex kCode(R"(`([^`\n]+)`)");
    static const std::regex kLink(R"(\]\(([^)#\s]+)[^)]*\))");
    const std::string& text = page.text;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kCode); it != std::sregex_iterator(); ++it) {
        std::string word = (*it)[1];
        word = word.substr(0, word.find(' '));
        const size_t slash = word.find('/');
        if (slash == std::string::npos || slash == 0 || word.find_first_of("*<>$~{") != std::string::npos)
            continue;
        // Only paths that start in a folder of the repository; build folders are made by a build, and
        // what lies beside the repository (../) a clone need not have.
        const std::string top = word.substr(0, slash);
        if (top.rfind("build", 0) == 0 || top == ".." || top == "." || !fs::is_directory(RepositoryRoot() / top))
            continue;
        if (!fs::exists(RepositoryRoot() / word))
            problems.push_back(std::to_string(LineOf(text, static_cast<size_t>(it->position(0)))) + ": no file " +
                               word);
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kLink); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        if (target.find("://") != std::string::npos) continue;
        if (!fs::exists(page.file.parent_path() / target))
            problems.push_back(std::to_string(LineOf(text, static_cast<size_t>(it->position(0)))) +
                               ": the link to " + target + " leads nowhere");
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += "  " + l + "\n";
    return out;
}

class GuideTest : public WindowTest {
protected:
    Menus WindowMenus() {
        Start();
        return MenusOf(*window->menuBar(), window->WindowCommands());
    }
};

TEST_F(GuideTest, EveryMenuPathTheGuideNamesIsOnTheWindowsMenus) {
    const Menus menus = WindowMenus();
    int named = 0;
    std::vector<std::string> problems;
    for (const Page& page : GuidePages())
        for (const std::string& p : MenuPathProblems(page.text, menus, &named))
            problems.push_back(page.file.filename().string() + ":" + p);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    // The guide walks through the menus: a handful of paths found means the
    // pages were not read.
    EXPECT_GT(named, 40);
}

// The check itself, on small texts against the real menus.
struct Snippet {
    const char* name;
    const char* text;
    size_t problems;
};

const Snippet kSnippets[] = {
    {"AnEntryOfTheAddin", "Choose **Tavrin > New Worksheet…** first.", 0},
    {"AnEntryOfTheWindow", "**File > Save As…** writes it.", 0},
    {"ASubmenuEntry", "**View > Zoom > 100 %**", 0},
    {"TheOptimisersMenu", "**Ombrel > Tolerance Allocation**", 0},
    {"AnEntryNoMenuHas", "**Tavrin > Frobnicate**", 1},
    {"AnEntryOfAnotherMenu", "**FMEA > New Worksheet…**", 1},
    {"ACaptionWithoutItsEllipsis", "**Tavrin > New Worksheet**", 1},
    {"APathNotInBold", "Choose Tavrin > New Worksheet… first.", 1},
    {"AWordEndingInATitle", "The ZFMEA > x is no menu.", 0},
    {"AProgramsOutputInACodeBlock", "It printed:\n\n    File > Open 1192.1 ms\n", 0},
    {"AnIndentedLineOfAParagraph", "It is read\n    through File > Open all the same.", 1},
};

class GuideCheckTest : public GuideTest, public ::testing::WithParamInterface<Snippet> {};

TEST_P(GuideCheckTest, FindsThePathsThatAreWrongOrUnchecked) {
    const Menus menus = WindowMenus();
    const std::vector<std::string> problems = MenuPathProblems(GetParam().text, menus);
    EXPECT_EQ(problems.size(), GetParam().problems) << Joined(problems);
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideCheckTest, ::testing::ValuesIn(kSnippets),
                         [](const ::testing::TestParamInfo<Snippet>& row) { return std::string(row.param.name); });

TEST(Guide, TheFilesAndPicturesItNamesExist) {
    std::vector<std::string> problems;
    for (const Page& page : GuidePages())
        for (const std::string& p : MissingFiles(page))
            problems.push_back(page.file.filename().string() + ":" + p);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(Guide, TheReadmeReadsInTenMinutes) {
    const std::string readme = GuidePages().front().text;
    EXPECT_LT(std::count(readme.begin(), readme.end(), '\n'), 250);
}

} // namespace
