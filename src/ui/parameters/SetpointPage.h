#pragma once
#include "parameters/PageSpec.h"

namespace pl::ui {

// The second page: setpoint signal, direction, shut-off, adjustment, source and ramp.
const PageSpec& setpointPage();

}  // namespace pl::ui
