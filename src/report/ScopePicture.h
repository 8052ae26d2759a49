#pragma once
#include <QImage>
#include <QRect>

#include "picture/ScopeViewState.h"

class QPainter;

namespace pl {
struct Workspace;
}

namespace pl::report {

// The scope view's picture away from the window: on the report's paper and as an image file,
// drawn by the view's own painter.
namespace scope_picture {
// The view as it shows a recording when nothing was zoomed: the whole acquisition time,
// the cursor and its readout values where a fresh view puts them.
ui::ScopeViewState wholeRecording(const Workspace& ws);

// On paper: black, with the printer's pens, every logical point scaled into `frame`.
void drawOnPaper(QPainter& painter, const QRect& frame, const Workspace& ws, const ui::ScopeViewState& state);

// The picture as the screen shows it, at its logical size.
QImage image(const Workspace& ws, const ui::ScopeViewState& state);
}  // namespace scope_picture

}  // namespace pl::report
