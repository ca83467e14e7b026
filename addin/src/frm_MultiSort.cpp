/*
 * Shows a dialog that sorts the sheet by up to three keys, with one frame for rows and one for
 * columns. Build makes both frames with the same code and connects their signals, then Form_Load
 * reads the entries from the sheet and fills the lists. From then on a changed key goes through
 * ApplyKeyRule, which copies the controls into a plain state, lets m_Sort::KeyRule change it and
 * writes it back. A Sort button hands the frame's choices to m_Sort, together with two callbacks
 * that hide the dialog and show it again.
 */
#include "qelTavrin3/frm_MultiSort.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "internal.h"
#include "qfd_gui.h"

#include "common/EntryTrap.h"
#include "qel/error.h"
#include "qel/gui/frame_control.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace qelTavrin3 {

using m_QFD::gui::Named;

namespace {

// Positions are given in twips, as the dialog was drawn.
QRect SortTwips(int left, int top, int width, int height) {
    // Fifteen twips make one pixel, as at 96 dots per inch. The division drops the remainder, so a
    // width of 1000 gives 66 pixels.
    return {left / 15, top / 15, width / 15, height / 15};
}

enum class Pointing { Down, Up, Right, Left };

// A small arrow beside a key: down or right for ascending, up or left for descending.
QPixmap SortArrow(Pointing where, int width, int height) {
    QPixmap p(width, height);
    // A new pixmap holds undefined pixels, so it is cleared first; around the arrow the frame
    // behind shows through.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 128));
    const double w = width, h = height;
    QPolygonF shape;
    switch (where) {
    case Pointing::Down:
        // Seven points: a shaft over the middle 30 percent of the width, then a head over the full
        // width from half the height to the tip. At 16 by 20 the shaft runs from x 5.6 to 10.4 and
        // the head from y 10 to 20.
        shape << QPointF(w * 0.35, 0) << QPointF(w * 0.65, 0) << QPointF(w * 0.65, h * 0.5)
              << QPointF(w, h * 0.5) << QPointF(w * 0.5, h) << QPointF(0, h * 0.5)
              << QPointF(w * 0.35, h * 0.5);
        break;
    case Pointing::Up:
        shape << QPointF(w * 0.35, h) << QPointF(w * 0.65, h) << QPointF(w * 0.65, h * 0.5)
              << QPointF(w, h * 0.5) << QPointF(w * 0.5, 0) << QPointF(0, h * 0.5)
              << QPointF(w * 0.35, h * 0.5);
        break;
    case Pointing::Right:
        // The down arrow with its two axes exchanged; Up and Left are the mirror images of Down
        // and Right.
        shape << QPointF(0, h * 0.35) << QPointF(0, h * 0.65) << QPointF(w * 0.5, h * 0.65)
              << QPointF(w * 0.5, h) << QPointF(w, h * 0.5) << QPointF(w * 0.5, 0)
              << QPointF(w * 0.5, h * 0.35);
        break;
    case Pointing::Left:
        shape << QPointF(w, h * 0.35) << QPointF(w, h * 0.65) << QPointF(w * 0.5, h * 0.65)
              << QPointF(w * 0.5, h) << QPointF(0, h * 0.5) << QPointF(w * 0.5, 0)
              << QPointF(w * 0.5, h * 0.35);
        break;
    }
    g.drawPolygon(shape);
    return p;
}

QString Member(const char* name, int i) {
    // Gives the name in the form of a control array element, such as dd_Rows(0) for the first row
    // key.
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

template <class W> W* NamedMember(W* widget, const char* name, int i) {
    // Returns the widget with its own type, so a control can be created, named and stored in one
    // expression.
    widget->setObjectName(Member(name, i));
    return widget;
}

// The selected entry's place; -1 for a typed text, which selects none.
int KeyPosition(const QComboBox* list) {
    // An editable list keeps its current index while the user types over the text, so the index
    // alone is not enough. With entry 2 reading "Cost" and the box reading "Cos", the texts differ
    // and the result is -1.
    const int i = list->currentIndex();
    return i >= 0 && list->currentText() == list->itemText(i) ? i : -1;
}

} // namespace

// Build comes first: Form_Load fills the lists made there and relies on the signals being
// connected already.
frm_MultiSort::frm_MultiSort(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Load();
}

frm_MultiSort::~frm_MultiSort() = default;

// Lays out one side of the dialog. The flag selects position, names, arrow shapes and handlers;
// the rest is common to both sides. The controls are children of the dialog or of something inside
// it, so Qt deletes them with it.
void frm_MultiSort::BuildFrame(Frame& f, bool rows) {
    f.frame = Named(new qel::gui::qelFrameControl({}, this), rows ? "fr_Row" : "fr_Column");
    // The rows frame ends at 120 + 3135 = 3255 twips and the columns frame begins at 3360, which
    // leaves a gap of 7 pixels.
    f.frame->setGeometry(SortTwips(120, rows ? 120 : 3360, 5415, 3135));
    const char* const labels[3] = {"Sort By:", "Then By:", "Then By:"};
    const char* const labelNames[2][3] = {{"Label1", "Label2", "Label3"}, {"Label6", "Label7", "Label8"}};
    const char* const lineNames[2][3] = {{"Line1", "Line2", "Line3"}, {"Line8", "Line9", "Line10"}};
    const int side = rows ? 0 : 1;
    for (int i = 0; i < 3; ++i) {
        // Each key takes a band of 720 twips: the tops are 360, 1080 and 1800, or 24, 72 and 120
        // pixels.
        const int top = 360 + 720 * i;
        auto* label = Named(new QLabel(labels[i], f.frame), labelNames[side][i]);
        label->setGeometry(SortTwips(120, top - 15, 1000, 255));
        auto* line = Named(new QFrame(f.frame), lineNames[side][i]);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        // The separating line starts after the label, and "Then By:" needs more room than "Sort
        // By:"; both lines end at 5400 twips.
        const int from = i == 0 ? 720 : 840;
        line->setGeometry(SortTwips(from, top + 105, 5400 - from, 30));

        f.keys[i] = NamedMember(new QComboBox(f.frame), rows ? "dd_Rows" : "dd_Columns", i);
        f.keys[i]->setEditable(true);
        // Enter on a typed text must not add it as an entry, since the key rule works with places
        // in the list as it was read from the sheet.
        f.keys[i]->setInsertPolicy(QComboBox::NoInsert);
        f.keys[i]->setGeometry(SortTwips(120, top + 360, 3255, 315));

        // Both arrows of a key share this rectangle, 16 by 20 pixels for rows and 23 by 16 for
        // columns, so they start hidden and the direction handlers show one while hiding the
        // other.
        const QRect arrow = SortTwips(3480, top + 360, rows ? 240 : 345, rows ? 300 : 240);
        f.ascendingArrow[i] = NamedMember(new QLabel(f.frame), rows ? "im_DownArrow" : "im_RightArrow", i);
        f.descendingArrow[i] = NamedMember(new QLabel(f.frame), rows ? "im_UpArrow" : "im_LeftArrow", i);
        f.ascendingArrow[i]->setPixmap(
            SortArrow(rows ? Pointing::Down : Pointing::Right, arrow.width(), arrow.height()));
        f.descendingArrow[i]->setPixmap(
            SortArrow(rows ? Pointing::Up : Pointing::Left, arrow.width(), arrow.height()));
        for (QLabel* a : {f.ascendingArrow[i], f.descendingArrow[i]}) {
            a->setGeometry(arrow);
            a->hide();
        }

        // Radio buttons exclude one another among the children of one parent. Each key's pair
        // therefore needs a parent of its own; placed directly in the frame, all six would form
        // one group and only one key could hold a direction.
        f.pictures[i] = NamedMember(new QWidget(f.frame), rows ? "Picture1" : "Picture2", i);
        f.pictures[i]->setGeometry(SortTwips(rows ? 3840 : 3960, top + 240, rows ? 1455 : 1335, 550));
        f.ascending[i] = NamedMember(new QRadioButton("Ascending", f.pictures[i]),
                                     rows ? "ob_Row_Ascending" : "ob_Col_Ascending", i);
        f.descending[i] = NamedMember(new QRadioButton("Descending", f.pictures[i]),
                                      rows ? "ob_Row_Descending" : "ob_Col_Descending", i);
        // These are pixels, not twips: the two buttons overlap by one and take 33 of the 36 pixels
        // that 550 twips give.
        f.ascending[i]->setGeometry(0, 0, f.pictures[i]->width(), 17);
        f.descending[i]->setGeometry(0, 16, f.pictures[i]->width(), 17);

        // Choosing an entry with a different text raises this signal and editTextChanged, so the
        // rule runs twice; typing raises only the latter. The index and the side are captured by
        // value because they are gone when a signal arrives.
        connect(f.keys[i], &QComboBox::currentIndexChanged, this,
                [this, rows, i] { rows ? dd_Rows_Click(i) : dd_Columns_Click(i); });
        connect(f.keys[i], &QComboBox::editTextChanged, this,
                [this, rows, i] { rows ? dd_Rows_Change(i) : dd_Columns_Change(i); });
        // The signal comes from the button going off as well as from the one going on, and only
        // the latter acts. It also follows setChecked, so the arrows keep up when FillFrame or
        // SetChoices changes a direction.
        connect(f.ascending[i], &QRadioButton::toggled, this, [this, rows, i](bool on) {
            if (on) rows ? ob_Row_Ascending_Click(i) : ob_Col_Ascending_Click(i);
        });
        connect(f.descending[i], &QRadioButton::toggled, this, [this, rows, i](bool on) {
            if (on) rows ? ob_Row_Descending_Click(i) : ob_Col_Descending_Click(i);
        });
    }
    f.sort = Named(new QPushButton("Sort", f.frame), rows ? "but_Row_Sort" : "but_Col_Sort");
    f.sort->setGeometry(SortTwips(120, 2640, 1335, 375));
    // A push button in a dialog takes over Enter when it gets the focus, unless this is off. With
    // it off, Enter stays with Close.
    f.sort->setAutoDefault(false);
}

void frm_MultiSort::Build() {
    setObjectName("frm_MultiSort");
    setWindowTitle("Sorting");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    BuildFrame(rows_, true);
    BuildFrame(columns_, false);
    but_Close = Named(new QPushButton("Close", this), "but_Close");
    but_Close->setDefault(true); // Enter presses it
    but_Close->setGeometry(SortTwips(4200, 6600, 1335, 375));
    but_Close->setAutoDefault(false);
    // 378 by 472 pixels, room for both frames; Form_Load shrinks the dialog when there is no
    // column frame.
    setFixedSize(5670 / 15, 7080 / 15);
    m_QFD::gui::UseTahoma(*this);

    // Tab order: each frame's keys with their directions, its Sort, then Close.
    QWidget* previous = nullptr;
    for (Frame* f : {&rows_, &columns_}) {
        for (int i = 0; i < 3; ++i)
            for (QWidget* w :
                 std::initializer_list<QWidget*>{f->keys[i], f->ascending[i], f->descending[i]}) {
                // setTabOrder links two controls at a time, so each one is tied to its
                // predecessor; the very first has none.
                if (previous) setTabOrder(previous, w);
                previous = w;
            }
        setTabOrder(previous, f->sort);
        previous = f->sort;
    }
    setTabOrder(previous, but_Close);

    // The frame holding the focused control is drawn as focused; Close is in neither.
    auto* focus = new m_QFD::gui::FocusWatch(this, [this](QWidget* w) {
        // isAncestorOf looks through all levels, which the direction buttons need: they sit in a
        // picture widget inside the frame.
        const bool inRows = rows_.frame->isAncestorOf(w);
        const bool inColumns = columns_.frame->isAncestorOf(w);
        if (inRows) {
            rows_.frame->Focus(true);
            columns_.frame->Focus(false);
        } else if (inColumns) {
            rows_.frame->Focus(false);
            columns_.frame->Focus(true);
        } else {
            rows_.frame->Focus(false);
            columns_.frame->Focus(false);
        }
    });
    for (Frame* f : {&rows_, &columns_}) {
        for (int i = 0; i < 3; ++i)
            for (QWidget* w : std::initializer_list<QWidget*>{f->keys[i], f->ascending[i], f->descending[i]})
                focus->Watch(w);
        focus->Watch(f->sort);
    }
    focus->Watch(but_Close);

    connect(rows_.sort, &QPushButton::clicked, this, &frm_MultiSort::but_Row_Sort_Click);
    connect(columns_.sort, &QPushButton::clicked, this, &frm_MultiSort::but_Col_Sort_Click);
    connect(but_Close, &QPushButton::clicked, this, &frm_MultiSort::but_Close_Click);
}

// Gives the three lists the same entries, sets the directions to ascending and selects the
// starting keys. With onlyWhenFilled, used for columns, empty lists are passed over; without it an
// empty first list ends in the runtime error below.
void frm_MultiSort::FillFrame(Frame& f, const std::vector<std::string>& entries, bool onlyWhenFilled) {
    for (QComboBox* list : f.keys) {
        // Without the blocker, clear and the first addItem would raise change signals and run the
        // key rule on a frame that is only partly filled.
        const QSignalBlocker quiet(list);
        list->clear();
        for (const std::string& e : entries)
            list->addItem(QString::fromStdString(e));
    }
    // The buttons are not blocked: checking one raises toggled, which shows its arrow before the
    // rule reads the arrows.
    for (QRadioButton* b : f.ascending)
        b->setChecked(true);
    // The selections run the key rule as the user's choices would; a list that
    // already shows the entry raises nothing, so the rule is run here too.
    for (int i : {2, 1, 0}) {
        if (onlyWhenFilled && f.keys[i]->count() == 0) continue;
        f.keys[i]->setCurrentIndex(0);
        // Runs for key 2, then 1, then 0, so the first key's rule works last, on the state the
        // other two have left.
        ApplyKeyRule(f, i);
    }
    if (onlyWhenFilled && f.keys[0]->count() == 0) return;
    // The first key starts on the third entry, place 2, so a list with fewer than three entries
    // has nothing to select and raises the error.
    if (f.keys[0]->count() < 3) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    // Going from place 0 to 2 is a real change, so the signal runs the rule and no direct call is
    // needed.
    f.keys[0]->setCurrentIndex(2);
}

void frm_MultiSort::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_MultiSort.Form_Load", [&] {
        qelxl::Worksheet& ws = detail::Sheet();
        // Kept for HelpContext, which picks the help number from it at each show and resize.
        kind_ = m_Interface::GetWorksheetTypeWS(&ws);
        const long R = m_Interface::GetNumberofRows();
        const long C = m_Interface::GetNumberofColumns();
        const m_Sort::KeyLists lists = m_Sort::ReadKeyLists(ws, static_cast<WorksheetType>(kind_), R, C);
        rows_.frame->Caption(QString::fromStdString(lists.rowCaption));
        if (!lists.columnFrame) {
            columns_.frame->hide();
            // Close moves up to where the column frame began, y 224. With its height of 25 and a
            // margin of 8, the dialog becomes 257 pixels high instead of 472.
            but_Close->move(but_Close->x(), 3360 / 15);
            // The outer height of 4320 twips less the title bar.
            setFixedSize(width(), but_Close->y() + but_Close->height() + 120 / 15);
        }
        columns_.frame->Caption(QString::fromStdString(lists.columnCaption));
        for (QComboBox* list : columns_.keys)
            list->clear();
        FillFrame(rows_, lists.rows, false);
        FillFrame(columns_, lists.columns, true);
    });
}

