#pragma once

#include <QString>

namespace kavlo::store {
class Connection;
}

namespace kavlo::app {

// What start-up tells the operator about the database file when no sale
// could be recorded in it: the error box's text and the status bar's line.
struct DatabaseVerdict {
    QString box;        // empty: a sale can be recorded
    QString statusLine; // "No sale can be recorded: ..."
    // The file is one to back up: it is a Kavlo database, or at least not
    // known to be anything else.
    bool backUp = true;

    bool refusesSales() const { return !box.isEmpty(); }
};

// After the connection could not open the file at path: SQLite's message
// (as the error box shows it) as the first line, what is wrong and what to
// do after it.
DatabaseVerdict AfterFailedOpen(const QString& path, const QString& message);

// After the connection opened: whether the file is a Kavlo database and a
// sale could be written to it.
DatabaseVerdict AfterOpen(store::Connection& connection);

} // namespace kavlo::app
