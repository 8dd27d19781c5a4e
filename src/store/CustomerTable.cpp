/*
 * Keeps a cursor over table customers that reads lazily. Open prepares the query, loadRows reads
 * only the first visible row into m_current and m_asRead, and loadCount runs a separate count(*)
 * only when RecordCount asks for it. Edit and Append start a pending change: Field writes go into
 * m_current and are marked in m_written. Post or settle turns those marks into an UPDATE by the id
 * as read, or into an INSERT; dropPending instead restores the row as read. Changing the filter or
 * its switch settles a pending change first and then forgets the rows read.
 */
#include "store/CustomerTable.h"

#include "store/Connection.h"
#include "store/SqliteError.h"
#include "store/Statement.h"

#include <QStringList>

#include <sqlite3.h>

namespace kavlo::store {

// COLLATE BINARY makes the match exact, case and length included, whatever collation the column
// declares.
const char* const kHolderLookupSql = "SELECT * FROM customers WHERE sRFID = ?1 COLLATE BINARY ORDER BY id";

namespace {

constexpr auto kTable = "customers";
constexpr int kIdColumn = 0;

const char* const kClosedMessage = "Cannot perform this operation on a closed dataset";
const char* const kNotEditingMessage = "Dataset not in edit or insert mode";

QString column(int index)
{
    return QString::fromLatin1(CustomerRow::kColumns[index]);
}

// Values are taken by column name, so extra or reordered columns in the file
// do no harm.
CustomerRow readRow(const Statement& stmt)
{
    CustomerRow row;
    for (int c = 0; c < stmt.columnCount(); ++c) {
        // Names match case-insensitively and unknown columns are skipped; a column absent from the
        // result stays an invalid QVariant, that is NULL.
        const int index = CustomerRow::columnIndex(stmt.columnName(c));
        if (index >= 0)
            row.values[index] = stmt.value(c);
    }
    return row;
}

} // namespace

int CustomerRow::columnIndex(const QString& name)
{
    for (int i = 0; i < int(kColumns.size()); ++i) {
        if (name.compare(QLatin1String(kColumns[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString CustomerTable::Field::AsString() const
{
    return m_table.columnText(m_column);
}

void CustomerTable::Field::setAsString(const QString& text)
{
    m_table.writeColumn(m_column, text);
}

CustomerTable::CustomerTable(Connection& conn)
    : m_conn(conn)
{
}

// --- opening and closing ---------------------------------------------------

void CustomerTable::Open()
{
    // Opening again while active keeps the rows read and any pending change.
    if (Active())
        return;
    // Preparing is enough to find a missing table or column; the rows
    // themselves are read when first asked for. The statement is prepared
    // once per connection and reused by every later read.
    m_conn.prepared(firstRowsSql());
    invalidateRows();
    m_state = DataSetState::Browse;
}

void CustomerTable::Close()
{
    if (!Active())
        return;
    invalidateRows();
    // A pending change is discarded here, not written.
    endPending(DataSetState::Inactive);
}

void CustomerTable::ExecSQL()
{
    Close();
    Open();
}

// --- the filter --------------------------------------------------------------

void CustomerTable::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    // The pending change is posted, or dropped when nothing was written, while its rows still
    // belong to the old setting.
    if (Active())
        settle();
    m_filtered = filtered;
    if (Active())
        invalidateRows();
}

void CustomerTable::setFilter(const QString& filter)
{
    // An unsupported text changes nothing at all. The text in force was
    // read when it was set; the lookup of a card still on the reader sets the
    // same text again.
    const bool same = filter == m_filter;
    // Parsing comes before settle, so an unsupported text throws with nothing posted. An unchanged
    // text reuses the earlier parse.
    std::optional<CustomerFilter> parsed = same ? m_parsedFilter : CustomerFilter::parse(filter);
    if (Active())
        settle();
    // The same text still settles above, so a repeated lookup of a card posts what the editors
    // wrote.
    if (same)
        return;
    m_filter = filter;
    m_parsedFilter = std::move(parsed);
    if (m_filtered && Active())
        invalidateRows();
}

bool CustomerTable::filterInForce() const
{
    // A blank filter with Filtered on shows every row, as if Filtered were off.
    return m_filtered && m_parsedFilter.has_value();
}

// --- reading -------------------------------------------------------------------

QString CustomerTable::firstRowsSql() const
{
    // Only the first visible row is read; the count comes apart, when asked.
    if (filterInForce())
        return QString::fromLatin1(kHolderLookupSql);
    return QStringLiteral("SELECT * FROM %1 ORDER BY id LIMIT 1").arg(kTable);
}

void CustomerTable::invalidateRows()
{
    m_rowsLoaded = false;
    m_countLoaded = false;
    m_recordCount = 0;
    m_current.reset();
    // All six values become invalid, that is NULL.
    m_asRead = {};
}

void CustomerTable::loadRows()
{
    if (m_rowsLoaded)
        return;
    Statement& stmt = m_conn.prepared(firstRowsSql());
    const ResetOnExit done(stmt);
    if (filterInForce())
        stmt.bindText(1, m_parsedFilter->literal);
    // Stepping on to count would read every further row, and without an
    // index on sRFID the whole rest of the table, for each card shown.
    std::optional<CustomerRow> first;
    if (stmt.step())
        first = readRow(stmt);
    m_current = first;
    // With no visible row m_current is nullopt and m_asRead is an all-NULL row.
    m_asRead = first.value_or(CustomerRow{});
    m_rowsLoaded = true;
}

void CustomerTable::loadCount()
{
    if (m_countLoaded)
        return;
    const bool filtered = filterInForce();
    Statement& stmt = m_conn.prepared(
        filtered ? QStringLiteral("SELECT count(*) FROM %1 WHERE sRFID = ?1 COLLATE BINARY").arg(kTable)
                 : QStringLiteral("SELECT count(*) FROM %1").arg(kTable));
    const ResetOnExit done(stmt);
    if (filtered)
        stmt.bindText(1, m_parsedFilter->literal);
    stmt.step();
    // count(*) always returns exactly one row.
    m_recordCount = int(stmt.value(0).toLongLong());
    m_countLoaded = true;
}

int CustomerTable::RecordCount()
{
    if (!Active())
        return 0;
    loadRows();
    loadCount();
    return m_recordCount;
}

bool CustomerTable::hasCurrentRow()
{
    if (!Active())
        return false;
    loadRows();
    return m_current.has_value();
}

CustomerTable::Field CustomerTable::FindField(const QString& name)
{
    const int index = CustomerRow::columnIndex(name);
    if (index < 0)
        throw StoreError("Field '" + name.toStdString() + "' not found");
    return Field(*this, index);
}

QString CustomerTable::columnText(int column)
{
    if (!hasCurrentRow())
        return {};
    const QVariant& value = m_current->values[column];
    // NULL reads as empty text.
    return value.isValid() ? value.toString() : QString();
}

// --- editing ---------------------------------------------------------------

bool CustomerTable::editing() const
{
    return m_state == DataSetState::Edit || m_state == DataSetState::Insert;
}

void CustomerTable::requireActive() const
{
    if (!Active())
        throw StoreError(kClosedMessage);
}

void CustomerTable::requireEditing() const
{
    requireActive();
    if (!editing())
        throw StoreError(kNotEditingMessage);
}

void CustomerTable::Edit()
{
    requireActive();
    if (editing())
        return;
    loadRows();
    if (!m_current)
        throw StoreError("No record to edit");
    // The row as read is copied here, so dropping the edit can restore it.
    m_asRead = *m_current;
    endPending(DataSetState::Edit);
}

void CustomerTable::Append()
{
    requireActive();
    settle();
    // Loading first marks the rows as read. Otherwise the next hasCurrentRow would load and
    // replace the blank row set below.
    loadRows();
    // The new row starts all NULL, id included, until postInsert fills in the id.
    m_current = CustomerRow{};
    endPending(DataSetState::Insert);
}

void CustomerTable::writeColumn(int column, const QString& text)
{
    requireEditing();
    // m_current is set in both editing states: Edit requires a current row and Append creates one.
    m_current->values[column] = text;
    m_written[column] = true;
    m_modified = true;
}

void CustomerTable::Post()
{
    requireEditing();
    postPending();
}

void CustomerTable::settle()
{
    if (!editing())
        return;
    // An edit or insertion with nothing written is dropped, not posted.
    if (m_modified)
        postPending();
    else
        dropPending();
}

void CustomerTable::endPending(DataSetState state)
{
    m_written = {};
    m_modified = false;
    m_state = state;
}

void CustomerTable::postPending()
{
    // A failure leaves everything as it is, so the next Post or settling
    // tries the same write again.
    if (m_state == DataSetState::Edit)
        postUpdate();
    else
        postInsert();
    // The posted row becomes the row as read, which a later dropped edit returns to.
    m_asRead = *m_current;
    endPending(DataSetState::Browse);
}

void CustomerTable::postUpdate()
{
    QStringList sets;
    for (int c = 0; c < int(m_written.size()); ++c) {
        // Only the columns written since Edit are set. For example, writing sName and sPhone gives
        // SET sName = ?, sPhone = ? with the id bound at 3. Each distinct set of columns is a
        // different text and is prepared separately.
        if (m_written[c])
            sets.append(column(c) + QStringLiteral(" = ?"));
    }
    // Nothing written means no statement; the post only ends the edit.
    if (sets.isEmpty())
        return;

    sqlite3* db = m_conn.handle();
    Statement& stmt = m_conn.prepared(
        QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(kTable, sets.join(QStringLiteral(", "))));
    const ResetOnExit done(stmt);
    int index = 1;
    for (int c = 0; c < int(m_written.size()); ++c) {
        if (m_written[c])
            stmt.bindText(index++, m_current->values[c].toString());
    }
    // The WHERE clause uses the id as read, even if the id column itself was written.
    stmt.bindInt64(index, m_asRead.values[kIdColumn].toLongLong());
    stmt.step();
    const int changed = sqlite3_changes(db);
    // Exactly one row must change; no row left with the id as read gives 0.
    if (changed != 1)
        throw StoreError(QStringLiteral("Update failed. Found %1 records").arg(changed).toStdString());
}

void CustomerTable::postInsert()
{
    QStringList names;
    for (int c = 0; c < int(m_written.size()); ++c) {
        if (m_written[c])
            names.append(column(c));
    }
    sqlite3* db = m_conn.handle();
    QString sql;
    if (names.isEmpty()) {
        // With nothing written, every column takes its default.
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(kTable);
    } else {
        QStringList marks;
        marks.fill(QStringLiteral("?"), names.size());
        sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                  .arg(kTable, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    Statement& stmt = m_conn.prepared(sql);
    const ResetOnExit done(stmt);
    int index = 1;
    for (int c = 0; c < int(m_written.size()); ++c) {
        if (m_written[c])
            stmt.bindText(index++, m_current->values[c].toString());
    }
    stmt.step();
    // The connection's last inserted rowid is stored as the row's id, which becomes the WHERE id
    // of a later update.
    m_current->values[kIdColumn] = qint64(sqlite3_last_insert_rowid(db));
    // A count not yet read is counted afresh when asked, so only a loaded count is adjusted.
    if (m_countLoaded)
        ++m_recordCount;
}

void CustomerTable::dropPending()
{
    // An edit returns to the row as read.
    if (m_state == DataSetState::Edit)
        m_current = m_asRead;
    else
        invalidateRows(); // the appended row goes; the first visible row returns
    endPending(DataSetState::Browse);
}

} // namespace kavlo::store
