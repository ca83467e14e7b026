// A main window on a settings file of its own, with every message box scripted
// and recorded: an error report shows up as a box too, so a test that expects
// none catches a hidden failure. The window's controls are found by their
// names.
#pragma once

#include "qelShapeview/app/PlotPicture.h"
#include "qelShapeview/app/frm_Options.h"
#include "qelShapeview/app/frm_Shapeview.h"
#include "qelShapeview/app/m_Interface.h"

#include "common/CAppSettings.h"
#include "common/ErrorReporting.h"
#include "qel/errorhandler.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/msgbox.h"
#include "qelSwatchbox3/ColorPicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace viewer_test {

namespace mi = qelShapeview::m_Interface;

// Gives each test a settings file in a folder of its own and a main window that reads and writes
// it. SetUp prepares the file's path, a store, the error reporter and the message box script, but
// no window, so a test can call Store() first and then Start(). The test then acts through the
// control structs or the mouse helpers, and reads the outcome from Stored(), Prompts() and the
// controls. The window and the test hold separate store objects that meet only in the file.
inline std::filesystem::path FreshSettingsFile() {
    // Null outside a running test, so this function can be called from SetUp onwards but not from
    // a static initializer.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized tests have slashes in their names, as in Table/ShapeviewOptionBoxes, which
    // would otherwise split the folder name into nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    const auto dir = std::filesystem::path(::testing::TempDir()) / "qelShapeview_ui_tests" / name;
    // Clears what an earlier run left, so that a setting not yet written reads as missing.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Only the folder exists at this point; the file itself is not created here.
    return dir / "settings.txt";
}

// A typed text as a part of a test's name: letters and digits kept, a minus
// sign and a decimal point spelt out, blanks dropped, "empty" for nothing.
inline std::string NamePart(const std::string& text) {
    // " -3.0 " gives "minus3point0". Texts that differ only in dropped characters give the same
    // part, and two such rows for one box would clash as test names.
    std::string out;
    for (const char ch : text) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_')
            out += ch;
        else if (ch == '-')
            out += "minus";
        else if (ch == '.')
            out += "point";
    }
    return out.empty() ? "empty" : out;
}

// A control of a window by its name; a test fails when there is none.
template <class T> T* Control(const QObject& window, const char* name) {
    // Searches all levels below the window, and both name and type have to match: a control of
    // another type under the same name counts as missing.
    T* found = window.findChild<T*>(name);
    // Records the failure but does not stop the test, so the caller still receives a null pointer
    // and must not use it.
    if (!found) ADD_FAILURE() << "no control named " << name;
    return found;
}

