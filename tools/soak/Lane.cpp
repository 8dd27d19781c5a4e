#include "Lane.h"

#include "Ledger.h"
#include "SimProcess.h"

#include "card/Counter.h"
#include "card/PendingLoads.h"
#include "core/Numbers.h"
#include "link/ReaderLink.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <exception>
#include <optional>

namespace kavlo::soak {

namespace {

constexpr int kCardsPerLane = 5;
// Generous: a store write may wait out another program's lock (5 s).
constexpr int kStoreMarginMs = 12000;

// A message as a line of text: control characters shown as '~'.
QString visible(QString text)
{
    for (QChar& c : text) {
        if (c.unicode() < 0x20)
            c = u'~';
    }
    return text;
}

// Serves this thread's events (the link's bytes, the logic's timers) for a
// few milliseconds.
void serveEvents()
{
    QEventLoop loop;
    QTimer::singleShot(3, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Handler>
void guarded(SoakPrompts& prompts, Handler&& handler)
{
    // What the window does with an error a handler throws: it shows it.
    try {
        handler();
    } catch (const std::exception& e) {
        prompts.error(ErrorBoxText(QString::fromUtf8(e.what())));
    }
}

} // namespace

Lane::Lane(LaneConfig config)
    : m_config(std::move(config))
    , m_random(m_config.seed)
{
    for (int k = 0; k < kCardsPerLane; ++k)
        m_cards.push_back({QStringLiteral("L%1C%2").arg(m_config.index).arg(k)});
}

Lane::~Lane() = default;

LaneResult Lane::run()
{
    if (setUp()) {
        while (m_result.operations < m_config.operations)
            step();
        finish();
    }
    m_result.prompts = m_prompts.counts;
    m_result.mismatchLoads = m_prompts.mismatchLoads;
    for (const QString& text : m_prompts.others)
        m_result.problems << QStringLiteral("lane %1 box: %2").arg(m_config.index).arg(text);
    return m_result;
}

void Lane::trace(const QString& line)
{
    if (!m_trace)
        return;
    m_trace->write(QStringLiteral("%1 %2\n").arg(m_clock.elapsed(), 7).arg(visible(line)).toUtf8());
    m_trace->flush();
}

bool Lane::setUp()
{
    m_clock.start();
    if (m_config.trace) {
        m_trace = std::make_unique<QFile>(QStringLiteral("%1/lane-%2.log").arg(m_config.workDir).arg(m_config.index));
        if (!m_trace->open(QIODevice::WriteOnly))
            m_trace.reset();
        m_prompts.shown = [this](const QString& text) { trace(QStringLiteral("box %1").arg(text)); };
    }
    m_ledgerPath = QStringLiteral("%1/ledger-%2.txt").arg(m_config.workDir).arg(m_config.index);
    QStringList args{QStringLiteral("--ledger"), m_ledgerPath, QStringLiteral("--noise"), QStringLiteral("2"),
                     QStringLiteral("--seed"), QString::number(m_config.seed)};
    if (m_config.chunked)
        args << QStringLiteral("--chunk") << QStringLiteral("6") << QStringLiteral("--chunk-gap") << QStringLiteral("25");
    // About one answer in 25 never comes.
    for (int n = 1; n <= m_config.operations * 2 + 50; ++n) {
        if (between(1, 25) == 1)
            args << QStringLiteral("--drop") << QString::number(n);
    }

    m_sim = std::make_unique<SimProcess>();
    const QString device = m_sim->start(m_config.simProgram, args);
    if (device.isEmpty()) {
        m_result.problems << QStringLiteral("lane %1: the simulator did not start: %2").arg(m_config.index).arg(m_sim->error());
        ++m_result.stalls;
        return false;
    }

    m_link = std::make_unique<link::ReaderLink>();
    m_link->setPort(device);
    m_link->Open();
    if (!m_link->Connected()) {
        m_result.problems << QStringLiteral("lane %1: %2 did not open").arg(m_config.index).arg(device);
        ++m_result.stalls;
        return false;
    }

    card::ReaderPort reader{
        [this] { return m_link->Connected(); },
        [this](const QString& command) {
            const double amount = command.mid(command.indexOf(u'=') + 1).toDouble();
            m_result.sent.push_back({counter().card().FRFID(), m_resetting, Cents(amount)});
            trace(QStringLiteral("sent %1 for %2").arg(command, counter().card().FRFID()));
            ++(m_resetting ? m_result.resetsSent : m_result.loadsSent);
            if (m_delayMs > m_config.confirmMs)
                ++m_result.lateAnswers;
            m_link->WriteStr(command);
        },
        // The window holds its thread after a load command; so does this lane.
        [this](int ms) { m_link->hold(ms); }};
    m_counter = std::make_unique<card::Counter>(m_prompts, reader);
    m_counter->confirmTimer().setInterval(m_config.confirmMs);

    QObject::connect(m_link.get(), &link::ReaderLink::messageReceived, m_counter.get(), [this](const QString& message) {
        noteOdd(message);
        trace(QStringLiteral("message %1").arg(message));
        guarded(m_prompts, [&] { counter().card().onDataRecv(message); });
    });
    QObject::connect(m_link.get(), &link::ReaderLink::readerLost, m_counter.get(), [this](const QString& reason) {
        m_result.problems << QStringLiteral("lane %1: reader lost: %2").arg(m_config.index).arg(reason);
    });

    try {
        m_counter->open(m_config.databasePath);
    } catch (const std::exception& e) {
        m_result.problems << QStringLiteral("lane %1: loader.db: %2").arg(m_config.index).arg(e.what());
        ++m_result.stalls;
        return false;
    }
    return true;
}

void Lane::noteOdd(const QString& message)
{
    // Records whose balance is no number: two messages run together, or
    // one cut in two.
    const QStringList fields = message.split(u':');
    if (fields.size() == 1 ? message.contains(QStringLiteral("NOCARD")) || message.isEmpty()
                           : fields.size() == 4 && BalanceToFloat(fields[3]).has_value())
        return;
    if (++m_result.oddMessages <= 5)
        m_result.problems << QStringLiteral("lane %1: odd message '%2'").arg(m_config.index).arg(visible(message));
}

bool Lane::waitFor(const std::function<bool()>& done, int ms, const char* what)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            trace(QStringLiteral("STALL waiting for %1").arg(QString::fromLatin1(what)));
            ++m_result.stalls;
            m_result.problems << QStringLiteral("lane %1: waited %2 ms for %3 (operation %4)")
                                     .arg(m_config.index)
                                     .arg(ms)
                                     .arg(QString::fromLatin1(what))
                                     .arg(m_result.operations);
            return false;
        }
        serveEvents();
    }
    return true;
}