// Index is the key that changed, 0 to 2. The rule sees all three keys, because a change in one may
// affect what the others allow.
void frm_MultiSort::ApplyKeyRule(Frame& f, int index) {
    m_Sort::FrameState state;
    for (size_t k = 0; k < 3; ++k) {
        m_Sort::KeyState& s = state.keys[k];
        s.position = KeyPosition(f.keys[k]);
        s.listEnabled = f.keys[k]->isEnabled();
        // One button stands for the pair: both are enabled or disabled together further down, so
        // they agree.
        s.directionEnabled = f.ascending[k]->isEnabled();
        s.ascending = f.ascending[k]->isChecked();
        // isHidden reads the arrow's own flag. isVisible would be false for every arrow while the
        // dialog is not yet shown, as during Form_Load, and the write-back would then hide them
        // all.
        s.ascendingArrow = !f.ascendingArrow[k]->isHidden();
        s.descendingArrow = !f.descendingArrow[k]->isHidden();
    }
    state.sortEnabled = f.sort->isEnabled();
    m_Sort::KeyRule(state, index);
    // Enabling and showing raise none of the signals connected in BuildFrame, so writing back
    // cannot start the rule again.
    for (size_t k = 0; k < 3; ++k) {
        const m_Sort::KeyState& s = state.keys[k];
        f.keys[k]->setEnabled(s.listEnabled);
        f.ascending[k]->setEnabled(s.directionEnabled);
        f.descending[k]->setEnabled(s.directionEnabled);
        f.ascendingArrow[k]->setVisible(s.ascendingArrow);
        f.descendingArrow[k]->setVisible(s.descendingArrow);
    }
    f.sort->setEnabled(state.sortEnabled);
}

