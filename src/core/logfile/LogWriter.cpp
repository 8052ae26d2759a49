/*
 * Builds a log file by appending tagged records, each protected by a check sum. sample() gathers
 * frames in the open chunk and gap() holds back one gap that may still grow; writeChunk() and
 * writeGap() turn these into records, and writeRecord() puts them on disk. At most one of the two
 * waits at a time, which keeps the records in time order. create() has to succeed first, and
 * close() adds an index built from the chunks and gaps remembered on the way. The first failure
 * sets failed_, after which nothing more is accepted.
 */
#include "logfile/LogWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace pl::logfile {

namespace {

// Lowest byte first on any host: 0x01020304 becomes 04 03 02 01.
void appendLogU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void appendLogI64(std::vector<std::uint8_t>& out, std::int64_t v)
{
    const auto u = static_cast<std::uint64_t>(v);
    appendLogU32(out, static_cast<std::uint32_t>(u));
    appendLogU32(out, static_cast<std::uint32_t>(u >> 32));
}
// The same bytes head a chunk record and follow the offset in its index entry, so a change here
// alters both places.
void appendChunkSummary(std::vector<std::uint8_t>& out, const ChunkInfo& c)
{
    appendLogI64(out, c.t0);
    appendLogU32(out, c.count);
    out.insert(out.end(), c.min.begin(), c.min.end());
    out.insert(out.end(), c.max.begin(), c.max.end());
    out.push_back(c.binaryOr);
    out.push_back(c.binaryAnd);
    out.push_back(0);
    out.push_back(0);
}
void appendGapPayload(std::vector<std::uint8_t>& out, const Gap& g)
{
    appendLogI64(out, g.start);
    appendLogI64(out, g.end);
    appendLogU32(out, static_cast<std::uint32_t>(g.reason));
    appendLogU32(out, 0);
}

// Writes all of it or reports why not (errno); a signal does not cut a write short.
bool writeAllLog(int fd, const std::uint8_t* data, std::size_t n, int& error)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        // A write that makes no progress counts as a full disk; otherwise this loop could spin
        // forever.
        if (w == 0) {
            error = ENOSPC;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

// Only releases the descriptor: samples or a gap still waiting are dropped, and no index is
// written, unless close() ran before.
LogWriter::~LogWriter()
{
    if (fd_ >= 0) ::close(fd_);
}

// Returns false so that callers can report and leave in one statement; create() discards that
// value with a comma and returns Failed.
bool LogWriter::fail(const std::string& what, int error)
{
    failed_ = true;
    problem_ =
        what + ": " + (error == ENOSPC ? std::string("the disk is full") : std::string(std::strerror(error)));
    return false;
}

LogWriter::CreateResult LogWriter::create(const std::string& path, const LogHeader& header, bool replace)
{
    header_ = header;
    path_ = path;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        failed_ = true;
        problem_ = "not a regular file; a log needs one";
        return CreateResult::Failed;
    }
    // Returns before anything is opened, so the existing file is not touched.
    if (exists && !replace) return CreateResult::Exists;

    std::uint8_t bytes[kHeaderSize];
    header_.encode(std::span<std::uint8_t, kHeaderSize>(bytes));
    std::string target = path;
    if (exists) {
        // Beside the old file, so the rename cannot cross file systems.
        std::string pattern = path + ".XXXXXX";
        // mkstemp() writes the chosen name into `pattern` and creates the file with owner-only
        // access, so the old file's permission bits are copied onto it afterwards.
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0) return fail("cannot create a file beside it", errno), CreateResult::Failed;
        target = pattern;
        ::fchmod(fd_, st.st_mode & 07777);
    } else {
        // O_EXCL covers a file that appears after the stat() above: it is reported as Exists and
        // not overwritten.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            if (errno == EEXIST) return CreateResult::Exists;
            return fail("cannot create it", errno), CreateResult::Failed;
        }
    }
    int error = 0;
    if (!writeAllLog(fd_, bytes, kHeaderSize, error)) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(target.c_str());
        return fail("cannot write it", error), CreateResult::Failed;
    }
    // The descriptor stays with the file through the rename, so later records land under the final
    // name.
    if (exists && ::rename(target.c_str(), path.c_str()) != 0) {
        // Saved at once because close() and unlink() may change errno.
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        ::unlink(target.c_str());
        return fail("cannot replace it", e), CreateResult::Failed;
    }
    committed_ = kHeaderSize;
    // Room for a full chunk up front; clear() keeps the capacity, so sample() need not grow the
    // buffer.
    frames_.reserve(static_cast<std::size_t>(header_.chunkSamples) * kFrameBytes);
    return CreateResult::Created;
}

