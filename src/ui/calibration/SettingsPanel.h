#pragma once
#include <QString>
#include <array>
#include <span>
#include <vector>

#include "blocks/CalibrationData.h"
#include "calibration/CalibrationTables.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace pl::ui {

class UiContext;

// The settings side of the calibration dialogs, built from a table of rows: each value's
// target beside the valve's echo, and the decimal point where the dialog has one. Works on the
// dialog's copy of the calibration block.
class SettingsPanel {
public:
    SettingsPanel(QWidget* dialog, const UiContext& ui, blocks::CalibrationData& working,
                  std::span<const SettingRowDef> rows, bool decimalPoint);

    QGroupBox* box() const { return progressGroup_; }

    void show();
    // What the user typed into the copy (a value shown unchanged keeps the block's number).
    void collect();
    // Enables the target boxes by their rule.
    void enable(bool idle, bool transferring);
    // The label and box of a target by the record's name; false when the panel has none.
    bool findTarget(std::string_view field, QString& label, QLineEdit*& box) const;

private:
    struct Row {
        const SettingRowDef* def;
        QLabel* label;
        QLineEdit* target;
        QLineEdit* echo;
    };

    void store(const Row& row);
    void showDecimalPointEcho();

    const UiContext& ui_;
    blocks::CalibrationData& working_;
    std::vector<Row> rows_;
    QGroupBox* progressGroup_ = nullptr;
    QButtonGroup* decimalPointButtons_ = nullptr;
    std::array<QRadioButton*, 4> decimalPoint_{};
};

}  // namespace pl::ui