void Lane::idle(int ms, const std::function<bool()>& until)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !until())
        serveEvents();
}

void Lane::step()
{
    ++m_result.operations;
    if (m_onReader < 0) {
        placeCard(between(0, kCardsPerLane - 1));
        return;
    }
    const int pick = between(1, 100);
    if (pick <= 30)
        load(false, false, false, false);
    else if (pick <= 44)
        load(true, false, false, false);
    else if (pick <= 52)
        load(between(0, 1) == 1, true, false, false); // CA right after LOAD
    else if (pick <= 60)
        load(false, false, true, false); // a double click on LOAD
    else if (pick <= 66)
        load(false, false, false, true); // the card lifted while the reader works
    else if (pick <= 71)
        reset();
    else if (pick <= 77)
        lift();
    else if (pick <= 88)
        placeCard(m_onReader); // laid down again: settles an unconfirmed load
    else
        switchCard();
}

bool Lane::placeCard(int index)
{
    Card& card = m_cards[std::size_t(index)];
    m_onReader = index;
    if (!card.filed) {
        // A new card is filed at its first record and usable from its next.
        card.filed = sayAndWait(QStringLiteral("place %1 0 %2").arg(card.rfid).arg(between(0, 800)));
    }
    return sayAndWait(QStringLiteral("place %1").arg(card.rfid));
}

