#pragma once

#include <QString>

struct sqlite3;

namespace kavlo::test {

// A second connection to the same file, standing for another program: it
// can hold a lock or change rows while the store's connection is open.
class OtherConnection {
public:
    explicit OtherConnection(const QString& path);
    ~OtherConnection();
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    void exec(const QString& sql); // throws std::runtime_error

private:
    sqlite3* m_db = nullptr;
};

} // namespace kavlo::test
