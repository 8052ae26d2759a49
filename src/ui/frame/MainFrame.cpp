#include "MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "Workspace.h"
#include "diagnosis/DebugDialog.h"
#include "files/LinkSettings.h"
#include "files/ParameterProfile.h"
#include "files/ProjectFile.h"
#include "files/ProjectFileHooks.h"
#include "files/ProjectWorkspace.h"
#include "frame/ProjectCommands.h"
#include "frame/ProjectFileChooser.h"
#include "frame/StatusBars.h"
#include "scope/ScopeView.h"
#include "shell/AboutDialog.h"
#include "shell/DialogBase.h"
#include "shell/EngineBridge.h"
#include "shell/EngineNotificationEvent.h"
#include "shell/MessageService.h"
#include "shell/SerialPortDialog.h"
#include "shell/UiContext.h"
#include "shell/WorkerThreads.h"
#include "text/Texts.h"

namespace pl::ui {

namespace {

constexpr unsigned kTitleText = 32024;
constexpr unsigned kAppTitle = 57344;
constexpr unsigned kUnknownName = 31;
constexpr unsigned kSaveQuestion = 32;
constexpr unsigned kCommunicationError = 106;
constexpr unsigned kExitRefused = 113;
constexpr unsigned kBaudRateError = 333;
constexpr unsigned kFirmwareTooOld = 348;
constexpr unsigned kCaution = 357;

constexpr int kStatusTimerMs = 1000;
constexpr std::uint32_t kAcquisitionBits = engine::ReqRollTrigger | engine::ReqRamp | engine::ReqStep;
constexpr std::uint32_t kStopBits = engine::ReqStopAcquisition | engine::ReqHardStop;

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

void removeCommands(text::Menu& items, std::initializer_list<std::uint32_t> ids)
{
    std::erase_if(items, [&](const text::MenuItem& item) {
        return !item.isPopup() && std::find(ids.begin(), ids.end(), item.id) != ids.end();
    });
    for (text::MenuItem& item : items) {
        if (item.isPopup()) {
            removeCommands(item.items, ids);
        }
    }
}

}  // namespace

MainFrame::MainFrame(UiContext& context, WorkerThreads* workers, EngineBridge* bridge,
                     ProjectFileChooser* chooser)
    : ui_(context), workers_(workers), bridge_(bridge)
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
    files::ProjectData data = files::projectDataOf(ws);
    files::ResetProjectData(data, quiet);
    files::SetDefaultProjectNames(data, ui_.text(kUnknownName).toStdString());
    ws.projectModified = false;
    ws.writeEnable = false;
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
    setCentralWidget(client);

    std::optional<text::Menu> libraryMenu = ui_.texts().libraryMenu();
    text::Menu menu = libraryMenu ? std::move(*libraryMenu) : text::Texts::builtInMenu();
    if (!ws.flags.CalibrationEnabled) {
        removeCommands(menu, {CmdCalibration, CmdCalibration2, CmdCalibrationMatrix});
    }
    installMenu(std::move(menu));
    createAccelerators();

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

    if (workers_ != nullptr) {
        workers_->start();
    }
}

void MainFrame::readSettingsFiles()
{
    Workspace& ws = ui_.workspace();
    const std::string dir = StartupDirectory.toStdString();

    files::LinkSettings settings;
    settings.read(dir);
    settings.write(dir);
    ws.link.ComPortIndex.store(settings.comPortIndex);
    for (int slot = 0; slot < files::LinkSettings::kSlotCount; ++slot) {
        ws.port.setDevicePath(slot, settings.portDevices[static_cast<std::size_t>(slot)]);
    }

    ws.showFlags = blocks::ShowFlags{};
    ws.profileDefaults = blocks::ParameterSet{};
    files::ParameterProfile::read(dir, ws.showFlags, ws.profileDefaults);
    files::ParameterProfile::write(dir, ws.showFlags, ws.profileDefaults);
    ws.parameterSet = ws.profileDefaults;
}

