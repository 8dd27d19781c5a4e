/*
 * Writes a prepared report as PDF and sale rows as CSV, each through a QSaveFile, so the file at
 * the path is replaced only by a successful Commit. Any failure to open, draw, write or commit
 * throws ExportError with the native path and the reason. CSV text is built whole in memory by
 * CsvText and then written in one call.
 */
#include "report/Exports.h"

#include "core/CsvText.h"
#include "report/PagePainter.h"

#include <QDir>
#include <QPdfWriter>
#include <QSaveFile>

namespace kavlo::report {

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason)
{
    throw ExportError(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason).toStdString());
}

void Open(QSaveFile& file)
{
    if (!file.open(QIODevice::WriteOnly))
        Fail(file.fileName(), file.errorString());
}

void Commit(QSaveFile& file)
{
    if (!file.commit())
        Fail(file.fileName(), file.errorString());
}

void AppendField(QByteArray& out, const QString& field)
{
    out += CsvField(field).toUtf8();
}

QString CsvAmount(const std::optional<double>& amount)
{
    if (!amount)
        return {};
    // Rounding can leave a sign on zero: -0.004 gives "-0.00", which is written as "0.00".
    const QString text = QString::number(*amount, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

} // namespace

void ExportPdf(const PreparedReport& report, const QString& path)
{
    QSaveFile file(path);
    Open(file);
    {
        // Scoped so the writer is destroyed before Commit renames the file.
        QPdfWriter writer(&file);
        writer.setPageLayout(ReportPageLayout(report.layout()));
        writer.setTitle(QStringLiteral("Sales report"));
        writer.setCreator(QStringLiteral("Kavlo"));
        if (!PaintReport(report, writer, 0, report.pageCount() - 1))
            Fail(path, QStringLiteral("the PDF could not be drawn"));
    }
    Commit(file);
}

namespace {

void AppendRecord(QByteArray& out, const SaleRow& row)
{
    AppendField(out, row.rfid_no);
    out += ',';
    AppendField(out, row.sName);
    out += ',';
    AppendField(out, CsvAmount(row.fAmount));
    out += ',';
    AppendField(out, row.dDate);
    out += "\r\n";
}

} // namespace

QByteArray CsvText(const std::vector<SaleRow>& rows, const std::vector<RowGroup>& groups)
{
    if (groups.empty()) {
        QByteArray out = "RFID,Name,Amount,Date\r\n";
        // The reserve is only an estimate per row; the array grows past it when needed.
        out.reserve(qsizetype(rows.size()) * 64 + out.size());
        for (const SaleRow& row : rows)
            AppendRecord(out, row);
        return out;
    }
    QByteArray out = "Counter,RFID,Name,Amount,Date\r\n";
    out.reserve(qsizetype(rows.size()) * 80 + out.size());
    // Rows are taken in order across the groups: with counts 2 and 1, rows 0 and 1 carry the first
    // group's name, then its subtotal follows, then row 2. The bound on rows stops a group whose
    // count runs past the rows.
    std::size_t next = 0;
    for (const RowGroup& group : groups) {
        for (int i = 0; i < group.rowCount && next < rows.size(); ++i) {
            AppendField(out, group.name);
            out += ',';
            AppendRecord(out, rows[next++]);
        }
        AppendField(out, group.name);
        // A subtotal of 12.5 for group A gives the record A,,Subtotal,12.50, and a group without a
        // total leaves the amount empty.
        out += ",,Subtotal,";
        AppendField(out, CsvAmount(group.total));
        out += ",\r\n";
    }
    return out;
}

void ExportCsv(const std::vector<SaleRow>& rows, const QString& path, const std::vector<RowGroup>& groups)
{
    QSaveFile file(path);
    Open(file);
    const QByteArray text = CsvText(rows, groups);
    if (file.write(text) != text.size())
        Fail(path, file.errorString());
    Commit(file);
}

} // namespace kavlo::report
