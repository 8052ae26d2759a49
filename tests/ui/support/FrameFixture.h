#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <string>

#include "UiTestContext.h"
#include "engine/EngineHost.h"
#include "frame/MainFrame.h"
#include "frame/ProjectFileChooser.h"
#include "shell/EngineBridge.h"
#include "support/WaitFor.h"

namespace pl::ui::test {

using pl::test::kHangMs;

// Runs the event loop until the condition holds or the time is up; returns the condition.
// (Qt's QTRY macros report to Qt's test log, which a GoogleTest program never reads.)
template <class Condition>
bool waitFor(Condition condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Answers the project file dialogs without showing one: the queued path, or cancel.
class ScriptedFileChooser : public ProjectFileChooser {
public:
    QString nextPath;
    QString chooseOpen(QWidget*, const QString&, const QString&, const QString&) override { return take(); }
    QString chooseSave(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return take();
    }

private:
    QString take()
    {
        QString path = nextPath;
        nextPath.clear();
        return path;
    }
};

// Runs a test in a fresh empty working directory (the frame writes its settings files there)
// and restores the previous one afterwards.
class ScratchDirectory {
public:
    ScratchDirectory() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~ScratchDirectory() { QDir::setCurrent(previous_); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// A main frame with its window created, on recorded message boxes, in a scratch directory.
// With threads, the real link loop and action engine run under -TESTSIO behind the bridge.
class FrameFixture : public ::testing::Test {
protected:
    void build(bool withThreads = false)
    {
        if (withThreads) {
            ui.workspace->flags.testMode.fetch_or(1);
            bridge = std::make_unique<EngineBridge>();
            workers = std::make_unique<engine::EngineHost>(ui.workspace->records(), dev(), *bridge);
        }
        frame = std::make_unique<MainFrame>(ui.context, workers.get(), bridge.get(), &chooser);
        frame->createWindow();
    }

    // The frame with its real threads on a serial device (no simulator): valve-emulator's
    // terminal, or a path that does not exist for a link that always fails.
    void buildOnDevice(const std::string& device)
    {
        bridge = std::make_unique<EngineBridge>();
        workers = std::make_unique<engine::EngineHost>(ui.workspace->records(), dev(), *bridge);
        frame = std::make_unique<MainFrame>(ui.context, workers.get(), bridge.get(), &chooser);
        frame->createWindow();
        for (int slot = 0; slot < 8; ++slot) dev().port.setDevicePath(slot, device);
        ui.messages.clear();
    }

    void TearDown() override
    {
        frame.reset();
        workers.reset();
        bridge.reset();
    }

    Workspace& ws() { return *ui.workspace; }
    // The frame's device: the test plays the engine's part on its words.
    engine::Device& dev() { return *ui.device; }
    std::uint32_t request() { return dev().control.requests(); }

    ScratchDirectory scratch;
    UiTestContext ui;
    ScriptedFileChooser chooser;
    std::unique_ptr<EngineBridge> bridge;
    std::unique_ptr<engine::EngineHost> workers;
    std::unique_ptr<MainFrame> frame;
};

}  // namespace pl::ui::test
