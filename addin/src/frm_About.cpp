/*
 * Builds and runs the about box: a fixed-size dialog with a picture, a grid of component names and
 * versions, and two link labels. The constructor creates and wires the widgets in Build, then
 * fills the grid in Form_Load, where versions come from the service table, library objects and a
 * macro call. Clicks on the labels and the picture reach the dialog through its event filter and
 * end in UrlClick, which opens the target kept in the widget's "tag" property. Grid columns keep
 * the widths that Form_Load gives them, since both resizing slots cancel.
 */
#include "qelTavrin3/frm_About.h"

#include "qelTavrin3/State.h"

#include "internal.h"
#include "qfd_gui.h"
#include "windows_gui.h"

#include "common/EntryTrap.h"
#include "common/gui/frm_About2.h"
#include "qel/errorhandler.h"
#include "qel/gui/grid.h"
#include "qel/gui/picture_box.h"
#include "qel/trail.h"
#include "qel/variant.h"
#include "qel/xml.h"
#include "qelTavrinObjects3/Template.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include <functional>

namespace qelTavrin3 {

namespace gui = m_QFD::gui;
using detail::App;

namespace {

// A twip is 1/1440 inch, so at 96 dpi the height of 15 is one pixel and the width of 6360 is 424,
// the full width of the dialog.
QFrame* SeparatorAt(QWidget* parent, const char* name, int topTwips) {
    auto* line = gui::Named(new QFrame(parent), name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setGeometry(windows::Twips(0, topTwips, 6360, 15));
    line->setForegroundRole(QPalette::Dark); // the button shadow
    return line;
}

// Gives only the looks of a link: the label does not react to clicks by itself, and UrlClick later
// reads the target from the "tag" property set here.
QLabel* LinkLabel(QWidget* parent, const char* name, const char* text, const char* tag) {
    auto* label = gui::Named(new QLabel(text, parent), name);
    label->setProperty("tag", QString::fromLatin1(tag));
    label->setStyleSheet("color: #0000ff;");
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A version entry of the service table; an empty one stands for a component
// that is not installed.
std::string EntryVersion(const ServiceTable::VersionEntry& entry) {
    return entry ? entry() : std::string();
}

} // namespace

frm_About::frm_About(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Load();
}

void frm_About::Build() {
    setObjectName("frm_About");
    setWindowTitle("About Tavrin");
    setFixedSize(windows::Twips(0, 0, 6360, 5730).size());
    Picture2 = gui::Named(new qel::gui::PictureBox(this), "Picture2");
    Picture2->setGeometry(windows::Twips(0, 0, 6360, 1890));
    Picture2->SetImage(qelcommon::frm_About2::PlaceholderLogo().toImage());
    Picture2->setProperty("tag", QString());
    Line9 = SeparatorAt(this, "Line9", 1920);
    lb_Version = gui::Named(new qel::gui::vbalGrid(this), "lb_Version");
    lb_Version->setGeometry(windows::Twips(120, 3300, 3255, 1695));
    Label8 = gui::Named(new QLabel("Technical Support:", this), "Label8");
    Label8->setGeometry(windows::Twips(3480, 3240, 2295, 255));
    Label4 = LinkLabel(this, "Label4", qelcommon::kSupportMailText, qelcommon::kSupportMailLink);
    Label4->setGeometry(windows::Twips(3480, 3480, 2775, 255));
    but_OK = gui::Named(new QPushButton("OK", this), "but_OK");
    but_OK->setGeometry(windows::Twips(4920, 4680, 1335, 375));
    Line1 = SeparatorAt(this, "Line1", 5160);
    Label3 = LinkLabel(this, "Label3", qelcommon::kSupportWebText, qelcommon::kSupportWebLink);
    Label3->setGeometry(windows::Twips(120, 5460, 6135, 255));
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The font copies below are taken after UseTahoma has run, so they change only the weight or
    // underline of what it set; taken earlier, they would carry the old font back onto the labels.
    gui::UseTahoma(*this);
    QFont bold = Label8->font();
    bold.setBold(true);
    Label8->setFont(bold);
    QFont underlined = Label4->font();
    underlined.setUnderline(true);
    Label4->setFont(underlined);
    Label3->setFont(underlined);

    connect(but_OK, &QPushButton::clicked, this, &frm_About::but_OK_Click);
    // Both resizing slots answer through a bool reference, which needs a direct connection; grid
    // and dialog live in one thread, so the default connection type is direct.
    connect(lb_Version, &qel::gui::vbalGrid::ColumnDividerDblClick, this,
            &frm_About::lb_Version_ColumnDividerDblClick);
    connect(lb_Version, &qel::gui::vbalGrid::ColumnWidthStartChange, this,
            &frm_About::lb_Version_ColumnWidthChanging);
    connect(lb_Version, &qel::gui::vbalGrid::ColumnWidthChanging, this,
            &frm_About::lb_Version_ColumnWidthChanging);
    // QLabel has no clicked signal, so mouse releases are caught by the event filter.
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, Label4, Picture2})
        w->installEventFilter(this);
}

bool frm_About::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label3) Label3_Click();
        if (watched == Label4) Label4_Click();
        if (watched == Picture2) Picture2_Click();
    }
    // The release is not swallowed: it is passed on to the base class after the click was handled.
    return QDialog::eventFilter(watched, event);
}

