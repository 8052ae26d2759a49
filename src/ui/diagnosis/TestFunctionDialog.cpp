#include "diagnosis/TestFunctionDialog.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "Workspace.h"
#include "diagnosis/SpinArrows.h"
#include "engine/EngineListener.h"
#include "values/EditText.h"

namespace pl::ui {

namespace {

enum : unsigned {
    kOff = 36,
    kCancel = 39,
    kNotRead = 134,
    kWrite = 143,
    kRead = 144,
    kTitle = 171,
    kRamp = 173,
    kStep = 174,
    kMultistep = 175,
    kTimeLabel = 176,
};

constexpr unsigned kModeTexts[TestFunctionDialog::kModeCount] = {kOff, kRamp, kStep, kMultistep};
constexpr const char* kModeNames[TestFunctionDialog::kModeCount] = {"modeOff", "modeRamp", "modeStep",
                                                                    "modeMultistep"};
constexpr double kMaxSeconds = 20.0;
constexpr int kSpinPositions = 200;  // tenths of a second
constexpr float kDefaultSeconds = 1.0f;

QString shown(float value)
{
    return QString::asprintf("%1.1f", double{value});
}

int validMode(int mode)
{
    return mode >= 0 && mode < TestFunctionDialog::kModeCount ? mode : 0;
}

}  // namespace

const QColor& TestFunctionDialog::plainColour()
{
    static const QColor grey(210, 210, 210);
    return grey;
}

const QColor& TestFunctionDialog::differsColour()
{
    static const QColor red(255, 0, 0);
    return red;
}

TestFunctionDialog::TestFunctionDialog(UiContext& ui, QWidget* parent) : DialogBase(kResourceId, ui, parent)
{
    setObjectName("testFunctionDialog");
    translateTitle(kTitle);

    auto* group = new QGroupBox(text(kTitle), this);
    group->setObjectName("testFunctionGroup");
    auto* groupLayout = new QVBoxLayout(group);
    for (int m = 0; m < kModeCount; ++m) {
        modes_[m] = new QRadioButton(text(kModeTexts[m]), group);
        modes_[m]->setObjectName(kModeNames[m]);
        groupLayout->addWidget(modes_[m]);
    }

    auto* timeLabel = new QLabel(text(kTimeLabel), this);
    timeLabel->setObjectName("timeLabel");
    time_ = new QLineEdit(this);
    time_->setObjectName("testTime");
    time_->setAlignment(Qt::AlignRight);
    time_->setMaximumWidth(QFontMetrics(time_->font()).horizontalAdvance(QStringLiteral("0000.00")) + 16);
    time_->installEventFilter(this);
    spin_ = new SpinArrows(this);
    spin_->setObjectName("testTimeSpin");
    spin_->setRange(0, kSpinPositions);
    spin_->setFixedHeight(time_->sizeHint().height());
    connect(spin_, &SpinArrows::stepped, this, &TestFunctionDialog::stepSpin);
    connect(time_, &QLineEdit::returnPressed, this, &TestFunctionDialog::readTime);

    echo_ = new QLineEdit(this);
    echo_->setObjectName("modeEcho");
    echo_->setReadOnly(true);
    echo_->setFocusPolicy(Qt::ClickFocus);
    echo_->setAlignment(Qt::AlignCenter);

    const auto button = [this](const char* name, unsigned caption) {
        auto* b = new QPushButton(text(caption), this);
        b->setObjectName(name);
        // Enter in the time box must not write to the valve.
        b->setAutoDefault(false);
        return b;
    };
    write_ = button("write", kWrite);
    read_ = button("read", kRead);
    cancel_ = button("cancel", kCancel);
    connect(write_, &QPushButton::clicked, this, &TestFunctionDialog::writeTestFunction);
    connect(read_, &QPushButton::clicked, this, &TestFunctionDialog::readTestFunction);
    connect(cancel_, &QPushButton::clicked, this, &TestFunctionDialog::reject);

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(0);
    timeRow->addWidget(time_);
    timeRow->addWidget(spin_);
    timeRow->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(timeLabel);
    right->addLayout(timeRow);
    right->addStretch(1);
    auto* transfer = new QGridLayout;
    transfer->addWidget(write_, 0, 0);
    transfer->addWidget(read_, 1, 0);
    transfer->addWidget(echo_, 1, 1);
    right->addLayout(transfer);

    auto* top = new QHBoxLayout;
    top->addWidget(group);
    top->addSpacing(12);
    top->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);

