/*
 * Keeps the holder shown and the fields the operator changed, and writes them through the Holder
 * functions. An id of 0 marks a holder not yet filed, which settle files first on the next show.
 */
#include "store/Holders.h"

namespace kavlo::store {

Holders::Holders(Connection& conn)
    : m_conn(conn)
{
}

bool Holders::show(const QString& rfid, const QString& newHolderName)
{
    settle();
    m_shown.reset();
    m_edited.clear();

    if (std::optional<Holder> found = FindHolder(m_conn, rfid)) {
        m_shown = std::move(found);
        return true;
    }
    m_shown = Holder{0, rfid, newHolderName, QStringLiteral("-"), QStringLiteral("-")};
    // If filing throws, the id stays 0 and onFile is false, so settle files the holder on the next
    // show.
    m_shown->id = FileHolder(m_conn, *m_shown);
    return false;
}

void Holders::settle()
{
    if (!m_shown)
        return;
    if (onFile()) {
        saveEdits();
    } else {
        m_shown->id = FileHolder(m_conn, *m_shown);
        m_edited.clear();
    }
}

void Holders::saveEdits()
{
    if (!onFile() || m_edited.empty())
        return;
    SaveHolderFields(m_conn, *m_shown, m_edited);
    m_edited.clear();
}

void Holders::close()
{
    saveEdits();
    m_shown.reset();
    m_edited.clear();
}

void Holders::edit(HolderField field, const QString& text)
{
    if (!m_shown)
        return;
    m_shown->field(field) = text;
    m_edited.add(field);
}

} // namespace kavlo::store
