/*
 * Builds a synthetic ten-minute log on disk and checks the long-term view against it: what the
 * plot paints, what the cursor reads, what an export writes and what the step analysis finds. The
 * index constants place the spike, the gap and the step, and ltTime() turns an index into the time
 * that the writer and the assertions both use. The fixture writes the log, opens it through
 * openLog() and hands the reader to a visible view before each test. The last test needs no view
 * and gives openLog() a file it must refuse.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <cmath>
#include <string>

#include "UiTestContext.h"
#include "logfile/LogWriter.h"
#include "longterm/LongTermPlot.h"
#include "longterm/LongTermView.h"

namespace pl::ui {
namespace {

constexpr std::int64_t kLtStart = 1'800'000'000'000'000;
// In microseconds, so the spike lies 160 s after the start, the gap runs from 360 s to 400 s and
// the step comes at 480 s.
constexpr std::uint32_t kLtPeriod = 4000;
constexpr std::uint32_t kLtSamples = 150'000;  // ten minutes at 4 ms
constexpr std::uint32_t kLtSpike = 40'000;
constexpr std::uint32_t kLtGapFrom = 90'000;
constexpr std::uint32_t kLtGapTo = 100'000;
constexpr std::uint32_t kLtStep = 120'000;  // the setpoint steps from 20 % to 80 % here
const QColor kLtChannel1(200, 0, 0);

std::int64_t ltTime(std::uint32_t i)
{
    // The cast widens i before the multiplication, so the product is taken in 64 bits.
    return kLtStart + static_cast<std::int64_t>(i) * kLtPeriod;
}

// Ten minutes: a flat setpoint with one spike, a gap where the device was gone, then a step
// the sensor follows with a 0.2 s lag.
void writeViewLog(const std::string& path)
{
    logfile::LogHeader h;
    h.createdUs = kLtStart;
    h.periodUs = kLtPeriod;
    // One raw count is 100/255 %: 51 reads 20 %, 204 reads 80 % and 250 reads 98.04 %.
    h.analog[0] = {"Setpoint", static_cast<float>(100.0 / 255.0), 0, 0};
    h.analog[1] = {"Internal Sensor", static_cast<float>(100.0 / 255.0), 0, 0};
    h.analog[2] = {"", static_cast<float>(200.0 / 255.0), 128, 3};
    h.analog[3] = {"", static_cast<float>(200.0 / 255.0), 128, 4};
    for (std::size_t b = 0; b < 8; ++b) h.binaryNames[b] = "Signal " + std::to_string(b);
    logfile::LogWriter w;
    ASSERT_EQ(w.create(path, h, false), logfile::LogWriter::CreateResult::Created);
    // Starts at the setpoint's own level, so the trace has no start-up transient.
    double sensor = 51.0;
    for (std::uint32_t i = 0; i < kLtSamples; ++i) {
        if (i == kLtGapFrom) {
            ASSERT_TRUE(w.gap(ltTime(kLtGapFrom), ltTime(kLtGapTo), logfile::GapReason::DeviceGone));
        }
        // The end is exclusive: sample 100,000 is written again.
        if (i >= kLtGapFrom && i < kLtGapTo) continue;
        const std::uint8_t setpoint = i == kLtSpike ? 250 : i >= kLtStep ? 204 : 51;
        const double target = setpoint == 250 ? 51.0 : setpoint;  // the spike is the setpoint's alone
        // The exact 4 ms step of a first-order lag with a 200 ms time constant: each sample closes
        // 1.98 % of the remaining distance.
        sensor += (target - sensor) * (1.0 - std::exp(-4.0 / 200.0));
        const std::uint8_t frame[5] = {setpoint, static_cast<std::uint8_t>(std::lround(sensor)), 128, 128,
                                       static_cast<std::uint8_t>(i % 1000 < 500 ? 0x01 : 0x00)};
        ASSERT_TRUE(w.sample(ltTime(i), frame));
    }
    // Must be closed before SetUp() opens the same path for reading.
    ASSERT_TRUE(w.close());
}

class LongTermViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("day.pllog"));
        writeViewLog(QFile::encodeName(path_).toStdString());
        QString problem;
        auto reader = LongTermView::openLog(path_, problem);
        ASSERT_TRUE(reader) << problem.toStdString();
        view_ = std::make_unique<LongTermView>(ctx_.context, std::move(reader), path_);
        // The fixed size gives the column and row counts that the pixel limits in the tests rest
        // on.
        view_->resize(1100, 720);
        view_->show();
    }
    QImage picture(const char* name)
    {
        const QImage image = view_->plot().grab().toImage();
        image.save(QStringLiteral("/tmp/pl-longterm-%1.png").arg(QLatin1String(name)));
        return image;
    }
    // Rows of the column at time t drawn in channel 1's colour.
    std::vector<int> channel1Rows(const QImage& image, std::int64_t t)
    {
        std::vector<int> rows;
        const int x = view_->plot().xOf(t);
        const QRect area = view_->plot().plotArea();
        // Rows are collected from the top down, so front() is the trace's highest point. The
        // colour must match exactly, and the top quarter covers the whole first lane, which the
        // tests reckon as 3/16 of the height.
        for (int y = area.top(); y < area.top() + area.height() / 4; ++y)
            if (image.pixelColor(x, y) == kLtChannel1) rows.push_back(y);
        return rows;
    }

    QTemporaryDir dir_;
    QString path_;
    test::UiTestContext ctx_;
    // Declared last so that it is destroyed first, before the context it was built with and the
    // directory holding its log.
    std::unique_ptr<LongTermView> view_;
};

TEST_F(LongTermViewTest, TheWholeLogShowsItsOneSpikeAndLeavesTheGapEmpty)
{
    LongTermPlot& plot = view_->plot();
    EXPECT_EQ(plot.from(), kLtStart);
    // The end is one period past the last sample, whose index is 149,999.
    EXPECT_EQ(plot.to(), ltTime(kLtSamples));
    const QImage image = picture("whole");
    const QRect area = plot.plotArea();
    const int laneTop = area.top();
    // 150,000 samples on about 950 columns: the one sample at 98 % still reaches the top.
    const std::vector<int> spike = channel1Rows(image, ltTime(kLtSpike));
    ASSERT_FALSE(spike.empty());
    // Three quarters of the height shared by four lanes, then a fifth of one lane: for 640 rows
    // the limit is 24 rows below the top.
    EXPECT_LT(spike.front(), laneTop + area.height() * 3 / 4 / 4 / 5)
        << "the spike's column reaches the lane's top";
    const std::vector<int> flat = channel1Rows(image, ltTime(kLtSpike - 5000));
    ASSERT_FALSE(flat.empty());
    EXPECT_GT(flat.front(), laneTop + area.height() * 3 / 4 / 4 / 2) << "a flat column stays at its level";
    // No trace inside the gap, whatever the zoom.
    EXPECT_TRUE(channel1Rows(image, ltTime((kLtGapFrom + kLtGapTo) / 2)).empty());
}

TEST_F(LongTermViewTest, ZoomedToSamplesTheCursorReadsOneSampleAndAGapSaysWhy)
{
    LongTermPlot& plot = view_->plot();
    // Twenty periods across the plot, so neighbouring samples lie many columns apart.
    plot.setRange(ltTime(kLtSpike - 10), ltTime(kLtSpike + 10));
    // The line rises to the spike and falls back within a sample on each side.
    const QImage image = picture("samples");
    const std::vector<int> atSpike = channel1Rows(image, ltTime(kLtSpike));
    ASSERT_FALSE(atSpike.empty());
    EXPECT_LT(atSpike.front(), view_->plot().plotArea().top() + 5);
    plot.setCursor(ltTime(kLtSpike));
    // 250 of 255 is 98.0 %.
    EXPECT_TRUE(view_->readoutText().contains(QStringLiteral("Setpoint 98.0 %")))
        << view_->readoutText().toStdString();
    plot.setCursor(ltTime(kLtSpike + 1));
    EXPECT_TRUE(view_->readoutText().contains(QStringLiteral("Setpoint 20.0 %")))
        << view_->readoutText().toStdString();
    // This time lies outside the range set above, so the readout has to come from the log and not
    // from what is painted.
    plot.setCursor(ltTime(kLtGapFrom + 7));
    EXPECT_TRUE(view_->readoutText().startsWith(QStringLiteral("Gap: device gone")))
        << view_->readoutText().toStdString();
}

TEST_F(LongTermViewTest, ExportWritesTheShownRangeOnly)
{
    view_->plot().setRange(ltTime(1000), ltTime(1100));
    const QString csv = dir_.filePath(QStringLiteral("shown.csv"));
    ASSERT_TRUE(view_->exportShownRange(csv));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 102) << "header, 100 samples, the empty end";
    // Sample 1000 lies 4 s after the start, and its raw 51 is 20 %.
    EXPECT_TRUE(lines[1].startsWith("1800000004.000000,20.000,")) << lines[1].toStdString();
    // The log itself is never the output.
    EXPECT_FALSE(view_->exportShownRange(path_));
    // Counts both exports together: one message in all.
    EXPECT_EQ(ctx_.messages.shown.size(), 1u);
}

TEST_F(LongTermViewTest, TheStepAnalysisTakesTheSelectedWindowButNoGap)
{
    view_->analyzeSelection();
    EXPECT_TRUE(view_->figuresText().startsWith(QStringLiteral("Select a window first")));
    // From 2 s before the step to 8 s after it, which is 40 time constants and leaves the sensor
    // fully settled.
    view_->plot().setSelection(ltTime(kLtStep - 500), ltTime(kLtStep + 2000));
    view_->analyzeSelection();
    // A first-order lag of 0.2 s: T63 at about 0.2 s after the step.
    const QString figures = view_->figuresText();
    const qsizetype at = figures.indexOf(QStringLiteral("T63 "));
    ASSERT_GE(at, 0) << figures.toStdString();
    bool number = false;
    const double t63 = figures.mid(at + 4).section(QLatin1Char(' '), 0, 0).toDouble(&number);
    ASSERT_TRUE(number) << figures.toStdString();
    // The sensor already moves at the step sample itself, so it passes 63.2 % some 49 samples
    // later, at 0.196 s. The tolerance is five samples.
    EXPECT_NEAR(t63, 0.2, 0.02) << figures.toStdString();
    view_->plot().setSelection(ltTime(kLtGapFrom - 500), ltTime(kLtGapTo + 500));
    view_->analyzeSelection();
    EXPECT_TRUE(view_->figuresText().contains(QStringLiteral("holds a gap")))
        << view_->figuresText().toStdString();
    picture("selection");
    view_->grab().save(QStringLiteral("/tmp/pl-longterm-window.png"));
}

TEST(LongTermOpenTest, DamagedAndForeignFilesAreRefusedWithTheReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.pllog"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text under the extension the real logs use, so the refusal has to come from the
    // content.
    f.write("time,value\n");
    f.close();
    QString problem;
    EXPECT_FALSE(LongTermView::openLog(path, problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("not a Pneumalink log"))) << problem.toStdString();
}

}  // namespace
}  // namespace pl::ui
