#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "blocks/ParameterSet.h"
#include "blocks/ShowFlags.h"
#include "files/ProfileFile.h"

namespace pl::files {

// The parameter profile RGL_para.ini: for each of the 53 profile parameters a flag key
// ("SHOW" = editable, anything else locked) and a value key "VALUE_<key>" with its default.
// Read once at start into ShowFlags and the profile defaults, then written straight back, so
// the file always lists every key in its written format.
namespace parameter_profile {
inline constexpr const char* kFileName = "RGL_para.ini";
inline constexpr int kParameterCount = 53;

std::optional<std::string> filePath(const std::string& directory);

// Fills every flag and the 53 profile fields of `defaults` from the file (missing file,
// keys or an over-long path give the built-in defaults and "SHOW"), then sets
// PARAMETER_SETTING to 0. Other fields of `defaults` are left as they are. A file that
// cannot be used gives the defaults too, and is returned for the caller to report.
ProfileProblem read(const std::string& directory, blocks::ShowFlags& flags, blocks::ParameterSet& defaults);

// Writes all 106 keys. Returns false when the file cannot be written or cannot be used
// (the values read stay in use).
bool write(const std::string& directory, const blocks::ShowFlags& flags,
           const blocks::ParameterSet& defaults);

// The same on a profile held in memory: read() leaves the fields as above, write() sets the
// 106 keys without saving (false when one was refused). The two above load and save around these.
void read(const ProfileFile& file, blocks::ShowFlags& flags, blocks::ParameterSet& defaults);
bool write(ProfileFile& file, const blocks::ShowFlags& flags, const blocks::ParameterSet& defaults);

// The parameter key of a ShowFlags index ("" outside 0..52), and the index of a key (-1
// for none), for the pages that enable fields by their flag.
std::string_view key(int flagIndex);
int flagIndex(std::string_view key);

// The text conversions of the file, independent of the process locale.
std::int32_t toInteger(std::string_view text);
float toDecimal(std::string_view text);
std::string formatDecimal(float value, int decimals);
}  // namespace parameter_profile

}  // namespace pl::files
