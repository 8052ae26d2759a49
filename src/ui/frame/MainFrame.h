#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "text/MenuItem.h"

class QAction;

namespace pl::ui {

class DialogBase;
class EngineBridge;
class ProjectCommands;
class ProjectFileChooser;
class ScopeView;
class StatusBars;
class UiContext;
class WorkerThreads;

// Command numbers of the menu and the accelerators.
enum Command : int {
    CmdHelp = 32001,
    CmdAbout = 32002,
    CmdDebug = 32003,
    CmdNewProject = 32004,
    CmdOpenProject = 32005,
    CmdSaveProject = 32006,
    CmdSaveProjectAs = 32007,
    CmdProjectInfo = 32008,
    CmdResetZoom = 32009,
    CmdSerialPort = 32010,
    CmdValveInfo = 32011,
    CmdShowGrid = 32012,
    CmdSerialSetpoint = 32014,
    CmdPrint = 32015,
    CmdScopeSetup = 32016,
    CmdStartAcquisition = 32017,
    CmdStopAcquisition = 32018,
    CmdExit = 32019,
    CmdParameters = 32020,
    CmdCalibration = 32021,
    CmdNextControl = 32022,
    CmdPreviousControl = 32023,
    CmdEnter = 32025,
    CmdStatusInfo = 32026,
    CmdTestFunction = 32027,
    CmdCalibrationMatrix = 32029,
    CmdCalibration2 = 32030,
};

// The open modal dialogs that engine notifications are routed to, in the order the router
// visits them for communication errors.
enum class DialogSlotId : int {
    ValveInfo,
    Parameters,
    Calibration,
    Calibration2,
    CalibrationMatrix,
    SerialSetpoint,
    StatusInfo,
    TestFunction,
};
inline constexpr int kDialogSlotCount = 8;

// The program's single top-level window: the scope view, two status bars, the menu and its
// accelerators, the one-second status refresh, the routing of engine notifications to the open
// dialogs, the acquisition commands and the orderly shutdown of the worker threads.
class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Constructing the frame resets the project data and shows the caution message. workers
    // and bridge may be null (no device side, e.g. in tests of the window alone); chooser
    // null means the desktop's file dialogs.
    MainFrame(UiContext& context, WorkerThreads* workers, EngineBridge* bridge,
              ProjectFileChooser* chooser = nullptr);
    ~MainFrame() override;

    // The window-creation sequence: menu, status bars, timer, link settings, parameter profile,
    // trace, title, then the worker threads.
    void createWindow();

    // Runs a command as the menu or an accelerator would; false when it is disabled now.
    bool command(int id);
    bool isCommandEnabled(int id) const;

    // Routes one engine notification (code, detail) to the open dialogs or the scope view.
    void routeNotification(int code, std::intptr_t detail);

    void UpdateTitle();
    QString titleText() const;

    // Runs a dialog modally in its slot, so notifications reach it while it is open.
    int runInSlot(DialogSlotId slot, DialogBase& dialog);
    DialogBase* dialogSlot(DialogSlotId slot) const;
    // For tests and for dialogs shown modelessly: occupy or clear a slot directly.
    void setDialogSlot(DialogSlotId slot, DialogBase* dialog);

    // Starts the help viewer; the default opens the file with the desktop's default program.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

    static int screenClassFor(int screenWidth) { return screenWidth > 1000 ? 1024 : 800; }

    ScopeView* scopeView() const { return scope_; }
    StatusBars* statusBars() const { return statusBars_; }
    ProjectCommands* projectCommands() const { return commands_; }
    QAction* menuAction(int id) const;
    const text::Menu& installedMenu() const { return menu_; }

    int ScreenClass = 1024;
    bool Closing = false;
    QString StartupDirectory;
    QString ProgramTimestamp;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void resetProject();
    void installMenu(text::Menu menu);
    void addMenuItems(QWidget* parent, const text::MenuItem& item);
    void createAccelerators();
    void updateCommandStates();
    void readSettingsFiles();

    void startAcquisition();
    void stopAcquisition();
    void toggleGrid();
    void exitCommand();
    void help();
    void about();
    void serialPort();
    void debug();

    void postToSlot(DialogSlotId slot, int code, std::intptr_t detail);
    void shutdownWorkers();

    UiContext& ui_;
    WorkerThreads* workers_;
    EngineBridge* bridge_;
    std::unique_ptr<ProjectFileChooser> ownChooser_;
    ProjectFileChooser* chooser_;
    ProjectCommands* commands_ = nullptr;
    ScopeView* scope_ = nullptr;
    StatusBars* statusBars_ = nullptr;
    QTimer statusTimer_;
    std::array<QPointer<DialogBase>, kDialogSlotCount> DialogSlot;
    text::Menu menu_;
    std::map<int, QAction*> menuActions_;
    Launcher launcher_;
    bool closeApproved_ = false;
    bool workersStopped_ = false;
};

}  // namespace pl::ui