void frm_MultiSort::dd_Rows_Change(int Index) {
    qelcommon::Trapped(HandOver, "frm_MultiSort.dd_Rows_Change", [&] { ApplyKeyRule(rows_, Index); });
}

// Choosing and typing follow the same rule; KeyPosition tells them apart.
void frm_MultiSort::dd_Rows_Click(int Index) {
    dd_Rows_Change(Index);
}

void frm_MultiSort::dd_Columns_Change(int Index) {
    qelcommon::Trapped(HandOver, "frm_MultiSort.dd_Columns_Change", [&] { ApplyKeyRule(columns_, Index); });
}

void frm_MultiSort::dd_Columns_Click(int Index) {
    dd_Columns_Change(Index);
}

// Reached only when the button goes on. Showing one arrow and hiding the other keeps the shared
// place to a single picture.
void frm_MultiSort::ob_Row_Ascending_Click(int Index) {
    rows_.ascendingArrow[static_cast<size_t>(Index)]->show();
    rows_.descendingArrow[static_cast<size_t>(Index)]->hide();
}

void frm_MultiSort::ob_Row_Descending_Click(int Index) {
    rows_.descendingArrow[static_cast<size_t>(Index)]->show();
    rows_.ascendingArrow[static_cast<size_t>(Index)]->hide();
}

