// A serial device named by a symlink, as /dev/serial/by-id names are, that is unplugged and
// plugged in again: the link points at a new pseudo-terminal. The program reports the loss
// once, stays quiet (and idle) while the device is gone, and works again on the next request.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Workspace.h"
#include "engine/EngineHost.h"
#include "link/Clock.h"
#include "support/NotificationRecorder.h"
#include "support/ValveEmulatorProcess.h"

namespace pl::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ValveEmulatorProcess;

// CPU time this process used, in seconds.
double cpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Share of one core the process used while `body` ran.
template <class Body>
double coreShare(Body body)
{
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    body();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return (cpuSeconds() - cpu0) / wall;
}

class DeviceReturnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::valveEmulatorPath().empty()) GTEST_SKIP() << "valve-emulator not built";
        char pattern[] = "/tmp/pl-by-id-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        link_ = dir_ / "usb-Valve_Adapter_0001-if00-port0";
    }
    void TearDown() override
    {
        if (host_) {
            EXPECT_TRUE(host_->stop());
        }
        host_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void plugIn(const ValveEmulatorProcess& valve)
    {
        const fs::path fresh = dir_ / "fresh";
        fs::create_symlink(valve.path(), fresh);
        fs::rename(fresh, link_);
    }
    void unplug() { fs::remove(link_); }

    fs::path dir_;
    fs::path link_;
    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    link::SteadyClock clock;
    test::NotificationRecorder recorder;
    std::unique_ptr<EngineHost> host_;
};

TEST_F(DeviceReturnTest, LossIsReportedOnceAndTheNextRequestReopensThePort)
{
    auto first = std::make_unique<ValveEmulatorProcess>(std::vector<std::string>{});
    ASSERT_FALSE(first->path().empty());
    plugIn(*first);
    host_ = std::make_unique<EngineHost>(ws.records(), dev, recorder, clock);
    host_->comPort().setDevicePath(0, link_.string());
    dev.link.ComPortIndex.store(0);
    host_->start();
    dev.control.request(ReqReadStatus);
    ASSERT_EQ(recorder.next(30s), NotifyStatusRead);

    // Unplugged: the terminal and its name vanish while the port is open.
    first.reset();
    unplug();

    int failure = -1;
    const double whileFailing = coreShare([&] {
        dev.control.request(ReqReadStatus);
        failure = recorder.next(60s);
    });
    EXPECT_TRUE(isCommunicationFailure(failure)) << "ended with " << failure;
    EXPECT_TRUE(dev.control.idle());

    // Gone for a while: nothing more is reported, and the threads do not spin.
    const double whileGone = coreShare([] { std::this_thread::sleep_for(3s); });
    EXPECT_TRUE(recorder.pending().empty()) << "the loss was reported again";
    std::printf("CPU while the request failed: %.2f %% of a core; while the device was gone: %.2f %%\n",
                100 * whileFailing, 100 * whileGone);
    EXPECT_LT(whileGone, 0.01);
    // The retries poll their pauses, which costs a little; a spinning thread would take a core.
    EXPECT_LT(whileFailing, 0.05);

    // Plugged in again, on another terminal behind the same name.
    ValveEmulatorProcess second({});
    ASSERT_FALSE(second.path().empty());
    plugIn(second);
    dev.control.request(ReqReadStatus);
    EXPECT_EQ(recorder.next(30s), NotifyStatusRead) << "the port was not opened again";
    dev.control.request(ReqReadParameters);
    EXPECT_EQ(recorder.next(30s), NotifyParametersRead);
}

}  // namespace
}  // namespace pl::engine
