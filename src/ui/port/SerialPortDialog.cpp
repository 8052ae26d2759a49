#include "port/SerialPortDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "files/LinkSettings.h"
#include "session/ValveSession.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

constexpr int kDeviceColumns = 48;

}  // namespace

SerialPortDialog::SerialPortDialog(UiContext& ui, const Devices& devices, PortLister lister, QWidget* parent)
    : DialogBase(kResourceId, ui, parent), ui_(ui), devices_(devices)
{
    setObjectName("serialPortDialog");
    setWindowTitle(ui.text(text::id::SerialPort));
    const std::vector<DetectedPort> detected = lister ? lister() : systemPorts();

    auto* portGroup = new QGroupBox(ui.text(text::id::ComPort), this);
    portGroup->setObjectName("comPortGroup");
    auto* portGrid = new QGridLayout(portGroup);
    for (int i = 0; i < kSlots; ++i) {
        portRadios_[i] = new QRadioButton(QString("Com %1").arg(i + 1), portGroup);
        portRadios_[i]->setObjectName(QString("com%1").arg(i + 1));

        // The slot's own device first, then every other device the system reports.
        auto* box = new QComboBox(portGroup);
        box->setObjectName(QString("device%1").arg(i + 1));
        // Stable names are long: the box shows a part, the list and the tip show them whole.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(kDeviceColumns);
        const std::string& own = devices_[i];
        const DetectedPort* ownPort = session::LinkSelection::find(detected, own);
        box->addItem(label(own, ownPort), QString::fromStdString(own));
        // Kept, never swapped for another device: the user decides when it is gone for good.
        const bool ownMissing = ownPort == nullptr && !session::LinkSelection::present(own);
        for (const DetectedPort& p : detected) {
            if (&p == ownPort) continue;
            box->addItem(label(p.slotName(), &p), QString::fromStdString(p.slotName()));
        }
        for (int k = 0; k < box->count(); ++k) box->setItemData(k, box->itemText(k), Qt::ToolTipRole);
        box->setToolTip(box->itemText(0));
        // Beside the box, where a long name cannot hide it.
        auto* state = new QLabel(ownMissing ? ui.text(text::id::SerialPortMissing) : QString(), portGroup);
        state->setObjectName(QString("state%1").arg(i + 1));
        state->setMinimumWidth(state->fontMetrics().horizontalAdvance(ui.text(text::id::SerialPortMissing)));
        connect(box, &QComboBox::currentIndexChanged, box,
                [box, state, ownMissing, missing = ui.text(text::id::SerialPortMissing)](int k) {
                    box->setToolTip(box->itemText(k));
                    state->setText(k == 0 && ownMissing ? missing : QString());
                });
        deviceBoxes_[i] = box;
        portGrid->addWidget(portRadios_[i], i, 0);
        portGrid->addWidget(box, i, 1);
        portGrid->addWidget(state, i, 2);
    }

    // The rate is found by the link itself; it is shown, never chosen here.
    auto* baudGroup = new QGroupBox("Baudrate", this);
    baudGroup->setObjectName("baudGroup");
    auto* baud19200 = new QRadioButton("19200", baudGroup);
    baud19200->setObjectName("baud19200");
    auto* baud57600 = new QRadioButton("57600", baudGroup);
    baud57600->setObjectName("baud57600");
    auto* baudLayout = new QVBoxLayout(baudGroup);
    baudLayout->addWidget(baud19200);
    baudLayout->addWidget(baud57600);
    baudLayout->addStretch();
    baud19200->setEnabled(false);
    baud57600->setEnabled(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName("ok");
    ok->setText(ui.text(text::id::OK));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName("cancel");
    cancel->setText(ui.text(text::id::Cancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &SerialPortDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SerialPortDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(portGroup, 1);
    groups->addWidget(baudGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);

    enableTimer_ = new QTimer(this);
    enableTimer_->setObjectName("enableTimer");
    enableTimer_->setInterval(kEnableIntervalMs);
    connect(enableTimer_, &QTimer::timeout, this, &SerialPortDialog::applyEnableRule);
    enableTimer_->start();

    // The rate is what the engine found; it is shown, never chosen here.
    const session::LinkSelection& link = ui.session().link();
    port_ = link.slot();
    const int rate = link.rateIndex();
    baud19200->setChecked(rate == 2);
    baud57600->setChecked(rate == 3);
    if (port_ >= 0 && port_ < kSlots) portRadios_[port_]->setChecked(true);
    applyEnableRule();
}

std::vector<DetectedPort> SerialPortDialog::systemPorts()
{
    return session::LinkSelection::detect();
}

QString SerialPortDialog::label(const std::string& path, const DetectedPort* port)
{
    QString text = QString::fromStdString(path);
    if (port == nullptr) return text;
    QStringList about;
    // The node too when the path is the stable name: it is what other programs show.
    if (path != port->name) about << QString::fromStdString(port->name);
    if (!port->description.empty()) about << QString::fromStdString(port->description);
    if (const std::string usb = port->usbText(); !usb.empty()) about << QString::fromStdString(usb);
    if (!about.isEmpty()) text += " - " + about.join(", ");
    return text;
}

bool SerialPortDialog::run(UiContext& ui, const std::string& directory, QWidget* parent, PortLister lister)
{
    // The file tells which device each slot stands for; the slot in use is the link's.
    files::LinkSettings settings;
    settings.read(directory);
    SerialPortDialog dialog(ui, settings.portDevices, std::move(lister), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (dialog.modified()) {
        session::LinkSelection& link = ui.session().link();
        link.choose(dialog.port_, dialog.devices());
        settings.comPortIndex = dialog.port_;
        settings.portDevices = dialog.devices();
        settings.write(directory);
        link.noteWritten(directory);
    }
    return true;
}

void SerialPortDialog::applyEnableRule()
{
    const bool idle = ui_.session().idle();
    for (int i = 0; i < kSlots; ++i) {
        portRadios_[i]->setEnabled(idle);
        // Changing the device under a running transfer is the same hazard as changing the slot.
        deviceBoxes_[i]->setEnabled(idle);
    }
}

int SerialPortDialog::chosenPort() const
{
    for (int i = 0; i < kSlots; ++i) {
        if (portRadios_[i]->isChecked()) return i;
    }
    return port_;
}

SerialPortDialog::Devices SerialPortDialog::chosenDevices() const
{
    Devices d;
    for (int i = 0; i < kSlots; ++i) d[i] = deviceBoxes_[i]->currentData().toString().toStdString();
    return d;
}

void SerialPortDialog::accept()
{
    port_ = chosenPort();
    const Devices chosen = chosenDevices();
    // Compared with what the link uses as well as with the file: another program may have
    // rewritten the file since the link read it, and OK must then make the link follow.
    const session::LinkSelection& link = ui_.session().link();
    if (port_ != link.slot() || chosen != link.devices() || chosen != devices_) setModified();
    devices_ = chosen;
    enableTimer_->stop();
    QDialog::accept();
}

void SerialPortDialog::reject()
{
    port_ = chosenPort();
    if (port_ != ui_.session().link().slot() || chosenDevices() != devices_) {
        const MessageAnswer answer = ui_.messages().ask(
            this, ui_.text(text::id::SerialPort), ui_.text(text::id::DatasChangedYouReally),
            MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::No);
        if (answer != MessageAnswer::Yes) return;
    }
    enableTimer_->stop();
    QDialog::reject();
}

}  // namespace pl::ui
