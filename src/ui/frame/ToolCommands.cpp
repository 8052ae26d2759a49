#include "frame/ToolCommands.h"

#include "diagnosis/DebugDialog.h"
#include "frame/AboutDialog.h"
#include "frame/Commands.h"
#include "frame/HelpWindow.h"
#include "port/SerialPortDialog.h"
#include "shell/Application.h"
#include "shell/UiContext.h"

namespace pl::ui {

namespace {

void help(const ToolContext& tools)
{
    // The current directory now, not at start: a file dialog may have changed it.
    const QString path =
        Application::workingDirectory() + QLatin1Char('/') + QLatin1String(HelpWindow::kFileName);
    // One help window, kept by the frame and shown again with the file as it is now.
    auto* window = tools.owner != nullptr ? tools.owner->findChild<HelpWindow*>(QStringLiteral("helpWindow"),
                                                                                Qt::FindDirectChildrenOnly)
                                          : nullptr;
    if (window == nullptr) window = new HelpWindow(tools.ui, tools.owner);
    window->showFile(path);
}

}  // namespace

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
        case CmdHelp:
            help(tools);
            return true;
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
