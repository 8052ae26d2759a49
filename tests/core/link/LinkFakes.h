/*
 * Replaces time and the serial device with objects the test controls. The factory and the ports it
 * opens share one FakeLine, so a change to the line reaches a port that is already open, and the
 * written bytes can still be read after the port is gone. Port calls, feed() and pending() take
 * the line's mutex; a test that touches the other fields directly must do so while no port call is
 * running. The clock has no lock and suits tests on a single thread.
 */
#pragma once
// Test doubles for the link: a clock the test sets, and a serial port whose line the test
// feeds and whose written bytes it reads back.
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/SerialPort.h"

namespace pl::link::testing {

// Time stands still between advance() and set(), so the test decides exactly how many milliseconds
// lie between two passes.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::uint32_t start = 1000) : now_(start) {}
    std::uint32_t nowMs() override { return now_; }
    void advance(std::uint32_t ms) { now_ += ms; }
    void set(std::uint32_t ms) { now_ = ms; }

private:
    std::uint32_t now_;
};

// What the fake line holds; shared between the test and the port the factory opened.
struct FakeLine {
    std::mutex mutex;
    std::deque<std::uint8_t> incoming;  // bytes the device "received"
    std::vector<std::uint8_t> written;  // bytes the link wrote
    // The limit holds for each write call, not for the sum of them.
    long writeLimit = -1;               // >= 0: write at most this many bytes
    bool writeFails = false;
    bool gone = false;  // device vanished: every call fails
    long queueSize = 65536;
    bool queueRequestWorks = false;
    int opens = 0;
    std::string lastDevice;
    int lastRate = 0;

    void feed(std::initializer_list<int> bytes)
    {
        std::lock_guard lock(mutex);
        for (int b : bytes) incoming.push_back(static_cast<std::uint8_t>(b));
    }
    void feed(const std::vector<std::uint8_t>& bytes)
    {
        std::lock_guard lock(mutex);
        incoming.insert(incoming.end(), bytes.begin(), bytes.end());
    }
    std::size_t pending()
    {
        std::lock_guard lock(mutex);
        return incoming.size();
    }
};

class FakeSerialPort final : public SerialPort {
public:
    explicit FakeSerialPort(std::shared_ptr<FakeLine> line) : line_(std::move(line)) {}
    long bytesWaiting() override
    {
        std::lock_guard lock(line_->mutex);
        if (line_->gone) return -1;
        return static_cast<long>(line_->incoming.size());
    }
    long read(std::uint8_t* data, std::size_t n) override
    {
        std::lock_guard lock(line_->mutex);
        if (line_->gone) return -1;
        std::size_t k = 0;
        // Takes what is there and does not wait: asking for 5 bytes with 3 queued returns 3, and
        // an empty line gives 0, not an error.
        while (k < n && !line_->incoming.empty()) {
            data[k++] = line_->incoming.front();
            line_->incoming.pop_front();
        }
        return static_cast<long>(k);
    }
    long write(const std::uint8_t* data, std::size_t n) override
    {
        std::lock_guard lock(line_->mutex);
        if (line_->gone || line_->writeFails) return -1;
        std::size_t k = n;
        // With a limit of 1, a telegram of 4 bytes leaves only its first byte in written and
        // returns 1, which the caller sees as a short write.
        if (line_->writeLimit >= 0) k = std::min<std::size_t>(n, static_cast<std::size_t>(line_->writeLimit));
        line_->written.insert(line_->written.end(), data, data + k);
        return static_cast<long>(k);
    }
    void flushInput() override
    {
        std::lock_guard lock(line_->mutex);
        line_->incoming.clear();
    }
    // The timeout is ignored and an empty line reports Timeout at once, so a reader pass run by
    // hand does not stall the test.
    Wait waitReadable(int) override
    {
        std::lock_guard lock(line_->mutex);
        if (line_->gone) return Wait::Failed;
        return line_->incoming.empty() ? Wait::Timeout : Wait::Readable;
    }
    long receiveQueueSize() override
    {
        std::lock_guard lock(line_->mutex);
        return line_->queueSize;
    }
    bool requestQueueSizes(long inBytes, long, int& errorCode) override
    {
        std::lock_guard lock(line_->mutex);
        // A refused request leaves queueSize as it was; a granted one takes over the input size,
        // and the output size is not used.
        if (!line_->queueRequestWorks) {
            errorCode = 87;
            return false;
        }
        line_->queueSize = inBytes;
        return true;
    }

private:
    std::shared_ptr<FakeLine> line_;
};

class FakeFactory final : public SerialPortFactory {
public:
    explicit FakeFactory(std::shared_ptr<FakeLine> line) : line_(std::move(line)) {}
    OpenFailure failWith;  // stage None: opening works

    std::unique_ptr<SerialPort> open(const std::string& device, int baudRate, OpenFailure& failure) override
    {
        {
            // The attempt is recorded before failWith is looked at, so refused opens count in
            // opens as well.
            std::lock_guard lock(line_->mutex);
            ++line_->opens;
            line_->lastDevice = device;
            line_->lastRate = baudRate;
        }
        if (failWith.stage != OpenStage::None) {
            failure = failWith;
            return nullptr;
        }
        return std::make_unique<FakeSerialPort>(line_);
    }

private:
    std::shared_ptr<FakeLine> line_;
};

}  // namespace pl::link::testing
