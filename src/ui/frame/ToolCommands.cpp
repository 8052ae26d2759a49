#include "frame/ToolCommands.h"

#include <QDir>

#include "diagnosis/DebugDialog.h"
#include "frame/Commands.h"
#include "shell/AboutDialog.h"
#include "shell/Application.h"
#include "shell/SerialPortDialog.h"
#include "shell/UiContext.h"

namespace pl::ui {

namespace {

void help(const ToolContext& tools)
{
    // The current directory now, not at start: a file dialog may have changed it.
    const QString path = Application::workingDirectory() + QStringLiteral("/RGL.HLP");
    if (tools.launcher) {
        tools.launcher(QStringLiteral("xdg-open"), QStringList{path});
    }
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
