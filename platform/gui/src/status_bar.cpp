/*
 * A status bar whose panels are sunken labels, numbered from 1 in the order AddPanel made them;
 * the accessors go through at, which raises an error for a number out of range.
 */
#include "qel/gui/status_bar.h"

#include "qel/error.h"

#include <QLabel>

namespace qel::gui {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
}

int StatusBar::AddPanel(const QString& text, int width) {
    auto* label = new QLabel(text, this);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    if (width > 0) label->setFixedWidth(width);
    // A panel without a positive width gets stretch 1 and shares the space the fixed ones leave.
    addPermanentWidget(label, width > 0 ? 0 : 1);
    panels_.push_back(label);
    return PanelCount();
}

QLabel* StatusBar::at(int panel) const {
    if (panel < 1 || panel > PanelCount()) RaiseRuntime(vb::SubscriptOutOfRange, "StatusBar");
    return panels_[static_cast<std::size_t>(panel - 1)];
}

QString StatusBar::PanelText(int panel) const {
    return at(panel)->text();
}

void StatusBar::PanelText(int panel, const QString& text) {
    at(panel)->setText(text);
}

bool StatusBar::PanelVisible(int panel) const {
    // isVisible would be false for a shown panel while its window is hidden; isHidden is not
    // affected.
    return !at(panel)->isHidden();
}

void StatusBar::PanelVisible(int panel, bool on) {
    at(panel)->setVisible(on);
}

} // namespace qel::gui
