#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "logfile/LogFormat.h"

namespace pl::logfile {

// Reads a log, also one that another process is still writing: the file is opened read-only
// and mapped, and refresh() takes in the records appended since. Only whole, checked records
// count; an unfinished one at the end is left for the next refresh. Chunks listed by a closed
// log's index are checked when their samples are first read.
class LogReader {
public:
    LogReader() = default;
    ~LogReader();
    LogReader(const LogReader&) = delete;
    LogReader& operator=(const LogReader&) = delete;

    // False with the reason in `problem` (without the file name) for a file that is not a
    // log, is cut inside its header, or is damaged.
    bool open(const std::string& path, std::string& problem);
    // Takes in what was appended since open or the last refresh; true when anything was.
    bool refresh();

    const LogHeader& header() const { return header_; }
    const std::vector<ChunkInfo>& chunks() const { return chunks_; }
    const std::vector<Gap>& gaps() const { return gaps_; }
    // The log was closed by its writer (it ends with the index).
    bool complete() const { return complete_; }
    // Bytes after the last whole record: a record being written, or one a crash cut short.
    std::uint64_t unfinishedBytes() const { return unfinished_; }
    std::uint64_t sampleCount() const { return samples_; }
    std::uint64_t fileSize() const { return size_; }
    // First and last covered time (us): samples and gaps alike; both 0 for an empty log.
    std::int64_t begin() const { return begin_; }
    std::int64_t end() const { return end_; }
    std::int64_t sampleTime(const ChunkInfo& c, std::uint32_t i) const
    {
        return c.t0 + static_cast<std::int64_t>(i) * header_.periodUs;
    }
    std::int64_t chunkEnd(const ChunkInfo& c) const { return sampleTime(c, c.count); }

    // The frames of chunk i (count x 5 bytes), valid until the next refresh; nullptr when the
    // chunk is damaged (its check sum is wrong), with the reason in `problem`.
    const std::uint8_t* frames(std::size_t i, std::string* problem = nullptr);
    // The first chunk that ends after t (chunks().size() when none).
    std::size_t chunkAt(std::int64_t t) const;

private:
    bool map(std::uint64_t size);
    bool readIndex(std::string& problem);
    // Walks records from scanned_ on; false with a problem for a damaged record.
    bool scan(std::string& problem);
    void noteSpan(std::int64_t from, std::int64_t to);

    int fd_ = -1;
    const std::uint8_t* data_ = nullptr;
    std::uint64_t mapped_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t scanned_ = 0;  // end of the last whole record taken in
    std::uint64_t unfinished_ = 0;
    bool complete_ = false;
    LogHeader header_;
    std::vector<ChunkInfo> chunks_;
    std::vector<std::uint8_t> checked_;  // per chunk: 0 not yet, 1 sound, 2 damaged
    std::vector<Gap> gaps_;
    std::uint64_t samples_ = 0;
    std::int64_t begin_ = 0;
    std::int64_t end_ = 0;
};

}  // namespace pl::logfile
