/*
 * Opens a log through a read-only memory mapping and keeps a list of its chunks and gaps. Opening
 * checks the header and then tries the index at the end of the file; without a usable index it
 * walks the records from the header on. For a log still being written, refresh maps the grown file
 * and continues the walk where it stopped. Chunks found by the walk have had their check sum
 * tested, while those from the index are tested when their frames are first asked for. Frames are
 * handed out as pointers into the mapping, so a refresh that maps the file anew makes them
 * invalid.
 */
#include "logfile/LogReader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pl::logfile {

namespace {

// Put together byte by byte because records follow each other without padding, so a number can lie
// at an unaligned address.
std::uint32_t readLogU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t readLogU64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(readLogU32(p)) | static_cast<std::uint64_t>(readLogU32(p + 4)) << 32;
}
// Reads the 22 bytes that a chunk payload and an index entry have in common. The offset is not
// among them and is left for the caller to set.
ChunkInfo readChunkSummary(const std::uint8_t* p)
{
    ChunkInfo c;
    c.t0 = static_cast<std::int64_t>(readLogU64(p));
    c.count = readLogU32(p + 8);
    std::copy(p + 12, p + 16, c.min.begin());
    std::copy(p + 16, p + 20, c.max.begin());
    c.binaryOr = p[20];
    c.binaryAnd = p[21];
    return c;
}
// The reason is cast without a test; callers pass it to knownGapReason before they keep the gap.
Gap readGapPayload(const std::uint8_t* p)
{
    return Gap{static_cast<std::int64_t>(readLogU64(p)), static_cast<std::int64_t>(readLogU64(p + 8)),
               static_cast<GapReason>(readLogU32(p + 16))};
}
bool knownGapReason(GapReason r)
{
    return r == GapReason::SpoiledSample || r == GapReason::StreamLost || r == GapReason::DeviceGone ||
           r == GapReason::Overrun;
}
std::string atByte(std::uint64_t offset)
{
    return " at byte " + std::to_string(offset);
}

}  // namespace

// Also releases what an open that failed halfway had acquired, since open leaves its descriptor
// and mapping in place.
LogReader::~LogReader()
{
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), mapped_);
    if (fd_ >= 0) ::close(fd_);
}

bool LogReader::map(std::uint64_t size)
{
    // mmap refuses a length of zero, so an empty file is left unmapped and open rejects it by its
    // size.
    if (size == 0) return true;
    // The new mapping first: should it fail, the old one still serves what was read.
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) return false;
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), mapped_);
    data_ = static_cast<const std::uint8_t*>(p);
    mapped_ = size;
    return true;
}

// Call it after the record has been added to its list: a total of 1 marks the first record, which
// sets the start. The end only moves forward, even if a gap ends before the record ahead of it.
void LogReader::noteSpan(std::int64_t from, std::int64_t to)
{
    if (chunks_.size() + gaps_.size() == 1) begin_ = from;
    end_ = std::max(end_, to);
}

bool LogReader::open(const std::string& path, std::string& problem)
{
    // O_NONBLOCK keeps the open of a named pipe without a writer from hanging; the test for a
    // regular file then turns it away.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    if (!map(size_)) {
        problem = std::string("cannot be mapped: ") + std::strerror(errno);
        return false;
    }
    if (size_ < kHeaderSize) {
        // Compares as much of the magic as the file holds. The 5 bytes PLLOG count as a log cut
        // short, while an empty file, with n = 0, is not taken for a log and its data is not
        // touched.
        const std::size_t n = std::min<std::size_t>(size_, kMagic.size());
        problem = n > 0 && std::equal(data_, data_ + n, kMagic.begin())
                      ? "cut short: it ends inside its header (" + std::to_string(size_) + " bytes)"
                      : "not a Pneumalink log (it does not start as one)";
        return false;
    }
    if (!header_.decode(std::span<const std::uint8_t, kHeaderSize>(data_, kHeaderSize), problem))
        return false;
    scanned_ = kHeaderSize;
    std::string indexProblem;
    // A damaged index does not fail the open: its problem text is dropped and the walk over the
    // records decides.
    if (readIndex(indexProblem)) return true;
    // No index (still being written, or cut short): the records themselves say what there is.
    chunks_.clear();
    checked_.clear();
    gaps_.clear();
    samples_ = 0;
    scanned_ = kHeaderSize;
    return scan(problem);
}

