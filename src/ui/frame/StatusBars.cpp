/*
 * Builds the main window's two status bars and refreshes their texts from the workspace and the
 * valve session. create makes the panes, and each statusRefresh then copies the shared data into
 * snapshot_, updates the waiting notice and writes the labels. The snapshot outlives a refresh, so
 * states the session cannot give at the moment stay as last read. Silence is measured between
 * calls of statusRefresh, which therefore has to run regularly.
 */
#include "StatusBars.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <chrono>

#include "Workspace.h"
#include "session/ValveSession.h"
#include "session/ValveSetState.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"

namespace pl::ui {

StatusBars::StatusBars(UiContext& context, int screenClass, const QFont& windowFont, QObject* parent)
    : QObject(parent), context_(context), font_(barFontFor(windowFont, screenClass)), clock_([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
      })
{
}

// Only the height of the window font is used; family and style are fixed here. A window font 16
// pixels high gives 12 pixels for class 1024 and 10 for any other class. The lower limit of 1
// keeps the pixel size valid for very small fonts.
QFont StatusBars::barFontFor(const QFont& windowFont, int screenClass)
{
    const int smaller = screenClass == 1024 ? 4 : 6;
    const QFontMetrics metrics(windowFont);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, metrics.height() - smaller));
    font.setWeight(QFont::Medium);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

QStatusBar* StatusBars::makeBar(QWidget* parent, const char* name, const char* leftName,
                                const char* rightName, QLabel*& left, QLabel*& right)
{
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setSizeGripEnabled(false);
    bar->setFont(font_);
    const QFontMetrics metrics(font_);
    // The width is fixed from the template text, so a pane does not move its neighbours when its
    // text changes. The margin covers the frame on both sides plus 4 pixels: a frame 1 pixel wide
    // adds 6 in all.
    const auto makePane = [&](unsigned templateText, const char* paneName) {
        auto* pane = new QLabel(UiContext::builtIn(templateText), bar);
        pane->setObjectName(QLatin1String(paneName));
        pane->setFont(font_);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        const int margins = 2 * pane->frameWidth() + 4;
        pane->setFixedWidth(metrics.horizontalAdvance(UiContext::builtIn(templateText)) + margins);
        bar->addWidget(pane);
        return pane;
    };
    // The pane templates' built-in texts size the panes and fill them before the first refresh.
    left = makePane(text::id::PaneNameTemplate, leftName);
    right = makePane(text::id::PaneValueTemplate, rightName);
    return bar;
}

void StatusBars::create(QWidget* parent)
{
    lower_ =
        makeBar(parent, "lowerStatusBar", "filePane", "parameterSetPane", lowerFile_, lowerParameterSet_);
    upper_ = makeBar(parent, "upperStatusBar", "projectPane", "setpointPane", upperName_, upperSetpoint_);
    // The notice shares the upper bar and takes the space left over by the fixed panes; it stays
    // hidden until showWaiting has something to say.
    waiting_ = new QLabel(upper_);
    waiting_->setObjectName(QStringLiteral("waitingPane"));
    waiting_->setFont(font_);
    waiting_->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    upper_->addWidget(waiting_, 1);
    waiting_->hide();
}

void StatusBars::showWaiting()
{
    const session::StatusSnapshot status = context_.session().status();
    const std::int64_t now = clock_();
    // Every byte from the valve moves the ring's write index: a still index is a silent valve.
    const int ring = status.ringWriteIndex;
    // With no request pending the valve has no reason to send, so the silence is counted from now.
    // A new request thus starts with a fresh period instead of inheriting the idle time before it.
    if (ring != lastRingIndex_ || status.requests == 0) {
        lastRingIndex_ = ring;
        lastHeardMs_ = now;
    }
    const std::int64_t silent = now - lastHeardMs_;
    // Tested only after the times are updated, so the measurement is right even if refreshes come
    // before create.
    if (waiting_ == nullptr) return;
    if (silent < kSilentMs) {
        waiting_->hide();
        return;
    }
    // Whole seconds, rounded down: 999 ms of silence shows nothing, 1000 ms shows 1 and 2500 ms
    // shows 2.
    waiting_->setText(context_.text(text::id::WaitingForValve)
                          .replace(QStringLiteral("%1"), QString::fromStdString(status.device))
                          .replace(QStringLiteral("%2"), QString::number(silent / 1000)));
    waiting_->show();
}

void StatusBars::statusRefresh()
{
    Workspace& ws = context_.workspace();
    snapshot_.projectName = ws.projectInfo.text(blocks::ProjectInfo::Text::ProjectName);
    snapshot_.fileName = ws.projectInfo.text(blocks::ProjectInfo::Text::FileName);

    // While the engine works on the valve's set the panes keep what they showed.
    if (const auto valve = session::valveSetState(context_.session(), ws)) {
        snapshot_.setpointRangeState = valve->setpointRange;
        snapshot_.parameterSetState = valve->parameterSet;
    }

    showWaiting();
    // Before create there are no panes to write, but the snapshot and the silence times are
    // already up to date.
    if (upperName_ == nullptr) {
        return;
    }
    // Each text is fetched in the order the panes are written, label before value.
    const auto stateText = [this](std::int32_t state, unsigned first) {
        // State 1 takes the caller's text, 2 the shared custom text, and any other value,
        // including the initial 0, the unknown text.
        return context_.text(state == 1 ? first : state == 2 ? text::id::Custom : text::id::UnknownState);
    };
    upperName_->setText(context_.text(text::id::ProjectLabel) +
                        QString::fromStdString(snapshot_.projectName));
    lowerFile_->setText(context_.text(text::id::FileLabel) + QString::fromStdString(snapshot_.fileName));
    // Held in a variable because the operands of + may be evaluated in either order, which would
    // leave the order of the two fetches open.
    QString label = context_.text(text::id::SetpointLabel);
    upperSetpoint_->setText(label + stateText(snapshot_.setpointRangeState, text::id::NormalSetpoint));
    label = context_.text(text::id::ParameterSetLabel);
    lowerParameterSet_->setText(label + stateText(snapshot_.parameterSetState, text::id::Factory));
}

QString StatusBars::paneText(Pane pane) const
{
    const QLabel* label = nullptr;
    switch (pane) {
        case UpperName:
            label = upperName_;
            break;
        case UpperSetpoint:
            label = upperSetpoint_;
            break;
        case LowerFile:
            label = lowerFile_;
            break;
        case LowerParameterSet:
            label = lowerParameterSet_;
            break;
        case Waiting:
            // isHidden tells whether the label itself was hidden, so the answer does not depend on
            // the main window being on screen.
            return waiting_ != nullptr && !waiting_->isHidden() ? waiting_->text() : QString();
    }
    return label != nullptr ? label->text() : QString();
}

}  // namespace pl::ui
