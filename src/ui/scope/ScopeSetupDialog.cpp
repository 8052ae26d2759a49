/*
 * Edits the scope set-up through a working copy, copy_, which replaces the workspace's block only
 * on accept. The constructor builds the controls and fillControls loads them, takes the copy and
 * connects the spin buttons. Mode, trigger channel, sample rate and spin steps reach the copy at
 * once, while typed text reaches it when an edit loses the focus. Both accept and reject first
 * call collect, which reads the controls again, and then compare the copy with the block. A timer
 * repeats applyEnabling, so the controls follow the session and the controller structure while the
 * dialog is open.
 */
#include "scope/ScopeSetupDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <string>

#include "Workspace.h"
#include "blocks/ScopeSignalNames.h"
#include "session/ValveSession.h"
#include "shell/MessageService.h"
#include "text/TextIds.h"
#include "text/Texts.h"
#include "widgets/SpinButton.h"

namespace pl::ui {

namespace {

using blocks::ScopeSetup;
using List = blocks::ScopeSignalNames::List;

constexpr int kCascadedControl = 6;  // controller structure that has a slave controller
constexpr int kTypedLength = 13;     // characters of an edit that count

// The position in this table is the stored SampleRateIndex, so the order matters, and the upper
// limit 5 used for that index must follow the table's length.
const char* const kSampleRates[] = {"4", "10", "20", "40", "100", "200"};

// A whole number as an integer edit reads it: cut at the first character that is neither a
// digit nor "-", a leading sign, digits up to the first other character; nothing is 0.
int integerFromText(const QString& typed, int lower, int upper)
{
    const std::string text = typed.left(kTypedLength).toStdString();
    // With nothing to cut, find_first_not_of gives npos and substr keeps the whole text.
    const std::string kept = text.substr(0, text.find_first_not_of("0123456789-"));
    std::size_t i = 0;
    const bool negative = !kept.empty() && kept[0] == '-';
    if (negative) ++i;
    long long value = 0;
    // A "-" further in passes the cut above but ends the number here: "12-5" reads as 12. Thirteen
    // characters at most cannot overflow a long long.
    for (; i < kept.size() && kept[i] >= '0' && kept[i] <= '9'; ++i) value = value * 10 + (kept[i] - '0');
    if (negative) value = -value;
    // Clamped before narrowing to int. With the range -100 to 100, "-250" gives -100; an empty
    // edit gives 0, which a lower limit of 4 raises to 4.
    return static_cast<int>(std::clamp<long long>(value, lower, upper));
}

// A decimal as a decimal edit reads it: a "-" survives in front only when the range goes
// below 0, the rest is cut at the first character that is neither a digit nor "."; nothing
// readable is 0.
float decimalFromText(const QString& typed, double lower, double upper)
{
    const std::string text = typed.left(kTypedLength).toStdString();
    std::size_t keep = 0;
    for (; keep < text.size(); ++keep) {
        const char c = text[keep];
        const bool sign = keep == 0 && c == '-' && lower < 0.0;
        if (!sign && c != '.' && (c < '0' || c > '9')) break;
    }
    double value = 0.0;
    // from_chars leaves value alone when it finds no number, hence the 0 set before. It stops at a
    // second point, so "1.2.3" gives 1.2, and since the comma was cut off above, "12,5" gives 12.
    std::from_chars(text.data(), text.data() + keep, value);
    const auto stored = static_cast<float>(value);
    if (stored < lower) return static_cast<float>(lower);
    if (stored > upper) return static_cast<float>(upper);
    return stored;
}

QString integerText(int value)
{
    return QString::number(value);
}

QString decimalText(double value)
{
    // One digit after the point, the separator decimalFromText expects: 12 is shown as "12.0".
    return QString::asprintf("%1.1f", value);
}

int listIndex(const QComboBox* box, int upper)
{
    // A box without a selection reports -1, which becomes entry 0.
    return std::clamp(std::max(box->currentIndex(), 0), 0, upper);
}

}  // namespace

ScopeSetupDialog::ScopeSetupDialog(UiContext& ui, QWidget* owner) : DialogBase(kResourceId, ui, owner)
{
    setObjectName(QStringLiteral("scopeSetupDialog"));
    setWindowTitle(caption(text::id::ScopeSetup));

    // Mode, time and setpoints.
    auto* modeGroup = new QGroupBox(caption(text::id::AcquisitionMode), this);
    stepMode_ = new QRadioButton(caption(text::id::StepMode), modeGroup);
    stepMode_->setObjectName(QStringLiteral("modeStep"));
    rampMode_ = new QRadioButton(caption(text::id::RampMode), modeGroup);
    rampMode_->setObjectName(QStringLiteral("modeRamp"));
    triggerMode_ = new QRadioButton(caption(text::id::TriggerMode), modeGroup);
    triggerMode_->setObjectName(QStringLiteral("modeTrigger"));
    auto* modes = new QButtonGroup(this);
    // The button ids are the mode constants themselves, so the click handler can store the id
    // unchanged.
    modes->addButton(stepMode_, ScopeSetup::StepMode);
    modes->addButton(rampMode_, ScopeSetup::RampMode);
    modes->addButton(triggerMode_, ScopeSetup::TriggerMode);
    // idClicked comes from the user's clicks and not from setChecked, so loading the buttons in
    // fillControls does not run this.
    connect(modes, &QButtonGroup::idClicked, this, [this](int id) {
        copy_.AcquisitionMode = id;
        applyEnabling();
    });
    acquisitionTime_ = makeSpinEdit("acquisitionTime", 3, 4, 20);
    // "100.0" is five characters: the setpoint edits take them all.
    setpointBegin_ = makeSpinEdit("setpointBegin", 5, 0, 200);
    // The spin buttons of the setpoints count in halves: 0 to 200 stands for 0.0 to 100.0.
    setpointEnd_ = makeSpinEdit("setpointEnd", 5, 0, 200);
    // This one counts in tenths: 0 to 200 stands for 0.0 to 20.0.
    rampTime_ = makeSpinEdit("rampTime", 4, 0, 200);
    acquisitionTimeEcho_ = makeEcho("acquisitionTimeEcho");
    setpointBeginEcho_ = makeEcho("setpointBeginEcho");
    setpointEndEcho_ = makeEcho("setpointEndEcho");

    auto* modeLayout = new QGridLayout(modeGroup);
    modeLayout->addWidget(stepMode_, 0, 0);
    modeLayout->addWidget(rampMode_, 0, 1);
    modeLayout->addWidget(triggerMode_, 0, 2);
    auto addRow = [](QGridLayout* grid, int row, const QString& label, const SpinEdit& pair,
                     QLineEdit* echo) {
        grid->addWidget(new QLabel(label), row, 0);
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(pair.edit);
        box->addWidget(pair.spin);
        grid->addLayout(box, row, 1);
        if (echo != nullptr) grid->addWidget(echo, row, 2);
    };
    addRow(modeLayout, 1, caption(text::id::AcquisitionTime), acquisitionTime_, acquisitionTimeEcho_);
    addRow(modeLayout, 2, caption(text::id::SetpointBegin), setpointBegin_, setpointBeginEcho_);
    addRow(modeLayout, 3, caption(text::id::SetpointEnd), setpointEnd_, setpointEndEcho_);
    addRow(modeLayout, 4, caption(text::id::RampTime), rampTime_, nullptr);

    // Trigger.
    auto* triggerGroup = new QGroupBox(caption(text::id::Trigger), this);
    triggerChannel_ = makeCombo("triggerChannel");
    sampleRate_ = makeCombo("sampleRate");
    triggerValue_ = makeSpinEdit("triggerValue", 4, -100, 100);
    rising_ = new QRadioButton(caption(text::id::Rising), triggerGroup);
    rising_->setObjectName(QStringLiteral("slopeRising"));
    falling_ = new QRadioButton(caption(text::id::Falling), triggerGroup);
    falling_->setObjectName(QStringLiteral("slopeFalling"));
    auto* slopes = new QButtonGroup(this);
    slopes->addButton(rising_);
    slopes->addButton(falling_);
    // The choice of channel decides whether the trigger value and the slope can be edited, so the
    // enabling is worked out again at once. The clamp turns the -1 of an empty selection into 0.
    connect(triggerChannel_, &QComboBox::currentIndexChanged, this, [this](int index) {
        copy_.TriggerChannel = std::clamp(index, 0, 8);
        applyEnabling();
    });
    connect(sampleRate_, &QComboBox::currentIndexChanged, this,
            [this](int index) { copy_.SampleRateIndex = std::clamp(index, 0, 5); });
    auto* triggerLayout = new QGridLayout(triggerGroup);
    triggerLayout->addWidget(new QLabel(caption(text::id::TriggerChannel)), 0, 0);
    triggerLayout->addWidget(triggerChannel_, 0, 1);
    triggerLayout->addWidget(new QLabel(caption(text::id::TriggerSlope)), 1, 0);
    auto* slopeBox = new QHBoxLayout;
    slopeBox->addWidget(rising_);
    slopeBox->addWidget(falling_);
    triggerLayout->addLayout(slopeBox, 1, 1);
    addRow(triggerLayout, 2, caption(text::id::TriggerValue), triggerValue_, nullptr);
    triggerLayout->addWidget(new QLabel(caption(text::id::SampleRate)), 3, 0);
    triggerLayout->addWidget(sampleRate_, 3, 1);

    // Channels.
    auto* channelGroup = new QGroupBox(this);
    auto* channelLayout = new QGridLayout(channelGroup);
    // Measured on a long signal name, so that the echo fields have room for text of that length.
    const int nameWidth = fontMetrics().horizontalAdvance(QStringLiteral("Control Deviation(S)")) + 16;
    for (int i = 0; i < 4; ++i) {
        // The temporary byte array lives until the end of the statement, which is enough because
        // makeCombo turns the name into a QString of its own.
        analog_[i] = makeCombo(QStringLiteral("analogChannel%1").arg(i + 1).toLatin1().constData());
        analogEcho_[i] = makeEcho(QStringLiteral("analogChannel%1Echo").arg(i + 1).toLatin1().constData());
        analogEcho_[i]->setMinimumWidth(nameWidth);
        binary_[i] = makeCombo(QStringLiteral("binaryChannel%1").arg(i + 1).toLatin1().constData());
        // Relies on the four analog captions having consecutive text numbers, as the binary ones
        // must below.
        channelLayout->addWidget(new QLabel(caption(text::id::AnalogChannel1 + static_cast<unsigned>(i))), i,
                                 0);
        channelLayout->addWidget(analog_[i], i, 1);
        channelLayout->addWidget(analogEcho_[i], i, 2);
        channelLayout->addWidget(new QLabel(caption(text::id::BinaryChannel1 + static_cast<unsigned>(i))),
                                 4 + i, 0);
        channelLayout->addWidget(binary_[i], 4 + i, 1);
    }

    // Master or slave.
    auto* masterGroup = new QGroupBox(caption(text::id::MasterSlave), this);
    master_ = new QRadioButton(caption(text::id::Master), masterGroup);
    master_->setObjectName(QStringLiteral("master"));
    slave_ = new QRadioButton(caption(text::id::Slave), masterGroup);
    slave_->setObjectName(QStringLiteral("slave"));
    auto* masterLayout = new QHBoxLayout(masterGroup);
    masterLayout->addWidget(master_);
    masterLayout->addWidget(slave_);

    auto* buttons = new QDialogButtonBox(this);
    const text::Texts& texts = ui.texts();
    // The translation is used where there is one, otherwise the built-in text.
    QPushButton* ok = buttons->addButton(
        QString::fromStdString(texts.translation(text::id::OK).value_or(text::Texts::builtIn(text::id::OK))),
        QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(
        QString::fromStdString(
            texts.translation(text::id::Cancel).value_or(text::Texts::builtIn(text::id::Cancel))),
        QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ScopeSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ScopeSetupDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(modeGroup);
    left->addWidget(triggerGroup);
    left->addWidget(masterGroup);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(channelGroup, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    // Has to follow the creation of the controls: it fills them and ends with applyEnabling, which
    // touches nearly all of them.
    fillControls();

    // Started only after fillControls, so a tick finds copy_ loaded. Nothing here notifies the
    // dialog when the session becomes busy or idle; the repeated tick picks that up.
    enablingTimer_ = new QTimer(this);
    enablingTimer_->setObjectName(QStringLiteral("enablingTimer"));
    enablingTimer_->setInterval(kEnablingMs);
    connect(enablingTimer_, &QTimer::timeout, this, &ScopeSetupDialog::applyEnabling);
    enablingTimer_->start();
}

QString ScopeSetupDialog::caption(unsigned n) const
{
    // Without a language library the dialog keeps its own texts, the built-in ones.
    return context().texts().libraryLoaded() ? text(n) : UiContext::builtIn(n);
}

// The limits are spin positions, not the unit shown in the edit: a setpoint passes 200 for 100.0.
// They do not restrict typing; the read functions clamp typed values with limits of their own,
// which must be kept in step with these.
ScopeSetupDialog::SpinEdit ScopeSetupDialog::makeSpinEdit(const char* name, int maxLength, int lower,
                                                          int upper)
{
    SpinEdit pair;
    pair.edit = new QLineEdit(this);
    pair.edit->setObjectName(QString::fromLatin1(name));
    pair.edit->setMaxLength(maxLength);
    pair.edit->setFixedWidth(pair.edit->fontMetrics().horizontalAdvance(QStringLiteral("-100.00")) + 12);
    // Sends the edit's events through eventFilter, which reads the text on focus loss and handles
    // the arrow keys.
    pair.edit->installEventFilter(this);
    pair.spin = new SpinButton(this);
    connect(pair.spin, &SpinButton::stepped, pair.spin, &SpinButton::step);
    pair.spin->setObjectName(QString::fromLatin1(name) + QStringLiteral("Spin"));
    pair.spin->setRange(lower, upper);
    return pair;
}

QComboBox* ScopeSetupDialog::makeCombo(const char* name)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// An echo field only displays: showEchoes writes its text, and applyEnabling leaves it disabled.
QLineEdit* ScopeSetupDialog::makeEcho(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setEnabled(false);
    return edit;
}

// The order matters. The block is brought into its permitted form first, then copied to copy_, and
// only then are the spin buttons connected, so that setting their first positions neither writes
// to the copy nor moves the focus.
void ScopeSetupDialog::fillControls()
{
    Workspace& ws = context().workspace();
    ScopeSetup& block = ws.scopeSetup;
    auto fill = [this](QComboBox* box, List list) {
        for (int number : context().workspace().scopeSignalNames.textNumbers(list)) {
            box->addItem(text(static_cast<unsigned>(number)));
        }
    };
    const List lists[4] = {List::AnalogChannel1, List::AnalogChannel2, List::AnalogChannel3,
                           List::AnalogChannel4};
    const std::int32_t analogSignals[4] = {block.AnalogChannel1Signal, block.AnalogChannel2Signal,
                                           block.AnalogChannel3Signal, block.AnalogChannel4Signal};
    for (int i = 0; i < 4; ++i) {
        fill(analog_[i], lists[i]);
        // The stored signal is the position in the list, not a text number.
        analog_[i]->setCurrentIndex(analogSignals[i]);
    }
    // Done on the block itself before the copy is taken. As collect does the same to the copy, the
    // fixed channels do not make an untouched dialog look changed.
    blocks::forceFixedBinaryChannels(block);
    const std::int32_t binarySignals[4] = {block.BinaryChannel1Signal, block.BinaryChannel2Signal,
                                           block.BinaryChannel3Signal, block.BinaryChannel4Signal};
    for (int i = 0; i < 4; ++i) {
        fill(binary_[i], List::Binary);
        binary_[i]->setCurrentIndex(binarySignals[i]);
    }

    {
        // The handler is already connected, and the first item added would select itself and run
        // it while copy_ is not loaded yet.
        const QSignalBlocker quiet(triggerChannel_);
        // Roll mode is entry 0 and the eight channels follow as 1 to 8, so the list index is the
        // TriggerChannel value.
        triggerChannel_->addItem(text(text::id::RollMode));
        for (unsigned n = text::id::AnalogChannel1; n < text::id::AnalogChannel1 + 8; ++n)
            triggerChannel_->addItem(text(n));
        triggerChannel_->setCurrentIndex(block.TriggerChannel);
    }
    rising_->setChecked(block.TriggerSlope == 0);
    falling_->setChecked(block.TriggerSlope == 1);
    master_->setChecked(block.MasterSlave == 0);
    slave_->setChecked(block.MasterSlave == 1);

    triggerValue_.edit->setText(integerText(block.TriggerValue));
    triggerValue_.spin->setPosition(block.TriggerValue);

    {
        // Blocked for the same reason: the handler would write the index to copy_ before its time.
        const QSignalBlocker quiet(sampleRate_);
        for (const char* rate : kSampleRates) sampleRate_->addItem(QString::fromLatin1(rate));
        sampleRate_->setCurrentIndex(block.SampleRateIndex);
    }
    stepMode_->setChecked(block.AcquisitionMode == ScopeSetup::StepMode);
    rampMode_->setChecked(block.AcquisitionMode == ScopeSetup::RampMode);
    triggerMode_->setChecked(block.AcquisitionMode == ScopeSetup::TriggerMode);

    // Also corrected in the block rather than in the copy alone, so that the correction does not
    // count as a change made by the user.
    block.AcquisitionTime = std::clamp(block.AcquisitionTime, 4, 20);
    acquisitionTime_.edit->setText(integerText(block.AcquisitionTime));
    acquisitionTime_.spin->setPosition(block.AcquisitionTime);
    setpointBegin_.edit->setText(decimalText(block.SetpointBegin));
    // A setpoint of 62.5 is position 125. Values between two steps are cut down: 33.3 gives 66,
    // and one step up from there leads to 67, that is 33.5.
    setpointBegin_.spin->setPosition(static_cast<int>(block.SetpointBegin * 2.0f));
    setpointEnd_.edit->setText(decimalText(block.SetpointEnd));
    setpointEnd_.spin->setPosition(static_cast<int>(block.SetpointEnd * 2.0f));
    rampTime_.edit->setText(decimalText(block.RampTime));
    rampTime_.spin->setPosition(static_cast<int>(block.RampTime * 10.0f));

    showEchoes();
    // From here on the controls work on the copy; the block stays as it is until accept.
    copy_ = block;

    // Spin steps go into the copy and the edit, and the edit takes the focus.
    auto onSpin = [this](SpinEdit& pair, auto store) {
        connect(pair.spin, &SpinButton::positionChanged, this, [this, &pair, store](int position) {
            pair.edit->setText(store(position));
            // Taking the focus also makes another edit that held it lose it, so text typed there
            // is read by eventFilter.
            pair.edit->setFocus(Qt::OtherFocusReason);
            pair.edit->end(false);
        });
    };
    onSpin(triggerValue_, [this](int p) {
        copy_.TriggerValue = p;
        return integerText(p);
    });
    onSpin(acquisitionTime_, [this](int p) {
        copy_.AcquisitionTime = p;
        return integerText(p);
    });
    onSpin(setpointBegin_, [this](int p) {
        // Undoes the doubling used when the position is set: 125 gives 62.5.
        copy_.SetpointBegin = static_cast<float>(p * 0.5);
        return decimalText(copy_.SetpointBegin);
    });
    onSpin(setpointEnd_, [this](int p) {
        copy_.SetpointEnd = static_cast<float>(p * 0.5);
        return decimalText(copy_.SetpointEnd);
    });
    onSpin(rampTime_, [this](int p) {
        // Position 25 gives 2.5.
        copy_.RampTime = static_cast<float>(p * 0.1);
        return decimalText(copy_.RampTime);
    });

    applyEnabling();
}

// Shows the echoed values held in the workspace's block, not those in copy_. A value whose valid
// flag is 0 appears as the "no value" text, so a stale number is not displayed.
void ScopeSetupDialog::showEchoes()
{
    const Workspace& ws = context().workspace();
    const ScopeSetup& block = ws.scopeSetup;
    const QString none = text(text::id::NoValue);
    acquisitionTimeEcho_->setText(block.AcquisitionTimeEchoValid != 0 ? integerText(block.AcquisitionTimeEcho)
                                                                      : none);
    setpointBeginEcho_->setText(block.SetpointBeginEchoValid != 0 ? decimalText(block.SetpointBeginEcho)
                                                                  : none);
    setpointEndEcho_->setText(block.SetpointEndEchoValid != 0 ? decimalText(block.SetpointEndEcho) : none);
    const List lists[4] = {List::AnalogChannel1, List::AnalogChannel2, List::AnalogChannel3,
                           List::AnalogChannel4};
    const std::int32_t echoes[4] = {block.AnalogChannel1Echo, block.AnalogChannel2Echo,
                                    block.AnalogChannel3Echo, block.AnalogChannel4Echo};
    for (int i = 0; i < 4; ++i) {
        QString shown = none;
        // One flag covers all four channels. An echo that has no entry in its signal list leaves
        // the field empty, which sets it apart from an echo that is not valid.
        if (block.ChannelEchoValid != 0) {
            const std::optional<int> number = ws.scopeSignalNames.textNumber(lists[i], echoes[i]);
            shown = number ? text(static_cast<unsigned>(*number)) : QString();
        }
        analogEcho_[i]->setText(shown);
    }
}

// Works out the enabled state of the controls from scratch, from the session, the controller
// structure and copy_. It is called by the handlers and on each timer tick, so it must stay cheap
// and give the same result when repeated.
void ScopeSetupDialog::applyEnabling()
{
    const Workspace& ws = context().workspace();
    // The first and fourth binary channels are fixed, so their boxes stay disabled even when the
    // session is idle.
    binary_[0]->setEnabled(false);
    binary_[3]->setEnabled(false);

    const bool cascaded = ws.parameterSet.CONTROLLER_STRUCTURE == kCascadedControl;
    master_->setEnabled(cascaded);
    slave_->setEnabled(cascaded);
    // Without a slave controller the choice falls back to master, and collect then stores
    // MasterSlave as 0.
    if (!cascaded) master_->setChecked(true);

    // While the session is busy, the controls that depend on idle below are locked.
    const bool idle = context().session().idle();
    for (QWidget* w :
         std::initializer_list<QWidget*>{analog_[0], analog_[1], analog_[2], analog_[3], binary_[1],
                                         binary_[2], stepMode_, rampMode_, triggerMode_}) {
        w->setEnabled(idle);
    }
    auto enablePair = [](const SpinEdit& pair, bool on) {
        pair.edit->setEnabled(on);
        pair.spin->setEnabled(on);
    };
    // Taken from the copy, not the block, so that a mode just clicked takes effect before it is
    // accepted.
    const std::int32_t mode = copy_.AcquisitionMode;
    const bool trigger = mode == ScopeSetup::TriggerMode;
    const bool ramp = mode == ScopeSetup::RampMode;
    const std::int32_t channel = copy_.TriggerChannel;
    enablePair(acquisitionTime_, idle);
    enablePair(setpointBegin_, idle && !trigger);
    enablePair(setpointEnd_, idle && !trigger);
    enablePair(rampTime_, idle && ramp);
    triggerChannel_->setEnabled(idle && trigger);
    sampleRate_->setEnabled(idle && trigger);
    // Channels 1 to 4 need both a level and a slope, 5 to 8 only a slope, and roll mode (0)
    // neither. With channel 6 the slope buttons are enabled and the value is not.
    enablePair(triggerValue_, idle && trigger && channel >= 1 && channel <= 4);
    const bool slopes = idle && trigger && channel >= 1 && channel <= 8;
    rising_->setEnabled(slopes);
    falling_->setEnabled(slopes);
}

// Like the other read functions, it parses the edit, stores the limited value in copy_, writes it
// back to the edit and moves the spin button there, so that the next step starts from the typed
// value. Typing 250 leaves 100 in all three.
void ScopeSetupDialog::readTriggerValue()
{
    copy_.TriggerValue = integerFromText(triggerValue_.edit->text(), -100, 100);
    triggerValue_.edit->setText(integerText(copy_.TriggerValue));
    triggerValue_.edit->end(false);
    triggerValue_.spin->setPosition(copy_.TriggerValue);
}

void ScopeSetupDialog::readAcquisitionTime()
{
    // An empty edit reads as 0 and so becomes 4, the shortest time allowed.
    copy_.AcquisitionTime = integerFromText(acquisitionTime_.edit->text(), 4, 20);
    acquisitionTime_.edit->setText(integerText(copy_.AcquisitionTime));
    acquisitionTime_.edit->end(false);
    acquisitionTime_.spin->setPosition(copy_.AcquisitionTime);
}

// Serves both setpoints; field is the member of copy_ that belongs to the pair, and edit is the
// pair's own edit.
void ScopeSetupDialog::readSetpoint(QLineEdit* edit, SpinEdit& pair, float& field)
{
    field = decimalFromText(edit->text(), 0.0, 100.0);
    // The edit gets back one decimal only. After typing 12.34 it shows 12.3, and the next read
    // takes 12.3 from it.
    edit->setText(decimalText(field));
    edit->end(false);
    pair.spin->setPosition(static_cast<int>(field * 2.0f));
}

void ScopeSetupDialog::readRampTime()
{
    // The upper limit of 20.0 matches spin position 200 at ten steps per unit.
    copy_.RampTime = decimalFromText(rampTime_.edit->text(), 0.0, 20.0);
    rampTime_.edit->setText(decimalText(copy_.RampTime));
    rampTime_.edit->end(false);
    rampTime_.spin->setPosition(static_cast<int>(copy_.RampTime * 10.0f));
}

// With none of the three buttons checked, the mode in the copy stays as it was.
void ScopeSetupDialog::readMode()
{
    if (stepMode_->isChecked()) copy_.AcquisitionMode = ScopeSetup::StepMode;
    if (rampMode_->isChecked()) copy_.AcquisitionMode = ScopeSetup::RampMode;
    if (triggerMode_->isChecked()) copy_.AcquisitionMode = ScopeSetup::TriggerMode;
}

// Receives the events of the edits that makeSpinEdit registered. A focus loss is read here and
// still passed on, because the edit has its own work to do with it.
bool ScopeSetupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == triggerValue_.edit) readTriggerValue();
        if (watched == acquisitionTime_.edit) readAcquisitionTime();
        if (watched == setpointBegin_.edit)
            readSetpoint(setpointBegin_.edit, setpointBegin_, copy_.SetpointBegin);
        if (watched == setpointEnd_.edit) readSetpoint(setpointEnd_.edit, setpointEnd_, copy_.SetpointEnd);
        if (watched == rampTime_.edit) readRampTime();
    } else if (event->type() == QEvent::KeyPress) {
        // The arrow keys in an edit step its spin button.
        const int key = static_cast<QKeyEvent*>(event)->key();
        for (SpinEdit* pair :
             {&triggerValue_, &acquisitionTime_, &setpointBegin_, &setpointEnd_, &rampTime_}) {
            if (watched == pair->edit && (key == Qt::Key_Up || key == Qt::Key_Down)) {
                // The new position comes back through the handler connected in fillControls, which
                // updates the copy and the text.
                pair->spin->step(key == Qt::Key_Up ? 1 : -1);
                // Consumed, so the edit does not handle the arrow key as well.
                return true;
            }
        }
    }
    return DialogBase::eventFilter(watched, event);
}

// Brings copy_ up to date with the controls. It also switches the workspace's signal names to the
// master or slave chosen here, a side effect outside the copy that reject has to undo.
void ScopeSetupDialog::collect()
{
    Workspace& ws = context().workspace();
    // The second argument is the highest index accepted for that list, and it differs between the
    // channels.
    copy_.AnalogChannel1Signal = listIndex(analog_[0], 1);
    copy_.AnalogChannel2Signal = listIndex(analog_[1], 3);
    copy_.AnalogChannel3Signal = listIndex(analog_[2], 3);
    copy_.AnalogChannel4Signal = listIndex(analog_[3], 4);
    // The boxes of binary channels 1 and 4 are not read; forceFixedBinaryChannels below sets those
    // two.
    copy_.BinaryChannel2Signal = listIndex(binary_[1], 8);
    copy_.BinaryChannel3Signal = listIndex(binary_[2], 8);
    copy_.TriggerChannel = listIndex(triggerChannel_, 8);
    copy_.SampleRateIndex = listIndex(sampleRate_, 5);
    blocks::forceFixedBinaryChannels(copy_);
    copy_.TriggerSlope = falling_->isChecked() ? 1 : 0;
    // Two separate tests, so that the old value stays if neither button is checked.
    if (master_->isChecked()) copy_.MasterSlave = 0;
    if (slave_->isChecked()) copy_.MasterSlave = 1;
    ws.scopeSignalNames.select(copy_.MasterSlave);
    // The edits are read once more because the dialog can be closed while one of them still has
    // the focus, for example with the Enter key, before a focus loss has stored its text.
    readTriggerValue();
    readMode();
    readSetpoint(setpointBegin_.edit, setpointBegin_, copy_.SetpointBegin);
    readSetpoint(setpointEnd_.edit, setpointEnd_, copy_.SetpointEnd);
    readRampTime();
    readAcquisitionTime();
}

// Compares the encoded bytes of both set-ups, so a difference counts when it shows in the encoded
// form. Both arrays start at zero, so bytes that encode might leave untouched compare equal.
bool ScopeSetupDialog::copyDiffers() const
{
    std::array<std::uint8_t, ScopeSetup::Size> mine{};
    std::array<std::uint8_t, ScopeSetup::Size> theirs{};
    blocks::encode(copy_, mine);
    blocks::encode(context().workspace().scopeSetup, theirs);
    return mine != theirs;
}

void ScopeSetupDialog::accept()
{
    collect();
    // Must come before the assignment below, after which the two would no longer differ.
    if (copyDiffers()) setModified();
    context().workspace().scopeSetup = copy_;
    DialogBase::accept();
}

void ScopeSetupDialog::reject()
{
    // Collected on cancel too, so that a value typed but not yet read also leads to the question.
    collect();
    Workspace& ws = context().workspace();
    if (copyDiffers()) {
        const MessageAnswer answer =
            context().messages().ask(this, text(text::id::ScopeSetup), text(text::id::DatasChangedYouReally),
                                     MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::Yes);
        // Any other answer leaves the dialog open with the entries kept.
        if (answer != MessageAnswer::Yes) return;
        // The block keeps its choice, and so do the channel names that follow it.
        ws.scopeSignalNames.select(ws.scopeSetup.MasterSlave);
    }
    DialogBase::reject();
}

}  // namespace pl::ui
