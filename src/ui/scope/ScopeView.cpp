/*
 * Shows a recording from the sample store as a zoomable picture with a readout cursor, and keeps
 * it current while samples arrive. Mouse, text field, button and engine notifications all change
 * the shared view state first and then ask for a paint; paintEvent draws the picture into an
 * off-screen image and copies the damaged part to the window. Positions live in two systems,
 * logical picture units and widget pixels, joined by toDevice and toLogical. The sample period
 * must be recomputed before values are read at the cursor, because it turns the cursor's time into
 * a sample index. A pending acquisition request locks the mouse and the field and keeps the
 * progress position alive.
 */
#include "ScopeView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "Workspace.h"
#include "blocks/SampleStore.h"
#include "frame/ProjectFileChooser.h"
#include "picture/ScopeScale.h"
#include "picture/ScopeZoom.h"
#include "scope/ScopeExportChooser.h"
#include "scope/ScopeReference.h"
#include "scope/StepOverlay.h"
#include "session/Notifications.h"
#include "session/Requests.h"
#include "session/ValveSession.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

// Around the picture where the window's proportions differ from its own: the picture's paper.
const QColor kBackground(255, 255, 255);
// Base colours of the readout time field: white while it can be edited, grey while an acquisition
// request makes it read-only.
const QColor kWhite(255, 255, 255);
const QColor kGrey(192, 192, 192);

// Exported pictures use this label height on any machine, while the view itself takes 40 on a
// small screen.
constexpr int kExportLabelHeight = 30;
// Trace records of the view carry this source name.
constexpr const char* kTraceSource = "ChildView";

// A missing primary screen counts as small, and so does a width of exactly 1000.
bool smallScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr || screen->geometry().width() <= 1000;
}

// Takes x2 and y2 as exclusive edges. QRect built from two points includes both corners, hence the
// minus one: (80, 535, 200, 565) gives a rectangle 120 wide and 30 high.
QRect logicalRect(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}

}  // namespace

// The order matters: label height, time scale and zoom state are set before the child controls
// exist, and placeControls and syncControls come last because they use both controls and that
// state. Constructing the view also writes an acquisition time of 8 into the workspace's scope
// set-up.
ScopeView::ScopeView(Workspace& workspace, session::ValveSession& session, QWidget* parent)
    : QWidget(parent), ws_(workspace), session_(session), step_(std::make_unique<StepOverlay>())
{
    setReferenceChooser(nullptr);
    setObjectName(QStringLiteral("scopeView"));
    // Qt no longer erases the background, so paintEvent has to cover each exposed pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the hover cursor
    // would not change.
    setMouseTracking(true);
    ws_.scopeSetup.AcquisitionTime = 8;
    state_.labelHeight = smallScreen() ? 40 : 30;
    recomputeTimeScale();
    scope_zoom::reset(state_, acquisitionTime());

    readout_ = new QLineEdit(this);
    readout_->setObjectName(QStringLiteral("readoutTime"));
    readout_->setAlignment(Qt::AlignCenter);
    readout_->setFrame(true);
    readout_->installEventFilter(this);
    connect(readout_, &QLineEdit::returnPressed, this, &ScopeView::applyTypedReadout);

    zoomBack_ = new QPushButton(QString::fromStdString(ws_.texts.get(text::id::ZoomBack)), this);
    zoomBack_->setObjectName(QStringLiteral("zoomBack"));
    connect(zoomBack_, &QPushButton::clicked, this, [this] {
        focusIndex_ = kFocusZoomBack;
        zoomBack();
    });

    setExportChooser(nullptr);
    placeControls();
    syncControls();
}

// Defaulted here and not in the header, because the unique_ptr members point to types that are
// only forward-declared there.
ScopeView::~ScopeView() = default;

float ScopeView::acquisitionTime() const
{
    return static_cast<float>(ws_.scopeSetup.AcquisitionTime);
}

bool ScopeView::triggerMode() const
{
    return ws_.scopeSetup.AcquisitionMode == blocks::ScopeSetup::TriggerMode;
}

