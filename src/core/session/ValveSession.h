#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/EngineControl.h"
#include "engine/SampleTap.h"
#include "link/PortProblem.h"
#include "session/LinkFailure.h"
#include "session/LinkSelection.h"
#include "session/ValveRecorder.h"
#include "values/RangeCheck.h"

namespace pl {
struct StartupFlags;
}
namespace pl::blocks {
struct ProjectRecords;
}
namespace pl::engine {
struct Device;
}

namespace pl::session {

// What the Debug dialog and the status bar show of the link and the engine: copies, taken in
// one call, so no window reads the engine's words itself.
struct StatusSnapshot {
    int linkStep = 0;
    int sendState = 0;
    int receiveState = 0;
    int receiveRetryCount = 0;
    int ringWriteIndex = 0;
    int actionStep = 0;
    int answerErrorCount = 0;
    int restartStep = 0;
    int currentCommand = 0;
    std::uint32_t requests = 0;
    bool acquisitionRunning = false;
    bool portOpen = false;
    int rateIndex = 0;
    std::string device;  // the selected slot's device
    bool simulated = false;
};

// The mode and value the test function sends with every CC byte, and the mode the valve echoed.
struct TestFunctionEcho {
    int mode = 0;
    bool valid = false;
};

// How the session answers an engine notification it is handed (observe()).
struct Observed {
    enum class Kind {
        Route,    // the front end handles it as usual
        Held,     // the session's own step (the read before a write): nothing to show
        Refused,  // the write was refused before its first telegram: show `text` like a failure
    };
    Kind kind = Kind::Route;
    std::string text;
};

// A failure code no engine action posts: a write that the session refused before it sent
// anything (the backup could not be stored). Dialogs take it like any failure.
inline constexpr int kNotifyWriteRefused = 1;

// Everything the windows and the command-line tool ask of the valve goes through here: they
// never write the engine's or the link's words themselves. One per front end, over the
// project's records the writes send and the reads fill, the device the engine host works on
// and the start-up flags; used on the thread that drives the front end.
class ValveSession {
public:
    ValveSession(blocks::ProjectRecords& records, engine::Device& device, const StartupFlags& flags);
    ValveSession(const ValveSession&) = delete;
    ValveSession& operator=(const ValveSession&) = delete;

    // Requests (see engine::EngineControl).
    void request(std::uint32_t bits);
    void withdraw(std::uint32_t bits);
    void cancel();
    bool cancelAndWait(std::chrono::milliseconds bound = engine::kIdleWait);
    bool idle() const;
    bool engineIdle() const;
    bool pending(std::uint32_t bits) const;
    std::uint32_t requests() const;
    bool acquiring() const;

    // The directory whose RGL_com.ini the link follows: a change to it (another program
    // assigned a device) is applied before the next request.
    void followLinkSettings(std::string directory) { linkDirectory_ = std::move(directory); }
    LinkSelection& link() { return selection_; }
    const LinkSelection& link() const { return selection_; }

    // Writes. Each checks the set against its ranges first and sends nothing when a value is
    // out of range (the first bad field comes back). With a recorder and the backup on, the
    // valve's identity and current values are read and stored first; the write itself is
    // requested only once they are safely stored.
    // `beforeWrite` runs right before the write itself is requested (after the backup), e.g.
    // to mark what the read-back asked for with it (`alsoRequest`) must fill.
    std::optional<values::OutOfRange> writeParameters(std::uint32_t alsoRequest = 0,
                                                      std::function<void()> beforeWrite = {});
    std::optional<values::OutOfRange> writeCalibration();
    void setRecorder(ValveRecorder* recorder) { recorder_ = recorder; }
    ValveRecorder* recorder() const { return recorder_; }
    // The user's opt-out of the backup (--no-backup, the check box); on by default.
    void setBackup(bool on) { backup_ = on; }
    bool backup() const { return backup_; }
    // True while the read before a write runs.
    bool backingUp() const
    {
        return phase_ == Phase::ReadingParameters || phase_ == Phase::ReadingCalibration;
    }

    // Every engine notification passes through here first, on the front end's thread.
    Observed observe(int code);
    // The figures of a step recording just analysed, for the valve's history.
    void stepAnalysed(const analysis::StepFigures& figures);

    // Acquisition: the scope setup's mode started (with its trace record), or stopped.
    // Returns the request bit started, 0 when the mode starts none.
    std::uint32_t startAcquisition();
    engine::EngineControl::StopKind stopAcquisition();
    bool acquisitionRunning() const;

    // Test function words sent with every CC byte.
    void setTestFunction(int mode, float value);
    void setTestFunctionMode(int mode);
    void setTestFunctionValue(float value);
    int testFunctionMode() const;
    float testFunctionValue() const;
    TestFunctionEcho testFunctionEcho() const;

    // Display handshake: the engine announces an update and sends no other until it is taken.
    bool displayAnnounced() const;
    void displayTaken();
    // Every frame of a roll/trigger stream, in order, to `tap` (null: none) on the action
    // thread: the display handshake only shows the newest window. Set before the stream is
    // requested; the tap must outlive the stream.
    void setSampleTap(engine::SampleTap* tap);

    StatusSnapshot status() const;

    // Opens debug.txt in `directory` when the program was started with -LOG; false when it
    // could not be opened.
    bool openTrace(const std::string& directory, const std::string& windowTitle);
    // An information record of the front end's own in debug.txt, naming `source` and `line`
    // as where it was written; nothing when the trace is closed.
    void traceInfo(std::string_view text, const char* source, unsigned line);
    // Closes the port and the trace when the program ends (after the engine host stopped).
    void close();

    // The failure of notification `code` in the words both front ends use, for the port
    // as the user named it (`shownPort`; empty: the selected device).
    LinkFailure failure(int code, std::string shownPort = {}, std::string refusal = {}) const;
    // Why the port could not be opened the last time it was tried; Kind::None when it could.
    link::PortProblem lastOpenProblem() const;
    // The sentence a write cut off after the valve took part of it adds, empty otherwise.
    std::string partlyWritten(const std::function<std::string(unsigned)>& text) const;
    // The same sentence for the writes among requestBits (ReqWriteParameters, ReqWriteMatrix):
    // what the valve may hold after those were cut off.
    static std::string partlyWritten(std::uint32_t requestBits,
                                     const std::function<std::string(unsigned)>& text);

private:
    enum class Phase { Idle, ReadingParameters, ReadingCalibration, WritingParameters, WritingCalibration };
    void endWrite(bool ok);
    bool writing() const { return phase_ == Phase::WritingParameters || phase_ == Phase::WritingCalibration; }
    bool simulated() const;

    blocks::ProjectRecords& records_;
    engine::Device& device_;
    const StartupFlags& flags_;
    LinkSelection selection_;
    std::string linkDirectory_;
    ValveRecorder* recorder_ = nullptr;
    bool backup_ = true;
    Phase phase_ = Phase::Idle;
    std::uint32_t alsoRequest_ = 0;
    std::function<void()> beforeWrite_;
};

}  // namespace pl::session
