// A small window with the colour controls as the suite's dialogs host them:
// a picker filled from a hidden palette with the spreadsheet colours, a picker
// with every drop-down part shown, and a visible palette of 16 named colours.
//
//   qelSwatchbox3_demo                    run it
//   qelSwatchbox3_demo --screenshot DIR   save DIR/window.png and
//                                         DIR/dropdown.png (drop-down open), then quit
#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/ColorPicker.h"
#include "qelSwatchbox3/frmPicker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>

using namespace qelSwatchbox3;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString shots;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--screenshot")); i >= 0 && i + 1 < args.size())
        shots = args[i + 1];

    QWidget window;
    window.setWindowTitle(QStringLiteral("Colour controls"));
    window.resize(360, 200);
    window.move(40, 40);

    // The hosts' way: a hidden palette filled with the spreadsheet colours,
    // copied into rows 0 to 4 of the picker.
    auto* ColorPalette1 = new ColorPalette(&window);
    ColorPalette1->hide();
    ColorPalette1->FillWith(ccExcel);

    auto* lblFill = new QLabel(QStringLiteral("Cell colour:"), &window);
    lblFill->move(12, 18);
    auto* cp_Fill = new ColorPicker(&window);
    cp_Fill->move(100, 12);
    for (int row = 0; row <= 4; ++row)
        for (int col = 0; col <= 7; ++col)
            cp_Fill->Colors(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row),
                            ColorPalette1->Colors(static_cast<std::uint8_t>(row * 8 + col)));
    cp_Fill->MoreEnabled(false);
    cp_Fill->CustomEnabled(false);
    cp_Fill->DefaultColor(0xFFFFFF);
    cp_Fill->Color(0x99CCFF);
    cp_Fill->setToolTip(QStringLiteral("Select Cell Color"));

    auto* lblAll = new QLabel(QStringLiteral("Every part:"), &window);
    lblAll->move(12, 58);
    auto* cp_All = new ColorPicker(&window);
    cp_All->move(100, 52);
    cp_All->Color(0x0080FF);

    auto* status = new QLabel(QStringLiteral("Pick a colour."), &window);
    status->setGeometry(12, 170, 330, 20);
    auto report = [status](const char* which, long c) {
        status->setText(
            QStringLiteral("%1: &H%2").arg(QString::fromLatin1(which)).arg(c, 6, 16, QLatin1Char('0')));
    };
    QObject::connect(cp_Fill, &ColorPicker::ColorChanged, [=] { report("Cell colour", cp_Fill->Color()); });
    QObject::connect(cp_All, &ColorPicker::ColorChanged, [=] { report("Every part", cp_All->Color()); });

    auto* palette = new ColorPalette(&window);
    palette->FillWith(cc16);
    palette->move(190, 12);
    palette->resize(126, 36);
    QObject::connect(palette, &ColorPalette::Click, [=] {
        report("Palette", palette->Colors(static_cast<std::uint8_t>(palette->SelectedColor())));
    });

    window.show();
    if (shots.isEmpty()) return app.exec();

    QDir().mkpath(shots);
    QTimer::singleShot(400, [&] {
        window.grab().save(shots + QStringLiteral("/window.png"));
        // Photograph the open drop-down from inside its modal loop, with a
        // cell highlighted, then dismiss it.
        QTimer::singleShot(400, [&] {
            if (frmPicker* w = frmPicker::Current()) {
                w->Form_MouseMove(0, 74, 62);
                QTimer::singleShot(200, [&, w] {
                    QScreen* screen = QGuiApplication::primaryScreen();
                    screen->grabWindow(0).save(shots + QStringLiteral("/dropdown.png"));
                    w->Form_MouseUp(1, -10, -10);
                });
            }
        });
        // Should the picture fail, close the drop-down anyway and fail.
        QTimer::singleShot(10000, [&] {
            if (frmPicker* w = frmPicker::Current()) w->hide();
            QFile::remove(shots + QStringLiteral("/dropdown.png"));
        });
        cp_All->DropDown();
        QTimer::singleShot(100, &app, &QApplication::quit);
    });
    return app.exec();
}