// While this holds, a mouse press starts no drag, the readout field is read-only and the progress
// position survives a paint.
bool ScopeView::acquisitionRequested() const
{
    return session_.pending(session::kAcquisitionBits);
}

// Must run after a change to the scope set-up and before readReadoutValues, which divides by this
// period.
void ScopeView::recomputeTimeScale()
{
    state_.samplePeriod = blocks::samplePeriod(ws_.scopeSetup);
}

void ScopeView::resetView()
{
    // Replaces the count that linkFailed may have left from an interrupted recording.
    state_.receivedSamples = -1;
    recomputeTimeScale();
    scope_zoom::reset(state_, acquisitionTime());
    readReadoutValues();
    refreshAnalysis();
    update();
}

void ScopeView::zoomBack()
{
    zoomRect_ = QRect();
    if (scope_zoom::zoomBack(state_, acquisitionTime())) {
        update();
    }
}

// Runs while the request bit is still clear. The paint that resetView schedules comes later, from
// the event loop, so it already sees the state set below; paintEvent keeps the progress only if
// the request is pending by then.
void ScopeView::prepareAcquisition()
{
    recomputeTimeScale();
    zoomBack();
    resetView();
    state_.progressX = 0;
    state_.lastProgressX = 0;
    recording_ = true;
    // If the link fails before the first sample notification, linkFailed passes on this zero and
    // not the count of the previous recording.
    samplesArrived_ = 0;
    // The figures belonged to the recording now being replaced.
    step_->clear();
    // In trigger mode the progress position starts at its full width instead of growing from zero.
    if (triggerMode()) {
        state_.readoutTime = 0.0f;
        state_.progressX = kProgressWidth;
    }
}

void ScopeView::readReadoutValues()
{
    // Written as a negated comparison so that a NaN period is caught along with zero and negative
    // ones; the earlier values then stay.
    if (!(state_.samplePeriod > 0.0f)) {
        return;
    }
    // In trigger mode the readout time counts back from the end of the recording: with an
    // acquisition time of 8, a readout of 2 reads the sample at 6.
    const float t = triggerMode() ? acquisitionTime() - state_.readoutTime : state_.readoutTime;
    // A cursor before the first sample reads the first one; the store clamps the other end.
    const float position = std::max(0.0f, t / state_.samplePeriod + 0.5f);
    const auto index = static_cast<std::size_t>(position);
    for (std::size_t i = 0; i < 4; ++i) {
        state_.readoutAnalog[i] = ws_.sampleStore.analog(i, index);
        state_.readoutBinary[i] = ws_.sampleStore.binary(i, index);
    }
}

void ScopeView::zoomTo(const scope_zoom::Rect& logical)
{
    scope_zoom::zoomTo(state_, triggerMode(), logical);
    readReadoutValues();
    update();
}

void ScopeView::setShowGrid(bool on)
{
    state_.showGrid = on;
    update();
}

void ScopeView::setStepAnalysis(bool on)
{
    // The flag goes first, because refreshAnalysis decides by it whether to compute the figures or
    // clear them.
    step_->setFiguresShown(on);
    refreshAnalysis();
    update();
}

bool ScopeView::stepAnalysis() const
{
    return step_->figuresShown();
}

void ScopeView::refreshAnalysis()
{
    if (step_->figuresShown()) {
        step_->update(ws_.sampleStore, ws_.scopeSetup);
    } else {
        step_->clear();
    }
}

void ScopeView::setReference(std::unique_ptr<ScopeReference> reference)
{
    reference_ = std::move(reference);
    // The argument has been moved from by now, so the name has to come from the member.
    step_->setReferenceName(reference_ ? reference_->name() : QString());
    update();
}

// A chooser passed in is not owned and must outlive its use here. The fallback is created once and
// kept, so the pointer is never null after the constructor has run and referenceChooser() can
// dereference it.
void ScopeView::setReferenceChooser(ProjectFileChooser* chooser)
{
    if (chooser == nullptr) {
        if (!ownReferenceChooser_) ownReferenceChooser_ = std::make_unique<QtProjectFileChooser>();
        chooser = ownReferenceChooser_.get();
    }
    referenceChooser_ = chooser;
}

