#pragma once
#include <atomic>
#include <cstdint>
#include <span>

namespace pl::link {

struct LinkState;

// SendState values.
enum SendPhase : int {
    SendIdle = 0,
    SendRequested = 1,    // the telegram is complete; the link loop hands it to the writer
    SendDone = 2,         // written
    SendTimeout = 3,      // the writer did not take it within the send deadline
    SendWriteFailed = 4,  // the write failed
    SendShortWrite = 5,   // fewer bytes written than asked
};
// ReceiveState values.
enum ReceivePhase : int {
    ReceiveIdle = 0,
    ReceiveAwaited = 1,  // the link loop waits for ExpectedReplyLength bytes
    ReceiveDone = 2,     // the reply stands in the ReplyBuffer
    ReceiveTimeout = 3,  // no complete reply within the reply deadline
};

// One telegram exchange between the action engine and the link loop, over the two phase
// words SendState and ReceiveState. Each side moves a word only out of the phases it owns,
// so neither overwrites the other's result:
//  - the engine requests a send and awaits a reply only while neither is in flight, and
//    cancels by returning both words to idle;
//  - the link loop finishes a requested send (sent, timeout) and an awaited reply (ready,
//    timeout); the writer thread finishes a requested send with a write error.
// A side completes the buffer it hands over (TransmitBuffer, ReplyBuffer) before it moves the
// word, and the other side reads it only after it has seen the word.
class LinkExchange {
public:
    explicit LinkExchange(LinkState& state) : s_(state) {}
    LinkExchange(const LinkExchange&) = delete;
    LinkExchange& operator=(const LinkExchange&) = delete;

    SendPhase sendPhase() const { return static_cast<SendPhase>(send_.load()); }
    ReceivePhase receivePhase() const { return static_cast<ReceivePhase>(receive_.load()); }

    // Engine side.
    // A send is requested or a reply awaited: nothing new may start.
    bool busy() const { return sendPhase() == SendRequested || receivePhase() == ReceiveAwaited; }
    // Puts the telegram into the TransmitBuffer (the rest cleared) and asks for it to be sent.
    // False, and nothing changed, while busy.
    bool request(std::span<const std::uint8_t> telegram);
    // Waits for a reply of `length` bytes: the ReplyBuffer is cleared first. Also for sample
    // blocks, which follow no telegram. False, and nothing changed, while a reply is awaited.
    bool await(int length);
    // The same for a block of a sample stream: no telegram goes with it (TransmitLength 0).
    bool awaitStream(int length);
    // Drops the exchange in flight: both words return to idle.
    void cancel();

    // Link side. Each moves its word only out of the phase named and says whether it did.
    bool finishSend(SendPhase result);  // from SendRequested: the loop or the writer
    // The reply of ExpectedReplyLength bytes goes into the ReplyBuffer, then ReceiveDone.
    bool deliverReply(const std::uint8_t* reply);
    bool timeOutReply();

private:
    LinkState& s_;
    std::atomic<int> send_{SendIdle};
    std::atomic<int> receive_{ReceiveIdle};
};

}  // namespace pl::link
