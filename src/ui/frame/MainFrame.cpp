/*
 * Sets up the main window and carries every menu item and key press through one command path. The
 * constructor wires the engine bridge to the router and resets the project; createWindow() must
 * then run once, because the view, status bars and project commands are null until it has.
 * command() offers an enabled command to the scope view, then to the frame's own handlers, and
 * last to the dialogs. Closing takes two passes: the first runs the Exit checks, and the second,
 * once approved, stops the workers. The destructor uses the same worker shutdown, for a frame that
 * goes away without being closed.
 */
#include "MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "Workspace.h"
#include "engine/EngineHost.h"
#include "files/ProjectFileHooks.h"
#include "frame/DialogHost.h"
#include "frame/HelpKeyFilter.h"
#include "frame/MenuBuilder.h"
#include "frame/NotificationRouter.h"
#include "frame/ProjectCommands.h"
#include "frame/ProjectFileChooser.h"
#include "frame/ScopeCommands.h"
#include "frame/StatusBars.h"
#include "frame/ToolCommands.h"
#include "scope/ScopeView.h"
#include "session/ProjectSession.h"
#include "session/ValveSession.h"
#include "shell/Application.h"
#include "shell/EngineBridge.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"
#include "text/Texts.h"

namespace pl::ui {

namespace {

constexpr int kStatusTimerMs = 1000;

}  // namespace

MainFrame::MainFrame(UiContext& context, engine::EngineHost* host, EngineBridge* bridge,
                     ProjectFileChooser* chooser)
    : ui_(context),
      host_(host),
      bridge_(bridge),
      router_(std::make_unique<NotificationRouter>(context, this)),
      menus_(std::make_unique<MenuBuilder>(
          *this, [this](int id) { command(id); }, [this] { updateCommandStates(); }))
{
    setObjectName(QStringLiteral("mainFrame"));
    // A chooser passed in stays the caller's and must outlive the frame; the fallback is owned
    // here through ownChooser_.
    if (chooser == nullptr) {
        ownChooser_ = std::make_unique<QtProjectFileChooser>();
        chooser = ownChooser_.get();
    }
    chooser_ = chooser;

    resetProject();

    if (bridge_ != nullptr) {
        bridge_->setNotificationHandler(
            [this](const session::EngineEvent& event, const std::function<void()>& taken) {
                router_->route(event, taken);
            });
        bridge_->setMessageHandler([this](session::EngineMessage kind, const std::string& text) {
            router_->engineMessage(kind, text);
        });
    }

    ui_.messages().show(Message{nullptr, UiContext::builtIn(text::id::AppTitle), ui_.text(text::id::Caution),
                                MessageButtons::Ok, MessageIcon::Error, MessageAnswer::Ok});
}

MainFrame::~MainFrame()
{
    shutdownWorkers();
}

// The modified flag is cleared last, whatever starting the project did to it, so that a fresh
// project does not raise the save question on exit.
void MainFrame::resetProject()
{
    Workspace& ws = ui_.workspace();
    files::ProjectFileHooks quiet;
    session::startNewProject(ws, ui_.session(), ui_.text(text::id::UnknownName).toStdString(), quiet);
    ws.projectModified = false;
}

void MainFrame::createWindow()
{
    Workspace& ws = ui_.workspace();

    // Without a screen the width counts as 0, which gives class 800. A width of 1000 also gives
    // 800, and 1001 gives 1024.
    const QScreen* screen = QGuiApplication::primaryScreen();
    screenClass = screenClassFor(screen != nullptr ? screen->availableGeometry().width() : 0);

    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(background);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    scope_ = new ScopeView(ws, ui_.session(), client);
    layout->addWidget(scope_, 1);
    // The router was built in the constructor, before there was a view, so it is handed over here.
    router_->setScopeView(scope_);
    setCentralWidget(client);

    menus_->installProgramMenu(ui_);
    menus_->createAccelerators();
    // F1 in the dialogs, where the frame's accelerator does not reach.
    QCoreApplication::instance()->installEventFilter(
        new HelpKeyFilter([this](QWidget* pressedIn) { showHelp(toolContext(), pressedIn); }, this));

    // The lower bar is created first and sits at the very bottom.
    statusBars_ = new StatusBars(ui_, screenClass, font(), this);
    statusBars_->create(client);
    layout->addWidget(statusBars_->upperBar());
    layout->addWidget(statusBars_->lowerBar());

    statusTimer_.setInterval(kStatusTimerMs);
    connect(&statusTimer_, &QTimer::timeout, statusBars_, &StatusBars::statusRefresh);
    statusTimer_.start();

    // Has to be set before the project commands and the trace below, which both take the directory
    // from it.
    startupDirectory = Application::workingDirectory();
    commands_ = new ProjectCommands(ui_, *chooser_, this, startupDirectory.toStdString(), this);
    connect(commands_, &ProjectCommands::titleChanged, this, &MainFrame::updateTitle);
    connect(commands_, &ProjectCommands::scopeRangesReset, scope_, &ScopeView::resetView);
    connect(commands_, &ProjectCommands::scopeRefreshRequested, scope_, [this] {
        scope_->readReadoutValues();
        scope_->update();
    });
    connect(commands_, &ProjectCommands::statusSnapshotReset, statusBars_, &StatusBars::resetSnapshot);

    // Runs after the connections above, so that a title, range or snapshot signal sent while
    // loading reaches its receiver.
    commands_->loadStartupSettings();

    ui_.session().openTrace(startupDirectory.toStdString(), ui_.text(text::id::ProgramTitle).toStdString());

    updateTitle();

    // The engine starts last: by now the view, bars and commands that its notifications may touch
    // exist.
    if (host_ != nullptr) host_->start();
}

QAction* MainFrame::menuAction(int id) const
{
    return menus_->action(id);
}

bool MainFrame::isCommandEnabled(int id) const
{
    return isScopeCommandEnabled(id, ui_.session());
}

// Runs each time a popup is about to open. It greys the menu items only; the accelerators are
// separate actions, which is why command() asks isCommandEnabled() again.
void MainFrame::updateCommandStates()
{
    for (int id : {CmdStartAcquisition, CmdResetZoom}) {
        if (QAction* action = menuAction(id)) {
            action->setEnabled(isCommandEnabled(id));
        }
    }
}

// Returns true once some handler has taken the command. It returns false when the frame is
// closing, the command is disabled or nobody knows it.
bool MainFrame::command(int id)
{
    if (closing || !isCommandEnabled(id)) return false;
    // The view sees every command first.
    if (scope_ != nullptr && scope_->handleCommand(id)) return true;
    if (!frameCommand(id)) {
        DialogHost host{ui_, this, *router_, scope_};
        if (!runDialogCommand(id, host)) return false;
    }
    // Commands run by the frame or a dialog may change the project path or the modified flag, and
    // both show in the title.
    updateTitle();
    return true;
}

// The handlers are tried in turn and the first to return true ends the search, so a command known
// to two of them goes to the earlier one.
bool MainFrame::frameCommand(int id)
{
    if (commands_ != nullptr && commands_->run(id)) return true;
    if (runScopeCommand(id, ui_, scope_, menuAction(CmdShowGrid))) return true;
    if (id == CmdExit) {
        exitCommand();
        return true;
    }
    return runToolCommand(id, toolContext());
}

// Built anew for each use, so a manualFolder or programTimestamp set after createWindow() still
// counts for the next command or F1.
ToolContext MainFrame::toolContext()
{
    return ToolContext{ui_, this, startupDirectory, programTimestamp, manualFolder};
}

QString MainFrame::titleText() const
{
    const Workspace& ws = ui_.workspace();
    QString title = ui_.text(text::id::ProgramTitle);
    if (ws.flags.simulated()) {
        title += QStringLiteral(" TESTMODE ");
    }
    title += QStringLiteral(" - ");
    title += QStringLiteral(" [ ");
    title += QString::fromStdString(ws.projectInfo.text(blocks::ProjectInfo::Text::FilePath));
    title += ws.projectModified ? QStringLiteral(" *]") : QStringLiteral(" ]");
    return title;
}

void MainFrame::updateTitle()
{
    setWindowTitle(titleText());
}

// Each check can end the exit by returning early, and closeApproved_ is set only after all have
// passed. Answering No to the save question goes on to close without saving.
void MainFrame::exitCommand()
{
    Workspace& ws = ui_.workspace();
    if (ui_.session().acquiring()) {
        ui_.messages().inform(this, ui_.text(text::id::ProgramTitle), ui_.text(text::id::ExitRefused));
        return;
    }
    // The valve would go on following a setpoint nobody sees any more.
    if (router_->dialog(DialogSlotId::SerialSetpoint) != nullptr &&
        ws.operatingValues.SerialSetpointActive != 0) {
        ui_.messages().inform(this, ui_.text(text::id::ProgramTitle), ui_.text(text::id::SerialSetpointOn));
        return;
    }
    if (ws.projectModified) {
        const MessageAnswer answer =
            ui_.messages().ask(this, ui_.text(text::id::ProgramTitle), ui_.text(text::id::SaveQuestion),
                               MessageButtons::YesNoCancel, MessageIcon::Warning, MessageAnswer::No);
        if (answer == MessageAnswer::Cancel) {
            return;
        }
        if (answer == MessageAnswer::Yes && commands_ != nullptr &&
            commands_->saveProject() == ProjectCommands::WriteFailed) {
            // The user has been told; closing now would lose the changes they meant to keep.
            return;
        }
    }
    closeApproved_ = true;
    // Queued because this may be running inside closeEvent(), which has just ignored its own
    // event. The new close arrives after that handler has returned and finds closeApproved_ set.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    if (!closeApproved_) {
        // The window's close button and Alt+F4 run the Exit command.
        event->ignore();
        command(CmdExit);
        return;
    }
    // From here command() refuses everything, so no key or menu item can start work while the
    // workers are being stopped.
    closing = true;
    if (scope_ != nullptr) {
        scope_->releaseFocus();
    }
    shutdownWorkers();
    event->accept();
}

void MainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The view takes the keyboard whenever the window becomes active, until the close starts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && scope_ != nullptr &&
        scope_->focusIndex() <= 2) {
        scope_->setFocus(Qt::ActiveWindowFocusReason);
    }
}

// Called from both closeEvent() and the destructor; the flag makes the second call do nothing. The
// order matters: timer, bridge, host, and the session only after the engine has been stopped.
void MainFrame::shutdownWorkers()
{
    if (workersStopped_) {
        return;
    }
    workersStopped_ = true;
    statusTimer_.stop();
    // Released first: a worker waiting for this thread to handle a notification must not be
    // what this thread waits for below.
    if (bridge_ != nullptr) {
        bridge_->shutdown();
    }
    if (host_ != nullptr) {
        host_->stop();
    }
    ui_.session().close();
}

}  // namespace pl::ui
