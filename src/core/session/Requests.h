#pragma once
#include "events/Requests.h"

// The request bits, in the session's words: what a front end may ask of the valve.
namespace pl::session {

using events::kAcquisitionBits;
using events::kCustomButtonBits;
using events::kFactoryButtonBits;
using events::kRequestBits;
using events::kStopBits;
using events::RequestBit;
using enum events::RequestBit;

}  // namespace pl::session
