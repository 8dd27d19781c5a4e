#pragma once

#include "report/PreparedReport.h"
#include "core/SaleRow.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <vector>

namespace kavlo::report {

// A file that could not be written; what() names the file and the reason.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every page of the report as a PDF on the template's paper, with its texts
// as text. The file appears complete or not at all: it is written beside
// its place and renamed when done.
void ExportPdf(const PreparedReport& report, const QString& path);

// The rows as comma-separated values (RFC 4180) in UTF-8: the header
// "RFID,Name,Amount,Date", then one record per row. Amounts have two
// decimals and a full stop whatever the locale (1234.50); NULL is nothing.
// Records end with CR LF. No total.
// With groups (a report over a chain) the header is
// "Counter,RFID,Name,Amount,Date", each record starts with its group's
// name, and each group ends in a record of its subtotal: the group's name,
// no RFID, the name "Subtotal", the amount, no date.
QByteArray CsvText(const std::vector<SaleRow>& rows, const std::vector<RowGroup>& groups = {});
void ExportCsv(const std::vector<SaleRow>& rows, const QString& path, const std::vector<RowGroup>& groups = {});

} // namespace kavlo::report
