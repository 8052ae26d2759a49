/*
 * Produces the scope picture away from the window, on paper or as an image. wholeRecording builds
 * a view state for the complete acquisition with the readout values at the cursor; drawOnPaper and
 * image take such a state and draw it. Both look up the same texts and pass samples, setup and
 * texts to scope_painter, so paper and image differ only in target and paint options.
 */
#include "report/ScopePicture.h"

#include <QPainter>
#include <algorithm>

#include "Workspace.h"
#include "picture/ScopePainter.h"
#include "picture/ScopeScale.h"
#include "picture/ScopeZoom.h"

namespace pl::report {

ui::ScopeViewState scope_picture::wholeRecording(const Workspace& ws)
{
    ui::ScopeViewState s;
    const float acquisitionTime = static_cast<float>(ws.scopeSetup.AcquisitionTime);
    s.samplePeriod = blocks::samplePeriod(ws.scopeSetup);
    // The sample lookup below uses readoutTime as these two calls leave it, so they have to come
    // first.
    ui::scope_zoom::reset(s, acquisitionTime);
    ui::scope_zoom::applyCursorRule(s);
    // Without a positive period there is no sample index to divide out, and the readouts keep
    // their initial values.
    if (s.samplePeriod > 0.0f) {
        const bool trigger = ws.scopeSetup.AcquisitionMode == blocks::ScopeSetup::TriggerMode;
        // In trigger mode the sample position counts back from the end of the acquisition: 10 s
        // acquired and a readout time of 3 s give t = 7 s.
        const float t = trigger ? acquisitionTime - s.readoutTime : s.readoutTime;
        // Adding 0.5 before the cast rounds to the nearest sample: t = 1.3 and a period of 0.5
        // give 3.1, so index 3. A negative result becomes 0 before it is made unsigned.
        const auto index = static_cast<std::size_t>(std::max(0.0f, t / s.samplePeriod + 0.5f));
        for (std::size_t i = 0; i < 4; ++i) {
            s.readoutAnalog[i] = ws.sampleStore.analog(i, index);
            s.readoutBinary[i] = ws.sampleStore.binary(i, index);
        }
    }
    return s;
}

void scope_picture::drawOnPaper(QPainter& painter, const QRect& frame, const Workspace& ws,
                                const ui::ScopeViewState& state)
{
    // The axes scale independently, so the picture fills the frame even when its proportions
    // differ from the logical size.
    const double sx = frame.width() / double{ui::scope_scale::kLogicalWidth};
    const double sy = frame.height() / double{ui::scope_scale::kLogicalHeight};
    QTransform toDevice;
    toDevice.translate(frame.left(), frame.top());
    toDevice.scale(sx, sy);

    const ui::ScopePictureTexts texts =
        ui::ScopePictureTexts::lookUp(ws.scopeSetup, ws.scopeSignalNames, ws.texts);
    ui::ScopePaintOptions options;
    options.forPaper = true;
    // Text as large on paper as on the screen, relative to the picture.
    options.labelFont = ui::ScopePaintOptions::screenFont(false);
    // The font is set in device pixels and follows the vertical scale: a labelHeight of 40 at sy =
    // 3 gives 60. Qt takes no pixel size below 1, hence the lower bound for tiny frames.
    options.labelFont.setPixelSize(std::max(1, static_cast<int>(state.labelHeight * 0.5 * sy)));
    options.labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    ui::scope_painter::paint(painter, toDevice, state, {ws.sampleStore, ws.scopeSetup, texts}, options);
}

QImage scope_picture::image(const Workspace& ws, const ui::ScopeViewState& state)
{
    const ui::ScopePictureTexts texts =
        ui::ScopePictureTexts::lookUp(ws.scopeSetup, ws.scopeSignalNames, ws.texts);
    ui::ScopePaintOptions options;
    options.labelFont = ui::ScopePaintOptions::screenFont(false);
    return ui::scope_painter::render(QSize(ui::scope_scale::kLogicalWidth, ui::scope_scale::kLogicalHeight),
                                     state, {ws.sampleStore, ws.scopeSetup, texts}, options);
}

}  // namespace pl::report
