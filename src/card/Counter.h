#pragma once

#include "card/CardLogic.h"
#include "store/Connection.h"
#include "store/Holders.h"
#include "store/Sales.h"

#include <QObject>
#include <QString>

class QTimer;

namespace kavlo {
class Prompts;
}

namespace kavlo::card {

// The counter without its window: the shop's database (UConn), its sales
// and card holders, and the card logic that works on them, put together
// once for the window, the tests and the benchmarks.
class Counter : public QObject {
    Q_OBJECT

public:
    // How often sales kept aside are tried again.
    static constexpr int kRetryIntervalMs = 10000;

    // `reader.write` is wrapped so that every command starts the wait for
    // the reader's answer (CardLogic::kConfirmTimeoutMs).
    Counter(Prompts& prompts, ReaderPort reader, QObject* parent = nullptr);
    ~Counter() override;

    // Start-up: opens the database file (throws when it cannot, and the
    // keypad then stays disabled), records the sales a previous session kept
    // aside in unrecorded-sales.csv, and shows the no-card state.
    void open(const QString& databasePath);
    // Closing: saves the holder's edits, lists the loads the reader never
    // confirmed, and writes sales that still cannot be recorded to
    // unrecorded-sales.csv. Tells the operator of each; never throws.
    void close();

    CardLogic& card() { return m_card; }
    store::Connection& connection() { return UConn; }
    store::Holders& holders() { return m_holders; }
    store::Sales& sales() { return m_sales; }
    QTimer& confirmTimer() { return *tmrConfirm; }

private:
    void recordKeptSales();

    Prompts& m_prompts;
    // Made before the card logic, whose commands start the first.
    QTimer* tmrConfirm;
    QTimer* tmrRetry;
    store::Connection UConn;
    store::Sales m_sales{UConn};
    store::Holders m_holders{UConn};
    CardLogic m_card;
};

} // namespace kavlo::card
