// A main window on a settings file of its own, with every message box scripted
// and recorded: an error report shows up as a box too, so a test that expects
// none catches a hidden failure.
#pragma once

#include "qelShapeview/app/frm_Options.h"
#include "qelShapeview/app/frm_Shapeview.h"
#include "qelShapeview/app/m_Interface.h"

#include "common/ErrorReporting.h"
#include "qel/errorhandler.h"
#include "qel/msgbox.h"

#include <QApplication>
#include <QMouseEvent>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace viewer_test {

namespace mi = qelShapeview::m_Interface;

inline std::filesystem::path FreshSettingsFile() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const auto dir = std::filesystem::path(::testing::TempDir()) / "qelShapeview_ui_tests" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir / "settings.txt";
}

class ShapeviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        mi::StartValues();
        mi::InitSettings(FreshSettingsFile());
        auto& reporter = qelcommon::m_Interface::Reporter();
        reporter.Style(qelcommon::ProgramStyle(mi::kErrorLog));
        qel::AppIdentity id;
        id.Title = "Shapeview";
        id.FileName = "qelShapeview";
        reporter.SetupErrorHandling(id);
        script = std::make_unique<qel::msgbox::Script>();
    }
    void TearDown() override {
        w.reset();
        script.reset();
    }

    // Stores a setting as the options dialog does (before the window starts).
    void Store(const std::string& name, const std::string& text) { mi::SaveSetting(name, text); }
    std::string Stored(const std::string& name) const {
        const qel::Variant v = mi::AppSettings->GetSetting(mi::kSection, name, qel::Variant("<none>"));
        return v.IsString() ? v.AsString() : qel::CStr(v);
    }

    qelShapeview::frm_Shapeview& Start() {
        w = std::make_unique<qelShapeview::frm_Shapeview>();
        return *w;
    }

    // Prompts of the boxes shown so far.
    std::vector<std::string> Prompts() const {
        std::vector<std::string> out;
        for (const auto& r : script->Shown())
            out.push_back(r.request.prompt);
        return out;
    }

    static void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                      int x, int y) {
        const QPointF p(x, y);
        QMouseEvent e(type, p, target->mapToGlobal(p), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }
    static void Press(QWidget* t, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(t, QEvent::MouseButtonPress, b, b, x, y);
    }
    static void Move(QWidget* t, int x, int y, Qt::MouseButtons held = Qt::LeftButton) {
        Mouse(t, QEvent::MouseMove, Qt::NoButton, held, x, y);
    }
    static void Release(QWidget* t, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(t, QEvent::MouseButtonRelease, b, Qt::NoButton, x, y);
    }

    std::unique_ptr<qel::msgbox::Script> script;
    std::unique_ptr<qelShapeview::frm_Shapeview> w;
};

} // namespace viewer_test
