#pragma once
#include "session/EngineListener.h"

// The engine reports in the session's words, which the front ends share.
namespace pl::engine {

using session::Delivery;
using session::EngineEvent;
using session::EngineListener;
using session::EngineMessage;
using session::isCalibrationNotification;
using session::isCommunicationFailure;
using session::Notification;
using enum session::Notification;

}  // namespace pl::engine