// Lays out tag, payload length, payload and check sum in one buffer. The check sum covers
// everything before it, the tag and length included.
bool LogWriter::writeRecord(std::uint32_t tag, const std::vector<std::uint8_t>& payload)
{
    if (failed_ || fd_ < 0) return false;
    std::vector<std::uint8_t> record;
    record.reserve(kRecordHead + payload.size() + kRecordTail);
    appendLogU32(record, tag);
    appendLogU32(record, static_cast<std::uint32_t>(payload.size()));
    record.insert(record.end(), payload.begin(), payload.end());
    appendLogU32(record, crc32(record.data(), record.size()));
    int error = 0;
    if (!writeAllLog(fd_, record.data(), record.size(), error)) {
        // Whatever part of the record got out is cut off again: readers then see only whole
        // records. Should even that fail, they stop at the broken one, as after a crash.
        if (::ftruncate(fd_, static_cast<off_t>(committed_)) == 0)
            ::lseek(fd_, static_cast<off_t>(committed_), SEEK_SET);
        return fail("writing the log failed", error);
    }
    // Moves only after a complete write, since it is both the offset of the next record and the
    // length to cut back to after a failure.
    committed_ += record.size();
    return true;
}

bool LogWriter::writeChunk()
{
    // Nothing waiting is a success, unless an earlier write failed; flush() relies on this to keep
    // reporting the failure.
    if (open_.count == 0) return !failed_;
    std::vector<std::uint8_t> payload;
    payload.reserve(kChunkHead + frames_.size());
    appendChunkSummary(payload, open_);
    payload.insert(payload.end(), frames_.begin(), frames_.end());
    // Must be taken before writeRecord(), which moves committed_ past this record.
    open_.offset = committed_;
    if (!writeRecord(kTagChunk, payload)) return false;
    chunks_.push_back(open_);
    open_ = ChunkInfo{};
    frames_.clear();
    return true;
}

bool LogWriter::writeGap()
{
    if (!pendingGap_) return !failed_;
    std::vector<std::uint8_t> payload;
    appendGapPayload(payload, gap_);
    if (!writeRecord(kTagGap, payload)) return false;
    gaps_.push_back(gap_);
    pendingGap_ = false;
    return true;
}

bool LogWriter::sample(std::int64_t t, const std::uint8_t* frame)
{
    if (failed_) return false;
    // Before the first sample or gap, end_ is just its initial 0 and says nothing about time, so
    // the order is not checked.
    if (samples_ + gapCount() > 0 && t < end_) return false;
    // The waiting gap lies before this sample and has to reach the file first.
    if (!writeGap()) return false;
    const std::int64_t period = header_.periodUs;
    // With t0 = 1000, a period of 500 and 3 samples held, only t = 2500 continues the chunk.
    const bool follows = open_.count > 0 && t == open_.t0 + static_cast<std::int64_t>(open_.count) * period;
    if (open_.count > 0 && (!follows || open_.count >= header_.chunkSamples)) {
        if (!writeChunk()) return false;
    }
    if (open_.count == 0) {
        open_ = ChunkInfo{};
        open_.t0 = t;
        // Opposite extremes, so that the first frame sets both limits.
        open_.min.fill(0xFF);
        open_.max.fill(0);
    }
    for (std::size_t c = 0; c < 4; ++c) {
        open_.min[c] = std::min(open_.min[c], frame[c]);
        open_.max[c] = std::max(open_.max[c], frame[c]);
    }
    // The fifth byte is treated as separate bits, hence OR and AND in place of a minimum and
    // maximum.
    open_.binaryOr |= frame[4];
    open_.binaryAnd &= frame[4];
    frames_.insert(frames_.end(), frame, frame + kFrameBytes);
    ++open_.count;
    ++samples_;
    end_ = t + period;
    return true;
}

