#pragma once

#include "store/Connection.h"
#include "store/SyncSource.h"
#include "store/SyncState.h"
#include "sync/PgConnection.h"
#include "sync/SalesCheck.h"
#include "sync/SyncStatus.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kavlo::sync {

class ChainDb;
struct CounterInfo;

struct SyncOptions {
    // Rows per transaction on the central database: an interrupted first
    // sync resumes after its last whole batch.
    int batchRows = 20000;
    // Sent sales compared with loader.db per round, besides the newest; the
    // check goes round all of them over the rounds.
    int checkRows = 2000;
    // Compare every sent sale this round, and send every holder again.
    bool checkAll = false;
    // Asked while waiting for the central database: true gives up.
    std::function<bool()> stopRequested;
    // After each batch of sales is committed (tests stop the server here).
    std::function<void(qint64 sentThrough)> afterBatch;
    // Now, in UTC.
    std::function<QDateTime()> now;
};

// What one round did.
struct RoundReport {
    QString counter;           // the counter's name in the central database
    qint64 salesSent = 0;
    qint64 holdersSent = 0;    // new or changed
    qint64 unsentAdded = 0;    // sales below the newest sent one that were missing
    qint64 salesWaiting = 0;   // recorded meanwhile, for the next round
    qint64 openDifferences = 0;
    std::vector<SaleDifference> differences; // found in the sales checked now
};

// The sync of one counter's loader.db with the central database. It reads
// loader.db on a read-only connection of its own and keeps its notes in its
// own file beside it (store::SyncState); which sales to send it learns from
// the central copy itself, so no note can make it send a sale twice or skip
// one. Use it from one thread.
class CounterSync {
public:
    // Throws store::StoreError when the state file cannot be opened.
    CounterSync(const QString& databasePath, const PgLogin& login, SyncOptions options = {});
    ~CounterSync();

    // One round: new and changed holders, new sales, then a check of sent
    // ones. Throws CentralError or store::StoreError; the failure is noted
    // for status() first.
    RoundReport round();
    // From the notes and loader.db only, without the central database.
    SyncStatus status();

private:
    RoundReport run(store::SyncProgress& progress);
    void connectCentral();
    qint64 sendHolders(int counterId);
    qint64 sendSales(const CounterInfo& me, store::SyncProgress& progress, RoundReport& report);
    void checkSent(const CounterInfo& me, bool changed, store::SyncProgress& progress, RoundReport& report);
    // Returns whether differences were noted.
    bool checkRange(const CounterInfo& me, qint64 afterId, qint64 lastId, RoundReport& report);
    QDateTime now() const;

    PgLogin m_login;
    SyncOptions m_options;
    store::Connection m_loaderDb;
    store::SyncSource m_source;
    store::SyncState m_state;
    std::unique_ptr<PgConnection> m_central;
    std::unique_ptr<ChainDb> m_chain;
    std::optional<std::unordered_map<qint64, quint64>> m_sentHolders;
};

} // namespace kavlo::sync
