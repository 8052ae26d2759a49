#pragma once
#include "parameters/PageDef.h"

namespace pl::ui {

// The first page: controller tuning and structure, with cascaded control's labels and gain.
const PageDef& controlPage();

}  // namespace pl::ui
