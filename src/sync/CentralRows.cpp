/*
 * Turns local sale and holder rows into the form PostgreSQL stores and into lines of COPY text
 * format, and hashes holder rows. CentralText makes texts storable, AmountText and AmountOf carry
 * amounts as text, and AppendCopyField escapes each field. The row writers chain these in column
 * order, one line per row. HolderHash feeds every field into a 64-bit FNV-1a state, so a changed
 * holder gives a different value.
 */
#include "sync/CentralRows.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kavlo::sync {

namespace {

bool PlainAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        // Bytes with neither NUL nor the high bit set are ASCII, which is valid UTF-8 as it
        // stands, so CentralText can return them untouched.
        if (c == '\0' || (static_cast<unsigned char>(c) & 0x80))
            return false;
    }
    return true;
}

// FNV-1a, 64 bits.
struct Hash {
    quint64 value = 14695981039346656037ull;

    void add(const char* data, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i) {
            value ^= static_cast<unsigned char>(data[i]);
            value *= 1099511628211ull;
        }
    }
    void add(qint64 number) { add(reinterpret_cast<const char*>(&number), sizeof number); }
    // The length goes first, and NULL differs from every text.
    void add(const QByteArray& text)
    {
        // The length prefix keeps ("ab","c") apart from ("a","bc"); -1 marks NULL, which no length
        // can be.
        add(text.isNull() ? qint64(-1) : qint64(text.size()));
        add(text.constData(), text.size());
    }
};

} // namespace

QByteArray CentralText(const QByteArray& bytes)
{
    if (bytes.isNull() || PlainAscii(bytes))
        return bytes;
    QString text = QString::fromUtf8(bytes); // invalid sequences become U+FFFD
    text.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));
    QByteArray result = text.toUtf8();
    // Keeps the result non-null, so a non-null input never turns into NULL.
    return result.isNull() ? QByteArray("") : result;
}

QByteArray AmountText(double amount)
{
    if (std::isinf(amount))
        return amount > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    if (std::isnan(amount))
        return QByteArrayLiteral("NaN");
    char buffer[32];
    // to_chars with no format gives the shortest text that reads back as the same double, and 32
    // bytes hold any such text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, amount);
    return QByteArray(buffer, result.ptr - buffer);
}

std::optional<double> AmountOf(const QByteArray& text)
{
    if (text.isNull())
        return std::nullopt;
    // strtod reads the leading number, e.g. "12.5" gives 12.5.
    return std::strtod(text.constData(), nullptr);
}

void AppendCopyField(QByteArray& out, const QByteArray& value, bool first)
{
    if (!first)
        out.append('\t');
    if (value.isNull()) {
        // Backslashes are doubled below, so the text \N goes out as \\N and only a real NULL reads
        // back as NULL.
        out.append("\\N", 2);
        return;
    }
    for (const char c : value) {
        switch (c) {
        case '\\': out.append("\\\\", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        default: out.append(c);
        }
    }
}

void AppendSaleRow(QByteArray& out, const store::SyncSale& sale)
{
    // The field order must match the COPY column list: id, rfid, amount, local time.
    AppendCopyField(out, QByteArray::number(sale.id), true);
    AppendCopyField(out, CentralText(sale.rfid));
    AppendCopyField(out, sale.amount ? AmountText(*sale.amount) : QByteArray());
    AppendCopyField(out, CentralText(sale.localDateTime));
    out.append('\n');
}

void AppendHolderRow(QByteArray& out, const store::SyncHolder& holder)
{
    AppendCopyField(out, QByteArray::number(holder.id), true);
    AppendCopyField(out, CentralText(holder.rfid));
    AppendCopyField(out, CentralText(holder.name));
    AppendCopyField(out, CentralText(holder.address));
    AppendCopyField(out, CentralText(holder.phone));
    AppendCopyField(out, holder.totalLoads ? QByteArray::number(*holder.totalLoads) : QByteArray());
    out.append('\n');
}

store::SyncSale CentralSale(const store::SyncSale& local)
{
    return {local.id, CentralText(local.rfid), local.amount, CentralText(local.localDateTime)};
}

quint64 HolderHash(const store::SyncHolder& holder)
{
    Hash hash;
    hash.add(holder.id);
    hash.add(holder.rfid);
    hash.add(holder.name);
    hash.add(holder.address);
    hash.add(holder.phone);
    // The value and then a presence flag, so NULL and 0 hash differently.
    hash.add(holder.totalLoads ? *holder.totalLoads : qint64(0));
    hash.add(qint64(holder.totalLoads ? 1 : 0));
    return hash.value;
}

} // namespace kavlo::sync
