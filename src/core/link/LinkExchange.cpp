/*
 * Hands telegrams and replies between two threads through shared buffers and two atomic phase
 * words. Each handover fills the buffer and its length first and stores the phase last, since the
 * phase is what tells the other side to read. Results are set by compare-exchange, so the first
 * one to leave the waiting phase stands.
 */
#include "link/LinkExchange.h"

#include <algorithm>
#include <cstring>

#include "link/LinkState.h"

namespace pl::link {

bool LinkExchange::request(std::span<const std::uint8_t> telegram)
{
    if (busy()) return false;
    const std::size_t n = std::min(telegram.size(), s_.TransmitBuffer.size());
    s_.TransmitBuffer.fill(0);
    std::copy_n(telegram.begin(), n, s_.TransmitBuffer.begin());
    s_.TransmitLength.store(static_cast<int>(n));
    send_.store(SendRequested);
    return true;
}

bool LinkExchange::await(int length)
{
    if (receivePhase() == ReceiveAwaited) return false;
    const auto n = static_cast<std::size_t>(std::clamp(length, 0, kBufferSize));
    std::fill_n(s_.ReplyBuffer.begin(), n, std::uint8_t{0});
    s_.ExpectedReplyLength.store(length);
    receive_.store(ReceiveAwaited);
    return true;
}

bool LinkExchange::awaitStream(int length)
{
    // Tested here as well as in await, so a refused call leaves TransmitLength untouched.
    if (receivePhase() == ReceiveAwaited) return false;
    s_.TransmitLength.store(0);
    return await(length);
}

void LinkExchange::cancel()
{
    send_.store(SendIdle);
    receive_.store(ReceiveIdle);
}

bool LinkExchange::finishSend(SendPhase result)
{
    int expected = SendRequested;
    return send_.compare_exchange_strong(expected, result);
}

bool LinkExchange::deliverReply(const std::uint8_t* reply)
{
    if (receivePhase() != ReceiveAwaited) return false;
    const int length = std::clamp(s_.ExpectedReplyLength.load(), 0, kBufferSize);
    s_.ReplyBuffer.fill(0);
    std::memcpy(s_.ReplyBuffer.data(), reply, static_cast<std::size_t>(length));
    // A cancel during the copy has already moved the word to idle; the exchange then fails and the
    // reply is not announced.
    int expected = ReceiveAwaited;
    return receive_.compare_exchange_strong(expected, ReceiveDone);
}

bool LinkExchange::timeOutReply()
{
    int expected = ReceiveAwaited;
    return receive_.compare_exchange_strong(expected, ReceiveTimeout);
}

}  // namespace pl::link
