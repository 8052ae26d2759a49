#pragma once
#include "parameters/PageSpec.h"

namespace pl::ui {

// The seventh page ("Digital Out"): the pressure switch output.
const PageSpec& pressureSwitchPage();

}  // namespace pl::ui
