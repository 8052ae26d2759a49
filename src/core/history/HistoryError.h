#pragma once
#include <stdexcept>
#include <string>

namespace pl::history {

// Why the history could not be opened, read or written. The message names the database (never
// with a password) and the reason, ready for the user.
class HistoryError : public std::runtime_error {
public:
    enum class Kind {
        Unreachable,  // cannot open or connect
        Locked,       // another program holds it longer than we wait
        Damaged,      // not a valve history, or a broken one
        Newer,        // written by a newer program; left unchanged
        Failed,       // any other failed statement
        NotFound,     // no such event
    };

    HistoryError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace pl::history
