/*
 * Keeps the sync's notes in its own SQLite file: a key/value table progress for the SyncProgress
 * fields and a table sent_holders mapping holder id to row hash. The constructor opens or makes
 * the file and sets the busy time-out, the WAL journal and both tables, so every later call can
 * rely on them. progress and save convert between the struct and the keyed rows, with times as UTC
 * ISO text; sentHolders and holdersSent do the same for the hash map. Each write runs in a
 * write-locked Transaction, so it lands whole or not at all.
 */
#include "store/SyncState.h"

#include "store/SqliteError.h"
#include "store/Statement.h"
#include "store/Transaction.h"

#include <sqlite3.h>

namespace kavlo::store {

namespace {

// value has no declared type, so it keeps text and integers as they were bound; IF NOT EXISTS
// makes opening an existing file harmless.
const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS progress (key TEXT PRIMARY KEY, value);"
    "CREATE TABLE IF NOT EXISTS sent_holders (id INTEGER PRIMARY KEY, hash INTEGER NOT NULL);";
const char* const kJournal = "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL";
const QString kReadProgress = QStringLiteral("SELECT key, value FROM progress");
const QString kWriteProgress = QStringLiteral("INSERT OR REPLACE INTO progress(key, value) VALUES(:key, :value)");
const QString kReadHolders = QStringLiteral("SELECT id, hash FROM sent_holders");
const QString kWriteHolder = QStringLiteral("INSERT OR REPLACE INTO sent_holders(id, hash) VALUES(:id, :hash)");
const char* const kForget = "DELETE FROM progress; DELETE FROM sent_holders;";

// How long a call waits for another connection's lock before failing with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

QString TimeText(const QDateTime& time)
{
    // An invalid time is stored as empty text, which TimeOf reads back as invalid.
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime TimeOf(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Empty or unparsable text gives an invalid QDateTime, the same as before the first round.
    return time.isValid() ? time.toUTC() : QDateTime();
}

} // namespace

void SyncState::Closer::operator()(sqlite3* db) const noexcept
{
    sqlite3_close_v2(db);
}

SyncState::SyncState(const QString& path)
    : m_path(path)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Held before the check because a failed open still yields a handle, which m_db then closes;
    // the exception reads its message from that handle first.
    m_db.reset(raw);
    if (rc != SQLITE_OK)
        throw SqliteError(raw, rc);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // A commit needs no wait for the disk: a power cut may cost the last
    // notes, never the file, and the notes decide nothing that is sent.
    ExecOrThrow(raw, kJournal);
    ExecOrThrow(raw, kCreate);
}

SyncState::~SyncState() = default;

SyncProgress SyncState::progress()
{
    // A plain Statement rather than a cached one: it is finalized when the call returns.
    Statement stmt(m_db.get(), kReadProgress);
    SyncProgress p;
    while (stmt.step()) {
        const QString key = QString::fromUtf8(stmt.utf8(0));
        const QVariant value = stmt.value(1);
        // Unknown keys are skipped and missing ones keep the struct's defaults; toLongLong on a
        // NULL value gives 0.
        if (key == u"central")
            p.central = value.toString();
        else if (key == u"last_success")
            p.lastSuccess = TimeOf(value.toString());
        else if (key == u"last_attempt")
            p.lastAttempt = TimeOf(value.toString());
        else if (key == u"last_error")
            p.lastError = value.toString();
        else if (key == u"sent_through")
            p.sentThrough = value.toLongLong();
        else if (key == u"checked_through")
            p.checkedThrough = value.toLongLong();
        else if (key == u"holders_fingerprint")
            p.holdersFingerprint = value.toString();
        else if (key == u"check_fingerprint")
            p.checkFingerprint = value.toString();
        else if (key == u"check_target")
            p.checkTarget = value.toLongLong();
        else if (key == u"checked_since_change")
            p.checkedSinceChange = value.toLongLong();
        else if (key == u"differences")
            p.differences = value.toLongLong();
    }
    return p;
}

void SyncState::save(const SyncProgress& p)
{
    // IMMEDIATE takes the write lock up front, so the eleven rows are replaced together or not at
    // all.
    Transaction saving(m_db.get(), Transaction::Lock::Write);
    Statement stmt(m_db.get(), kWriteProgress);
    const auto text = [&stmt](const char* key, const QString& value) {
        // A statement that has stepped must be reset before it runs again; binding the same two
        // names then replaces the old values.
        stmt.reset();
        stmt.bindText(QStringLiteral("key"), QString::fromLatin1(key));
        stmt.bindText(QStringLiteral("value"), value);
        stmt.step();
    };
    const auto number = [&stmt](const char* key, qint64 value) {
        stmt.reset();
        stmt.bindText(QStringLiteral("key"), QString::fromLatin1(key));
        stmt.bindInt64(QStringLiteral("value"), value);
        stmt.step();
    };
    // Every key is written each time, so a field cleared in the struct is cleared in the file too.
    text("central", p.central);
    text("last_success", TimeText(p.lastSuccess));
    text("last_attempt", TimeText(p.lastAttempt));
    text("last_error", p.lastError);
    number("sent_through", p.sentThrough);
    number("checked_through", p.checkedThrough);
    text("holders_fingerprint", p.holdersFingerprint);
    text("check_fingerprint", p.checkFingerprint);
    number("check_target", p.checkTarget);
    number("checked_since_change", p.checkedSinceChange);
    number("differences", p.differences);
    saving.commit();
}

std::unordered_map<qint64, quint64> SyncState::sentHolders()
{
    Statement stmt(m_db.get(), kReadHolders);
    std::unordered_map<qint64, quint64> hashes;
    while (stmt.step())
        hashes.emplace(stmt.int64(0), quint64(stmt.int64(1)));
    return hashes;
}

void SyncState::holdersSent(const std::vector<std::pair<qint64, quint64>>& hashes)
{
    Transaction saving(m_db.get(), Transaction::Lock::Write);
    Statement stmt(m_db.get(), kWriteHolder);
    for (const auto& [id, hash] : hashes) {
        stmt.reset();
        stmt.bindInt64(QStringLiteral("id"), id);
        // SQLite integers are signed, so the unsigned hash is kept by its bits.
        stmt.bindInt64(QStringLiteral("hash"), qint64(hash));
        stmt.step();
    }
    saving.commit();
}

void SyncState::forgetAll()
{
    Transaction forgetting(m_db.get(), Transaction::Lock::Write);
    // Both tables are emptied in one transaction, so the notes are never left half forgotten.
    ExecOrThrow(m_db.get(), kForget);
    forgetting.commit();
}

} // namespace kavlo::store
