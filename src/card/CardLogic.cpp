#include "card/CardLogic.h"

#include "card/GetDelimitedText.h"
#include "card/CardTypes.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "store/CustomerTable.h"
#include "store/SqlCommand.h"

#include <exception>

namespace kavlo::card {

namespace {

const QString kNoCard = QStringLiteral("NOCARD");
const QString kLoadConfirmed = QStringLiteral("NL:");
const QString kSaleInsert = QStringLiteral(
    "INSERT INTO sales(rfid_no, fAmount, dDate) VALUES(:rfidno, :amount, datetime(\"now\",\"localtime\"));");

// Tells the window to show the state when a handler ends, also by an error.
class ChangedOnExit {
public:
    explicit ChangedOnExit(const std::function<void()>& hook) : m_hook(hook) {}
    ~ChangedOnExit()
    {
        if (m_hook)
            m_hook();
    }

private:
    const std::function<void()>& m_hook;
};

QString filterFor(QString rfid)
{
    return QStringLiteral("sRFID = '") + rfid.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

CardLogic::CardLogic(store::SqlCommand& save, store::CustomerTable& customers, Prompts& prompts,
                     WriteStr writeStr, Pause pause)
    : uqSave(save)
    , uCustomers(customers)
    , m_prompts(prompts)
    , m_writeStr(std::move(writeStr))
    , m_pause(std::move(pause))
{
}

void CardLogic::changed() const
{
    if (m_changed)
        m_changed();
}

void CardLogic::onDataRecv(const QString& Data)
{
    m_held.push_back(Data);
    if (m_busy)
        return; // handled by the call that is running, once it is done

    m_busy = true;
    ChangedOnExit show(m_changed);
    std::exception_ptr ownError;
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
                m_prompts.error(ErrorBoxText(QString::fromUtf8(e.what())));
            }
        }
        own = false;
    }
    m_busy = false;
    if (ownError)
        std::rethrow_exception(ownError);
}

void CardLogic::handleMessage(const QString& data)
{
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
    saveHolder();
    uCustomers.Close();
}

void CardLogic::saveHolder()
{
    if (uCustomers.State() == store::DataSetState::Edit)
        uCustomers.Post();
}

void CardLogic::cardRecord(const QString& data)
{
    const QString typeField = GetDelimitedText(data, 2, u':');
    if (typeField.isEmpty())
        return; // not a usable record: nothing changes at all

    m_rfid = GetDelimitedText(data, 1, u':');
    m_display.lblID = m_rfid;

    if (m_loadPending && data.contains(kLoadConfirmed))
        recordSale();

    clearAmount();

    if (auto name = CardTypeName(StrToIntDef(typeField, 0)))
        m_display.lblType = *name;
    m_currLoad = GetDelimitedText(data, 3, u':');
    m_display.lblLoad = PesoDisplay(m_currLoad);

    findHolder();
    hasChange();
}

void CardLogic::recordSale()
{
    uqSave.setActive(false);
    uqSave.setSQL(kSaleInsert);
    uqSave.ParamByName(QStringLiteral("rfidno")).setAsString(m_rfid);
    uqSave.ParamByName(QStringLiteral("amount")).setAsFloat(StrToFloat(m_sentLoad));
    uqSave.ExecSQL();
    // Recorded: a second confirmation of the same load records nothing.
    m_loadPending = false;
    changed();
    m_prompts.notice(QStringLiteral("Load Successful."));
}

void CardLogic::findHolder()
{
    const QString filter = filterFor(m_rfid);
    uCustomers.Open();
    uCustomers.setFiltered(true);
    uCustomers.setFilter(filter);
    uCustomers.ExecSQL();
    if (uCustomers.RecordCount() != 0) {
        uCustomers.Edit();
        m_display.pnlKeypad = true;
        return;
    }
    uCustomers.Append();
    uCustomers.FindField(QStringLiteral("sRFID")).setAsString(m_rfid);
    uCustomers.FindField(QStringLiteral("sName")).setAsString(m_display.lblType);
    uCustomers.FindField(QStringLiteral("sAddress")).setAsString(QStringLiteral("-"));
    uCustomers.FindField(QStringLiteral("sPhone")).setAsString(QStringLiteral("-"));
    uCustomers.Post();
    uCustomers.setFiltered(true);
    uCustomers.setFilter(filter);
    uCustomers.ExecSQL();
}

void CardLogic::hasChange()
{
    m_display.btnSave = !m_loadPending && !m_load.isEmpty() && m_display.lblLoad != QStringLiteral("-")
        && !m_display.lblID.isEmpty();
}

void CardLogic::btnNumberClick(int tag)
{
    ChangedOnExit show(m_changed);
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
    m_loadPending = false;
    m_display.edtInput = m_load.display();
    m_display.btnSave = false;
}

void CardLogic::btnSaveClick()
{
    ChangedOnExit show(m_changed);
    const double amount = StrToFloat(m_load.text());
    const double balance = StrToFloat(m_currLoad);
    if (amount < 0 && -amount > balance) {
        changed();
        m_prompts.notice(QStringLiteral("Invalid amount entered. Please ensure the amount is less than or "
                                        "equal to your balance of ")
                         + m_currLoad + u'.');
        return;
    }
    // From here until the reader's answer LOAD stays disabled, so the card
    // cannot be loaded twice for one recorded sale.
    m_sentLoad = m_load.text();
    m_loadPending = true;
    m_display.btnSave = false;
    changed();
    m_writeStr(QStringLiteral("addLoad=") + m_sentLoad);
    m_pause(kLoadPauseMs);
}

void CardLogic::btnResetClick()
{
    ChangedOnExit show(m_changed);
    changed();
    if (!m_prompts.confirm(QStringLiteral("Are you sure you want to reset the ballance?")))
        return;
    // The record that answers a reset records no sale.
    m_load.clear();
    m_loadPending = false;
    m_writeStr(QStringLiteral("addLoad=-") + m_currLoad);
}

} // namespace kavlo::card
