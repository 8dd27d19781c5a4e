#pragma once

#include "Reconcile.h"
#include "SoakPrompts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace kavlo::card {
class Counter;
}
namespace kavlo::link {
class ReaderLink;
}

namespace kavlo::soak {

class SimProcess;

struct LaneConfig {
    int index = 0;
    int operations = 0;
    std::uint32_t seed = 1;
    QString databasePath;
    QString simProgram;
    QString workDir;       // the ledger goes here
    int confirmMs = 3000;  // the card logic's wait for an answer
    bool chunked = false;  // split messages on the line
    bool trace = false;    // write lane-N.log in workDir: every step, message, command and box
};

struct LaneResult {
    int operations = 0;
    int loadsSent = 0;
    int resetsSent = 0;
    int lifts = 0;
    int lateAnswers = 0;   // answers made later than the confirm wait
    int stalls = 0;        // a wait for what the logic must show ran out
    int oddMessages = 0;   // records run together or cut
    SoakPrompts::Counts prompts;
    std::vector<SentCommand> sent;
    std::vector<CardAmount> ledger;
    QStringList unreadableLedger;      // ledger lines that are no change: money unaccounted for
    std::vector<CardAmount> mismatchLoads;
    std::vector<CardAmount> keptAside; // confirmed sales still not written at the end
    QStringList problems;              // stalls, odd boxes, simulator trouble
};

// One counter with its own reader: the real card logic (card::Counter) on
// the real link (link::ReaderLink) to a kavlo-reader-sim process, worked by
// a scripted operator. Lives in one thread from start to end.
class Lane {
public:
    explicit Lane(LaneConfig config);
    ~Lane();

    LaneResult run();

private:
    struct Card {
        QString rfid;
        bool filed = false; // placed once: its holder exists
    };

    bool setUp();
    void step();
    void finish();

    // The operator's actions.
    bool placeCard(int card);
    bool lift();
    // Tells the simulator `line` and waits until all it said is handled.
    bool sayAndWait(const QString& line);
    bool waitQuiet(const char* what);
    void noteOdd(const QString& message);
    void trace(const QString& line);
    bool switchCard();
    void load(bool deduction, bool clearAfter, bool doubleClick, bool liftDuring);
    void reset();
    void typeAmount(int pesos, bool negative);
    bool waitAnswered();
    void chooseDelay();

    // Runs this thread's events until done() holds; false (a stall) when
    // `ms` passed first.
    bool waitFor(const std::function<bool()>& done, int ms, const char* what);
    // The operator's own pace: events run for up to `ms`, less once until() holds.
    void idle(int ms, const std::function<bool()>& until);
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    card::Counter& counter() { return *m_counter; }

    LaneConfig m_config;
    LaneResult m_result;
    std::mt19937 m_random;
    SoakPrompts m_prompts;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<link::ReaderLink> m_link;
    std::unique_ptr<card::Counter> m_counter;
    std::vector<Card> m_cards;
    int m_onReader = -1;
    int m_delayMs = 0;
    bool m_resetting = false;
    QString m_ledgerPath;
    std::unique_ptr<QFile> m_trace;
    QElapsedTimer m_clock;
};

} // namespace kavlo::soak
