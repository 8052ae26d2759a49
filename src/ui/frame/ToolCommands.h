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
};

// Serial Port, About, Help and Debug; false when `command` is none of them.
bool runToolCommand(int command, const ToolContext& tools);

}  // namespace pl::ui
