#pragma once

#include "store/SyncSource.h"
#include "sync/SalesCheck.h"

#include <QString>

#include <vector>

namespace kavlo::sync {

class PgConnection;

// The counter the connection's role syncs, as the central database knows it.
struct CounterInfo {
    int id = 0;
    QString name;
    qint64 lastSaleId = 0;       // the highest sale id stored for it; 0: none
    qint64 openDifferences = 0;  // its sales noted as differing, not settled
};

// The central side of the sync: every statement it runs on the central
// database (db/central.sql).
class ChainDb {
public:
    explicit ChainDb(PgConnection& conn) : m_conn(conn) {}

    // Throws CentralError when the role is no counter's (no row of
    // kavlo.counters names it).
    CounterInfo whoAmI();

    // Appends sales whose ids follow `afterId`, in one transaction under
    // the counter's lock. Returns the central copy's highest sale id
    // afterwards: the last id sent, or, when another sync had stored more
    // in the meantime, that sync's highest id and nothing is stored.
    qint64 appendSales(int counterId, qint64 afterId, const std::vector<store::SyncSale>& sales);
    // Stores sales below the highest id that were never sent (a row
    // put back in the middle of loader.db); a row already there is kept.
    void addUnsent(int counterId, const std::vector<store::SyncSale>& sales);
    // New holders are added, changed ones updated.
    void putHolders(int counterId, const std::vector<store::SyncHolder>& holders);

    // The stored sales with ids in (afterId, lastId], by id.
    std::vector<store::SyncSale> salesBetween(int counterId, qint64 afterId, qint64 lastId);
    // Notes the differences found in (afterId, lastId] and settles the
    // range's earlier ones that no longer differ.
    void noteDifferences(int counterId, qint64 afterId, qint64 lastId, const std::vector<SaleDifference>& differences);
    qint64 openDifferences(int counterId);

private:
    void copyRows(const char* copySql, const QByteArray& rows);

    PgConnection& m_conn;
    bool m_tablesMade = false;
};

} // namespace kavlo::sync