    enablingTimer_ = new QTimer(this);
    enablingTimer_->setObjectName("enablingTimer");
    enablingTimer_->setInterval(kEnablingMs);
    connect(enablingTimer_, &QTimer::timeout, this, &TestFunctionDialog::applyEnabling);
    enablingTimer_->start();

    engine::EngineState& e = context().workspace().engine;
    if (e.TestFunctionValue.load() == 0.0f) e.TestFunctionValue.store(kDefaultSeconds);
    refresh();
    applyEnabling();
}

void TestFunctionDialog::showTime()
{
    const float value = context().workspace().engine.TestFunctionValue.load();
    time_->setText(shown(value));
    // A hair above the value, so a tenth stored as 0.6999... still counts as 7 steps.
    spin_->setPosition(static_cast<int>(std::trunc(double{value} * 10.0 + 1e-4)));
}

void TestFunctionDialog::setRadioColour(int mode, const QColor& colour)
{
    colours_[mode] = colour;
    modes_[mode]->setStyleSheet(QStringLiteral("QRadioButton { background-color: %1; }").arg(colour.name()));
}

QColor TestFunctionDialog::radioColour(int mode) const
{
    return colours_[validMode(mode)];
}

void TestFunctionDialog::refresh()
{
    const engine::EngineState& e = context().workspace().engine;
    showTime();
    const int mode = validMode(e.TestFunctionMode.load());
    for (int m = 0; m < kModeCount; ++m) {
        modes_[m]->setChecked(m == mode);
        setRadioColour(m, plainColour());
    }
    if (e.TestFunctionEchoValid.load() != 0) {
        const int echo = validMode(e.TestFunctionModeEcho.load());
        echo_->setText(text(kModeTexts[echo]));
        if (echo != e.TestFunctionMode.load()) setRadioColour(echo, differsColour());
    } else {
        echo_->setText(text(kNotRead));
    }
}

void TestFunctionDialog::applyEnabling()
{
    const bool idle = context().workspace().control.idle();
    spin_->setEnabled(idle);
    time_->setEnabled(idle);
    write_->setEnabled(idle);
    read_->setEnabled(idle);
    for (QRadioButton* r : modes_) r->setEnabled(idle);
}

void TestFunctionDialog::readTime()
{
    engine::EngineState& e = context().workspace().engine;
    e.TestFunctionValue.store(values::decimalFromEditText(time_->text().toStdString(), 0.0, kMaxSeconds));
    showTime();
    time_->setCursorPosition(static_cast<int>(time_->text().size()));
}

void TestFunctionDialog::collect()
{
    readTime();
    int mode = 0;
    for (int m = 0; m < kModeCount; ++m) {
        if (modes_[m]->isChecked()) mode = m;
    }
    context().workspace().engine.TestFunctionMode.store(mode);
}

void TestFunctionDialog::stepSpin(int position)
{
    context().workspace().engine.TestFunctionValue.store(static_cast<float>(position * 0.1));
    time_->setText(shown(context().workspace().engine.TestFunctionValue.load()));
    time_->setFocus(Qt::OtherFocusReason);
    time_->setCursorPosition(static_cast<int>(time_->text().size()));
}

void TestFunctionDialog::writeTestFunction()
{
    collect();
    engine::EngineControl& control = context().workspace().control;
    if (control.idle()) control.request(engine::ReqWriteTestFunction);
    applyEnabling();
}

void TestFunctionDialog::readTestFunction()
{
    collect();
    engine::EngineControl& control = context().workspace().control;
    if (control.idle()) control.request(engine::ReqReadTestFunction);
    applyEnabling();
}

void TestFunctionDialog::reject()
{
    // What is shown stays in effect for the next opening.
    collect();
    DialogBase::reject();
}

void TestFunctionDialog::engineNotification(int code, std::intptr_t)
{
    if (code == engine::NotifyTestFunctionRead || code == engine::NotifyTestFunctionWritten) refresh();
    applyEnabling();
}

bool TestFunctionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == time_ && event->type() == QEvent::FocusOut && time_->isEnabled()) readTime();
    return DialogBase::eventFilter(watched, event);
}

}  // namespace pl::ui
