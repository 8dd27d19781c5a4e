#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kavlo::store {

class Connection;

// Texts as SQL sees them: NULL is not the empty text (QByteArray's own ==
// takes the two for the same).
inline bool SameText(const QByteArray& a, const QByteArray& b)
{
    return a.isNull() == b.isNull() && a == b;
}

// A row of table sales as the central database gets it. Texts are the
// file's own UTF-8 bytes; a null QByteArray is NULL.
struct SyncSale {
    qint64 id = 0;
    QByteArray rfid;
    std::optional<double> amount;
    QByteArray localDateTime;

    bool operator==(const SyncSale& o) const
    {
        return id == o.id && SameText(rfid, o.rfid) && amount == o.amount && SameText(localDateTime, o.localDateTime);
    }
};

// A row of table customers as the central database gets it.
struct SyncHolder {
    qint64 id = 0;
    QByteArray rfid, name, address, phone;
    std::optional<qint64> totalLoads;

    bool operator==(const SyncHolder& o) const
    {
        return id == o.id && SameText(rfid, o.rfid) && SameText(name, o.name) && SameText(address, o.address)
               && SameText(phone, o.phone) && totalLoads == o.totalLoads;
    }
};

// What the chain's sync reads of a counter's loader.db. It only reads: the
// connection it is given should be opened read-only. Every function is one
// short read, so a sale the window records meanwhile waits at most for that.
class SyncSource {
public:
    explicit SyncSource(Connection& conn) : m_conn(conn) {}

    // The highest sale id; 0 without sales.
    qint64 lastSaleId();
    // Up to `limit` sales with an id above `afterId`, by id.
    std::vector<SyncSale> salesAfter(qint64 afterId, int limit);
    // The sales with ids in (afterId, lastId], by id.
    std::vector<SyncSale> salesBetween(qint64 afterId, qint64 lastId);
    // How many sales have an id above `afterId`.
    qint64 salesCountAfter(qint64 afterId);
    // Every holder row, by id.
    void eachHolder(const std::function<void(const SyncHolder&)>& visit);

    // Changes whenever another connection commits a change to the file, or
    // the file is replaced; an empty text when that cannot be told (a file
    // in WAL mode), so the caller reads everything.
    QString fingerprint();

private:
    std::vector<SyncSale> readSales(const QString& sql, qint64 first, qint64 second);

    Connection& m_conn;
};

} // namespace kavlo::store
