// The programs' QApplication. Qt's widget libraries are built without
// unwinding: an exception that leaves Qt's own code (an allocation failing
// inside Qt's handling of an event) has left objects half changed on its way,
// and Qt cannot go on. The program's own handlers catch what their code throws
// (each in its trap); what reaches the delivery of an event here came from Qt,
// and goes to the escape set by the program, which ends it. Header only: the
// test programs' application is this one too.
#pragma once

#include <QApplication>

#include <exception>

namespace qel::gui {

class Application : public QApplication {
public:
    using QApplication::QApplication;

    // Called, inside the handler of the exception, when one reaches the
    // delivery of an event; it ends the program (no escape set: std::terminate).
    using Escape = void (*)();
    static void SetEscape(Escape escape) noexcept { EscapeSlot() = escape; }
    static Escape GetEscape() noexcept { return EscapeSlot(); }

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (Escape escape = EscapeSlot()) escape();
            std::terminate();
        }
    }

private:
    static Escape& EscapeSlot() noexcept {
        static Escape escape = nullptr;
        return escape;
    }
};

} // namespace qel::gui