// Returns false at the first thing that does not fit and may leave lists partly filled, which open
// clears before it scans. Only the heads of the chunk records are compared here, so opening a long
// log does not read all its samples.
bool LogReader::readIndex(std::string& problem)
{
    if (size_ < kHeaderSize + kTrailerSize) return false;
    const std::uint8_t* t = data_ + size_ - kTrailerSize;
    if (readLogU32(t) != kTagEnd || crc32(t, 12) != readLogU32(t + 12)) return false;
    const std::uint64_t at = readLogU64(t + 4);
    if (at < kHeaderSize || at + kRecordHead > size_ - kTrailerSize) return false;
    const std::uint8_t* r = data_ + at;
    const std::uint64_t length = readLogU32(r + 4);
    // The index record has to end exactly where the trailer begins.
    if (readLogU32(r) != kTagIndex || at + kRecordHead + length + kRecordTail != size_ - kTrailerSize)
        return false;
    if (crc32(r, kRecordHead + length) != readLogU32(r + kRecordHead + length)) {
        problem = "index damaged";
        return false;
    }
    const std::uint8_t* p = r + kRecordHead;
    if (length < 8) return false;
    const std::uint64_t nChunks = readLogU32(p);
    const std::uint64_t nGaps = readLogU32(p + 4);
    // Ties both counts to the length of the record before memory is reserved for them: 2 chunks
    // and 1 gap need 8 + 64 + 24 = 96 bytes.
    if (8 + nChunks * kIndexChunkEntry + nGaps * kGapPayload != length) return false;
    p += 8;
    chunks_.reserve(nChunks);
    std::int64_t last = 0;
    for (std::uint64_t i = 0; i < nChunks; ++i, p += kIndexChunkEntry) {
        ChunkInfo c = readChunkSummary(p + 8);
        c.offset = readLogU64(p);
        // The entry must name a chunk record of its size inside the file, in time order.
        if (c.offset < kHeaderSize || c.offset + kRecordHead > at || c.count == 0 ||
            c.count > kMaxChunkSamples)
            return false;
        const std::uint8_t* rec = data_ + c.offset;
        if (readLogU32(rec) != kTagChunk || readLogU32(rec + 4) != kChunkHead + c.count * kFrameBytes ||
            c.offset + kRecordHead + readLogU32(rec + 4) + kRecordTail > at || c.t0 < last)
            return false;
        // The next chunk may start at this time or later, but not overlap.
        last = chunkEnd(c);
        chunks_.push_back(c);
        samples_ += c.count;
    }
    for (std::uint64_t i = 0; i < nGaps; ++i, p += kGapPayload) {
        const Gap g = readGapPayload(p);
        if (!knownGapReason(g.reason) || g.end < g.start) return false;
        gaps_.push_back(g);
    }
    // 0 means not tested yet; frames turns it into 1 for good or 2 for damaged.
    checked_.assign(chunks_.size(), 0);
    begin_ = chunks_.empty() ? 0 : chunks_.front().t0;
    end_ = chunks_.empty() ? 0 : chunkEnd(chunks_.back());
    if (!gaps_.empty()) {
        // Without chunks begin_ is only a placeholder 0, and std::min would keep it instead of the
        // gap's start.
        begin_ = chunks_.empty() ? gaps_.front().start : std::min(begin_, gaps_.front().start);
        end_ = std::max(end_, gaps_.back().end);
    }
    complete_ = true;
    scanned_ = size_;
    return true;
}

