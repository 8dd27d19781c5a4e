#pragma once

#include "store/SyncSource.h"

#include <QString>

#include <optional>
#include <vector>

namespace kavlo::sync {

// A sale whose row in loader.db no longer matches what was sent: it
// changed, or it is gone. The central copy keeps what was sent.
struct SaleDifference {
    store::SyncSale sent;                // the central copy
    std::optional<store::SyncSale> now;  // loader.db's row now; none: gone

    bool operator==(const SaleDifference&) const = default;
};

struct SalesComparison {
    // In loader.db but not in the central copy: not sent yet.
    std::vector<store::SyncSale> unsent;
    std::vector<SaleDifference> differences;
};

// Compares the same range of ids on both sides; each list sorted by id,
// the central rows as the central database returns them.
SalesComparison CompareSales(const std::vector<store::SyncSale>& local,
                             const std::vector<store::SyncSale>& central);

// "sale 17 was sent as 04A1 50 2026-03-01 10:00:00; loader.db now holds
// 04A1 70 2026-03-01 10:00:00" (or "...; it is no longer in loader.db").
QString DescribeDifference(const SaleDifference& difference);

} // namespace kavlo::sync
