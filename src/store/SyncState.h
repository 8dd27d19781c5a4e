#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace kavlo::store {

// What the chain's sync remembers between rounds. Nothing of it decides
// what is sent (the central database's own rows do); it keeps the status
// the window shows, where the check of sent sales goes on, and what each
// holder looked like when it was sent, so a round sends only changed ones.
struct SyncProgress {
    // The central database and counter these notes are about.
    QString central;
    QDateTime lastSuccess; // UTC; invalid before the first
    QDateTime lastAttempt; // UTC
    QString lastError;     // empty after a round that succeeded
    // The highest sale id the central copy held at the last success.
    qint64 sentThrough = 0;
    // loader.db's fingerprint when the holders were last all sent.
    QString holdersFingerprint;
    // The sent sales are checked against loader.db a slice per round, round
    // and round; the next slice starts above this id.
    qint64 checkedThrough = 0;
    // loader.db's fingerprint when it was last seen changed, the highest
    // sent id then, and how many ids have been checked since: once that
    // covers them all, nothing needs checking until loader.db changes.
    QString checkFingerprint;
    qint64 checkTarget = 0;
    qint64 checkedSinceChange = 0;
    // Sales whose row in loader.db no longer matches the central copy.
    qint64 differences = 0;
};

// The sync's own small SQLite file beside loader.db (never loader.db
// itself): made when missing, each change committed at once, so it
// survives the sync being killed at any instant.
class SyncState {
public:
    // Throws StoreError when the file cannot be opened or made.
    explicit SyncState(const QString& path);
    ~SyncState();
    SyncState(const SyncState&) = delete;
    SyncState& operator=(const SyncState&) = delete;

    const QString& path() const { return m_path; }

    SyncProgress progress();
    void save(const SyncProgress& progress);

    // Holder id -> the hash of the row as last sent.
    std::unordered_map<qint64, quint64> sentHolders();
    void holdersSent(const std::vector<std::pair<qint64, quint64>>& hashes);
    // Forgets every holder and the progress: the notes were about another
    // central database or counter.
    void forgetAll();

private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    QString m_path;
    std::unique_ptr<sqlite3, Closer> m_db;
};

} // namespace kavlo::store
