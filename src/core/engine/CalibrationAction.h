#pragma once
#include <array>
#include <cstdint>

#include "blocks/CalibrationData.h"
#include "engine/Action.h"

namespace pl::engine {

// Writes (request 0x40, steps 336..358, notification 35) or reads (request 0x20, steps
// 848..870, notification 34) the 26 calibration matrix rows, the offset and span DAC values
// and the outside temperature. Both notifications are posted.
class CalibrationAction final : public Action {
public:
    enum class Direction { Write, Read };

    static constexpr int kWriteFirstStep = 336;
    static constexpr int kWriteLastStep = kWriteFirstStep + 22;
    static constexpr int kReadFirstStep = 848;
    static constexpr int kReadLastStep = kReadFirstStep + 22;
    // Rows transferred: matrices 0..5 with range 0, then matrices 6 and 7 with ranges 0..9.
    static constexpr int kRowCount = 26;

    struct RowRef {
        int matrix;
        int range;
        int row;   // index into MatrixTarget / MatrixEcho
        int code;  // row number sent with ARS
    };

    // Sends or fills `calibration`.
    CalibrationAction(Direction direction, blocks::CalibrationData& calibration)
        : direction_(direction), calibration_(calibration)
    {
    }

    int firstStep() const { return direction_ == Direction::Write ? kWriteFirstStep : kReadFirstStep; }
    int lastStep() const { return direction_ == Direction::Write ? kWriteLastStep : kReadLastStep; }

    void run(ActionContext& ctx) override;

    // The i-th row of a transfer, 0 <= i < kRowCount.
    static RowRef transferRow(int i);
    // The ARS row code of a matrix and temperature range.
    static int rowCode(int matrix, int range);

private:
    void runWrite(ActionContext& ctx, int offset);
    void runRead(ActionContext& ctx, int offset);

    Direction direction_;
    blocks::CalibrationData& calibration_;
    int rowIndex_ = 0;
};

}  // namespace pl::engine
