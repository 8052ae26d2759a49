#pragma once
#include "events/EngineListener.h"

// The engine reports in the words the front ends hear (through the session).
namespace pl::engine {

using events::Delivery;
using events::EngineEvent;
using events::EngineListener;
using events::EngineMessage;
using events::isCalibrationNotification;
using events::isCommunicationFailure;
using events::Notification;
using enum events::Notification;

}  // namespace pl::engine
