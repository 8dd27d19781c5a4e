#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kavlo::soak {

// Money in the soak is counted in whole cents.

// Pesos as the program holds them (a double) to cents, rounded to the nearest.
qint64 Cents(double pesos);

// Cents as pesos with two decimals and '.' ("150.00", "-0.05").
QString PesoText(qint64 cents);

// A command the card logic wrote to the reader.
struct SentCommand {
    QString rfid;        // the card shown when it was sent
    bool reset = false;  // RESET (records no sale) rather than LOAD
    qint64 cents = 0;    // the change it asks for
};

// A change the reader applied (its ledger), a sale row, or a load the
// operator was told about: a card and an amount in cents.
struct CardAmount {
    QString rfid;
    qint64 cents = 0;
};

// What the money comes to at the end of a run.
struct Reconciliation {
    int loadsApplied = 0;
    int resetsApplied = 0;
    qint64 creditedCents = 0; // loads the reader applied (resets left out)
    qint64 recordedCents = 0; // the sales
    int salesCount = 0;
    // Applied loads without a sale whose card was told to the operator
    // as not matching (nothing recorded, the operator checks the card).
    int toldMismatches = 0;
    int discrepancies = 0; // credits without a command, applied loads without a sale
    int doubleSales = 0;   // sales beyond the loads applied
    QStringList details;   // one line for each discrepancy and double sale
};

// Matches the reader's ledger against the commands sent (in order: the
// reader applies a command at most once, and in the order they came), then
// the applied loads against the sales, card by card and amount by amount.
// An applied load may lack its sale only when the operator was told its
// card showed a balance that did not match (`toldMismatch`).
Reconciliation Reconcile(const std::vector<SentCommand>& sent, const std::vector<CardAmount>& ledger,
                         const std::vector<CardAmount>& sales, const std::vector<CardAmount>& toldMismatch);

} // namespace kavlo::soak
