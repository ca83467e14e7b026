#include "qelTavrin3/Forms.h"

#include "qelTavrin3/State.h"

#include "common/EntryTrap.h"
#include "qel/gui/keyboard.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace qelTavrin3 {

namespace {

// The forms the library has shown, in the order they were first shown.
std::vector<QPointer<QWidget>>& LibraryForms() {
    static std::vector<QPointer<QWidget>> forms;
    return forms;
}

void Remember(QWidget& form) {
    auto& forms = LibraryForms();
    forms.erase(
        std::remove_if(forms.begin(), forms.end(), [](const QPointer<QWidget>& f) { return f.isNull(); }),
        forms.end());
    if (std::none_of(forms.begin(), forms.end(), [&](const QPointer<QWidget>& f) { return f == &form; }))
        forms.emplace_back(&form);
}

// Keeps a window a window of its own when it gets a parent.
void Parent(QWidget& window, QWidget* host) {
    if (host && window.parentWidget() != host) window.setParent(host, window.windowFlags() | Qt::Window);
}

} // namespace

QWidget* HostWindow() {
    WId id = static_cast<WId>(State().ExcelHwnd);
    return id ? QWidget::find(id) : nullptr;
}

int ShowModal(QDialog& dialog) {
    Remember(dialog);
    qel::gui::DialogKeys(dialog);
    Parent(dialog, HostWindow());
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec();
}

void ShowModeless(QWidget& window) {
    Remember(window);
    qel::gui::DialogKeys(window);
    // Parented before it shows, so that its captions' keys leave the host's menu keys alone.
    Parent(window, HostWindow());
    window.show();
}

namespace m_Interface {

bool IsFormModal(const QWidget* form) {
    return qelcommon::Trapped(HandOver, "m_Interface.IsFormModal", false, [&] {
        if (form && QApplication::activeModalWidget() == form) return true;
        for (const QPointer<QWidget>& other : LibraryForms())
            if (other && other != form && other->isVisible() && other->isEnabled()) return false;
        return true;
    });
}

} // namespace m_Interface

} // namespace qelTavrin3
