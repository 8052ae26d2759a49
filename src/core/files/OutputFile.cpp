/*
 * Writes a program's output to a path, choosing the method by what the path leads to. write() runs
 * check() first, then sends pipes and devices to writeToSpecialFile() and leaves the rest,
 * directories included, to file_replacer. Both routes draw the content from a producer, so the
 * overload for ready bytes wraps them in one that puts a single piece.
 */
#include "files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pl::files {

namespace {

FileWriteResult outputFailure(const char* step, int err)
{
    return FileWriteResult{false, std::string(step) + ": " + std::strerror(err)};
}

// Sequential writes: a pipe or a device has no offsets. A write that takes nothing is a
// failure too, or a full device would spin here.
bool writeAllSequential(int fd, std::string_view bytes, int& err)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

FileWriteResult writeToSpecialFile(const std::string& path, const ContentProducer& produce)
{
    // Neither O_CREAT nor O_TRUNC is given, since the caller has found the path to exist. Opening
    // a FIFO waits here for a reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return outputFailure("open", errno);
    int err = 0;
    bool written = true;
    const std::string problem = produce([&](std::string_view piece) {
        // After a failed write this stays false and later pieces are dropped, even if the producer
        // ignores the answer; err keeps the first error.
        written = written && writeAllSequential(fd, piece, err);
        return written;
    });
    // Closing comes before the results are judged, so no return leaks the descriptor. A write
    // error outranks a close error, and both outrank the producer's reason.
    if (::close(fd) != 0 && written) return outputFailure("close", errno);
    if (!written) return outputFailure("write", err);
    if (!problem.empty()) {
        FileWriteResult r{false, problem};
        r.producerFailed = true;
        return r;
    }
    return {};
}

}  // namespace

FileWriteResult output_file::check(const std::string& path, const std::vector<std::string>& inputs)
{
    struct stat out {};
    if (::stat(path.c_str(), &out) != 0) return {};  // a new file is nobody's input
    for (const std::string& input : inputs) {
        struct stat in {};
        if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
            return FileWriteResult{false, "it is the input file " + input + "; nothing written"};
        }
    }
    return {};
}

FileWriteResult output_file::write(const std::string& path, std::string_view bytes,
                                   const std::vector<std::string>& inputs)
{
    return write(
        path,
        [bytes](const PieceSink& put) {
            // The answer can be ignored, as both routes remember a failed write themselves.
            put(bytes);
            return std::string();
        },
        inputs);
}

FileWriteResult output_file::write(const std::string& path, const ContentProducer& produce,
                                   const std::vector<std::string>& inputs)
{
    if (FileWriteResult same = check(path, inputs); !same.ok) return same;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        return writeToSpecialFile(path, produce);
    }
    return file_replacer::replace(path, produce);
}

}  // namespace pl::files
