/*
 * Keeps confirmed sales that the database could not take in a UTF-8 CSV file beside the database,
 * and reads them back at the next start. Writing quotes the card ID only when needed, writes the
 * amount with two decimals in C notation and copies the date-time text as it is. Reading walks the
 * text record by record with a small quote-aware parser and checks the shape of every sale before
 * returning any. The file's path and its renamed form after recording both sit in the database's
 * directory.
 */
#include "card/UnrecordedSales.h"

#include "core/CsvText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <stdexcept>

namespace kavlo::card {

namespace {

const QString kHeader = QStringLiteral("rfid_no,fAmount,dDate");

// The fields of one record of RFC 4180 text starting at `pos`; pos ends
// after the record's line break.
QStringList readRecord(const QString& text, qsizetype& pos)
{
    QStringList fields;
    QString field;
    bool inQuotes = false;
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        if (inQuotes) {
            if (c != u'"') {
                field.append(c);
            } else if (pos < text.size() && text.at(pos) == u'"') {
                field.append(c);
                ++pos;
            } else {
                inQuotes = false;
            }
        } else if (c == u'"') {
            inQuotes = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
        } else if (c == u'\n') {
            // A line break ends the record only outside quotes, so a quoted field can hold line
            // breaks.
            break;
        } else if (c != u'\r') {
            field.append(c);
        }
    }
    // The last field is always added, so a blank line gives one empty field.
    fields.append(field);
    return fields;
}

} // namespace

QString UnrecordedSalesPath(const QString& databasePath)
{
    return QFileInfo(databasePath).dir().filePath(QStringLiteral("unrecorded-sales.csv"));
}

QString RecordedSalesPath(const QString& path, const QString& stamp)
{
    return QFileInfo(path).dir().filePath(QStringLiteral("unrecorded-sales.recorded-%1.csv").arg(stamp));
}

bool AppendUnrecordedSales(const QString& path, const std::vector<UnrecordedSale>& sales, QString* error)
{
    QFile file(path);
    // Checked before opening, because opening for append creates the file.
    const bool fresh = !file.exists() || file.size() == 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = file.errorString();
        return false;
    }
    QString text;
    if (fresh)
        text += kHeader + QStringLiteral("\r\n");
    for (const UnrecordedSale& sale : sales) {
        text += CsvField(sale.rfid) + u',' + QString::number(sale.amount, 'f', 2) + u',' + sale.localDateTime
            + QStringLiteral("\r\n");
    }
    const QByteArray bytes = text.toUtf8();
    // A short write or a failed flush counts as failure, with the file's error text.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

std::vector<UnrecordedSale> ReadUnrecordedSales(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    const QString text = QString::fromUtf8(file.readAll());
    std::vector<UnrecordedSale> sales;
    qsizetype pos = 0;
    int line = 0;
    while (pos < text.size()) {
        const QStringList fields = readRecord(text, pos);
        ++line;
        // The header is skipped only when it is the first record.
        if (line == 1 && fields.join(u',') == kHeader)
            continue;
        // Blank lines in the text are skipped instead of being rejected.
        if (fields.size() == 1 && fields.front().trimmed().isEmpty())
            continue;
        bool ok = false;
        // Without exactly three fields, ok stays false and the check below throws before
        // fields.at(2) is read. The third field must then be exactly 19 characters long.
        const double amount = fields.size() == 3 ? fields.at(1).toDouble(&ok) : 0;
        if (!ok || fields.at(2).size() != 19)
            throw std::runtime_error(
                QStringLiteral("%1, record %2: not a sale").arg(path).arg(line).toStdString());
        sales.push_back({fields.at(0), amount, fields.at(2)});
    }
    return sales;
}

} // namespace kavlo::card
