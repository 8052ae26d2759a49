#pragma once
#include "parameters/PageDef.h"

namespace pl::ui {

// The fifth page: what the digital input does and its polarity.
const PageDef& digitalInputPage();

}  // namespace pl::ui
