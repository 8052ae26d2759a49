#pragma once
// The link with its real threads, the real clock and the real port layer, and a scratch
// directory for its trace.
#include <atomic>
#include <memory>

#include "TraceFixture.h"
#include "link/LinkThreads.h"

namespace pl::link::testing {

struct LinkRig {
    TempDir dir;
    std::unique_ptr<LinkState> state = std::make_unique<LinkState>();
    TraceLog trace;
    std::atomic<int> testMode{0};
    SteadyClock clock;
    ComPort port{*state, trace, testMode};
    DeviceSimulator sim{*state};
    LinkLoop loop{*state, port, sim, testMode, clock};
};

}  // namespace pl::link::testing
