#include "ScopeView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Workspace.h"
#include "blocks/SampleStore.h"
#include "engine/EngineListener.h"
#include "shell/EngineNotificationEvent.h"

namespace pl::ui {

namespace {

const QColor kBackground(192, 192, 192);
const QColor kProgress(255, 255, 0);

}  // namespace

ScopeView::ScopeView(Workspace& workspace, QWidget* parent) : QWidget(parent), ws_(workspace)
{
    setObjectName(QStringLiteral("scopeView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    ws_.scopeSetup.AcquisitionTime = 8;
    recomputeTimeScale();
    WindowStart = 0.0f;
    WindowEnd = FullTime = acquisitionTime();
    ReadoutTime = acquisitionTime() / 2.0f;
}

float ScopeView::acquisitionTime() const
{
    return static_cast<float>(ws_.scopeSetup.AcquisitionTime);
}

bool ScopeView::acquisitionRunning() const
{
    return ws_.control.pending(engine::kAcquisitionBits);
}

void ScopeView::recomputeTimeScale()
{
    SamplePeriod = blocks::samplePeriod(ws_.scopeSetup);
}

void ScopeView::resetView()
{
    recomputeTimeScale();
    WindowStart = 0.0f;
    WindowEnd = FullTime = acquisitionTime();
    ReadoutTime = acquisitionTime() / 2.0f;
    readReadoutValues();
    RangeMin = kDefaultRangeMin;
    RangeMax = kDefaultRangeMax;
    update();
}

void ScopeView::zoomBack()
{
    if (WindowStart == 0.0f && WindowEnd == acquisitionTime() && RangeMin == kDefaultRangeMin &&
        RangeMax == kDefaultRangeMax) {
        return;
    }
    WindowStart = 0.0f;
    WindowEnd = FullTime = acquisitionTime();
    RangeMin = kDefaultRangeMin;
    RangeMax = kDefaultRangeMax;
    update();
}

void ScopeView::prepareAcquisition()
{
    recomputeTimeScale();
    zoomBack();
    resetView();
    ProgressX = 0;
    LastProgressX = 0;
    if (ws_.scopeSetup.AcquisitionMode == blocks::ScopeSetup::TriggerMode) {
        ReadoutTime = 0.0f;
        ProgressX = kProgressWidth;
    }
}

void ScopeView::readReadoutValues()
{
    if (SamplePeriod <= 0.0f) {
        return;
    }
    const bool trigger = ws_.scopeSetup.AcquisitionMode == blocks::ScopeSetup::TriggerMode;
    const float t = trigger ? acquisitionTime() - ReadoutTime : ReadoutTime;
    // A cursor before the first sample reads the first one; the store clamps the other end.
    const float position = std::max(0.0f, t / SamplePeriod + 0.5f);
    const auto index = static_cast<std::size_t>(position);
    for (std::size_t i = 0; i < 4; ++i) {
        ReadoutAnalog[i] = ws_.sampleStore.analog(i, index);
        ReadoutBinary[i] = ws_.sampleStore.binary(i, index);
    }
}

void ScopeView::setShowGrid(bool on)
{
    ShowGrid = on;
    update();
}

QRect ScopeView::toDevice(const QRect& logical) const
{
    const double sx = static_cast<double>(std::max(width(), 1)) / std::max(width(), kLogicalWidth);
    const double sy = static_cast<double>(std::max(height(), 1)) / std::max(height(), kLogicalHeight);
    const int left = static_cast<int>(std::floor(logical.left() * sx));
    const int top = static_cast<int>(std::floor(logical.top() * sy));
    const int right = static_cast<int>(std::ceil((logical.right() + 1) * sx));
    const int bottom = static_cast<int>(std::ceil((logical.bottom() + 1) * sy));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void ScopeView::engineNotification(int code, std::intptr_t detail)
{
    if (code == engine::NotifySamples) {
        const float time = acquisitionTime();
        int p = 0;
        if (time > 0.0f) {
            const double raw = static_cast<double>(detail) * SamplePeriod * kProgressWidth / time + 0.5;
            p = static_cast<int>(std::clamp(raw, 0.0, static_cast<double>(kProgressWidth)));
        }
        ProgressX = p;
        const int from = LastProgressX < p ? LastProgressX + 423 : 420;
        repaint(toDevice(QRect(QPoint(from, 95), QPoint(p + 442, 935))));
        if (p < LastProgressX) {
            // The recording wrapped: the end of the old bar goes too.
            repaint(toDevice(QRect(QPoint(1120, 100), QPoint(1150, 935))));
        }
        LastProgressX = ProgressX;
        readReadoutValues();
        // Drawn: the engine may announce the next update.
        ws_.engine.DisplayPending.store(0);
    } else if (code == engine::NotifyAcquisitionStopped) {
        readReadoutValues();
        update();
    }
}

bool ScopeView::handleCommand(int command)
{
    constexpr int kTab = 32022;
    constexpr int kBackTab = 32023;
    constexpr int kEnter = 32025;
    switch (command) {
        case kTab:
        case kBackTab:
            // Two controls: both directions swap them; from anywhere else the button comes first.
            FocusIndex = FocusIndex == kFocusZoomBack ? kFocusReadout : kFocusZoomBack;
            update();
            return true;
        case kEnter:
            return true;
        default:
            break;
    }
    return false;
}

bool ScopeView::event(QEvent* event)
{
    if (event->type() == EngineNotificationEvent::kType) {
        const auto* n = static_cast<EngineNotificationEvent*>(event);
        engineNotification(n->code(), n->detail());
        return true;
    }
    return QWidget::event(event);
}

void ScopeView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (acquisitionRunning()) {
        painter.fillRect(toDevice(QRect(QPoint(ProgressX + 425, 100), QPoint(ProgressX + 440, 860))),
                         kProgress);
    } else {
        ProgressX = 0;
        LastProgressX = 0;
    }
}

}  // namespace pl::ui
