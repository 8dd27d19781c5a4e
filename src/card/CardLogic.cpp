/*
 * Turns reader messages and keypad clicks into the display state, card commands and recorded
 * sales. onDataRecv queues each message and drains the queue unless a handler is already running.
 * A record settles what the pending-command tracker reports, then updates the balance and type and
 * looks up the holder; NOCARD clears the display and gives up any waiting command. Confirmed or
 * applied loads become sales; a sale that cannot be written is kept in m_unrecorded and retried
 * before later messages, saves and resets. changed() is called before every modal box so the
 * window is current when the box opens.
 */
#include "card/CardLogic.h"

#include "card/CardTypes.h"
#include "card/GetDelimitedText.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "store/Holders.h"
#include "store/Sales.h"

#include <QDateTime>

#include <exception>
#include <memory>

namespace kavlo::card {

namespace {

// A message without a colon that contains this marks the card as taken away.
const QString kNoCard = QStringLiteral("NOCARD");
// Present in a record when the reader confirms a load; it reaches the pending tracker only as a
// flag.
const QString kLoadConfirmed = QStringLiteral("NL:");

// Tells the window to show the state when a handler ends, also by an error.
class ChangedOnExit {
public:
    // Holds a reference to the hook, not a copy; every use below wraps the m_changed member, which
    // outlives the guard.
    explicit ChangedOnExit(const std::function<void()>& hook) : m_hook(hook) {}
    // Runs on a normal return and during exception unwinding, so the window refreshes even when a
    // handler throws.
    ~ChangedOnExit()
    {
        if (m_hook)
            m_hook();
    }

private:
    const std::function<void()>& m_hook;
};

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

QString nowText()
{
    // Stored with a kept-aside sale, so a later retry records the moment of the load rather than
    // the moment of writing.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString describe(const CardCommand& command)
{
    return command.isLoad()
        ? QStringLiteral("the load of %1 on card %2").arg(PesoDisplay(command.value), command.rfid)
        : QStringLiteral("the reset of card %1").arg(command.rfid);
}

} // namespace

CardLogic::CardLogic(store::Sales& sales, store::Holders& holders, Prompts& prompts, ReaderPort reader)
    : m_sales(sales)
    , m_holders(holders)
    , m_prompts(prompts)
    , m_reader(std::move(reader))
{
}

void CardLogic::changed() const
{
    if (m_changed)
        m_changed();
}

void CardLogic::onDataRecv(const QString& Data)
{
    // Every message is queued first, so one arriving while a handler runs, for instance inside a
    // modal box, is handled in order by the loop already running.
    m_held.push_back(Data);
    if (m_busy)
        return; // handled by the call that is running, once it is done

    // Retried before m_busy is set, because retryUnrecorded does nothing while busy.
    retryUnrecorded();
    m_busy = true;
    ChangedOnExit show(m_changed);
    std::exception_ptr ownError;
    // Only the first message's error belongs to this caller; it is rethrown once the queue is
    // drained. Errors from messages queued meanwhile are shown here, because no caller is waiting
    // for them.
    bool own = true;
    while (!m_held.empty()) {
        const QString message = m_held.front();
        m_held.pop_front();
        try {
            handleMessage(message);
        } catch (const std::exception& e) {
            if (own) {
                ownError = std::current_exception();
            } else {
                changed();
                m_prompts.error(ErrorBoxText(errorText(e)));
            }
        }
        own = false;
    }
    // Cleared before any rethrow; otherwise every later message would only be queued and never
    // handled.
    m_busy = false;
    if (ownError)
        std::rethrow_exception(ownError);
}

void CardLogic::handleMessage(const QString& data)
{
    // A message without a colon is a status line: only NOCARD changes the card state, and Save is
    // evaluated again in both cases.
    if (!data.contains(u':')) {
        if (data.contains(kNoCard))
            noCard();
        hasChange();
        return;
    }
    cardRecord(data);
}

void CardLogic::noCard()
{
    m_display.lblID.clear();
    m_display.lblType.clear();
    m_display.lblLoad = QStringLiteral("-");
    clearAmount();
    m_display.pnlKeypad = false;
    // A command still waiting for its answer will not get it now.
    const std::optional<Settlement> givenUp = m_pending.giveUp();
    m_display.btnReset = true;
    // The holder is closed before the given-up command is settled, so any box the settlement opens
    // appears over the cleared display.
    m_holders.close();
    if (givenUp)
        settle(*givenUp);
}

void CardLogic::saveHolder()
{
    m_holders.saveEdits();
}

void CardLogic::cardRecord(const QString& data)
{
    // Fields are colon-separated: the code reads field 1 as the RFID, field 2 as the type and
    // field 3 as the balance. An empty type field drops the whole record.
    const QString typeField = GetDelimitedText(data, 2, u':');
    if (typeField.isEmpty())
        return; // not a usable record: nothing changes at all

    m_rfid = GetDelimitedText(data, 1, u':');
    m_display.lblID = m_rfid;
    const QString balance = GetDelimitedText(data, 3, u':');

    // The tracker may return several settlements for this card, confirmation flag and balance.
    // Reset stays disabled while a command still awaits its answer.
    for (const Settlement& settlement : m_pending.cardRecord(m_rfid, data.contains(kLoadConfirmed), balance))
        settle(settlement);
    m_display.btnReset = !m_pending.awaitingAnswer();

    clearAmount();

    // A type number CardTypeName does not know leaves lblType as it was; a type field that is not
    // a number is read as 0.
    if (auto name = CardTypeName(StrToIntDef(typeField, 0)))
        m_display.lblType = *name;
    m_currLoad = balance;
    m_display.lblLoad = BalanceDisplay(m_currLoad);

    // findHolder only ever enables the keypad, when the holder store shows a holder for this card
    // and type.
    findHolder();
    hasChange();
}

void CardLogic::settle(const Settlement& settlement)
{
    const CardCommand& command = settlement.command;
    using Outcome = Settlement::Outcome;
    switch (settlement.outcome) {
    // Only loads become sales; a confirmed reset records nothing.
    case Outcome::Confirmed:
        if (command.isLoad())
            recordSale(command, QStringLiteral("Load Successful."));
        return;
    // refusedForCard repeats this message for the card while the tracker still lists the command
    // as unconfirmed.
    case Outcome::Unconfirmed:
        changed();
        m_prompts.error(QStringLiteral("The reader did not confirm %1. Place the card on the reader again "
                                       "before %2 it again.")
                            .arg(describe(command), command.isLoad() ? QStringLiteral("loading") : QStringLiteral("resetting")));
        return;
    case Outcome::Applied:
        if (command.isLoad())
            recordSale(command, QStringLiteral("The reader did apply %1: its sale is now recorded.")
                                    .arg(describe(command)));
        return;
    case Outcome::NotApplied:
        if (command.isLoad()) {
            changed();
            m_prompts.notice(QStringLiteral("The reader did not apply %1: nothing was recorded, and the "
                                            "card can be loaded again.")
                                 .arg(describe(command)));
        }
        return;
    // The expected balance is before plus value: a balance of 100 before a load of 50 expects 150.
    // A reset carries -before, so it expects 0.
    case Outcome::Mismatch:
        changed();
        m_prompts.error(QStringLiteral("Card %1 shows a balance of %2, but %3 was expected after %4 (%5 "
                                       "before it). Nothing was recorded; check the card before loading "
                                       "it again.")
                            .arg(command.rfid, BalanceDisplay(settlement.balanceShown),
                                 PesoDisplay(command.before + command.value), describe(command),
                                 PesoDisplay(command.before)));
        return;
    }
}

void CardLogic::recordSale(const CardCommand& load, const QString& success)
{
    // The reader applied the load: its sale is kept whatever happens to
    // the row, and written later when it cannot be written now.
    const UnrecordedSale sale{load.rfid, load.value, nowText()};
    try {
        // On failure the sale keeps its original time, and the operator is told only this once;
        // later retries stay silent until one succeeds.
        m_sales.record(sale.rfid, sale.amount);
    } catch (const std::exception& e) {
        m_unrecorded.push_back(sale);
        changed();
        m_prompts.error(QStringLiteral("Card %1 was loaded with %2 but the sale is not recorded yet: %3. "
                                       "Kavlo keeps trying.")
                            .arg(load.rfid, PesoDisplay(load.value), errorText(e)));
        return;
    }
    changed();
    m_prompts.notice(success);
}

void CardLogic::retryUnrecorded()
{
    // Not while a message is being handled or an earlier retry's notice is
    // open: the next event or the next tick tries again.
    if (m_unrecorded.empty() || m_busy || m_retrying)
        return;
    m_retrying = true;
    // This custom deleter clears m_retrying on every way out of the function.
    const std::unique_ptr<bool, void (*)(bool*)> done(&m_retrying, [](bool* flag) { *flag = false; });
    QStringList written;
    while (!m_unrecorded.empty()) {
        const UnrecordedSale& sale = m_unrecorded.front();
        try {
            // Sales are written oldest first, and the loop stops at the first failure, so their
            // order is kept and the rest wait for the next call.
            m_sales.recordAt(sale.rfid, sale.amount, sale.localDateTime);
        } catch (const std::exception&) {
            break; // still not possible: the operator was told already
        }
        written << QStringLiteral("card %1, %2").arg(sale.rfid, PesoDisplay(sale.amount));
        // Erased only after a successful write; the sale reference is not used after the erase.
        m_unrecorded.erase(m_unrecorded.begin());
    }
    if (written.isEmpty())
        return;
    changed();
    m_prompts.notice(QStringLiteral("The sales kept aside are now recorded: %1.").arg(written.join(u"; ")));
}

std::vector<UnrecordedSale> CardLogic::takeUnrecorded()
{
    // Hands the kept sales to the caller and empties the list, so they are no longer retried here.
    return std::exchange(m_unrecorded, {});
}

void CardLogic::findHolder()
{
    if (m_holders.show(m_rfid, m_display.lblType))
        m_display.pnlKeypad = true;
}

void CardLogic::databaseUnavailable()
{
    // Disables the keypad and Save without touching the card fields.
    m_display.pnlKeypad = false;
    m_display.btnSave = false;
    changed();
}

void CardLogic::hasChange()
{
    // Save needs all of these: no command awaiting its answer, a typed amount, a balance that was
    // read ("-" means none) and a card ID.
    m_display.btnSave = !m_pending.awaitingAnswer() && !m_load.isEmpty()
        && m_display.lblLoad != QStringLiteral("-") && !m_display.lblID.isEmpty();
}

void CardLogic::btnNumberClick(int tag)
{
    ChangedOnExit show(m_changed);
    // When addDigit refuses the digit, the display is left as it was, but the guard still
    // refreshes the window.
    if (!m_load.addDigit(tag))
        return;
    m_display.edtInput = m_load.display();
    hasChange();
}

void CardLogic::RzButton10Click()
{
    ChangedOnExit show(m_changed);
    m_load.toggleSign();
    m_display.edtInput = m_load.display();
}

void CardLogic::btnCAClick()
{
    ChangedOnExit show(m_changed);
    clearAmount();
}

void CardLogic::clearAmount()
{
    m_load.clear();
    m_display.edtInput = m_load.display();
    // Clearing always disables Save; it is enabled again only through hasChange after a digit is
    // typed.
    m_display.btnSave = false;
}

bool CardLogic::refusedForCard(const QString& doing)
{
    // One command at a time: the reader's answer settles it first.
    if (m_pending.awaitingAnswer())
        return true;
    // A command the reader left unconfirmed for this card blocks both loads and resets.
    const CardCommand* open = m_pending.unconfirmedFor(m_rfid);
    if (!open)
        return false;
    changed();
    m_prompts.error(QStringLiteral("The reader did not confirm %1. Place the card on the reader again before "
                                   "%2 it again.")
                        .arg(describe(*open), doing));
    return true;
}

void CardLogic::send(CardCommand command, const QString& text)
{
    // The checks run in order: reader connected, then a sale can be recorded. Only when both pass
    // is the command registered, Save and Reset disabled, and the text written.
    if (!m_reader.connected()) {
        changed();
        m_prompts.error(QStringLiteral("The card reader is not connected."));
        return;
    }
    // A command whose sale could not be recorded is not sent.
    try {
        m_sales.checkCanRecord();
    } catch (const std::exception& e) {
        changed();
        m_prompts.error(QStringLiteral("The sale could not be recorded (%1), so the card was not %2.")
                            .arg(errorText(e), command.isLoad() ? QStringLiteral("loaded") : QStringLiteral("reset")));
        return;
    }
    // Registered before the write, so an answer that arrives right after the write finds the
    // command pending.
    m_pending.send(command);
    m_display.btnSave = false;
    m_display.btnReset = false;
    changed();
    m_reader.write(text);
}

void CardLogic::btnSaveClick()
{
    ChangedOnExit show(m_changed);
    retryUnrecorded();
    if (m_display.lblID.isEmpty() || m_display.lblLoad == QStringLiteral("-") || refusedForCard(QStringLiteral("loading")))
        return;
    // Example: with a balance of 100, a typed -150 is refused because 150 > 100; -100 or any
    // positive amount is sent.
    const double amount = StrToFloat(m_load.text());
    const double balance = BalanceStrToFloat(m_currLoad);
    if (amount < 0 && -amount > balance) {
        changed();
        m_prompts.notice(QStringLiteral("Invalid amount entered. Please ensure the amount is less than or "
                                        "equal to your balance of ")
                         + m_currLoad + u'.');
        return;
    }
    send({CardCommand::Kind::Load, m_rfid, m_currLoad, balance, m_load.text(), amount},
         QStringLiteral("addLoad=") + m_load.text());
    // The reader is paused only if send registered the command; a refused send leaves nothing
    // awaiting an answer.
    if (m_pending.awaitingAnswer())
        m_reader.pause(kLoadPauseMs);
}

void CardLogic::btnResetClick()
{
    ChangedOnExit show(m_changed);
    retryUnrecorded();
    if (refusedForCard(QStringLiteral("resetting")))
        return;
    changed();
    if (!m_prompts.confirm(QStringLiteral("Are you sure you want to reset the ballance?")))
        return;
    // Asked again after the question: a record handled meanwhile may have
    // sent or settled something.
    if (refusedForCard(QStringLiteral("resetting")))
        return;
    // The command carries the balance as the reader wrote it; a balance that
    // is no number ("addLoad=-" with nothing after it) is never sent.
    const double balance = BalanceStrToFloat(m_currLoad);
    // Example: a balance text of 100 sends "addLoad=-100" with the value -100, which expects 0
    // afterwards.
    send({CardCommand::Kind::Reset, m_rfid, m_currLoad, balance, u'-' + m_currLoad, -balance},
         QStringLiteral("addLoad=-") + m_currLoad);
    // The typed amount goes, as with every reset sent; the display keeps it
    // until the reader's answer.
    if (m_pending.awaitingAnswer())
        m_load.clear();
}

void CardLogic::confirmTimedOut()
{
    // The timer runs out after every command, also one already answered:
    // then nothing changed and the window is left as it is.
    const std::optional<Settlement> givenUp = m_pending.giveUp();
    if (!givenUp)
        return;
    ChangedOnExit show(m_changed);
    // Reset is allowed again and Save is evaluated again before the settlement's box can open.
    m_display.btnReset = true;
    hasChange();
    settle(*givenUp);
}

} // namespace kavlo::card
