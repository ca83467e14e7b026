/*
 * Judges how consistent a square table of pairwise judgements is and, when it is poor, lists the
 * judgements whose change helps most. Opening the dialog reads the table from the sheet, derives
 * an index from the largest eigenvalue, and either shows a verdict at once or offers Calculate,
 * which first simulates a random index. A poor verdict reveals More..., which runs a long search
 * and ranks the differences between its matrix and the stored one. Both steps work on matrix_ as
 * read at opening, not on the sheet. During the search an application-wide event filter queues the
 * dialog's keys for the search to poll.
 */
#include "qelTavrin3/frm_ImportanceCheckQuick.h"

#include "qelTavrin3/Settings.h"

#include "importance_gui.h"
#include "importance_internal.h"
#include "qfd_gui.h"

#include "common/CStringSplitter.h"
#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_list.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/status_bar.h"
#include "qel/gui/up_down.h"
#include "qel/index.h"
#include "qel/msgbox.h"
#include "qel/scope_exit.h"
#include "qel/sheet/numfmt.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace qelTavrin3 {

using m_Importance::Layout;
using m_Importance::Matrix;
using m_QFD::gui::Named;
using namespace qel::gui;

namespace {

constexpr const char* kAdvice1 = "Press More... to view ranked list of comparisons that are dominating the ";
constexpr const char* kAdvice2 =
    "inconsistency.  Use suggested direction to increase or decrease the pairwise ";
constexpr const char* kAdvice3 = "judgments.";
// Starts with a space because ShowVerdict appends it directly to the finished advice sentence.
constexpr const char* kSaatyHint = " If consistency ratio does not improve, try changing to Saaty scale.";
// A twip is 1/1440 inch, so at 96 pixels to the inch one pixel is 15 twips. The sizes in
// but_More_Click are written in twips and divided by this.
constexpr int kTwipsPerPixel = 15;

QString Four(double value) {
    return QString::fromStdString(qelxl::FormatText(value, "0.0000"));
}

std::string Three(double value) {
    return qelxl::FormatText(value, "0.000");
}

// The ranking value as the hidden column keeps it: every digit.
QString Exact(double value) {
    // Seventeen significant digits are enough to read the same double back, so 0.1 becomes
    // 0.10000000000000001. The longest finite result, with sign, point and a three-digit exponent,
    // is 24 characters and fits the buffer with its end mark.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return QString::fromLatin1(text);
}

} // namespace

// Reads the judgements, the item names and the first piece of the scale in one go. Only the three
// importance kinds of worksheet are read for values and names; for another kind the names stay
// empty and only the diagonal is set here.
ComparisonInput ReadComparison() {
    ComparisonInput in;
    qelcommon::CStringSplitter split;
    split.Init(m_Interface::GetImportanceScale(), ";");
    // Fields counts from 1. A scale of "9;7;5" gives "9", which OpeningRandomIndex compares as
    // text, not as a number.
    in.firstScalePiece = split.Count() >= 1 ? split.Fields(1) : std::string();
    const long n = m_Interface::GetNumberofRows();
    // Raised before the matrix is sized, so the code below can rely on at least one item.
    if (n < 1) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    in.matrix = Matrix::Square(n);
    in.names.assign(qel::ToSize(n), {});
    const WorksheetType kind = m_Interface::GetWorksheetType();
    const bool importance = kind == qelWhatImportance || kind == qelCriterionImportance || kind == qelAHP;
    qelxl::Worksheet& ws = m_Importance::detail::Sheet();
    // The block and the item texts are read once each, not cell by cell.
    qelxl::Grid cells, texts;
    if (importance) {
        const Layout l{n};
        cells = m_Importance::detail::Cells(ws, Layout::kFirstItemRow, Layout::kFirstMatrixColumn,
                                            l.LastItemRow(), l.LastMatrixColumn())
                    .Values();
        texts = m_Importance::detail::Cells(ws, Layout::kFirstItemRow, Layout::kTextColumn, l.LastItemRow(),
                                            Layout::kTextColumn)
                    .Values();
    }
    for (long i = 1; i <= n; ++i)
        for (long j = 1; j <= n; ++j) {
            if (importance) {
                // The matrix counts from 1 and the grids read from the sheet from 0, hence the two
                // subtractions: judgement (2, 1) comes from grid row 1, column 0.
                in.matrix(i, j) = qel::CDbl(qel::At(qel::At(cells, i - 1), j - 1));
                qel::At(in.names, i - 1) = qel::CStr(qel::At(qel::At(texts, i - 1), 0));
            }
            // An item compared with itself is 1 by definition, so this overrides whatever the
            // diagonal cell held. It has to follow the read above.
            if (i == j) in.matrix(i, i) = 1;
        }
    return in;
}

