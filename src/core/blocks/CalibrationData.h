#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pl::blocks {

// The valve's factory calibration as edited (targets) and as reported (echoes with validity
// bytes). 7532 bytes, stored raw as a project block; unlisted bytes are kept as read.
//
// The stored layout puts the MatrixWriteEnable byte at 0x1bb8, which is the low byte of the
// last echo row's element 10, where every other row keeps its valid flag. A matrix read must
// never switch calibration writing on, so the last row keeps its valid flag in the next byte
// (0x1bb9) instead. Use echoRowValid()/setEchoRowValid() and matrixWriteEnable() rather than
// touching element 10 of MatrixEcho directly.
struct CalibrationData {
    static constexpr std::size_t Size = 7532;
    static constexpr std::size_t Rows = 80;
    static constexpr std::size_t RowValues = 10;  // elements 0..9 of a row carry values
    static constexpr std::size_t RowWords = 11;
    static constexpr std::size_t Matrices = 8;
    static constexpr std::size_t TemperatureRanges = 10;
    static constexpr float CurrentFileFormatVersion = 1.01f;

    std::int32_t CalibrationMode = 0;           // 0..2; stored and loaded only
    std::int32_t SelectedMatrix = 0;            // 0..7
    std::int32_t SelectedTemperatureRange = 0;  // 0..9 for matrices 6 and 7, else 0
    std::int32_t OutsideTemperatureEcho = 0;    // deg C
    std::int32_t OutsideTemperatureTarget = 0;  // deg C, 0..40
    std::int32_t ValveTemperatureEcho = 0;      // deg C
    std::uint8_t TemperatureEchoValid = 0;
    std::uint8_t Reserved019[11] = {};
    std::int32_t OffsetDacEcho = 0;
    std::uint8_t OffsetDacEchoValid = 0;
    std::uint8_t Reserved029[3] = {};
    std::int32_t OffsetDacTarget = 0;  // 0..4095
    std::int32_t SpanDacEcho = 0;
    std::uint8_t SpanDacEchoValid = 0;
    std::uint8_t Reserved035[3] = {};
    std::int32_t SpanDacTarget = 0;                  // 0..4095
    std::int32_t MatrixTarget[Rows][RowWords] = {};  // elements 0..9: values 0..255 to send
    std::int32_t MatrixEcho[Rows][RowWords] = {};    // elements 0..9: values read; see above
    std::uint8_t CalibrationStateValid = 0;
    std::uint8_t Reserved1BBD[3] = {};
    std::int32_t CalibrationState = 0;
    std::int32_t DisplayFactor = 0;  // 0..4095
    std::uint8_t Reserved1BC8[4] = {};
    std::uint8_t DisplayFactorValid = 0;
    std::uint8_t Reserved1BCD[3] = {};
    std::int32_t DecimalPoint = 0;  // 0 no, 1 right, 2 middle, 3 left
    std::int32_t DecimalPointEcho = 0;
    std::uint8_t DecimalPointEchoValid = 0;
    std::uint8_t Reserved1BD9[3] = {};
    float FileFormatVersion = 0.0f;  // set to 1.01 by every save; never checked on load
    std::uint8_t Reserved1BE0[396] = {};

    // Row of a matrix value: matrix x 10 + temperature range; nothing when either is out of
    // range (a file may hold any selection).
    static std::optional<std::size_t> row(std::int32_t matrix, std::int32_t temperatureRange);

    // Matrices 6 and 7 (sensor offset and span) have one row per temperature range; the
    // others use only their first row.
    static bool hasTemperatureRanges(std::int32_t matrix) { return matrix == 6 || matrix == 7; }

    // The row the calibration dialogs show and edit. A selection from a file may hold any
    // number: an unknown matrix counts as matrix 0 and the range counts only for matrices 6
    // and 7 (an unknown one as range 0), so the row is always one of the 80.
    std::size_t shownRow() const;

