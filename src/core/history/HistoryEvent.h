#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/StepFigures.h"
#include "blocks/CalibrationData.h"
#include "blocks/DeviceInfo.h"
#include "blocks/ParameterSet.h"

namespace pl::history {

// A valve as the history knows it: its serial number and its type (the part number as Valve
// Info shows it).
struct ValveKey {
    std::int64_t serial = 0;
    std::string type;

    static ValveKey of(const blocks::DeviceInfo& info);
    bool operator==(const ValveKey&) const = default;
};

// Who recorded an event, where and with what.
struct Origin {
    std::string user;
    std::string station;  // host name
    std::string program;  // "pneumalink" or "pneumalink-cli"
    std::string version;

    // The user and host this process runs as, with the program's name and version.
    static Origin ofThisProcess(std::string program, std::string version);
};

enum class EventKind { ParametersRead, ParametersWrite, CalibrationRead, CalibrationWrite, StepRecording };

// How a write ended. Pending: the program stopped before it could say (killed, power lost), so
// the valve may hold either set.
enum class WriteState { None, Pending, Written, Failed, Partly };

std::string_view kindName(EventKind kind);
std::optional<EventKind> kindFromName(std::string_view name);
std::string_view stateName(WriteState state);
std::optional<WriteState> stateFromName(std::string_view name);

struct EventSummary {
    std::int64_t id = 0;
    ValveKey valve;
    std::int64_t timeMs = 0;  // milliseconds since 1970, UTC
    EventKind kind = EventKind::ParametersRead;
    WriteState state = WriteState::None;
    bool backedUp = false;  // writes: the valve's values were stored before; false = opted out
    Origin origin;
};

// One event with what it holds. A parameter write holds the set written and, when backed up,
// the set the valve held before; a read holds the set read.
struct HistoryEvent {
    EventSummary summary;
    std::optional<blocks::DeviceInfo> valveInfo;
    std::optional<blocks::ParameterSet> parameters;
    std::optional<blocks::ParameterSet> heldParameters;
    std::optional<blocks::CalibrationData> calibration;
    std::optional<blocks::CalibrationData> heldCalibration;
    std::optional<analysis::StepFigures> figures;
};

struct ValveSummary {
    ValveKey valve;
    std::int64_t events = 0;
    std::int64_t firstMs = 0;
    std::int64_t lastMs = 0;
};

// UTC, "2026-12-15 22:35:12".
std::string timeText(std::int64_t ms);
// ISO 8601 with milliseconds, "2026-12-15T22:35:12.123Z".
std::string isoTime(std::int64_t ms);

}  // namespace pl::history
