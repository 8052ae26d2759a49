#include <gtest/gtest.h>

#include <memory>

#include "blocks/CalibrationData.h"
#include "blocks/CalibrationDifferences.h"

namespace pl::blocks {
namespace {

// Targets 1..10 in every row and the same echoes, all 80 rows valid: nothing differs yet.
std::unique_ptr<CalibrationData> agreeingBlock()
{
    auto c = std::make_unique<CalibrationData>();
    for (std::size_t r = 0; r < CalibrationData::Rows; ++r) {
        for (std::size_t i = 0; i < CalibrationData::RowValues; ++i) {
            c->MatrixTarget[r][i] = static_cast<std::int32_t>(i + 1);
            c->MatrixEcho[r][i] = static_cast<std::int32_t>(i + 1);
        }
        c->setEchoRowValid(r, true);
    }
    return c;
}

TEST(CalibrationDataTest, ShownRowFollowsTheSelectionAndStaysInsideTheMatrices)
{
    struct Case {
        std::int32_t matrix;
        std::int32_t range;
        std::size_t row;
    };
    const Case cases[] = {
        {6, 3, 63},
        {7, 5, 75},
        {7, 9, 79},
        {0, 0, 0},
        {5, 0, 50},
        // The range counts only for matrices 6 and 7.
        {2, 5, 20},
        // Selections a file may hold: unknown values count as matrix 0 and range 0.
        {8, 0, 0},
        {-1, 3, 0},
        {7, 10, 70},
        {6, -2, 60},
    };
    CalibrationData c;
    for (const Case& k : cases) {
        c.SelectedMatrix = k.matrix;
        c.SelectedTemperatureRange = k.range;
        EXPECT_EQ(c.shownRow(), k.row) << k.matrix << "/" << k.range;
    }
}

TEST(CalibrationDataTest, TakeValidEchoesCopiesOnlyWhatTheValveAnswered)
{
    auto c = std::make_unique<CalibrationData>();
    for (std::size_t i = 0; i < CalibrationData::RowValues; ++i) {
        c->MatrixTarget[0][i] = 1;
        c->MatrixEcho[0][i] = 50 + static_cast<std::int32_t>(i);
        c->MatrixTarget[75][i] = 2;
        c->MatrixEcho[75][i] = 0;
        c->MatrixTarget[79][i] = 3;
        c->MatrixEcho[79][i] = 9;
    }
    c->setEchoRowValid(0, true);
    c->setEchoRowValid(79, true);
    c->setMatrixWriteEnable(true);
    c->OffsetDacTarget = 100;
    c->OffsetDacEcho = 784;
    c->OffsetDacEchoValid = 1;
    c->SpanDacTarget = 200;
    c->SpanDacEcho = 0;
    c->OutsideTemperatureTarget = 20;
    c->OutsideTemperatureEcho = 27;
    c->TemperatureEchoValid = 1;

    c->takeValidEchoes();

    EXPECT_EQ(c->MatrixTarget[0][0], 50);
    EXPECT_EQ(c->MatrixTarget[0][9], 59);
    // Row 75 was never read: its targets stay rather than becoming zeros.
    EXPECT_EQ(c->MatrixTarget[75][4], 2);
    EXPECT_EQ(c->MatrixTarget[79][9], 9);
    // Element 10 is no value: the last row's holds the write enable and its valid flag.
    EXPECT_EQ(c->MatrixTarget[79][10], 0);
    EXPECT_TRUE(c->matrixWriteEnable());
    EXPECT_EQ(c->OffsetDacTarget, 784);
    EXPECT_EQ(c->SpanDacTarget, 200);
    EXPECT_EQ(c->OutsideTemperatureTarget, 27);
}

TEST(CalibrationDifferencesTest, ARowDiffersOnlyWithAValidEchoInARowTheValveTransfers)
{
    struct Case {
        const char* what;
        std::size_t row;
        std::size_t element;
        bool valid;
        bool differs;
    };
    const Case cases[] = {
        {"first value of the setpoint matrix", 0, 0, true, true},
        {"last value of sensor span, range 5", 75, 9, true, true},
        {"no valid echo", 63, 2, false, false},
        {"a row of matrix 2 beyond its first is never transferred", 25, 0, true, false},
    };
    for (const Case& k : cases) {
        auto c = agreeingBlock();
        c->MatrixTarget[k.row][k.element] = 200;
        c->setEchoRowValid(k.row, k.valid);
        const CalibrationDifferences d(*c);
        EXPECT_EQ(d.row(k.row), k.differs) << k.what;
        EXPECT_EQ(d.any(), k.differs) << k.what;
    }
}

TEST(CalibrationDifferencesTest, MatricesAndRangesCollectTheirRows)
{
    auto c = agreeingBlock();
    // The write-enable byte shares the last row's element 10; it is no difference.
    c->setMatrixWriteEnable(true);
    EXPECT_FALSE(CalibrationDifferences(*c).any());

    c->MatrixTarget[75][4] = 0;
    c->MatrixTarget[40][0] = 0;
    const CalibrationDifferences d(*c);
    EXPECT_TRUE(d.matrix(7));
    EXPECT_TRUE(d.range(7, 5));
    EXPECT_FALSE(d.range(7, 4));
    EXPECT_FALSE(d.matrix(6));
    EXPECT_TRUE(d.matrix(4));
    // Matrices without temperature ranges mark no range; unknown numbers mark nothing.
    EXPECT_FALSE(d.range(4, 0));
    EXPECT_FALSE(d.matrix(8));
    EXPECT_FALSE(d.range(7, 10));
    EXPECT_FALSE(d.row(80));
}

}  // namespace
}  // namespace pl::blocks
