#pragma once
#include <chrono>
#include <thread>

namespace pl::test {

// The bound of a wait for what the program does at once or within its own deadlines (a
// thread starting, a notification, the link's answer or failure): only a hang reaches it,
// never a slow or busy machine.
inline constexpr int kHangMs = 60000;

// Waits until the condition holds or the time is up; returns the condition. For conditions
// that no notification announces (a thread state, a file, a step number).
template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace pl::test