bool LogWriter::gap(std::int64_t start, std::int64_t end, GapReason reason)
{
    if (failed_) return false;
    // Cuts off the part already covered: with end_ at 5000, a gap from 4000 to 7000 becomes 5000
    // to 7000. If nothing remains, the call still succeeds.
    if (samples_ + gapCount() > 0) start = std::max(start, end_);
    if (end <= start) return true;
    // Only a gap still in memory can grow. After a flush(), a touching gap of the same reason
    // becomes a record of its own.
    if (pendingGap_ && gap_.end == start && gap_.reason == reason) {
        gap_.end = end;
        end_ = end;
        return true;
    }
    if (!writeChunk() || !writeGap()) return false;
    gap_ = Gap{start, end, reason};
    pendingGap_ = true;
    end_ = end;
    return true;
}

// Ends the open chunk even when it is not full, so the next sample starts a new one although it
// follows at the period. The data is handed to the system without a sync to disk.
bool LogWriter::flush()
{
    return writeChunk() && writeGap();
}

bool LogWriter::close()
{
    // A repeated close() writes nothing and only tells whether the writer had failed.
    if (fd_ < 0) return !failed_;
    bool ok = flush();
    if (ok) {
        std::vector<std::uint8_t> index;
        index.reserve(8 + chunks_.size() * kIndexChunkEntry + gaps_.size() * kGapPayload);
        appendLogU32(index, static_cast<std::uint32_t>(chunks_.size()));
        appendLogU32(index, static_cast<std::uint32_t>(gaps_.size()));
        for (const ChunkInfo& c : chunks_) {
            const std::uint64_t at = c.offset;
            appendLogU32(index, static_cast<std::uint32_t>(at));
            appendLogU32(index, static_cast<std::uint32_t>(at >> 32));
            appendChunkSummary(index, c);
        }
        for (const Gap& g : gaps_) appendGapPayload(index, g);
        // Kept from before writeRecord() moves committed_, because the trailer must point at the
        // start of the index record.
        const std::uint64_t indexAt = committed_;
        ok = writeRecord(kTagIndex, index);
        if (ok) {
            // The trailer is a fixed 16 bytes (tag, 64-bit offset, check sum) without a length
            // field, so the index offset sits at a known distance from the file's end.
            std::vector<std::uint8_t> trailer;
            appendLogU32(trailer, kTagEnd);
            appendLogU32(trailer, static_cast<std::uint32_t>(indexAt));
            appendLogU32(trailer, static_cast<std::uint32_t>(indexAt >> 32));
            appendLogU32(trailer, crc32(trailer.data(), trailer.size()));
            int error = 0;
            if (!writeAllLog(fd_, trailer.data(), trailer.size(), error)) {
                if (::ftruncate(fd_, static_cast<off_t>(committed_)) != 0) {
                    // Left as it is: a reader walks the records and stops at the broken tail.
                }
                ok = fail("writing the log's index failed", error);
            } else {
                committed_ += trailer.size();
            }
        }
    }
    // The descriptor is closed after a failure too, but an error here is reported only if none
    // came before, which keeps the first reason in problem_.
    if (::close(fd_) != 0 && ok) ok = fail("closing the log failed", errno);
    fd_ = -1;
    return ok;
}

}  // namespace pl::logfile
