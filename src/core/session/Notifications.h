#pragma once
#include "events/Notifications.h"

// What the engine tells the front ends, in the session's words.
namespace pl::session {

using events::Delivery;
using events::EngineEvent;
using events::EngineMessage;
using events::isCalibrationNotification;
using events::isCommunicationFailure;
using events::Notification;
using enum events::Notification;

}  // namespace pl::session
