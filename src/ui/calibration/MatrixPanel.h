#pragma once
#include <QString>
#include <array>
#include <functional>

#include "blocks/CalibrationData.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace pl::ui {

class UiContext;

// The matrix side of the calibration dialogs: which matrix and temperature range, and the ten
// values of the row they choose, as targets beside the valve's echoes. Works on the dialog's
// copy of the calibration block.
class MatrixPanel {
public:
    static constexpr int kValues = static_cast<int>(blocks::CalibrationData::RowValues);
    static constexpr int kMatrices = static_cast<int>(blocks::CalibrationData::Matrices);
    static constexpr int kRanges = static_cast<int>(blocks::CalibrationData::TemperatureRanges);

    // `selected` runs after the user picked another matrix or range, `edited` after a value.
    MatrixPanel(QWidget* dialog, const UiContext& ui, blocks::CalibrationData& working, bool ownValueLabels,
                std::function<void()> selected, std::function<void()> edited);

    QGroupBox* box() const { return displayGroup_; }

    // The label of value `element` of a matrix row; with own labels matrices 4 and 5 name
    // their values, elsewhere they are percent.
    static QString valueLabel(bool ownLabels, int matrix, int range, int element);
    // Caption of a temperature range radio: "-20 °C ... -11 °C" .. "70 °C ... 79 °C".
    static QString rangeCaption(int range);

    void show();
    void showValueDifferences();
    void showDifferences();
    void storeTarget(int element);
    void storeTargets();
    void readSelection();
    void setIdle(bool idle);
    // The row's place as a sentence names it ("Sensor Span › 30 °C ... 39 °C › 30 °C"); shows
    // that row and returns its box for the value.
    QLineEdit* showValue(std::size_t row, std::size_t element, QString& place);

private:
    void showSelection();
    void showRow();

    const UiContext& ui_;
    blocks::CalibrationData& working_;
    bool ownValueLabels_;
    QGroupBox* displayGroup_ = nullptr;
    QGroupBox* valuesGroup_ = nullptr;
    QButtonGroup* matrixGroup_ = nullptr;
    QButtonGroup* rangeGroup_ = nullptr;
    std::array<QRadioButton*, kMatrices> matrixButtons_{};
    std::array<QRadioButton*, kRanges> rangeButtons_{};
    std::array<QLineEdit*, kValues> targets_{};
    std::array<QLineEdit*, kValues> echoes_{};
    std::array<QLabel*, kValues> labels_{};
};

}  // namespace pl::ui
