// Lets a dialog be resized and moves and stretches its controls with it. Each
// control says in its "Tag" property how it follows the dialog: T (top follows
// the height change), L (left follows the width change), H (height), W (width),
// each optionally followed by a factor (T0.5 moves down by half the change; no
// number or 0 means 1). Letters count in either case and anywhere in the tag.
// The dialog hands itself over with `Form` and calls `FormResize` from its
// resize handler. A direction in which no control follows cannot change.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace qelcommon {

class cFormResizer {
public:
    const QString& RegistryKey() const { return registryKey_; }
    void RegistryKey(const QString& key) { registryKey_ = key; }

    // Takes the form over: makes it resizable and notes its size.
    void Form(QWidget* form);
    QWidget* Form() const { return form_; }

    void FormResize();

    // The factor of `letter` in a tag: the number right after the letter's first
    // occurrence (1 when none follows or it is 0); nothing when the tag lacks it.
    static std::optional<double> Factor(const QString& tag, QChar letter);

private:
    QString registryKey_ = QStringLiteral("Corvane, LLC/Tavrin");
    QPointer<QWidget> form_;
    double previousWidth_ = 0;
    double previousHeight_ = 0;
    bool busy_ = false;
};

} // namespace qelcommon
