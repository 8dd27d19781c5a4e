#include "ui/DateField.h"

#include "core/DateText.h"

#include <QCalendarWidget>
#include <QLineEdit>

namespace kavlo::ui {

DateField::DateField(QWidget* parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setDate(minimumDate()); // no date
}

std::optional<QDate> DateField::value() const
{
    if (date() == minimumDate())
        return std::nullopt;
    return date();
}

void DateField::setValue(const std::optional<QDate>& date)
{
    setDate(date ? *date : minimumDate());
}

QString DateField::fieldText() const
{
    return DateFieldText(value());
}

void DateField::readTypedText()
{
    const QString typed = lineEdit()->text();
    if (typed == fieldText())
        return;
    const std::optional<QDate> read = ReadTypedDate(typed);
    setValue(read);
    // Setting the value the field already held leaves the typed text.
    lineEdit()->setText(fieldText());
}

QString DateField::textFromDateTime(const QDateTime& dateTime) const
{
    if (dateTime.date() == minimumDate())
        return QString();
    return DateFieldText(dateTime.date());
}

QDateTime DateField::dateTimeFromText(const QString& text) const
{
    const std::optional<QDate> read = ReadTypedDate(text);
    return QDateTime(read ? *read : minimumDate(), QTime(0, 0));
}

// Anything may be typed. Only the field's own texts count as complete, so
// the field never jumps between its parts or rewrites the text while the
// operator types; the text is read on leaving the field.
QValidator::State DateField::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return QValidator::Acceptable;
    const std::optional<QDate> read = ReadTypedDate(input);
    return read && DateFieldText(read) == input ? QValidator::Acceptable : QValidator::Intermediate;
}

void DateField::fixup(QString&) const {}

void DateField::stepBy(int steps)
{
    if (!value()) {
        setValue(QDate::currentDate());
        return;
    }
    QDateEdit::stepBy(steps);
}

void DateField::focusOutEvent(QFocusEvent* event)
{
    readTypedText();
    QDateEdit::focusOutEvent(event);
}

void DateField::mousePressEvent(QMouseEvent* event)
{
    QDateEdit::mousePressEvent(event);
    // An empty field opens its calendar on this month, not at the minimum.
    if (!value() && calendarWidget())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
}

} // namespace kavlo::ui
