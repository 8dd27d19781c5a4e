/*
 * Reads sales and holder rows from a counter's SQLite file, and derives a fingerprint of that
 * file. Each read takes a cached statement from m_conn.prepared, guards it with ResetOnExit so
 * that its bindings and read lock end with the call, binds named parameters and steps through the
 * rows. readSales serves both sale queries because each names its bounds :first and :second.
 * fingerprint reads the file header under SQLite's own lock, then joins the device and inode from
 * stat with the file size and the header's change counter.
 */
#include "store/SyncSource.h"

#include "store/Connection.h"
#include "store/SqliteError.h"
#include "store/Statement.h"
#include "store/Transaction.h"

#include <sqlite3.h>

#include <sys/stat.h>

namespace kavlo::store {

namespace {

const QString kLastSaleId = QStringLiteral("SELECT coalesce(max(id), 0) FROM sales");
const QString kSalesAfter = QStringLiteral(
    "SELECT id, rfid_no, fAmount, dDate FROM sales WHERE id > :first ORDER BY id LIMIT :second");
const QString kSalesBetween = QStringLiteral(
    "SELECT id, rfid_no, fAmount, dDate FROM sales WHERE id > :first AND id <= :second ORDER BY id");
const QString kSalesCountAfter = QStringLiteral("SELECT count(*) FROM sales WHERE id > :after");
const QString kHolders = QStringLiteral(
    "SELECT id, sRFID, sName, sAddress, sPhone, iTotalLoads FROM customers ORDER BY id");
// Any read inside the deferred transaction takes the shared lock, and sqlite_master exists in
// every database, so the header below is read while no writer can change it.
const char* const kTakeReadLock = "SELECT count(*) FROM sqlite_master";

// A text column as bytes, NULL as a null QByteArray, empty text as empty.
QByteArray TextOf(const Statement& stmt, int column)
{
    // utf8() is empty for NULL and for empty text alike, so NULL is told apart first.
    if (stmt.isNull(column))
        return {};
    const QByteArrayView bytes = stmt.utf8(column);
    // A non-null empty array keeps empty text distinct from NULL under SameText.
    return bytes.isEmpty() ? QByteArray("") : bytes.toByteArray();
}

quint32 BigEndian32(const unsigned char* p)
{
    // The first byte is the most significant, e.g. 00 00 01 02 gives 258.
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

} // namespace

qint64 SyncSource::lastSaleId()
{
    Statement& stmt = m_conn.prepared(kLastSaleId);
    const ResetOnExit done(stmt);
    // coalesce makes the query yield exactly one row, 0 on an empty table, so the step's result
    // needs no check.
    stmt.step();
    return stmt.int64(0);
}

std::vector<SyncSale> SyncSource::salesAfter(qint64 afterId, int limit)
{
    return readSales(kSalesAfter, afterId, limit);
}

std::vector<SyncSale> SyncSource::salesBetween(qint64 afterId, qint64 lastId)
{
    return readSales(kSalesBetween, afterId, lastId);
}

std::vector<SyncSale> SyncSource::readSales(const QString& sql, qint64 first, qint64 second)
{
    Statement& stmt = m_conn.prepared(sql);
    const ResetOnExit done(stmt);
    // In kSalesAfter :second is the LIMIT, in kSalesBetween the upper id; both texts hold both
    // names, so these binds find their parameters.
    stmt.bindInt64(QStringLiteral("first"), first);
    stmt.bindInt64(QStringLiteral("second"), second);
    std::vector<SyncSale> sales;
    while (stmt.step()) {
        SyncSale sale;
        sale.id = stmt.int64(0);
        sale.rfid = TextOf(stmt, 1);
        // A NULL amount leaves the optional empty rather than 0.
        if (!stmt.isNull(2))
            sale.amount = stmt.real(2);
        sale.localDateTime = TextOf(stmt, 3);
        sales.push_back(std::move(sale));
    }
    return sales;
}

qint64 SyncSource::salesCountAfter(qint64 afterId)
{
    Statement& stmt = m_conn.prepared(kSalesCountAfter);
    const ResetOnExit done(stmt);
    stmt.bindInt64(QStringLiteral("after"), afterId);
    stmt.step();
    return stmt.int64(0);
}

void SyncSource::eachHolder(const std::function<void(const SyncHolder&)>& visit)
{
    Statement& stmt = m_conn.prepared(kHolders);
    const ResetOnExit done(stmt);
    // One holder is reused: every field is overwritten on each row, so nothing carries over, and
    // the reference visit gets is only good during the call.
    SyncHolder holder;
    while (stmt.step()) {
        holder.id = stmt.int64(0);
        holder.rfid = TextOf(stmt, 1);
        holder.name = TextOf(stmt, 2);
        holder.address = TextOf(stmt, 3);
        holder.phone = TextOf(stmt, 4);
        holder.totalLoads = stmt.isNull(5) ? std::nullopt : std::optional<qint64>(stmt.int64(5));
        visit(holder);
    }
}

QString SyncSource::fingerprint()
{
    sqlite3* db = m_conn.handle();
    // The header is read through SQLite's own descriptor under its read
    // lock: opening and closing another descriptor of the file would drop
    // the locks SQLite holds on it.
    Transaction reading(db, Transaction::Lock::Deferred);
    ExecOrThrow(db, kTakeReadLock);
    sqlite3_file* file = nullptr;
    // Returning here or below before commit leaves reading to roll back in its destructor, which
    // drops the read lock.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return {};
    unsigned char header[100] = {};
    sqlite3_int64 size = 0;
    if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK
        || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return {};
    // Committed before the checks below, which need only the copied bytes and size.
    reading.commit();
    // Bytes 18 and 19 are 2 in WAL mode, where the change counter at byte
    // 24 is not kept up to date.
    if (header[18] == 2 || header[19] == 2)
        return {};
    struct stat info {};
    // stat by path after the lock is gone; device and inode change when the file is replaced.
    if (::stat(m_conn.database().toLocal8Bit().constData(), &info) != 0)
        return {};
    // E.g. device 2049, inode 131075, 40960 bytes and counter 17 give "2049:131075:40960:17".
    return QStringLiteral("%1:%2:%3:%4")
        .arg(quint64(info.st_dev))
        .arg(quint64(info.st_ino))
        .arg(qint64(size))
        .arg(BigEndian32(header + 24));
}

} // namespace kavlo::store
