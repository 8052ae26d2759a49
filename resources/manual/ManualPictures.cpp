// Pictures of the program's windows for the manual, drawn by the windows themselves on the
// offscreen platform with the built-in texts and a new project's values, so they show what the
// program shows and are made again with every build.
// Usage: manual-pictures OUTPUT_DIR
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "Workspace.h"
#include "diagnosis/SerialSetpointDialog.h"
#include "diagnosis/StatusInfoDialog.h"
#include "diagnosis/TestFunctionDialog.h"
#include "diagnosis/ValveInfoDialog.h"
#include "files/ProjectFileHooks.h"
#include "parameters/ParameterSheet.h"
#include "parameters/ParametersDialog.h"
#include "scope/ScopeSetupDialog.h"
#include "session/ProjectSession.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"

namespace {

// A window of the manual's pictures must never wait for a click.
class SilentMessages : public pl::ui::MessageService {
protected:
    pl::ui::MessageAnswer present(const pl::ui::Message& message) override
    {
        std::fprintf(stderr, "manual-pictures: message while drawing: %s\n", qPrintable(message.text));
        return pl::ui::MessageAnswer::Cancel;
    }
};

bool savePicture(QWidget& window, const QString& path)
{
    window.show();
    QApplication::processEvents();
    // Narrow enough for the help window's text beside its contents.
    constexpr int maxWidth = 640;
    QPixmap picture = window.grab();
    if (picture.width() > maxWidth) picture = picture.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    const bool saved = picture.save(path, "PNG");
    if (!saved) std::fprintf(stderr, "manual-pictures: cannot write %s\n", qPrintable(path));
    window.hide();
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: manual-pictures OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) return 1;

    auto ws = std::make_unique<pl::Workspace>();
    SilentMessages messages;
    pl::ui::UiContext ui(*ws, ws->texts, messages);
    pl::files::ProjectFileHooks quiet;
    pl::session::startNewProject(*ws, "UNKNOWN", quiet);
    // The built-in profile (a folder without RGL_para.ini): its defaults, nothing locked.
    const QTemporaryDir noProfile;
    pl::session::loadParameterProfile(*ws, noProfile.path().toStdString(), false);

    bool ok = true;
    {
        pl::ui::ParametersDialog parameters(ui, nullptr);
        const char* const names[pl::ui::ParameterSheet::kPageCount] = {
            "control",       "setpoint",     "analog",      "autosafe",
            "digital-input", "display-keys", "digital-out", "error"};
        for (int i = 0; i < pl::ui::ParameterSheet::kPageCount; ++i) {
            parameters.sheet()->setCurrentIndex(i);
            ok = savePicture(parameters, out + QStringLiteral("/parameters-%1.png").arg(names[i])) && ok;
        }
    }
    {
        pl::ui::ScopeSetupDialog setup(ui);
        ok = savePicture(setup, out + QStringLiteral("/scope-setup.png")) && ok;
    }
    {
        pl::ui::ValveInfoDialog info(ui);
        ok = savePicture(info, out + QStringLiteral("/valve-info.png")) && ok;
    }
    {
        pl::ui::StatusInfoDialog status(ui);
        ok = savePicture(status, out + QStringLiteral("/status-info.png")) && ok;
    }
    {
        pl::ui::SerialSetpointDialog setpoint(ui);
        ok = savePicture(setpoint, out + QStringLiteral("/serial-setpoint.png")) && ok;
    }
    {
        pl::ui::TestFunctionDialog test(ui);
        ok = savePicture(test, out + QStringLiteral("/test-function.png")) && ok;
    }
    return ok ? 0 : 1;
}