// Reads on from scanned_, so it serves both the first walk and each refresh. A record that runs
// past the end of the file is no error, but one that contradicts the format ends the walk with
// false; what was listed before it stays listed.
bool LogReader::scan(std::string& problem)
{
    std::uint64_t pos = scanned_;
    while (pos + kRecordHead <= size_) {
        const std::uint8_t* r = data_ + pos;
        const std::uint32_t tag = readLogU32(r);
        const std::uint64_t length = readLogU32(r + 4);
        // The trailer has no record frame of its own and is accepted only as the last 16 bytes of
        // the file.
        if (tag == kTagEnd && pos + kTrailerSize == size_) {
            complete_ = true;
            pos = size_;
            break;
        }
        if (tag != kTagChunk && tag != kTagGap && tag != kTagIndex) {
            problem = "damaged" + atByte(pos) + " (no record starts there)";
            return false;
        }
        // A length no record of its kind can have is damage, not a record still being written.
        const std::uint64_t longest = tag == kTagGap ? kGapPayload
                                      : tag == kTagChunk
                                          ? kChunkHead + std::uint64_t{header_.chunkSamples} * kFrameBytes
                                          : size_;
        if (length > longest) {
            problem = "damaged" + atByte(pos) + " (a record of impossible length)";
            return false;
        }
        // pos stays at the start of this record, so the next refresh reads it again from its head.
        if (pos + kRecordHead + length + kRecordTail > size_) break;  // not written whole yet
        if (crc32(r, kRecordHead + length) != readLogU32(r + kRecordHead + length)) {
            problem = "damaged" + atByte(pos) + " (record check sum wrong)";
            return false;
        }
        const std::uint8_t* p = r + kRecordHead;
        if (tag == kTagChunk) {
            // A payload shorter than the chunk head is not parsed; the empty summary stands in
            // until the test below rejects it.
            ChunkInfo c = length >= kChunkHead ? readChunkSummary(p) : ChunkInfo{};
            if (length < kChunkHead || c.count == 0 || c.count > header_.chunkSamples ||
                length != kChunkHead + c.count * kFrameBytes) {
                problem = "damaged" + atByte(pos) + " (a chunk of the wrong size)";
                return false;
            }
            // end_ covers gaps as well, so a chunk may not begin inside a gap noted before it. The
            // very first record has nothing to be compared with.
            if ((!chunks_.empty() || !gaps_.empty()) && c.t0 < end_) {
                problem = "damaged" + atByte(pos) + " (its time goes back)";
                return false;
            }
            c.offset = pos;
            chunks_.push_back(c);
            // The check sum was tested just above, so frames need not do it again.
            checked_.push_back(1);
            samples_ += c.count;
            noteSpan(c.t0, chunkEnd(c));
        } else if (tag == kTagGap) {
            const Gap g = length == kGapPayload ? readGapPayload(p) : Gap{0, -1, GapReason::StreamLost};
            if (length != kGapPayload || !knownGapReason(g.reason) || g.end < g.start) {
                problem = "damaged" + atByte(pos) + " (a gap record that makes no sense)";
                return false;
            }
            gaps_.push_back(g);
            noteSpan(g.start, g.end);
        }
        // An index record adds nothing here and is just stepped over.
        pos += kRecordHead + length + kRecordTail;
    }
    scanned_ = pos;
    // The bytes of a record not yet whole. With chunks of 1024 samples a record takes 5156 bytes,
    // so a file of 8000 bytes has its first record end at 5668 and leaves 2332 unfinished.
    unfinished_ = size_ - pos;
    return true;
}

// True only if a chunk or gap was added. A file that grew by part of a record, or just by its
// index and trailer, gives false.
bool LogReader::refresh()
{
    if (fd_ < 0 || complete_) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size <= size_) return false;
    const std::size_t before = chunks_.size() + gaps_.size();
    if (!map(size)) return false;
    // Set only once the mapping covers the new size, because scan reads up to size_. If mapping
    // fails, the old size stays and a later call tries again.
    size_ = size;
    std::string problem;
    scan(problem);  // a record damaged after open: what came before stays shown
    return chunks_.size() + gaps_.size() != before;
}

// Tests the check sum on the first request and remembers the outcome, so later calls for the same
// chunk cost next to nothing. An index out of range gives null and leaves problem untouched.
const std::uint8_t* LogReader::frames(std::size_t i, std::string* problem)
{
    if (i >= chunks_.size()) return nullptr;
    const ChunkInfo& c = chunks_[i];
    const std::uint8_t* r = data_ + c.offset;
    const std::uint64_t length = kChunkHead + static_cast<std::uint64_t>(c.count) * kFrameBytes;
    if (checked_[i] == 0) {
        checked_[i] = crc32(r, kRecordHead + length) == readLogU32(r + kRecordHead + length) ? 1 : 2;
    }
    if (checked_[i] == 2) {
        if (problem) *problem = "damaged" + atByte(c.offset) + " (record check sum wrong)";
        return nullptr;
    }
    return r + kRecordHead + kChunkHead;
}

// Binary search for the first chunk that ends after t, which relies on the chunks being in time
// order. With chunks over [0, 100) and [200, 300), t = 150 gives 1, and t = 300 gives 2, the
// number of chunks, which callers must test for.
std::size_t LogReader::chunkAt(std::int64_t t) const
{
    const auto it = std::partition_point(chunks_.begin(), chunks_.end(),
                                         [&](const ChunkInfo& c) { return chunkEnd(c) <= t; });
    return static_cast<std::size_t>(it - chunks_.begin());
}

}  // namespace pl::logfile