void frm_About::Form_Load() {
    // Every step may fail on its own: a component that does not answer keeps
    // its row with an empty version, and the box still opens.
    qel::ResumeNext([this] {
        lb_Version->GridLines(true);
        lb_Version->RowMode(true);
    });
    qel::ResumeNext([this] { lb_Version->AddColumn("Component", "Component", 2, -1, 120); });
    qel::ResumeNext([this] { lb_Version->AddColumn("Version", "Version", 2, -1, 20); });
    qel::ResumeNext([this] {
        // The version column takes the rest of the grid, so no version is cut.
        const int inside = lb_Version->width() - 2 * lb_Version->frameWidth() -
                           lb_Version->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Build has already fixed the grid's size, so width() can be used here. With 200 pixels
        // inside, 200 - 120 leaves 80 for the version; with 130 the result would be 10, and max
        // keeps it at 20.
        lb_Version->ColumnWidth("Version", std::max(20, inside - 120));
        lb_Version->setEditTriggers(QAbstractItemView::NoEditTriggers);
    });

    const ServiceTable& services = Services();
    // The table holds functions, not results, so no version is asked for until the loop calls
    // version() inside a ResumeNext; a call that throws then costs one cell, not the whole list.
    const std::pair<const char*, std::function<std::string()>> components[] = {
        {"qelTavrin3.dll", [] { return VersionText(); }},
        {"qelAffinity3.dll", [&] { return EntryVersion(services.AffinityVersion); }},
        {"qelTRIZ3.dll", [&] { return EntryVersion(services.TRIZVersion); }},
        {"qelFMEA.dll", [&] { return EntryVersion(services.FMEAVersion); }},
        {"qelErrorHandler3.dll", [] { return qel::ErrorHandler().Version(); }},
        {"qelTavrin.xla", [] { return qel::CStr(App().Run("qelTavrin.xla!Tavrin_Version")); }},
        {"qelMathParser3.dll", [&] { return EntryVersion(services.MathParserVersion); }},
        {"qelXML3.dll", [] { return qelXML3::XMLDocument().Version(); }},
        {"qelTavrinObjects3.dll", [] { return qelTavrinObjects3::cQFDTemplate().DLLVersion(); }},
    };
    for (const auto& [file, version] : components) {
        // row stays 0 when AddRow throws, and the component is then skipped, as grid rows count
        // from 1.
        int row = 0;
        qel::ResumeNext([&] { row = lb_Version->AddRow(); });
        if (row == 0) continue;
        qel::ResumeNext([&] { lb_Version->CellDetails(row, 1, QString::fromLatin1(file), 0); });
        qel::ResumeNext([&] { lb_Version->CellDetails(row, 2, QString::fromStdString(version()), 1); });
    }
}

frm_About::Model frm_About::model() const {
    Model m;
    for (int row = 1; row <= lb_Version->Rows(); ++row)
        m.rows.emplace_back(lb_Version->CellText(row, 1).toStdString(),
                            lb_Version->CellText(row, 2).toStdString());
    return m;
}

void frm_About::but_OK_Click() {
    qelcommon::Trapped(HandOver, "frm_About.but_OK_Click", [&] { accept(); });
}

void frm_About::Label3_Click() {
    qelcommon::Trapped(HandOver, "frm_About.Label3_Click", [&] { UrlClick(Label3); });
}

void frm_About::Label4_Click() {
    qel::ResumeNext([this] { UrlClick(Label4); });
}

void frm_About::Picture2_Click() {
    qel::ResumeNext([this] { UrlClick(Picture2); });
}

// A null widget or one without a tag gives an empty string, and nothing is opened.
void frm_About::UrlClick(QWidget* ctl) {
    qelcommon::Trapped(HandOver, "frm_About.UrlClick", [&] {
        // The logo's tag is empty: a click on it opens nothing.
        const QString tag = ctl ? ctl->property("tag").toString() : QString();
        if (!tag.isEmpty()) qelcommon::frm_About2::OpenLink(tag);
    });
}

void frm_About::lb_Version_ColumnDividerDblClick(int, bool& cancel) {
    cancel = true;
}

// Serves both the start of a drag and each step of it, so a width change is refused at either
// point.
void frm_About::lb_Version_ColumnWidthChanging(int, int, bool& cancel) {
    cancel = true;
}

} // namespace qelTavrin3
