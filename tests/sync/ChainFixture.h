#pragma once

#include "common/PgServer.h"
#include "common/TestDb.h"
#include "sync/PgConnection.h"

#include <QString>

#include <memory>
#include <ostream>
#include <vector>

namespace kavlo::test {

// A counter of the chain: its own loader.db, its login role with a
// password in a file of mode 0600, and sync.conf beside loader.db.
struct ChainCounter {
    QString name;
    QString role;
    QByteArray password;
    std::unique_ptr<TestDb> db;
    QString passwordFile;
    QString config;
    QString conninfo;

    sync::PgLogin login() const;
};

// What a counter's sales come to: compared between its loader.db and the
// central copy. The digest covers every row's id, card and date in id order,
// so a row missing, doubled or changed shows.
struct SalesTotals {
    qint64 count = 0;
    double amount = 0;
    QString digest;

    bool operator==(const SalesTotals&) const = default;
};

inline void PrintTo(const SalesTotals& t, std::ostream* os)
{
    *os << t.count << " sales, " << t.amount << " pesos, digest " << t.digest.toStdString();
}

// A PostgreSQL server of the test's own with the central database made
// from db/central.sql, and its counters.
class Chain {
public:
    static constexpr const char* kDatabase = "chain";

    Chain();
    explicit Chain(const PgServer::Options& options);

    PgServer& server() { return m_server; }
    ChainCounter& addCounter(const QString& name, const QString& role);

    // The central copy, read as the database's owner.
    SalesTotals centralSales(const ChainCounter& counter) const;
    static SalesTotals localSales(const ChainCounter& counter);
    // "rfid|name|address|phone|total loads" by local id, as TestDb::holdersAsText.
    std::vector<QString> centralHolders(const ChainCounter& counter) const;
    // Rows of kavlo.sale_differences not settled: "local_id gone|rfid|amount".
    std::vector<QString> openDifferences(const ChainCounter& counter) const;
    QString scalar(const QString& sql) const;

private:
    PgServer m_server;
    std::vector<std::unique_ptr<ChainCounter>> m_counters;
};

} // namespace kavlo::test
