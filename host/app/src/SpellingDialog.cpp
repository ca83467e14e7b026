/*
 * Shows one misspelled word with its suggestions and turns the button pressed into an answer for
 * the spelling check. DialogSpellingChooser makes the callback, which builds a new dialog for each
 * issue, runs it and reads Chosen() and ChangeTo() afterwards. A changed word comes back as text,
 * Ignore and Add as no text, and Cancel as a raised error.
 */
#include "qelWorkbench/app/SpellingDialog.h"
#include "qelWorkbench/app/CommandRun.h"

#include "qel/error.h"
#include "qel/gui/keyboard.h"
#include "qel/sheet/spelling.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qelWorkbench::app {

SpellingDialog::SpellingDialog(const qelxl::SpellingIssue& issue, QWidget* parent) : QDialog(parent) {
    setObjectName("spellingDialog");
    setWindowTitle("Spelling");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Not in dictionary:", this), 0, 0);
    word_ = new QLabel(QString::fromStdString(issue.word), this);
    word_->setObjectName("notInDictionary");
    word_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(word_, 0, 1);
    grid->addWidget(new QLabel("Change to:", this), 1, 0);
    changeTo_ = new QLineEdit(this);
    changeTo_->setObjectName("changeTo");
    grid->addWidget(changeTo_, 1, 1);
    grid->addWidget(new QLabel("Suggestions:", this), 2, 0, Qt::AlignTop);
    suggestions_ = new QListWidget(this);
    suggestions_->setObjectName("suggestions");
    for (const std::string& s : issue.suggestions)
        suggestions_->addItem(QString::fromStdString(s));
    grid->addWidget(suggestions_, 2, 1);
    // No suggestion: the word itself, to be corrected by hand.
    changeTo_->setText(issue.suggestions.empty() ? QString::fromStdString(issue.word)
                                                 : QString::fromStdString(issue.suggestions.front()));
    // Selected before the connection below is made; the field already holds this first suggestion.
    if (!issue.suggestions.empty()) suggestions_->setCurrentRow(0);
    // With suggestions "the" and "ten" the field opens with "the", and moving to the second row
    // replaces whatever it holds with "ten".
    connect(suggestions_, &QListWidget::currentTextChanged, changeTo_, &QLineEdit::setText);
    connect(suggestions_, &QListWidget::itemDoubleClicked, this,
            [this] { Trapped(Entry::Command, [this] { Choose(Choice::Change); }); });

    auto* buttons = new QVBoxLayout;
    struct Button {
        const char* caption;
        const char* name;
        Choice choice;
    };
    const Button list[] = {{"&Change", "change", Choice::Change},
                           {"&Ignore", "ignore", Choice::Ignore},
                           {"&Add to Dictionary", "add", Choice::Add},
                           {"Cancel", "cancel", Choice::Cancel}};
    for (const Button& b : list) {
        auto* button = new QPushButton(b.caption, this);
        button->setObjectName(b.name);
        // The handler outlives list, which ends with the constructor, so it captures a copy of the
        // choice and not the reference b.
        const Choice choice = b.choice;
        connect(button, &QPushButton::clicked, this,
                [this, choice] { Trapped(Entry::Command, [this, choice] { Choose(choice); }); });
        buttons->addWidget(button);
        if (choice == Choice::Change) button->setDefault(true);
    }
    buttons->addStretch(1);
    // Row 0, column 2, spanning three rows and one column: the buttons stand beside all the
    // fields.
    grid->addLayout(buttons, 0, 2, 3, 1);
    qel::gui::DialogKeys(*this);
}

std::string SpellingDialog::ChangeTo() const {
    return changeTo_->text().toStdString();
}

// The choice is stored before the dialog closes, since the chooser reads it after exec() and
// ignores the result of exec().
void SpellingDialog::Choose(Choice c) {
    chosen_ = c;
    if (c == Choice::Cancel)
        reject();
    else
        accept();
}

qelxl::SpellingChooser DialogSpellingChooser(qelxl::Application& app, QWidget* owner) {
    // The returned function keeps a reference to app and the bare owner pointer, so both must
    // outlive it.
    return [&app, owner](const qelxl::SpellingIssue& issue) -> std::optional<std::string> {
        SpellingDialog dialog(issue, owner);
        dialog.exec(); // closing it leaves the choice at Cancel
        switch (dialog.Chosen()) {
        case SpellingDialog::Choice::Change:
            return dialog.ChangeTo();
        case SpellingDialog::Choice::Ignore:
            return std::nullopt;
        case SpellingDialog::Choice::Add:
            // Adding differs from ignoring only by this call; the word itself gets no replacement
            // either way.
            app.SpellChecker().AddWord(issue.word);
            return std::nullopt;
        case SpellingDialog::Choice::Cancel:
            break;
        }
        // An empty result already means that the word stays, so Cancel needs an error to be told
        // apart. No return follows, so this call must leave by throwing.
        qel::RaiseRuntime(qel::vb::UserInterrupt, "Spelling");
    };
}

} // namespace qelWorkbench::app
