#pragma once
#include <chrono>
#include <string>

#include "history/SqlConnection.h"

struct pg_conn;
struct pg_result;

namespace pl::history {

// A plant's shared history on a PostgreSQL server, reached by a postgresql:// URL.
class PostgresConnection : public SqlConnection {
public:
    PostgresConnection(const std::string& url, std::chrono::milliseconds lockWait);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    void each(std::string_view sql, const std::vector<SqlValue>& params, const SqlRowTaker& take) override;
    void beginWrite() override;
    void commit() override;
    void rollback() noexcept override;
    void lockSchema() override;
    std::vector<std::string> tableNames() override;
    const SqlDialect& dialect() const override;
    const std::string& name() const override { return name_; }

    // The URL as messages show it: the password left out.
    static std::string shownUrl(const std::string& url);

private:
    // `reason`: the server's words, else the connection's last error.
    [[noreturn]] void fail(const std::string& what, const char* state, std::string reason = {}) const;
    void takeRow(const pg_result* r, SqlRow& row) const;

    std::string name_;
    std::string password_;  // only to keep it out of messages
    pg_conn* conn_ = nullptr;
};

}  // namespace pl::history