// The hooks capture this view by pointer, so the options must not outlive it. The line scale is
// copied as it stands now, which means callers set options.lineScale before calling.
void ScopeView::addLayers(ScopePaintOptions& options, bool recording) const
{
    if (reference_) {
        options.underlay = [this, scale = options.lineScale](QPainter& p, const QTransform& t,
                                                             const ScopeViewState& s) {
            reference_->paint(p, t, s, scale);
        };
    }
    // While a recording runs the figures of the last one would be stale: only the
    // reference's name stays.
    const bool figures = step_->figuresShown() && !recording;
    if (!figures && !reference_) return;
    options.overlay = [this, figures, scale = options.lineScale](QPainter& p, const QTransform& t,
                                                                 const ScopeViewState& s) {
        // Works on a copy, so hiding the figures or changing the line scale for one picture leaves
        // the view's own step analysis setting untouched.
        StepOverlay layer = *step_;
        layer.setFiguresShown(figures);
        layer.setLineScale(scale);
        layer.paint(
            p, t, s, [this](unsigned n) { return QString::fromStdString(ws_.texts.get(n)); },
            [this, &s](const QRectF& box) { return traceHits(s, box); });
    };
}

int ScopeView::traceHits(const ScopeViewState& s, const QRectF& box) const
{
    // About one point per plot column of every channel drawn, enough to tell a free corner.
    const int visible = scope_scale::visibleSamples(s);
    const std::size_t first = scope_scale::firstVisibleIndex(s, triggerMode(), acquisitionTime());
    const double pps = scope_scale::pixelsPerSample(s);
    // Integer division rounds down, so 3.5 samples per plot column give a stride of 3. The minimum
    // of 1 keeps the loop moving when fewer samples than columns are visible.
    const int stride = std::max(1, visible / scope_scale::kPlotWidth);
    const ScopePictureTexts& texts = pictureTexts();
    int hits = 0;
    for (int c = 0; c < 4; ++c) {
        if (texts.analogOff[static_cast<std::size_t>(c)]) continue;
        for (int l = 0; l <= visible; l += stride) {
            // A window reaching past the end of the store reads the last slot again instead of
            // running out of range.
            const std::size_t index =
                std::min(first + static_cast<std::size_t>(l), blocks::SampleStore::LastSlot);
            const float value = ws_.sampleStore.analog(static_cast<std::size_t>(c), index);
            if (!std::isfinite(value)) continue;  // a gap draws nothing
            const QPointF point(scope_scale::kPlotLeft + l * pps, scope_scale::analogY(s, c, value));
            if (box.contains(point)) ++hits;
        }
    }
    // The reference's traces are traces too: the legend does not cover them either.
    if (reference_) hits += reference_->pointsIn(s, box);
    return hits;
}

// Same ownership as setReferenceChooser: a given chooser stays the caller's, and null falls back
// to one the view creates once and keeps.
void ScopeView::setExportChooser(ScopeExportChooser* chooser)
{
    if (chooser == nullptr) {
        if (!ownChooser_) ownChooser_ = std::make_unique<QtScopeExportChooser>(ws_.texts);
        chooser = ownChooser_.get();
    }
    chooser_ = chooser;
}

const ScopePictureTexts& ScopeView::pictureTexts() const
{
    // Looked up again only when the set-up names other texts: a language library that lacks
    // one reports it once, not at every paint.
    const std::array<int, 9> numbers = ScopePictureTexts::textNumbers(ws_.scopeSetup, ws_.scopeSignalNames);
    // The empty check forces a look-up while nothing has been cached yet, even if the numbers
    // happen to equal the initial zeros.
    if (numbers != textNumbers_ || texts_.readoutTime.isEmpty()) {
        textNumbers_ = numbers;
        texts_ = ScopePictureTexts::lookUp(ws_.scopeSetup, ws_.scopeSignalNames, ws_.texts);
    }
    return texts_;
}

