#pragma once
#include <QString>

class QWidget;

namespace pl::ui {

class UiContext;

// What the frame's small commands need besides the shared context.
struct ToolContext {
    UiContext& ui;
    QWidget* owner;
    const QString& startupDirectory;
    const QString& programTimestamp;
    // The manual's folder; empty: looked for beside the program and where it is installed.
    const QString& manualFolder;
};

// Serial Port, About, Help and Debug; false when `command` is none of them.
bool runToolCommand(int command, const ToolContext& tools);

// Help for the window `pressedIn` belongs to: an RGL.HLP in the working directory as the site
// wrote it, else the manual at that window's section. The help window stands above that window,
// so a modal dialog does not lock it.
void showHelp(const ToolContext& tools, QWidget* pressedIn);

}  // namespace pl::ui
