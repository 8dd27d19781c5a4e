#pragma once

#include "core/SaleRow.h"
#include "report/PreparedReport.h"
#include "report/ReportText.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kavlo::test {

// n rows of a day's sales, newest first, each of the given amount.
inline SaleRows DaySales(int n, std::optional<double> amount = 10.0)
{
    SaleRows rows;
    for (int i = 0; i < n; ++i) {
        SaleRow r;
        r.id = n - i;
        r.rfid_no = QStringLiteral("C%1").arg(n - i, 4, 10, QLatin1Char('0'));
        r.fAmount = amount;
        r.dDate = QStringLiteral("2026-12-12 %1:00:00").arg(23 - i % 24, 2, 10, QLatin1Char('0'));
        r.sName = QStringLiteral("Holder %1, Rizal St 0917").arg(n - i);
        rows.push_back(r);
    }
    return rows;
}

inline SaleRows AmountRows(const std::vector<std::optional<double>>& amounts)
{
    SaleRows rows = DaySales(int(amounts.size()));
    for (std::size_t i = 0; i < amounts.size(); ++i)
        rows[i].fAmount = amounts[i];
    return rows;
}

// A report prepared at a fixed moment, with d1 and d2 as given and the
// total as a listing takes it.
inline report::PreparedReport Prepare(SaleRows rows, const QString& d1 = "2026-12-01",
                                      const QString& d2 = "2026-12-12",
                                      const QDateTime& started = QDateTime(QDate(2022, 11, 16), QTime(14, 5, 33)))
{
    report::PreparedReport::Inputs inputs;
    inputs.started = started;
    inputs.getValue = [d1, d2](const QString& name, QVariant& value) { report::DateRangeValue(name, value, d1, d2); };
    inputs.total = TotalOf(rows);
    return report::PreparedReport(report::SalesReport(), std::make_shared<const SaleRows>(std::move(rows)), inputs);
}

// The single line an object shows on a page; empty when it shows none.
inline QString TextOf(const report::ReportPage& page, const char* object)
{
    const auto lines = page.linesOf(object);
    QStringList texts;
    for (const report::PlacedLine* l : lines)
        texts << l->text;
    return texts.join(QLatin1Char('\n'));
}

} // namespace kavlo::test
