/*
 * Builds the keypad amount one digit at a time, toggles its leading minus and formats it as pesos.
 */
#include "card/LoadAmount.h"

#include "core/Numbers.h"

namespace kavlo::card {

bool LoadAmount::addDigit(int digit)
{
    // "12345" already has five characters, so a sixth digit is refused. "-1234" is refused the
    // same way.
    if (m_text.size() > kMaxLengthBeforeDigit || digit < 0 || digit > 9)
        return false;
    m_text += QString::number(digit);
    return true;
}

void LoadAmount::toggleSign()
{
    if (m_text.isEmpty())
        return;
    if (m_text.contains(u'-'))
        m_text.remove(u'-');
    else
        m_text.prepend(u'-');
}

QString LoadAmount::display() const { return PesoDisplay(m_text); }

} // namespace kavlo::card
