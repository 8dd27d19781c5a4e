#include "store/SalesQuery.h"

#include "store/Connection.h"
#include "store/SqliteError.h"
#include "store/Statement.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace kavlo::store {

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

int column(const Statement& stmt, const char* name)
{
    const int index = stmt.columnIndex(QString::fromLatin1(name));
    if (index < 0)
        throw StoreError(std::string("Field '") + name + "' not found");
    return index;
}

} // namespace

void SalesQuery::setActive(bool active)
{
    if (active) {
        if (!m_active)
            Execute();
        return;
    }
    m_active = false;
    std::vector<SaleRow>().swap(m_rows); // gives the memory back, not only the rows
}

void SalesQuery::setSQL(const QString& sql)
{
    setActive(false);
    m_sql = sql;
    m_params.setNames(Params::namesIn(sql));
}

void SalesQuery::Execute()
{
    setActive(false);
    Statement stmt(m_conn.handle(), m_sql);
    m_params.bindTo(stmt);
    const int id = column(stmt, "id");
    const int rfid = column(stmt, "rfid_no");
    const int amount = column(stmt, "fAmount");
    const int date = column(stmt, "dDate");
    const int name = column(stmt, "sName");

    SharedTexts texts;
    std::vector<SaleRow> rows;
    while (stmt.step()) {
        SaleRow& row = rows.emplace_back();
        row.id = stmt.int64(id);
        texts.set(row, stmt.utf8(rfid), stmt.utf8(name));
        if (!stmt.isNull(amount))
            row.fAmount = stmt.real(amount);
        row.dDate = QString::fromUtf8(stmt.utf8(date));
    }
    m_rows = std::move(rows);
    m_active = true;
}

std::vector<SaleRow> SalesQuery::takeRows()
{
    std::vector<SaleRow> rows = std::move(m_rows);
    setActive(false);
    return rows;
}

} // namespace kavlo::store
