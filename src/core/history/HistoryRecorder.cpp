/*
 * Writes valve reads, writes and step recordings into a history store as events. A valve write
 * takes two steps: a Pending event is stored first and its id kept in a slot for that kind of
 * write, then writeEnded uses the id to set the outcome. Reads and step recordings are stored in
 * one go. Storage exceptions are caught and turned into text, which the backup methods return and
 * the others leave in problem_.
 */
#include "history/HistoryRecorder.h"

#include <chrono>
#include <utility>

#include "history/HistoryError.h"

namespace pl::history {

namespace {

// Index into pending_: parameters use 0 and any other kind 1, so a parameter write and a
// calibration write can be open at once without mixing up their ids.
std::size_t recorderSlot(session::WriteKind kind)
{
    return kind == session::WriteKind::Parameters ? 0 : 1;
}

}  // namespace

HistoryRecorder::HistoryRecorder(std::string location, Origin origin, HistoryStore::Options options,
                                 Clock clock)
    : location_(std::move(location)), origin_(std::move(origin)), options_(options), clock_(std::move(clock))
{
    // An empty clock means system time; passing one in lets the caller fix the event times.
    if (!clock_) {
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
}

HistoryRecorder::~HistoryRecorder() = default;

void HistoryRecorder::setLocation(std::string location)
{
    // Setting the same location again must keep the open store and the pending ids, or a write
    // under way would lose its end.
    if (location == location_) return;
    location_ = std::move(location);
    store_.reset();
    // A write under way ends in the history it was backed up into; none is under way when the
    // user can choose.
    pending_ = {};
}

HistoryEvent HistoryRecorder::recorderEvent(const blocks::DeviceInfo& valve, EventKind kind) const
{
    HistoryEvent e;
    e.summary.valve = ValveKey::of(valve);
    e.summary.timeMs = clock_();
    e.summary.kind = kind;
    e.summary.origin = origin_;
    e.valveInfo = valve;
    return e;
}

// Opens the store if needed and adds the event. On success the new id goes to `id`, if given, and
// problem_ is cleared; on failure problem_ holds the text that is also returned.
std::optional<std::string> HistoryRecorder::recorderStore(const HistoryEvent& event,
                                                          std::optional<std::int64_t>* id)
{
    try {
        if (!store_) store_ = HistoryStore::open(location_, options_);
        const std::int64_t stored = store_->add(event);
        if (id != nullptr) *id = stored;
        problem_.clear();
        return std::nullopt;
    } catch (const HistoryError& e) {
        // Dropping the store makes the next record open it afresh instead of reusing a failed
        // connection.
        store_.reset();
        problem_ = std::string("cannot write the valve history ") + e.what();
    } catch (const std::exception& e) {
        store_.reset();
        // A HistoryError already names the database in its message; other exceptions do not, so
        // the location is added here in its displayable form.
        problem_ =
            "cannot write the valve history " + HistoryStore::shownLocation(location_) + ": " + e.what();
    }
    return problem_;
}

std::optional<std::string> HistoryRecorder::backUpParameters(const blocks::DeviceInfo& valve,
                                                             const blocks::ParameterSet& held,
                                                             const blocks::ParameterSet& toWrite)
{
    // Serial number and type form the key an event is filed under, so without valid device info
    // the backup is refused with a reason. This path leaves problem_ unchanged.
    if (valve.DeviceInfoValid == 0) {
        return "cannot back up the valve into " + HistoryStore::shownLocation(location_) +
               ": its Valve Info (serial number and type) was not read";
    }
    HistoryEvent e = recorderEvent(valve, EventKind::ParametersWrite);
    // Stored before the outcome is known: if the program dies during the write, the event stays
    // Pending and still holds both the old and the new set.
    e.summary.state = WriteState::Pending;
    e.summary.backedUp = true;
    e.heldParameters = held;
    e.parameters = toWrite;
    return recorderStore(e, &pending_[recorderSlot(session::WriteKind::Parameters)]);
}

std::optional<std::string> HistoryRecorder::backUpCalibration(const blocks::DeviceInfo& valve,
                                                              const blocks::CalibrationData& held,
                                                              const blocks::CalibrationData& toWrite)
{
    if (valve.DeviceInfoValid == 0) {
        return "cannot back up the valve into " + HistoryStore::shownLocation(location_) +
               ": its Valve Info (serial number and type) was not read";
    }
    HistoryEvent e = recorderEvent(valve, EventKind::CalibrationWrite);
    e.summary.state = WriteState::Pending;
    e.summary.backedUp = true;
    e.heldCalibration = held;
    e.calibration = toWrite;
    return recorderStore(e, &pending_[recorderSlot(session::WriteKind::Calibration)]);
}

void HistoryRecorder::writeWithoutBackup(const blocks::DeviceInfo& valve, session::WriteKind kind)
{
    HistoryEvent e =
        recorderEvent(valve, kind == session::WriteKind::Parameters ? EventKind::ParametersWrite
                                                                    : EventKind::CalibrationWrite);
    e.summary.state = WriteState::Pending;
    e.summary.backedUp = false;
    // The returned reason is dropped because this method has no result; a failure shows through
    // lastProblem().
    recorderStore(e, &pending_[recorderSlot(kind)]);
}

void HistoryRecorder::writeEnded(const blocks::DeviceInfo&, session::WriteKind kind, bool ok, bool partly)
{
    // A reference, so the reset at the end empties the slot itself.
    std::optional<std::int64_t>& id = pending_[recorderSlot(kind)];
    // No id means no stored event waits for this outcome, for instance after setLocation cleared
    // the slots.
    if (!id) return;
    // ok takes precedence; partly matters only for a write that did not succeed.
    const WriteState state = ok ? WriteState::Written : partly ? WriteState::Partly : WriteState::Failed;
    try {
        if (!store_) store_ = HistoryStore::open(location_, options_);
        store_->setState(*id, state);
        problem_.clear();
    } catch (const std::exception& e) {
        store_.reset();
        problem_ = std::string("cannot write the valve history ") + e.what();
    }
    // Cleared even when the state could not be stored, so a later end of the same kind cannot
    // change this event.
    id.reset();
}

void HistoryRecorder::parametersRead(const blocks::DeviceInfo& valve, const blocks::ParameterSet& set)
{
    // Unlike a backup, a read without valid device info is skipped silently, since nothing waits
    // for its result.
    if (valve.DeviceInfoValid == 0) return;
    HistoryEvent e = recorderEvent(valve, EventKind::ParametersRead);
    e.parameters = set;
    // A read is complete once stored, so no id is kept for a later writeEnded.
    recorderStore(e, nullptr);
}

void HistoryRecorder::calibrationRead(const blocks::DeviceInfo& valve, const blocks::CalibrationData& data)
{
    if (valve.DeviceInfoValid == 0) return;
    HistoryEvent e = recorderEvent(valve, EventKind::CalibrationRead);
    e.calibration = data;
    recorderStore(e, nullptr);
}

void HistoryRecorder::stepRecorded(const blocks::DeviceInfo& valve, const analysis::StepFigures& figures)
{
    if (valve.DeviceInfoValid == 0) return;
    HistoryEvent e = recorderEvent(valve, EventKind::StepRecording);
    e.figures = figures;
    recorderStore(e, nullptr);
}

}  // namespace pl::history
