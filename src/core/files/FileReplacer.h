#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace pl::files {

// What saving a file gave.
struct FileWriteResult {
    bool ok = true;
    std::string detail;  // when not ok: the step and the system's words, e.g. "open: Permission denied"
    // When not ok: the producer gave up (detail is its reason), not the system.
    bool producerFailed = false;
};

// Content too large to hold in memory, handed over piece by piece: the producer calls `put`
// with each piece in order (false: the write failed, stop producing) and returns an empty
// text when it is done, else why it could not produce the content, which leaves a replaced
// file as it was. It may be asked once more from the start when the first file it filled
// could not be kept.
using PieceSink = std::function<bool(std::string_view)>;
using ContentProducer = std::function<std::string(const PieceSink& put)>;

// Saves a whole file the way an editor does:
// - through symbolic links, so a link stays a link;
// - only where the file may be written: a read-only file is refused, not replaced;
// - normally into a new file beside it that replaces it in one rename once complete, so a
//   crash, a full disk or a killed process leaves the old file whole; the new file keeps the
//   old one's mode, owner and group;
// - in place when replacing would change what the file is: more than one hard link, an owner
//   or group the new file cannot be given, or a directory that takes no new files.
// The temporary file has no name until it is complete where the file system allows; a named
// one left by a killed save is removed by the next save of the same file.
namespace file_replacer {
FileWriteResult replace(const std::string& path, std::string_view bytes);
FileWriteResult replace(const std::string& path, const ContentProducer& produce);

// The path a save writes: symbolic links followed to the file they name, also when the last
// one names a file that does not exist yet.
std::string resolveLinks(const std::string& path);

// Whether `name` is one of the temporary files replace() makes beside `targetName`.
bool isTemporaryName(std::string_view name, std::string_view targetName);
}  // namespace file_replacer

}  // namespace pl::files
