/*
 * Shows the name and definition of one design parameter in a small read-only pop-up, either for
 * the feature to improve or for the degraded one. improving_ picks the window title and the State
 * flag to clear. The TRIZ window makes and fills the pop-up, and on a new choice refreshes it only
 * while that flag is set.
 */
#include "qelTRIZ3/frm_ParameterDefinition.h"

#include "qelTRIZ3/State.h"

#include "qel/trail.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace qelTRIZ3 {

frm_ParameterDefinition::frm_ParameterDefinition(bool improving, QWidget* parent)
    : QWidget(parent), improving_(improving) {
    // Closing deletes the pop-up, which empties the TRIZ window's QPointer to it and makes the
    // next request build a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(improving ? "frm_IDefinition" : "frm_DDefinition");
    setFont(QFont("Tahoma", 8));
    lb_DesignParameter = new QLabel(this);
    lb_DesignParameter->setObjectName("lb_DesignParameter");
    QFont bold = font();
    bold.setBold(true);
    lb_DesignParameter->setFont(bold);
    tb_Definition = new QPlainTextEdit(this);
    tb_Definition->setObjectName("tb_Definition");
    tb_Definition->setReadOnly(true);
    tb_Definition->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(lb_DesignParameter);
    layout->addWidget(tb_Definition);
    resize(300, 130);
    // A pop-up without buttons: Esc closes it.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
}

void frm_ParameterDefinition::Fill(const QString& parameter, const QString& definition) {
    lb_DesignParameter->setText(parameter);
    tb_Definition->setPlainText(definition);
    setWindowTitle(improving_ ? "Feature to Improve Definition" : "Degraded Feature Definition");
}

void frm_ParameterDefinition::Form_Unload() {
    // Clearing the flag stops the TRIZ window from refreshing a pop-up that is gone.
    qel::ResumeNext([&] { (improving_ ? State().IDefinitionShown : State().DDefinitionShown) = false; });
}

void frm_ParameterDefinition::closeEvent(QCloseEvent* event) {
    // Closing a pop-up never cancels.
    Form_Unload();
    event->accept();
}

} // namespace qelTRIZ3
