#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "history/HistoryEvent.h"
#include "history/HistoryStore.h"
#include "session/ValveRecorder.h"

namespace pl::history {

// Records what the programs do with each valve into the history at `location`. The store is
// opened on first use and again after a failure, so a server that was down is tried anew.
class HistoryRecorder : public session::ValveRecorder {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds since 1970

    HistoryRecorder(std::string location, Origin origin, HistoryStore::Options options = {},
                    Clock clock = {});
    ~HistoryRecorder() override;

    std::optional<std::string> backUpParameters(const blocks::DeviceInfo& valve,
                                                const blocks::ParameterSet& held,
                                                const blocks::ParameterSet& toWrite) override;
    std::optional<std::string> backUpCalibration(const blocks::DeviceInfo& valve,
                                                 const blocks::CalibrationData& held,
                                                 const blocks::CalibrationData& toWrite) override;
    void writeWithoutBackup(const blocks::DeviceInfo& valve, session::WriteKind kind) override;
    void writeEnded(const blocks::DeviceInfo& valve, session::WriteKind kind, bool ok, bool partly) override;
    void parametersRead(const blocks::DeviceInfo& valve, const blocks::ParameterSet& set) override;
    void calibrationRead(const blocks::DeviceInfo& valve, const blocks::CalibrationData& data) override;
    void stepRecorded(const blocks::DeviceInfo& valve, const analysis::StepFigures& figures) override;

    // Why the last record that does not stop the work could not be stored; empty when it was.
    const std::string& lastProblem() const { return problem_; }
    const std::string& location() const { return location_; }
    // Records into another history from the next event on (the user chose one).
    void setLocation(std::string location);

private:
    HistoryEvent recorderEvent(const blocks::DeviceInfo& valve, EventKind kind) const;
    // Stores the event; the reason it could not, ready for the user.
    std::optional<std::string> recorderStore(const HistoryEvent& event, std::optional<std::int64_t>* id);

    std::string location_;
    Origin origin_;
    HistoryStore::Options options_;
    Clock clock_;
    std::unique_ptr<HistoryStore> store_;
    // The write under way of each kind, whose end is still to be recorded.
    std::array<std::optional<std::int64_t>, 2> pending_{};
    std::string problem_;
};

}  // namespace pl::history
