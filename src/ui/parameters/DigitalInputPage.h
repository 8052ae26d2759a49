#pragma once
#include "parameters/PageSpec.h"

namespace pl::ui {

// The fifth page: what the digital input does and its polarity.
const PageSpec& digitalInputPage();

}  // namespace pl::ui