void frm_MultiSort::ob_Col_Ascending_Click(int Index) {
    columns_.ascendingArrow[static_cast<size_t>(Index)]->show();
    columns_.descendingArrow[static_cast<size_t>(Index)]->hide();
}

void frm_MultiSort::ob_Col_Descending_Click(int Index) {
    columns_.descendingArrow[static_cast<size_t>(Index)]->show();
    columns_.ascendingArrow[static_cast<size_t>(Index)]->hide();
}

// The callbacks hold a pointer to this dialog, so the result must not be used after the dialog is
// gone.
m_Sort::Reshow frm_MultiSort::ShowingAgain() {
    m_Sort::Reshow r;
    r.hide = [this] { hide(); };
    r.show = [this] {
        ++shownAgain_;
        // Modal again from inside the click: it returns when the user closes
        // the dialog, which also ends every level below this one.
        QEventLoop loop;
        // Connected before show, so that a close cannot be missed and leave the loop running.
        const auto closed = connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        // Modality takes effect only when a window is shown, so it is set while the dialog is
        // still hidden.
        setWindowModality(Qt::ApplicationModal);
        show();
        loop.exec();
        disconnect(closed);
    };
    return r;
}

// The choices are read into a copy before the sort begins, so hiding the dialog or changing its
// lists later does not alter the sort that is running.
void frm_MultiSort::but_Row_Sort_Click() {
    qelcommon::Trapped(HandOver, "frm_MultiSort.but_Row_Sort_Click",
                       [&] { m_Sort::SortRows(detail::Sheet(), Choices(rows_), ShowingAgain()); });
}

