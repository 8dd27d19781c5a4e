#pragma once

#include <QString>

#include <optional>

namespace kavlo::store {

class Connection;

// The three fields of a card holder the operator edits, in the table's
// column order.
enum class HolderField { Name, Address, Phone };
constexpr int kHolderFieldCount = 3;

// One row of table customers as the program uses it. NULL reads as the
// empty text; iTotalLoads is never read or written.
struct Holder {
    qint64 id = 0; // 0: not on file
    QString rfid;  // sRFID
    QString name;  // sName
    QString address;
    QString phone;

    const QString& field(HolderField f) const;
    QString& field(HolderField f);

    bool operator==(const Holder&) const = default;
};

// Which of the three fields to write.
class HolderFields {
public:
    void add(HolderField f) { m_bits |= bit(f); }
    bool has(HolderField f) const { return (m_bits & bit(f)) != 0; }
    bool empty() const { return m_bits == 0; }
    void clear() { m_bits = 0; }

private:
    static unsigned bit(HolderField f) { return 1u << unsigned(f); }
    unsigned m_bits = 0;
};

// The statement that finds a card's holder (bound to :rfid).
extern const char* const kHolderLookupSql;

// The card's holder: the first of its rows in id order whose sRFID is the
// same text, case and blanks included. nullopt when the card is not on
// file. Throws StoreError.
std::optional<Holder> FindHolder(Connection& conn, const QString& rfid);

// Adds the holder as a new row (sRFID, sName, sAddress, sPhone; iTotalLoads
// stays NULL) and returns the id the database gave it. Throws StoreError.
qint64 FileHolder(Connection& conn, const Holder& holder);

// Writes the chosen fields of the holder's row (by its id), leaving the
// other columns as they are in the file. Nothing is sent when no field is
// chosen. Throws "Update failed. Found N records" when the row is not there
// (another program deleted it), and StoreError for SQLite's failures.
void SaveHolderFields(Connection& conn, const Holder& holder, HolderFields fields);

} // namespace kavlo::store