QFont ScopeView::scaledFont(double pixelRatio) const
{
    // The labels grow and shrink with the picture, as its fields do.
    QFont font = ScopePaintOptions::screenFont(smallScreen());
    const double scale = scope_painter::viewScale(size()) * pixelRatio;
    font.setPixelSize(std::max(6, static_cast<int>(std::lround(font.pixelSize() * scale))));
    return font;
}

ScopePaintOptions ScopeView::paintOptions() const
{
    ScopePaintOptions options;
    options.acquisitionRequested = acquisitionRequested();
    options.thinTraces = session_.acquisitionRunning();
    options.labelFont = scaledFont(devicePixelRatioF());
    // Whole line widths only: a ratio of 1.25 gives 1, a ratio of 1.5 gives 2. It has to be set
    // before addLayers, which copies it into the hooks.
    options.lineScale = std::max(1, static_cast<int>(std::lround(devicePixelRatioF())));
    addLayers(options, options.acquisitionRequested);
    return options;
}

QImage ScopeView::picture(QSize size, bool wholeRecording) const
{
    // Everything below changes this copy, so an export never disturbs the zoom or cursor on
    // screen.
    ScopeViewState s = state_;
    s.labelHeight = kExportLabelHeight;
    if (wholeRecording) {
        scope_zoom::zoomBack(s, acquisitionTime());
        // Zooming back changed the copy's time window, so the cursor rule is applied again, as
        // paintEvent does before it draws.
        scope_zoom::applyCursorRule(s);
    }
    ScopePaintOptions options;
    options.labelFont = ScopePaintOptions::screenFont(false);
    addLayers(options, acquisitionRequested());
    const ScopePictureData data{ws_.sampleStore, ws_.scopeSetup, pictureTexts()};
    return scope_painter::render(size, s, data, options);
}

// Rounds outwards so that partly covered pixels are included. Edges at 10.4 and 20.2 become pixels
// 10 to 20: the floor is 10, the ceiling 21, less one because a QRect includes its last pixel.
QRect ScopeView::toDevice(const QRect& logical) const
{
    const QRectF r = scope_painter::viewMapping(size()).mapRect(
        QRectF(logical.left(), logical.top(), logical.width(), logical.height()));
    return QRect(
        QPoint(static_cast<int>(std::floor(r.left())), static_cast<int>(std::floor(r.top()))),
        QPoint(static_cast<int>(std::ceil(r.right())) - 1, static_cast<int>(std::ceil(r.bottom())) - 1));
}

