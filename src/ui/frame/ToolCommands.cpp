/*
 * Handles the frame's Serial Port, About, Help and Debug commands. The first, second and last run
 * a dialog owned by the frame, while Help leads to showHelp, which chooses between the site's own
 * help file and the manual. Both kinds of help window are looked up by object name and reused, so
 * a repeated request moves the existing window instead of opening another.
 */
#include "frame/ToolCommands.h"

#include <QApplication>
#include <QFileInfo>

#include "diagnosis/DebugDialog.h"
#include "frame/AboutDialog.h"
#include "frame/Commands.h"
#include "frame/HelpTopics.h"
#include "frame/HelpWindow.h"
#include "frame/ManualWindow.h"
#include "port/SerialPortDialog.h"
#include "shell/Application.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

// The one window of that kind, wherever it stands now, moved above `parent`.
template <class Window>
Window* helpWindowAbove(QWidget* parent, const char* name)
{
    Window* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The cast checks the type as well: a window with the right name but another class gives
        // null, and the search goes on.
        if (w->objectName() == QLatin1String(name)) found = qobject_cast<Window*>(w);
        if (found != nullptr) break;
    }
    // The window flags are passed along because setParent without them would turn the window into
    // a child embedded in its new parent.
    if (found != nullptr && found->parentWidget() != parent) found->setParent(parent, found->windowFlags());
    return found;
}

}  // namespace

void showHelp(const ToolContext& tools, QWidget* pressedIn)
{
    QWidget* parent = pressedIn != nullptr ? pressedIn->window() : tools.owner;
    // A help window asked for help stays where it is.
    if (parent != nullptr && (parent->objectName() == QLatin1String("manualWindow") ||
                              parent->objectName() == QLatin1String("helpWindow"))) {
        // Taking the help window as its own parent is impossible, so the window it already stands
        // above is used, or the owner if it has none.
        parent = parent->parentWidget() != nullptr ? parent->parentWidget()->window() : tools.owner;
    }
    // The current directory now, not at start: a file dialog may have changed it. Anything of
    // that name (even one that cannot be read) is the site's own help, as it always was.
    const QString path =
        Application::workingDirectory() + QLatin1Char('/') + QLatin1String(HelpWindow::kFileName);
    const QFileInfo site(path);
    // exists follows a link and is false when the target is gone; isSymLink catches that case, so
    // a broken link still counts as the site's help.
    if (site.exists() || site.isSymLink()) {
        auto* window = helpWindowAbove<HelpWindow>(parent, "helpWindow");
        if (window == nullptr) window = new HelpWindow(tools.ui, parent);
        window->showFile(path);
        return;
    }
    const QString programFolder = QCoreApplication::applicationDirPath();
    // A folder given in the context replaces the search altogether, and the message below then
    // names just that folder.
    const QString folder =
        tools.manualFolder.isEmpty() ? ManualWindow::findFolder(programFolder) : tools.manualFolder;
    if (folder.isEmpty() ||
        !QFileInfo(folder + QLatin1Char('/') + QLatin1String(ManualWindow::kIndexPage)).isFile()) {
        const QStringList looked = tools.manualFolder.isEmpty()
                                       ? ManualWindow::candidateFolders(programFolder)
                                       : QStringList{tools.manualFolder};
        tools.ui.messages().inform(parent, tools.ui.text(text::id::ManualTitle),
                                   tools.ui.text(text::id::ManualNotFound) + looked.join(QLatin1Char('\n')),
                                   MessageIcon::Warning);
        return;
    }
    auto* window = helpWindowAbove<ManualWindow>(parent, "manualWindow");
    if (window == nullptr) window = new ManualWindow(tools.ui, folder, parent);
    // The topic comes from the widget itself, not from its window, so the section can depend on
    // where the focus is.
    window->showTopic(help_topics::forWidget(pressedIn != nullptr ? pressedIn : tools.owner));
}

bool runToolCommand(int command, const ToolContext& tools)
{
    switch (command) {
        case CmdSerialPort:
            SerialPortDialog::run(tools.ui, tools.startupDirectory.toStdString(), tools.owner);
            return true;
        case CmdAbout: {
            AboutDialog dialog(tools.ui, tools.programTimestamp, tools.owner);
            dialog.exec();
            return true;
        }
        case CmdHelp: {
            // The menu and the main window's F1: what has the focus in the window in front.
            QWidget* front = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget()
                                                                          : tools.owner;
            QWidget* focus = QApplication::focusWidget();
            // The focus counts only inside the window in front. If it is in another window, such
            // as an open help window, the front window as a whole decides the topic.
            if (focus != nullptr && front != nullptr && focus->window() == front) front = focus;
            showHelp(tools, front);
            return true;
        }
        case CmdDebug: {
            DebugDialog dialog(tools.ui, tools.owner);
            dialog.exec();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace pl::ui
