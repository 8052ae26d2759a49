#include "io/RegularFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pl::io {

std::string FileReadResult::describe() const
{
    switch (status) {
        case Status::Ok:
            return "read";
        case Status::Missing:
            return "no such file";
        case Status::NotRegular:
            return "not a regular file";
        case Status::TooLarge:
            return "too large";
        case Status::ReadError:
            break;
    }
    return std::strerror(error);
}

namespace regular_file_reader {
namespace {

int openRegular(const std::string& path, std::size_t maxBytes, bool prefix, FileReadResult& r,
                std::size_t& size)
{
    auto fail = [&r](FileReadResult::Status status, int error) {
        r.status = status;
        r.error = error;
        return -1;
    };

    // Looked at before opening: opening a device can have effects of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        return fail(err == ENOENT || err == ENOTDIR ? FileReadResult::Status::Missing
                                                    : FileReadResult::Status::ReadError,
                    err);
    }
    if (!S_ISREG(st.st_mode)) return fail(FileReadResult::Status::NotRegular, 0);
    if (!prefix && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return fail(FileReadResult::Status::TooLarge, 0);

    // Non-blocking, so a FIFO put in place since the check cannot hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(FileReadResult::Status::ReadError, errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(FileReadResult::Status::NotRegular, 0);
    }
    r.opened = true;
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

// Reads into `buffer` from `got` on until it is full or the file ends; 0, or the errno of a
// read that failed (what came before it stays counted in `got`).
int fill(int fd, std::span<std::uint8_t> buffer, std::size_t& got)
{
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

FileReadResult readUpTo(const std::string& path, std::size_t maxBytes, bool prefix)
{
    FileReadResult r;
    auto fail = [&r](FileReadResult::Status status, int error) {
        r.status = status;
        r.error = error;
        r.bytes.clear();
        return r;
    };
    std::size_t size = 0;
    const int fd = openRegular(path, maxBytes, prefix, r, size);
    if (fd < 0) return r;

    // Room for one byte beyond the limit tells a file that grew since the check.
    const std::size_t limit = prefix ? maxBytes : maxBytes + 1;
    r.bytes.resize(std::min(limit, size + 1));
    std::size_t got = 0;
    for (;;) {
        const int err =
            fill(fd, std::span(reinterpret_cast<std::uint8_t*>(r.bytes.data()), r.bytes.size()), got);
        if (err != 0) {
            ::close(fd);
            if (!prefix) return fail(FileReadResult::Status::ReadError, err);
            r.status = FileReadResult::Status::ReadError;
            r.error = err;
            r.bytes.resize(got);
            return r;
        }
        if (got < r.bytes.size() || got == limit) break;  // the end of the file, or the limit
        r.bytes.resize(std::min(limit, 2 * r.bytes.size()));
    }
    ::close(fd);
    if (got > maxBytes) return fail(FileReadResult::Status::TooLarge, 0);
    r.bytes.resize(got);
    return r;
}

}  // namespace
}  // namespace regular_file_reader

FileReadResult regular_file_reader::read(const std::string& path, std::size_t maxBytes)
{
    return readUpTo(path, maxBytes, false);
}

FileReadResult regular_file_reader::readPrefix(const std::string& path, std::size_t maxBytes)
{
    return readUpTo(path, maxBytes, true);
}

FileReadResult regular_file_reader::readPrefixInto(const std::string& path, std::span<std::uint8_t> into,
                                                   std::size_t& got)
{
    FileReadResult r;
    got = 0;
    std::size_t size = 0;
    const int fd = openRegular(path, into.size(), true, r, size);
    if (fd < 0) return r;
    if (const int err = fill(fd, into, got); err != 0) {
        r.status = FileReadResult::Status::ReadError;
        r.error = err;
    }
    ::close(fd);
    return r;
}

}  // namespace pl::io
