// The dialog "Next Pugh Datum": the Options that can become the datum with
// their Better, Same and Worse sums, the proposed one selected (Sort: most
// Better, then most Same, then fewest Worse), the name of the new worksheet.
// OK makes the next round (NextPugh.h) and closes; a refused name keeps the
// dialog open.
#pragma once

#include "qelTavrin3/NextPugh.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qel::gui {
class qelFrameControl;
class vbalGrid;
} // namespace qel::gui

namespace qelTavrin3 {

class frm_NextPugh : public QDialog {
    Q_OBJECT
public:
    struct Model {
        long column = 0; // the worksheet column of the Option selected as the next datum
        std::string worksheetName;
        bool overwrite = false;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the dialog on the current (Pugh) worksheet.
    explicit frm_NextPugh(QWidget* parent = nullptr);
    ~frm_NextPugh() override;

    Model model() const;
    // Selects the Option of `column`, types the name, ticks Overwrite.
    void setModel(const Model& m);
    bool OverwriteEnabled() const;
    // The listed Options' worksheet columns, top row first.
    std::vector<long> ListedColumns() const;

    // Event procedures.
    void Form_Load();
    void but_Recommended_Click();
    void lv_Options_ColumnClick(int column);
    void tb_WorksheetName_Change();
    void but_OK_Click();
    void but_Cancel_Click();

private:
    void Build();
    void SortBy(int column, int order);

    qel::gui::qelFrameControl *qelFrame_NextDatum, *qelFrame_Datum, *qelFrame_Optional;
    qel::gui::vbalGrid* lv_Options;
    QPushButton *but_Recommended, *but_OK, *but_Cancel;
    QLabel *tb_Datum, *Label1;
    QLineEdit* tb_WorksheetName;
    QCheckBox* cb_Overwrite;
    std::string sheetName_;
};

} // namespace qelTavrin3
