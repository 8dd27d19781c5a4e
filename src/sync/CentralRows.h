#pragma once

#include "store/SyncSource.h"

#include <QByteArray>

#include <optional>

// How a counter's rows look in the central database, and the text they
// travel in (COPY's text format).
namespace kavlo::sync {

// Text PostgreSQL can hold: valid UTF-8 without NUL characters. Whatever it
// could not hold becomes U+FFFD; a null array (NULL) stays null.
QByteArray CentralText(const QByteArray& bytes);

// The shortest decimal that reads back as the same double, for a numeric
// column: "50", "-20", "12.5", "1e+20", "Infinity".
QByteArray AmountText(double amount);
// A numeric column's text back as a double; nullopt for NULL.
std::optional<double> AmountOf(const QByteArray& text);

// One field of COPY's text format, tab-separated: backslash, tab, line
// feed and carriage return escaped; NULL as \N.
void AppendCopyField(QByteArray& out, const QByteArray& value, bool first = false);
// local_id, rfid_no, amount, sold_at
void AppendSaleRow(QByteArray& out, const store::SyncSale& sale);
// local_id, rfid, name, address, phone, total_loads
void AppendHolderRow(QByteArray& out, const store::SyncHolder& holder);

// The central copy of a local row (its texts made storable).
store::SyncSale CentralSale(const store::SyncSale& local);

// A hash of the holder row as sent, stable across runs and builds.
quint64 HolderHash(const store::SyncHolder& holder);

} // namespace kavlo::sync
