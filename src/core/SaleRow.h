#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace kavlo {

// One row of the sales list: what the report page's grid shows and the
// printed report prints. Text columns read NULL as the empty text.
struct SaleRow {
    qint64 id = 0;
    QString rfid_no;
    std::optional<double> fAmount; // nullopt: NULL
    QString dDate;                 // as stored, "YYYY-MM-DD HH:MM:SS"
    QString sName;                 // "name, address phone", or "Walk-in"
};

using SaleRows = std::vector<SaleRow>;

// The sum of the amounts, a NULL amount counting as nothing: the total the
// status bar and the printed report show. Taken once, where the rows are
// listed, and handed on.
double TotalOf(const SaleRows& rows);

} // namespace kavlo
