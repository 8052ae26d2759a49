#pragma once
// A scripted stand-in for the link loop and the valve, so the engine's steps can be driven
// pass by pass with a fake millisecond clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "Workspace.h"
#include "engine/ActionEngine.h"
#include "engine/CommandTable.h"
#include "engine/Device.h"
#include "engine/EngineLink.h"
#include "engine/EngineListener.h"
#include "engine/Telegram.h"

namespace pl::engine::testing {

struct Notice {
    int code;
    std::size_t samples;
    Delivery delivery;
};

struct RecordingListener final : EngineListener {
    std::vector<Notice> notices;
    std::vector<std::pair<EngineMessage, std::string>> messages;
    std::function<void(int)> onNotify;  // runs inside a sent notification, like a UI handler
    void notify(const EngineEvent& event, Delivery delivery) override
    {
        notices.push_back({event.code, event.samples, delivery});
        if (onNotify) onNotify(event.code);
    }
    void message(EngineMessage kind, std::string_view text) override
    {
        messages.emplace_back(kind, std::string(text));
    }
    std::vector<int> codes() const
    {
        std::vector<int> c;
        for (const Notice& n : notices) c.push_back(n.code);
        return c;
    }
};

struct FakeEngineLink final : EngineLink {
    Device& dev;
    std::vector<std::string> calls;
    std::vector<std::pair<int, std::string>> records;
    std::function<bool(int baudIndex)> portOpens = [](int) { return true; };
    bool open = false;

    explicit FakeEngineLink(Device& d) : dev(d) {}
    bool initComPort() override
    {
        calls.push_back("init" + std::to_string(dev.link.BaudRateIndex.load()));
        open = portOpens(dev.link.BaudRateIndex.load());
        dev.link.PortOpen.store(open ? 1 : 0);
        return open;
    }
    void closeComPort() override
    {
        calls.push_back("close");
        open = false;
        dev.link.PortOpen.store(0);
    }
    void clearComPortInputBuffer() override { calls.push_back("drain"); }
    void clearRcvQueue() override { calls.push_back("clearRing"); }
    void simulate(std::uint8_t code) override { calls.push_back("simulate" + std::to_string(code)); }
    void trace(int kind, std::string_view text, const std::source_location&) override
    {
        records.emplace_back(kind, std::string(text));
    }
    bool recorded(int kind, std::string_view prefix) const
    {
        for (const auto& r : records) {
            if (r.first == kind && r.second.compare(0, prefix.size(), prefix) == 0) return true;
        }
        return false;
    }
};

// What the peer does with one telegram.
struct Answer {
    enum Kind { Bytes, Timeout, SendError } kind = Bytes;
    std::vector<std::uint8_t> bytes;
    static Answer timeout() { return {Timeout, {}}; }
    static Answer sendError() { return {SendError, {}}; }
    static Answer of(std::vector<std::uint8_t> b) { return {Bytes, std::move(b)}; }
    static Answer read(std::uint8_t v) { return of({kStx, v, v}); }
};

struct SentTelegram {
    std::vector<std::uint8_t> bytes;
    int expectedReplyLength = 0;
    std::uint8_t code() const { return bytes.size() > 1 ? bytes[1] : 0; }
};

// Plays the link loop's part of the exchange contract and the valve behind it. Default
// valve: acknowledges every set command, answers reads from `values` (0 when absent).
// Timeouts take the link's 10 s of fake time, so retry and baud-rate timing is real.
class FakePeer {
public:
    explicit FakePeer(Device& dev) : dev_(dev) {}

    std::map<std::uint8_t, std::vector<std::uint8_t>> values;             // code -> data bytes of the answer
    std::deque<Answer> script;                                            // overrides, one per telegram
    std::function<std::optional<Answer>(const SentTelegram&)> responder;  // before the default
    std::vector<SentTelegram> sent;
    int timeouts = 0;

    void setRead(std::uint8_t code, std::uint8_t v) { values[code] = {v}; }

    std::vector<std::uint8_t> codes() const
    {
        std::vector<std::uint8_t> c;
        for (const SentTelegram& t : sent) c.push_back(t.code());
        return c;
    }

    // One millisecond of link time.
    void service()
    {
        link::LinkState& l = dev_.link;
        if (l.exchange.sendPhase() == link::SendRequested) {
            SentTelegram t;
            t.bytes.assign(l.TransmitBuffer.begin(), l.TransmitBuffer.begin() + l.TransmitLength.load());
            sent.push_back(t);
            pending_ = decide(t);
            l.exchange.finishSend(pending_.kind == Answer::SendError ? link::SendWriteFailed
                                                                     : link::SendDone);
        }
        if (l.exchange.receivePhase() == link::ReceiveAwaited) {
            if (!sent.empty() && !receiving_) {
                sent.back().expectedReplyLength = l.ExpectedReplyLength.load();
                receiving_ = true;
                waitedMs_ = 0;
            }
            if (pending_.kind == Answer::Bytes &&
                pending_.bytes.size() >= static_cast<std::size_t>(l.ExpectedReplyLength.load())) {
                l.exchange.deliverReply(pending_.bytes.data());
                receiving_ = false;
                return;
            }
            if (++waitedMs_ >= 10000) {  // the link's reply deadline
                ++timeouts;
                l.exchange.timeOutReply();
                receiving_ = false;
            }
        } else {
            receiving_ = false;
        }
    }

private:
    Answer decide(const SentTelegram& t)
    {
        if (!script.empty()) {
            Answer a = script.front();
            script.pop_front();
            return a;
        }
        if (responder) {
            if (auto a = responder(t)) return *a;
        }
        const int length = command_table::replyLength(t.code());
        if (length == kAcknowledgeLength) return Answer::of({kAck});
        std::vector<std::uint8_t> data(static_cast<std::size_t>(std::max(length - 2, 0)), 0);
        if (auto it = values.find(t.code()); it != values.end()) data = it->second;
        std::vector<std::uint8_t> a{kStx};
        a.insert(a.end(), data.begin(), data.end());
        a.push_back(telegram::byteSum(data));
        return Answer::of(a);
    }

    Device& dev_;
    Answer pending_;
    bool receiving_ = false;
    int waitedMs_ = 0;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : link(dev), peer(dev), engine(ws.records(), dev, listener, link)
    {
        dev.link.BaudRateIndex.store(2);
    }

    void tickTimers()
    {
        for (auto& t : dev.link.SoftTimer) {
            const int v = t.load();
            if (v > 0) t.store(v - 1);
        }
    }

    // One millisecond: an engine pass, a link pass, a timer tick.
    void passOnce()
    {
        engine.pass();
        peer.service();
        tickTimers();
        ++elapsedMs;
    }

    // Runs until the engine is idle with nothing requested; false when it never got there.
    bool runUntilIdle(int maxMs = 200000)
    {
        for (int i = 0; i < maxMs; ++i) {
            passOnce();
            if (dev.engine.ActionRequest.load() == 0 && dev.engine.ActionStep.load() == 0) {
                engine.pass();  // the idle pass clears the streaming words
                return true;
            }
        }
        return false;
    }

    void request(std::uint32_t bits) { dev.engine.ActionRequest.fetch_or(bits); }

    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    RecordingListener listener;
    FakeEngineLink link;
    FakePeer peer;
    ActionEngine engine;
    long elapsedMs = 0;
};

}  // namespace pl::engine::testing
