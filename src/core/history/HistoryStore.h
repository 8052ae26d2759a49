#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/HistoryEvent.h"
#include "history/SqlConnection.h"

namespace pl::history {

// The valve history, in a SQLite file or on a PostgreSQL server: the same schema and the same
// statements over either connection. Every event is stored in one transaction, so a program
// killed halfway leaves no part of one behind.
class HistoryStore {
public:
    struct Options {
        // Reading only: a missing SQLite file is an empty history, not a new file.
        bool create = true;
        // How long a statement waits for another program's transaction before it gives up.
        std::chrono::milliseconds lockWait{10000};
    };

    // A postgresql:// or postgres:// URL, else a SQLite file path. Throws HistoryError.
    static std::unique_ptr<HistoryStore> open(const std::string& location, const Options& options);
    static std::unique_ptr<HistoryStore> open(const std::string& location)
    {
        return open(location, Options{});
    }
    explicit HistoryStore(std::unique_ptr<SqlConnection> db);

    // $XDG_DATA_HOME/pneumalink/history.sqlite (~/.local/share/... without it); creates the
    // folder when `create`.
    static std::string defaultLocation(bool create);
    // The location as messages show it (a URL without its password).
    static std::string shownLocation(const std::string& location);
    static bool isServerUrl(const std::string& location);

    const std::string& name() const { return db_->name(); }

    // Stores the event whole and returns its id. summary.id is ignored.
    std::int64_t add(const HistoryEvent& event);
    void setState(std::int64_t id, WriteState state);

    std::vector<ValveSummary> valves();
    // Oldest first; only the valve with this serial number when given; only the `newest` last
    // ones unless 0.
    std::vector<EventSummary> events(std::optional<std::int64_t> serial = std::nullopt,
                                     std::size_t newest = 0);
    std::int64_t count(std::optional<std::int64_t> serial = std::nullopt);
    // Throws HistoryError(NotFound) for an unknown id.
    HistoryEvent event(std::int64_t id);
    // Every step recording of the valves with this serial number, oldest first.
    std::vector<std::pair<EventSummary, analysis::StepFigures>> steps(std::int64_t serial);

private:
    // `expected`: the rows there may be, reserved at once (at most a list's limit).
    std::vector<EventSummary> summaries(const std::string& where, const std::vector<SqlValue>& params,
                                        std::size_t expected = 0);

    std::unique_ptr<SqlConnection> db_;
};

}  // namespace pl::history
