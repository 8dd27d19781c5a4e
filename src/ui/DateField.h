#pragma once

#include <QDate>
#include <QDateEdit>

#include <optional>

namespace kavlo::ui {

// A date field with a drop-down calendar that holds a date or none. Its
// text is the date as "yyyy-mm-dd" (literal hyphens, whatever the locale)
// or the empty text. The operator may type anything; the text is read when
// the field loses the focus: a date the field recognises is shown again as
// "yyyy-mm-dd", anything else (or nothing) leaves the field empty, without a
// message. "No date" is kept as the minimum date of QDateEdit.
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
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace kavlo::ui
