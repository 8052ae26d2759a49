#pragma once
#include <optional>
#include <string>

namespace pl::history {

// Where a station's programs keep the valve history: the LOCATION of section VALVE-HISTORY in
// the working directory's RGL_com.ini, beside the port slots; the user's default file when none.
namespace history_setting {
// The location set in `directory`, else HistoryStore::defaultLocation().
std::string location(const std::string& directory);
// The location set in `directory`; empty when none is.
std::string configured(const std::string& directory);
// Stores `location` (empty: back to the default). A URL holding a password is refused, so it
// is never written into a file others may read: the server's password file or PGPASSWORD
// holds it. Returns the reason when it was not stored.
std::optional<std::string> store(const std::string& directory, const std::string& location);
}  // namespace history_setting

}  // namespace pl::history
