/*
 * Reads, adds and updates card holder rows of table customers through statements the connection
 * prepares. The lookup and insert texts are fixed; the update text names only the chosen fields.
 * The three arrays map each HolderField by its value to a column and parameter name, and must keep
 * the enum's order.
 */
#include "store/Holder.h"

#include "store/Connection.h"
#include "store/SqliteError.h"
#include "store/Statement.h"

#include <QStringList>

#include <sqlite3.h>

#include <array>

namespace kavlo::store {

// COLLATE BINARY compares bytes whatever the column's collation; ORDER BY id LIMIT 1 picks the
// lowest id when a card is on file twice.
const char* const kHolderLookupSql = "SELECT id, sRFID, sName, sAddress, sPhone FROM customers "
                                     "WHERE sRFID = :rfid COLLATE BINARY ORDER BY id LIMIT 1";

namespace {

const char* const kFileHolderSql =
    "INSERT INTO customers(sRFID, sName, sAddress, sPhone) VALUES(:rfid, :name, :address, :phone)";

// Column and parameter name of each field.
constexpr std::array<const char*, kHolderFieldCount> kColumns{"sName", "sAddress", "sPhone"};
// Indexed by int(f): Name 0, Address 1, Phone 2.
constexpr std::array<const char*, kHolderFieldCount> kParameters{":name", ":address", ":phone"};
constexpr std::array<HolderField, kHolderFieldCount> kFields{HolderField::Name, HolderField::Address,
                                                             HolderField::Phone};

// "UPDATE customers SET sPhone = :phone WHERE id = :id": the chosen columns
// in the table's order.
QString updateSql(HolderFields fields)
{
    // Needs at least one field, or the SET list is empty. For Name and Phone it gives UPDATE
    // customers SET sName = :name, sPhone = :phone WHERE id = :id.
    QStringList sets;
    for (HolderField f : kFields) {
        if (fields.has(f))
            sets.append(QLatin1String(kColumns[int(f)]) + QLatin1String(" = ") + QLatin1String(kParameters[int(f)]));
    }
    return QStringLiteral("UPDATE customers SET %1 WHERE id = :id").arg(sets.join(QLatin1String(", ")));
}

QString text(const Statement& stmt, int column)
{
    return QString::fromUtf8(stmt.utf8(column));
}

} // namespace

const QString& Holder::field(HolderField f) const
{
    // Phone breaks out of the switch, so one return covers it and any value outside the enum.
    switch (f) {
    case HolderField::Name: return name;
    case HolderField::Address: return address;
    case HolderField::Phone: break;
    }
    return phone;
}

QString& Holder::field(HolderField f)
{
    return const_cast<QString&>(std::as_const(*this).field(f));
}

std::optional<Holder> FindHolder(Connection& conn, const QString& rfid)
{
    Statement& stmt = conn.prepared(QLatin1String(kHolderLookupSql));
    const ResetOnExit done(stmt);
    stmt.bindText(QStringLiteral(":rfid"), rfid);
    if (!stmt.step())
        return std::nullopt;
    return Holder{stmt.int64(0), text(stmt, 1), text(stmt, 2), text(stmt, 3), text(stmt, 4)};
}

qint64 FileHolder(Connection& conn, const Holder& holder)
{
    Statement& stmt = conn.prepared(QLatin1String(kFileHolderSql));
    const ResetOnExit done(stmt);
    stmt.bindText(QStringLiteral(":rfid"), holder.rfid);
    stmt.bindText(QStringLiteral(":name"), holder.name);
    stmt.bindText(QStringLiteral(":address"), holder.address);
    stmt.bindText(QStringLiteral(":phone"), holder.phone);
    stmt.step();
    // Read right after step: the rowid of this connection's last successful insert.
    return sqlite3_last_insert_rowid(conn.handle());
}

void SaveHolderFields(Connection& conn, const Holder& holder, HolderFields fields)
{
    if (fields.empty())
        return;
    Statement& stmt = conn.prepared(updateSql(fields));
    const ResetOnExit done(stmt);
    for (HolderField f : kFields) {
        if (fields.has(f))
            stmt.bindText(QLatin1String(kParameters[int(f)]), holder.field(f));
    }
    stmt.bindInt64(QStringLiteral(":id"), holder.id);
    stmt.step();
    const int changed = sqlite3_changes(conn.handle());
    // Any count but one throws, e.g. Found 0 records after the row was deleted.
    if (changed != 1)
        throw StoreError(QStringLiteral("Update failed. Found %1 records").arg(changed).toStdString());
}

} // namespace kavlo::store
