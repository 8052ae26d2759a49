#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "files/FileReplacer.h"

namespace pl::files {

// The one way the programs write what a user asked for (reports, pictures, CSV, exports):
// - a regular file, or a name that does not exist yet, is saved by FileReplacer: replaced
//   whole or left as it was;
// - anything else the name leads to (a device, a FIFO, a terminal, a pipe behind
//   /dev/stdout) is written in place and stays what it is;
// - an output that is one of the command's inputs is refused before anything is written;
// - a failed or short write is an error, never a success.
// Names are bytes and are used exactly as given.
namespace output_file {
FileWriteResult write(const std::string& path, std::string_view bytes,
                      const std::vector<std::string>& inputs = {});
// The same for content produced piece by piece (see ContentProducer). A device, FIFO or
// terminal keeps the pieces written before the producer gave up.
FileWriteResult write(const std::string& path, const ContentProducer& produce,
                      const std::vector<std::string>& inputs = {});

// Refuses an output that is one of the inputs (the same file, whatever the names, links
// or hard links), so a command can say so before it does its work.
FileWriteResult check(const std::string& path, const std::vector<std::string>& inputs);
}  // namespace output_file

}  // namespace pl::files
