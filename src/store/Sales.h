#pragma once

#include <QString>

#include <vector>

namespace kavlo::store {

class Connection;

// A sale with the local date and time it happened at.
struct DatedSale {
    QString rfid;
    double amount = 0;
    QString localDateTime; // "yyyy-MM-dd HH:mm:ss"

    bool operator==(const DatedSale&) const = default;
};

// A sale as the money sees it: which card, how much.
struct SaleAmount {
    QString rfid;
    double amount = 0;
};

// How many sales there are and what they come to.
struct SalesTotal {
    qint64 count = 0;
    double amount = 0;
};

// The sales the reader confirmed, as rows of table sales.
class Sales {
public:
    explicit Sales(Connection& conn);

    // Throws, with SQLite's message, when a sale could not be recorded now:
    // the file cannot be opened, the table is missing, or the write lock
    // cannot be had within the busy time-out. Writes nothing.
    void checkCanRecord();

    // One sale, dated with SQLite's local date and time of now.
    void record(const QString& rfid, double amount);
    // One sale with the local date and time given ("yyyy-MM-dd HH:mm:ss"):
    // a load confirmed earlier whose row could not be written then.
    void recordAt(const QString& rfid, double amount, const QString& localDateTime);
    // All of them, or none.
    void recordAll(const std::vector<DatedSale>& sales);

    // Every sale, in the order they were recorded.
    std::vector<SaleAmount> inOrder();
    SalesTotal total();

private:
    Connection& m_conn;
};

} // namespace kavlo::store
