/*
 * Recognises the working-folder option, builds the folder's path and enters it.
 */
#include "shell/UserFolder.h"

#include <filesystem>
#include <system_error>

namespace pl::ui {

bool user_folder::requested(const QStringList& arguments)
{
    // Skips the first entry, the program itself.
    return arguments.mid(1).contains(QLatin1String(kOption));
}

QString user_folder::in(const QString& home)
{
    return home + QLatin1Char('/') + QLatin1String(kName);
}

bool user_folder::enter(const QString& folder, QString& error)
{
    namespace fs = std::filesystem;
    const fs::path path = folder.toStdString();
    std::error_code ec;
    fs::create_directories(path, ec);
    if (!ec && !fs::is_directory(path, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    // Changing directory comes last and only without an earlier error, so a failed creation leaves
    // the current directory alone.
    if (!ec) fs::current_path(path, ec);
    if (ec) {
        error = QString::fromStdString(ec.message());
        return false;
    }
    return true;
}

}  // namespace pl::ui
