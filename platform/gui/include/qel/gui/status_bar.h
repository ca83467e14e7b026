// A status bar of numbered text panels (from 1).
#pragma once

#include <QStatusBar>
#include <vector>

class QLabel;

namespace qel::gui {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Adds a panel at the end; returns its number. Width 0 lets it stretch.
    int AddPanel(const QString& text = {}, int width = 0);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    // Raise 9 for a panel that does not exist.
    QString PanelText(int panel) const;
    void PanelText(int panel, const QString& text);
    bool PanelVisible(int panel) const;
    void PanelVisible(int panel, bool on);

private:
    QLabel* at(int panel) const;
    std::vector<QLabel*> panels_;
};

} // namespace qel::gui
