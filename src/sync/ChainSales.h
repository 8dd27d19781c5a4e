#pragma once

#include "core/SaleRow.h"

#include <QString>

#include <utility>
#include <vector>

namespace kavlo::sync {

class PgConnection;

// The sales of a chain as its reports list them: the rows, grouped by
// counter, and each counter's name with its number of rows, in that order.
struct ChainSales {
    SaleRows rows;
    std::vector<std::pair<QString, int>> counters;
};

// The sales of the days firstDay to lastDay ("yyyy-MM-dd", both whole) in
// the central database, as a shop's report lists its own: each with its
// holder at that counter (or "Walk-in"), newest first; counters by name.
// Only the counter named `counter` when it is not empty. Throws
// CentralError, also for a counter the database does not know.
ChainSales ListChainSales(PgConnection& conn, const QString& firstDay, const QString& lastDay,
                          const QString& counter = {});

} // namespace kavlo::sync
