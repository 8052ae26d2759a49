#pragma once
#include "parameters/PageDef.h"

namespace pl::ui {

// The eighth page: what raises the error signal and the setpoint range supervision.
const PageDef& errorPage();

}  // namespace pl::ui
