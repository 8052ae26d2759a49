// Pictures of the program's windows for the manual, drawn by the windows themselves on the
// offscreen platform with the built-in texts and a new project's values, so they show what the
// program shows and are made again with every build.
// Usage: manual-pictures OUTPUT_DIR
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "Workspace.h"
#include "diagnosis/SerialSetpointDialog.h"
#include "diagnosis/StatusInfoDialog.h"
#include "diagnosis/TestFunctionDialog.h"
#include "diagnosis/ValveInfoDialog.h"
#include "engine/Device.h"
#include "files/ProjectFileHooks.h"
#include "history/HistoryStore.h"
#include "history/ValveHistoryDialog.h"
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
    // Answers at once with Cancel. The text goes to stderr for the build log, but a message alone
    // does not change the exit code.
    pl::ui::MessageAnswer present(const pl::ui::Message& message) override
    {
        std::fprintf(stderr, "manual-pictures: message while drawing: %s\n", qPrintable(message.text));
        return pl::ui::MessageAnswer::Cancel;
    }
};

// Shows the window, saves what it draws and hides it again, also when saving failed, so the same
// window can be passed in again for its next page.
bool savePicture(QWidget& window, const QString& path)
{
    window.show();
    // Handles the events that showing the window has queued, such as layout and resizing, before
    // the picture is taken.
    QApplication::processEvents();
    // Narrow enough for the help window's text beside its contents.
    constexpr int maxWidth = 640;
    QPixmap picture = window.grab();
    // Only shrinks, and keeps the proportions: 1280 x 900 becomes 640 x 450, while a window 500
    // wide stays as it is.
    if (picture.width() > maxWidth) picture = picture.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    const bool saved = picture.save(path, "PNG");
    if (!saved) std::fprintf(stderr, "manual-pictures: cannot write %s\n", qPrintable(path));
    window.hide();
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, since Qt picks its platform there. A value
    // already in the environment is kept, so the windows can also be drawn on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after QApplication is constructed, because Qt removes the options it knows, such as
    // -platform, from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: manual-pictures OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) return 1;

    // The workspace, device and messages come before ui, which is built from them, and are
    // therefore destroyed after it.
    auto ws = std::make_unique<pl::Workspace>();
    // A device of its own that no engine works on: the windows are drawn, never run.
    pl::engine::Device device(ws->flags.testMode);
    SilentMessages messages;
    pl::ui::UiContext ui(*ws, device, ws->texts, messages);
    pl::files::ProjectFileHooks quiet;
    // The new project comes first; the profile is then loaded into that same workspace, and the
    // dialogs below are all built on the result.
    pl::session::startNewProject(*ws, "UNKNOWN", quiet);
    // The built-in profile (a folder without RGL_para.ini): its defaults, nothing locked.
    const QTemporaryDir noProfile;
    pl::session::loadParameterProfile(*ws, noProfile.path().toStdString(), false);

    // Each call below stands to the left of "&& ok", so it runs even after an earlier failure;
    // with ok in front, the first failure would skip every later picture.
    bool ok = true;
    {
        pl::ui::ParametersDialog parameters(ui, nullptr);
        // The file names in the order of the sheet's tabs, as i picks both. The array is sized by
        // kPageCount: too many names do not compile, but a missing one would be a null pointer.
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
    {
        // A short history of two valves: reads, a backed-up write, and step recordings whose
        // settling drifts away from the first one.
        const QTemporaryDir folder;
        // The database lives in a temporary folder that is declared before the history dialog, so
        // the folder is removed only after the dialog is gone.
        const std::string location = folder.filePath(QStringLiteral("history.sqlite")).toStdString();
        // A failure here is reported and makes the exit code 1, but the dialog is still drawn. The
        // store goes out of scope with this block, before the dialog is given the same file.
        try {
            auto store = pl::history::HistoryStore::open(location);
            const pl::history::Origin origin{"anna", "line4-station2", "pneumalink", "1.01"};
            for (int serial : {204711, 205802}) {
                pl::blocks::DeviceInfo valve{};
                valve.SerialNumber = serial;
                valve.PartNumberDigit1 = 6;
                valve.PartNumberDigit2 = 4;
                valve.PartNumberDigit3 = 1;
                valve.PartNumberDigit4 = 2;
                valve.DeviceInfoValid = 1;
                const std::int64_t start = 1'767'225'600'000;  // 2026-01-01
                // Six events per valve: a read (0), a step recording (1), a write (2) and three
                // more step recordings (3 to 5).
                for (int i = 0; i < 6; ++i) {
                    pl::history::HistoryEvent e;
                    e.valveInfo = valve;
                    e.summary.valve = pl::history::ValveKey::of(valve);
                    // Events lie 30 days apart, the last one 150 days after start. The product
                    // must be 64-bit: 30 days are already 2,592,000,000 ms, more than a 32-bit int
                    // holds.
                    e.summary.timeMs = start + std::int64_t{i} * 30 * 86'400'000;
                    e.summary.origin = origin;
                    if (i == 2) {
                        e.summary.kind = pl::history::EventKind::ParametersWrite;
                        e.summary.state = pl::history::WriteState::Written;
                        e.summary.backedUp = true;
                        // Both sets start as the same copy and one gain is then raised by half, so
                        // the comparison of the write with its backup has exactly this difference
                        // to show.
                        e.heldParameters = ws->parameterSet;
                        e.parameters = ws->parameterSet;
                        e.parameters->PROPORTIONAL_GAIN *= 1.5f;
                    } else if (i == 0) {
                        e.summary.kind = pl::history::EventKind::ParametersRead;
                        e.parameters = ws->parameterSet;
                    } else {
                        e.summary.kind = pl::history::EventKind::StepRecording;
                        pl::analysis::StepFigures f;
                        // Each figure but the deviation grows with i, which makes the drift
                        // visible: the settling time goes from 0.45 s at i = 1 to 0.57 s at i = 5.
                        f.deadTime = 0.012 + i * 0.001;
                        f.t63 = 0.110 + i * 0.006;
                        f.riseTime = 0.180 + i * 0.01;
                        f.t86 = 0.2 + i * 0.01;
                        f.t98 = 0.35 + i * 0.02;
                        f.settlingTime = 0.42 + i * 0.03;
                        f.overshoot = 2.0 + i * 0.4;
                        f.deviation = 0.1;
                        e.figures = f;
                    }
                    store->add(e);
                }
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "manual-pictures: %s\n", e.what());
            ok = false;
        }
        pl::ui::ValveHistoryDialog history(ui, nullptr, QString::fromStdString(location));
        // The write compared with its backup.
        if (auto* events = history.findChild<QTableWidget*>(QStringLiteral("historyEvents")))
            events->selectRow(2);
        history.compareSelected();
        ok = savePicture(history, out + QStringLiteral("/valve-history.png")) && ok;
    }
    return ok ? 0 : 1;
}
