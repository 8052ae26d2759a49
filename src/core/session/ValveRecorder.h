#pragma once
#include <optional>
#include <string>

#include "analysis/StepFigures.h"
#include "blocks/CalibrationData.h"
#include "blocks/DeviceInfo.h"
#include "blocks/ParameterSet.h"

namespace pl::session {

// What a write sends: the parameter set or the calibration matrix.
enum class WriteKind { Parameters, Calibration };

// The valve history as the session sees it. The session calls it on the thread that drives
// the session (the desktop's UI thread, the command-line tool's main thread) while the engine
// is idle, so every record it is handed is whole. The valve is known by its Valve Info
// (serial number and type); a DeviceInfo with DeviceInfoValid == 0 names no valve.
class ValveRecorder {
public:
    virtual ~ValveRecorder() = default;

    // Stores what the valve held just before a write, with what is about to be written. Empty
    // when it is safely stored; otherwise the reason, naming the database ("cannot write the
    // valve history /home/u/.local/share/pneumalink/history.sqlite: database is locked"), and
    // the write is refused.
    virtual std::optional<std::string> backUpParameters(const blocks::DeviceInfo& valve,
                                                        const blocks::ParameterSet& held,
                                                        const blocks::ParameterSet& toWrite) = 0;
    virtual std::optional<std::string> backUpCalibration(const blocks::DeviceInfo& valve,
                                                         const blocks::CalibrationData& held,
                                                         const blocks::CalibrationData& toWrite) = 0;
    // The user opted out of the backup: the history says so. The write goes ahead even when
    // this cannot be stored.
    virtual void writeWithoutBackup(const blocks::DeviceInfo& valve, WriteKind kind) = 0;
    // How the write ended: `ok`, or failed with the valve possibly holding a mix (`partly`).
    virtual void writeEnded(const blocks::DeviceInfo& valve, WriteKind kind, bool ok, bool partly) = 0;

    // Records of plain reads and recordings; a failure to store them never stops the work.
    virtual void parametersRead(const blocks::DeviceInfo& valve, const blocks::ParameterSet& set) = 0;
    virtual void calibrationRead(const blocks::DeviceInfo& valve, const blocks::CalibrationData& data) = 0;
    virtual void stepRecorded(const blocks::DeviceInfo& valve, const analysis::StepFigures& figures) = 0;
};

}  // namespace pl::session
