// The grid painter's geometry, the colour dialog's stand-in and what the dialog shows.
#include "qelSwatchbox3/mdlFunctions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qelSwatchbox3;
using namespace qelSwatchbox3::mdlFunctions;

namespace {

// Colour i of a test list: distinct and never the background.
long TestColor(int i) {
    return 0x010203 * (i + 1) & 0xFFFFFF;
}

QImage Paint(int w, int h, int size, int space, int count, long back = 0x808080) {
    std::vector<long> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(TestColor(i));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    DrawColorGrid(p, w, h, back, size, space, -1, ccInset, ccInset, ccNone, colors, 0, 0);
    return image;
}

long At(const QImage& image, int x, int y) {
    return QColorToRgb(image.pixelColor(x, y));
}

TEST(ColorGrid, BoxesGoRowByRowAtTheirPitch) {
    struct Case {
        int w, h, size, space, count;
        int columns, rows; // boxes that fit
    };
    const Case cases[] = {
        {126, 96, 12, 3, 48, 8, 6}, // the property page's palette
        {130, 86, 13, 3, 48, 8, 5}, // the drop-down's grid: colours 40 to 47 do not fit
        {186, 96, 12, 3, 100, 12, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        const QImage image = Paint(c.w, c.h, c.size, c.space, c.count);
        const int pitch = c.size + c.space;
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col) {
                const int i = col + r * c.columns;
                EXPECT_EQ(At(image, 4 + col * pitch + c.size / 2, 4 + r * pitch + c.size / 2), TestColor(i))
                    << "box " << i;
            }
        // The first colour that does not fit is drawn nowhere.
        if (c.count > c.columns * c.rows) {
            const long missing = TestColor(c.columns * c.rows);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_NE(At(image, x, y), missing) << x << "," << y;
        }
    }
}

TEST(ColorGrid, PlacesBeyondTheListStayBackground) {
    const QImage image = Paint(126, 96, 12, 3, 10);
    EXPECT_EQ(At(image, 4 + 1 * 15 + 6, 4 + 1 * 15 + 6), TestColor(9));
    EXPECT_EQ(At(image, 4 + 2 * 15 + 6, 4 + 1 * 15 + 6), 0x808080);
}

TEST(ColorDialog, ScriptAnswersAndCancelIsMinusOne) {
    ColorDialogScript script;
    script.Answer(0).Cancel();
    EXPECT_EQ(ChooseColorDialog(nullptr), 0); // black
    EXPECT_EQ(ChooseColorDialog(nullptr), -1);
    EXPECT_EQ(ChooseColorDialog(nullptr), -1); // empty queue: cancelled
    EXPECT_EQ(script.Shown(), 3);
}

// The dialog itself shows the spectrum, the sample and the fields: of the
// colour lists, their captions and the buttons that feed them nothing.
TEST(ColorDialog, ShowsNoColourListsNorTheirButtons) {
    std::vector<std::string> shown;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        opened = true;
        for (const QWidget* w : dialog->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            const auto* label = qobject_cast<const QLabel*>(w);
            const auto* button = qobject_cast<const QAbstractButton*>(w);
            if (QByteArray(w->metaObject()->className()).endsWith("QWellArray"))
                shown.emplace_back("a colour list");
            else if (label && label->text().remove('&').contains("colors", Qt::CaseInsensitive))
                shown.push_back(label->text().toStdString());
            else if (button && (button->text().contains("Custom") || button->text().contains("Screen")))
                shown.push_back(button->text().toStdString());
        }
        dialog->reject();
    });
    EXPECT_EQ(ChooseColorDialog(nullptr), -1);
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, std::vector<std::string>{});
}

} // namespace
