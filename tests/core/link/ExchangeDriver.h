/*
 * Runs request, send and reply as a small state machine whose pass() returns at once while the
 * link is still busy with a phase. step_ and current_ have no lock, so pass() belongs to one
 * thread at a time; other threads watch through the atomic counters and fetch the replies under
 * the mutex. Successes and failures together give both the next telegram and the end of the run,
 * so a failed exchange uses up its turn and is not repeated.
 */
#pragma once
// Plays the engine's side of the exchange contract, one small step per pass, so the link
// threads can be run without the action engine: send a telegram, await a reply of a given
// length, record it, repeat.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "link/LinkState.h"

namespace pl::link::testing {

class ExchangeDriver {
public:
    using Bytes = std::vector<std::uint8_t>;
    struct Exchange {
        Bytes telegram;
        int replyLength;
    };
    // count exchanges, taking the telegrams of `exchanges` in turn.
    ExchangeDriver(LinkState& s, std::vector<Exchange> exchanges, int count)
        : s_(s), exchanges_(std::move(exchanges)), count_(count)
    {
    }
    ExchangeDriver(LinkState& s, Bytes telegram, int replyLength, int count)
        : ExchangeDriver(s, {{std::move(telegram), replyLength}}, count)
    {
    }

    void pass()
    {
        switch (step_) {
            case 0:
                if (done_.load() + failed_.load() >= count_) return;
                if (s_.exchange.busy()) return;
                // The index wraps: two telegrams and a count of 5 go out as 0, 1, 0, 1, 0. The
                // list must not be empty, or the modulo divides by zero.
                current_ =
                    &exchanges_[static_cast<std::size_t>(done_.load() + failed_.load()) % exchanges_.size()];
                s_.exchange.request(current_->telegram);
                step_ = 1;
                break;
            case 1:
                if (s_.exchange.sendPhase() == SendRequested) return;
                // A failed send adds nothing to replies_, while a failed receive adds an empty
                // entry, so positions in replies() match exchange numbers only if no send failed.
                if (s_.exchange.sendPhase() != SendDone) {
                    ++failed_;
                    step_ = 0;
                    return;
                }
                s_.exchange.await(current_->replyLength);
                step_ = 2;
                break;
            case 2: {
                if (s_.exchange.receivePhase() == ReceiveAwaited) return;
                if (s_.exchange.receivePhase() == ReceiveDone) {
                    // The reply is stored before done_ goes up, so whoever sees busy() turn false
                    // finds the last reply already there.
                    std::lock_guard lock(mutex_);
                    replies_.emplace_back(s_.ReplyBuffer.begin(),
                                          s_.ReplyBuffer.begin() + current_->replyLength);
                    ++done_;
                } else {
                    std::lock_guard lock(mutex_);
                    replies_.emplace_back();
                    ++failed_;
                }
                step_ = 0;
                break;
            }
        }
    }
    bool busy() const { return done_.load() + failed_.load() < count_; }
    int done() const { return done_.load(); }
    int failed() const { return failed_.load(); }
    std::vector<Bytes> replies()
    {
        std::lock_guard lock(mutex_);
        return replies_;
    }

private:
    LinkState& s_;
    std::vector<Exchange> exchanges_;
    const Exchange* current_ = nullptr;
    int count_;
    int step_ = 0;
    std::atomic<int> done_{0};
    std::atomic<int> failed_{0};
    std::mutex mutex_;
    std::vector<Bytes> replies_;
};

}  // namespace pl::link::testing
