// The rating definitions "FMEA Definitions": the severity, occurrence and
// detectability scales of the add-in workbook on three tabs. A double-click
// on a level writes its rank into the active cell when that cell is a rating
// cell of the same kind in an FMEA row, and closes the dialog. Resizable.
#pragma once

#include "common/gui/cFormResizer.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace qel::gui {
class PictureBox;
class qelTab;
class qelTabControl;
class vbalGrid;
} // namespace qel::gui

namespace qelFMEA {

class frm_Definitions : public QDialog {
    Q_OBJECT
public:
    // What the dialog shows: the table on show (1 severity, 2 occurrence,
    // 3 detectability; 0 none chosen) and whether the hint is shown.
    struct Model {
        long definitionKind = 0;
        bool hint = false;
        friend bool operator==(const Model&, const Model&) = default;
    };

    explicit frm_Definitions(QWidget* parent = nullptr);
    ~frm_Definitions() override;

    Model model() const;
    // The grid of a kind (1 to 3).
    qel::gui::vbalGrid* Grid(long kind) const;

    QLabel* lb_Double_Click;
    qel::gui::qelTabControl* qelTabControl1;
    qel::gui::PictureBox *pb_Severity, *pb_Occurrence, *pb_Detectability;
    qel::gui::vbalGrid *sGrid_Severity, *sGrid_Occurrence, *sGrid_Detectability;
    QPushButton* but_Close;
    QLabel* lblLabel1;

    void Form_Initialize();
    void Form_Load();
    void qelTabControl1_Ready();
    void qelTabControl1_TabClick(qel::gui::qelTab* tab);
    // A double-click on row `row` of the grid of `kind`.
    void sGrid_DblClick(long kind, int row);
    void but_Close_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build();
    void ShowPage(long kind, bool hideOthers);
    qelcommon::cFormResizer Resizer;
    long DefinitionKind = 0;
};

} // namespace qelFMEA
