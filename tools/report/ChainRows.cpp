/*
 * Lists a day range's sales from the chain's central database and groups the rows by counter with
 * a subtotal for each, using the per-counter row counts that come with the sales.
 */
#include "ChainRows.h"

#include "sync/CentralLogin.h"
#include "sync/ChainSales.h"
#include "sync/PgConnection.h"

namespace kavlo::tool {

ReportRows ChainRows(const QString& uri, const QString& passwordFile, const QString& firstDay, const QString& lastDay,
                     const QString& counter)
{
    sync::PgConnection conn(sync::MakeLogin(uri, passwordFile), {}, "kavlo-report");
    sync::ChainSales sales = sync::ListChainSales(conn, firstDay, lastDay, counter);
    ReportRows report;
    std::size_t next = 0;
    // Each counter's rows are taken as the next `count` rows, so the rows must come grouped in the
    // order of sales.counters. For example, counters A:2 and B:1 give A rows 0–1 and B row 2.
    for (const auto& [name, count] : sales.counters) {
        // As TotalOf: a NULL amount counts as nothing.
        double subtotal = 0;
        for (int i = 0; i < count; ++i)
            subtotal += sales.rows[next++].fAmount.value_or(0);
        report.groups.push_back({name, count, subtotal});
    }
    report.rows = std::move(sales.rows);
    return report;
}

} // namespace kavlo::tool
