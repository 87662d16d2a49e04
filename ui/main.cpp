// The desktop program: the main window over the engine. Files, playlists and folders named on
// the command line join the layout at start, as a file manager's "Open with" passes them.
#include "core/app/Application.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zudevadud"));
    QApplication::setApplicationVersion(QStringLiteral(ZD_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("zudevadud"));

    zd::core::Startup startup = zd::core::startUp(zd::core::AppPaths::forRunningProgram());
    zd::ui::MainWindow window(startup, {});
    window.show();
    window.start(QApplication::arguments().mid(1));
    return QApplication::exec();
}
