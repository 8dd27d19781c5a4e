#pragma once

#include <QString>

namespace kavlo::card {

// What the card logic and the keypad show, named after the window elements
// that show it. The initial values are the window's layout texts, seen only
// when start-up stops before the no-card state is set.
struct DisplayState {
    QString lblID = QStringLiteral("lblID");       // card ID
    QString lblType = QStringLiteral("lblType");   // card type name
    QString lblLoad = QStringLiteral("lblLoad");   // balance, "-" without a card
    QString edtInput = QStringLiteral("0000");     // the amount being typed
    bool pnlKeypad = true;                         // the whole keypad usable
    bool btnSave = false;                          // LOAD usable
    bool btnReset = true;                          // RESET usable: no command awaits its answer

    bool operator==(const DisplayState&) const = default;
};

} // namespace kavlo::card
