#include "MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "Workspace.h"
#include "diagnosis/DebugDialog.h"
#include "engine/EngineHost.h"
#include "files/LinkSettings.h"
#include "files/ParameterProfile.h"
#include "files/ProjectFileHooks.h"
#include "frame/DialogHost.h"
#include "frame/MenuBuilder.h"
#include "frame/NotificationRouter.h"
#include "frame/ProjectCommands.h"
#include "frame/ProjectFileChooser.h"
#include "frame/StatusBars.h"
#include "scope/ScopeView.h"
#include "session/ProjectSession.h"
#include "shell/AboutDialog.h"
#include "shell/DialogBase.h"
#include "shell/EngineBridge.h"
#include "shell/MessageService.h"
#include "shell/SerialPortDialog.h"
#include "shell/UiContext.h"
#include "text/Texts.h"

namespace pl::ui {

namespace {

constexpr unsigned kTitleText = 32024;
constexpr unsigned kAppTitle = 57344;
constexpr unsigned kUnknownName = 31;
constexpr unsigned kSaveQuestion = 32;
constexpr unsigned kExitRefused = 113;
constexpr unsigned kFirmwareTooOld = 348;
constexpr unsigned kCaution = 357;

constexpr int kStatusTimerMs = 1000;

// Trace records of this file carry the frame's source name.
constexpr const char* kTraceSource = "MainFrm";

QString currentDirectory()
{
    // A trailing separator is dropped, so the root directory becomes "".
    QString dir = QDir::currentPath();
    while (dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
    }
    return dir;
}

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
    if (chooser == nullptr) {
        ownChooser_ = std::make_unique<QtProjectFileChooser>();
        chooser = ownChooser_.get();
    }
    chooser_ = chooser;
    launcher_ = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };

    Workspace& ws = ui_.workspace();
    for (auto& state : ws.link.ThreadState) {
        state.store(link::ThreadStopped);
    }
    resetProject();

    if (bridge_ != nullptr) {
        bridge_->setNotificationHandler(
            [this](int code, std::intptr_t detail) { routeNotification(code, detail); });
        bridge_->setMessageHandler([this](engine::EngineMessage kind, const std::string& text) {
            if (kind == engine::EngineMessage::FirmwareTooOld) {
                ui_.messages().inform(this, QString(), ui_.text(kFirmwareTooOld));
            } else {
                ui_.messages().inform(this, ui_.text(kTitleText), QString::fromStdString(text));
            }
        });
    }

    ui_.messages().show(Message{nullptr, UiContext::builtIn(kAppTitle), ui_.text(kCaution),
                                MessageButtons::Ok, MessageIcon::Error, MessageAnswer::Ok});
}

MainFrame::~MainFrame()
{
    shutdownWorkers();
}

void MainFrame::resetProject()
{
    Workspace& ws = ui_.workspace();
    files::ProjectFileHooks quiet;
    session::startNewProject(ws, ui_.text(kUnknownName).toStdString(), quiet);
    ws.projectModified = false;
}

void MainFrame::createWindow()
{
    Workspace& ws = ui_.workspace();

    const QScreen* screen = QGuiApplication::primaryScreen();
    ScreenClass = screenClassFor(screen != nullptr ? screen->availableGeometry().width() : 0);

    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(background);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    scope_ = new ScopeView(ws, client);
    layout->addWidget(scope_, 1);
    router_->setScopeView(scope_);
    setCentralWidget(client);

    std::optional<text::Menu> libraryMenu = ui_.texts().libraryMenu();
    text::Menu menu = libraryMenu ? std::move(*libraryMenu) : text::Texts::builtInMenu();
    if (!ws.flags.CalibrationEnabled) {
        MenuBuilder::removeCommands(menu, {CmdCalibration, CmdCalibration2, CmdCalibrationMatrix});
    }
    menus_->install(std::move(menu), {
                                         {CmdScopeSetup, CmdExportPicture, ui_.text(400)},
                                         {CmdScopeSetup, CmdExportData, ui_.text(401)},
                                         {CmdScopeSetup, CmdStepAnalysis, ui_.text(402), true},
                                         {CmdScopeSetup, CmdLoadReference, ui_.text(403)},
                                         {CmdPrint, CmdExportReportPdf, ui_.text(404), false, true},
                                     });
    menus_->createAccelerators();

    // The lower bar is created first and sits at the very bottom.
    statusBars_ = new StatusBars(ui_, ScreenClass, font(), this);
    statusBars_->create(client);
    layout->addWidget(statusBars_->upperBar());
    layout->addWidget(statusBars_->lowerBar());

    statusTimer_.setInterval(kStatusTimerMs);
    connect(&statusTimer_, &QTimer::timeout, statusBars_, &StatusBars::StatusRefresh);
    statusTimer_.start();

    StartupDirectory = currentDirectory();
    commands_ = new ProjectCommands(ui_, *chooser_, this, StartupDirectory.toStdString(), this);
    connect(commands_, &ProjectCommands::titleChanged, this, &MainFrame::UpdateTitle);
    connect(commands_, &ProjectCommands::scopeRangesReset, scope_, &ScopeView::resetView);
    connect(commands_, &ProjectCommands::scopeRefreshRequested, scope_, [this] {
        scope_->readReadoutValues();
        scope_->update();
    });
    connect(commands_, &ProjectCommands::statusSnapshotReset, statusBars_, &StatusBars::resetSnapshot);

    readSettingsFiles();

    if (ws.flags.TraceEnabled) {
        ws.trace.open(StartupDirectory.toStdString(), ui_.text(kTitleText).toStdString(),
                      ws.flags.uTestMode.load());
    }

    UpdateTitle();
    ws.engine.ActionStep.store(0);

    if (host_ != nullptr) {
        host_->start();
    }
}

