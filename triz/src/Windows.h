// How the library's windows meet the spreadsheet's main window, and the plain
// line controls of the TRIZ window.
#pragma once

#include <QWidget>

namespace qelTRIZ3 {

// The host's main window (the handle SetExcelInstance kept), nullptr for none.
QWidget* HostWindow();

// Shows a modeless window as a tool window above the host window that closes
// with it; it first shows at the host window's right. While a modal window is
// open a modeless one cannot be shown: error 401.
void ShowModeless(QWidget& window);

// A line from one point of its parent to another, one pixel wide.
class LineControl : public QWidget {
    Q_OBJECT
public:
    explicit LineControl(QWidget* parent, QColor color = QColor(128, 128, 128));
    void SetLine(QPoint from, QPoint to);
    QPoint From() const { return from_; }
    QPoint To() const { return to_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint from_, to_;
    QColor color_;
};

} // namespace qelTRIZ3
