// What Paste offers for what the clipboard holds, a long table read with the
// progress window, and text pasted or dropped into one-line boxes (the cell's
// editor, the formula bar, a name box): its final line break goes.
#include "clipboard_fixture.h"

#include "failing_allocations.h"

#include "qelTavrin3/frm_New.h"
#include "qel_test_paths.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace windowtest {
namespace {

using qel::Variant;

TEST_F(ClipboardTest, PasteIsGreyedWhileTheClipboardHoldsNothing) {
    Begin();
    QAction* paste = window->CommandAction("Edit.Paste");
    Clipboard().clear();
    QCoreApplication::processEvents();
    EXPECT_FALSE(paste->isEnabled());
    Clipboard().setText("7\n");
    QCoreApplication::processEvents();
    EXPECT_TRUE(paste->isEnabled());
    PasteAt("A1");
    EXPECT_EQ(Active().Range("A1").Value(), Variant(7.0));
    // A copy here is offered as soon as it is made.
    Clipboard().clear();
    QCoreApplication::processEvents();
    ASSERT_FALSE(paste->isEnabled());
    Select("A1");
    Keys(Qt::Key_C);
    EXPECT_TRUE(paste->isEnabled());
}

// Paste is offered for text or HTML, and greyed for formats the paste
// cannot read (an image). Whether HTML holds a table is found at the paste,
// which says so when it holds none, and changes nothing.
TEST_F(ClipboardTest, PasteIsOfferedForTextOrHtmlAndSaysWhenTheHtmlHoldsNoTable) {
    Begin();
    QAction* paste = window->CommandAction("Edit.Paste");
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool offered;
        Variant pasted; // into A1; empty: nothing, and a message
    };
    const QString paragraph = "<html><body><p>Only a paragraph</p></body></html>";
    const Case cases[] = {
        {"an image", [](QMimeData& d) { d.setImageData(QImage(4, 4, QImage::Format_RGB32)); }, false, {}},
        {"HTML without a table", [&](QMimeData& d) { d.setHtml(paragraph); }, true, {}},
        {"empty text beside HTML without a table",
         [&](QMimeData& d) {
             d.setText("");
             d.setHtml(paragraph);
         },
         true, {}},
        {"HTML with an empty table", [](QMimeData& d) { d.setHtml("<table></table>"); }, true, {}},
        {"HTML with a table", [](QMimeData& d) { d.setHtml("<table><tr><td>4</td></tr></table>"); }, true,
         Variant(4.0)},
        {"text", [](QMimeData& d) { d.setText("5\n"); }, true, Variant(5.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* data = new QMimeData;
        c.fill(*data);
        Clipboard().setMimeData(data);
        QCoreApplication::processEvents();
        EXPECT_EQ(paste->isEnabled(), c.offered);
        if (c.offered) {
            const size_t told = boxes->Count();
            PasteAt("A1");
            EXPECT_EQ(Active().Range("A1").Value(), c.pasted);
            if (c.pasted.IsEmpty()) {
                ASSERT_EQ(boxes->Count(), told + 1);
                EXPECT_NE(boxes->Last().request.prompt.find("no cells"), std::string::npos)
                    << boxes->Last().request.prompt;
            } else {
                EXPECT_EQ(boxes->Count(), told);
            }
            Active().Range("A1").ClearContents();
        }
        Clipboard().clear(); // each case from a greyed Paste
        QCoreApplication::processEvents();
    }
}

// HTML that tells how often its content was read.
class CountedHtml : public QMimeData {
public:
    explicit CountedHtml(QString html) : html_(std::move(html)) {}
    QStringList formats() const override { return {"text/html"}; }
    bool hasFormat(const QString& format) const override { return format == "text/html"; }
    mutable int reads = 0;

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override {
        if (format != "text/html") return {};
        ++reads;
        return html_;
    }

private:
    QString html_;
};

// Paste is offered from the formats the clipboard offers: another program's
// table is read only when it is pasted.
TEST_F(ClipboardTest, PasteIsOfferedWithoutReadingTheTable) {
    Begin();
    QAction* paste = window->CommandAction("Edit.Paste");
    Clipboard().clear();
    QCoreApplication::processEvents();
    ASSERT_FALSE(paste->isEnabled());
    auto* data = new CountedHtml("<table><tr><td>4</td><td>pump</td></tr></table>");
    Clipboard().setMimeData(data);
    QCoreApplication::processEvents();
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_EQ(data->reads, 0) << "the table was read to offer Paste";
    PasteAt("A1");
    EXPECT_GT(data->reads, 0);
    EXPECT_EQ(Active().Range("A1").Value(), Variant(4.0));
    EXPECT_EQ(Active().Range("B1").Value(), Variant("pump"));
}

// A table is read when it is pasted, beside the window: past the progress
// delay the progress window shows while it is read.
TEST_F(ClipboardTest, ALongTableIsReadWithTheProgressWindow) {
    Begin();
    window->SetProgressDelay(std::chrono::milliseconds(0));
    QString html = "<table>";
    for (int r = 1; r <= 3000; ++r)
        html += QString("<tr><td>%1</td><td>part %1</td></tr>").arg(r);
    OfferHtml(html + "</table>");
    bool shown = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frm_WorkProgress" && w->isVisible()) shown = true;
    });
    watch.start();
    PasteAt("A1");
    watch.stop();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Active().Range("A3000").Value(), Variant(3000.0));
    EXPECT_EQ(Active().Range("B3000").Value(), Variant("part 3000"));
    EXPECT_TRUE(Boxes().empty());
}

