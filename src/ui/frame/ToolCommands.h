#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace pl::ui {

class UiContext;

// Starts an outside program (the help viewer); the frame's default detaches it.
using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

// What the frame's small commands need besides the shared context.
struct ToolContext {
    UiContext& ui;
    QWidget* owner;
    const QString& startupDirectory;
    const QString& programTimestamp;
    const Launcher& launcher;
};

// Serial Port, About, Help and Debug; false when `command` is none of them.
bool runToolCommand(int command, const ToolContext& tools);

}  // namespace pl::ui