QPoint ScopeView::toLogical(const QPoint& device) const
{
    const QPointF p = scope_painter::viewMapping(size()).inverted().map(QPointF(device));
    return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

// Uses repaint, not update, so paintEvent runs before this returns. Callers must have the new
// state in place first.
void ScopeView::repaintLogical(std::initializer_list<QRect> logical)
{
    // One paint for all the areas, so the off-screen picture is drawn once.
    QRegion region;
    for (const QRect& r : logical) region += toDevice(r).adjusted(-1, -1, 1, 1);
    repaint(region);
}

QRect ScopeView::readoutValuesRect()
{
    // The value boxes of the readout panel, from the first analog to the last binary one.
    return QRect(QPoint(20, 50), QPoint(250, 910));
}

// Samples move the progress bar and refresh the values under the cursor at once; a stop ends the
// recording and computes its figures. Other codes are ignored.
void ScopeView::engineNotification(const session::EngineEvent& event)
{
    const int code = event.code;
    const auto detail = event.samples;
    if (code == session::NotifySamples) {
        const float time = acquisitionTime();
        int p = 0;
        if (time > 0.0f) {
            // Share of the acquisition time already recorded, scaled to the bar and rounded: 1000
            // samples at a period of 0.002 in a time of 8 give 2 * 700 / 8 = 175. The clamp comes
            // before the cast, since converting an out-of-range double to int is undefined.
            const double raw =
                static_cast<double>(detail) * state_.samplePeriod * kProgressWidth / time + 0.5;
            p = static_cast<int>(std::clamp(raw, 0.0, static_cast<double>(kProgressWidth)));
        }
        state_.progressX = p;
        // Capped at the store's capacity, as linkFailed may later use it as the number of samples
        // to show.
        samplesArrived_ = static_cast<int>(std::min<std::size_t>(detail, blocks::SampleStore::Slots));
        // Repaints only the stretch the bar has gained: from 100 to 175 that is x 523 to 617. If
        // the bar did not advance, the strip starts at 420.
        const int from = state_.lastProgressX < p ? state_.lastProgressX + 423 : 420;
        const QRect strip(QPoint(from, 95), QPoint(p + 442, 935));
        // The values at the cursor change as samples arrive under it.
        readReadoutValues();
        if (p < state_.lastProgressX) {
            // The recording wrapped: the end of the old bar goes too.
            repaintLogical({strip, QRect(QPoint(1120, 100), QPoint(1150, 935)), readoutValuesRect()});
        } else {
            repaintLogical({strip, readoutValuesRect()});
        }
        // Follows the repaint because the strip and the wrap test need the old position. It copies
        // the state and not p, since paintEvent sets the progress to zero when no request is
        // pending.
        state_.lastProgressX = state_.progressX;
        // A hidden view paints nothing; the engine must still be free to announce the next update.
        session_.displayTaken();
    } else if (code == session::NotifyAcquisitionStopped) {
        recording_ = false;
        readReadoutValues();
        refreshAnalysis();
        update();
    }
}

void ScopeView::linkFailed()
{
    // A failure after the recording has stopped must not cut the finished recording short.
    if (!recording_) return;
    recording_ = false;
    state_.receivedSamples = samplesArrived_;
    update();
}

bool ScopeView::handleCommand(int command)
{
    constexpr int kTab = 32022;
    constexpr int kBackTab = 32023;
    constexpr int kEnter = 32025;
    QWidget* focused = window()->focusWidget();
    switch (command) {
        case kTab:
        case kBackTab:
            // Two controls: both directions swap them; from anywhere else the button comes first.
            focusIndex_ = focused == zoomBack_ ? kFocusReadout : kFocusZoomBack;
            giveFocus();
            return true;
        // Enter counts as handled even when the readout field is not focused; it then does
        // nothing.
        case kEnter:
            if (focused == readout_) applyTypedReadout();
            return true;
        default:
            break;
    }
    return false;
}

// Any other index, such as kFocusReleased, leaves the focus where it is.
void ScopeView::giveFocus()
{
    if (focusIndex_ == kFocusReadout) {
        readout_->setFocus(Qt::TabFocusReason);
    } else if (focusIndex_ == kFocusZoomBack) {
        zoomBack_->setFocus(Qt::TabFocusReason);
    }
}

void ScopeView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    giveFocus();
}

// Reached by the Enter key and by loss of focus, so the same text can be taken twice; an unchanged
// value costs no new read and no repaint.
void ScopeView::applyTypedReadout()
{
    if (readout_->isReadOnly()) return;
    const scope_zoom::Typed typed = scope_zoom::typedReadout(state_, readout_->text().toStdString());
    if (typed.shown) readout_->setText(QString::fromStdString(*typed.shown));
    // Needed when no corrected text was set: while the field has focus and counts as modified,
    // syncControls will not overwrite it.
    readout_->setModified(false);
    if (typed.value != state_.readoutTime) {
        state_.readoutTime = typed.value;
        readReadoutValues();
        update();
    }
}

bool ScopeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == readout_ && event->type() == QEvent::FocusOut) {
        applyTypedReadout();
    }
    if (watched == readout_ && event->type() == QEvent::FocusIn) {
        focusIndex_ = kFocusReadout;
    }
    // The base class lets the event through, so the field still handles its own focus changes.
    return QWidget::eventFilter(watched, event);
}

QRect ScopeView::hitRect() const
{
    return QRect(QPoint(scope_scale::kHitLeft, scope_scale::kHitTop),
                 QPoint(scope_scale::kHitRight, scope_scale::kHitBottom));
}

