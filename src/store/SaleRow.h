#pragma once

#include <QString>

#include <optional>

namespace kavlo::store {

// One row of the sales list: what the report page's grid shows and the
// printed report prints. Text columns read NULL as the empty text.
struct SaleRow {
    qint64 id = 0;
    QString rfid_no;
    std::optional<double> fAmount; // nullopt: NULL
    QString dDate;                 // as stored, "YYYY-MM-DD HH:MM:SS"
    QString sName;                 // "name, address phone", or "Walk-in"
};

} // namespace kavlo::store
