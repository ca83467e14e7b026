// What the scenario runner's steps share: the failure a step reports, the
// words steps take, and the dialog actions on a window's controls.
#pragma once

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

namespace qelWorkbench::app::scenario {

struct Failure {
    std::string message;
};

[[noreturn]] inline void Fail(const std::string& message) {
    throw Failure{message};
}

bool YesNo(const std::string& word);
int AnswerCode(const std::string& word);
// A menu entry's text as the user reads it.
QString Plain(QString text);
// A scenario's text with its line breaks: "\n" stands for one.
std::string Unescaped(const std::string& text);
// One action on a dialog: "set CHILD VALUE", "click CHILD", "expect CHILD VALUE",
// "tick TREE KEY", "close".
void Act(QWidget& owner, const std::vector<std::string>& action);
std::vector<std::string> SplitAction(const std::string& text);

} // namespace qelWorkbench::app::scenario
