#pragma once

#include <QDate>
#include <QDateEdit>

#include <optional>

namespace kavlo::ui {

// A date field with a drop-down calendar that holds a date or none. Its
// text is the date as "yyyy-mm-dd" (literal hyphens, whatever the locale)
// or the empty text. The operator may type anything; the typed text is read
// when the field loses the focus, on Return, Tab, a step (Up, Down, the
// wheel) and before the calendar opens: a date the field recognises is shown
// again as "yyyy-mm-dd", anything else (or nothing) leaves the field empty,
// without a message. "No date" is kept as the minimum date of QDateEdit.
//
// The date is kept as a date: whatever the time zone or a daylight-saving
// change, a click, a Tab, a focus change or the calendar never moves it.
// While the operator types, QDateEdit's own handling of its parts (which
// would rewrite a half-typed text) is kept out of the way: edits go straight
// to the line editor.
class DateField : public QDateEdit {
    Q_OBJECT

public:
    explicit DateField(QWidget* parent = nullptr);

    std::optional<QDate> value() const;
    void setValue(const std::optional<QDate>& date);
    // The field's text by the rule above, also while the operator is typing
    // (then it is the text the field held before).
    QString fieldText() const;

    // Reads the typed text now, as losing the focus does.
    void readTypedText();

protected:
    QString textFromDateTime(const QDateTime& dateTime) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The editor shows something other than the field's own text.
    bool typing() const;
    // Hands an event to the line editor alone.
    void editDirectly(QEvent* event);
};

} // namespace kavlo::ui