// Used at opening, where ci comes straight from the eigenvalue and carries rounding noise. An
// index up to 0.0001, or slightly below zero, therefore counts as perfect: 0.00008 is perfect here
// whatever the ratio.
Verdict OpeningVerdict(double ci, double cr) {
    if (cr <= 0.1 && ci > 0.0001) return Verdict::NearlyConsistent;
    if (cr > 0.1 && ci > 0.0001) return Verdict::NotVeryConsistent;
    return Verdict::PerfectlyConsistent;
}

Verdict CalculatedVerdict(double ci, double cr) {
    if (cr <= 0.1 && ci != 0) return Verdict::NearlyConsistent;
    if (cr > 0.1 && ci != 0) return Verdict::NotVeryConsistent;
    return Verdict::PerfectlyConsistent;
}

// Gives a table value only for a scale starting with "9" and at most nine items. The other
// results, -1 and 0, are both read by Form_Load as no index yet: ten items on that scale give -1,
// a scale starting with "5" gives 0.
double OpeningRandomIndex(const std::string& firstScalePiece, long n) {
    if (firstScalePiece == "9") {
        if (n > 9) return -1;
        return m_Importance::TableRandomIndex(n);
    }
    if (firstScalePiece == "10") return -1;
    return 0;
}

// Build comes first because Form_Load writes into the widgets it creates.
frm_ImportanceCheckQuick::frm_ImportanceCheckQuick(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Load();
}

// Qt ignores the removal of a filter that is not installed, so this also suits a dialog that never
// ran a search.
frm_ImportanceCheckQuick::~frm_ImportanceCheckQuick() {
    qApp->removeEventFilter(this);
}

