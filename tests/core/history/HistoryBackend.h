#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "history/PostgresConnection.h"
#include "history/SqliteConnection.h"

namespace pl::test {

// A fresh, empty history for one test in either database: a SQLite file in a new folder, or a
// schema of its own on the throw-away PostgreSQL cluster that the CTest fixture started
// (PL_TEST_PG_STATE names the file holding its folder).
class HistoryBackend {
public:
    static constexpr const char* kSqlite = "sqlite";
    static constexpr const char* kPostgres = "postgresql";

    // Empty when this database cannot be used here; `skip` then says why.
    explicit HistoryBackend(const std::string& kind) : kind_(kind)
    {
        static std::atomic<int> counter{0};
        const std::string unique = std::to_string(::getpid()) + "_" + std::to_string(counter++);
        if (kind == kSqlite) {
            folder_ = std::filesystem::temp_directory_path() / ("pl-history-" + unique);
            std::filesystem::create_directories(folder_);
            location_ = (folder_ / "history.sqlite").string();
            return;
        }
        const char* state = std::getenv("PL_TEST_PG_STATE");
        if (state == nullptr) {
            skip = "PL_TEST_PG_STATE is not set: run through ctest, whose fixture starts the cluster";
            return;
        }
        std::ifstream in(state);
        std::string dir;
        std::getline(in, dir);
        if (dir.empty()) {
            failure = std::string("the PostgreSQL cluster did not start (no folder in ") + state + ")";
            return;
        }
        server_ = "postgresql://postgres@/postgres?host=" + dir;
        schema_ = "t_" + unique;
        admin().query("CREATE SCHEMA " + schema_);
        location_ = server_ + "&options=-csearch_path%3D" + schema_;
    }

    ~HistoryBackend()
    {
        try {
            if (!folder_.empty()) std::filesystem::remove_all(folder_);
            if (!schema_.empty()) admin().query("DROP SCHEMA " + schema_ + " CASCADE");
        } catch (...) {
        }
    }

    bool sqlite() const { return kind_ == kSqlite; }
    const std::string& location() const { return location_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The database itself, past the store: to damage, lock or inspect it.
    std::unique_ptr<history::SqlConnection> raw(
        std::chrono::milliseconds wait = std::chrono::milliseconds(5000))
    {
        if (sqlite()) return std::make_unique<history::SqliteConnection>(location_, true, wait);
        return std::make_unique<history::PostgresConnection>(location_, wait);
    }
    // A URL of the server with no schema chosen.
    const std::string& server() const { return server_; }

    std::string skip;
    std::string failure;

private:
    history::PostgresConnection admin()
    {
        return history::PostgresConnection(server_, std::chrono::milliseconds(5000));
    }

    std::string kind_;
    std::string location_;
    std::string server_;
    std::string schema_;
    std::filesystem::path folder_;
};

// Sets up `backend` for a test of either database: skips or fails as it says.
#define PL_HISTORY_BACKEND(backend)                                  \
    do {                                                             \
        if (!(backend).skip.empty()) GTEST_SKIP() << (backend).skip; \
        if (!(backend).failure.empty()) FAIL() << (backend).failure; \
    } while (false)

}  // namespace pl::test