void frm_MultiSort::but_Col_Sort_Click() {
    qelcommon::Trapped(HandOver, "frm_MultiSort.but_Col_Sort_Click",
                       [&] { m_Sort::SortColumns(detail::Sheet(), Choices(columns_), ShowingAgain()); });
}

void frm_MultiSort::but_Close_Click() {
    // Emits finished, which also ends the loop that ShowingAgain may be waiting in.
    reject();
}

void frm_MultiSort::HelpContext() {
    switch (kind_) {
    case qelCriterionImportance:
    case qelAHP:
        helpContext_ = 240;
        break;
    case qelPugh:
    case qelTOPSIS:
    case qelQELMatrix:
        helpContext_ = 241;
        break;
    case qelWhatImportance:
        helpContext_ = 242;
        break;
    case qelQFD:
        helpContext_ = 243;
        break;
    // Other kinds keep the number that was there before.
    default:
        break;
    }
    setProperty("HelpContextID", static_cast<qlonglong>(helpContext_));
}

// The number is set before the base class handles the event, so it is in place whenever the dialog
// appears, also after a sort has shown it again.
void frm_MultiSort::showEvent(QShowEvent* event) {
    HelpContext();
    QDialog::showEvent(event);
}

void frm_MultiSort::resizeEvent(QResizeEvent* event) {
    HelpContext();
    QDialog::resizeEvent(event);
}

