#pragma once

#include <QString>

namespace kavlo {

// One field of RFC 4180 text: as it is, or in double quotes with its
// quotes doubled when it holds a comma, a quote or a line break.
QString CsvField(const QString& field);

} // namespace kavlo
