#include "store/SalesList.h"

#include "store/Connection.h"
#include "store/SqliteError.h"
#include "store/Statement.h"

#include <deque>
#include <string>
#include <string_view>

namespace kavlo::store {

// Three things differ from a plain LEFT JOIN of sales and customers on the
// RFID:
// - a sale is joined to the first holder row of its RFID in id order only,
//   so holders that share an RFID never list one sale twice (f holds one
//   row per RFID: with min(id), SQLite takes the other columns from the row
//   of that id);
// - a NULL address or phone counts as empty text, so the name still shows;
// - the caller binds the last day up to 23:59:59, so its last minute counts.
// "Walk-in" stands for a sale without a holder row or without a name.
// f holds only the RFIDs sold in the range and their holder texts, built
// once per card: with the indexes of the schema it is a few index look-ups,
// and on a file without indexes it still costs one pass over each table
// instead of one pass over customers per sale.
const char* const kSalesListSql =
    "SELECT s.id, s.rfid_no, s.fAmount, s.dDate, IFNULL(f.holder, 'Walk-in') as sName "
    "FROM sales s LEFT JOIN ("
    "SELECT sRFID, min(id), "
    "CASE WHEN sName IS NULL THEN 'Walk-in' "
    "ELSE (sName || ', ' || IFNULL(sAddress, '') || ' ' || IFNULL(sPhone, '')) END AS holder "
    "FROM customers "
    "WHERE sRFID IN (SELECT rfid_no FROM sales WHERE dDate BETWEEN :dFrom AND :dTo) "
    "GROUP BY sRFID) f ON f.sRFID = s.rfid_no "
    "WHERE s.dDate BETWEEN :dFrom AND :dTo ORDER BY dDate DESC";

QString SalesListFrom(const QString& firstDay)
{
    return firstDay + QStringLiteral(" 00:00:00");
}

QString SalesListTo(const QString& lastDay)
{
    return lastDay + QStringLiteral(" 23:59:59");
}

namespace {

// Every sale of a card carries the same RFID and, within one run of the
// statement, almost always the same holder text: one QString of each per
// card, shared by all its rows through QString's implicit sharing, keeps ten
// years of sales small. A name that differs from the card's last one gets a
// copy of its own.
class SharedTexts {
public:
    SharedTexts() : m_slots(1 << 12, kEmpty) {}

    void set(SaleRow& row, QByteArrayView rfid, QByteArrayView name)
    {
        Card& card = cardOf(std::string_view(rfid.data(), size_t(rfid.size())));
        const std::string_view text(name.data(), size_t(name.size()));
        if (!card.named || card.nameUtf8 != text) {
            card.nameUtf8.assign(text);
            card.name = QString::fromUtf8(name);
            card.named = true;
        }
        row.rfid_no = card.rfid;
        row.sName = card.name;
    }

private:
    struct Card {
        std::string key;
        QString rfid;
        std::string nameUtf8;
        QString name;
        bool named = false;
    };
    static constexpr quint32 kEmpty = 0xFFFFFFFF;

    // Open addressing over indexes into m_cards: one probe of a small array
    // per row instead of a walk through a node-based map.
    Card& cardOf(std::string_view key)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = std::hash<std::string_view>{}(key) & mask;
        while (m_slots[i] != kEmpty) {
            Card& card = m_cards[m_slots[i]];
            if (card.key == key)
                return card;
            i = (i + 1) & mask;
        }
        m_slots[i] = quint32(m_cards.size());
        Card& card = m_cards.emplace_back();
        card.key.assign(key);
        card.rfid = QString::fromUtf8(key.data(), qsizetype(key.size()));
        if (m_cards.size() * 2 > m_slots.size())
            grow();
        return m_cards.back();
    }

    void grow()
    {
        std::vector<quint32> table(m_slots.size() * 2, kEmpty);
        const size_t mask = table.size() - 1;
        for (quint32 c = 0; c < m_cards.size(); ++c) {
            size_t i = std::hash<std::string_view>{}(m_cards[c].key) & mask;
            while (table[i] != kEmpty)
                i = (i + 1) & mask;
            table[i] = c;
        }
        m_slots = std::move(table);
    }

    std::vector<quint32> m_slots;
    std::deque<Card> m_cards; // stable while it grows
};

// The list's statement, run for the days, and its columns found by name.
class ListRun {
public:
    ListRun(Connection& conn, const QString& firstDay, const QString& lastDay)
        : m_stmt(conn.handle(), QString::fromLatin1(kSalesListSql))
    {
        m_stmt.bindText(QStringLiteral(":dFrom"), SalesListFrom(firstDay));
        m_stmt.bindText(QStringLiteral(":dTo"), SalesListTo(lastDay));
    }

    bool next() { return m_stmt.step(); }
    // The row's id, amount and date; the two texts are left to the caller.
    void read(SaleRow& row) const
    {
        row.id = m_stmt.int64(m_id);
        if (!m_stmt.isNull(m_amount))
            row.fAmount = m_stmt.real(m_amount);
        row.dDate = QString::fromUtf8(m_stmt.utf8(m_date));
    }
    QByteArrayView rfid() const { return m_stmt.utf8(m_rfid); }
    QByteArrayView name() const { return m_stmt.utf8(m_name); }

private:
    int column(const char* name) const
    {
        const int index = m_stmt.columnIndex(QString::fromLatin1(name));
        if (index < 0)
            throw StoreError(std::string("Field '") + name + "' not found");
        return index;
    }

    Statement m_stmt;
    const int m_id = column("id");
    const int m_rfid = column("rfid_no");
    const int m_amount = column("fAmount");
    const int m_date = column("dDate");
    const int m_name = column("sName");
};

} // namespace

std::vector<SaleRow> ListSales(Connection& conn, const QString& firstDay, const QString& lastDay)
{
    ListRun list(conn, firstDay, lastDay);
    SharedTexts texts;
    std::vector<SaleRow> rows;
    while (list.next()) {
        SaleRow& row = rows.emplace_back();
        list.read(row);
        texts.set(row, list.rfid(), list.name());
    }
    return rows;
}

void ReadSales(Connection& conn, const QString& firstDay, const QString& lastDay,
               const std::function<bool(const SaleRow&)>& row)
{
    ListRun list(conn, firstDay, lastDay);
    SaleRow current;
    while (list.next()) {
        current = SaleRow{};
        list.read(current);
        current.rfid_no = QString::fromUtf8(list.rfid());
        current.sName = QString::fromUtf8(list.name());
        if (!row(current))
            return;
    }
}

std::vector<QString> SalesListPlan(Connection& conn)
{
    Statement plan(conn.handle(), QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(kSalesListSql));
    std::vector<QString> lines;
    while (plan.step())
        lines.push_back(QStringLiteral("%1 %2 %3").arg(plan.int64(0)).arg(plan.int64(1)).arg(plan.value(3).toString()));
    return lines;
}

} // namespace kavlo::store
