// The windows' thread and the engine's threads on one workspace: the status bar's look at the
// valve's set and a new project's reset of every record never race a parameter read.
// Meant for the thread sanitizer build, where a race fails the test.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/EngineHost.h"
#include "session/ProjectSession.h"
#include "session/ValveSetState.h"

namespace pl::session {
namespace {

class QuietListener final : public engine::EngineListener {
public:
    void notify(const engine::EngineEvent&, engine::Delivery) override {}
    void message(engine::EngineMessage, std::string_view) override {}
};

TEST(EngineIdle, StatusLooksAndNewProjectsWaitForTheEngine)
{
    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    ws.flags.testMode.store(1);  // the device simulator answers every telegram
    QuietListener listener;
    engine::EngineHost host(ws.records(), dev, listener);
    ValveSession session(ws.records(), dev, ws.flags);
    host.start();
    files::ProjectFileHooks hooks;

    int completeReads = 0;
    int newProjects = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int pass = 1; std::chrono::steady_clock::now() < end; ++pass) {
        if (const auto valve = valveSetState(session, ws); valve && valve->parameterSet != 0) ++completeReads;
        if (pass % 40 == 0) {
            startNewProject(ws, session, "UNKNOWN", hooks);
            // The engine has left its step: nothing it was doing lands in the fresh records.
            EXPECT_TRUE(dev.control.engineIdle());
            EXPECT_EQ(ws.deviceParameterSet.READ_VALID, 0);
            ++newProjects;
        }
        if (dev.control.idle()) dev.control.request(engine::ReqReadParameters);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    host.stop();
    EXPECT_GT(completeReads, 0);
    EXPECT_GT(newProjects, 0);
}

TEST(EngineIdle, WaitingIsBoundedWhenNoEngineRuns)
{
    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    dev.engine.ActionStep.store(17);  // a step no thread will finish
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(dev.control.cancelAndWait(std::chrono::milliseconds(20)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(dev.control.idle());
    EXPECT_FALSE(dev.control.engineIdle());
}

}  // namespace
}  // namespace pl::session