void MainFrame::readSettingsFiles()
{
    Workspace& ws = ui_.workspace();
    const std::string dir = StartupDirectory.toStdString();

    files::LinkSettings settings;
    settings.read(dir);
    settings.write(dir);
    session::applyLinkSettings(ws, settings);
    session::loadParameterProfile(ws, dir, true);
}

QAction* MainFrame::menuAction(int id) const
{
    return menus_->action(id);
}

const text::Menu& MainFrame::installedMenu() const
{
    return menus_->menu();
}

bool MainFrame::isCommandEnabled(int id) const
{
    switch (id) {
        case CmdStartAcquisition:
        case CmdResetZoom:
            return ui_.workspace().control.idle();
        default:
            break;
    }
    return true;
}

void MainFrame::updateCommandStates()
{
    for (int id : {CmdStartAcquisition, CmdResetZoom}) {
        if (QAction* action = menuAction(id)) {
            action->setEnabled(isCommandEnabled(id));
        }
    }
}

bool MainFrame::command(int id)
{
    if (Closing || !isCommandEnabled(id)) {
        return false;
    }
    // The view sees every command first.
    if (scope_ != nullptr && scope_->handleCommand(id)) {
        return true;
    }
    switch (id) {
        case CmdNewProject:
            if (commands_ != nullptr) commands_->newProject();
            break;
        case CmdOpenProject:
            if (commands_ != nullptr) commands_->openProject();
            break;
        case CmdSaveProject:
            if (commands_ != nullptr) commands_->saveProject();
            break;
        case CmdSaveProjectAs:
            if (commands_ != nullptr) commands_->saveProjectAs();
            break;
        case CmdProjectInfo:
            if (commands_ != nullptr) commands_->projectInfo();
            break;
        case CmdSerialPort:
            serialPort();
            break;
        case CmdExit:
            exitCommand();
            break;
        case CmdStartAcquisition:
            startAcquisition();
            break;
        case CmdStopAcquisition:
            stopAcquisition();
            break;
        case CmdShowGrid:
            toggleGrid();
            break;
        case CmdResetZoom:
            if (scope_ != nullptr) scope_->zoomBack();
            break;
        case CmdAbout:
            about();
            break;
        case CmdHelp:
            help();
            break;
        case CmdDebug:
            debug();
            break;
        default:
            if (!openDialog(id)) return false;
            break;
    }
    UpdateTitle();
    return true;
}

bool MainFrame::openDialog(int id)
{
    DialogHost host{ui_, this, *router_, scope_};
    switch (id) {
        case CmdParameters:
            return openParameters(host);
        case CmdScopeSetup:
            return openScopeSetup(host);
        case CmdValveInfo:
            return openValveInfo(host);
        case CmdStatusInfo:
            return openStatusInfo(host);
        case CmdSerialSetpoint:
            return openSerialSetpoint(host);
        case CmdTestFunction:
            return openTestFunction(host);
        case CmdCalibration:
        case CmdCalibration2:
        case CmdCalibrationMatrix:
            return ui_.workspace().flags.CalibrationEnabled && openCalibration(host, id);
        case CmdPrint:
            return printProject(host);
        case CmdExportReportPdf:
            return exportReportPdf(host);
        case CmdExportPicture:
            return exportScopePicture(host);
        case CmdExportData:
            return exportScopeData(host);
        case CmdStepAnalysis:
            return toggleStepAnalysis(host);
        case CmdLoadReference:
            return loadReference(host);
        default:
            return false;
    }
}

