/*
 * Gives tests a directory that is removed with its owner, and a parser that cuts debug.txt back
 * into prefix, payload and source name. The file is read in one go, so records written afterwards
 * are not seen. Malformed text is reported as a test failure and not thrown.
 */
#pragma once
// A trace log in a fresh temporary directory, and its records read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "link/TraceLog.h"

namespace pl::link::testing {

struct TraceRecord {
    std::string prefix;   // "Snd  ", "Rcv  ", "Info ", "xxx  "
    std::string payload;  // between "'" and "' \t[File: "
    std::string file;     // base name in the suffix
};

class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string; on failure
        // path_ stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "pl-link-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path)
{
    // Binary mode keeps CR LF as written. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits debug.txt (after its header lines) into records; each must end in " \r\n".
inline std::vector<TraceRecord> traceRecords(const std::string& dir, int headerLines = 1)
{
    const std::string text = readFile(dir + "/debug.txt");
    std::vector<TraceRecord> out;
    std::size_t pos = 0;
    int line = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            ADD_FAILURE() << "record without CR LF: " << text.substr(pos);
            break;
        }
        const std::string rec = text.substr(pos, end - pos);
        pos = end + 2;
        if (line++ < headerLines) continue;
        const std::size_t open = rec.find(": '");
        // Searched from the end, so a payload that contains the same text does not cut the record
        // short.
        const std::size_t suffix = rec.rfind("' \t[File: ");
        if (open == std::string::npos || suffix == std::string::npos || suffix < open) {
            ADD_FAILURE() << "malformed record: " << rec;
            continue;
        }
        const std::size_t comma = rec.find(", Line: ", suffix);
        // The offsets are the marker lengths: 3 for the colon, space and quote, 10 for the text
        // from the closing quote through "[File: ".
        out.push_back({rec.substr(0, 5), rec.substr(open + 3, suffix - open - 3),
                       rec.substr(suffix + 10, comma - suffix - 10)});
    }
    return out;
}

inline std::vector<std::string> tracePayloads(const std::string& dir, int headerLines = 1)
{
    std::vector<std::string> out;
    for (const auto& r : traceRecords(dir, headerLines)) out.push_back(r.payload);
    return out;
}

}  // namespace pl::link::testing
