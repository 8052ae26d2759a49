#include "history/HistorySetting.h"

#include "files/LinkSettings.h"
#include "files/ProfileFile.h"
#include "history/HistoryStore.h"

namespace pl::history {

namespace {

constexpr const char* kSettingSection = "VALVE-HISTORY";
constexpr const char* kSettingKey = "LOCATION";

}  // namespace

std::string history_setting::configured(const std::string& directory)
{
    const auto path = files::ProfileFile::pathIn(directory, files::LinkSettings::kFileName);
    if (!path) return {};
    files::ProfileFile file(*path);
    file.load();
    return file.get(kSettingSection, kSettingKey, "");
}

std::string history_setting::location(const std::string& directory)
{
    const std::string set = configured(directory);
    return set.empty() ? HistoryStore::defaultLocation(false) : set;
}

std::optional<std::string> history_setting::store(const std::string& directory, const std::string& location)
{
    if (HistoryStore::shownLocation(location) != location) {
        return "a password is not kept in the settings: leave it out of the URL and give it in the server's "
               "password file (~/.pgpass) or PGPASSWORD";
    }
    const auto path = files::ProfileFile::pathIn(directory, files::LinkSettings::kFileName);
    if (!path) return std::string("the working folder's path is too long");
    files::ProfileFile file(*path);
    file.load();
    if (!file.set(kSettingSection, kSettingKey, location))
        return "the location cannot be stored: " + location;
    if (!file.save()) return "cannot write " + *path;
    return std::nullopt;
}

}  // namespace pl::history
