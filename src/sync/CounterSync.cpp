#include "sync/CounterSync.h"

#include "store/SqliteError.h"
#include "sync/CentralLogin.h"
#include "sync/CentralRows.h"
#include "sync/ChainDb.h"
#include "sync/SyncConfig.h"

#include <algorithm>

namespace kavlo::sync {

CounterSync::CounterSync(const QString& databasePath, const PgLogin& login, SyncOptions options)
    : m_login(login)
    , m_options(std::move(options))
    , m_source(m_loaderDb)
    , m_state(StatePathFor(databasePath))
{
    // Only ever read: the window and other programs own loader.db.
    m_loaderDb.setReadOnly(true);
    m_loaderDb.setDatabase(databasePath);
}

CounterSync::~CounterSync() = default;

QDateTime CounterSync::now() const
{
    return m_options.now ? m_options.now() : QDateTime::currentDateTimeUtc();
}

RoundReport CounterSync::round()
{
    store::SyncProgress progress = m_state.progress();
    progress.lastAttempt = now();
    try {
        RoundReport report = run(progress);
        progress.lastSuccess = progress.lastAttempt;
        progress.lastError.clear();
        m_state.save(progress);
        return report;
    } catch (const std::exception& e) {
        // The connection may be anywhere in a statement: the next round
        // starts on a new one.
        m_chain.reset();
        m_central.reset();
        progress.lastError = QString::fromUtf8(e.what());
        try {
            m_state.save(progress);
        } catch (const store::StoreError&) {
            // The first failure is the one to tell.
        }
        throw;
    }
}

SyncStatus CounterSync::status()
{
    const store::SyncProgress p = m_state.progress();
    return {p.lastSuccess, p.lastAttempt, p.lastError, m_source.salesCountAfter(p.sentThrough), p.differences};
}

void CounterSync::connectCentral()
{
    if (m_central && m_central->usable())
        return;
    m_chain.reset();
    m_central = std::make_unique<PgConnection>(m_login, m_options.stopRequested, "kavlo-sync");
    m_chain = std::make_unique<ChainDb>(*m_central);
}

RoundReport CounterSync::run(store::SyncProgress& progress)
{
    connectCentral();
    const CounterInfo me = m_chain->whoAmI();
    const QString central = QStringLiteral("%1 (counter %2)").arg(CentralName(m_login)).arg(me.id);
    if (progress.central != central) {
        // Notes about another database or counter say nothing here.
        m_state.forgetAll();
        m_sentHolders.reset();
        store::SyncProgress fresh;
        fresh.central = central;
        fresh.lastAttempt = progress.lastAttempt;
        progress = fresh;
    }
    RoundReport report;
    report.counter = me.name;
    // Taken before anything is read: a change made from here on shows at
    // the next round.
    const QString fingerprint = m_source.fingerprint();
    const bool changed = fingerprint.isEmpty() || fingerprint != progress.checkFingerprint;
    if (changed) {
        // Every sale sent so far is to be checked again.
        progress.checkFingerprint = fingerprint;
        progress.checkTarget = me.lastSaleId;
        progress.checkedSinceChange = 0;
    }
    if (m_options.checkAll || fingerprint.isEmpty() || fingerprint != progress.holdersFingerprint) {
        report.holdersSent = sendHolders(me.id);
        progress.holdersFingerprint = fingerprint;
    }
    progress.sentThrough = sendSales(me, progress, report);
    checkSent(me, changed, progress, report);
    progress.differences = report.openDifferences;
    report.salesWaiting = m_source.salesCountAfter(progress.sentThrough);
    return report;
}

qint64 CounterSync::sendHolders(int counterId)
{
    if (!m_sentHolders)
        m_sentHolders = m_state.sentHolders();
    // A full check sends every holder again; the central database keeps
    // the ones that did not change as they are.
    if (m_options.checkAll)
        m_sentHolders->clear();
    // Read whole first, so loader.db is not kept locked while the central
    // database works.
    std::vector<store::SyncHolder> changed;
    std::vector<std::pair<qint64, quint64>> hashes;
    m_source.eachHolder([&](const store::SyncHolder& holder) {
        const quint64 hash = HolderHash(holder);
        const auto sent = m_sentHolders->find(holder.id);
        if (sent != m_sentHolders->end() && sent->second == hash)
            return;
        changed.push_back(holder);
        hashes.emplace_back(holder.id, hash);
    });
    const size_t batch = size_t(std::max(1, m_options.batchRows));
    for (size_t first = 0; first < changed.size(); first += batch) {
        const size_t end = std::min(changed.size(), first + batch);
        m_chain->putHolders(counterId, {changed.begin() + qsizetype(first), changed.begin() + qsizetype(end)});
        const std::vector<std::pair<qint64, quint64>> sent(hashes.begin() + qsizetype(first),
                                                           hashes.begin() + qsizetype(end));
        m_state.holdersSent(sent);
        for (const auto& [id, hash] : sent)
            (*m_sentHolders)[id] = hash;
    }
    return qint64(changed.size());
}

qint64 CounterSync::sendSales(const CounterInfo& me, store::SyncProgress& progress, RoundReport& report)
{
    qint64 stored = me.lastSaleId;
    for (;;) {
        const std::vector<store::SyncSale> sales = m_source.salesAfter(stored, std::max(1, m_options.batchRows));
        if (sales.empty())
            return stored;
        const qint64 afterwards = m_chain->appendSales(me.id, stored, sales);
        if (afterwards == sales.back().id)
            report.salesSent += qint64(sales.size());
        // Otherwise another sync of this counter got there first: go on
        // from what it stored.
        stored = afterwards;
        progress.sentThrough = stored;
        if (m_options.afterBatch)
            m_options.afterBatch(stored);
    }
}

void CounterSync::checkSent(const CounterInfo& me, bool changed, store::SyncProgress& progress, RoundReport& report)
{
    const qint64 sent = progress.sentThrough;
    std::vector<std::pair<qint64, qint64>> ranges;
    if (m_options.checkAll) {
        ranges.emplace_back(0, sent);
    } else {
        // The newest sales, and any sent sale above loader.db's last one,
        // each time loader.db changed: there a deleted sale's id comes back
        // for the next one.
        if (changed) {
            const qint64 localLast = m_source.lastSaleId();
            ranges.emplace_back(std::max<qint64>(0, std::min(localLast, sent) - m_options.checkRows), sent);
        }
        // And a slice of the older ones, round and round, until all that
        // were sent before loader.db last changed are checked. (Those sent
        // since were read as they are now.)
        if (progress.checkedSinceChange < progress.checkTarget) {
            const qint64 from = progress.checkedThrough < sent ? progress.checkedThrough : 0;
            const qint64 to = std::min(sent, from + m_options.checkRows);
            ranges.emplace_back(from, to);
            progress.checkedThrough = to;
            progress.checkedSinceChange += to - from;
        }
    }
    // Each sale once, also where the ranges overlap.
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<qint64, qint64>> merged;
    for (const auto& range : ranges) {
        if (!merged.empty() && range.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    bool noted = false;
    const qint64 slice = std::max(1, m_options.batchRows);
    for (const auto& [first, last] : merged) {
        for (qint64 from = first; from < last; from += slice)
            noted = checkRange(me, from, std::min(last, from + slice), report) || noted;
    }
    report.openDifferences = noted ? m_chain->openDifferences(me.id) : me.openDifferences;
}

bool CounterSync::checkRange(const CounterInfo& me, qint64 afterId, qint64 lastId, RoundReport& report)
{
    const SalesComparison found =
        CompareSales(m_source.salesBetween(afterId, lastId), m_chain->salesBetween(me.id, afterId, lastId));
    if (!found.unsent.empty()) {
        m_chain->addUnsent(me.id, found.unsent);
        report.unsentAdded += qint64(found.unsent.size());
    }
    report.differences.insert(report.differences.end(), found.differences.begin(), found.differences.end());
    if (found.differences.empty() && me.openDifferences == 0)
        return false;
    m_chain->noteDifferences(me.id, afterId, lastId, found.differences);
    return true;
}

} // namespace kavlo::sync
