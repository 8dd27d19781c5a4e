#pragma once

#include "core/SaleRow.h"

#include <QString>

#include <functional>
#include <vector>

namespace kavlo::store {

class Connection;

// The sales between two dates, newest first, each with its holder: the
// statement behind the report page and the printed report.
extern const char* const kSalesListSql;

// The bounds as bound to :dFrom and :dTo, for the days' texts "yyyy-mm-dd"
// (or empty). The first day counts from 00:00:00, the last day up to
// 23:59:59. An empty first day sorts before every sale (the list starts at
// the oldest), an empty last day before every sale too (the list is empty).
QString SalesListFrom(const QString& firstDay);
QString SalesListTo(const QString& lastDay);

// The sales of the days, newest first. Repeated texts (a card's RFID, its
// holder's name) share one copy, so ten years of sales fit in memory.
// Throws StoreError.
std::vector<SaleRow> ListSales(Connection& conn, const QString& firstDay, const QString& lastDay);

// The same, one row at a time as it is read, for whoever writes the rows
// out instead of keeping them; `row` returns false to stop early. Throws
// StoreError, also from the middle of the list.
void ReadSales(Connection& conn, const QString& firstDay, const QString& lastDay,
               const std::function<bool(const SaleRow&)>& row);

// How SQLite runs the sales list on this file: EXPLAIN QUERY PLAN, a line a
// step ("id parent detail").
std::vector<QString> SalesListPlan(Connection& conn);

} // namespace kavlo::store
