#pragma once

#include "card/DisplayState.h"
#include "card/LoadAmount.h"

#include <QString>

#include <deque>
#include <functional>

namespace kavlo {
class Prompts;
namespace store {
class CustomerTable;
class SqlCommand;
} // namespace store
} // namespace kavlo

namespace kavlo::card {

// What the reader says and what the operator does on the keypad, as plain
// state: the card (FRFID, FCurrLoad), the amount being typed (FLoadStr) and
// the display state any front end shows. Sales and card holders go to the
// store; the two commands go out through writeStr.
class CardLogic {
public:
    using WriteStr = std::function<void(const QString&)>;
    using Pause = std::function<void(int milliseconds)>;

    CardLogic(store::SqlCommand& uqSave, store::CustomerTable& uCustomers, Prompts& prompts,
              WriteStr writeStr, Pause pause);

    // One whole reader message. A message that arrives while an earlier one
    // is still being handled (its notice is open) is held and handled after
    // it, in arrival order. An error of this call's own message is thrown
    // after the held ones are handled; errors of held messages are shown.
    void onDataRecv(const QString& Data);
    // LOAD is usable with an amount typed, a card shown and no load waiting
    // for the reader's answer.
    void hasChange();

    // The keypad.
    void btnNumberClick(int tag);
    void RzButton10Click(); // sign
    void btnCAClick();      // clear
    void btnSaveClick();    // LOAD
    void btnResetClick();   // RESET

    // Saves the pending edits of the card holder, as a "NOCARD" does; used
    // when the window closes.
    void saveHolder();

    const DisplayState& display() const { return m_display; }
    const QString& FRFID() const { return m_rfid; }
    const QString& FCurrLoad() const { return m_currLoad; }
    const QString& FLoadStr() const { return m_load.text(); }
    // A load command went out and its answer has not been handled yet.
    bool loadPending() const { return m_loadPending; }

    // Called whenever the display state may have changed, and before every
    // prompt, so the window shows the state the prompt refers to.
    void setDisplayChangedHook(std::function<void()> hook) { m_changed = std::move(hook); }

    static constexpr int kLoadPauseMs = 200;

private:
    void handleMessage(const QString& data);
    void noCard();
    void cardRecord(const QString& data);
    void recordSale();
    void findHolder();
    // What CA does, without telling the window: a message's handling tells
    // it once, at its end.
    void clearAmount();
    void changed() const;

    store::SqlCommand& uqSave;
    store::CustomerTable& uCustomers;
    Prompts& m_prompts;
    WriteStr m_writeStr;
    Pause m_pause;
    std::function<void()> m_changed;

    QString m_rfid;     // FRFID
    QString m_currLoad; // FCurrLoad, as received
    LoadAmount m_load;  // FLoadStr
    // The amount of the load command that went out. The reader applied this
    // one, so it is what its confirmation records.
    QString m_sentLoad;
    bool m_loadPending = false;
    DisplayState m_display;

    bool m_busy = false;
    std::deque<QString> m_held;
};

} // namespace kavlo::card
