#pragma once
#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "frame/Commands.h"
#include "frame/DialogSlots.h"
#include "frame/ToolCommands.h"

class QAction;

namespace pl::engine {
class EngineHost;
}

namespace pl::ui {

class DialogBase;
class EngineBridge;
class MenuBuilder;
class NotificationRouter;
class ProjectCommands;
class ProjectFileChooser;
class ScopeView;
class StatusBars;
class UiContext;

// The program's single top-level window: the scope view, two status bars, the menu and its
// accelerators, the one-second status refresh, the routing of engine notifications to the open
// dialogs, the acquisition commands and the orderly shutdown of the worker threads.
class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Constructing the frame resets the project data and shows the caution message. host
    // and bridge may be null (no device side, e.g. in tests of the window alone); chooser
    // null means the desktop's file dialogs.
    MainFrame(UiContext& context, engine::EngineHost* host, EngineBridge* bridge,
              ProjectFileChooser* chooser = nullptr);
    ~MainFrame() override;

    // The window-creation sequence: menu, status bars, timer, link settings, parameter profile,
    // trace, title, then the worker threads.
    void createWindow();

    // Runs a command as the menu or an accelerator would; false when it is disabled now.
    bool command(int id);
    bool isCommandEnabled(int id) const;

    NotificationRouter& router() const { return *router_; }

    void updateTitle();
    QString titleText() const;

    static int screenClassFor(int screenWidth) { return screenWidth > 1000 ? 1024 : 800; }

    ScopeView* scopeView() const { return scope_; }
    StatusBars* statusBars() const { return statusBars_; }
    ProjectCommands* projectCommands() const { return commands_; }
    QAction* menuAction(int id) const;

    int screenClass = 1024;
    bool closing = false;
    QString startupDirectory;
    QString programTimestamp;
    // Where the manual is; empty: beside the program or where it is installed.
    QString manualFolder;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void resetProject();
    void updateCommandStates();
    bool frameCommand(int id);

    void exitCommand();

    void shutdownWorkers();
    ToolContext toolContext();

    UiContext& ui_;
    engine::EngineHost* host_;
    EngineBridge* bridge_;
    std::unique_ptr<ProjectFileChooser> ownChooser_;
    ProjectFileChooser* chooser_;
    ProjectCommands* commands_ = nullptr;
    ScopeView* scope_ = nullptr;
    StatusBars* statusBars_ = nullptr;
    QTimer statusTimer_;
    std::unique_ptr<NotificationRouter> router_;
    std::unique_ptr<MenuBuilder> menus_;
    bool closeApproved_ = false;
    bool workersStopped_ = false;
};

}  // namespace pl::ui
