#pragma once
#include "parameters/PageSpec.h"

namespace pl::ui {

// The first page: controller tuning and structure, with cascaded control's labels and gain.
const PageSpec& controlPage();

}  // namespace pl::ui