bool Lane::lift()
{
    ++m_result.lifts;
    m_onReader = -1;
    return sayAndWait(QStringLiteral("remove"));
}

bool Lane::sayAndWait(const QString& line)
{
    // Done once the reader has said all it had to (the simulator's line is
    // quiet) and the link has handed every message to the logic, whose
    // handlers have returned. Cut or run-together messages count as said.
    trace(QStringLiteral("operator: %1").arg(line));
    m_sim->say(line);
    return waitQuiet(qPrintable(line));
}

bool Lane::waitQuiet(const char* what)
{
    const int synced = m_sim->synced();
    m_sim->say(QStringLiteral("sync"));
    return waitFor([&] { return m_sim->synced() > synced; }, m_config.confirmMs + kStoreMarginMs, what)
        && waitFor([&] { return m_link->allHandedOver(); }, kStoreMarginMs, what);
}

bool Lane::switchCard()
{
    const int before = m_onReader;
    if (m_onReader >= 0 && !lift())
        return false;
    // Late answers go out before the next card is reported, as a reader
    // that works one thing at a time does.
    if (!waitQuiet("the line to be quiet"))
        return false;
    int next = between(0, kCardsPerLane - 2);
    if (next >= before && before >= 0)
        ++next;
    return placeCard(next);
}

void Lane::chooseDelay()
{
    const int pick = between(1, 100);
    int delay = 0;
    if (pick <= 6)
        delay = m_config.confirmMs + between(100, 1000); // after the logic gave up
    else if (pick <= 14)
        delay = between(50, m_config.confirmMs / 2);
    if (delay != m_delayMs)
        trace(QStringLiteral("operator: delay %1").arg(delay));
    if (delay != m_delayMs)
        m_sim->say(QStringLiteral("delay %1").arg(delay));
    m_delayMs = delay;
}

void Lane::typeAmount(int pesos, bool negative)
{
    card::CardLogic& logic = counter().card();
    const QString digits = QString::number(pesos);
    for (QChar digit : digits)
        logic.btnNumberClick(digit.digitValue());
    if (negative)
        logic.RzButton10Click();
}

void Lane::load(bool deduction, bool clearAfter, bool doubleClick, bool liftDuring)
{
    card::CardLogic& logic = counter().card();
    if (!logic.display().pnlKeypad || logic.display().lblLoad == QStringLiteral("-"))
        return; // the operator cannot type
    const qint64 balance = Cents(BalanceToFloat(logic.FCurrLoad()).value_or(0));
    static const int kLoads[] = {10, 20, 50, 100, 150, 200, 300, 500, 1000};
    int pesos = between(0, 3) == 0 ? between(1, 999) : kLoads[between(0, 8)];
    if (deduction && balance >= 100) {
        // Now and then more than the card holds: refused, nothing sent.
        pesos = between(1, 10) == 1 ? int(balance / 100) + between(1, 50) : between(1, int(balance / 100));
    } else {
        deduction = false;
    }
    trace(QStringLiteral("operator: %1 %2%3%4%5 on %6 (balance %7)")
              .arg(deduction ? "deduct" : "load")
              .arg(pesos)
              .arg(clearAfter ? ", CA after" : "")
              .arg(doubleClick ? ", double click" : "")
              .arg(liftDuring ? ", lift during" : "")
              .arg(logic.FRFID())
              .arg(logic.FCurrLoad()));
    logic.btnCAClick();
    typeAmount(pesos, deduction);
    if (!logic.display().btnSave)
        return;
    chooseDelay();

    const std::size_t sentBefore = m_result.sent.size();
    m_prompts.clicking = true;
    guarded(m_prompts, [&] { logic.btnSaveClick(); });
    if (doubleClick)
        guarded(m_prompts, [&] { logic.btnSaveClick(); });
    if (clearAfter) {
        for (int i = 0; i < 5; ++i)
            guarded(m_prompts, [&] { logic.btnCAClick(); });
    }
    m_prompts.clicking = false;
    if (m_result.sent.size() == sentBefore)
        return;
    if (doubleClick) {
        // A third click a moment later, while the reader still works.
        idle(between(0, 150), [&] { return !logic.awaitingAnswer(); });
        if (logic.awaitingAnswer()) { // a click the window lets through only after the answer is disabled
            m_prompts.clicking = true;
            guarded(m_prompts, [&] { logic.btnSaveClick(); });
            m_prompts.clicking = false;
        }
    }
    if (liftDuring) {
        // Somewhere between the command on its way and the answer.
        idle(between(0, 400), [&] { return !logic.awaitingAnswer(); });
        lift();
    }
    waitAnswered();
}

