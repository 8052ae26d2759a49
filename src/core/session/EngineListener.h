#pragma once
#include "events/EngineListener.h"
#include "session/Notifications.h"

// The listener a front end implements to hear from the engine.
namespace pl::session {

using events::EngineListener;

}  // namespace pl::session
