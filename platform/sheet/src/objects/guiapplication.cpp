#include "qel/sheet/guiapplication.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>

namespace qelxl {

void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    // Without a display the offscreen platform still renders fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv for the application's life.
    static int argc = 1;
    static char program[] = "qel";
    static char* argv[] = {program, nullptr};
    static QGuiApplication* const application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
}

} // namespace qelxl