void MainFrame::installMenu(text::Menu menu)
{
    menu_ = std::move(menu);
    menuActions_.clear();
    QMenuBar* bar = menuBar();
    bar->clear();
    for (const text::MenuItem& item : menu_) {
        addMenuItems(bar, item);
    }
}

void MainFrame::addMenuItems(QWidget* parent, const text::MenuItem& item)
{
    const QString label = QString::fromStdString(item.text);
    auto* bar = qobject_cast<QMenuBar*>(parent);
    auto* popup = qobject_cast<QMenu*>(parent);
    if (item.isPopup()) {
        QMenu* sub = bar != nullptr ? bar->addMenu(label) : popup->addMenu(label);
        connect(sub, &QMenu::aboutToShow, this, &MainFrame::updateCommandStates);
        for (const text::MenuItem& child : item.items) {
            addMenuItems(sub, child);
        }
        return;
    }
    if (item.isSeparator()) {
        if (popup != nullptr) {
            popup->addSeparator();
        }
        return;
    }
    QAction* action = bar != nullptr ? bar->addAction(label) : popup->addAction(label);
    const int id = static_cast<int>(item.id);
    action->setData(id);
    if ((item.flags & (text::MenuItem::kGrayed | text::MenuItem::kDisabled)) != 0) {
        action->setEnabled(false);
    }
    if (id == CmdShowGrid || (item.flags & text::MenuItem::kChecked) != 0) {
        action->setCheckable(true);
        action->setChecked((item.flags & text::MenuItem::kChecked) != 0);
    }
    connect(action, &QAction::triggered, this, [this, id] { command(id); });
    menuActions_.emplace(id, action);
}

void MainFrame::createAccelerators()
{
    struct Accelerator {
        QList<QKeySequence> keys;
        int command;
        const char* name;
    };
    const Accelerator table[] = {
        {{QKeySequence(Qt::Key_F1)}, CmdHelp, "accelHelp"},
        {{QKeySequence(Qt::Key_F3)}, CmdScopeSetup, "accelScopeSetup"},
        {{QKeySequence(Qt::Key_F4)}, CmdStartAcquisition, "accelStart"},
        {{QKeySequence(Qt::Key_F5)}, CmdStopAcquisition, "accelStop"},
        {{QKeySequence(Qt::Key_F10)}, CmdResetZoom, "accelResetZoom"},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q)}, CmdDebug, "accelDebug"},
        {{QKeySequence(Qt::Key_Tab)}, CmdNextControl, "accelTab"},
        {{QKeySequence(Qt::Key_Backtab), QKeySequence(Qt::SHIFT | Qt::Key_Tab)},
         CmdPreviousControl,
         "accelBackTab"},
        // Return and the keypad's Enter are one key to the user.
        {{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, CmdEnter, "accelEnter"},
    };
    for (const Accelerator& a : table) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(a.name));
        action->setShortcuts(a.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        const int id = a.command;
        connect(action, &QAction::triggered, this, [this, id] { command(id); });
        addAction(action);
    }
}

QAction* MainFrame::menuAction(int id) const
{
    const auto it = menuActions_.find(id);
    return it != menuActions_.end() ? it->second : nullptr;
}

bool MainFrame::isCommandEnabled(int id) const
{
    switch (id) {
        case CmdStartAcquisition:
        case CmdResetZoom:
            return ui_.workspace().engine.ActionRequest.load() == 0;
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
            // Parameters, calibration, diagnosis, scope set-up and printing open dialogs of
            // their own; until those exist their commands do nothing.
            return false;
    }
    UpdateTitle();
    return true;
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
    if (ws.engine.ActionRequest.load() != 0) {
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
        ws.engine.ActionRequest.fetch_or(bit);
        ws.trace.write(record, link::TraceInfo, kTraceSource, __LINE__);
        if (workers_ != nullptr) {
            workers_->wakeAction();
        }
    }
    if (scope_ != nullptr) {
        scope_->update();
    }
}

