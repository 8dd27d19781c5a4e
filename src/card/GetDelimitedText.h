#pragma once

#include <QChar>
#include <QString>

namespace kavlo::card {

// Field number aIndex (zero-based) of aSource split at aDelimiter, with the
// characters U+0000 to U+0020 trimmed from both ends. A missing field and a
// negative index give an empty text. Everything after the first delimiter is
// read from the 255 characters that follow it, no further.
QString GetDelimitedText(const QString& aSource, int aIndex, QChar aDelimiter);

} // namespace kavlo::card
