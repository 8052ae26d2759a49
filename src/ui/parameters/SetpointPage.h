#pragma once
#include "parameters/PageDef.h"

namespace pl::ui {

// The second page: setpoint signal, direction, shut-off, adjustment, source and ramp.
const PageDef& setpointPage();

}  // namespace pl::ui
