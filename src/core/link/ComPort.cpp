/*
 * Moves bytes between a serial device and the link's shared state. initComPort() opens the device
 * and empties both input buffers before it sets PortOpen; after that writeComPass() sends the
 * pending transmit buffer, readComPass() carries received bytes into the ring and takeReply()
 * takes a complete reply out of it. portMutex_ guards the port and the count of threads polling
 * it, pathMutex_ the device paths and the last open problem. waitForInput() polls without holding
 * portMutex_, so closing first waits until that count is zero. In test mode no device is opened,
 * and transmissions are consumed without being written.
 */
#include "link/ComPort.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "link/PosixSerialPortFactory.h"
#include "text/Printf.h"

namespace pl::link {

namespace {

using text::printfString;

constexpr int kMaxTake = kRingSize - 1;  // the ring holds at most this many bytes
constexpr int kSample = 6;
constexpr int kNearlyFull = 18;  // three samples
// dropOneSample() looks for this byte to find where a sample begins.
constexpr std::uint8_t kStartByte = 2;
// A drain stops after this many bytes even if the line keeps delivering.
constexpr long kDrainLimit = 1L << 20;

}  // namespace

ComPort::ComPort(LinkState& state, TraceLog& trace, const std::atomic<int>& testMode)
    : ComPort(state, trace, testMode, std::make_unique<PosixSerialPortFactory>())
{
}

ComPort::ComPort(LinkState& state, TraceLog& trace, const std::atomic<int>& testMode,
                 std::unique_ptr<SerialPortFactory> factory)
    : s_(state), trace_(trace), testMode_(testMode), factory_(std::move(factory)), ring_(state)
{
    // Default paths, slot 0 being /dev/ttyS0; setDevicePath() replaces them one by one.
    for (int i = 0; i < kSlotCount; ++i)
        devicePaths_[static_cast<std::size_t>(i)] = "/dev/ttyS" + std::to_string(i);
}

ComPort::~ComPort()
{
    std::unique_lock lock(portMutex_);
    closing_ = true;
    // The wait gives up portMutex_ while it sleeps, which lets a polling thread take it to count
    // itself out. closing_ stays set, so no new poll can start on the port.
    portIdle_.wait(lock, [this] { return waiters_ == 0; });
    port_.reset();
}

// An open port keeps its device; the new path counts from the next initComPort(). A slot out of
// range is ignored.
void ComPort::setDevicePath(int slot, const std::string& path)
{
    if (slot < 0 || slot >= kSlotCount) return;
    std::lock_guard lock(pathMutex_);
    devicePaths_[static_cast<std::size_t>(slot)] = path;
}

std::string ComPort::devicePath(int slot) const
{
    if (slot < 0 || slot >= kSlotCount) return {};
    std::lock_guard lock(pathMutex_);
    return devicePaths_[static_cast<std::size_t>(slot)];
}

PortProblem ComPort::lastOpenProblem() const
{
    std::lock_guard lock(pathMutex_);
    return lastOpenProblem_;
}

// Takes rate and slot from the shared state and replaces the port that is open. An unsupported
// rate index or slot returns false before the old port is touched; a failed open returns false
// with the old port already closed.
bool ComPort::initComPort()
{
    const int rateIndex = s_.BaudRateIndex.load();
    int rate = 0;
    switch (rateIndex) {
        case 0:
            trace_.write(" Init Com Port, unknown Baudrate", TraceInfo, PL_TRACE_AT);
            break;
        case 1:
            trace_.write(" Init Com Port, Baudrate 9600", TraceInfo, PL_TRACE_AT);
            rate = 9600;
            break;
        case 2:
            trace_.write(" Init Com Port, Baudrate 19200", TraceInfo, PL_TRACE_AT);
            rate = 19200;
            break;
        case 3:
            trace_.write(" Init Com Port, Baudrate 57600", TraceInfo, PL_TRACE_AT);
            rate = 57600;
            break;
        default:
            trace_.write(printfString(" Init Com Port, not supported Baudrate: %d", rateIndex), TraceInfo,
                         PL_TRACE_AT);
            return false;
    }
    const int slot = s_.ComPortIndex.load();
    if (slot < 0 || slot >= kSlotCount) {
        trace_.write(printfString(" Init Com Port, not supported Com: %d", slot), TraceInfo, PL_TRACE_AT);
        return false;
    }

    {
        std::unique_lock lock(portMutex_);
        if (port_) {
            // Cleared before the close, so that passes starting meanwhile turn back at their
            // PortOpen check.
            s_.PortOpen.store(0);
            closeLocked(lock);
        }
    }

    if (testMode()) {
        // Under the simulator nothing goes to a device, so none is opened: a machine without
        // serial ports can still run the test mode.
        trace_.write(" Init Com Port, test mode: no device opened", TraceInfo, PL_TRACE_AT);
    } else {
        OpenFailure failure;
        // The device is opened and set up without portMutex_, and stored in port_ only when its
        // queues have been dealt with, so other threads never see a half-prepared port.
        std::unique_ptr<SerialPort> port = factory_->open(devicePath(slot), rate, failure);
        if (!port) {
            const int code = failure.errorCode;
            const char* text = failure.errorText.c_str();
            switch (failure.stage) {
                case OpenStage::Settings:
                    trace_.write(printfString(" Init Com Port, CommState error: %d (%s)", code, text),
                                 TraceInfo, PL_TRACE_AT);
                    trace_.write(" Close Com Port", TraceInfo, PL_TRACE_AT);
                    break;
                case OpenStage::Timeouts:
                    trace_.write(printfString(" Init Com Port, CommTimeout error: %d (%s)", code, text),
                                 TraceInfo, PL_TRACE_AT);
                    trace_.write(" Close Com Port", TraceInfo, PL_TRACE_AT);
                    break;
                default:
                    trace_.write(printfString(" Init Com Port, Handle error: %d (%s)", code, text), TraceInfo,
                                 PL_TRACE_AT);
                    break;
            }
            {
                std::lock_guard pathLock(pathMutex_);
                // Kept until a later open succeeds, so lastOpenProblem() can still explain the
                // failure afterwards.
                lastOpenProblem_ = failure.problem;
            }
            s_.PortOpen.store(0);
            return false;
        }

        const long queue = port->receiveQueueSize();
        trace_.write(printfString(" RxQueue: %ld bytes", queue), TraceInfo, PL_TRACE_AT);
        if (queue < kQueueRequest) {
            int err = 0;
            // A refused queue size is only traced; the port is used with the queue it has.
            if (!port->requestQueueSizes(kQueueRequest, kQueueRequest, err))
                trace_.write(printfString(" SetupComm Error: %d ", err), TraceInfo, PL_TRACE_AT);
            trace_.write(printfString(" New RxQueue: %ld bytes", port->receiveQueueSize()), TraceInfo,
                         PL_TRACE_AT);
        }

        std::lock_guard lock(portMutex_);
        port_ = std::move(port);
    }

    {
        std::lock_guard pathLock(pathMutex_);
        lastOpenProblem_ = {};
    }
    // Device and ring are emptied before PortOpen is set, so bytes left from earlier traffic are
    // not taken for the first reply.
    clearComPortInputBuffer();
    clearRcvQueue();
    s_.PortOpen.store(1);
    trace_.write(printfString(" Init Com Port, ok with Baudrate: %d", rate), TraceInfo, PL_TRACE_AT);
    return true;
}

// The caller passes portMutex_ locked. The wait releases it for a time, so port_ is tested only
// afterwards.
void ComPort::closeLocked(std::unique_lock<std::mutex>& lock)
{
    // A reader polling the device holds no lock; wait for it (its poll is short) before the
    // descriptor goes away, so it never polls a closed or reused descriptor.
    closing_ = true;
    portIdle_.wait(lock, [this] { return waiters_ == 0; });
    if (port_) {
        trace_.write(" Close Com Port", TraceInfo, PL_TRACE_AT);
        port_.reset();
    }
    // Reset so that waitForInput() can poll the next port that is opened.
    closing_ = false;
}

void ComPort::closeComPort()
{
    s_.PortOpen.store(0);
    std::unique_lock lock(portMutex_);
    closeLocked(lock);
}

// Needs portMutex_ held and port_ set. With 250 bytes waiting and full reads it takes 100, 100 and
// 50; the limit is checked between reads.
void ComPort::clearInputLocked()
{
    long total = 0;
    std::uint8_t scratch[100];
    while (total < kDrainLimit) {
        const long waiting = port_->bytesWaiting();
        if (waiting <= 0) break;
        const long got =
            port_->read(scratch, static_cast<std::size_t>(std::min<long>(waiting, sizeof scratch)));
        if (got <= 0) break;
        total += got;
    }
    trace_.write(printfString("ClearComPortInputBuffer: %ld", total), TraceInfo, PL_TRACE_AT);
}

void ComPort::clearComPortInputBuffer()
{
    std::lock_guard lock(portMutex_);
    if (port_) clearInputLocked();
}

void ComPort::clearRcvQueue()
{
    ring_.reset();
    trace_.write("ClearRcvQueue", TraceInfo, PL_TRACE_AT);
}

// Returns null until the ring holds the whole expected reply. The pointer leads into
// replyStaging_, which a later call overwrites, so the caller must be done with the bytes by then.
const std::uint8_t* ComPort::takeReply()
{
    const int length = std::clamp(s_.ExpectedReplyLength.load(), 0, kBufferSize);
    const bool streaming = s_.StreamingMode.load() != 0;
    // Even an expected length of 0 needs one byte waiting before a reply is reported.
    if (ring_.waiting() < std::max(length, 1)) return nullptr;
    std::fill(replyStaging_.begin(), replyStaging_.end(), 0);
    if (!ring_.takeReply(replyStaging_.data(), length, streaming)) return nullptr;
    // The length can equal kBufferSize, so the staging buffer needs one element more than that for
    // this closing zero.
    replyStaging_[static_cast<std::size_t>(length)] = 0;
    trace_.write(replyStaging_.data(), static_cast<std::size_t>(length), TraceReceived, PL_TRACE_AT);
    return replyStaging_.data();
}

// True means that a pending transmission was consumed, not that it reached the line; write errors
// go to the exchange through finishSend().
bool ComPort::writeComPass()
{
    if (s_.PortOpen.load() == 0) return false;
    if (s_.TransmitPending.load() != 1) return false;
    int length = s_.TransmitLength.load();
    if (length > kBufferSize) length = kBufferSize - 3;
    if (length < 0) length = 0;
    const std::uint8_t* data = s_.TransmitBuffer.data();
    trace_.write(data, static_cast<std::size_t>(length), TraceSent, PL_TRACE_AT);

    if (s_.PortOpen.load() == 1 && !testMode()) {
        SendPhase result = SendDone;
        {
            std::lock_guard lock(portMutex_);
            // The port may have been closed since the PortOpen check; a missing one counts as a
            // failed write.
            const long written = port_ ? port_->write(data, static_cast<std::size_t>(length)) : -1;
            if (written < 0)
                result = SendWriteFailed;
            else if (written < length)
                result = SendShortWrite;
        }
        // Only an exchange still in flight takes the error; a cancelled one stays cancelled.
        if (result != SendDone) s_.exchange.finishSend(result);
    }
    // Cleared after a failed write too, so the same buffer is not sent again by the next pass.
    s_.TransmitPending.store(0);
    return true;
}

int ComPort::dropOneSample(SerialPort& port)
{
    // Keep the alignment while dropping: the bytes in front of the first start byte finish
    // the previous sample and go to the ring; the sample that starts there is lost.
    std::uint8_t six[kSample];
    // Taken before the device is read and handed over with the bytes, which ties them to the ring
    // as it was at that moment.
    const std::uint32_t epoch = ring_.epoch();
    const long got = port.read(six, kSample);
    if (got <= 0) return 0;
    int p = 0;
    while (p < got && six[p] != kStartByte) ++p;
    if (p == got) return 0;  // no start byte: the bytes are lost
    const int appended = ring_.appendIfEpoch(six, p, epoch);
    // The lost sample began p bytes in, so its last p bytes are still in the device. If the start
    // byte is at index 2, two bytes go to the ring, four of the lost sample are already read, and
    // two more are read here to finish it.
    std::uint8_t rest[kSample];
    if (p > 0) port.read(rest, static_cast<std::size_t>(p));
    return appended;
}

// Moves what the device holds into the ring as far as there is room. Besides the number of bytes
// appended, the result tells the caller how to wait before the next pass. It does nothing unless
// the port is open and a reply is awaited.
ComPort::ReadResult ComPort::readComPass()
{
    ReadResult result;
    if (testMode() || s_.PortOpen.load() == 0) return result;
    if (s_.exchange.receivePhase() != ReceiveAwaited) return result;

    // Held through the device read, so the port cannot be closed in the middle of it.
    std::lock_guard lock(portMutex_);
    if (!port_) return result;
    const long waiting = port_->bytesWaiting();
    if (waiting <= 0) {
        result.wait = ReadWait::Line;
        return result;
    }
    const std::uint32_t epoch = ring_.epoch();
    const int wanted = static_cast<int>(std::min<long>(waiting, kMaxTake));
    const int room = ring_.room();
    int n = 0;
    if (s_.StreamingMode.load() == 0) {
        n = std::min(wanted, room);
    } else if (room >= kNearlyFull) {
        // Whole samples only, so the ring stays aligned on sample boundaries. The count is
        // taken from what the ring already holds: the read that took the start acknowledge
        // may have taken the head of the first sample with it, and its tail must follow.
        const int fill = ring_.waiting();
        // With 4 bytes in the ring and 10 to take, 14 rounds down to 12, so 8 are read: 2 finish
        // the first sample and 6 make the next. With only 1 to take, 5 rounds down to 0 and the
        // negative result becomes 0.
        n = std::max(0, (fill + std::min(wanted, room)) / kSample * kSample - fill);
    } else {
        // The ring is short of room. As long as the device holds less than three samples nothing
        // is dropped, which gives the consumer time to empty the ring.
        if (waiting < kNearlyFull) {
            result.wait = ReadWait::Backoff;
            return result;
        }
        result.appended = dropOneSample(*port_);
        result.wait = ReadWait::Again;
        return result;
    }
    if (n == 0) {
        result.wait = ReadWait::Short;
        return result;
    }
    const long got = port_->read(readScratch_.data(), static_cast<std::size_t>(n));
    if (got > 0) result.appended = ring_.appendIfEpoch(readScratch_.data(), static_cast<int>(got), epoch);
    result.wait = got < 0 ? ReadWait::Short : ReadWait::Line;
    return result;
}

ComPort::Backlog ComPort::backlog()
{
    Backlog b;
    if (testMode() || s_.PortOpen.load() == 0) return b;
    if (s_.exchange.receivePhase() != ReceiveAwaited) return b;
    std::lock_guard lock(portMutex_);
    if (!port_) return b;
    b.held = std::max(0L, port_->bytesWaiting());
    const long expected = std::clamp(s_.ExpectedReplyLength.load(), 0, kBufferSize);
    // With 20 bytes expected, 5 in the ring and 8 in the device, 7 have yet to arrive. More than
    // expected counts as 0.
    b.missing = std::max(0L, expected - ring_.waiting() - b.held);
    return b;
}

// Reckons ten bit times for each byte: 96 bytes at 9600 take 100,000 microseconds. Other rate
// indexes fall back to 9600, the slowest rate, so the estimate errs on the long side.
std::chrono::microseconds ComPort::lineTime(long n) const
{
    int rate = 9600;
    switch (s_.BaudRateIndex.load()) {
        case 2:
            rate = 19200;
            break;
        case 3:
            rate = 57600;
            break;
        default:
            break;
    }
    return std::chrono::microseconds(n * 10'000'000L / rate);
}

void ComPort::waitForInput(int timeoutMs)
{
    SerialPort* port = nullptr;
    {
        std::lock_guard lock(portMutex_);
        if (!closing_ && port_) {
            port = port_.get();
            // Counting this thread in keeps the port alive after the lock is released, since
            // closing waits for the count to reach zero.
            ++waiters_;
        }
    }
    SerialPort::Wait outcome = SerialPort::Wait::Failed;
    if (port) {
        outcome = port->waitReadable(timeoutMs);
        std::lock_guard lock(portMutex_);
        --waiters_;
        // Notified with the lock still held, so a destructor waiting on portIdle_ cannot go on and
        // destroy it during this call.
        portIdle_.notify_all();
    }
    // No port or a dead one: wait out the time rather than spin; the reply deadline of the
    // link loop turns the silence into a receive timeout.
    if (outcome == SerialPort::Wait::Failed)
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

}  // namespace pl::link
