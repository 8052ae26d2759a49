#pragma once
// The engine's listener in end-to-end tests and benchmarks: notes every notification and
// message, and lets the test thread wait for the next one.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/EngineListener.h"
#include "support/WaitFor.h"

namespace pl::test {

class NotificationRecorder final : public engine::EngineListener {
public:
    // Given the engine's DisplayPending word, the recorder also plays the scope view: each
    // sample update (48) is "drawn" at once, which hands the display back to the engine.
    // Sample updates are kept apart from the other codes either way.
    explicit NotificationRecorder(std::atomic<int>* displayPending = nullptr)
        : displayPending_(displayPending)
    {
    }

    void notify(const engine::EngineEvent& event, engine::Delivery) override
    {
        std::lock_guard lock(mutex_);
        if (event.code == engine::NotifySamples) {
            sampleCounts_.push_back(event.samples);
            if (displayPending_) displayPending_->store(0);
        } else {
            codes_.push_back(event.code);
        }
        changed_.notify_all();
    }
    void message(engine::EngineMessage kind, std::string_view) override
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(kind);
        changed_.notify_all();
    }

    // The next notification other than a sample update; -1 when none came in time.
    int next(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [this] { return codes_.size() > taken_; })) return -1;
        return codes_[taken_++];
    }
    // Skips notifications until `code` comes; false when it did not come in time.
    bool waitFor(int code, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            const int got = next(left);
            if (got == code) return true;
            if (got < 0) return false;
        }
    }
    // Notifications not yet taken by next().
    std::vector<int> pending()
    {
        std::lock_guard lock(mutex_);
        return std::vector<int>(codes_.begin() + static_cast<std::ptrdiff_t>(taken_), codes_.end());
    }
    std::vector<int> codes()
    {
        std::lock_guard lock(mutex_);
        return codes_;
    }
    std::vector<engine::EngineMessage> messages()
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<std::size_t> sampleCounts()
    {
        std::lock_guard lock(mutex_);
        return sampleCounts_;
    }
    // The sample count of the latest update, 0 before the first.
    std::size_t lastSampleCount()
    {
        std::lock_guard lock(mutex_);
        return sampleCounts_.empty() ? 0 : sampleCounts_.back();
    }

private:
    std::atomic<int>* displayPending_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> codes_;
    std::vector<engine::EngineMessage> messages_;
    std::vector<std::size_t> sampleCounts_;
    std::size_t taken_ = 0;
};

}  // namespace pl::test
