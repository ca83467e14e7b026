// The list of workbooks recovered from a program that ended without closing
// them: each with its name, its folder and when its copy was written; a
// damaged copy is listed but cannot be chosen.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace qelWorkbench::app {

class frm_Recovery : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QString name;   // "plan.xlsx", "Book2"
        QString folder; // empty for a workbook never saved
        QString time;   // when the copy was written, as the user reads it
        bool damaged = false;
        QString copy; // the copy's file, for the user to find a damaged one
    };
    enum class Choice { Later, Open, Discard };

    explicit frm_Recovery(std::vector<Row> rows, QWidget* parent = nullptr);

    // Open: the ticked workbooks open; the rest stay for the next start.
    void but_Open_Click();
    // Discard: every copy that can be opened is deleted.
    void but_Discard_Click();
    // Later: all stay, offered again at the next start.
    void but_Later_Click();

    Choice Chosen() const { return choice_; }
    // The rows ticked when Open was pressed.
    std::vector<int> Ticked() const;
    void SetTicked(int row, bool on);

    QLabel* lb_Prompt = nullptr;
    QTreeWidget* lst_Workbooks = nullptr;
    QPushButton* but_Open = nullptr;
    QPushButton* but_Discard = nullptr;
    QPushButton* but_Later = nullptr;

protected:
    // Keys typed as the dialog comes up were meant for the window under it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    QElapsedTimer active_; // since the dialog first took the keys
    std::vector<Row> rows_;
    Choice choice_ = Choice::Later;
};

} // namespace qelWorkbench::app
