// The check dialog "Check Importance Worksheet": the largest eigenvalue of the
// current worksheet's comparison matrix, its consistency index, the random
// index (from the table at once, or simulated by Calculate), the ratio and a
// verdict; More... asks the optimiser which judgements spoil consistency and
// lists them with the direction to move each. The dialog never writes to the
// worksheet; selecting a listed judgement selects its cell.
#pragma once

#include "qelTavrin3/ImportanceMaths.h"

#include <QDialog>

#include <deque>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qel::gui {
class PictureBox;
class StatusBar;
class UpDown;
class qelFrameControl;
class qelImgList;
class vbalGrid;
} // namespace qel::gui

namespace qelTavrin3 {

// What the check reads of the current worksheet: the matrix with the diagonal
// set to 1, the item texts, and the first piece of the scale. Raises when a
// judgement cannot be read as a number.
struct ComparisonInput {
    m_Importance::Matrix matrix;
    std::vector<std::string> names;
    std::string firstScalePiece;
};
ComparisonInput ReadComparison();

// The verdicts and their texts.
enum class Verdict { None, NearlyConsistent, NotVeryConsistent, PerfectlyConsistent };
// At opening CI counts as 0 up to 0.0001; after Calculate only a CI shown as
// 0.0000 does.
Verdict OpeningVerdict(double ci, double cr);
Verdict CalculatedVerdict(double ci, double cr);
// The random index the table gives at opening: a scale beginning with 9 and 3
// to 9 items; -1 or 0 when Calculate must simulate it.
double OpeningRandomIndex(const std::string& firstScalePiece, long n);

class frm_ImportanceCheckQuick : public QDialog {
    Q_OBJECT
public:
    // One listed judgement.
    struct Row {
        long i = 0, j = 0;
        std::string compare, against, current, proposed;
        int icon = 0; // 2 down, 3 up
        double rank = 0;
        friend bool operator==(const Row&, const Row&) = default;
    };
    // What the controls hold.
    struct Model {
        std::string maxEigenvalue, consistencyIndex, randomCI, consistencyRatio;
        std::string result, action, iterations, status;
        bool goodShown = false, badShown = false;
        bool calculateShown = false, calculateEnabled = false, moreShown = false, moreEnabled = false;
        bool listShown = false;
        std::vector<Row> rows; // in the order the list shows them
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the dialog on the current worksheet.
    explicit frm_ImportanceCheckQuick(QWidget* parent = nullptr);
    ~frm_ImportanceCheckQuick() override;

    Model model() const;
    // The iteration count as the up-down steps it (multiples of 100 from 0 to 10000).
    void SetIterations(int value);
    // Keys the user typed while the search runs, oldest first (tests queue
    // them here; the dialog's own key events land here too).
    std::deque<int>& PendingKeys() { return keys_; }

    // Event procedures.
    void Form_Load();
    void but_Calculate_Click();
    void but_More_Click();
    void but_OK_Click();
    void sGrid1_ColumnClick(int col);
    void sGrid1_SelectionChange(int row, int col);
    // The simulated random index, with "Trial t of N" in the status bar; not a
    // number after a reported failure.
    double RandomConsistencyIndex2(long n, long trials);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void ShowVerdict(Verdict v);
    std::optional<int> TakeKey();

    m_Importance::Matrix matrix_;
    std::vector<std::string> names_;
    std::deque<int> keys_;
    bool searching_ = false;

    qel::gui::qelFrameControl* QelConsistencyCheck;
    QLabel *lblMaxiumEigenvalue, *lblConsistencyRatio, *lblConsistencyIndex, *lblRandomConsistency;
    QLineEdit *tb_MaxEigenvalue, *tb_ConsistencyIndex, *tb_RandomCI, *tb_ConsistencyRatio;
    QLabel *lblResult, *lb_Result, *lblAction, *lb_Action, *lblIterations;
    qel::gui::PictureBox *pb_Good, *pb_Bad;
    QLineEdit* tb_Iterations;
    qel::gui::UpDown* ud_Iterations;
    QPushButton *but_Calculate, *but_More, *but_OK;
    qel::gui::vbalGrid* sGrid1;
    qel::gui::StatusBar* StatusBar1;
    qel::gui::qelImgList* ImageList1;
};

} // namespace qelTavrin3