void frm_ImportanceCheckQuick::Build() {
    setObjectName("frm_ImportanceCheckQuick");
    setWindowTitle("Check Importance Worksheet");
    QelConsistencyCheck = Named(new qelFrameControl(" Consistency Check ", this), "QelConsistencyCheck");
    auto* grid = new QGridLayout(QelConsistencyCheck);
    auto box = [&](QLineEdit*& edit, const char* name) {
        edit = Named(new QLineEdit, name);
        m_Importance::gui::ReadOnlyBox(*edit);
        edit->setFixedWidth(80);
        edit->setAlignment(Qt::AlignRight);
    };
    // Holds the addresses of the label and edit members, so that one loop can create each pair of
    // widgets, store them in their members and place them on the same grid row.
    struct Line {
        QLabel** label;
        const char* labelName;
        const char* caption;
        QLineEdit** edit;
        const char* editName;
    };
    const Line lines[] = {
        {&lblMaxiumEigenvalue, "lblMaxiumEigenvalue", "Maximum Eigenvalue:", &tb_MaxEigenvalue,
         "tb_MaxEigenvalue"},
        {&lblConsistencyRatio, "lblConsistencyRatio", "Consistency Index (CI):", &tb_ConsistencyIndex,
         "tb_ConsistencyIndex"},
        {&lblConsistencyIndex, "lblConsistencyIndex", "Random Consistency Index (RCI):", &tb_RandomCI,
         "tb_RandomCI"},
        {&lblRandomConsistency, "lblRandomConsistency", "Consistency Ratio (CI/RCI):", &tb_ConsistencyRatio,
         "tb_ConsistencyRatio"},
    };
    int row = 0;
    for (const Line& l : lines) {
        *l.label = Named(new QLabel(l.caption), l.labelName);
        box(*l.edit, l.editName);
        grid->addWidget(*l.label, row, 0);
        grid->addWidget(*l.edit, row, 1, Qt::AlignLeft);
        ++row;
    }
    lblResult = Named(new QLabel("Result:"), "lblResult");
    pb_Good = Named(new PictureBox, "pb_Good");
    pb_Bad = Named(new PictureBox, "pb_Bad");
    for (PictureBox* p : {pb_Good, pb_Bad})
        p->setFixedSize(32, 32);
    pb_Good->SetImage(m_Importance::gui::GoodPicture().toImage());
    pb_Bad->SetImage(m_Importance::gui::BadPicture().toImage());
    lb_Result = Named(new QLabel, "lb_Result");
    lb_Result->setWordWrap(true);
    auto* result = new QHBoxLayout;
    // Sharing one cell keeps the result text from moving when ShowVerdict swaps one picture for
    // the other.
    auto* pictures = new QGridLayout; // the two pictures at the same place
    pictures->addWidget(pb_Good, 0, 0);
    pictures->addWidget(pb_Bad, 0, 0);
    result->addLayout(pictures);
    result->addWidget(lb_Result, 1);
    grid->addWidget(lblResult, row, 0, Qt::AlignTop);
    grid->addLayout(result, row++, 1, 1, 3);
    lblAction = Named(new QLabel("Action(s):"), "lblAction");
    lb_Action = Named(new QLabel, "lb_Action");
    lb_Action->setWordWrap(true);
    lb_Action->setMinimumHeight(48);
    lb_Action->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lblAction, row, 0, Qt::AlignTop);
    grid->addWidget(lb_Action, row++, 1, 1, 3);
    but_More = Named(new QPushButton("More..."), "but_More");
    grid->addWidget(but_More, row++, 3, Qt::AlignRight);
    sGrid1 = Named(new vbalGrid, "sGrid1");
    grid->addWidget(sGrid1, row++, 0, 1, 4);
    // row has already moved past the list, so row - 1 is the list's own row. It takes the spare
    // height when the dialog grows.
    grid->setRowStretch(row - 1, 1);
    grid->setColumnStretch(2, 1);

    lblIterations = Named(new QLabel("Iterations"), "lblIterations");
    tb_Iterations = Named(new QLineEdit("500"), "tb_Iterations");
    m_Importance::gui::ReadOnlyBox(*tb_Iterations);
    tb_Iterations->setFixedWidth(56);
    tb_Iterations->setAlignment(Qt::AlignRight);
    ud_Iterations = Named(new UpDown, "ud_Iterations");
    ud_Iterations->Min(0);
    ud_Iterations->Max(10000);
    ud_Iterations->Increment(100);
    // Set before the Change connection below exists, which is why the text box is created with its
    // own "500". The two start values must agree.
    ud_Iterations->Value(500);
    ud_Iterations->BuddyControl(tb_Iterations);
    but_Calculate = Named(new QPushButton("Calculate"), "but_Calculate");
    but_OK = Named(new QPushButton("OK"), "but_OK");
    but_OK->setDefault(true); // Enter presses it
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblIterations);
    buttons->addWidget(tb_Iterations);
    buttons->addWidget(ud_Iterations);
    buttons->addStretch(1);
    for (QPushButton* b : {but_Calculate, but_OK}) {
        // With autoDefault off, giving either button the focus does not make it the default in
        // place of OK.
        b->setAutoDefault(false);
        b->setFixedWidth(89);
        buttons->addWidget(b);
    }
    StatusBar1 = Named(new StatusBar, "StatusBar1");
    StatusBar1->AddPanel();
    ImageList1 = new qelImgList(this);
    ImageList1->setObjectName("ImageList1");
    // The order matters: but_More_Click picks its arrows by number, 3 for a judgement to raise and
    // 2 for one to lower.
    ImageList1->Add(m_Importance::gui::BlankIcon());
    ImageList1->Add(m_Importance::gui::BlankIcon());
    ImageList1->Add(m_Importance::gui::ArrowDownIcon());
    ImageList1->Add(m_Importance::gui::ArrowUpIcon());

    auto* all = new QVBoxLayout(this);
    all->addWidget(QelConsistencyCheck, 1);
    all->addLayout(buttons);
    all->addWidget(StatusBar1);
    all->setContentsMargins(8, 8, 8, 0);
    m_QFD::gui::UseTahoma(*this);
    // The starting size only. ShowVerdict may make the dialog taller for long advice, and
    // but_More_Click sets a new height to make room for the list.
    setFixedSize(500, 340);

    connect(but_Calculate, &QPushButton::clicked, this, &frm_ImportanceCheckQuick::but_Calculate_Click);
    connect(but_More, &QPushButton::clicked, this, &frm_ImportanceCheckQuick::but_More_Click);
    connect(but_OK, &QPushButton::clicked, this, &frm_ImportanceCheckQuick::but_OK_Click);
    connect(sGrid1, &vbalGrid::ColumnClick, this, &frm_ImportanceCheckQuick::sGrid1_ColumnClick);
    connect(sGrid1, &vbalGrid::SelectionChange, this, &frm_ImportanceCheckQuick::sGrid1_SelectionChange);
    // The text box, not the up-down, is what Calculate and More... read, so each change has to be
    // copied into it.
    connect(ud_Iterations, &UpDown::Change, this,
            [this] { tb_Iterations->setText(QString::number(ud_Iterations->Value())); });
}

