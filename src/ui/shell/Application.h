#pragma once
#include <QString>
#include <QStringList>
#include <memory>

#include "shell/MessageService.h"

namespace pl::engine {
class EngineHost;
struct Device;
}  // namespace pl::engine

namespace pl {
struct StartupFlags;
struct Workspace;
}  // namespace pl

namespace pl::history {
class HistoryRecorder;
}

namespace pl::ui {

class EngineBridge;
class MainFrame;
class UiContext;

// Start-up and exit of the desktop program: working directory, language library, command-line
// options, the main frame and the device side it drives. Lives on main()'s stack after the
// QApplication.
class Application {
public:
    // messages: the message service to use; null means the desktop's message boxes.
    explicit Application(std::unique_ptr<MessageService> messages = nullptr);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the start-up sequence and shows the main window maximised. arguments as
    // QCoreApplication::arguments(), the program first.
    void start(const QStringList& arguments);

    // The options are substrings of the upper-cased command line: -LOG, -CAL, -TESTSIO.
    static void applyOptions(const QString& commandLine, StartupFlags& flags);
    // The command line after the program name, as one text.
    static QString commandLineOf(const QStringList& arguments);
    // The current directory without a trailing separator (the root directory gives "").
    static QString workingDirectory();

    Workspace& workspace() { return *workspace_; }
    // The device side it created; the windows reach it only through the session.
    engine::Device& device() { return *device_; }
    MainFrame* mainFrame() const { return frame_.get(); }
    MessageService& messages() { return *messages_; }

private:
    std::unique_ptr<Workspace> workspace_;
    // The device side the engine host works on and the session reaches; outlives both.
    std::unique_ptr<engine::Device> device_;
    std::unique_ptr<MessageService> messages_;
    std::unique_ptr<UiContext> context_;
    // The valve history every write is backed up into (the one RGL_com.ini names, else the
    // user's default file).
    std::unique_ptr<history::HistoryRecorder> recorder_;
    std::unique_ptr<EngineBridge> bridge_;      // outlives the workers that call it
    std::unique_ptr<engine::EngineHost> host_;  // stopped by the frame's close, at the latest here
    std::unique_ptr<MainFrame> frame_;
};

}  // namespace pl::ui
