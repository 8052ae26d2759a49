/*
 * Transfers the calibration matrices row by row, then five single bytes, to or from the valve.
 * Both directions share one step layout: a start step, three steps to select a row, three to
 * transfer it, three for each single byte, and an end step. The row steps are repeated with
 * rowIndex_ as the loop counter, so the step number alone does not tell how far the transfer has
 * come. A retry begins again at the start step and repeats all rows.
 */
#include "engine/CalibrationAction.h"

#include <array>

#include "blocks/CalibrationData.h"
#include "engine/ActionContext.h"
#include "engine/CommandTable.h"

namespace pl::engine {
namespace {

// Step offsets from the first step of either direction.
constexpr int kSelectRow = 1;    // ARS
constexpr int kTransferRow = 4;  // WAS or WAR
constexpr int kFirstValue = 7;   // five single-byte telegrams, three steps each
constexpr int kValueCount = 5;
// 7 + 3 * 5 = 22: the last single byte uses offsets 19 to 21, and its goTo(n + 3) lands here.
constexpr int kEnd = kFirstValue + 3 * kValueCount;

// The order must match the bytes array in runWrite(), and that of kReadCodes the switch in
// runRead(), because one index serves both.
constexpr std::array<std::uint8_t, kValueCount> kWriteCodes{CmdOLS, CmdOHS, CmdPLS, CmdPHS, CmdCTS};
constexpr std::array<std::uint8_t, kValueCount> kReadCodes{CmdOLR, CmdOHR, CmdPLR, CmdPHR, CmdCTR};

std::uint8_t lowByte(std::int32_t v)
{
    return static_cast<std::uint8_t>(v & 0xFF);
}
std::uint8_t highByte(std::int32_t v)
{
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

}  // namespace

// The code sent to select a row. Matrices 6 and 7 take 40..130 and 140..230 for ranges 0 to 9, so
// matrices 4 and 5 cannot use ten times their number and get 240 and 250. All of these fit in one
// byte.
int CalibrationAction::rowCode(int matrix, int range)
{
    switch (matrix) {
        case 4:
            return 240;
        case 5:
            return 250;
        case 6:
            return 40 + 10 * range;
        case 7:
            return 140 + 10 * range;
        default:
            return 10 * matrix;
    }
}

// The first six transfers are matrices 0 to 5 with a single row each; after them every matrix has
// ten ranges. For i = 17, (17 - 6) / 10 = 1 gives matrix 7 and the remainder range 1, hence record
// row 71 and code 150.
CalibrationAction::RowRef CalibrationAction::transferRow(int i)
{
    const int matrix = i < 6 ? i : 6 + (i - 6) / 10;
    const int range = i < 6 ? 0 : (i - 6) % 10;
    return RowRef{matrix, range, matrix * 10 + range, rowCode(matrix, range)};
}

void CalibrationAction::run(ActionContext& ctx)
{
    const int offset = ctx.step() - firstStep();
    if (offset == 0) {
        if (ctx.linkBusy()) return;
        rowIndex_ = 0;
        if (direction_ == Direction::Write) {
            ctx.info(" Write Matrix ");
        } else {
            ctx.info(" Read Matrix ");
            // Old rows lose their validity first, so a read that breaks off leaves only the rows
            // it really received marked valid.
            calibration_.clearEchoRowValid();
        }
        ctx.next();
        return;
    }
    if (offset == kEnd) {
        if (direction_ == Direction::Write) {
            ctx.finish(ReqWriteMatrix, NotifyMatrixWritten, Delivery::Posted);
        } else {
            ctx.finish(ReqReadMatrix, NotifyMatrixRead, Delivery::Posted);
        }
        return;
    }
    if (direction_ == Direction::Write) {
        runWrite(ctx, offset);
    } else {
        runRead(ctx, offset);
    }
}

void CalibrationAction::runWrite(ActionContext& ctx, int offset)
{
    blocks::CalibrationData& cal = calibration_;
    const int base = firstStep();
    const RowRef row = transferRow(rowIndex_);
    if (offset < kTransferRow) {
        // The row telegram carries no row number, so this selection must be acknowledged before
        // each transfer.
        if (ctx.exchange(base + kSelectRow, CmdARS, static_cast<std::uint8_t>(row.code)) ==
            ExchangeResult::Answered) {
            ctx.goTo(base + kTransferRow);
        }
        return;
    }
    if (offset < kFirstValue) {
        std::array<std::uint8_t, kMatrixRowBytes> data{};
        for (std::size_t e = 0; e < data.size(); ++e) {
            data[e] = lowByte(cal.MatrixTarget[static_cast<std::size_t>(row.row)][e]);
        }
        if (ctx.exchangeRow(base + kTransferRow, CmdWAS, data) == ExchangeResult::Answered) {
            ++rowIndex_;
            ctx.goTo(base + (rowIndex_ < kRowCount ? kSelectRow : kFirstValue));
        }
        return;
    }
    // Three offsets belong to one byte: 7, 8 and 9 give 0, and 19, 20 and 21 give 4. All three
    // then compute the same n, as exchange() requires.
    const int value = (offset - kFirstValue) / 3;
    const std::array<std::uint8_t, kValueCount> bytes{
        lowByte(cal.OffsetDacTarget), highByte(cal.OffsetDacTarget), lowByte(cal.SpanDacTarget),
        highByte(cal.SpanDacTarget), lowByte(cal.OutsideTemperatureTarget)};
    const int n = base + kFirstValue + 3 * value;
    const auto i = static_cast<std::size_t>(value);
    if (ctx.exchange(n, kWriteCodes[i], bytes[i]) == ExchangeResult::Answered) ctx.goTo(n + 3);
}

void CalibrationAction::runRead(ActionContext& ctx, int offset)
{
    blocks::CalibrationData& cal = calibration_;
    const int base = firstStep();
    const RowRef row = transferRow(rowIndex_);
    if (offset < kTransferRow) {
        if (ctx.exchange(base + kSelectRow, CmdARS, static_cast<std::uint8_t>(row.code)) ==
            ExchangeResult::Answered) {
            ctx.goTo(base + kTransferRow);
        }
        return;
    }
    if (offset < kFirstValue) {
        if (ctx.exchange(base + kTransferRow, CmdWAR, 0) != ExchangeResult::Answered) return;
        const std::span<const std::uint8_t> answer = ctx.reply();
        const auto r = static_cast<std::size_t>(row.row);
        // The row values start at index 1 of the answer. The row is marked valid only after all of
        // them are copied.
        for (std::size_t e = 0; e < blocks::CalibrationData::RowValues; ++e)
            cal.MatrixEcho[r][e] = answer[1 + e];
        cal.setEchoRowValid(r, true);
        ++rowIndex_;
        ctx.goTo(base + (rowIndex_ < kRowCount ? kSelectRow : kFirstValue));
        return;
    }
    const int value = (offset - kFirstValue) / 3;
    const int n = base + kFirstValue + 3 * value;
    const auto i = static_cast<std::size_t>(value);
    if (ctx.exchange(n, kReadCodes[i], 0) != ExchangeResult::Answered) return;
    const int v = ctx.reply()[1];
    switch (value) {
        case 0:
            cal.OffsetDacEcho = v;
            break;
        case 1:
            // The low byte was stored by the preceding telegram, and only the lower four bits of
            // this one count. With 188 stored and v = 26, 26 % 16 = 10 adds 2560 and gives 2748. A
            // retry stores the low byte afresh, so nothing is added twice.
            cal.OffsetDacEcho += (v % 16) * 256;
            cal.OffsetDacEchoValid = 1;
            break;
        case 2:
            cal.SpanDacEcho = v;
            break;
        case 3:
            cal.SpanDacEcho += (v % 16) * 256;
            cal.SpanDacEchoValid = 1;
            break;
        default:
            cal.OutsideTemperatureEcho = v;
            cal.TemperatureEchoValid = 1;
            break;
    }
    ctx.goTo(n + 3);
}

}  // namespace pl::engine