// Fills the dialog from the sheet. It ends in one of two states: a ratio with its verdict, or an
// index alone with the Calculate controls showing.
void frm_ImportanceCheckQuick::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_ImportanceCheckQuick.Form_Load", [&] {
        // Hidden before the sheet is read, so a read that fails leaves no picture, list or More...
        // button showing.
        but_More->hide();
        sGrid1->hide();
        pb_Good->hide();
        pb_Bad->hide();
        ComparisonInput in = ReadComparison();
        matrix_ = in.matrix;
        names_ = in.names;
        const long n = matrix_.Rows();
        const double lambda = qel::CDbl(m_Importance::MatEigenvalue_max(matrix_));
        tb_MaxEigenvalue->setText(Four(lambda));
        // The index is the excess of the largest eigenvalue over the item count, spread over n -
        // 1. Four items with an eigenvalue of 4.18 give 0.18 / 3 = 0.06; a perfectly consistent
        // matrix has an eigenvalue of n and gives 0.
        const double ci = qel::CheckedDivide(lambda - static_cast<double>(n), static_cast<double>(n - 1));
        tb_ConsistencyIndex->setText(Four(ci));
        const double ri = OpeningRandomIndex(in.firstScalePiece, n);
        // Covers both -1 and 0 from OpeningRandomIndex, and also keeps a zero table value from
        // being used as the divisor below.
        const bool waiting = !(ri > 0);
        if (!waiting) {
            tb_RandomCI->setText(Four(ri));
            const double cr = ci / ri;
            tb_ConsistencyRatio->setText(Four(cr));
            ShowVerdict(OpeningVerdict(ci, cr));
        } else {
            lb_Result->setText("Press CALCULATE to compute the consistency ratio.");
        }
        // When the ratio is already known these are hidden, but the iteration box keeps its 500
        // and More... still takes its maximum from it.
        for (QWidget* w :
             std::initializer_list<QWidget*>{but_Calculate, lblIterations, tb_Iterations, ud_Iterations})
            w->setVisible(waiting);
    });
}

