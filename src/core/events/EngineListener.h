#pragma once
#include <string_view>

#include "events/Notifications.h"

namespace pl::events {

// What a front end implements to hear from the engine: its notifications and the message
// boxes it raises itself. Called on the engine's threads.
class EngineListener {
public:
    virtual ~EngineListener() = default;
    virtual void notify(const EngineEvent& event, Delivery delivery) = 0;
    virtual void message(EngineMessage kind, std::string_view text) = 0;
};

}  // namespace pl::events
