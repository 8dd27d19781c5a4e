#pragma once

#include "store/Sales.h"

#include <QString>

#include <vector>

namespace kavlo::card {

// A load the reader confirmed whose sale row could not be written yet,
// dated when the reader confirmed it.
using UnrecordedSale = store::DatedSale;

// The file beside loader.db that keeps such sales over a restart: CSV in
// UTF-8 with the header "rfid_no,fAmount,dDate", one sale a line.
QString UnrecordedSalesPath(const QString& databasePath);

// Adds the sales to the end of the file, creating it with its header when
// absent. Returns false, with the reason in *error, when it cannot.
bool AppendUnrecordedSales(const QString& path, const std::vector<UnrecordedSale>& sales, QString* error);

// The sales in the file; throws std::runtime_error naming the line that is
// not a sale.
std::vector<UnrecordedSale> ReadUnrecordedSales(const QString& path);

// The name the file takes once its sales are recorded:
// unrecorded-sales.recorded-YYYYMMDD-HHMMSS.csv beside it.
QString RecordedSalesPath(const QString& path, const QString& stamp);

} // namespace kavlo::card