// Both drag flags are cleared before the request check, so a press during an acquisition cannot
// leave an old drag active. The drag start is kept in device units, the hit tests are made in
// logical ones.
void ScopeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    zoomDragging_ = false;
    readoutDragging_ = false;
    if (acquisitionRequested()) return;
    const QPoint at = event->position().toPoint();
    const QPoint logical = toLogical(at);
    if (hitRect().contains(logical)) {
        zoomDragging_ = true;
        dragStart_ = at;
    }
    // The marker wins over the zoom rectangle where they overlap, with 10 logical units of extra
    // grip on each side. Its rectangle dates from the last paint.
    if (markerRect_.adjusted(-10, 0, 10, 0).contains(logical)) {
        zoomDragging_ = false;
        zoomRect_ = QRect();
        readoutDragging_ = true;
    }
}

void ScopeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    mousePoint_ = at;
    if (zoomDragging_) {
        updateZoomRect(at);
        setCursor(Qt::CrossCursor);
    } else if (readoutDragging_) {
        moveReadout(at.x());
        setCursor(Qt::SizeHorCursor);
    } else {
        updateHoverCursor(at);
    }
}

void ScopeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (zoomDragging_) {
        // No rectangle (a click without a drag) is all zero and leaves the window as it is.
        scope_zoom::Rect r;
        // The rectangle stays null until the first move event of the drag.
        if (!zoomRect_.isNull()) {
            const QPoint a = toLogical(zoomRect_.topLeft());
            const QPoint b = toLogical(zoomRect_.bottomRight());
            r = {a.x(), a.y(), b.x(), b.y()};
        }
        scope_zoom::zoomTo(state_, triggerMode(), r);
        update();
    }
    zoomDragging_ = false;
    readoutDragging_ = false;
    // The old outline has to be invalidated before the rectangle is cleared, or it would stay on
    // screen.
    if (!zoomRect_.isNull()) update(zoomRect_.adjusted(-1, -1, 1, 1));
    zoomRect_ = QRect();
    readReadoutValues();
    update(toDevice(readoutValuesRect()).adjusted(-1, -1, 1, 1));
}

void ScopeView::updateZoomRect(const QPoint& device)
{
    // A point outside the plot is pulled to its nearest edge.
    const QRect edges = toDevice(hitRect());
    const QPoint p(std::clamp(device.x(), edges.left(), edges.right()),
                   std::clamp(device.y(), edges.top(), edges.bottom()));
    const QRect old = zoomRect_;
    zoomRect_ = QRect(QPoint(std::min(dragStart_.x(), p.x()), std::min(dragStart_.y(), p.y())),
                      QPoint(std::max(dragStart_.x(), p.x()), std::max(dragStart_.y(), p.y())));
    // Only the outlines change: erase the old one's edges and draw the new one.
    for (const QRect& r : {old, zoomRect_}) {
        if (r.isNull()) continue;
        // Bands three pixels wide around each edge. QPainter draws the right and bottom lines of a
        // QRect one pixel beyond right() and bottom(), which is the last pixel of those bands.
        update(QRect(r.left() - 1, r.top() - 1, r.width() + 2, 3));
        update(QRect(r.left() - 1, r.bottom() - 1, r.width() + 2, 3));
        update(QRect(r.left() - 1, r.top() - 1, 3, r.height() + 2));
        update(QRect(r.right() - 1, r.top() - 1, 3, r.height() + 2));
    }
}

void ScopeView::moveReadout(int deviceX)
{
    const int x = toLogical(QPoint(deviceX, 0)).x();
    state_.readoutTime = scope_zoom::readoutAt(state_, triggerMode(), x);
    readReadoutValues();
    // Plot, bands, marker and the panel's values at once.
    repaintLogical({QRect(QPoint(400, 100), QPoint(1230, 922)), readoutValuesRect()});
    syncControls();
}

// Tests marker before plot with the same margin as mousePressEvent, so the cursor shape tells
// which drag a press would start.
void ScopeView::updateHoverCursor(const QPoint& device)
{
    if (acquisitionRequested()) return;  // the frame's busy cursor stays
    const QPoint logical = toLogical(device);
    if (markerRect_.adjusted(-10, 0, 10, 0).contains(logical)) {
        setCursor(Qt::SizeHorCursor);
    } else if (hitRect().contains(logical)) {
        setCursor(Qt::CrossCursor);
    } else {
        unsetCursor();
    }
}

void ScopeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
    // Every position follows the new mapping: the whole picture is drawn anew.
    image_ = QImage();
    update();
}

void ScopeView::placeControls()
{
    const int lh = state_.labelHeight;
    const QFont font = scaledFont(1.0);
    readout_->setFont(font);
    zoomBack_->setFont(font);
    readout_->setGeometry(toDevice(logicalRect(80, 535, 200, 535 + lh)));
    zoomBack_->setGeometry(toDevice(logicalRect(20, 890, 220, 950)));
}

// Called from each paint, so it touches the palette and the text only when they differ from what
// is wanted.
void ScopeView::syncControls()
{
    const bool running = acquisitionRequested();
    if (readout_->isReadOnly() != running) {
        readout_->setReadOnly(running);
        QPalette palette = readout_->palette();
        palette.setColor(QPalette::Base, running ? kGrey : kWhite);
        readout_->setPalette(palette);
    }
    // A text being typed stays until it is taken.
    const QString shown = QString::asprintf("%3.3f", double{state_.readoutTime});
    const bool typing = readout_->hasFocus() && readout_->isModified();
    if (!typing && readout_->text() != shown) {
        readout_->setText(shown);
    }
}

// The cursor rule comes first because the options, the marker rectangle and the picture all depend
// on the state it may change. The announcement is read once at the start, so both trace records
// and displayTaken belong to the same update.
void ScopeView::paintEvent(QPaintEvent* event)
{
    const bool announced = session_.displayAnnounced();
    if (announced) session_.traceInfo("Display update start OnPaint", kTraceSource, __LINE__);

    scope_zoom::applyCursorRule(state_);
    const ScopePaintOptions options = paintOptions();
    if (!options.acquisitionRequested) {
        state_.progressX = 0;
        state_.lastProgressX = 0;
    }
    markerRect_ = scope_painter::markerRect(state_, triggerMode());

    // The picture is drawn in the screen's own pixels, so a high-density screen shows it sharp.
    const double ratio = devicePixelRatioF();
    // At least one pixel each way, since QPainter cannot paint on an empty image.
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    const QTransform toPixels = QTransform::fromScale(ratio, ratio);
    QRegion dirty = toPixels.map(event->region());
    if (image_.size() != pixels) {
        image_ = QImage(pixels, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so all of it is drawn, not only the exposed region.
        dirty = QRegion(image_.rect());
    }
    {
        // The inner block ends this painter before the image is copied to the window.
        QPainter offscreen(&image_);
        offscreen.setClipRegion(dirty);
        offscreen.fillRect(image_.rect(), kBackground);
        const ScopePictureData data{ws_.sampleStore, ws_.scopeSetup, pictureTexts()};
        // The left transform applies first: logical units to widget units, then to the screen's
        // pixels.
        scope_painter::paint(offscreen, scope_painter::viewMapping(size()) * toPixels, state_, data, options);
    }
    QPainter screen(this);
    for (const QRect& r : event->region()) screen.drawImage(QRectF(r), image_, toPixels.mapRect(QRectF(r)));
    // Drawn on the window only and never into the image, so copying the image again erases it
    // during a drag.
    if (zoomDragging_ && !zoomRect_.isNull()) {
        screen.setPen(QPen(Qt::black, 0));
        screen.setBrush(Qt::NoBrush);
        screen.drawRect(zoomRect_);
    }
    screen.end();

    syncControls();
    // Hands the focus on only when no widget holds it or the view itself does, so a paint never
    // takes it from another control. The index test leaves out kFocusReleased.
    if (focusIndex_ <= kFocusZoomBack &&
        (window()->focusWidget() == nullptr || window()->focusWidget() == this)) {
        giveFocus();
    }

    if (announced) {
        session_.traceInfo("Display update done OnPaint", kTraceSource, __LINE__);
        session_.displayTaken();
    }
}

}  // namespace pl::ui
