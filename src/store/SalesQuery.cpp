#include "store/SalesQuery.h"

#include "store/Connection.h"
#include "store/SqliteError.h"
#include "store/Statement.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace kavlo::store {

namespace {

// Every sale of a card carries the same RFID and, within one run of the
// statement, almost always the same holder text: one QString of each per
// card, shared by all its rows through QString's implicit sharing, keeps ten
// years of sales small. A name that differs from the card's last one gets a
// copy of its own.
class SharedTexts {
public:
    SharedTexts() { m_cards.reserve(1 << 16); }

    void set(SaleRow& row, QByteArrayView rfid, QByteArrayView name)
    {
        const std::string_view key(rfid.data(), size_t(rfid.size()));
        auto it = m_cards.find(key);
        if (it == m_cards.end())
            it = m_cards.emplace(std::string(key), Card{QString::fromUtf8(rfid), {}, {}, false}).first;
        Card& card = it->second;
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
        QString rfid;
        std::string nameUtf8;
        QString name;
        bool named = false;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Card, Hash, std::equal_to<>> m_cards;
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
