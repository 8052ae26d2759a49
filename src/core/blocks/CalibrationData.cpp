#include "CalibrationData.h"

#include <bit>

#include "RecordCodec.h"

namespace pl::blocks {

namespace {
constexpr std::size_t LastRow = CalibrationData::Rows - 1;
constexpr std::size_t FlagWord = 10;

// A byte of a 32-bit word as stored little-endian, independent of the host's byte order. Each
// is read and written alone, never the whole word: the last row's valid flag shares its word
// with MatrixWriteEnable, which the windows read while a matrix read sets the flags.
std::size_t calibrationHostByte(unsigned byte)
{
    return std::endian::native == std::endian::little ? byte : 3u - byte;
}

std::uint8_t wordByte(const std::int32_t& word, unsigned byte)
{
    return reinterpret_cast<const std::uint8_t*>(&word)[calibrationHostByte(byte)];
}

void setWordByte(std::int32_t& word, unsigned byte, std::uint8_t value)
{
    reinterpret_cast<std::uint8_t*>(&word)[calibrationHostByte(byte)] = value;
}

// Rows 0..78 keep their valid flag in the low byte of element 10; the last row in byte 1,
// because its low byte is MatrixWriteEnable.
unsigned validByte(std::size_t row)
{
    return row == LastRow ? 1u : 0u;
}
}  // namespace

std::optional<std::size_t> CalibrationData::row(std::int32_t matrix, std::int32_t temperatureRange)
{
    if (matrix < 0 || matrix >= static_cast<std::int32_t>(Matrices)) return std::nullopt;
    if (temperatureRange < 0 || temperatureRange >= static_cast<std::int32_t>(TemperatureRanges)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(matrix) * 10 + static_cast<std::size_t>(temperatureRange);
}

std::size_t CalibrationData::shownRow() const
{
    const std::int32_t matrix = row(SelectedMatrix, 0) ? SelectedMatrix : 0;
    const std::int32_t range =
        hasTemperatureRanges(matrix) && row(matrix, SelectedTemperatureRange) ? SelectedTemperatureRange : 0;
    return *row(matrix, range);
}

void CalibrationData::takeValidEchoes()
{
    for (std::size_t r = 0; r < Rows; ++r) {
        if (!echoRowValid(r)) continue;
        for (std::size_t i = 0; i < RowValues; ++i) MatrixTarget[r][i] = MatrixEcho[r][i];
    }
    if (OffsetDacEchoValid != 0) OffsetDacTarget = OffsetDacEcho;
    if (SpanDacEchoValid != 0) SpanDacTarget = SpanDacEcho;
    if (TemperatureEchoValid != 0) OutsideTemperatureTarget = OutsideTemperatureEcho;
}

bool CalibrationData::echoRowValid(std::size_t row) const
{
    if (row >= Rows) return false;
    return wordByte(MatrixEcho[row][FlagWord], validByte(row)) != 0;
}

void CalibrationData::setEchoRowValid(std::size_t row, bool valid)
{
    if (row >= Rows) return;
    setWordByte(MatrixEcho[row][FlagWord], validByte(row), valid ? 1 : 0);
}

void CalibrationData::clearEchoRowValid()
{
    for (std::size_t r = 0; r < Rows; ++r) setEchoRowValid(r, false);
}

bool CalibrationData::matrixWriteEnable() const
{
    return wordByte(MatrixEcho[LastRow][FlagWord], 0) != 0;
}

void CalibrationData::setMatrixWriteEnable(bool enable)
{
    setWordByte(MatrixEcho[LastRow][FlagWord], 0, enable ? 1 : 0);
}

bool encode(const CalibrationData& c, std::span<std::uint8_t> out)
{
    return encodeRecord(c, out);
}

bool decode(std::span<const std::uint8_t> in, CalibrationData& c)
{
    return decodeRecord(in, c);
}

}  // namespace pl::blocks
