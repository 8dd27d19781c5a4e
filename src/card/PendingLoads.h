#pragma once

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace kavlo::card {

// A command sent to the reader that changes a card's balance.
struct CardCommand {
    enum class Kind { Load, Reset };
    Kind kind = Kind::Load;
    QString rfid;
    QString balanceBefore; // the balance text shown when it was sent
    double before = 0;     // the same, as a number
    QString amount;        // the amount sent, as typed ("-50"); for a reset "-" + balance
    double value = 0;      // the change asked for, as a number

    bool isLoad() const { return kind == Kind::Load; }
};

// What a message of the reader did to the commands waiting for it.
struct Settlement {
    enum class Outcome {
        Confirmed,   // answered with "NL:" for the card: the reader applied it
        Unconfirmed, // no answer (time-out, "NOCARD", another record): not known
        Applied,     // an unconfirmed one whose card shows the balance plus the change
        NotApplied,  // an unconfirmed one whose card shows the balance before
        Mismatch,    // an unconfirmed one whose card shows anything else
    };
    Outcome outcome;
    CardCommand command;
    QString balanceShown; // the card's balance text, for the last three
};

// The commands sent to the reader until each is settled. At most one is
// waiting for its answer; one that got no answer stays unconfirmed until the
// card's next record shows whether the reader applied it, at most one per
// card. Balances are compared in whole centavos.
class PendingLoads {
public:
    bool awaitingAnswer() const { return m_sent.has_value(); }
    const std::optional<CardCommand>& sent() const { return m_sent; }
    // The command to this card that still waits to be settled, if any.
    const CardCommand* unconfirmedFor(const QString& rfid) const;
    std::vector<CardCommand> unconfirmed() const;

    void send(const CardCommand& command);
    // The answer did not come in time, or the card was taken away.
    std::optional<Settlement> giveUp();
    // A card record of `rfid` with the balance text `balance`; confirms
    // when it holds "NL:" (confirms), answers the card the command went to
    // and shows the balance before plus the change. An "NL:" of that card
    // with another balance answers an earlier command: it settles nothing.
    std::vector<Settlement> cardRecord(const QString& rfid, bool confirms, const QString& balance);

private:
    std::optional<CardCommand> m_sent;
    std::map<QString, CardCommand> m_unconfirmed;
};

} // namespace kavlo::card
