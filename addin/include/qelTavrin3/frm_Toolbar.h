// The toolbar chooser "Toolbars": which of the suite's three command bars
// ("Tavrin", "Affinity", "FMEA") are visible. It reads the bars when it loads;
// Apply sets them from the boxes and leaves the dialog open; Close applies
// nothing.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace qel::gui {
class qelFrameControl;
}

namespace qelTavrin3 {

class frm_Toolbar : public QDialog {
    Q_OBJECT
public:
    // A box's value: 0 cleared, 1 checked, 2 greyed (changes nothing).
    struct Model {
        int tavrin = 0;
        int affinity = 0;
        int fmea = 0;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the dialog on the application the library was handed.
    explicit frm_Toolbar(QWidget* parent = nullptr);

    Model model() const;
    void setModel(const Model& m);

    qel::gui::qelFrameControl* qelFrameControl1;
    QCheckBox *cb_Tavrin, *cb_Affinity, *cb_FMEA;
    QPushButton *but_OK, *but_Cancel;

    void Form_Load();
    void but_OK_Click();
    void but_Cancel_Click();
    void cb_Tavrin_GotFocus();
    void cb_Affinity_GotFocus();
    void cb_FMEA_GotFocus();
    void but_OK_GotFocus();
    void but_Cancel_GotFocus();

private:
    void Build();
};

} // namespace qelTavrin3
