// The dialog actions of a scenario: setting, reading, ticking and clicking a
// window's controls by their object names, and the words those steps take.
#include "ScenarioControls.h"

#include "qel/gui/list_view.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/toolbar.h"
#include "qel/gui/tree_view.h"
#include "qel/msgbox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "QtStrings.h"
#include <cstdlib>
#include <map>
#include <sstream>

namespace qelWorkbench::app::scenario {

bool YesNo(const std::string& word) {
    if (word == "yes" || word == "true") return true;
    if (word == "no" || word == "false") return false;
    Fail("expected yes or no, got '" + word + "'");
}

int AnswerCode(const std::string& word) {
    const std::map<std::string, int> answers = {
        {"OK", qel::vbOK},       {"Cancel", qel::vbCancel}, {"Yes", qel::vbYes},      {"No", qel::vbNo},
        {"Retry", qel::vbRetry}, {"Abort", qel::vbAbort},   {"Ignore", qel::vbIgnore}};
    auto it = answers.find(word);
    if (it == answers.end()) Fail("no such answer '" + word + "'");
    return it->second;
}

// A menu entry's text as the user reads it.
QString Plain(QString text) {
    return text.remove('&');
}

// A scenario's text with its line breaks: "\n" stands for one.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// A multi-line box's text from a word: "\n" stands for a line break.
QString Lines(const std::string& value) {
    return Q(value).replace("\\n", "\n");
}

// Sets a control of a dialog or window from a word, as a person's click or
// choice does, so that the handlers of that click or choice run.
void SetControl(QWidget& owner, const std::string& child, const std::string& value) {
    QWidget* w = owner.findChild<QWidget*>(Q(child));
    if (!w) Fail(owner.objectName().toStdString() + " has no control " + child);
    if (!w->isEnabled()) Fail(child + " is disabled");
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        if (box->isChecked() != YesNo(value)) box->click();
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        // An option a click cannot clear is cleared as the code would; the
        // chosen one of a group is cleared only by choosing another.
        if (!YesNo(value)) {
            radio->setChecked(false);
            if (radio->isChecked()) Fail(child + " stays chosen: choose another option instead");
        } else if (!radio->isChecked()) {
            radio->click();
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(Q(value));
    } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
        text->setPlainText(Lines(value));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(Lines(value));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        int index = combo->findText(Q(value));
        if (index < 0) Fail(child + " offers no entry '" + value + "'");
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        emit combo->textActivated(combo->itemText(index));
    } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
        const QDate d = QDate::fromString(Q(value), Qt::ISODate);
        if (!d.isValid()) Fail(child + " takes a date as YYYY-MM-DD, not '" + value + "'");
        date->setDate(d);
    } else if (auto* list = qobject_cast<qel::gui::qelListView*>(w)) {
        // The item of that text, clicked as the user would.
        for (int k = 1; k <= list->Count(); ++k)
            if (list->Item(k).text == Q(value)) return list->Click(k);
        Fail(child + " offers no item '" + value + "'");
    } else if (auto* tabs = qobject_cast<qel::gui::qelTabControl*>(w)) {
        for (int k = 1; k <= tabs->Count(); ++k)
            if (tabs->Item(k).Caption() == Q(value)) return tabs->Item(k).Selected(true);
        Fail(child + " has no tab '" + value + "'");
    } else {
        Fail(child + " is no control a scenario can set");
    }
}

std::string ControlValue(QWidget& owner, const std::string& child) {
    QWidget* w = owner.findChild<QWidget*>(Q(child));
    if (!w) Fail(owner.objectName().toStdString() + " has no control " + child);
    if (auto* box = qobject_cast<QAbstractButton*>(w); box && box->isCheckable())
        return box->isChecked() ? "yes" : "no";
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* text = qobject_cast<QTextEdit*>(w))
        return text->toPlainText().replace('\n', "\\n").toStdString();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return plain->toPlainText().replace('\n', "\\n").toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    if (auto* date = qobject_cast<QDateEdit*>(w)) return date->date().toString(Qt::ISODate).toStdString();
    if (auto* list = qobject_cast<qel::gui::qelListView*>(w))
        return list->SelectedItem() ? list->Item(list->SelectedItem()).text.toStdString() : std::string();
    if (auto* tabs = qobject_cast<qel::gui::qelTabControl*>(w))
        return tabs->SelectedTab() ? tabs->SelectedTab()->Caption().toStdString() : std::string();
    Fail(child + " is no control a scenario can read");
}

// Ticks the node of tree CHILD that has the key, as a click on its box does.
void TickNode(QWidget& owner, const std::string& child, const std::string& key) {
    auto* tree = owner.findChild<qel::gui::qelTreeView*>(Q(child));
    if (!tree) Fail(owner.objectName().toStdString() + " has no tree " + child);
    for (int i = 1; i <= tree->Count(); ++i)
        if (tree->Item(i).Key() == Q(key)) {
            tree->Item(i).item()->setCheckState(0, Qt::Checked);
            return;
        }
    Fail(child + " has no node " + key);
}

// Button N of a dialog's toolbar, written TOOLBAR(N); nullptr when `child` names none.
qel::gui::qelToolbar* ToolbarOf(QWidget& owner, const std::string& child, int& index) {
    const size_t open = child.find('(');
    if (open == std::string::npos || child.back() != ')') return nullptr;
    auto* bar = owner.findChild<qel::gui::qelToolbar*>(Q(child.substr(0, open)));
    if (!bar) return nullptr;
    index = std::atoi(child.c_str() + open + 1);
    if (index < 1 || index > bar->Count()) Fail(child + ": the toolbar has no such button");
    return bar;
}

void ClickControl(QWidget& owner, const std::string& child) {
    auto* button = owner.findChild<QAbstractButton*>(Q(child));
    int index = 0;
    if (!button) {
        if (qel::gui::qelToolbar* bar = ToolbarOf(owner, child, index)) {
            if (!bar->ButtonEnabled(index)) Fail(child + " is disabled");
            return bar->Click(index);
        }
    }
    if (!button) Fail(owner.objectName().toStdString() + " has no button " + child);
    if (!button->isEnabled()) Fail(child + " is disabled");
    button->click();
}

} // namespace

// One action on a dialog: "set CHILD VALUE", "click CHILD", "expect CHILD VALUE",
// "tick TREE KEY".
void Act(QWidget& owner, const std::vector<std::string>& action) {
    if (action.size() == 3 && action[0] == "set") return SetControl(owner, action[1], action[2]);
    if (action.size() == 3 && action[0] == "tick") return TickNode(owner, action[1], action[2]);
    if (action.size() == 2 && action[0] == "click") return ClickControl(owner, action[1]);
    if (action.size() == 3 && action[0] == "expect") {
        std::string have = ControlValue(owner, action[1]);
        if (have != action[2]) Fail(action[1] + " reads '" + have + "', expected '" + action[2] + "'");
        return;
    }
    if (action.size() == 1 && action[0] == "close") {
        owner.close();
        return;
    }
    Fail("no such dialog action");
}

std::vector<std::string> SplitAction(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        words.push_back(w);
    // The value of "set" and "expect" keeps its blanks.
    if (words.size() > 3 && (words[0] == "set" || words[0] == "expect")) {
        size_t at = text.find(words[1]) + words[1].size() + 1;
        words.resize(2);
        words.push_back(text.substr(at));
    }
    return words;
}

} // namespace qelWorkbench::app::scenario
