/*
 * Shows forms modally and decides when dialog objects are deleted. ShowModal runs a form through
 * the installed hook or through exec, then unloads it. Dialogs given to Retire are only hidden and
 * stay in a shared list until DiscardRetired deletes them, after a modal show or from
 * UnloadDialogs.
 */
#include "qelAffinity3/Dialogs.h"

#include "qelAffinity3/State.h"
#include "qelAffinity3/frm_AffinityItem.h"
#include "qelAffinity3/frm_MoveIdeasToGroup.h"
#include "qelAffinity3/frm_Options.h"

#include "qel/gui/keyboard.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace qelAffinity3 {

namespace {

ShowHook& Hook() {
    static ShowHook hook;
    return hook;
}

std::vector<QPointer<QDialog>>& RetiredDialogs() {
    static std::vector<QPointer<QDialog>> retired;
    return retired;
}

} // namespace

ShowHook SetShowHook(ShowHook hook) {
    ShowHook before = std::move(Hook());
    Hook() = std::move(hook);
    return before;
}

QWidget* HostWindow() {
    const WId id = static_cast<WId>(State().ExcelHwnd);
    return id ? QWidget::find(id) : nullptr;
}

void ShowModal(Form& dialog) {
    // The QPointer turns null if the form is destroyed while it is shown, so Unload is not called
    // on a dead object.
    QPointer<Form> shown(&dialog);
    qel::gui::DialogKeys(dialog);
    if (Hook()) {
        Hook()(dialog);
    } else {
        if (QWidget* host = HostWindow(); host && dialog.parentWidget() != host)
            dialog.setParent(host, dialog.windowFlags() | Qt::Dialog);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.exec();
    }
    // A modal show ends with the dialog closed.
    if (shown) shown->Unload();
    DiscardRetired();
}

void Retire(QDialog* dialog) {
    if (dialog->isVisible()) dialog->done(QDialog::Rejected);
    dialog->hide();
    RetiredDialogs().emplace_back(dialog);
}

void DiscardRetired() {
    std::vector<QPointer<QDialog>> retired;
    // The list is swapped out first, so a destructor that retires another dialog adds to the fresh
    // list and not to the one being walked.
    retired.swap(RetiredDialogs());
    for (QPointer<QDialog>& d : retired)
        delete d.data();
}

void UnloadDialogs() {
    if (frm_AffinityItem* item = frm_AffinityItem::Loaded()) item->Unload();
    if (frm_Options* options = frm_Options::Loaded()) options->Unload();
    if (frm_MoveIdeasToGroup* move = frm_MoveIdeasToGroup::Loaded()) move->Unload();
    DiscardRetired();
}

} // namespace qelAffinity3
