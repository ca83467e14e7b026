// The Tools menu's calculation: the engine's mode as a checked pair, and the
// keys that calculate the workbooks (F9) or the active sheet (Shift+F9).
#include "qelWorkbench/app/MainWindow.h"

#include "qel/sheet/sheet.h"

namespace qelWorkbench::app {

void MainWindow::AddCalculationCommands(std::vector<WindowCommand>& list) {
    list.push_back({.id = "Tools.AutomaticCalculation",
                    .caption = "&Automatic Calculation",
                    .menu = "&Tools",
                    .run = [this] { app_->SetCalculation(qelxl::xlCalculationAutomatic); },
                    .checked = [this] { return app_->Calculation() != qelxl::xlCalculationManual; }});
    list.push_back({.id = "Tools.ManualCalculation",
                    .caption = "&Manual Calculation",
                    .menu = "&Tools",
                    .run = [this] { app_->SetCalculation(qelxl::xlCalculationManual); },
                    .checked = [this] { return app_->Calculation() == qelxl::xlCalculationManual; }});
    // F9 stays the sheet's key: on a method matrix it runs the matrix's own
    // calculation while the add-in's Calculate is enabled.
    list.push_back({.id = "Tools.CalculateNow",
                    .caption = "Calculate &Now",
                    .menu = "&Tools",
                    .shortcut = "F9",
                    .run = [this] { CalculateKey(); },
                    .separatorBefore = true,
                    .shortcutShownOnly = true});
    list.push_back({.id = "Tools.CalculateSheet",
                    .caption = "Calculate &Sheet",
                    .menu = "&Tools",
                    .shortcut = "Shift+F9",
                    .run = [this] { CalculateSheet(); },
                    .needsWorkbook = true});
}

void MainWindow::CalculateSheet() {
    if (addin_->Busy() || !shownBook_) return;
    // Other sheets may still wait for F9: the Calculate button stays while
    // the mode is manual.
    shownBook_->ActiveSheet().Calculate();
    Sync();
}

} // namespace qelWorkbench::app