// The text is taken as it stands, whether selected or typed. Reading the descending button is
// enough: the pair is exclusive, so unchecked means ascending.
m_Sort::KeyChoices frm_MultiSort::Choices(const Frame& f) const {
    m_Sort::KeyChoices keys;
    for (size_t k = 0; k < 3; ++k)
        keys[k] = {f.keys[k]->currentText().toStdString(), f.descending[k]->isChecked()};
    return keys;
}

void frm_MultiSort::SetChoices(Frame& f, const m_Sort::KeyChoices& keys) {
    for (size_t k = 0; k < 3; ++k) {
        (keys[k].descending ? f.descending[k] : f.ascending[k])->setChecked(true);
        const QString text = QString::fromStdString(keys[k].text);
        // A text found in the list is selected, giving the rule a place; any other text goes in as
        // typed and counts as place -1. With duplicates the first match is taken.
        const int at = f.keys[k]->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            f.keys[k]->setCurrentIndex(at);
        else
            f.keys[k]->setEditText(text);
    }
}

frm_MultiSort::Model frm_MultiSort::model() const {
    return {Choices(rows_), Choices(columns_)};
}

void frm_MultiSort::setModel(const Model& m) {
    SetChoices(rows_, m.rows);
    // isVisibleTo asks whether the frame itself was hidden, even if the dialog is not on screen.
    // When Form_Load has hidden the columns, their part of the model is ignored.
    if (columns_.frame->isVisibleTo(this)) SetChoices(columns_, m.columns);
}

// The first list speaks for all three, since FillFrame gives them the same entries and typed texts
// are not inserted.
std::vector<std::string> frm_MultiSort::RowEntries() const {
    std::vector<std::string> e;
    for (int i = 0; i < rows_.keys[0]->count(); ++i)
        e.push_back(rows_.keys[0]->itemText(i).toStdString());
    return e;
}

std::vector<std::string> frm_MultiSort::ColumnEntries() const {
    std::vector<std::string> e;
    for (int i = 0; i < columns_.keys[0]->count(); ++i)
        e.push_back(columns_.keys[0]->itemText(i).toStdString());
    return e;
}

} // namespace qelTavrin3
