#pragma once
#include <QString>
#include <QStringList>

namespace pl::ui {

// The per-user working folder (~/Pneumalink) that the menu entry starts the program in, so
// the settings files, the trace and the projects do not land in the home folder itself.
namespace user_folder {
inline constexpr const char* kOption = "--user-folder";
inline constexpr const char* kName = "Pneumalink";

// Whether the arguments (the program first) ask for it.
bool requested(const QStringList& arguments);
// The folder in a home folder.
QString in(const QString& home);
// Creates the folder when missing and makes it the current directory. On failure the
// current directory stays and error says why.
bool enter(const QString& folder, QString& error);
}  // namespace user_folder

}  // namespace pl::ui