QString MainFrame::titleText() const
{
    const Workspace& ws = ui_.workspace();
    QString title = ui_.text(kTitleText);
    if ((ws.flags.uTestMode.load() & 1) != 0) {
        title += QStringLiteral(" TESTMODE ");
    }
    title += QStringLiteral(" - ");
    title += QStringLiteral(" [ ");
    title += QString::fromStdString(ws.projectInfo.text(blocks::ProjectInfo::Text::FilePath));
    title += ws.projectModified ? QStringLiteral(" *]") : QStringLiteral(" ]");
    return title;
}

void MainFrame::UpdateTitle()
{
    setWindowTitle(titleText());
}

void MainFrame::startAcquisition()
{
    Workspace& ws = ui_.workspace();
    if (!ws.control.idle()) {
        return;
    }
    ws.sampleStore.clear();
    if (scope_ != nullptr) {
        scope_->prepareAcquisition();
        scope_->setCursor(Qt::WaitCursor);
    }
    std::uint32_t bit = 0;
    const char* record = nullptr;
    switch (ws.scopeSetup.AcquisitionMode) {
        case blocks::ScopeSetup::StepMode:
            bit = engine::ReqStep;
            record = " Acquisition Step Mode started";
            break;
        case blocks::ScopeSetup::RampMode:
            bit = engine::ReqRamp;
            record = " Acquisition Ramp Mode started";
            break;
        case blocks::ScopeSetup::TriggerMode:
            if (scope_ != nullptr) {
                scope_->ReadoutTime = 0.0f;
                scope_->ProgressX = ScopeView::kProgressWidth;
            }
            bit = engine::ReqRollTrigger;
            record = " Acquisition Roll / Trigger Mode started";
            break;
        default:
            break;
    }
    if (bit != 0) {
        ws.trace.write(record, link::TraceInfo, kTraceSource, __LINE__);
        ws.control.request(bit);
    }
    if (scope_ != nullptr) {
        scope_->update();
    }
}

void MainFrame::stopAcquisition()
{
    Workspace& ws = ui_.workspace();
    if (ws.control.stopAcquisition() == engine::EngineControl::StopKind::Acquisition) {
        ws.trace.write(" Acquisition stopped", link::TraceInfo, kTraceSource, __LINE__);
    } else {
        ws.trace.write(" Acquisition hard stopped", link::TraceInfo, kTraceSource, __LINE__);
    }
}

void MainFrame::toggleGrid()
{
    if (scope_ == nullptr) {
        return;
    }
    scope_->setShowGrid(!scope_->showGrid());
    if (QAction* action = menuAction(CmdShowGrid)) {
        action->setChecked(scope_->showGrid());
    }
}

void MainFrame::exitCommand()
{
    Workspace& ws = ui_.workspace();
    if (ws.control.acquiring()) {
        ui_.messages().inform(this, ui_.text(kTitleText), ui_.text(kExitRefused));
        return;
    }
    if (ws.projectModified) {
        const MessageAnswer answer =
            ui_.messages().ask(this, ui_.text(kTitleText), ui_.text(kSaveQuestion),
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
    Closing = true;
    if (scope_ != nullptr) {
        scope_->FocusIndex = ScopeView::kFocusReleased;
    }
    shutdownWorkers();
    event->accept();
}

void MainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The view takes the keyboard whenever the window becomes active, until the close starts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && scope_ != nullptr &&
        scope_->FocusIndex <= 2) {
        scope_->setFocus(Qt::ActiveWindowFocusReason);
    }
}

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
    Workspace& ws = ui_.workspace();
    ws.port.CloseComPort();
    ws.trace.close();
}

void MainFrame::help()
{
    // The current directory now, not at start: a file dialog may have changed it.
    const QString path = currentDirectory() + QStringLiteral("/RGL.HLP");
    if (launcher_) {
        launcher_(QStringLiteral("xdg-open"), QStringList{path});
    }
}

void MainFrame::about()
{
    AboutDialog dialog(ui_, ProgramTimestamp, this);
    dialog.exec();
}

void MainFrame::serialPort()
{
    SerialPortDialog::run(ui_, StartupDirectory.toStdString(), this);
}

void MainFrame::debug()
{
    DebugDialog dialog(ui_, this);
    dialog.exec();
}

int MainFrame::runInSlot(DialogSlotId slot, DialogBase& dialog)
{
    return router_->runInSlot(slot, dialog);
}

DialogBase* MainFrame::dialogSlot(DialogSlotId slot) const
{
    return router_->dialog(slot);
}

void MainFrame::setDialogSlot(DialogSlotId slot, DialogBase* dialog)
{
    router_->setSlot(slot, dialog);
}

void MainFrame::routeNotification(int code, std::intptr_t detail)
{
    router_->route(code, detail);
}

}  // namespace pl::ui
