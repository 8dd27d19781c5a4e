#pragma once

#include "card/DisplayState.h"
#include "card/LoadAmount.h"
#include "card/PendingLoads.h"
#include "card/UnrecordedSales.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace kavlo {
class Prompts;
namespace store {
class Holders;
class Sales;
} // namespace store
} // namespace kavlo

namespace kavlo::card {

// What the card logic needs of the reader's line.
struct ReaderPort {
    std::function<bool()> connected;
    // Sends a command text; returns once it is written.
    std::function<void(const QString&)> write;
    // Holds the user-interface thread (the pause after a load command).
    std::function<void(int milliseconds)> pause;
};

// What the reader says and what the operator does on the keypad, as plain
// state: the card (FRFID, FCurrLoad), the amount being typed (FLoadStr) and
// the display state any front end shows. Sales and card holders go to the
// store; the two commands go out through the reader port.
//
// Every command that changes a balance is pending until it is settled: the
// reader's "NL:" answer records its sale; no answer in time, "NOCARD" or
// another record make it unconfirmed, and the card's next record shows
// whether the reader applied it. A confirmed load whose row cannot be
// written is kept and written later, never dropped.
class CardLogic {
public:
    static constexpr int kLoadPauseMs = 200;
    // How long the reader has to answer a command.
    static constexpr int kConfirmTimeoutMs = 3000;

    CardLogic(store::Sales& sales, store::Holders& holders, Prompts& prompts, ReaderPort reader);

    // One whole reader message. A message that arrives while an earlier one
    // is still being handled (its notice is open) is held and handled after
    // it, in arrival order. An error of this call's own message is thrown
    // after the held ones are handled; errors of held messages are shown.
    void onDataRecv(const QString& Data);
    // Sets whether LOAD is usable: an amount typed, a card shown and no
    // command waiting for the reader's answer.
    void hasChange();

    // The keypad.
    void btnNumberClick(int tag);
    void RzButton10Click(); // sign
    void btnCAClick();      // clear
    void btnSaveClick();    // LOAD
    void btnResetClick();   // RESET

    // The reader did not answer the command sent within kConfirmTimeoutMs.
    void confirmTimedOut();
    // Tries again to write the sales kept aside; tells the operator when
    // they are written. Quiet while they still cannot be.
    void retryUnrecorded();
    // Start-up could not open loader.db: nothing can be recorded, so the
    // keypad stays disabled until a card's holder can be read.
    void databaseUnavailable();
    // Saves the pending edits of the card holder, as a "NOCARD" does; used
    // when the window closes.
    void saveHolder();

    const DisplayState& display() const { return m_display; }
    const QString& FRFID() const { return m_rfid; }
    const QString& FCurrLoad() const { return m_currLoad; }
    const QString& FLoadStr() const { return m_load.text(); }
    // A command went out and its answer has not been handled yet.
    bool awaitingAnswer() const { return m_pending.awaitingAnswer(); }
    std::vector<CardCommand> unconfirmed() const { return m_pending.unconfirmed(); }
    const std::vector<UnrecordedSale>& unrecorded() const { return m_unrecorded; }
    // Hands the sales kept aside over to be saved elsewhere (a file).
    std::vector<UnrecordedSale> takeUnrecorded();

    // Called whenever the display state may have changed, and before every
    // prompt, so the window shows the state the prompt refers to.
    void setDisplayChangedHook(std::function<void()> hook) { m_changed = std::move(hook); }

private:
    void handleMessage(const QString& data);
    void noCard();
    void cardRecord(const QString& data);
    void settle(const Settlement& settlement);
    void recordSale(const CardCommand& load, const QString& success);
    void findHolder();
    // What CA does, without telling the window: a message's handling tells
    // it once, at its end.
    void clearAmount();
    bool refusedForCard(const QString& doing);
    void send(CardCommand command, const QString& text);
    void changed() const;

    store::Sales& m_sales;
    store::Holders& m_holders;
    Prompts& m_prompts;
    ReaderPort m_reader;
    std::function<void()> m_changed;

    QString m_rfid;     // FRFID
    QString m_currLoad; // FCurrLoad, as received
    LoadAmount m_load;  // FLoadStr
    PendingLoads m_pending;
    std::vector<UnrecordedSale> m_unrecorded;
    DisplayState m_display;

    bool m_busy = false;
    bool m_retrying = false;
    std::deque<QString> m_held;
};

} // namespace kavlo::card
