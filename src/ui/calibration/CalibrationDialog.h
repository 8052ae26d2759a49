#pragma once
#include <QString>
#include <array>
#include <cstdint>

#include "blocks/CalibrationData.h"
#include "shell/DialogBase.h"
#include "values/RangeCheck.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace pl::ui {

// The three factory calibration dialogs, one implementation:
// - Calibration (109): the matrices with Read, Write and Copy, outside temperature, DAC offset
//   and span;
// - Calibration Matrix (129): the matrices only; Read, Write and Copy stay disabled;
// - Calibration settings (130): outside temperature, DAC offset and span, display factor and
//   decimal point.
// Each edits a private copy of the calibration block and copies it back whole on Read, Write
// and Close; modified() then says whether the block changed.
class CalibrationDialog : public DialogBase {
    Q_OBJECT
public:
    enum class Kind { Calibration, CalibrationMatrix, CalibrationSettings };

    static constexpr int kEnablingIntervalMs = 1000;
    static constexpr int kValues = static_cast<int>(blocks::CalibrationData::RowValues);
    static constexpr int kMatrices = static_cast<int>(blocks::CalibrationData::Matrices);
    static constexpr int kRanges = static_cast<int>(blocks::CalibrationData::TemperatureRanges);

    CalibrationDialog(Kind kind, UiContext& ui, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    static int resourceIdOf(Kind kind);
    const blocks::CalibrationData& workingCopy() const { return working_; }

    // The label of value `element` of a matrix row; matrices 4 and 5 have their own labels in
    // the Calibration dialog and the percent labels elsewhere.
    static QString valueLabel(Kind kind, int matrix, int range, int element);
    // Caption of a temperature range radio: "-20 °C ... -11 °C" .. "70 °C ... 79 °C".
    static QString rangeCaption(int range);

public slots:
    // Enabling of the controls from the request word and the copy; the timer re-applies it.
    void applyEnabling();

protected:
    void engineNotification(int code, std::intptr_t detail) override;
    // Escape and the window's close button end the dialog as its Close button does.
    void reject() override;

private:
    void buildMatrixControls();
    void buildSettingsControls();
    void buildButtons();
    void translateCaptions();
    QLineEdit* makeEdit(const char* name, int maxLength = 0);
    QLineEdit* makeEcho(const char* name);

    bool hasMatrices() const { return kind_ != Kind::CalibrationSettings; }
    bool hasSettings() const { return kind_ != Kind::CalibrationMatrix; }
    int dacMaximum() const;

    // Shows the whole copy.
    void refresh();
    void showSelection();
    void showRow();
    void showSettings();
    void showDecimalPointEcho();
    void showDifferences();
    void showValueDifferences();

    // Store steps: what a field's edit rule keeps when it loses the focus.
    void storeTarget(int element);
    void storeTargets();
    void readSelection();
    void selectMatrix();
    void storeTemperature();
    void storeDac();
    void storeDisplayFactor();
    void storeDecimalPoint();
    // All the inputs into the copy.
    void collect();
    // The copy into the block; Modified when it differed.
    void copyBack();

    // Read or Write: the copy goes back to the block, then the engine transfers the matrices.
    void transfer(std::uint32_t request);
    // Tells why a write sent nothing, naming the value as the dialog shows it, and shows it.
    void refuseWrite(values::OutOfRange bad);
    void copyEchoes();
    bool closeAllowed() const;
    // Shows the text that says what enables Write and Copy; 0 hides it.
    void showHint(unsigned textNumber);
    void closeDialog();

    Kind kind_;
    blocks::CalibrationData working_;
    QTimer* enablingTimer_ = nullptr;

    QButtonGroup* matrixGroup_ = nullptr;
    QButtonGroup* rangeGroup_ = nullptr;
    std::array<QRadioButton*, kMatrices> matrixButtons_{};
    std::array<QRadioButton*, kRanges> rangeButtons_{};
    std::array<QLineEdit*, kValues> targets_{};
    std::array<QLineEdit*, kValues> echoes_{};
    std::array<QLabel*, kValues> labels_{};
    QGroupBox* displayGroup_ = nullptr;       // 1116
    QGroupBox* matrixBox_ = nullptr;          // 1310
    QGroupBox* rangeBox_ = nullptr;           // 1311
    QGroupBox* valuesGroup_ = nullptr;        // 1137
    QGroupBox* progressGroup_ = nullptr;      // 1305
    QLabel* temperatureLabel_ = nullptr;      // 1306
    QLabel* outsideLabel_ = nullptr;          // 1352
    QLabel* valveLabel_ = nullptr;            // 1353
    QLabel* offsetLabel_ = nullptr;           // 1715
    QLabel* spanLabel_ = nullptr;             // 1716
    QLabel* displayFactorLabel_ = nullptr;    // 1743
    QGroupBox* decimalPointGroup_ = nullptr;  // 1744

    QLineEdit* outsideTarget_ = nullptr;      // 1136
    QLineEdit* outsideEcho_ = nullptr;        // 1138
    QLineEdit* valveEcho_ = nullptr;          // 1572, kept hidden
    QLineEdit* offsetTarget_ = nullptr;       // 1139
    QLineEdit* offsetEcho_ = nullptr;         // 1140
    QLineEdit* spanTarget_ = nullptr;         // 1141
    QLineEdit* spanEcho_ = nullptr;           // 1143
    QLineEdit* stateEcho_ = nullptr;          // 1625
    QLineEdit* displayFactor_ = nullptr;      // 1751
    QLineEdit* displayFactorEcho_ = nullptr;  // 1750
    QButtonGroup* decimalPointButtons_ = nullptr;
    std::array<QRadioButton*, 4> decimalPoint_{};  // 1746..1749

    QPushButton* read_ = nullptr;    // 1255
    QPushButton* write_ = nullptr;   // 1256
    QCheckBox* noBackup_ = nullptr;  // write without storing the valve's values first
    QPushButton* copy_ = nullptr;    // 1753
    QPushButton* close_ = nullptr;   // Cancel
    QLabel* hint_ = nullptr;
};

}  // namespace pl::ui
