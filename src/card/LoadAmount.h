#pragma once

#include <QString>

namespace kavlo::card {

// The amount being typed on the keypad (FLoadStr): empty, or an optional
// "-" followed by digits. Digits are only added while the text holds at most
// four characters, the sign included, so at most five digits are typed.
class LoadAmount {
public:
    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // False when the amount is full and the digit was not added.
    bool addDigit(int digit);
    // Puts a "-" in front or takes it away; an empty amount stays empty.
    void toggleSign();
    void clear() { m_text.clear(); }
    // The peso display of the amount ("₱0.00" when empty).
    QString display() const;

private:
    static constexpr qsizetype kMaxLengthBeforeDigit = 4;
    QString m_text;
};

} // namespace kavlo::card
