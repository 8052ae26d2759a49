// Feeds arbitrary byte streams through the receive path: the reader's pass (ring room,
// whole samples while streaming, dropping a sample at a nearly full ring) and takeReply (the
// start-byte synchronisation), on a port whose bytes arrive in chunks the input decides.
// Every step is checked against a plain model of the ring written from the link's rules.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "link/ComPort.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/TraceLog.h"

namespace {

using namespace pl::link;

// A finding: says which check failed; libFuzzer keeps the input that led here.
#define require(condition) \
    ((condition)           \
         ? void(0)         \
         : (std::fprintf(stderr, "check failed: %s (line %d)\n", #condition, __LINE__), std::abort()))

// The line: bytes of the stream become readable when the script says they arrived.
struct Line {
    std::vector<std::uint8_t> stream;
    std::size_t arrived = 0;  // bytes the driver holds so far, counted from the start
    std::size_t taken = 0;    // bytes read
    long waiting() const { return static_cast<long>(arrived - taken); }
    long read(std::uint8_t* out, std::size_t n)
    {
        n = std::min<std::size_t>(n, arrived - taken);
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(taken), n, out);
        taken += n;
        return static_cast<long>(n);
    }
};

class ScriptedPort final : public SerialPort {
public:
    explicit ScriptedPort(Line& line) : line_(line) {}
    long bytesWaiting() override { return line_.waiting(); }
    long read(std::uint8_t* data, std::size_t n) override { return line_.read(data, n); }
    long write(const std::uint8_t*, std::size_t n) override { return static_cast<long>(n); }
    void flushInput() override { line_.taken = line_.arrived; }
    Wait waitReadable(int) override { return line_.waiting() > 0 ? Wait::Readable : Wait::Timeout; }
    long receiveQueueSize() override { return 65536; }

private:
    Line& line_;
};

class ScriptedFactory final : public SerialPortFactory {
public:
    explicit ScriptedFactory(Line& line) : line_(line) {}
    std::unique_ptr<SerialPort> open(const std::string&, int, OpenFailure&) override
    {
        return std::make_unique<ScriptedPort>(line_);
    }

private:
    Line& line_;
};

// The receive ring and the reader's pass as the link's rules describe them.
struct Model {
    static constexpr int kCapacity = kRingSize - 1;
    std::deque<std::uint8_t> ring;

    int room() const { return kCapacity - static_cast<int>(ring.size()); }
    void append(const std::uint8_t* data, int n)
    {
        n = std::min(n, room());
        ring.insert(ring.end(), data, data + n);
    }

    void readPass(Line& line, bool streaming)
    {
        const long waiting = line.waiting();
        if (waiting <= 0) return;
        const int wanted = static_cast<int>(std::min<long>(waiting, kCapacity));
        const int space = room();
        int n = 0;
        std::uint8_t buf[kRingSize];
        if (!streaming) {
            n = std::min(wanted, space);
        } else if (space >= 18) {
            // The ring ends on a sample boundary: a sample begun before streaming is completed.
            const int fill = static_cast<int>(ring.size());
            n = std::max(0, (fill + std::min(wanted, space)) / 6 * 6 - fill);
        } else {
            if (waiting < 18) return;
            std::uint8_t six[6];
            line.read(six, 6);
            int p = 0;
            while (p < 6 && six[p] != 2) ++p;
            if (p == 6) return;
            append(six, p);
            line.read(buf, static_cast<std::size_t>(p));
            return;
        }
        if (n == 0) return;
        const long got = line.read(buf, static_cast<std::size_t>(n));
        append(buf, static_cast<int>(got));
    }

    // The reply of n bytes, or nothing (false).
    bool takeReply(int n, bool streaming, std::vector<std::uint8_t>& out)
    {
        const int available = static_cast<int>(ring.size());
        if (available < std::max(n, 1)) return false;
        if (streaming) {
            int k = 0;
            while (k < 10 && k < available && ring[static_cast<std::size_t>(k)] != 2) ++k;
            if (k < 10 && k < available) {
                if (available < n + k) return false;
                ring.erase(ring.begin(), ring.begin() + k);
            } else if (k == 10) {
                ring.erase(ring.begin(), ring.begin() + 10);
                if (static_cast<int>(ring.size()) < n) return false;
            } else {
                return false;
            }
        }
        out.assign(ring.begin(), ring.begin() + n);
        ring.erase(ring.begin(), ring.begin() + n);
        return true;
    }
};

// Reads script values from the front of the input.
struct Script {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool more() const { return pos < size; }
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    int number(int limit) { return (byte() << 8 | byte()) % (limit + 1); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first half of the input is the script, the second the bytes on the line.
    const std::size_t half = size / 2;
    Script script{data, half};
    Line line;
    line.stream.assign(data + half, data + size);

    auto state = std::make_unique<LinkState>();
    TraceLog trace;
    std::atomic<int> testMode{0};
    ComPort port(*state, trace, testMode, std::make_unique<ScriptedFactory>(line));
    state->BaudRateIndex.store(2);
    state->ComPortIndex.store(0);
    require(port.initComPort());
    require(state->exchange.await(0));
    Model model;

    while (script.more()) {
        const std::uint8_t op = script.byte();
        switch (op % 6) {
            case 0:  // bytes arrive at the driver
                line.arrived = std::min(line.stream.size(),
                                        line.arrived + static_cast<std::size_t>(script.number(30000)));
                break;
            case 1: {  // the reader's pass
                const bool streaming = state->StreamingMode.load() != 0;
                Line before = line;
                port.readComPass();
                model.readPass(before, streaming);
                require(before.taken == line.taken);
                break;
            }
            case 2: {  // the link loop takes a reply
                const int n = script.number(kBufferSize + 10) - 5;
                state->ExpectedReplyLength.store(n);
                const bool streaming = state->StreamingMode.load() != 0;
                const std::uint8_t* reply = port.takeReply();
                std::vector<std::uint8_t> expected;
                const int length = std::clamp(n, 0, kBufferSize);
                const bool modelled = model.takeReply(length, streaming, expected);
                require((reply != nullptr) == modelled);
                if (reply) {
                    require(std::equal(expected.begin(), expected.end(), reply));
                    require(reply[length] == 0);
                }
                break;
            }
            case 3:
                state->StreamingMode.store(state->StreamingMode.load() ? 0 : 1);
                break;
            case 4:
                port.clearRcvQueue();
                model.ring.clear();
                break;
            default:
                port.clearComPortInputBuffer();
                line.taken = line.arrived;
                break;
        }
        const int waiting =
            (state->RingWriteIndex.load() - state->RingReadIndex.load() + kRingSize) % kRingSize;
        require(waiting == static_cast<int>(model.ring.size()));
    }
    port.closeComPort();
    return 0;
}
