/*
 * Pins the text format of trace records and the handling of debug.txt. The format tests call the
 * static functions of TraceLog with a fixed time and source position, so whole strings can be
 * compared. The file tests open a log in a TempDir, write through it, and read the file back,
 * mostly with the helpers of TraceFixture. They also cover a log that is not open, a file already
 * in use, and several threads writing at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "TraceFixture.h"
#include "link/TraceLog.h"

namespace pl::link {
namespace {

using testing::readFile;
using testing::TempDir;

struct RecordCase {
    int kind;
    std::vector<std::uint8_t> bytes;  // kinds 1 and 3
    std::string text;                 // other kinds
    std::string expected;
};

TEST(TraceLogFormat, EveryKindByteForByte)
{
    // Sent bytes and send text share the prefix "Snd", and received bytes, receive text and frame
    // errors share "Rcv". A frame error gets " STX/BCC Error" added to its text, and kinds outside
    // the known ones, here 0 and 6, fall back to "xxx". Empty input still gives a full record with
    // empty quotes.
    const std::vector<RecordCase> cases = {
        {TraceSent, {2, 1, 0xAB, 0xAC}, "", "Snd  14:02:11: '0201ABAC' \t[File: ComThread, Line: 42] \r\n"},
        {TraceSent, {}, "", "Snd  14:02:11: '' \t[File: ComThread, Line: 42] \r\n"},
        {TraceSendText,
         {},
         "Send Timeout ",
         "Snd  14:02:11: 'Send Timeout ' \t[File: ComThread, Line: 42] \r\n"},
        {TraceReceived, {2, 35, 35}, "", "Rcv  14:02:11: '022323' \t[File: ComThread, Line: 42] \r\n"},
        {TraceReceiveText,
         {},
         "Receive Timeout max retry",
         "Rcv  14:02:11: 'Receive Timeout max retry' \t[File: ComThread, Line: 42] \r\n"},
        {TraceInfo, {}, "ClearRcvQueue", "Info 14:02:11: 'ClearRcvQueue' \t[File: ComThread, Line: 42] \r\n"},
        {TraceFrameError,
         {},
         "Action KPR",
         "Rcv  14:02:11: 'Action KPR STX/BCC Error' \t[File: ComThread, Line: 42] \r\n"},
        {6, {}, "odd", "xxx  14:02:11: 'odd' \t[File: ComThread, Line: 42] \r\n"},
        {0, {}, "", "xxx  14:02:11: '' \t[File: ComThread, Line: 42] \r\n"},
    };
    for (const auto& c : cases) {
        // Only these two kinds are written as hex, two upper-case digits a byte, so 2, 1, 0xAB,
        // 0xAC becomes 0201ABAC; the others pass their characters through.
        const bool dump = c.kind == TraceSent || c.kind == TraceReceived;
        const std::string got = dump ? TraceLog::formatRecord(c.bytes.data(), c.bytes.size(), c.kind,
                                                              "14:02:11", "src/link/ComThread.cpp", 42)
                                     : TraceLog::formatRecord(c.text.data(), c.text.size(), c.kind,
                                                              "14:02:11", "src/link/ComThread.cpp", 42);
        EXPECT_EQ(got, c.expected) << "kind " << c.kind;
    }
}

TEST(TraceLogFormat, SourceBaseName)
{
    // Either slash separates directories, and the last one of either kind counts. A dot ends the
    // name only after that separator, so "dir.d/noext" gives "noext".
    const std::pair<const char*, const char*> cases[] = {
        {"/work/src/core/link/ComPort.cpp", "ComPort"},
        {"C:\\src\\link\\ComThread.cpp", "ComThread"},
        {"mixed/dir\\action.cpp", "action"},
        {"ChildView.cpp", "ChildView"},
        {"MainFrm", "MainFrm"},
        {"dir.d/noext", "noext"},
        {"", ""},
    };
    for (const auto& [path, base] : cases) EXPECT_EQ(TraceLog::sourceBaseName(path), base) << path;
}

TEST(TraceLogFormat, OverLongDumpIsCutWithinTheRecordLimit)
{
    // 30,000 bytes come to 60,000 digits. The cut has to fall inside the payload, so that the
    // closing quote, the source position and CR LF survive and the record can still be parsed.
    std::vector<std::uint8_t> big(30000, 0x5A);
    const std::string rec =
        TraceLog::formatRecord(big.data(), big.size(), TraceSent, "14:02:11", "ComPort.cpp", 7);
    EXPECT_LE(rec.size(), TraceLog::kRecordLimit);
    EXPECT_EQ(rec.substr(0, 18), "Snd  14:02:11: '5A");
    EXPECT_TRUE(rec.ends_with("' \t[File: ComPort, Line: 7] \r\n"));
    // Whole bytes only: the payload has an even number of digits.
    const std::size_t payload = rec.size() - 16 - std::string("' \t[File: ComPort, Line: 7] \r\n").size();
    EXPECT_EQ(payload % 2, 0u);

    std::string text(50000, 'x');
    // The error text is added behind the caller's text, and it must survive the cut as well.
    const std::string t = TraceLog::formatRecord(text.data(), text.size(), TraceFrameError, "1", "f.cpp", 1);
    EXPECT_LE(t.size(), TraceLog::kRecordLimit);
    EXPECT_NE(t.find(" STX/BCC Error' \t[File: f, Line: 1] \r\n"), std::string::npos);
}

TEST(TraceLogFile, NothingHappensUntilOpened)
{
    TempDir dir;
    TraceLog log;
    log.write("ignored", TraceInfo, PL_TRACE_AT);
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/debug.txt"));
}

TEST(TraceLogFile, HeaderOneLineWithoutTestModeTwoWithIt)
{
    // Matched against the whole line including its CR LF; the two runs of non-space characters are
    // left open.
    const std::regex first(R"(Pneumalink Software  'Release 1\.01' DEBUG-File \S+ \S+ \r\n)");
    {
        TempDir dir;
        TraceLog log;
        ASSERT_TRUE(log.open(dir.path(), "Pneumalink Software", 0));
        log.close();
        EXPECT_TRUE(std::regex_match(readFile(dir.path() + "/debug.txt"), first));
    }
    {
        TempDir dir;
        TraceLog log;
        ASSERT_TRUE(log.open(dir.path(), "Pneumalink Software", 0x11));
        log.close();
        const std::string text = readFile(dir.path() + "/debug.txt");
        // The cut lies behind the first CR LF, since the pattern expects those two characters. The
        // flag 0x11 is printed in hexadecimal, as 11 and not 17.
        const std::size_t cut = text.find("\r\n") + 2;
        EXPECT_TRUE(std::regex_match(text.substr(0, cut), first));
        EXPECT_EQ(text.substr(cut), " uTestMode Flag: 11 \r\n");
    }
}

TEST(TraceLogFile, ReplacesAnOldFileAndWritesRecordsWithTheCallersPosition)
{
    TempDir dir;
    {
        // The inner block closes this file before the log opens it. Its 5000 characters are longer
        // than the new content, so a log that overwrote without truncating would leave some of
        // them behind.
        std::ofstream old(dir.path() + "/debug.txt");
        old << std::string(5000, 'o');
    }
    TraceLog log;
    ASSERT_TRUE(log.open(dir.path(), "T", 0));
    // Has to stay on the line directly above the write it refers to: a line put between them makes
    // the expected number wrong.
    const unsigned line = __LINE__ + 1;
    log.write("hello", TraceInfo, PL_TRACE_AT);
    const std::uint8_t bytes[] = {6};
    log.write(bytes, 1, TraceReceived, PL_TRACE_AT);
    log.close();
    log.write("after close", TraceInfo, PL_TRACE_AT);

    const std::string text = readFile(dir.path() + "/debug.txt");
    EXPECT_EQ(text.find("oooo"), std::string::npos) << "old content survived";
    const auto recs = testing::traceRecords(dir.path());
    // Two records, not three: the write after close was dropped.
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].prefix, "Info ");
    EXPECT_EQ(recs[0].payload, "hello");
    EXPECT_EQ(recs[0].file, "TraceLogTest");
    EXPECT_NE(text.find("[File: TraceLogTest, Line: " + std::to_string(line) + "] \r\n"), std::string::npos);
    EXPECT_EQ(recs[1].payload, "06");
}

TEST(TraceLogFile, SecondInstanceCannotShareTheFile)
{
    TempDir dir;
    TraceLog a, b;
    ASSERT_TRUE(a.open(dir.path(), "T", 0));
    // The first log still holds the file, so the second open fails. That instance then behaves
    // like one never opened, and its write does not reach the file.
    EXPECT_FALSE(b.open(dir.path(), "T", 0));
    b.write("lost", TraceInfo, PL_TRACE_AT);
    a.write("kept", TraceInfo, PL_TRACE_AT);
    a.close();
    EXPECT_EQ(testing::tracePayloads(dir.path()), std::vector<std::string>{"kept"});
}

TEST(TraceLogFile, UncreatableFileLeavesTracingOff)
{
    TraceLog log;
    EXPECT_FALSE(log.open("/nonexistent/dir/for/sure", "T", 0));
    EXPECT_FALSE(log.isOpen());
    log.write("nowhere", TraceInfo, PL_TRACE_AT);  // must not crash
}

TEST(TraceLogFile, ConcurrentRecordsNeverInterleave)
{
    TempDir dir;
    TraceLog log;
    ASSERT_TRUE(log.open(dir.path(), "T", 0));
    constexpr int kThreads = 4, kRecords = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&log, t] {
            // Long records make a torn write likely if records were written in pieces.
            const std::string text(3000, static_cast<char>('a' + t));
            for (int i = 0; i < kRecords; ++i) log.write(text, TraceInfo, PL_TRACE_AT);
        });
    }
    // The threads must be finished before the log is closed, or late records would be dropped and
    // the count would fall short of 4 * 300 = 1200.
    for (auto& th : threads) th.join();
    log.close();
    const auto payloads = testing::tracePayloads(dir.path());
    ASSERT_EQ(payloads.size(), static_cast<std::size_t>(kThreads * kRecords));
    for (const auto& p : payloads) {
        ASSERT_EQ(p.size(), 3000u);
        // A thread writes a single letter throughout, so a payload with a second letter is a mix
        // of two records. The size check above ensures that p[0] exists.
        EXPECT_EQ(p.find_first_not_of(p[0]), std::string::npos);
    }
}

}  // namespace
}  // namespace pl::link
