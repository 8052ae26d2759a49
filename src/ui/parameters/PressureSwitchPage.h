#pragma once
#include "parameters/PageDef.h"

namespace pl::ui {

// The seventh page ("Digital Out"): the pressure switch output.
const PageDef& pressureSwitchPage();

}  // namespace pl::ui
