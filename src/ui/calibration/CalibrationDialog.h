#pragma once
#include <QString>
#include <cstdint>
#include <memory>

#include "blocks/CalibrationData.h"
#include "calibration/CalibrationTables.h"
#include "calibration/MatrixPanel.h"
#include "calibration/SettingsPanel.h"
#include "shell/DialogBase.h"
#include "values/RangeCheck.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace pl::ui {

// The three factory calibration dialogs (CalibrationTables.h), built from their table on the
// shared matrix and settings panels. Each edits a private copy of the calibration block and
// copies it back whole on Read, Write and Close; modified() then says whether the block changed.
class CalibrationDialog : public DialogBase {
    Q_OBJECT
public:
    using Kind = CalibrationKind;

    static constexpr int kEnablingIntervalMs = 1000;
    // How soon the enabling is looked at again while the engine finishes its last step.
    static constexpr int kSettleMs = 20;
    static constexpr int kValues = MatrixPanel::kValues;
    static constexpr int kMatrices = MatrixPanel::kMatrices;
    static constexpr int kRanges = MatrixPanel::kRanges;

    CalibrationDialog(Kind kind, UiContext& ui, QWidget* parent = nullptr);
    ~CalibrationDialog() override;

    Kind kind() const { return def_.kind; }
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
    void engineNotification(const session::EngineEvent& event) override;
    // Escape and the window's close button end the dialog as its Close button does.
    void reject() override;

private:
    void buildButtons();
    // Shows the whole copy.
    void refresh();
    void selectMatrix();
    // All the inputs into the copy.
    void collect();
    // The copy into the block; modified() when it differed.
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

    const CalibrationDialogDef& def_;
    blocks::CalibrationData working_;
    QTimer* enablingTimer_ = nullptr;
    std::unique_ptr<MatrixPanel> matrix_;
    std::unique_ptr<SettingsPanel> settings_;

    QPushButton* read_ = nullptr;
    QPushButton* write_ = nullptr;
    QCheckBox* noBackup_ = nullptr;  // write without storing the valve's values first
    QPushButton* copy_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* hint_ = nullptr;
};

}  // namespace pl::ui
