#pragma once
#include "parameters/PageSpec.h"

namespace pl::ui {

// The eighth page: what raises the error signal and the setpoint range supervision.
const PageSpec& errorPage();

}  // namespace pl::ui