// The main window's controls that the tests read and set.
struct ViewerControls {
    // Looks everything up once. The pointers belong to the window and dangle as soon as it is
    // destroyed, also when Start() replaces it.
    explicit ViewerControls(const QObject& w)
        : dd_Distribution(Control<qel::gui::ImageCombo>(w, "dd_Distribution")),
          qelFrame_PDF(Control<qel::gui::qelFrameControl>(w, "qelFrame_PDF")),
          tb_Mean(Control<QLineEdit>(w, "tb_Mean")), tb_StDev(Control<QLineEdit>(w, "tb_StDev")),
          tb_Skewness(Control<QLineEdit>(w, "tb_Skewness")),
          tb_Kurtosis(Control<QLineEdit>(w, "tb_Kurtosis")), tb_LSL(Control<QLineEdit>(w, "tb_LSL")),
          tb_Target(Control<QLineEdit>(w, "tb_Target")), tb_USL(Control<QLineEdit>(w, "tb_USL")),
          cb_LSL(Control<QCheckBox>(w, "cb_LSL")), cb_Target(Control<QCheckBox>(w, "cb_Target")),
          cb_USL(Control<QCheckBox>(w, "cb_USL")), tb_LowerPNC(Control<QLineEdit>(w, "tb_LowerPNC")),
          tb_UpperPNC(Control<QLineEdit>(w, "tb_UpperPNC")), tb_PNC(Control<QLineEdit>(w, "tb_PNC")),
          lb_XMin(Control<QLabel>(w, "lb_XMin")), lb_XMax(Control<QLabel>(w, "lb_XMax")),
          lb_YMin(Control<QLabel>(w, "lb_YMin")), tb_Ymax(Control<QLineEdit>(w, "tb_Ymax")),
          cb_LockSkewness(Control<QCheckBox>(w, "cb_LockSkewness")),
          cb_LockKurtosis(Control<QCheckBox>(w, "cb_LockKurtosis")),
          cb_DrawbyMoments(Control<QCheckBox>(w, "cb_DrawbyMoments")),
          but_Plot(Control<QPushButton>(w, "but_Plot")),
          pb_PDF(Control<qelShapeview::PlotPicture>(w, "pb_PDF")),
          pb_Slider(Control<qelShapeview::PlotPicture>(w, "pb_Slider")),
          pb_SkewKurt(Control<qelShapeview::PlotPicture>(w, "pb_SkewKurt")),
          sh_LSL(Control<qelShapeview::Marker>(w, "sh_LSL")),
          sh_USL(Control<qelShapeview::Marker>(w, "sh_USL")),
          sh_SkewKurt(Control<qelShapeview::Marker>(w, "sh_SkewKurt")) {
        // Control names count from 1 and the arrays from 0, so tb_Param[0] is tb_Param1 and
        // tb_Param[3] is tb_Param4.
        for (int i = 0; i < 4; ++i) {
            tb_Param[i] = Control<QLineEdit>(w, ("tb_Param" + std::to_string(i + 1)).c_str());
            lb_Param[i] = Control<QLabel>(w, ("lb_Param" + std::to_string(i + 1)).c_str());
        }
        // Second names for the first three boxes; they can be set only after the loop has filled
        // the array.
        tb_Param1 = tb_Param[0], tb_Param2 = tb_Param[1], tb_Param3 = tb_Param[2];
    }
    qel::gui::ImageCombo* dd_Distribution;
    qel::gui::qelFrameControl* qelFrame_PDF;
    QLineEdit* tb_Param[4] = {};
    QLabel* lb_Param[4] = {};
    QLineEdit *tb_Param1 = nullptr, *tb_Param2 = nullptr, *tb_Param3 = nullptr;
    QLineEdit *tb_Mean, *tb_StDev, *tb_Skewness, *tb_Kurtosis;
    QLineEdit *tb_LSL, *tb_Target, *tb_USL;
    QCheckBox *cb_LSL, *cb_Target, *cb_USL;
    QLineEdit *tb_LowerPNC, *tb_UpperPNC, *tb_PNC;
    QLabel *lb_XMin, *lb_XMax, *lb_YMin;
    QLineEdit* tb_Ymax;
    QCheckBox *cb_LockSkewness, *cb_LockKurtosis, *cb_DrawbyMoments;
    QPushButton* but_Plot;
    qelShapeview::PlotPicture *pb_PDF, *pb_Slider, *pb_SkewKurt;
    qelShapeview::Marker *sh_LSL, *sh_USL, *sh_SkewKurt;
};

// The options dialog's controls.
struct OptionControls {
    // Expects the dialog as its root. It keeps nothing but pointers, so a test may build a
    // temporary one for a single check.
    explicit OptionControls(const QObject& o)
        : tb_XTicks(Control<QLineEdit>(o, "tb_XTicks")), tb_YTicks(Control<QLineEdit>(o, "tb_YTicks")),
          tb_NumStDev(Control<QLineEdit>(o, "tb_NumStDev")), tb_XMin(Control<QLineEdit>(o, "tb_XMin")),
          tb_XMax(Control<QLineEdit>(o, "tb_XMax")), sb_XTicks(Control<QScrollBar>(o, "sb_XTicks")),
          dd_Decimal(Control<QComboBox>(o, "dd_Decimal")), ob_Decimal(Control<QRadioButton>(o, "ob_Decimal")),
          ob_Scientific(Control<QRadioButton>(o, "ob_Scientific")),
          ob_StDev(Control<QRadioButton>(o, "ob_StDev")),
          ob_Endpoints(Control<QRadioButton>(o, "ob_Endpoints")),
          cp_InSpec(Control<qelSwatchbox3::ColorPicker>(o, "cp_InSpec")),
          cp_OutSpec(Control<qelSwatchbox3::ColorPicker>(o, "cp_OutSpec")),
          but_Apply(Control<QPushButton>(o, "but_Apply")) {}
    QLineEdit *tb_XTicks, *tb_YTicks, *tb_NumStDev, *tb_XMin, *tb_XMax;
    QScrollBar* sb_XTicks;
    QComboBox* dd_Decimal;
    QRadioButton *ob_Decimal, *ob_Scientific, *ob_StDev, *ob_Endpoints;
    qelSwatchbox3::ColorPicker *cp_InSpec, *cp_OutSpec;
    QPushButton* but_Apply;
};

