#include "common/gui/frm_Progress.h"

#include "qel/gui/picture_box.h"
#include "qel/rounding.h"

#include <QLabel>

namespace qelcommon {

frm_Progress* ProgressForm = nullptr;
cProgressBar* ProgressBar = nullptr;

namespace {
// Places a control given in twips (15 to the pixel).
QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}
} // namespace

frm_Progress::frm_Progress(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), lb_Message(new QLabel(this)),
      p_Progress(new qel::gui::PictureBox(this)) {
    setObjectName("frm_Progress");
    setWindowTitle("Tavrin Progress");
    setModal(false);
    setFixedSize(twips(0, 0, 4800, 960).size());
    lb_Message->setObjectName("lb_Message");
    lb_Message->setGeometry(twips(240, 120, 4095, 255));
    lb_Message->setText("Progress");
    p_Progress->setObjectName("p_Progress");
    p_Progress->setGeometry(twips(240, 420, 4335, 315));

    // Initialisation: every control in Tahoma.
    for (QWidget* w : {static_cast<QWidget*>(lb_Message), static_cast<QWidget*>(p_Progress)}) {
        QFont f = w->font();
        f.setFamily("Tahoma");
        w->setFont(f);
    }

    // Load.
    bar_ = std::make_unique<cProgressBar>();
    ProgressBar = bar_.get();
    bar_->DrawObject(p_Progress);
    bar_->ShowText(true);
    bar_->XpStyle(false);
    bar_->BackColor(static_cast<long>(0x8000000FL)); // button face
    bar_->BarColor(static_cast<long>(0x8000000DL));  // highlight
}

frm_Progress::~frm_Progress() {
    if (ProgressBar == bar_.get()) ProgressBar = nullptr;
    if (ProgressForm == this) ProgressForm = nullptr;
}

void ProgressOpen(const QString& message, QWidget* owner) {
    if (!ProgressForm) {
        ProgressForm = new frm_Progress(owner);
        ProgressForm->lb_Message->setText(message);
        ProgressForm->show();
    } else {
        ProgressForm->lb_Message->setText(message);
        ProgressForm->repaint();
    }
}

void ProgressSteps(long steps) {
    if (!ProgressBar) return;
    ProgressBar->Min(0);
    ProgressBar->Max(steps);
}

void ProgressStep(long done) {
    if (!ProgressBar) return;
    ProgressBar->Value(done);
    const long max = ProgressBar->Max();
    // No steps: no percentage to compute, and no reason to stop the operation.
    const long percent = max == 0 ? 0
                                  : static_cast<long>(qel::RoundHalfEven(static_cast<double>(done) /
                                                                         static_cast<double>(max) * 100.0));
    ProgressBar->Text(QString::number(percent) + "%");
    ProgressBar->Draw();
    if (ProgressForm) ProgressForm->repaint();
}

void ProgressClose() {
    delete ProgressForm;
    ProgressForm = nullptr;
}

} // namespace qelcommon
