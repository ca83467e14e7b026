// The options dialog "Options" of the TRIZ library: which of the six row
// columns of the kept session sheet show. A box is checked while its column
// shows; applying hides the columns whose box is cleared. The sheet's hidden
// flags are the only store: the dialog reads them when it loads and writes
// them on Apply and OK. Modeless; its boxes are tri-state, grey counting as
// checked.
#pragma once

#include "qelTRIZ3/Session.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QPushButton;

namespace qel::gui {
class qelFrameControl;
class qelTabControl;
class qelTab;
class PictureBox;
} // namespace qel::gui

namespace qelTRIZ3 {

class frm_TRIZOptions : public QWidget {
    Q_OBJECT
public:
    // Loads the dialog on the kept worksheet; it deletes itself when it closes.
    explicit frm_TRIZOptions(QWidget* parent = nullptr);

    // What the boxes say.
    SessionColumns Model() const;
    // Sets the boxes as a user's clicks would (Apply becomes enabled).
    void SetModel(const SessionColumns& model);

    // Event procedures.
    void Form_Initialize();
    void Form_Load();
    void but_Apply_Click();
    void but_OK_Click();
    void but_Cancel_Click();
    void qelTabControl1_TabSelected(qel::gui::qelTab* tab);
    void qelTabControl1_Ready();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    template <class F> void Handle(const char* procedure, F&& body);

    qel::gui::qelTabControl* qelTabControl1;
    qel::gui::PictureBox* pb_Session;
    qel::gui::qelFrameControl* qelFrame_Session;
    std::array<QCheckBox*, 6> boxes_{};
    QPushButton *but_OK, *but_Cancel, *but_Apply;
};

} // namespace qelTRIZ3
