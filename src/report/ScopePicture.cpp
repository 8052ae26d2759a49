#include "report/ScopePicture.h"

#include <QPainter>
#include <algorithm>

#include "Workspace.h"
#include "picture/ScopePainter.h"
#include "picture/ScopeScale.h"
#include "picture/ScopeZoom.h"

namespace pl::report {

ui::ScopeViewState ScopePicture::wholeRecording(const Workspace& ws)
{
    ui::ScopeViewState s;
    const float acquisitionTime = static_cast<float>(ws.scopeSetup.AcquisitionTime);
    s.SamplePeriod = blocks::samplePeriod(ws.scopeSetup);
    ui::ScopeZoom::reset(s, acquisitionTime);
    ui::ScopeZoom::applyCursorRule(s);
    if (s.SamplePeriod > 0.0f) {
        const bool trigger = ws.scopeSetup.AcquisitionMode == blocks::ScopeSetup::TriggerMode;
        const float t = trigger ? acquisitionTime - s.ReadoutTime : s.ReadoutTime;
        const auto index = static_cast<std::size_t>(std::max(0.0f, t / s.SamplePeriod + 0.5f));
        for (std::size_t i = 0; i < 4; ++i) {
            s.ReadoutAnalog[i] = ws.sampleStore.analog(i, index);
            s.ReadoutBinary[i] = ws.sampleStore.binary(i, index);
        }
    }
    return s;
}

void ScopePicture::drawOnPaper(QPainter& painter, const QRect& frame, const Workspace& ws,
                               const ui::ScopeViewState& state)
{
    const double sx = frame.width() / double{ui::ScopeScale::kLogicalWidth};
    const double sy = frame.height() / double{ui::ScopeScale::kLogicalHeight};
    QTransform toDevice;
    toDevice.translate(frame.left(), frame.top());
    toDevice.scale(sx, sy);

    const ui::ScopePictureTexts texts =
        ui::ScopePictureTexts::lookUp(ws.scopeSetup, ws.scopeSignalNames, ws.texts);
    ui::ScopePaintOptions options;
    options.forPaper = true;
    // Text as large on paper as on the screen, relative to the picture.
    options.labelFont = ui::ScopePaintOptions::screenFont(false);
    options.labelFont.setPixelSize(std::max(1, static_cast<int>(state.LabelHeight * 0.5 * sy)));
    options.labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    ui::ScopePainter::paint(painter, toDevice, state, {ws.sampleStore, ws.scopeSetup, texts}, options);
}

QImage ScopePicture::image(const Workspace& ws, const ui::ScopeViewState& state)
{
    const ui::ScopePictureTexts texts =
        ui::ScopePictureTexts::lookUp(ws.scopeSetup, ws.scopeSignalNames, ws.texts);
    ui::ScopePaintOptions options;
    options.labelFont = ui::ScopePaintOptions::screenFont(false);
    return ui::ScopePainter::render(QSize(ui::ScopeScale::kLogicalWidth, ui::ScopeScale::kLogicalHeight),
                                    state, {ws.sampleStore, ws.scopeSetup, texts}, options);
}

}  // namespace pl::report
