// The program's spelling dialog: what the spelling checker asks about each
// unknown word (F7, the Spelling command) is answered here by the person.
#pragma once

#include "qel/sheet/sheet.h"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;

namespace qelWorkbench::app {

class SpellingDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Change, Ignore, Add, Cancel };

    // The unknown word, where it stands and what the dictionary suggests; the
    // first suggestion is offered as the change.
    SpellingDialog(const qelxl::SpellingIssue& issue, QWidget* parent = nullptr);

    Choice Chosen() const { return chosen_; }
    // The text the word is to be changed to.
    std::string ChangeTo() const;

private:
    void Choose(Choice c);

    QLabel* word_;
    QLineEdit* changeTo_;
    QListWidget* suggestions_;
    Choice chosen_ = Choice::Cancel;
};

// The spelling chooser the program installs: the dialog over `owner` for
// each unknown word. Change gives its text, Ignore leaves the word, Add puts
// it into the application's dictionary and leaves it, Cancel (or closing the
// dialog) ends the check with error 18.
qelxl::SpellingChooser DialogSpellingChooser(qelxl::Application& app, QWidget* owner);

} // namespace qelWorkbench::app
