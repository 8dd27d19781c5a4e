#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace kavlo {

// The text of a date field: "yyyy-mm-dd" with literal hyphens whatever the
// locale, or the empty text when the field holds no date.
QString DateFieldText(const std::optional<QDate>& date);

// A date the operator typed: year-month-day with '-', '/' or '.' between
// (one- or two-digit month and day, four-digit year), eight digits
// yyyymmdd, or the locale's short or long date with a four-digit year.
// Blanks around it are ignored. Anything else is no date.
std::optional<QDate> ReadTypedDate(const QString& text);

} // namespace kavlo