// Sets the texts, picture and More... button together so that they cannot disagree. Verdict::None
// leaves the dialog as it was. More... is offered only for a ratio above 0.1.
void frm_ImportanceCheckQuick::ShowVerdict(Verdict v) {
    switch (v) {
    case Verdict::NearlyConsistent:
        lb_Result->setText("AHP Matrix is nearly consistent (CI/RCI<=0.1).");
        lb_Action->setText(
            "Re-examining pairwise comparisons may improve the consistency ratio, but is not necessary.");
        break;
    case Verdict::NotVeryConsistent:
        lb_Result->setText("AHP Matrix is not very consistent (CI/RCI>0.1).");
        lb_Action->setText(QString(kAdvice1) + kAdvice2 + kAdvice3);
        lb_Action->setText(lb_Action->text() + kSaatyHint);
        break;
    case Verdict::PerfectlyConsistent:
        lb_Result->setText("AHP Matrix is perfectly consistent (CI=0).");
        lb_Action->setText("None.");
        break;
    case Verdict::None:
        return;
    }
    const bool bad = v == Verdict::NotVeryConsistent;
    pb_Good->setVisible(!bad);
    pb_Bad->setVisible(bad);
    but_More->setVisible(bad);
    sGrid1->hide();
    // The advice takes as many lines as it wraps to: the dialog grows to hold
    // them rather than let them run under More....
    const int needed = layout()->totalHeightForWidth(width());
    // Only ever makes the dialog taller: if the text needs 360 pixels and the dialog has 340 it
    // grows to 360, and shorter text later does not shrink it.
    if (needed > height()) setFixedHeight(needed);
}

// Simulates the random index for n items on the sheet's own scale and reports progress in the
// status bar. The caller must test the result with isnan, since NaN compares unequal even to
// itself.
double frm_ImportanceCheckQuick::RandomConsistencyIndex2(long n, long trials) {
    // Not a number after a reported failure: nought is an index too.
    const double failed = std::numeric_limits<double>::quiet_NaN();
    return qelcommon::Trapped(HandOver, "frm_ImportanceCheckQuick.RandomConsistencyIndex2", failed, [&] {
        return m_Importance::SimulateRandomIndex(n, trials, m_Interface::GetImportanceScale(), [&](long t) {
            StatusBar1->PanelText(1, "Trial " + QString::number(t) + " of " + QString::number(trials));
        });
    });
}

// Completes what Form_Load left open: it simulates the random index, divides the shown index by it
// and gives the verdict. After a failed simulation the box shows 0.0000, and neither ratio nor
// verdict is touched.
void frm_ImportanceCheckQuick::but_Calculate_Click() {
    qelcommon::Trapped(HandOver, "frm_ImportanceCheckQuick.but_Calculate_Click", [&] {
        const long trials = qel::CheckedLong(qel::CDbl(qel::Variant(tb_Iterations->text().toStdString())));
        const double rci = RandomConsistencyIndex2(matrix_.Rows(), trials);
        const bool failed = std::isnan(rci);
        tb_RandomCI->setText(Four(failed ? 0 : rci));
        // The index as shown, four decimals.
        const double ci = qel::CDbl(qel::Variant(tb_ConsistencyIndex->text().toStdString()));
        // Empty in two cases, which the branches below keep apart: the simulation failed, or it
        // worked but allows no ratio.
        const std::optional<double> cr = failed ? std::nullopt : m_Importance::ConsistencyRatio(ci, rci);
        if (cr) {
            tb_ConsistencyRatio->setText(Four(*cr));
            ShowVerdict(CalculatedVerdict(ci, *cr));
        } else if (!failed) {
            // Judgements off a scale of ones (a workbook may hold such a scale).
            lb_Result->setText("No consistency ratio: the scale allows no inconsistent matrix.");
            lb_Action->setText("Use a scale of at least two different whole numbers.");
        }
        // Reached after a failed simulation too, so the button goes off either way. An error
        // raised earlier in this body skips it and leaves the button usable.
        but_Calculate->setEnabled(false);
    });
}

