#pragma once

#include "Reconcile.h"

#include "core/Prompts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kavlo::soak {

// Answers the program's boxes at once, as an operator who reads each and
// presses OK (or Yes), and sorts what they said.
class SoakPrompts : public Prompts {
public:
    struct Counts {
        int confirmed = 0;          // "Load Successful."
        int unconfirmedLoads = 0;   // the reader did not confirm a load
        int unconfirmedResets = 0;
        int reminders = 0;          // a LOAD/RESET refused: an unconfirmed one is open
        int settledApplied = 0;     // an unconfirmed load the reader did apply
        int settledNotApplied = 0;
        int settledMismatch = 0;
        int keptAside = 0;          // confirmed, sale not written yet
        int keptWritten = 0;        // ... and written later
        int refusedStore = 0;       // the sale could not be recorded: nothing sent
        int refusedAmount = 0;      // a deduction past the balance
        int questions = 0;
        int other = 0;              // anything else: shown in the report
    };

    void notice(const QString& text) override;
    bool confirm(const QString& text) override;
    void error(const QString& text) override;

    // Set while the operator's own click runs: a "did not confirm" box then
    // is the reminder of a refused command, not news of a new one.
    bool clicking = false;

    std::function<void(const QString&)> shown; // every box, as it is shown

    Counts counts;
    std::vector<CardAmount> mismatchLoads;
    QStringList others;

private:
    void sort(const QString& text);
};

// "₱1,050.00" or "₱-50.00" in cents.
qint64 PesoCents(const QString& shown);

} // namespace kavlo::soak