void Lane::reset()
{
    card::CardLogic& logic = counter().card();
    if (!logic.display().btnReset || logic.display().lblLoad == QStringLiteral("-"))
        return;
    chooseDelay();
    trace(QStringLiteral("operator: reset %1").arg(logic.FRFID()));
    const std::size_t sentBefore = m_result.sent.size();
    m_resetting = true;
    m_prompts.clicking = true;
    guarded(m_prompts, [&] { logic.btnResetClick(); });
    m_prompts.clicking = false;
    m_resetting = false;
    if (m_result.sent.size() != sentBefore)
        waitAnswered();
}

bool Lane::waitAnswered()
{
    return waitFor([&] { return !counter().card().awaitingAnswer(); }, m_config.confirmMs + kStoreMarginMs,
                   "the command to be answered or given up");
}

void Lane::finish()
{
    card::CardLogic& logic = counter().card();
    // Every unconfirmed load is settled by its card's next record.
    for (int round = 0; round < 5 && !logic.unconfirmed().empty(); ++round) {
        for (const card::CardCommand& open : logic.unconfirmed()) {
            for (int k = 0; k < kCardsPerLane; ++k) {
                if (m_cards[std::size_t(k)].rfid != open.rfid)
                    continue;
                if (m_onReader >= 0)
                    lift();
                waitQuiet("the line to be quiet");
                placeCard(k);
            }
        }
    }
    // Every answer still on its way is handled: the line goes quiet, then
    // one more record of the card shown comes after it.
    waitQuiet("the line to be quiet");
    if (m_onReader >= 0)
        placeCard(m_onReader);
    if (!logic.unconfirmed().empty())
        m_result.problems << QStringLiteral("lane %1: %2 unconfirmed at the end").arg(m_config.index).arg(logic.unconfirmed().size());

    // Sales kept aside are written once the other program lets go.
    waitFor([&] {
        logic.retryUnrecorded();
        return logic.unrecorded().empty();
    }, 3 * kStoreMarginMs, "the sales kept aside to be written");
    for (const card::UnrecordedSale& sale : logic.unrecorded())
        m_result.keptAside.push_back({sale.rfid, Cents(sale.amount)});
    m_counter->close();

    if (!m_sim->quit())
        m_result.problems << QStringLiteral("lane %1: the simulator did not end cleanly: %2")
                                 .arg(m_config.index)
                                 .arg(m_sim->tail().join(QStringLiteral(" | ")));
    m_link->Close();

    QFile ledger(m_ledgerPath);
    if (!ledger.open(QIODevice::ReadOnly)) {
        m_result.problems << QStringLiteral("lane %1: no ledger %2").arg(m_config.index).arg(m_ledgerPath);
        ++m_result.stalls;
        return;
    }
    while (!ledger.atEnd()) {
        const QByteArray line = ledger.readLine();
        if (const std::optional<sim::Ledger::Entry> entry = sim::Ledger::Read(line.toStdString()))
            m_result.ledger.push_back({QString::fromStdString(entry->rfid), entry->changeCents});
        else if (!line.trimmed().isEmpty())
            m_result.unreadableLedger << QString::fromUtf8(line.trimmed());
    }
}

} // namespace kavlo::soak
