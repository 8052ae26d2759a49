#pragma once
#include <string>
#include <vector>

namespace pl::text {

// Puts args[0] .. args[8] in place of %1 .. %9 in a numbered text. A translation may order
// them as its language needs; a marker without an argument stays as it is, and nothing in an
// argument is read as a marker, so a device name or a translation cannot change the result
// beyond its own text.
std::string withArgs(const std::string& pattern, const std::vector<std::string>& args);

}  // namespace pl::text
