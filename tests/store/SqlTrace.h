#pragma once

#include <QString>

#include <vector>

struct sqlite3;

namespace kavlo::test {

// Records every statement a connection runs and how many rows each run
// returned, through SQLite's own trace hook.
class SqlTrace {
public:
    struct Run {
        QString sql; // the text as prepared, parameters unexpanded
        int rows = 0;
    };

    explicit SqlTrace(sqlite3* db);
    ~SqlTrace();
    SqlTrace(const SqlTrace&) = delete;
    SqlTrace& operator=(const SqlTrace&) = delete;

    const std::vector<Run>& runs() const { return m_runs; }
    // The runs whose text starts with the word (case-insensitive).
    std::vector<Run> runsOf(const QString& firstWord) const;
    int totalRows() const;
    void clear() { m_runs.clear(); }

private:
    static int callback(unsigned type, void* self, void* p, void* x);

    sqlite3* m_db;
    std::vector<Run> m_runs;
    void* m_lastStmt = nullptr;
};

} // namespace kavlo::test
