#include <QApplication>
#include <QDir>
#include <clocale>
#include <cstring>
#include <iostream>

#include "shell/Application.h"
#include "shell/DesktopHelp.h"
#include "shell/UiContext.h"
#include "shell/UserFolder.h"
#include "text/TextArgs.h"
#include "text/TextIds.h"

#ifndef PL_VERSION
#define PL_VERSION "0"
#endif

namespace {

}  // namespace

int main(int argc, char** argv)
{
    // Answered before any window exists, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << pl::ui::desktop_help::help(PL_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "pneumalink " << PL_VERSION << '\n';
            return 0;
        }
        // The build makes the manual page from the same table as the help.
        if (std::strcmp(argv[i], "--man") == 0) {
            std::cout << pl::ui::desktop_help::manPage(PL_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    // The valve history records which version wrote each event.
    QCoreApplication::setApplicationVersion(QStringLiteral(PL_VERSION));
    // Qt takes the C library's locale from the environment; the shared value rules format and
    // parse numbers with the C library and must always write "12.3", never "12,3".
    std::setlocale(LC_NUMERIC, "C");
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pneumalink.Pneumalink"));
    pl::ui::Application application;
    const QStringList arguments = QCoreApplication::arguments();
    if (pl::ui::user_folder::requested(arguments)) {
        const QString folder = pl::ui::user_folder::in(QDir::homePath());
        QString error;
        if (!pl::ui::user_folder::enter(folder, error)) {
            const std::string text = pl::text::withArgs(
                pl::ui::UiContext::builtIn(pl::text::id::FolderFailed).toStdString(),
                {folder.toStdString(), error.toStdString(), QDir::currentPath().toStdString()});
            application.messages().inform(nullptr, pl::ui::UiContext::builtIn(pl::text::id::AppTitle),
                                          QString::fromStdString(text));
        }
    }
    application.start(arguments);
    // The last window closing ends the loop; the frame has stopped the threads by then.
    return QApplication::exec();
}
