/*
 * Stands between a front end and the engine: it turns calls into request bits and runs each write
 * as a small state machine. A write with a recorder and the backup on first requests a read;
 * observe() then gets the engine's notifications, stores the backup and requests the write itself.
 * phase_ carries this from call to call, so the front end has to hand its notifications to
 * observe() for a write to move on. The remaining methods mostly pass values to and from the
 * device's shared words, its trace and its port.
 */
#include "session/ValveSession.h"

#include "StartupFlags.h"
#include "blocks/ProjectRecords.h"
#include "engine/Device.h"
#include "engine/EngineListener.h"
#include "engine/EngineState.h"
#include "session/TraceRecord.h"
#include "text/TextIds.h"

namespace pl::session {

namespace {
// What the backup reads before a write: the valve's identity and the values the write replaces.
constexpr std::uint32_t kReadBeforeParameterWrite = engine::ReqReadParameters | engine::ReqReadDeviceInfo;
constexpr std::uint32_t kReadBeforeCalibrationWrite = engine::ReqReadMatrix | engine::ReqReadDeviceInfo;
}  // namespace

// Records, device and flags are held by reference and must outlive the session. The link selection
// works on this same device's link state and port.
ValveSession::ValveSession(blocks::ProjectRecords& records, engine::Device& device, const StartupFlags& flags)
    : records_(records), device_(device), flags_(flags), selection_(device.link, device.port)
{
}

// A changed link file found while the engine is busy is not lost: the first request made once it
// is idle applies it.
void ValveSession::request(std::uint32_t bits)
{
    // Another program may have given the selected slot a new device since the last request;
    // only between actions, never under a running transfer.
    if (!linkDirectory_.empty() && device_.control.engineIdle()) selection_.follow(linkDirectory_);
    device_.control.request(bits);
}

void ValveSession::withdraw(std::uint32_t bits)
{
    device_.control.withdraw(bits);
}

// endWrite runs before the phase is cleared because it reads the kind of write from it. Cancelling
// during the read before a write tells the recorder nothing, since no write had been requested.
void ValveSession::cancel()
{
    device_.control.cancel();
    if (writing()) endWrite(false);
    phase_ = Phase::Idle;
}

bool ValveSession::cancelAndWait(std::chrono::milliseconds bound)
{
    // Remembered before the wait, while the end is recorded after it: endWrite looks at
    // InterruptedWrite, which the engine may still change until it has stopped.
    const bool wasWriting = writing();
    const bool idle = device_.control.cancelAndWait(bound);
    if (wasWriting) endWrite(false);
    phase_ = Phase::Idle;
    return idle;
}

bool ValveSession::idle() const
{
    return device_.control.idle();
}

bool ValveSession::engineIdle() const
{
    return device_.control.engineIdle();
}

bool ValveSession::pending(std::uint32_t bits) const
{
    return device_.control.pending(bits);
}

std::uint32_t ValveSession::requests() const
{
    return device_.control.requests();
}

bool ValveSession::acquiring() const
{
    return device_.control.acquiring();
}

// Returns nullopt once something has been requested, not once the valve is written. With the
// backup on, that request is only the read; alsoRequest and beforeWrite are kept in members until
// observe() can request the write.
std::optional<values::OutOfRange> ValveSession::writeParameters(std::uint32_t alsoRequest,
                                                                std::function<void()> beforeWrite)
{
    if (std::optional<values::OutOfRange> bad = values::firstOutOfRange(records_.parameterSet)) return bad;
    alsoRequest_ = alsoRequest;
    beforeWrite_ = std::move(beforeWrite);
    if (recorder_ != nullptr && backup_) {
        phase_ = Phase::ReadingParameters;
        request(kReadBeforeParameterWrite);
        return std::nullopt;
    }
    if (recorder_ != nullptr) recorder_->writeWithoutBackup(records_.deviceInfo, WriteKind::Parameters);
    // The phase is set before the request so that observe() can match the answer to this write.
    // beforeWrite comes in between, while the read-back has not yet been requested.
    phase_ = Phase::WritingParameters;
    if (beforeWrite_) beforeWrite_();
    request(engine::ReqWriteParameters | alsoRequest);
    return std::nullopt;
}

std::optional<values::OutOfRange> ValveSession::writeCalibration()
{
    // A value the fields never clamped (from a damaged file) would reach the valve as its low
    // byte: nothing goes out then.
    if (std::optional<values::OutOfRange> bad = values::firstOutOfRange(records_.calibrationData)) return bad;
    // A calibration write takes no extra requests, so the bits kept from an earlier parameter
    // write are dropped.
    alsoRequest_ = 0;
    if (recorder_ != nullptr && backup_) {
        phase_ = Phase::ReadingCalibration;
        request(kReadBeforeCalibrationWrite);
        return std::nullopt;
    }
    if (recorder_ != nullptr) recorder_->writeWithoutBackup(records_.deviceInfo, WriteKind::Calibration);
    phase_ = Phase::WritingCalibration;
    request(engine::ReqWriteMatrix);
    return std::nullopt;
}

// Call only in a writing phase: any phase other than WritingCalibration counts as a parameter
// write. A failed write is partly done only if its own bit is in InterruptedWrite; a failed matrix
// write with just the parameter bit set there reports partly as false.
void ValveSession::endWrite(bool ok)
{
    beforeWrite_ = {};
    const WriteKind kind =
        phase_ == Phase::WritingCalibration ? WriteKind::Calibration : WriteKind::Parameters;
    const std::uint32_t bit =
        kind == WriteKind::Calibration ? engine::ReqWriteMatrix : engine::ReqWriteParameters;
    phase_ = Phase::Idle;
    if (recorder_ == nullptr) return;
    const bool partly = !ok && (device_.engine.InterruptedWrite.load() & bit) != 0;
    recorder_->writeEnded(records_.deviceInfo, kind, ok, partly);
}

// Advances the write by one notification and tells the front end whether to show it. A backed-up
// parameter write goes from ReadingParameters to WritingParameters on the device info, then to
// Idle on NotifyParametersWritten. A communication failure ends any phase and is still routed, so
// the front end can report it.
Observed ValveSession::observe(int code)
{
    using namespace engine;
    Observed seen;
    if (isCommunicationFailure(code)) {
        if (writing()) endWrite(false);
        phase_ = Phase::Idle;
        return seen;
    }
    switch (phase_) {
        case Phase::ReadingParameters:
        case Phase::ReadingCalibration: {
            // The device info is taken as the end of the backup's reads, so the values must have
            // arrived before it. Codes other than the two reads are routed as usual meanwhile.
            if (code != NotifyDeviceInfoRead) {
                // The backup's own reads: the windows keep what the user is about to write.
                if (code == NotifyParametersRead || code == NotifyMatrixRead)
                    seen.kind = Observed::Kind::Held;
                return seen;
            }
            seen.kind = Observed::Kind::Held;
            const bool parameters = phase_ == Phase::ReadingParameters;
            // recorder_ is used without a null test because the reading phases are entered only
            // with a recorder set; it must stay set until they end.
            const std::optional<std::string> refused =
                parameters ? recorder_->backUpParameters(records_.deviceInfo, records_.deviceParameterSet,
                                                         records_.parameterSet)
                           : recorder_->backUpCalibration(records_.deviceInfo, records_.calibrationData,
                                                          records_.calibrationData);
            // Back to Idle with no write requested, so endWrite is not called and the recorder
            // gets no writeEnded.
            if (refused) {
                phase_ = Phase::Idle;
                seen.kind = Observed::Kind::Refused;
                seen.text = *refused;
                return seen;
            }
            phase_ = parameters ? Phase::WritingParameters : Phase::WritingCalibration;
            // Runs only after the backup has stored deviceParameterSet, because the callback may
            // mark fields in that same record for the read-back.
            if (parameters && beforeWrite_) beforeWrite_();
            request(parameters ? (ReqWriteParameters | alsoRequest_) : ReqWriteMatrix);
            return seen;
        }
        case Phase::WritingParameters:
            break;
        case Phase::WritingCalibration:
            // Other codes leave the phase as it is and are routed without a history record.
            if (code == NotifyMatrixWritten) endWrite(true);
            return seen;
        case Phase::Idle:
            break;
    }
    if (code == NotifyParametersWritten) {
        // Written whole: the valve now holds the set that was sent, unless a read-back asked
        // for with the write is about to say what it really holds.
        if ((alsoRequest_ & ReqReadParameters) == 0) records_.deviceParameterSet = records_.parameterSet;
        // The notification may also belong to a write requested without writeParameters; the phase
        // is then not WritingParameters and there is no end to record.
        if (phase_ == Phase::WritingParameters) endWrite(true);
        return seen;
    }
    if (recorder_ == nullptr) return seen;
    // The read-back of a write gets here too and is recorded like a plain read.
    if (code == NotifyParametersRead)
        recorder_->parametersRead(records_.deviceInfo, records_.deviceParameterSet);
    if (code == NotifyMatrixRead) recorder_->calibrationRead(records_.deviceInfo, records_.calibrationData);
    return seen;
}

void ValveSession::stepAnalysed(const analysis::StepFigures& figures)
{
    if (recorder_ != nullptr) recorder_->stepRecorded(records_.deviceInfo, figures);
}

// An unknown mode returns before the trace and the request, so record is set whenever it is
// written.
std::uint32_t ValveSession::startAcquisition()
{
    std::uint32_t bit = 0;
    const char* record = nullptr;
    switch (records_.scopeSetup.AcquisitionMode) {
        case blocks::ScopeSetup::StepMode:
            bit = engine::ReqStep;
            record = " Acquisition Step Mode started";
            break;
        case blocks::ScopeSetup::RampMode:
            bit = engine::ReqRamp;
            record = " Acquisition Ramp Mode started";
            break;
        case blocks::ScopeSetup::TriggerMode:
            bit = engine::ReqRollTrigger;
            record = " Acquisition Roll / Trigger Mode started";
            break;
        default:
            return 0;
    }
    device_.trace.write(record, link::TraceInfo, PL_TRACE_AT);
    request(bit);
    return bit;
}

// The engine control decides which kind of stop this is; the trace only words the result.
engine::EngineControl::StopKind ValveSession::stopAcquisition()
{
    const engine::EngineControl::StopKind kind = device_.control.stopAcquisition();
    device_.trace.write(kind == engine::EngineControl::StopKind::Acquisition ? " Acquisition stopped"
                                                                             : " Acquisition hard stopped",
                        link::TraceInfo, PL_TRACE_AT);
    return kind;
}

bool ValveSession::acquisitionRunning() const
{
    return device_.engine.AcquisitionRunning.load() != 0;
}

void ValveSession::setTestFunction(int mode, float value)
{
    device_.engine.TestFunctionMode.store(mode);
    device_.engine.TestFunctionValue.store(value);
}

void ValveSession::setTestFunctionMode(int mode)
{
    device_.engine.TestFunctionMode.store(mode);
}

void ValveSession::setTestFunctionValue(float value)
{
    device_.engine.TestFunctionValue.store(value);
}

int ValveSession::testFunctionMode() const
{
    return device_.engine.TestFunctionMode.load();
}

float ValveSession::testFunctionValue() const
{
    return device_.engine.TestFunctionValue.load();
}

TestFunctionEcho ValveSession::testFunctionEcho() const
{
    return TestFunctionEcho{device_.engine.TestFunctionModeEcho.load(),
                            device_.engine.TestFunctionEchoValid.load() != 0};
}

bool ValveSession::displayAnnounced() const
{
    return device_.engine.DisplayPending.load() != 0;
}

void ValveSession::displayTaken()
{
    device_.engine.DisplayPending.store(0);
}

void ValveSession::setSampleTap(engine::SampleTap* tap)
{
    device_.engine.StreamTap.store(tap);
}

// Each word is loaded on its own, so while the engine runs the fields may stem from slightly
// different moments.
StatusSnapshot ValveSession::status() const
{
    StatusSnapshot s;
    const link::LinkState& l = device_.link;
    const engine::EngineState& e = device_.engine;
    s.linkStep = l.PublishedLinkStep.load();
    s.sendState = l.PublishedSendState.load();
    s.receiveState = l.PublishedReceiveState.load();
    s.receiveRetryCount = l.PublishedReceiveRetryCount.load();
    s.ringWriteIndex = l.RingWriteIndex.load();
    s.actionStep = e.ActionStep.load();
    s.answerErrorCount = e.AnswerErrorCount.load();
    s.restartStep = e.RestartStep.load();
    s.currentCommand = e.CurrentCommand.load();
    s.requests = e.ActionRequest.load();
    s.acquisitionRunning = e.AcquisitionRunning.load() != 0;
    s.portOpen = l.PortOpen.load() != 0;
    s.rateIndex = l.BaudRateIndex.load();
    s.device = selection_.selectedDevice();
    s.simulated = simulated();
    return s;
}

bool ValveSession::openTrace(const std::string& directory, const std::string& windowTitle)
{
    return trace_record::open(device_, flags_, directory, windowTitle);
}

void ValveSession::traceInfo(std::string_view text, const char* source, unsigned line)
{
    trace_record::info(device_, text, source, line);
}

// The port is closed first, while the trace is still open.
void ValveSession::close()
{
    device_.port.closeComPort();
    device_.trace.close();
}

bool ValveSession::simulated() const
{
    return device_.simulated();
}

// An empty shownPort falls back to the selected device even in simulation, but the device argument
// itself is then passed empty.
LinkFailure ValveSession::failure(int code, std::string shownPort, std::string refusal) const
{
    const std::string device = selection_.selectedDevice();
    if (shownPort.empty()) shownPort = device;
    return LinkFailure::of(device_, records_.deviceInfo, code, std::move(shownPort),
                           simulated() ? std::string() : device, std::move(refusal));
}

link::PortProblem ValveSession::lastOpenProblem() const
{
    return device_.port.lastOpenProblem();
}

std::string ValveSession::partlyWritten(const std::function<std::string(unsigned)>& text) const
{
    return partlyWritten(device_.engine.InterruptedWrite.load(), text);
}

// Each bit adds its own sentence, parameters first. With both set, the two are joined by a line
// break; with neither, the result is empty.
std::string ValveSession::partlyWritten(std::uint32_t requestBits,
                                        const std::function<std::string(unsigned)>& text)
{
    std::string said;
    if ((requestBits & engine::ReqWriteParameters) != 0) said = text(text::id::PartlyWrittenParameters);
    if ((requestBits & engine::ReqWriteMatrix) != 0) {
        if (!said.empty()) said += '\n';
        said += text(text::id::PartlyWrittenCalibration);
    }
    return said;
}

}  // namespace pl::session
