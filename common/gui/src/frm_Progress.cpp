#include "common/gui/frm_Progress.h"

#include "qel/gui/picture_box.h"

#include <QFont>
#include <QLabel>
#include <QRect>

namespace qelcommon {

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
    bar_->DrawObject(p_Progress);
    bar_->ShowText(true);
    bar_->XpStyle(false);
    bar_->BackColor(static_cast<long>(0x8000000FL)); // button face
    bar_->BarColor(static_cast<long>(0x8000000DL));  // highlight
}

frm_Progress::~frm_Progress() = default;

QString frm_Progress::Message() const {
    return lb_Message->text();
}

void frm_Progress::SetMessage(const QString& message) {
    if (message == lb_Message->text()) return;
    lb_Message->setText(message);
    repaint();
}

void frm_Progress::ShowStep(long done, long steps, const QString& text, const QString& message) {
    // The bar's picture box repaints itself when the bar is drawn; the window
    // as a whole repaints only for a new message.
    if (text != bar_->Text()) bar_->SetProgress(0, steps, done, text);
    if (!message.isEmpty()) SetMessage(message);
}

} // namespace qelcommon
