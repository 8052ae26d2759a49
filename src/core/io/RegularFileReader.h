#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pl::io {

// What reading a whole small file gave.
struct FileReadResult {
    enum class Status {
        Ok,
        Missing,     // no such file (or a directory on the way is missing)
        NotRegular,  // a directory, FIFO, device or socket: never opened for reading
        TooLarge,    // more bytes than the caller's limit
        ReadError,   // open or read failed; error holds errno
    };
    Status status = Status::Ok;
    int error = 0;
    bool opened = false;  // a ReadError came from read, not from open
    std::string bytes;

    bool ok() const { return status == Status::Ok; }
    // The reason in a few English words, for standard error and the trace.
    std::string describe() const;
};

// Reads files the program takes its settings and texts from. Only a regular file is read, so a
// FIFO cannot block the caller and a link to a device cannot feed it without end; a file
// larger than the limit is refused rather than read in part.
namespace regular_file_reader {
FileReadResult read(const std::string& path, std::size_t maxBytes);
// The first maxBytes of a file of any length. A read that fails part way keeps in `bytes`
// what came before the error, for a caller that takes as much of a record as it can.
FileReadResult readPrefix(const std::string& path, std::size_t maxBytes);
// The same, read straight into `into` (as many bytes as it holds): `got` says how many
// arrived, the rest of `into` is left as it was, and `bytes` stays empty.
FileReadResult readPrefixInto(const std::string& path, std::span<std::uint8_t> into, std::size_t& got);
}  // namespace regular_file_reader

}  // namespace pl::io
