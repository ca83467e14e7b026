// The importance options dialog "Options": the comparison scale, forced
// logical consistency, which result columns and whether the matrix columns
// show, and the decimal places of the results. The worksheet is the only
// store: the dialog reads it when it loads and writes it on Apply and OK.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qel::gui {
class qelFrameControl;
class qelTab;
class qelTabControl;
} // namespace qel::gui

namespace qelTavrin3 {

// The options as the controls hold them.
struct ImportanceOptions {
    enum class Scale { None, QEL, Saaty, Custom };
    bool rowTotal = true, relativeImportance = true, scaledImportance = true;
    bool matrixElements = true; // the matrix columns shown
    bool forcedConsistency = false;
    Scale scale = Scale::QEL;
    std::string customScale; // the hidden custom box
    int decPlaces = 2;
    friend bool operator==(const ImportanceOptions&, const ImportanceOptions&) = default;
};

// What the current worksheet holds: the shown columns, its scale (a stored
// custom scale the check accepts is kept in the custom box; one it refuses
// selects no scale), forced consistency and the decimal places.
ImportanceOptions ReadImportanceOptions();
// Writes the options to the current worksheet and lays the matrix out again.
// `remembered` is forced consistency as last read or applied: switching it
// on asks first, and only a Yes changes it. A custom scale is checked and put
// back into `options` as the check gives it; a refused one keeps the stored
// scale, with the check's message. The worksheet ends protected.
void ApplyImportanceOptions(ImportanceOptions& options, bool& remembered);

class frm_CriterionImportanceOptions : public QDialog {
    Q_OBJECT
public:
    using Model = ImportanceOptions;

    // Creates and loads the dialog on the current worksheet.
    explicit frm_CriterionImportanceOptions(QWidget* parent = nullptr);
    ~frm_CriterionImportanceOptions() override;

    Model model() const;
    // Sets the controls as a user's clicks would (Apply becomes enabled).
    void setModel(const Model& m);
    bool ApplyEnabled() const;
    bool Remembered() const { return remembered_; }

    // Event procedures.
    void Form_Initialize();
    void Form_Load();
    void qelTabControl1_TabSelected(qel::gui::qelTab* tab);
    void qelTabControl1_Ready();
    void but_Apply_Click();
    void but_OK_Click();
    void but_Cancel_Click();

private:
    void Build();
    void MarkFrame(QWidget* focused);

    bool remembered_ = false;
    qel::gui::qelTabControl* qelTabControl1;
    QWidget *pb_General, *pb_Scoring;
    qel::gui::qelFrameControl *qelFrame_Logic, *qelFrame_General, *qelFrame_Score, *qelFrame_Scale;
    QCheckBox *cb_ForcedConsistency, *cb_HorizontalWhats, *cb_RowTotal, *cb_RelativeImportance,
        *cb_ScaledImportance;
    QLabel* lblDecimalPlaces;
    QComboBox* dd_DecPlaces;
    QRadioButton *ob_QELScale, *ob_Saaty, *ob_Custom;
    QLineEdit* tb_CustomScale;
    QPushButton *but_CustomEditor, *but_OK, *but_Apply, *but_Cancel;
};

} // namespace qelTavrin3
