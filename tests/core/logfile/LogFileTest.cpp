/*
 * Writes sample logs, reads them back, damages them, and exports them, against times and values
 * worked out by hand. Frames go through a StreamRecorder that is drained into a LogWriter, or
 * straight into LogWriter::sample. A LogReader then opens the file and serves exportCsv,
 * exportJson and logColumns. A sample's time is its place times kPeriod after the start of its
 * stream, so a lost frame must leave a gap and not shift later ones. The fixture gives a test its
 * own directory and one path for writer and reader. The last two tests need no file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/LogColumns.h"
#include "logfile/LogExport.h"
#include "logfile/LogReader.h"
#include "logfile/LogTime.h"
#include "logfile/LogWriter.h"
#include "logfile/StreamRecorder.h"

namespace pl::logfile {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kStart = 1'800'000'000'000'000;  // 2027-01-15, in us
// Microseconds between samples, so 250 samples a second.
constexpr std::uint32_t kPeriod = 4000;

// The default of 16 samples a chunk lets a few dozen samples fill several chunks. Channels 0 and 1
// map raw 0 to 255 onto 0 to 100 %. Channels 2 and 3 have their zero at raw 128, so 200 becomes
// (200 - 128) * 200 / 255 = 56.471 %.
LogHeader testHeader(std::uint32_t chunkSamples = 16)
{
    LogHeader h;
    h.createdUs = kStart;
    h.periodUs = kPeriod;
    h.chunkSamples = chunkSamples;
    h.analog[0] = {"Setpoint", static_cast<float>(100.0 / 255.0), 0, 0};
    h.analog[1] = {"Internal Sensor", static_cast<float>(100.0 / 255.0), 0, 0};
    h.analog[2] = {"Control Deviation", static_cast<float>(200.0 / 255.0), 128, 0};
    h.analog[3] = {"P-Value", static_cast<float>(200.0 / 255.0), 128, 0};
    for (std::size_t b = 0; b < 8; ++b) h.binaryNames[b] = "bit" + std::to_string(b);
    h.device = "/dev/ttyUSB0";
    return h;
}

// A frame as the valve sends it, start byte first; the value counts up with i.
std::array<std::uint8_t, 6> frameOf(std::uint32_t i)
{
    // The counting values wrap at 256, so frame 300 carries 44. Odd frames set bit 4 of the last
    // byte and even ones bit 0, which lets a test tell neighbours apart.
    return {2,
            static_cast<std::uint8_t>(i),
            static_cast<std::uint8_t>(i + 1),
            128,
            200,
            static_cast<std::uint8_t>(i & 1 ? 0x10 : 0x01)};
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/pl-logfile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "valve.pllog").string();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::vector<std::uint8_t> bytes() const
    {
        std::ifstream in(path_, std::ios::binary);
        // Stream buffer iterators take the bytes as they are; formatted reading would skip white
        // space.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void store(const std::vector<std::uint8_t>& b) const
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // A stream through the recorder: n1 samples, one spoiled frame, n2 samples, then a new
    // start 2 s later with n3 samples.
    void writeTypicalLog(bool close, int n1 = 40, int n2 = 9, int n3 = 20)
    {
        // The recorder's clock reads this variable by reference, so assigning to it moves the
        // recorder's time.
        std::int64_t now = kStart;
        // Of the 64 places 63 can be used. The start, 40 samples, the spoiled frame and 9 more
        // take 51 before the first drain; much larger counts would overrun the ring.
        StreamRecorder recorder(64, [&] { return now; });
        LogWriter w;
        ASSERT_EQ(w.create(path_, header_, false), LogWriter::CreateResult::Created);
        recorder.streamStarted();
        std::uint32_t i = 0;
        for (int k = 0; k < n1; ++k) recorder.frame(frameOf(i++).data(), false);
        // The spoiled frame uses up a number too, so the samples behind it carry the value that
        // fits their place.
        auto bad = frameOf(i++);
        bad[0] = 0x55;
        recorder.frame(bad.data(), true);
        for (int k = 0; k < n2; ++k) recorder.frame(frameOf(i++).data(), false);
        ASSERT_TRUE(recorder.drain(w));
        // Set before the new start, so that the second stream begins at 2 s. The first ended after
        // 50 places, at 200 ms, and the gap fills the time between.
        now = kStart + 2'000'000;
        recorder.expectRestart(GapReason::DeviceGone);
        recorder.streamStarted();
        for (int k = 0; k < n3; ++k) recorder.frame(frameOf(i++).data(), false);
        ASSERT_TRUE(recorder.drain(w));
        // Closing finishes the log with its index; flushing only writes out the samples, as in a
        // log whose writer never got to close it.
        if (close) {
            ASSERT_TRUE(w.close()) << w.problem();
        } else {
            ASSERT_TRUE(w.flush()) << w.problem();
        }
    }

    LogHeader header_ = testHeader();
    fs::path dir_;
    std::string path_;
};

TEST_F(LogFileTest, SamplesAndGapsComeBackAtTheirTimesWithOrWithoutTheIndex)
{
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed log" : "log without its index");
        // The log of the first round must go, because create is told not to replace a file and
        // would return Exists.
        fs::remove(path_);
        writeTypicalLog(closed);
        LogReader r;
        std::string problem;
        ASSERT_TRUE(r.open(path_, problem)) << problem;
        EXPECT_EQ(r.complete(), closed);
        EXPECT_EQ(r.header().device, "/dev/ttyUSB0");
        EXPECT_EQ(r.header().analog[1].name, "Internal Sensor");
        // 40 + 9 + 20 samples; the spoiled frame is not counted.
        EXPECT_EQ(r.sampleCount(), 69u);
        ASSERT_EQ(r.gaps().size(), 2u);
        // The spoiled frame's place is a gap of one period; the samples behind it keep their times.
        EXPECT_EQ(r.gaps()[0].reason, GapReason::SpoiledSample);
        EXPECT_EQ(r.gaps()[0].start, kStart + 40 * kPeriod);
        EXPECT_EQ(r.gaps()[0].end, kStart + 41 * kPeriod);
        EXPECT_EQ(r.gaps()[1].reason, GapReason::DeviceGone);
        EXPECT_EQ(r.gaps()[1].start, kStart + 50 * kPeriod);
        EXPECT_EQ(r.gaps()[1].end, kStart + 2'000'000);
        EXPECT_EQ(r.begin(), kStart);
        // The end is exclusive: one period after the last sample, not that sample's own time.
        EXPECT_EQ(r.end(), kStart + 2'000'000 + 20 * kPeriod);

        const LogExportResult csv = exportCsv(r, r.begin(), r.end());
        ASSERT_TRUE(csv.ok) << csv.problem;
        EXPECT_EQ(csv.samples, 69u);
        EXPECT_EQ(csv.gaps, 2u);
        // Sample 41 (after the spoiled 40) and its decoded values: 41 -> 16.078 %, bipolar 128 -> 0.
        EXPECT_NE(csv.text.find("1800000000.164000,16.078,16.471,0.000,56.471,0,0,0,0,1,0,0,0,\n"),
                  std::string::npos)
            << csv.text.substr(0, 600);
        EXPECT_NE(csv.text.find("1800000000.160000,,,,,,,,,,,,,spoiled sample\n"), std::string::npos);
        // Sample 40 would show 15.686 in its first channel, so a row for it would go on with a 1
        // behind the comma.
        EXPECT_EQ(csv.text.find("1800000000.160000,1"), std::string::npos) << "no sample in the gap";
    }
}

TEST_F(LogFileTest, FramesTheRingHadNoRoomForAreAGapAndLaterSamplesKeepTheirTimes)
{
    StreamRecorder recorder(8, [] { return kStart; });
    LogWriter w;
    ASSERT_EQ(w.create(path_, testHeader(), false), LogWriter::CreateResult::Created);
    recorder.streamStarted();
    // The consumer is late: 7 places, the start and six frames; the other 14 find no room.
    for (std::uint32_t i = 0; i < 20; ++i) recorder.frame(frameOf(i).data(), false);
    ASSERT_TRUE(recorder.drain(w));
    // Frames 6 to 19 were lost, so this one belongs at place 20. The drain before it made room;
    // without that it would be lost as well.
    recorder.frame(frameOf(20).data(), false);
    ASSERT_TRUE(recorder.drain(w));
    ASSERT_TRUE(w.close());
    LogReader r;
    std::string problem;
    ASSERT_TRUE(r.open(path_, problem)) << problem;
    EXPECT_EQ(r.sampleCount(), 7u);
    ASSERT_EQ(r.gaps().size(), 1u);
    EXPECT_EQ(r.gaps()[0].reason, GapReason::Overrun);
    EXPECT_EQ(r.gaps()[0].start, kStart + 6 * kPeriod);
    EXPECT_EQ(r.gaps()[0].end, kStart + 20 * kPeriod);
    // The gap ends the first chunk at 6 samples although it could hold 16, since a chunk's samples
    // follow on from its t0 without a break.
    ASSERT_EQ(r.chunks().size(), 2u);
    EXPECT_EQ(r.chunks()[1].t0, kStart + 20 * kPeriod);
    EXPECT_EQ(r.chunks()[1].min[0], 20) << "frame 20's own value";
}

TEST_F(LogFileTest, ExportKeepsToTheRangeAndJsonHoldsTheGaps)
{
    writeTypicalLog(true);
    LogReader r;
    std::string problem;
    ASSERT_TRUE(r.open(path_, problem)) << problem;
    // [sample 10, sample 45): 30 samples before the spoiled one, 4 after it.
    const LogExportResult part = exportCsv(r, kStart + 10 * kPeriod, kStart + 45 * kPeriod);
    ASSERT_TRUE(part.ok);
    EXPECT_EQ(part.samples, 34u);
    // The second gap starts at place 50, outside the range.
    EXPECT_EQ(part.gaps, 1u);
    const LogExportResult json = exportJson(r, r.begin(), r.end());
    ASSERT_TRUE(json.ok);
    EXPECT_EQ(json.samples, 69u);
    EXPECT_NE(json.text.find("\"gaps\":[{\"start\":1800000000.160000,\"end\":1800000000.164000,\"reason\":"
                             "\"spoiled sample\"},{\"start\":1800000000.200000,\"end\":1800000002.000000,"
                             "\"reason\":\"device gone\"}]}"),
              std::string::npos)
        << json.text.substr(json.text.size() - 300);
}

TEST_F(LogFileTest, CsvHasNoColumnForAChannelSwitchedOffAndAUnitInEveryHeader)
{
    // Has to be set before the log is written, because the header goes into the file first. The
    // frames still carry a byte for this channel; only the column is left out.
    header_.analog[2].name.clear();  // channel 3 switched off
    writeTypicalLog(true);
    LogReader r;
    std::string problem;
    ASSERT_TRUE(r.open(path_, problem)) << problem;
    const LogExportResult csv = exportCsv(r, r.begin(), r.end());
    ASSERT_TRUE(csv.ok) << csv.problem;
    const std::string header = csv.text.substr(0, csv.text.find('\n'));
    EXPECT_EQ(header,
              "time [s],Setpoint [%],Internal Sensor [%],P-Value [%],bit0 [0/1],bit1 [0/1],bit2 [0/1],"
              "bit3 [0/1],bit4 [0/1],bit5 [0/1],bit6 [0/1],bit7 [0/1],gap");
    EXPECT_NE(csv.text.find("\n1800000000.164000,16.078,16.471,56.471,0,0,0,0,1,0,0,0,\n"), std::string::npos)
        << csv.text.substr(0, 600);
    EXPECT_NE(csv.text.find("\n1800000000.160000,,,,,,,,,,,,spoiled sample\n"), std::string::npos);
    // Every row, sample or gap, has as many fields as the header.
    const auto fields = [](std::string_view row) { return std::count(row.begin(), row.end(), ',') + 1; };
    std::size_t at = 0;
    int rows = 0;
    // Steps from one line feed to the next and counts the rows. A row has 13 fields here: the
    // time, three channels, eight bits and the gap reason.
    for (std::size_t end; (end = csv.text.find('\n', at)) != std::string::npos; at = end + 1, ++rows)
        ASSERT_EQ(fields(std::string_view(csv.text).substr(at, end - at)), fields(header)) << "row " << rows;
    EXPECT_EQ(rows, 1 + 69 + 2);
}

TEST_F(LogFileTest, StreamedExportComesInBoundedPiecesAndStopsWhenTheOutputFails)
{
    // Some two megabytes of CSV: more than one piece.
    LogWriter w;
    ASSERT_EQ(w.create(path_, testHeader(), false), LogWriter::CreateResult::Created);
    constexpr std::uint32_t kSamples = 30000;
    // The writer takes the five data bytes without the start byte, hence the + 1 in the call
    // below. The temporary array lives until the call has returned.
    for (std::uint32_t i = 0; i < kSamples; ++i)
        ASSERT_TRUE(w.sample(kStart + i * kPeriod, frameOf(i).data() + 1));
    ASSERT_TRUE(w.close()) << w.problem();
    LogReader r;
    std::string problem;
    ASSERT_TRUE(r.open(path_, problem)) << problem;

    for (const bool csv : {true, false}) {
        SCOPED_TRACE(csv ? "csv" : "json");
        const LogExportResult whole =
            csv ? exportCsv(r, r.begin(), r.end()) : exportJson(r, r.begin(), r.end());
        ASSERT_TRUE(whole.ok) << whole.problem;
        std::string streamed;
        std::size_t pieces = 0;
        std::size_t largest = 0;
        // Returning true asks for the next piece, and false stops the export.
        const ExportSink keep = [&](std::string_view piece) {
            ++pieces;
            largest = std::max(largest, piece.size());
            streamed.append(piece);
            return true;
        };
        const LogExportResult e =
            csv ? exportCsv(r, r.begin(), r.end(), keep) : exportJson(r, r.begin(), r.end(), keep);
        ASSERT_TRUE(e.ok) << e.problem;
        EXPECT_EQ(e.samples, kSamples);
        // With a sink the text goes out in pieces only and is not collected in the result as well.
        EXPECT_TRUE(e.text.empty());
        EXPECT_EQ(streamed, whole.text);
        EXPECT_GE(pieces, 2u);
        // A piece is cut after the chunk that filled it: at most one chunk's rows beyond the size.
        EXPECT_LE(largest, kExportPieceBytes + 16 * 256);

        // This sink counts the piece and then refuses it, so a count of 1 proves that the export
        // stopped at the first refusal.
        std::size_t offered = 0;
        const LogExportResult refused =
            csv ? exportCsv(r, r.begin(), r.end(), [&](std::string_view) { return ++offered, false; })
                : exportJson(r, r.begin(), r.end(), [&](std::string_view) { return ++offered, false; });
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.problem.empty());
        EXPECT_EQ(offered, 1u) << "no piece after a refused one";
        EXPECT_LT(refused.samples, kSamples);
    }
}

TEST_F(LogFileTest, ALogBeingWrittenIsReadAsItGrows)
{
    LogWriter w;
    ASSERT_EQ(w.create(path_, testHeader(), false), LogWriter::CreateResult::Created);
    LogReader r;
    std::string problem;
    // Opening works while the file holds no samples yet, and the same reader picks up later
    // records through refresh.
    ASSERT_TRUE(r.open(path_, problem)) << problem;
    EXPECT_EQ(r.sampleCount(), 0u);
    for (std::uint32_t i = 0; i < 20; ++i) ASSERT_TRUE(w.sample(kStart + i * kPeriod, frameOf(i).data() + 1));
    // One full chunk of 16 is out; the other 4 wait for their chunk or a flush.
    EXPECT_TRUE(r.refresh());
    EXPECT_EQ(r.sampleCount(), 16u);
    ASSERT_TRUE(w.flush());
    EXPECT_TRUE(r.refresh());
    EXPECT_EQ(r.sampleCount(), 20u);
    EXPECT_FALSE(r.complete());
    ASSERT_TRUE(w.close());
    // A second reader sees the finished log through its index.
    LogReader again;
    ASSERT_TRUE(again.open(path_, problem)) << problem;
    EXPECT_TRUE(again.complete());
    EXPECT_EQ(again.sampleCount(), 20u);
}

TEST_F(LogFileTest, BadFilesAreRefusedWithAReasonAndACutTailIsLeftOut)
{
    // Written without an index, so the reader has to go through the records when it opens the file
    // and meets the damage there.
    writeTypicalLog(false);
    const std::vector<std::uint8_t> good = bytes();
    const auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n));
    };
    const auto flipped = [&](std::size_t at) {
        auto b = good;
        b[at] ^= 0x40;
        return b;
    };
    const std::string text = "time,value\n0.0,1.0\n";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> content;
        const char* problem;  // empty: opens
        std::uint64_t samples = 0;
    };
    // The samples lie in chunks of 16, 16 and 8, then 9, then 16 and 4. Cutting 30 bytes off the
    // end spoils only the last record with its 4 samples, which leaves 65. A damaged record inside
    // the file is refused, while an unfinished one at its end is left out.
    const Case cases[] = {
        {"empty file", {}, "not a Pneumalink log"},
        {"a CSV file", std::vector<std::uint8_t>(text.begin(), text.end()), "not a Pneumalink log"},
        {"cut inside the header", cut(300), "ends inside its header"},
        {"header byte changed", flipped(40), "header is damaged"},
        {"sample byte changed", flipped(kHeaderSize + 60), "record check sum wrong"},
        {"record length changed", flipped(kHeaderSize + 5), "damaged at byte 512"},
        // What a crash leaves: the last record half written. The whole ones before it count.
        {"cut inside the last record", cut(good.size() - 30), "", 65},
        {"only the header", cut(kHeaderSize), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.content);
        LogReader r;
        std::string problem;
        const bool opened = r.open(path_, problem);
        if (*c.problem == '\0') {
            ASSERT_TRUE(opened) << problem;
            EXPECT_EQ(r.sampleCount(), c.samples);
        } else {
            EXPECT_FALSE(opened);
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

// The index lets the log open without its chunks being read, so damage shows only when a chunk's
// samples are needed. The export needs them, and so do 100 columns drawn across just 16 samples.
TEST_F(LogFileTest, ADamagedChunkOfAClosedLogIsNamedWhenItIsRead)
{
    writeTypicalLog(true);
    std::vector<std::uint8_t> b = bytes();
    b[kHeaderSize + 40] ^= 0x01;  // a sample of the first chunk
    store(b);
    LogReader r;
    std::string problem;
    ASSERT_TRUE(r.open(path_, problem)) << problem;  // the index is sound
    const LogExportResult csv = exportCsv(r, r.begin(), r.end());
    EXPECT_FALSE(csv.ok);
    EXPECT_NE(csv.problem.find("damaged at byte 512"), std::string::npos) << csv.problem;
    // Drawn sample by sample, the chunk is read and found out; whole in one column, its summary
    // from the sound index serves.
    EXPECT_TRUE(logColumns(r, kStart, kStart + 16 * kPeriod, 100).damaged);
}

TEST_F(LogFileTest, AnExistingFileIsKeptUnlessReplacingIsAsked)
{
    store({'k', 'e', 'e', 'p'});
    {
        LogWriter w;
        EXPECT_EQ(w.create(path_, testHeader(), false), LogWriter::CreateResult::Exists);
    }
    EXPECT_EQ(bytes().size(), 4u);
    LogWriter w;
    ASSERT_EQ(w.create(path_, testHeader(), true), LogWriter::CreateResult::Created);
    // Closed without a single sample, the log must still open.
    ASSERT_TRUE(w.close());
    LogReader r;
    std::string problem;
    EXPECT_TRUE(r.open(path_, problem)) << problem;
    EXPECT_EQ(fs::directory_iterator(dir_)->path().filename(), "valve.pllog") << "no temporary file left";
}

TEST_F(LogFileTest, AFullDiskLeavesEveryWholeRecordReadable)
{
    // The file size limit stands in for a full disk: the write that crosses it fails.
    struct sigaction ignore {};
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that the
    // writer can report.
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards. It is applied
    // after create, which leaves the header outside the experiment.
    small.rlim_cur = 2000;
    LogWriter w;
    ASSERT_EQ(w.create(path_, testHeader(), false), LogWriter::CreateResult::Created);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::uint32_t i = 0;
    while (i < 10000 && w.sample(kStart + i * kPeriod, frameOf(i).data() + 1)) ++i;
    // Closed while the limit still holds. The limit and the signal action belong to the whole
    // process, so both are put back before the checks and before the reader runs.
    const bool closed = w.close();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(w.failed());
    EXPECT_NE(w.problem().find("writing the log failed"), std::string::npos) << w.problem();
    LogReader r;
    std::string problem;
    ASSERT_TRUE(r.open(path_, problem)) << problem;
    EXPECT_EQ(r.unfinishedBytes(), 0u) << "the failed record was cut off again";
    EXPECT_GT(r.sampleCount(), 0u);
    EXPECT_EQ(r.sampleCount() % 16, 0u) << "whole chunks only";
    const LogExportResult csv = exportCsv(r, r.begin(), r.end());
    EXPECT_TRUE(csv.ok);
    EXPECT_EQ(csv.samples, r.sampleCount());
}

TEST_F(LogFileTest, ColumnsShowASingleSpikeAndLeaveGapsEmpty)
{
    LogWriter w;
    ASSERT_EQ(w.create(path_, testHeader(64), false), LogWriter::CreateResult::Created);
    const std::uint8_t flat[5] = {50, 50, 128, 128, 0};
    const std::uint8_t spike[5] = {250, 50, 128, 128, 0x08};
    for (std::uint32_t i = 0; i < 10000; ++i) {
        // Nothing tells the writer about the missing samples; it sees only that the next time is
        // 1000 periods further on.
        if (i >= 6000 && i < 7000) continue;
        ASSERT_TRUE(w.sample(kStart + i * kPeriod, i == 3333 ? spike : flat));
    }
    ASSERT_TRUE(w.close());
    LogReader r;
    std::string problem;
    ASSERT_TRUE(r.open(path_, problem)) << problem;
    const std::int64_t end = kStart + 10000 * kPeriod;
    for (const int n : {10, 333, 1000, 7919}) {
        SCOPED_TRACE(n);
        const LogColumnSet set = logColumns(r, kStart, end, n);
        ASSERT_EQ(set.columns.size(), static_cast<std::size_t>(n));
        // The range spans 10000 periods, so the spike at 3333 falls into column 3333 * n / 10000,
        // rounded down: 3 of 10, 333 of 1000, 2639 of 7919. It must show there however many
        // samples share the column.
        const std::size_t spikeColumn = static_cast<std::size_t>(3333LL * n / 10000);
        EXPECT_EQ(set.columns[spikeColumn].max[0], 250);
        EXPECT_EQ(set.columns[spikeColumn].binaryOr, 0x08);
        for (std::size_t c = 0; c < set.columns.size(); ++c) {
            if (c == spikeColumn) continue;
            ASSERT_TRUE(!set.columns[c].any || set.columns[c].max[0] == 50) << c;
        }
        // A column wholly inside the missing samples is empty.
        const std::size_t inGap = static_cast<std::size_t>(6500LL * n / 10000);
        if (n >= 333) {
            EXPECT_FALSE(set.columns[inGap].any);
        }
    }
}

TEST(LogCrcTest, TheCheckSumIsTheOneOtherToolsCompute)
{
    // The documented layout promises zlib's CRC-32: its check value, and a length that is no
    // multiple of eight.
    const std::string digits = "123456789";
    EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0xCBF43926u);
    // 1003 is 125 * 8 + 3, so a check sum that works on eight bytes at a time has three left over.
    std::vector<std::uint8_t> pattern(1003);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 % 251);
    EXPECT_EQ(crc32(pattern.data(), pattern.size()), 0xC9AA2134u);
    // In two pieces, as the writer and reader never do, but the running value allows.
    EXPECT_EQ(crc32(pattern.data() + 500, 503, crc32(pattern.data(), 500)), 0xC9AA2134u);
}

TEST(LogTimeTest, DurationsAndTimesAreReadAsUsersWriteThem)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> us;
    };
    // A bare number is read as seconds and may have a fraction. Units can be joined, so 1h30m is
    // 3600 + 1800 = 5400 s, but once a unit is used the last number needs one too, and "1h30" is
    // refused. A sign, an unknown unit and a unit without a number are refused as well.
    const Case cases[] = {
        {"12h", 43'200'000'000}, {"90m", 5'400'000'000},  {"1h30m", 5'400'000'000}, {"45s", 45'000'000},
        {"250ms", 250'000},      {"3600", 3'600'000'000}, {"1.5", 1'500'000},       {"", std::nullopt},
        {"h", std::nullopt},     {"12x", std::nullopt},   {"1h30", std::nullopt},   {"-5s", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDuration(c.text), c.us) << c.text;
    EXPECT_EQ(parseLogTime("2027-01-15T08:00:00Z", 0), kStart);
    // A time without the Z is taken as UTC too. The second argument matters only for a duration,
    // which is added to it, as the next line shows.
    EXPECT_EQ(parseLogTime("2027-01-15T08:00:00.25", 0), kStart + 250'000);
    EXPECT_EQ(parseLogTime("10s", kStart), kStart + 10'000'000);
    // A day the calendar does not have is refused and not carried over into March.
    EXPECT_EQ(parseLogTime("2027-02-30T08:00:00Z", 0), std::nullopt);
    EXPECT_EQ(formatUtc(kStart + 4000), "2027-01-15T08:00:00.004Z");
}

}  // namespace
}  // namespace pl::logfile
