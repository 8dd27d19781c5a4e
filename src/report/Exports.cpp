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
    const QString text = QString::number(*amount, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

} // namespace

void ExportPdf(const PreparedReport& report, const QString& path)
{
    QSaveFile file(path);
    Open(file);
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(ReportPageLayout(report.layout()));
        writer.setTitle(QStringLiteral("Sales report"));
        writer.setCreator(QStringLiteral("Kavlo"));
        if (!PaintReport(report, writer, 0, report.pageCount() - 1))
            Fail(path, QStringLiteral("the PDF could not be drawn"));
    }
    Commit(file);
}

QByteArray CsvText(const std::vector<SaleRow>& rows)
{
    QByteArray out = "RFID,Name,Amount,Date\r\n";
    out.reserve(qsizetype(rows.size()) * 64 + out.size());
    for (const SaleRow& row : rows) {
        AppendField(out, row.rfid_no);
        out += ',';
        AppendField(out, row.sName);
        out += ',';
        AppendField(out, CsvAmount(row.fAmount));
        out += ',';
        AppendField(out, row.dDate);
        out += "\r\n";
    }
    return out;
}

void ExportCsv(const std::vector<SaleRow>& rows, const QString& path)
{
    QSaveFile file(path);
    Open(file);
    const QByteArray text = CsvText(rows);
    if (file.write(text) != text.size())
        Fail(path, file.errorString());
    Commit(file);
}

} // namespace kavlo::report
