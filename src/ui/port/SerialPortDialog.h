#pragma once
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "session/LinkSelection.h"
#include "shell/DialogBase.h"

class QComboBox;
class QRadioButton;
class QTimer;

namespace pl::ui {

// A serial device the system reports, as offered for a slot.
using DetectedPort = session::LinkSelection::Detected;

// Chooses the port slot COM1..COM8 and the device each slot stands for. A detected device is
// offered by its stable name where it has one; a slot whose device is not there keeps it,
// marked as missing, until the user picks another. Works on a private
// copy; OK copies it back and, when anything changed, the link settings are rewritten.
class SerialPortDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 104;
    static constexpr int kSlots = 8;
    static constexpr int kEnableIntervalMs = 5000;
    using Devices = std::array<std::string, kSlots>;
    using PortLister = std::function<std::vector<DetectedPort>()>;

    // devices: the device path of each slot as the link settings hold it.
    // lister: the ports to offer; the default asks the system.
    SerialPortDialog(UiContext& ui, const Devices& devices, PortLister lister = {},
                     QWidget* parent = nullptr);

    // The devices the system reports, with their stable names.
    static std::vector<DetectedPort> systemPorts();
    // How a device is shown: the path given, then what the system says about it.
    static QString label(const std::string& path, const DetectedPort* port);

    // Runs the dialog. On OK with a change (against the link or the file): the link takes the
    // choice, its rate is forgotten (so the next request finds it again) and the link settings
    // are written to the directory. Returns whether the dialog ended with OK.
    static bool run(UiContext& ui, const std::string& directory, QWidget* parent, PortLister lister = {});

    // The device of each slot as the dialog leaves it.
    const Devices& devices() const { return devices_; }

public slots:
    // Port choice open only while no request is pending.
    void applyEnableRule();
    void accept() override;
    void reject() override;

private:
    int chosenPort() const;
    Devices chosenDevices() const;

    UiContext& ui_;
    Devices devices_;
    int port_ = 0;
    std::array<QRadioButton*, kSlots> portRadios_{};
    std::array<QComboBox*, kSlots> deviceBoxes_{};
    QTimer* enableTimer_ = nullptr;
};

}  // namespace pl::ui
