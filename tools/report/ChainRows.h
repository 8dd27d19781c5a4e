#pragma once

#include "core/SaleRow.h"
#include "report/ReportText.h"

#include <QString>

#include <vector>

namespace kavlo::tool {

// What a report prints: the rows and, over a chain, its counters as groups
// with their subtotals.
struct ReportRows {
    SaleRows rows;
    std::vector<report::RowGroup> groups;
};

// The sales of the days from the chain's central database named by the
// connection URI: every counter, or only `counter`. The password comes from
// `passwordFile` (mode 0600) or libpq's own password file. Throws
// sync::LoginError for a URI or file that must not be used, and
// sync::CentralError when the database cannot be read.
ReportRows ChainRows(const QString& uri, const QString& passwordFile, const QString& firstDay, const QString& lastDay,
                     const QString& counter);

} // namespace kavlo::tool
