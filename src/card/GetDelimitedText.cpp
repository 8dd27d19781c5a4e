/*
 * Picks one field out of a delimited text by cutting fields off the front of the remainder one at
 * a time. A delimiter is appended first, so the last field ends like the others, and the chosen
 * field is trimmed of control characters and blanks.
 */
#include "card/GetDelimitedText.h"

namespace kavlo::card {

namespace {

constexpr qsizetype kRemainderLimit = 255;

QString trimControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

} // namespace

QString GetDelimitedText(const QString& aSource, int aIndex, QChar aDelimiter)
{
    // For example, "A,B" with index 1 becomes "A,B,", which gives "A" and then "B".
    QString rest = aSource + aDelimiter;
    QString field;
    for (int i = 0; aIndex >= 0 && i <= aIndex; ++i) {
        const qsizetype p = rest.indexOf(aDelimiter); // -1 when there is none
        if (p < 0) {
            // Nothing is consumed any more: every further field is empty.
            field.clear();
            break;
        }
        field = rest.left(p);
        rest = rest.mid(p + 1, kRemainderLimit);
    }
    return trimControls(field);
}

} // namespace kavlo::card
