#pragma once
#include <QString>

#include "shell/DialogBase.h"

class QLabel;

namespace pl::ui {

// Program release and the build time of the running executable.
class AboutDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 102;
    static constexpr const char* kRelease = "Release 1.01";

    // timestamp: the program timestamp ("%Y%m%d %H%M%S"); its field is hidden when empty.
    AboutDialog(UiContext& ui, const QString& timestamp, QWidget* parent = nullptr);

    // Modification time of the file as "yyyyMMdd HHmmss" local time; empty when it cannot
    // be read. The default is the running program itself.
    static QString programTimestamp(const QString& executable = QStringLiteral("/proc/self/exe"));
};

}  // namespace pl::ui
