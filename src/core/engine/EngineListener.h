#pragma once
#include <cstdint>

namespace pl::engine {

// How a notification reaches the user interface: Sent waits until it has been handled,
// Posted returns at once.
enum class Delivery { Sent, Posted };

// The engine's only way of talking to the user interface (codes as in EngineNotification).
class EngineListener {
public:
    virtual ~EngineListener() = default;
    virtual void notify(int code, std::intptr_t detail, Delivery delivery) = 0;
};

}  // namespace pl::engine
