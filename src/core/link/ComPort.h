#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "link/LinkState.h"
#include "link/ReceiveRing.h"
#include "link/SerialPort.h"
#include "link/TraceLog.h"

namespace pl::link {

// The one serial port of the link and the bodies of the writer and reader threads.
//
// The action engine calls initComPort / closeComPort / clearComPortInputBuffer / clearRcvQueue
// (baud-rate test, hard stop, drain before each action); the link loop calls takeReply; the
// writer and reader threads call writeComPass / readComPass. All of them may run at the same
// time: the port object is guarded so a close never pulls the device from under a read or a
// write, and a thread that is waiting for input is woken before the port goes.
class ComPort {
public:
    static constexpr int kSlotCount = 8;
    static constexpr int kQueueRequest = 16384;

    // testMode is the start-up flags' test mode word: with bit 0 set no byte goes to or comes from
    // the device (the DeviceSimulator answers) and no device is opened.
    ComPort(LinkState& state, TraceLog& trace, const std::atomic<int>& testMode);
    // Uses factory to open devices instead of termios (tests).
    ComPort(LinkState& state, TraceLog& trace, const std::atomic<int>& testMode,
            std::unique_ptr<SerialPortFactory> factory);
    ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // Device path of port slot 0..7 (COM1..COM8); default /dev/ttyS0../dev/ttyS7. Thread-safe;
    // a change applies at the next initComPort. Out-of-range slots are ignored / give "".
    void setDevicePath(int slot, const std::string& path);
    std::string devicePath(int slot) const;

    // Opens the slot ComPortIndex at the rate of BaudRateIndex; every step writes an
    // information record (" Init Com Port, ..."). True when the port is ready (PortOpen 1).
    // A port still open is closed first.
    bool initComPort();
    // Why the last initComPort could not open its device; Kind::None after one that could.
    // Thread-safe.
    PortProblem lastOpenProblem() const;
    // PortOpen = 0; closes the device (record " Close Com Port") if one is open.
    void closeComPort();
    // Reads and discards what the driver holds; record "ClearComPortInputBuffer: n".
    void clearComPortInputBuffer();
    // Empties the receive ring; record "ClearRcvQueue".
    void clearRcvQueue();

    // Cuts one reply of ExpectedReplyLength bytes out of the ring (in streaming mode after
    // synchronising on the start byte), traces it (kind 3) and returns the staging buffer
    // (the reply followed by a zero byte), or nullptr while no complete reply waits.
    // Called only by the link loop.
    const std::uint8_t* takeReply();

    // One pass of the writer thread: when TransmitPending is 1, writes the telegram (unless in
    // test mode or closed), sets SendState 4 / 5 on a failed / short write, and clears
    // TransmitPending. Returns true when it handed a telegram over.
    bool writeComPass();

    // What the reader thread should do before its next pass.
    enum class ReadWait {
        Idle,     // port closed, test mode or no reply awaited: wait for a state change
        Line,     // waiting for bytes from the line
        Short,    // nothing could be taken now: wait about 1 ms
        Backoff,  // ring nearly full in streaming mode: wait about 10 ms
        Again,    // run the next pass at once
    };
    struct ReadResult {
        int appended = 0;  // bytes put into the ring
        ReadWait wait = ReadWait::Idle;
    };
    // One pass of the reader thread: moves received bytes into the ring while a reply is awaited.
    ReadResult readComPass();

    // Waits at most timeoutMs for bytes on the line (ReadWait::Line), returning early when the
    // port is closed. Returns at once when there is no port, after a short wait when it failed.
    void waitForInput(int timeoutMs);

    // While a reply is awaited: the bytes the driver holds and how many more the reply needs
    // beyond them and what the ring already has. Both 0 when no reply is awaited or the port
    // is closed. The reader waits for the rest instead of taking a paced stream byte by byte.
    struct Backlog {
        long held = 0;
        long missing = 0;
    };
    Backlog backlog();
    // Line time of n bytes at the current rate (10 bits a byte; the slowest rate when unknown).
    std::chrono::microseconds lineTime(long n) const;

    bool isOpen() const { return s_.PortOpen.load() != 0; }
    ReceiveRing& ring() { return ring_; }
    TraceLog& trace() { return trace_; }
    LinkState& state() { return s_; }

private:
    bool testMode() const { return (testMode_.load() & 1) != 0; }
    void closeLocked(std::unique_lock<std::mutex>& lock);
    void clearInputLocked();
    int dropOneSample(SerialPort& port);

    LinkState& s_;
    TraceLog& trace_;
    const std::atomic<int>& testMode_;
    std::unique_ptr<SerialPortFactory> factory_;
    ReceiveRing ring_;

    mutable std::mutex pathMutex_;  // also guards lastOpenProblem_
    std::array<std::string, kSlotCount> devicePaths_;
    PortProblem lastOpenProblem_;

    // Guards port_; waiters_ counts threads polling the device without the lock, and a close
    // waits (bounded by their poll timeout) until none is left.
    std::mutex portMutex_;
    std::condition_variable portIdle_;
    std::unique_ptr<SerialPort> port_;
    int waiters_ = 0;
    bool closing_ = false;

    std::array<std::uint8_t, kBufferSize> readScratch_{};       // reader thread only
    std::array<std::uint8_t, kBufferSize + 1> replyStaging_{};  // link loop only
};

}  // namespace pl::link