// Serves plain tests directly and is also the base of the parameterized option box tests.
class ShapeviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        settingsFile_ = FreshSettingsFile();
        store_ = mi::MakeSettingsStore(settingsFile_);
        // Taken by reference: the set-up below changes the program's reporter itself, not a copy.
        auto& reporter = qelcommon::m_Interface::Reporter();
        reporter.Style(qelcommon::ProgramStyle(mi::kErrorLog));
        qel::AppIdentity id;
        id.Title = "Shapeview";
        id.FileName = "qelShapeview";
        reporter.SetupErrorHandling(id);
        // In place before any window starts, because loading the settings can already raise an
        // error box.
        script = std::make_unique<qel::msgbox::Script>();
    }
    void TearDown() override {
        // The window goes before the script, so a box raised while it closes is still caught. The
        // order of the members below gives the same sequence, since they are destroyed from last
        // to first.
        w.reset();
        script.reset();
    }

    // Stores a setting as the options dialog does (before the window starts).
    void Store(const std::string& name, const std::string& text) {
        store_->SaveSetting(mi::kSection, name, qel::Variant(text));
    }
    std::string Stored(const std::string& name) const {
        const qel::Variant v = store_->GetSetting(mi::kSection, name, qel::Variant("<none>"));
        // Values that are not strings are converted, so that tests can compare text in every case.
        return v.IsString() ? v.AsString() : qel::CStr(v);
    }

    // A window on the test's settings file (each window has a store of its own on it).
    qelShapeview::frm_Shapeview& Start() {
        // The new window is built completely before the assignment destroys the old one. A test
        // that needs the old one gone first calls w.reset(), and references from an earlier
        // Start() are invalid afterwards.
        w = std::make_unique<qelShapeview::frm_Shapeview>(mi::MakeSettingsStore(settingsFile_));
        return *w;
    }

    // Prompts of the boxes shown so far.
    std::vector<std::string> Prompts() const {
        // Copied in the order shown, so the first entry is the earliest box.
        std::vector<std::string> out;
        for (const auto& r : script->Shown())
            out.push_back(r.request.prompt);
        return out;
    }

    // Coordinates are relative to the target. The event goes straight to that widget and is
    // handled before the call returns, whatever lies on top of it on the screen.
    static void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                      int x, int y) {
        const QPointF p(x, y);
        // Qt separates the button that caused the event from those held down afterwards; sendEvent
        // does not take ownership, so the event can live on the stack.
        QMouseEvent e(type, p, target->mapToGlobal(p), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }
    static void Press(QWidget* t, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(t, QEvent::MouseButtonPress, b, b, x, y);
    }
    // A move has no causing button; the left one counts as held by default, which makes this a
    // drag.
    static void Move(QWidget* t, int x, int y, Qt::MouseButtons held = Qt::LeftButton) {
        Mouse(t, QEvent::MouseMove, Qt::NoButton, held, x, y);
    }
    // The released button is already up, so none is reported as held.
    static void Release(QWidget* t, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(t, QEvent::MouseButtonRelease, b, Qt::NoButton, x, y);
    }

    std::filesystem::path settingsFile_;
    std::unique_ptr<qelcommon::CAppSettings> store_;
    std::unique_ptr<qel::msgbox::Script> script;
    // Declared last and so destroyed first, while the script and the store still exist.
    std::unique_ptr<qelShapeview::frm_Shapeview> w;
};

} // namespace viewer_test
