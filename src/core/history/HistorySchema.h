#pragma once
#include <string>
#include <vector>

#include "history/SqlConnection.h"

namespace pl::history {

// The one schema both databases hold, versioned: step N of the migrations brings a database
// from version N to N + 1. A database of a newer version than kCurrentVersion is refused and
// left as it is; an older one is brought up to date in one transaction.
namespace history_schema {

inline constexpr int kCurrentVersion = 2;

// The statements of migration step `from` (0 creates the tables), in the dialect's types.
std::vector<std::string> migration(int from, const SqlDialect& dialect);

// Brings the database to `target` (kCurrentVersion unless a test wants an older one) and
// checks it is a whole valve history. Throws HistoryError (Damaged, Newer, Locked, ...)
// without changing anything it refuses.
void prepare(SqlConnection& db, int target = kCurrentVersion);

// True when the database holds every table of the schema at kCurrentVersion, found by one
// statement without a transaction or lock: then opening has nothing to create or migrate.
// False for anything else (missing, older, newer, damaged), which prepare() sorts out.
bool isCurrent(SqlConnection& db);

// The tables a valve history holds.
const std::vector<std::string>& tables();

}  // namespace history_schema

}  // namespace pl::history
