/*
 * Builds the counter from one database connection, its sales and holders stores, and the card
 * logic, and drives the logic with two Qt timers. The single-shot confirm timer is restarted by
 * every command written to the reader and ends in confirmTimedOut. The repeating retry timer calls
 * retryUnrecorded. open connects the database, records the sales a previous session left in the
 * CSV file beside it, then feeds the logic a "NOCARD" message. close saves the holder's edits,
 * reports unconfirmed commands and appends the sales that are still unrecorded to that CSV file,
 * reporting each step through Prompts.
 */
#include "card/Counter.h"

#include "card/UnrecordedSales.h"
#include "core/Numbers.h"
#include "core/Prompts.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <exception>

namespace kavlo::card {

namespace {

// The timer starts only after the inner write returns, so the wait counts from the moment the
// command is written. start() on a running single-shot timer restarts it.
ReaderPort startingTimer(ReaderPort reader, QTimer* timer)
{
    auto write = std::move(reader.write);
    reader.write = [write, timer](const QString& command) {
        write(command);
        timer->start();
    };
    return reader;
}

QString listed(const std::vector<UnrecordedSale>& sales)
{
    QStringList lines;
    for (const UnrecordedSale& sale : sales)
        lines << QStringLiteral("card %1, %2, %3").arg(sale.rfid, PesoDisplay(sale.amount), sale.localDateTime);
    return lines.join(QStringLiteral("\n"));
}

} // namespace

// Members are built in declaration order, so m_sales and m_holders already exist when m_card takes
// references to them.
Counter::Counter(Prompts& prompts, ReaderPort reader, QObject* parent)
    : QObject(parent)
    , m_prompts(prompts)
    , tmrConfirm(new QTimer(this))
    , tmrRetry(new QTimer(this))
    , m_card(m_sales, m_holders, prompts, startingTimer(std::move(reader), tmrConfirm))
{
    tmrConfirm->setSingleShot(true);
    tmrConfirm->setInterval(CardLogic::kConfirmTimeoutMs);
    // The lambdas use this as their context object, so Qt disconnects them when the counter is
    // destroyed.
    connect(tmrConfirm, &QTimer::timeout, this, [this] { m_card.confirmTimedOut(); });
    tmrRetry->setInterval(kRetryIntervalMs);
    connect(tmrRetry, &QTimer::timeout, this, [this] { m_card.retryUnrecorded(); });
    tmrRetry->start();
}

Counter::~Counter() = default;

void Counter::open(const QString& databasePath)
{
    UConn.setDatabase(databasePath);
    try {
        UConn.Connect();
    } catch (...) {
        m_card.databaseUnavailable();
        throw;
    }
    recordKeptSales();
    // A fed "NOCARD" sets the no-card display state, which replaces the layout texts DisplayState
    // starts with.
    m_card.onDataRecv(QStringLiteral("NOCARD"));
}

void Counter::recordKeptSales()
{
    const QString path = UnrecordedSalesPath(UConn.database());
    if (!QFile::exists(path))
        return;
    try {
        const std::vector<UnrecordedSale> sales = ReadUnrecordedSales(path);
        m_sales.recordAll(sales);
        // The stamp is the local date and time down to the second, so each recorded file gets its
        // own name.
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QString done = RecordedSalesPath(path, stamp);
        // Renaming the file is what keeps the next start from reading these sales again.
        if (!QFile::rename(path, done))
            throw std::runtime_error(QStringLiteral("%1 could not be renamed to %2").arg(path, done).toStdString());
        m_prompts.notice(QStringLiteral("The sales kept aside in %1 are now recorded:\n%2\nThe file is now %3.")
                             .arg(path, listed(sales), done));
    } catch (const std::exception& e) {
        m_prompts.error(QStringLiteral("The sales kept aside in %1 could not be recorded: %2. They stay in the "
                                       "file and are tried again at the next start.")
                            .arg(path, QString::fromUtf8(e.what())));
    }
}

void Counter::close()
{
    try {
        m_card.saveHolder();
    } catch (const std::exception& e) {
        m_prompts.error(ErrorBoxText(QString::fromUtf8(e.what())));
    }

    // The list holds at most one command per card, because the pending store keys its unconfirmed
    // commands by card ID.
    const std::vector<CardCommand> open = m_card.unconfirmed();
    if (!open.empty()) {
        QStringList lines;
        for (const CardCommand& command : open) {
            lines << (command.isLoad()
                          ? QStringLiteral("card %1: a load of %2 (balance before: %3)")
                                .arg(command.rfid, PesoDisplay(command.value), PesoDisplay(command.before))
                          : QStringLiteral("card %1: a reset (balance before: %2)")
                                .arg(command.rfid, PesoDisplay(command.before)));
        }
        m_prompts.error(QStringLiteral("The reader never confirmed these commands, so nothing was recorded for "
                                       "them. Check these cards' balances:\n%1")
                            .arg(lines.join(QStringLiteral("\n"))));
    }

    // One last retry runs before the rest is taken, so sales the database accepts now do not end
    // up in the file.
    m_card.retryUnrecorded();
    const std::vector<UnrecordedSale> left = m_card.takeUnrecorded();
    if (left.empty())
        return;
    const QString path = UnrecordedSalesPath(UConn.database());
    QString error;
    // Appending keeps any sales an earlier session left in the file and could not record at
    // start-up.
    if (AppendUnrecordedSales(path, left, &error)) {
        m_prompts.error(QStringLiteral("These sales could not be recorded in the database and were written to "
                                       "%1:\n%2\nKavlo records them at its next start.")
                            .arg(path, listed(left)));
    } else {
        m_prompts.error(QStringLiteral("These sales could not be recorded, and %1 could not be written (%2). "
                                       "Write them down:\n%3")
                            .arg(path, error, listed(left)));
    }
}

} // namespace kavlo::card
