#include "store/SalesQuery.h"

#include "store/Connection.h"
#include "store/SqliteError.h"
#include "store/Statement.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace kavlo::store {

namespace {

// One QString per distinct text: every sale of a card carries the same RFID
// and holder text, and QString's implicit sharing lets them share it.
class TextPool {
public:
    QString get(QByteArrayView utf8)
    {
        const std::string_view key(utf8.data(), size_t(utf8.size()));
        if (const auto it = m_texts.find(key); it != m_texts.end())
            return it->second;
        QString text = QString::fromUtf8(utf8);
        m_texts.emplace(std::string(key), text);
        return text;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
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

    TextPool rfids;
    TextPool names;
    std::vector<SaleRow> rows;
    while (stmt.step()) {
        SaleRow& row = rows.emplace_back();
        row.id = stmt.int64(id);
        row.rfid_no = rfids.get(stmt.utf8(rfid));
        if (!stmt.isNull(amount))
            row.fAmount = stmt.real(amount);
        row.dDate = QString::fromUtf8(stmt.utf8(date));
        row.sName = names.get(stmt.utf8(name));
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