void MainFrame::stopAcquisition()
{
    Workspace& ws = ui_.workspace();
    // One atomic read-modify-write, so a bit the engine clears meanwhile is not written back.
    std::uint32_t old = ws.engine.ActionRequest.load();
    std::uint32_t next = 0;
    do {
        next = (old & ~kAcquisitionBits) |
               ((old & kAcquisitionBits) != 0 ? engine::ReqStopAcquisition : engine::ReqHardStop);
    } while (!ws.engine.ActionRequest.compare_exchange_weak(old, next));
    if ((old & kAcquisitionBits) != 0) {
        ws.trace.write(" Acquisition stopped", link::TraceInfo, kTraceSource, __LINE__);
    } else {
        ws.trace.write(" Acquisition hard stopped", link::TraceInfo, kTraceSource, __LINE__);
    }
    if (workers_ != nullptr) {
        workers_->wakeAction();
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
    const std::uint32_t request = ws.engine.ActionRequest.load();
    if ((request & kAcquisitionBits) != 0 && (request & kStopBits) == 0) {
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
    if (workers_ != nullptr) {
        workers_->stop();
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
    setDialogSlot(slot, &dialog);
    const int result = dialog.exec();
    setDialogSlot(slot, nullptr);
    return result;
}

DialogBase* MainFrame::dialogSlot(DialogSlotId slot) const
{
    return DialogSlot[static_cast<std::size_t>(slot)].data();
}

void MainFrame::setDialogSlot(DialogSlotId slot, DialogBase* dialog)
{
    DialogSlot[static_cast<std::size_t>(slot)] = dialog;
}

void MainFrame::postToSlot(DialogSlotId slot, int code, std::intptr_t detail)
{
    if (DialogBase* dialog = dialogSlot(slot)) {
        QCoreApplication::postEvent(dialog, new EngineNotificationEvent(code, detail));
    }
}

void MainFrame::routeNotification(int code, std::intptr_t detail)
{
    using S = DialogSlotId;
    Workspace& ws = ui_.workspace();
    if (code >= 1 && code <= 8) {
        // A failed acquisition never sends its stop: the busy cursor goes here too.
        if (scope_ != nullptr) {
            scope_->unsetCursor();
        }
        for (int i = 0; i < kDialogSlotCount; ++i) {
            postToSlot(static_cast<S>(i), code, detail);
        }
        if (code == engine::NotifyBaudRateError) {
            ui_.messages().inform(this, UiContext::builtIn(kTitleText), UiContext::builtIn(kBaudRateError));
        } else {
            const QString caption = ui_.text(kTitleText);
            ui_.messages().inform(this, caption, ui_.text(kCommunicationError));
        }
        return;
    }
    if (code >= 32 && code <= 38) {
        postToSlot(S::Calibration, code, detail);
        postToSlot(S::Calibration2, code, detail);
        postToSlot(S::CalibrationMatrix, code, detail);
        return;
    }
    switch (code) {
        case engine::NotifySamples:
            if (scope_ != nullptr) {
                scope_->engineNotification(code, detail);
            }
            return;
        case engine::NotifyAcquisitionStopped:
            if (scope_ != nullptr) {
                scope_->unsetCursor();
                QCoreApplication::postEvent(scope_, new EngineNotificationEvent(code, detail));
            }
            return;
        case engine::NotifyParametersRead:
        case engine::NotifyCustomFactorySent:
            postToSlot(S::Parameters, code, detail);
            return;
        case engine::NotifyParametersWritten:
            if (dialogSlot(S::Parameters) != nullptr) {
                postToSlot(S::Parameters, code, detail);
            } else {
                ws.deviceParameterSet = ws.parameterSet;
            }
            return;
        case engine::NotifyDeviceInfoRead:
            postToSlot(S::ValveInfo, code, detail);
            return;
        case engine::NotifySetpointSent:
            postToSlot(S::SerialSetpoint, code, detail);
            return;
        case engine::NotifyStatusRead:
            postToSlot(S::StatusInfo, code, detail);
            return;
        case engine::NotifyTestFunctionRead:
        case engine::NotifyTestFunctionWritten:
            postToSlot(S::TestFunction, code, detail);
            return;
        default:
            break;
    }
    ui_.messages().inform(this, QStringLiteral("KEM"), QStringLiteral("ERROR OnMsgReceive "));
}

}  // namespace pl::ui
