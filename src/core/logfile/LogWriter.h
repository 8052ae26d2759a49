#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "logfile/LogFormat.h"

namespace pl::logfile {

// Appends samples and gaps to a log file. Each record reaches the file whole or not at all:
// a write that fails (a full disk) is cut back to the last whole record, so the file stays
// readable, and the writer refuses to go on. Samples wait in memory only until their chunk
// is full or flush() is called, which the caller does every few seconds.
class LogWriter {
public:
    enum class CreateResult { Created, Exists, Failed };

    LogWriter() = default;
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Creates the file with its header. An existing file is left alone (Exists) unless
    // `replace`: then the new log takes its place in one rename once its header is written,
    // so a failure leaves the old file as it was. Only regular files are written.
    CreateResult create(const std::string& path, const LogHeader& header, bool replace);

    // One sample at time t (us). A sample that does not follow the open chunk at the period
    // starts a new chunk. Times that go back are refused (false).
    bool sample(std::int64_t t, const std::uint8_t* frame);
    // A stretch without samples; it ends the open chunk. Gaps of one reason that touch merge.
    bool gap(std::int64_t start, std::int64_t end, GapReason reason);
    // Writes the open chunk and a waiting gap now.
    bool flush();
    // Flushes, then writes the index and the trailer. The file is complete without them too.
    bool close();

    bool failed() const { return failed_; }
    const std::string& problem() const { return problem_; }
    const LogHeader& header() const { return header_; }
    std::uint64_t sampleCount() const { return samples_; }
    std::uint64_t gapCount() const { return gaps_.size() + (pendingGap_ ? 1 : 0); }
    std::uint64_t bytesWritten() const { return committed_; }
    // Where the next sample would follow without a gap (us); 0 before the first sample or gap.
    std::int64_t end() const { return end_; }

private:
    bool writeRecord(std::uint32_t tag, const std::vector<std::uint8_t>& payload);
    bool writeChunk();
    bool writeGap();
    bool fail(const std::string& what, int error);

    int fd_ = -1;
    std::string path_;
    LogHeader header_;
    std::uint64_t committed_ = 0;
    bool failed_ = false;
    std::string problem_;
    std::uint64_t samples_ = 0;
    std::int64_t end_ = 0;

    ChunkInfo open_{};
    std::vector<std::uint8_t> frames_;
    std::vector<ChunkInfo> chunks_;
    std::vector<Gap> gaps_;
    bool pendingGap_ = false;
    Gap gap_{};
};

}  // namespace pl::logfile
