/*
 * Owns the long-lived objects of the desktop program and fixes the order in which they come and
 * go. The constructor builds what needs no command line: workspace, device, message service and
 * context. start() then loads the language library, applies the options and creates the recorder,
 * the bridge, the engine host and finally the window, each using what came before. The destructor
 * takes the window, host and bridge down in the opposite order.
 */
#include "Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "Workspace.h"
#include "engine/EngineHost.h"
#include "frame/AboutDialog.h"
#include "frame/MainFrame.h"
#include "history/HistoryRecorder.h"
#include "history/HistorySetting.h"
#include "session/ValveSession.h"
#include "shell/EngineBridge.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "text/LanguageLibraryPath.h"
#include "text/TextIds.h"
#include "text/Texts.h"

namespace pl::ui {

namespace {

}  // namespace

// Members are initialised in the order of their declaration, so workspace_ must stay declared
// before device_, which reads its flags here.
Application::Application(std::unique_ptr<MessageService> messages)
    : workspace_(std::make_unique<Workspace>()),
      device_(std::make_unique<engine::Device>(workspace_->flags.testMode)),
      messages_(messages ? std::move(messages) : std::make_unique<MessageService>())
{
    context_ = std::make_unique<UiContext>(*workspace_, *device_, workspace_->texts, *messages_);
    // Set before start() loads the library, so the reporter is in place by then. It gets the text
    // first, whereas inform() takes the caption first.
    workspace_->texts.setMissingReporter([this](const std::string& text, const std::string& caption) {
        messages_->inform(nullptr, QString::fromStdString(caption), QString::fromStdString(text));
    });
}

// Also works if start() never ran: resetting an empty pointer does nothing.
Application::~Application()
{
    // The window first (it stops the threads if it has not closed yet), then the threads,
    // then what they call; the language library goes last (the device, declared before the
    // session, outlives it).
    frame_.reset();
    host_.reset();
    bridge_.reset();
    workspace_->texts.unloadLibrary();
}

void Application::applyOptions(const QString& commandLine, StartupFlags& flags)
{
    const QString upper = commandLine.toUpper();
    if (upper.contains(QLatin1String("-LOG"))) {
        flags.traceEnabled = true;
    }
    if (upper.contains(QLatin1String("-CAL"))) {
        flags.calibrationEnabled = true;
    }
    if (upper.contains(QLatin1String("-TESTSIO"))) {
        // Sets bit 0 and leaves the other bits as they are.
        flags.testMode.fetch_or(1);
    }
}

QString Application::commandLineOf(const QStringList& arguments)
{
    // An empty list gives an empty text, not an error.
    return arguments.mid(1).join(QLatin1Char(' '));
}

QString Application::workingDirectory()
{
    QString dir = QDir::currentPath();
    // With the root as "", appending "/" and a name, as start() does, gives "/name" and not
    // "//name".
    while (dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
    }
    return dir;
}

void Application::start(const QStringList& arguments)
{
    Workspace& ws = *workspace_;
    const QString workDir = workingDirectory();

    const std::string libraryPath = text::findLanguageLibrary(
        workDir.toStdString(), QCoreApplication::applicationDirPath().toStdString());
    // A missing library does not stop the start. The title has to be a built-in text, as the
    // library that would supply it is not loaded.
    if (!ws.texts.loadLibrary(libraryPath)) {
        messages_->inform(
            nullptr, UiContext::builtIn(text::id::AppTitle),
            QStringLiteral("LANGUAGE DLL missing '%1' !").arg(QString::fromStdString(libraryPath)));
    }

    applyOptions(commandLineOf(arguments), ws.flags);

    recorder_ = std::make_unique<history::HistoryRecorder>(
        history::history_setting::location(workDir.toStdString()),
        history::Origin::ofThisProcess("pneumalink", QCoreApplication::applicationVersion().toStdString()));
    context_->session().setRecorder(recorder_.get());

    bridge_ = std::make_unique<EngineBridge>();
    host_ = std::make_unique<engine::EngineHost>(ws.records(), *device_, *bridge_);
    // The window gets plain pointers to the host and the bridge, so both must exist before it and
    // be destroyed after it.
    frame_ = std::make_unique<MainFrame>(*context_, host_.get(), bridge_.get());
    frame_->createWindow();

    // Known only when the program was started from its own directory.
    const QString program = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    frame_->programTimestamp =
        program.isEmpty() ? QString() : AboutDialog::programTimestamp(workDir + QLatin1Char('/') + program);

    // Maximising is the window manager's job; sized to the screen first, the window fills it
    // also where there is none.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        frame_->setGeometry(screen->availableGeometry());
    }
    frame_->showMaximized();
}

}  // namespace pl::ui
