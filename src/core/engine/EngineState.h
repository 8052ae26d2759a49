#pragma once
#include <atomic>
#include <cstdint>

#include "events/Requests.h"

namespace pl::engine {

class SampleTap;

// The request bits are the words the front ends ask in (through the session).
using events::kRequestBits;
using events::RequestBit;
using enum events::RequestBit;

// Why the last action failed; also the code of the notification the failure end posts.
enum EngineError : int { ErrorNone = 0, ErrorSend = 3, ErrorTimeout = 4, ErrorAnswer = 6 };

// Engine words that the UI reads or writes. The request word changes only by
// fetch_or / fetch_and (or a plain store of 0 to cancel).
struct EngineState {
    std::atomic<std::uint32_t> ActionRequest{0};
    std::atomic<int> ActionStep{0};
    std::atomic<int> AnswerErrorCount{0};
    std::atomic<int> RestartStep{0};
    std::atomic<int> EngineErrorCode{0};
    std::atomic<int> CurrentCommand{0};
    std::atomic<std::uint8_t> AcquisitionRunning{0};
    // The request bit of a write (parameters or matrix) that failed after the valve had
    // accepted some of its telegrams, so it may hold a mix of old and new values; 0 otherwise.
    // Set by the failure end, cleared when the next write starts.
    std::atomic<std::uint32_t> InterruptedWrite{0};
    // Set by the engine when a display update is announced, cleared by the view once drawn.
    std::atomic<int> DisplayPending{0};
    // Set by a consumer that keeps every frame of a roll/trigger stream; null otherwise.
    std::atomic<SampleTap*> StreamTap{nullptr};

    // Test function words: the mode is sent in bits 6-7 of every CC byte written, the echo
    // comes back with every CC byte read (parameter read and test function read).
    std::atomic<int> TestFunctionMode{0};
    std::atomic<float> TestFunctionValue{0.0f};
    std::atomic<int> TestFunctionModeEcho{0};
    std::atomic<int> TestFunctionEchoValid{0};
};

}  // namespace pl::engine
