// A station writing into a shared valve history, for the tests that run several at once:
//   history-writer LOCATION SERIAL COUNT
// stores COUNT backed-up parameter writes of valve SERIAL (COUNT 0: until killed), each set
// marked with the valve and its number so a test can tell every event apart.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "history/HistoryError.h"
#include "history/HistoryStore.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: history-writer LOCATION SERIAL COUNT\n");
        return 2;
    }
    const std::string location = argv[1];
    const long serial = std::strtol(argv[2], nullptr, 10);
    const long count = std::strtol(argv[3], nullptr, 10);
    try {
        // A long wait: eight writers queue behind each other, and a sanitizer build is slow.
        pl::history::HistoryStore::Options options;
        options.lockWait = std::chrono::milliseconds(60000);
        auto store = pl::history::HistoryStore::open(location, options);
        for (long i = 0; count == 0 || i < count; ++i) {
            pl::history::HistoryEvent e;
            e.summary.valve = {serial, "64 12345A"};
            e.summary.timeMs = 1'700'000'000'000 + i;
            e.summary.kind = pl::history::EventKind::ParametersWrite;
            e.summary.state = pl::history::WriteState::Pending;
            e.summary.backedUp = true;
            e.summary.origin = {"writer", "station-" + std::to_string(serial), "history-writer", "1"};
            pl::blocks::ParameterSet held{};
            held.PARAMETER_SETTING = static_cast<std::int32_t>(serial);
            held.FORWARD_OFFSET = static_cast<std::int32_t>(i);
            pl::blocks::ParameterSet written = held;
            written.DERIVATION_TIME = static_cast<std::int32_t>(i + 1);
            e.heldParameters = held;
            e.parameters = written;
            const std::int64_t id = store->add(e);
            store->setState(id, pl::history::WriteState::Written);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "history-writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