// Polled by the search through its hooks. It hands out one key per call in the order typed, and
// further keys wait for the next polls. The search holds the thread, so without processEvents here
// Esc would not reach the queue.
std::optional<int> frm_ImportanceCheckQuick::TakeKey() {
    // The keys typed since the last poll reach the queue through the filter.
    QCoreApplication::processEvents();
    if (keys_.empty()) return std::nullopt;
    int key = keys_.front();
    keys_.pop_front();
    return key;
}

bool frm_ImportanceCheckQuick::eventFilter(QObject* watched, QEvent* event) {
    // While the search runs the dialog answers nothing but Esc: its keys are
    // queued for the poll, its clicks and closing are swallowed. Every other
    // window goes on as usual, the stop question above all: it is a window of
    // its own (a child object of the dialog, though), and it must hear its keys.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // The filter sits on the application and sees the events of all its objects, so the window
    // test is what limits it to this dialog and its child widgets.
    if (searching_ && widget && widget->window() == this) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Esc is translated to the code the search compares with; other keys keep their Qt
            // codes. Returning true stops the event here, so Esc does not also close the dialog.
            keys_.push_back(key->key() == Qt::Key_Escape ? m_Importance::kEscapeKey : key->key());
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Close:
            return true;
        // Painting and the rest pass through, which lets the status panel go on showing progress.
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the search for a more consistent matrix, lists each judgement it changed, then works out
// for each row what that change achieves alone and sorts by it. The stored matrix_ is the base for
// all these comparisons.
void frm_ImportanceCheckQuick::but_More_Click() {
    qelcommon::Trapped(HandOver, "frm_ImportanceCheckQuick.but_More_Click", [&] {
        // 8025 / 15 makes the dialog 535 pixels high, and 6975 / 15 makes the frame 465, leaving
        // the rest for the buttons and status bar.
        setFixedSize(width(), 8025 / kTwipsPerPixel);
        QelConsistencyCheck->setFixedHeight(6975 / kTwipsPerPixel);
        sGrid1->show();
        qel::MsgBox("Tavrin will now identify the pair-wise comparisons that are causing "
                    "inconsistencies.\n\nThis may "
                    "take a while.  Press ESC to terminate the iterations.",
                    qel::vbInformation | qel::vbOKOnly, "Tavrin Warning");
        sGrid1->Clear(true);
        sGrid1->ImageList(ImageList1);
        // These two columns keep the item numbers of each row. They move with the row when the
        // list is sorted, so a row can still be traced to its judgement.
        sGrid1->AddColumn("RowIndex", {}, ecgHdrAlignLeft, -1, -1, false);
        sGrid1->AddColumn("ColumnIndex", {}, ecgHdrAlignLeft, -1, -1, false);
        sGrid1->AddColumn("Type", {}, ecgHdrAlignLeft, -1, 18, true, true);
        sGrid1->AddColumn("Compare", "Compare", ecgHdrAlignLeft, -1, 150);
        sGrid1->AddColumn("Against", "Against", ecgHdrAlignLeft, -1, 150);
        sGrid1->AddColumn("Current", "Current", ecgHdrAlignLeft, -1, 75, false);
        sGrid1->AddColumn("Proposed", "Proposed", ecgHdrAlignLeft, -1, 75, false);
        // Sorted as numbers because Exact may write an exponent: as text, 1.5e-05 would come after
        // 0.05.
        sGrid1->AddColumn("CR", {}, ecgHdrAlignLeft, -1, -1, false, false, {}, ecgSrtNumeric);
        sGrid1->DefaultRowHeight(18);

        Matrix result;
        double finalRatio = 0;
        const int maximum = qel::CheckedInt(qel::CDbl(qel::Variant(tb_Iterations->text().toStdString())));
        m_Importance::OptimiserHooks hooks;
        hooks.Status = [this](const std::string& text) {
            StatusBar1->PanelText(1, QString::fromStdString(text));
            // Draws the text at once, without waiting for the event loop to get its turn.
            StatusBar1->repaint();
        };
        hooks.TakeKey = [this] { return TakeKey(); };
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            searching_ = true;
            qApp->installEventFilter(this);
            // The dialog answers again, on every path, before any box.
            const qel::ScopeExit searched([this] {
                qApp->removeEventFilter(this);
                searching_ = false;
                QApplication::restoreOverrideCursor();
            });
            // The target of 0.1 is the same bound the verdicts use. The search reports through
            // result and finalRatio, and its state ends with this block, before the list is
            // filled.
            m_Importance::OptimizeConsistency(matrix_, result, finalRatio, 0.1, maximum, hooks);
        }

        const long n = matrix_.Rows();
        // A result of another size, such as one left empty, is not indexed at all; the list then
        // stays empty and the status says that nothing feasible was found.
        const bool sized = result.Rows() == n && result.Columns() == n;
        // A pair appears twice in the matrix, once as the reciprocal, so the part below the
        // diagonal is enough to list it once. Four items give at most six rows.
        for (long i = 1; i <= n && sized; ++i)
            for (long j = 1; j < i; ++j) {
                // An exact comparison: a judgement that differs at all gets a row.
                if (result(i, j) == matrix_(i, j)) continue;
                const int row = sGrid1->AddRow();
                sGrid1->CellText(row, "RowIndex", QString::number(i));
                sGrid1->CellText(row, "ColumnIndex", QString::number(j));
                sGrid1->CellDetails(row, "Type", QString(), DT_CENTER, result(i, j) > matrix_(i, j) ? 3 : 2);
                for (const auto& [key, name] : {std::pair{"Compare", i}, std::pair{"Against", j}})
                    sGrid1->CellDetails(row, key, QString::fromStdString(qel::At(names_, name - 1)),
                                        DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
                sGrid1->CellText(row, "Current", QString::fromStdString(Three(matrix_(i, j))));
                sGrid1->CellText(row, "Proposed", QString::fromStdString(Three(result(i, j))));
            }
        // Taken before the panel is overwritten, because the last text reported by the search
        // becomes part of both closing messages.
        const QString shown = StatusBar1->PanelText(1);
        if (sGrid1->Rows() == 0) {
            StatusBar1->PanelText(
                1, "Final " + shown + "     Iterations terminated: Could not find any feasible solutions.");
        } else {
            // Each change alone: the ratio the matrix would have with only
            // that judgement moved, so the most helpful changes sort first.
            for (int row = 1; row <= sGrid1->Rows(); ++row) {
                const long i = sGrid1->CellText(row, "RowIndex").toLong();
                const long j = sGrid1->CellText(row, "ColumnIndex").toLong();
                Matrix alone = matrix_;
                alone(i, j) = result(i, j);
                // The mirrored judgement must move with it to keep the matrix reciprocal: a change
                // to 4 puts 0.25 on the other side.
                alone(j, i) = 1 / result(i, j);
                // Declared inside the loop, so each row starts from 500 whatever CR does with the
                // variable.
                long simulations = 500;
                sGrid1->CellText(row, "CR", Exact(m_Importance::CR(alone, simulations)));
            }
            StatusBar1->PanelText(1, "Final " + shown + "     Final Consistency Ratio: " + Four(finalRatio));
        }
        // Goes through the click handler to share its sorting. A column not yet ascending becomes
        // ascending, which puts the lowest ratio at the top.
        sGrid1_ColumnClick(sGrid1->ColumnIndex("CR"));
        but_More->setEnabled(false);
    });
}

// Sorts by the clicked column and reverses the order on the next click. The arrow and the two name
// columns do not sort.
void frm_ImportanceCheckQuick::sGrid1_ColumnClick(int col) {
    qelcommon::Trapped(HandOver, "frm_ImportanceCheckQuick.sGrid1_ColumnClick", [&] {
        for (const char* fixed : {"Type", "Against", "Compare"})
            if (col == sGrid1->ColumnIndex(fixed)) return;
        cGridSortObject& sort = sGrid1->SortObject();
        sort.Clear();
        const int order =
            sGrid1->ColumnSortOrder(col) == ecgSortAscending ? ecgSortDescending : ecgSortAscending;
        sort.SortColumn(1, col);
        sort.SortOrder(1, order);
        // The order is kept in the column as well as in the sort object, since the test above
        // reads it from the column to decide on the next direction.
        sGrid1->ColumnSortOrder(col, order);
        sort.SortType(1, sGrid1->ColumnSortType(col));
        sGrid1->Sort();
    });
}

// Selects the sheet cell of the chosen judgement. It uses the item numbers held in the row,
// because the row's position says nothing once the list is sorted.
void frm_ImportanceCheckQuick::sGrid1_SelectionChange(int row, int) {
    qelcommon::Trapped(HandOver, "frm_ImportanceCheckQuick.sGrid1_SelectionChange", [&] {
        const long i =
            qel::CheckedLong(qel::CDbl(qel::Variant(sGrid1->CellText(row, "RowIndex").toStdString())));
        const long j =
            qel::CheckedLong(qel::CDbl(qel::Variant(sGrid1->CellText(row, "ColumnIndex").toStdString())));
        const Layout l; // an item's row and column do not depend on the count
        m_Importance::detail::Sheet().Cells(l.ItemRow(i), l.MatrixColumn(j)).Select();
    });
}

void frm_ImportanceCheckQuick::but_OK_Click() {
    accept();
}

// Sets the up-down and leaves the text box to the Change connection made in Build, so both stay in
// step.
void frm_ImportanceCheckQuick::SetIterations(int value) {
    ud_Iterations->Value(value);
}

// A snapshot of what the dialog shows, with numbers as their displayed text.
frm_ImportanceCheckQuick::Model frm_ImportanceCheckQuick::model() const {
    Model m;
    m.maxEigenvalue = tb_MaxEigenvalue->text().toStdString();
    m.consistencyIndex = tb_ConsistencyIndex->text().toStdString();
    m.randomCI = tb_RandomCI->text().toStdString();
    m.consistencyRatio = tb_ConsistencyRatio->text().toStdString();
    m.result = lb_Result->text().toStdString();
    m.action = lb_Action->text().toStdString();
    m.iterations = tb_Iterations->text().toStdString();
    m.status = StatusBar1->PanelText(1).toStdString();
    // isHidden rather than isVisible: a child of a dialog not yet on screen is not visible, even
    // though nobody has hidden it.
    m.goodShown = !pb_Good->isHidden();
    m.badShown = !pb_Bad->isHidden();
    m.calculateShown = !but_Calculate->isHidden();
    m.calculateEnabled = but_Calculate->isEnabled();
    m.moreShown = !but_More->isHidden();
    m.moreEnabled = but_More->isEnabled();
    m.listShown = !sGrid1->isHidden();
    // The columns are added only by but_More_Click, so before that there are no cells to look up
    // by name.
    if (sGrid1->Columns() == 0) return m;
    for (int row = 1; row <= sGrid1->Rows(); ++row) {
        Row r;
        r.i = sGrid1->CellText(row, "RowIndex").toLong();
        r.j = sGrid1->CellText(row, "ColumnIndex").toLong();
        r.compare = sGrid1->CellText(row, "Compare").toStdString();
        r.against = sGrid1->CellText(row, "Against").toStdString();
        r.current = sGrid1->CellText(row, "Current").toStdString();
        r.proposed = sGrid1->CellText(row, "Proposed").toStdString();
        r.icon = sGrid1->CellIcon(row, "Type");
        // Reads back the full digits written by Exact, so the rank has not lost precision to
        // display rounding.
        r.rank = sGrid1->CellText(row, "CR").toDouble();
        m.rows.push_back(r);
    }
    return m;
}

} // namespace qelTavrin3