    // First degree Celsius of a temperature range: -20, -10, 0, ... 70.
    static std::int32_t rangeFirstDegree(std::int32_t temperatureRange)
    {
        return -20 + 10 * temperatureRange;
    }

    bool echoRowValid(std::size_t row) const;
    void setEchoRowValid(std::size_t row, bool valid);
    void clearEchoRowValid();  // all 80 rows, as a matrix read does first

    // Copy: every target whose echo holds a valve answer takes that answer (the ten values of
    // each valid row, the DAC offset and span, the outside temperature). Targets without a
    // valid echo keep their value rather than taking a number the valve never sent.
    void takeValidEchoes();

    // When set, the Calibration dialog offers Copy and Write. Only a loaded project sets it.
    bool matrixWriteEnable() const;
    void setMatrixWriteEnable(bool enable);

    template <class Self, class Visitor>
    static void visit(Self& s, Visitor&& v)
    {
        v(s.CalibrationMode);
        v(s.SelectedMatrix);
        v(s.SelectedTemperatureRange);
        v(s.OutsideTemperatureEcho);
        v(s.OutsideTemperatureTarget);
        v(s.ValveTemperatureEcho);
        v(s.TemperatureEchoValid);
        v(s.Reserved019);
        v(s.OffsetDacEcho);
        v(s.OffsetDacEchoValid);
        v(s.Reserved029);
        v(s.OffsetDacTarget);
        v(s.SpanDacEcho);
        v(s.SpanDacEchoValid);
        v(s.Reserved035);
        v(s.SpanDacTarget);
        v(s.MatrixTarget);
        v(s.MatrixEcho);
        v(s.CalibrationStateValid);
        v(s.Reserved1BBD);
        v(s.CalibrationState);
        v(s.DisplayFactor);
        v(s.Reserved1BC8);
        v(s.DisplayFactorValid);
        v(s.Reserved1BCD);
        v(s.DecimalPoint);
        v(s.DecimalPointEcho);
        v(s.DecimalPointEchoValid);
        v(s.Reserved1BD9);
        v(s.FileFormatVersion);
        v(s.Reserved1BE0);
    }
};

static_assert(sizeof(CalibrationData) == CalibrationData::Size);
static_assert(offsetof(CalibrationData, OutsideTemperatureEcho) == 0x000c);
static_assert(offsetof(CalibrationData, TemperatureEchoValid) == 0x0018);
static_assert(offsetof(CalibrationData, OffsetDacEcho) == 0x0024);
static_assert(offsetof(CalibrationData, OffsetDacTarget) == 0x002c);
static_assert(offsetof(CalibrationData, SpanDacEchoValid) == 0x0034);
static_assert(offsetof(CalibrationData, SpanDacTarget) == 0x0038);
static_assert(offsetof(CalibrationData, MatrixTarget) == 0x003c);
static_assert(offsetof(CalibrationData, MatrixEcho) == 0x0dfc);
static_assert(offsetof(CalibrationData, MatrixEcho) + (79 * 11 + 10) * 4 == 0x1bb8);  // MatrixWriteEnable
static_assert(offsetof(CalibrationData, CalibrationStateValid) == 0x1bbc);
static_assert(offsetof(CalibrationData, CalibrationState) == 0x1bc0);
static_assert(offsetof(CalibrationData, DisplayFactor) == 0x1bc4);
static_assert(offsetof(CalibrationData, DisplayFactorValid) == 0x1bcc);
static_assert(offsetof(CalibrationData, DecimalPoint) == 0x1bd0);
static_assert(offsetof(CalibrationData, DecimalPointEchoValid) == 0x1bd8);
static_assert(offsetof(CalibrationData, FileFormatVersion) == 0x1bdc);
static_assert(offsetof(CalibrationData, Reserved1BE0) == 0x1be0);

bool encode(const CalibrationData& c, std::span<std::uint8_t> out);
bool decode(std::span<const std::uint8_t> in, CalibrationData& c);

}  // namespace pl::blocks
