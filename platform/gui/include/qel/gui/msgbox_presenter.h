// Real Qt dialogs behind the message-box and input-box service. Programs install
// the presenter once at start; tests script the service instead.
#pragma once

#include "qel/msgbox.h"

#include <QInputDialog>
#include <QMessageBox>
#include <memory>

namespace qel::gui {

class QtMsgBoxPresenter : public msgbox::Presenter {
public:
    int ShowMessage(const msgbox::Request& box) override;
    std::optional<std::string> ShowInput(const msgbox::Request& box) override;

    // The box for a request, not yet shown: its buttons are those of the style,
    // left to right, the default and escape buttons set.
    static std::unique_ptr<QMessageBox> Build(const msgbox::Request& box, QWidget* parent = nullptr);
    // The input box for a request, not yet shown: wide enough for its whole
    // title in a window manager's title bar beside its buttons.
    static std::unique_ptr<QInputDialog> BuildInput(const msgbox::Request& box, QWidget* parent = nullptr);
    // The answer (vbOK .. vbNo) of a button of a built box; 0 for any other.
    static int AnswerOf(const QMessageBox& box, const QAbstractButton* button);
};

// Installs one process-wide Qt presenter; returns the presenter installed before.
msgbox::Presenter* InstallQtMsgBoxPresenter();

} // namespace qel::gui
