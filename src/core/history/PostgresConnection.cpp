#include "history/PostgresConnection.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "history/HistoryError.h"

namespace pl::history {

namespace {

struct PgResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

constexpr Oid kByteaOid = 17;

// The user-info part's password of a URL ("postgresql://user:secret@host/db"), and a
// "password=" query parameter.
std::string pgUrlPassword(const std::string& url)
{
    const std::size_t scheme = url.find("://");
    if (scheme != std::string::npos) {
        const std::size_t start = scheme + 3;
        const std::size_t end = url.find_first_of("/?", start);
        const std::string authority =
            url.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t at = authority.rfind('@');
        if (at != std::string::npos) {
            const std::size_t colon = authority.find(':');
            if (colon != std::string::npos && colon < at) return authority.substr(colon + 1, at - colon - 1);
        }
    }
    const std::size_t p = url.find("password=");
    if (p != std::string::npos && p > 0 && (url[p - 1] == '?' || url[p - 1] == '&')) {
        const std::size_t start = p + 9;
        return url.substr(start, url.find('&', start) == std::string::npos ? std::string::npos
                                                                           : url.find('&', start) - start);
    }
    return {};
}

HistoryError::Kind pgErrorKind(const char* state)
{
    if (state == nullptr) return HistoryError::Kind::Unreachable;
    const std::string s = state;
    if (s == "55P03" || s == "40P01" || s == "57014") return HistoryError::Kind::Locked;  // lock timeout
    if (s.rfind("08", 0) == 0) return HistoryError::Kind::Unreachable;
    return HistoryError::Kind::Failed;
}

int pgHexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Connects with our session settings sent along in the start-up message rather than as
// statements after it: each statement is a round trip to a server process that a loaded host
// may be slow to schedule. The URL's own settings (and PGOPTIONS without them) are kept; the
// lock wait is the program's. Returns the connection and whether the settings went with it.
std::pair<pg_conn*, bool> pgConnectWith(const std::string& url, std::chrono::milliseconds lockWait)
{
    char* error = nullptr;
    PQconninfoOption* given = PQconninfoParse(url.c_str(), &error);
    if (given == nullptr) {
        // libpq's own connection attempt says what is wrong with the URL.
        PQfreemem(error);
        return {PQconnectdb(url.c_str()), false};
    }
    bool service = std::getenv("PGSERVICE") != nullptr;
    std::vector<const char*> keys;
    std::vector<const char*> values;
    const char* own = std::getenv("PGOPTIONS");
    for (const PQconninfoOption* o = given; o->keyword != nullptr; ++o) {
        if (o->val == nullptr) continue;
        if (std::strcmp(o->keyword, "service") == 0) service = true;
        if (std::strcmp(o->keyword, "options") == 0) {
            own = o->val;
        } else {
            keys.push_back(o->keyword);
            values.push_back(o->val);
        }
    }
    if (service) {
        // A service file may hold options of its own, which options sent along would replace.
        PQconninfoFree(given);
        return {PQconnectdb(url.c_str()), false};
    }
    std::string options = own != nullptr ? std::string(own) + " " : std::string();
    options += "-c lock_timeout=" + std::to_string(lockWait.count()) + " -c client_min_messages=warning";
    keys.push_back("options");
    values.push_back(options.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    pg_conn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    PQconninfoFree(given);
    return {conn, true};
}

}  // namespace

std::string PostgresConnection::shownUrl(const std::string& url)
{
    const std::string password = pgUrlPassword(url);
    if (password.empty()) return url;
    std::string shown = url;
    const std::size_t at = shown.find(":" + password + "@");
    if (at != std::string::npos) {
        shown.erase(at, password.size() + 1);
    } else {
        const std::size_t p = shown.find("password=" + password);
        if (p != std::string::npos) {
            std::size_t from = p - 1;
            std::size_t count = password.size() + 10;
            // Keep the '?' when the password was the first of several parameters.
            if (shown[from] == '?' && from + count < shown.size()) ++from;
            shown.erase(from, count);
        }
    }
    return shown;
}

PostgresConnection::PostgresConnection(const std::string& url, std::chrono::milliseconds lockWait)
    : name_(shownUrl(url)), password_(pgUrlPassword(url))
{
    const auto [conn, settingsSent] = pgConnectWith(url, lockWait);
    conn_ = conn;
    // The destructor does not run for a constructor that throws.
    try {
        if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) fail("cannot connect", nullptr);
        // Our own notices ("relation already exists") are no news to the user.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        if (!settingsSent) {
            query("SET lock_timeout = " + std::to_string(lockWait.count()));
            query("SET client_min_messages = warning");
        }
    } catch (...) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(conn_);
}

void PostgresConnection::fail(const std::string& what, const char* state, std::string reason) const
{
    if (reason.empty()) reason = conn_ != nullptr ? PQerrorMessage(conn_) : "out of memory";
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    // libpq's own words never hold the password today; this keeps it so if they ever did.
    if (!password_.empty()) {
        for (std::size_t p = reason.find(password_); p != std::string::npos; p = reason.find(password_)) {
            reason.replace(p, password_.size(), "***");
        }
    }
    throw HistoryError(pgErrorKind(state), name_ + ": " + what + ": " + reason);
}