// A single cell copied from a spreadsheet is its text and a line feed: pasted
// into the cell's editor or the formula bar it types as the text alone. A line
// feed inside stays (Alt+Enter's new line).
TEST_F(ClipboardTest, APastedFinalLineBreakIsDroppedInTheEditorAndTheFormulaBar) {
    Begin();
    qelxl::Worksheet& ws = Active();
    struct Case {
        const char* pasted;
        Variant entered;
    };
    const Case cases[] = {{"42\n", Variant(42.0)},
                          {"3.5\r\n", Variant(3.5)},
                          {"two\nlines\n", Variant("two\nlines")},
                          {"\n", Variant()}};
    ws.Range("A9").SetValue(42.0);
    for (bool bar : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(bar ? "formula bar: " : "cell: ") + c.pasted);
            Select("B1");
            if (bar)
                window->FormulaBar()->setFocus();
            else
                Keys(Qt::Key_F2, Qt::NoModifier);
            Clipboard().setText(c.pasted);
            Keys(Qt::Key_V);
            Keys(Qt::Key_Return, Qt::NoModifier);
            EXPECT_EQ(ws.Range("B1").Value(), c.entered);
            ws.Range("B1").ClearContents();
        }
    EXPECT_TRUE(Boxes().empty());
}

// The box's own menu pastes as Ctrl+V does.
TEST_F(ClipboardTest, TheMenuOfABoxPastesWithoutTheFinalLineBreak) {
    Begin();
    QLineEdit* box = window->NameBox();
    box->setFocus();
    box->clear();
    Clipboard().setText("B4\n");
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &menuEvent);
    QMenu* menu = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible()) menu = m;
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith("&Paste")) paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    EXPECT_EQ(box->text(), "B4");
}

// Text dropped on a box loses its final line break as a pasted one does.
TEST_F(ClipboardTest, TextDroppedOnABoxLosesItsFinalLineBreak) {
    Begin();
    QLineEdit* box = window->NameBox();
    box->clear();
    struct Case {
        const char* dropped;
        const char* kept;
    };
    for (const Case& c : {Case{"B4\n", "B4"}, Case{"C5\r\n", "C5"}, Case{"two\nlines\n", "two\nlines"}}) {
        box->clear();
        QMimeData data;
        data.setText(c.dropped);
        // The drop goes where the drag entered.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        EXPECT_EQ(box->text().toStdString(), c.kept) << c.dropped;
    }
}

// An entry longer than a cell holds is refused saying the limit, whether it
// was pasted into the cell's editor or onto the sheet; nothing is cut short.
TEST_F(ClipboardTest, TextLongerThanACellHoldsIsRefusedSayingTheLimit) {
    Begin();
    qelxl::Worksheet& ws = Active();
    const std::string longText = std::string(32765, 'x') + "4839.5";
    Clipboard().setText(QString::fromStdString(longText));
    Select("A1");
    Keys(Qt::Key_F2, Qt::NoModifier);
    Keys(Qt::Key_V);
    Keys(Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(ws.Range("A1").Value().IsEmpty());
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_NE(boxes->Last().request.prompt.find("32,767"), std::string::npos) << boxes->Last().request.prompt;
    Keys(Qt::Key_Escape, Qt::NoModifier);

    Clipboard().setText(QString::fromStdString("short\t" + longText + "\n"));
    PasteAt("C3");
    EXPECT_TRUE(ws.Range("C3").Value().IsEmpty());
    EXPECT_TRUE(ws.Range("D3").Value().IsEmpty());
    ASSERT_EQ(boxes->Count(), 2u);
    EXPECT_NE(boxes->Last().request.prompt.find("D3"), std::string::npos) << boxes->Last().request.prompt;
    EXPECT_NE(boxes->Last().request.prompt.find("32,767"), std::string::npos);
}

// A name copied with its line feed, pasted into the name box of New
// Worksheet, names the sheet without it.
TEST_F(ClipboardTest, ANamePastedWithALineFeedNamesTheSheetWithoutIt) {
    Begin();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<qelTavrin3::frm_New*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = true;
        dialog->setModel({"QFD", "QFD", "", "4", "3", false, false});
        auto* name = dialog->findChild<QLineEdit*>("tb_WorksheetName");
        name->setFocus();
        name->clear();
        Clipboard().setText("Pump QFD\n");
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        dialog->findChild<QPushButton*>("but_OK")->click();
    });
    ASSERT_TRUE(window->RunCommand("Tavrin.NewWorksheet"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(Active().GetName(), "Pump QFD");
}

// The primary selection pasted with the middle button, as a line copied in a
// terminal is offered there: one final line break goes, as with Ctrl+V. Only
// a display has a primary selection.
using ClipboardOnADisplay = ClipboardTest;

TEST_F(ClipboardOnADisplay, AMiddleClickPastesTheSelectionWithoutItsFinalLineBreak) {
    Begin();
    ASSERT_TRUE(Clipboard().supportsSelection());
    qelxl::Worksheet& ws = Active();
    struct Case {
        const char* selected;
        Variant entered;
    };
    const Case cases[] = {{"42\n", Variant(42.0)}, {"3.5\r\n", Variant(3.5)}, {"two\nlines\n", Variant("two\nlines")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        Select("B1");
        Keys(Qt::Key_F2, Qt::NoModifier);
        QLineEdit* editor = Area().OpenEditor();
        ASSERT_NE(editor, nullptr);
        Clipboard().setText(c.selected, QClipboard::Selection);
        QTest::mouseClick(editor, Qt::MiddleButton, {}, QPoint(4, editor->height() / 2));
        Keys(Qt::Key_Return, Qt::NoModifier);
        EXPECT_EQ(ws.Range("B1").Value(), c.entered);
        ws.Range("B1").ClearContents();
    }
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
} // namespace windowtest
