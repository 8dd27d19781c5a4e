#include "ui/DateField.h"

#include "core/DateText.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kavlo::ui {

namespace {

// Keys that only move the cursor or the selection in the editor.
bool MovesCursor(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
}

// Keys the field's own handling keeps: stepping the part under the cursor,
// Return and leaving by Tab.
bool StepsOrFinishes(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

} // namespace

DateField::DateField(QWidget* parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setDate(minimumDate()); // no date
    lineEdit()->installEventFilter(this);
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
    if (!typing())
        return;
    setValue(ReadTypedDate(lineEdit()->text()));
    // Setting the value the field already held leaves the typed text.
    lineEdit()->setText(fieldText());
}

bool DateField::typing() const
{
    return lineEdit()->text() != fieldText();
}

void DateField::editDirectly(QEvent* event)
{
    // Unseen by the field's handling of its parts, which would put its
    // last date back over a text that is not (yet) a date.
    const QSignalBlocker unseen(lineEdit());
    static_cast<QObject*>(lineEdit())->event(event);
}

QString DateField::textFromDateTime(const QDateTime& dateTime) const
{
    if (dateTime.date() == minimumDate())
        return QString();
    return DateFieldText(dateTime.date());
}

// The value in the field's own time spec: midnight of the local zone would
// be the day before in UTC, the spec QDateEdit keeps its value in, east of
// Greenwich.
QDateTime DateField::dateTimeFromText(const QString& text) const
{
    const std::optional<QDate> read = ReadTypedDate(text);
    return (read ? *read : minimumDate()).startOfDay(timeSpec());
}

// Anything may be typed. Only the field's own texts count as complete, so
// the field never rewrites the text while the operator types.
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
    readTypedText();
    if (!value()) {
        setValue(QDate::currentDate());
        return;
    }
    QDateEdit::stepBy(steps);
}

bool DateField::focusNextPrevChild(bool next)
{
    readTypedText();
    return QDateEdit::focusNextPrevChild(next);
}

void DateField::focusOutEvent(QFocusEvent* event)
{
    readTypedText();
    QDateEdit::focusOutEvent(event);
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (StepsOrFinishes(key) || (event->modifiers() & Qt::AltModifier)) {
        readTypedText();
        QDateEdit::keyPressEvent(event);
        return;
    }
    // Moving through the field's own text goes by its parts, as QDateEdit
    // does; typing, deleting, selecting all, cutting and pasting, and
    // moving through a typed text, are plain editing.
    if (MovesCursor(key) && !typing()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    editDirectly(event);
}

void DateField::mousePressEvent(QMouseEvent* event)
{
    readTypedText(); // the calendar opens on the date typed
    QDateEdit::mousePressEvent(event);
    // An empty field opens its calendar on this month, not at the minimum.
    if (!value() && calendarWidget())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
}

void DateField::contextMenuEvent(QContextMenuEvent* event)
{
    const QSignalBlocker unseen(lineEdit()); // a paste is typing too
    QDateEdit::contextMenuEvent(event);
}

// Clicks and drags in a typed text place the cursor and select, nothing more.
bool DateField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && typing()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            editDirectly(event);
            return true;
        default:
            break;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace kavlo::ui