void PostgresConnection::each(std::string_view sql, const std::vector<SqlValue>& params,
                              const SqlRowTaker& take)
{
    // '?' becomes $1, $2, ...; our statements hold no '?' of their own.
    std::string text;
    text.reserve(sql.size() + params.size() * 2);
    int number = 0;
    for (const char c : sql) {
        if (c == '?') {
            text += '$' + std::to_string(++number);
        } else {
            text += c;
        }
    }
    std::vector<std::string> values(params.size());
    std::vector<const char*> pointers(params.size(), nullptr);
    std::vector<int> lengths(params.size(), 0);
    std::vector<int> formats(params.size(), 0);
    std::vector<Oid> types(params.size(), 0);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const SqlValue& v = params[i];
        if (const auto* n = std::get_if<std::int64_t>(&v)) {
            values[i] = std::to_string(*n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g", *d);
            values[i] = buf;
        } else if (const auto* t = std::get_if<std::string>(&v)) {
            values[i] = *t;
        } else if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v)) {
            values[i].assign(b->begin(), b->end());
            formats[i] = 1;
            types[i] = kByteaOid;
            lengths[i] = static_cast<int>(b->size());
        } else {
            continue;  // NULL
        }
        pointers[i] = values[i].data();
        if (formats[i] == 0) lengths[i] = static_cast<int>(values[i].size());
    }
    if (PQsendQueryParams(conn_, text.c_str(), static_cast<int>(params.size()), types.data(), pointers.data(),
                          lengths.data(), formats.data(), 0) == 0) {
        fail("a statement failed", nullptr);
    }
    // Row by row: the whole result of a long list held at once would cost more to take apart
    // than to receive.
    PQsetSingleRowMode(conn_);
    std::string errorState;
    std::string errorText;
    bool failed = false;
    SqlRow row;
    try {
        while (PgResult r{PQgetResult(conn_)}) {
            const ExecStatusType status = PQresultStatus(r.get());
            if (status == PGRES_SINGLE_TUPLE) {
                if (!failed) {
                    takeRow(r.get(), row);
                    take(row);
                }
            } else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !failed) {
                // The statement's results are read to their end first: the connection takes no
                // new statement before that.
                failed = true;
                const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
                errorState = state != nullptr ? state : "";
                errorText = PQresultErrorMessage(r.get());
            }
        }
    } catch (...) {
        while (PgResult rest{PQgetResult(conn_)}) {
        }
        throw;
    }
    if (failed) fail("a statement failed", errorState.empty() ? nullptr : errorState.c_str(), errorText);
}

void PostgresConnection::takeRow(const PGresult* r, SqlRow& row) const
{
    const int columns = PQnfields(r);
    row.clear();
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(r, 0, c)) {
            row.emplace_back(std::monostate{});
            continue;
        }
        const char* value = PQgetvalue(r, 0, c);
        const int length = PQgetlength(r, 0, c);
        switch (PQftype(r, c)) {
            case 20:  // int8
            case 21:  // int2
            case 23:  // int4
                row.emplace_back(static_cast<std::int64_t>(std::strtoll(value, nullptr, 10)));
                break;
            case 700:  // float4
            case 701:  // float8
                row.emplace_back(std::strtod(value, nullptr));
                break;
            case kByteaOid: {
                // Text form: "\x" and two hex digits a byte.
                std::vector<std::uint8_t> bytes;
                if (length >= 2 && value[0] == '\\' && value[1] == 'x') {
                    bytes.reserve(static_cast<std::size_t>(length - 2) / 2);
                    for (int k = 2; k + 1 < length; k += 2) {
                        const int hi = pgHexValue(value[k]);
                        const int lo = pgHexValue(value[k + 1]);
                        if (hi < 0 || lo < 0)
                            throw HistoryError(HistoryError::Kind::Damaged, name_ + ": bad bytes");
                        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
                    }
                }
                row.emplace_back(std::move(bytes));
                break;
            }
            default:
                row.emplace_back(std::string(value, static_cast<std::size_t>(length)));
        }
    }
}

void PostgresConnection::beginWrite()
{
    query("BEGIN");
}

void PostgresConnection::commit()
{
    query("COMMIT");
}

void PostgresConnection::rollback() noexcept
{
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
}

void PostgresConnection::lockSchema()
{
    // Held to the end of the transaction; the number is ours alone in a shared database.
    query("SELECT pg_advisory_xact_lock(7345012230)");
}

std::vector<std::string> PostgresConnection::tableNames()
{
    std::vector<std::string> names;
    const auto rows = query(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() AND "
        "table_type = 'BASE TABLE'");
    for (const SqlRow& row : rows) {
        if (const auto* n = std::get_if<std::string>(&row.at(0))) names.push_back(*n);
    }
    return names;
}

const SqlDialect& PostgresConnection::dialect() const
{
    static constexpr SqlDialect kPostgres{"BIGSERIAL PRIMARY KEY", "BYTEA", "DOUBLE PRECISION", false};
    return kPostgres;
}

}  // namespace pl::history
