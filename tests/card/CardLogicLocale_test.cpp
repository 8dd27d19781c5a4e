/*
 * Checks that the card logic reads and sends reader balances and typed amounts in one fixed form
 * whatever the default QLocale is, while only the displayed strings follow the locale. The fixture
 * opens a Counter over a test database with holder 04A1, collects each line written to the reader,
 * and puts the default locale back when it is destroyed. Each test sets a locale, feeds reader
 * records to onDataRecv, types keys, and presses LOAD or RESET. It then compares the display, the
 * commands written, the prompts and the stored sales.
 */
#include "card/CardLogic.h"
#include "card/Counter.h"

#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"
#include "core/Numbers.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace kavlo;
using kavlo::card::CardLogic;

namespace {

// The reader writes its balance with a full stop under every locale of the
// counter PC; the card, its deductions and its reset must not depend on it.
class CardLogicLocaleTest : public ::testing::Test {
protected:
    // The database is opened before the holder is added, so the holder row goes into the file the
    // counter uses.
    CardLogicLocaleTest()
    {
        counter.open(db.path());
        db.addHolder("04A1", "Ana");
    }
    // m_saved was built from the default locale when the fixture was created, so setting it here
    // undoes every setDefault a test made.
    ~CardLogicLocaleTest() override { QLocale::setDefault(m_saved); }

    // '-' goes to RzButton10Click, the key that marks a deduction, and every other character goes
    // to the digit key.
    void type(const QString& keys)
    {
        for (QChar k : keys)
            k == u'-' ? logic.RzButton10Click() : logic.btnNumberClick(k.digitValue());
    }
    // Returns the ConvertError text when btnSaveClick throws, otherwise the first notice.
    // QStringList::value(0) yields an empty string when no notice came, so "" means the load went
    // out silently.
    QString loadMessage()
    {
        prompts.notices.clear();
        try {
            logic.btnSaveClick();
        } catch (const ConvertError& e) {
            return QString::fromUtf8(e.what());
        }
        return prompts.notices.value(0);
    }

    QLocale m_saved;
    test::TestDb db;
    test::ScriptedPrompts prompts;
    QStringList written;
    // written is declared before counter, so it already exists when the lambda that appends to it
    // is stored. In these hooks the reader always counts as connected, and pause requests are
    // ignored.
    card::Counter counter{prompts, {[] { return true; }, [this](const QString& s) { written << s; }, [](int) {}}};
    CardLogic& logic = counter.card();
};

TEST_F(CardLogicLocaleTest, TheReaderBalanceShowsAndChecksTheSameUnderEveryLocale)
{
    const struct {
        const char* locale;
        const char* balance; // the display of "1234.50"
        const char* typed;   // the display of the typed "-1234"
    } locales[] = {
        {"es_ES", "₱1.234,50", "₱-1.234,00"},
        {"de_DE", "₱1.234,50", "₱-1.234,00"},
        {"fr_FR", "₱1\u202F234,50", "₱-1\u202F234,00"},
        {"sv_SE", "₱1\u00A0234,50", "₱-1\u00A0234,00"},
        {"ar_EG", "₱1\u066C234\u066B50", "₱-1\u066C234\u066B00"},
        {"en_IN", "₱1,234.50", "₱-1,234.00"},
        {"en_US", "₱1,234.50", "₱-1,234.00"},
    };
    for (const auto& l : locales) {
        SCOPED_TRACE(l.locale);
        QLocale::setDefault(QLocale(l.locale));
        written.clear();
        // The balance keeps its full stop in FCurrLoad whatever the locale; only lblLoad is
        // formatted.
        logic.onDataRecv("ID:04A1:0:1234.50");
        EXPECT_EQ(logic.display().lblLoad, QString::fromUtf8(l.balance));
        EXPECT_EQ(logic.FCurrLoad(), "1234.50");

        // A deduction of 12355 exceeds 1234.50, so it is refused, and the message quotes the
        // balance exactly as the reader sent it.
        type("12355-");
        EXPECT_EQ(loadMessage(), "Invalid amount entered. Please ensure the amount is less than or equal to "
                                 "your balance of 1234.50.");
        EXPECT_TRUE(written.isEmpty());

        logic.btnCAClick();
        type("1234-");
        EXPECT_EQ(logic.display().edtInput, QString::fromUtf8(l.typed));
        EXPECT_EQ(loadMessage(), "");
        // The command carries neither group separators nor a decimal comma, even under es_ES or
        // ar_EG.
        EXPECT_EQ(written, QStringList{"addLoad=-1234"});
        logic.onDataRecv("NL:04A1:0:0.50");
        const std::vector<QString> sales = db.salesAsText();
        EXPECT_EQ(sales.empty() ? QString() : sales.back(), "04A1|-1234.0");

        logic.onDataRecv("ID:04A1:0:1234.50");
        // Answers the reset's "are you sure" question with yes.
        prompts.answers = {true};
        logic.btnResetClick();
        EXPECT_EQ(written.last(), "addLoad=-1234.50"); // sent back as received
        logic.onDataRecv("NL:04A1:0:0.00");
        EXPECT_TRUE(prompts.errors.isEmpty());
    }
}

// Under each locale, a balance is accepted only as a plain number in that locale's decimal form
// without grouping. For example, de_DE takes "1234,5" and en_US takes "1234.5". A refused balance
// is shown as ₱0,00 or ₱0.00, and LOAD then throws.
TEST_F(CardLogicLocaleTest, TheLoadCheckRefusesBalancesInAnyOtherShape)
{
    const struct {
        const char* locale;
        const char* balance;
        const char* shown;
        const char* message; // of LOAD with 5 typed; "" when it is sent
    } cases[] = {
        {"de_DE", "1234,5", "₱1.234,50", ""},
        {"de_DE", "1.234,50", "₱0,00", "'1.234,50' is not a valid floating point value"},
        {"de_DE", "1,234.50", "₱0,00", "'1,234.50' is not a valid floating point value"},
        {"en_US", "1234,5", "₱0.00", "'1234,5' is not a valid floating point value"},
        {"en_US", "1,234.50", "₱0.00", "'1,234.50' is not a valid floating point value"},
        {"en_US", "12.5x", "₱0.00", "'12.5x' is not a valid floating point value"},
        {"en_US", "1234.5", "₱1,234.50", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.balance);
        QLocale::setDefault(QLocale(c.locale));
        written.clear();
        logic.onDataRecv(QString("ID:04A1:0:") + c.balance);
        EXPECT_EQ(logic.display().lblLoad, QString::fromUtf8(c.shown));
        type("5");
        EXPECT_EQ(loadMessage(), c.message);
        EXPECT_EQ(written, *c.message ? QStringList{} : QStringList{"addLoad=5"});
        if (!written.isEmpty()) {
            // 1239.50 is 1234.50 plus the typed 5, the balance the reader would report after
            // applying the load.
            logic.onDataRecv("NL:04A1:0:1239.50"); // the reader's answer
            EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|5.0"});
            // Clears the sale so that the next accepted case again expects exactly one row.
            db.removeSales();
        }
    }
    EXPECT_TRUE(prompts.errors.isEmpty());
}

// The load of 50 on 1150.00 times out. The next record shows 1200.00, which is 1150 + 50, so the
// load is judged applied and its sale is recorded. The notice formats the amount with a decimal
// comma.
TEST_F(CardLogicLocaleTest, AnUnansweredLoadIsJudgedByTheNextBalanceUnderADecimalComma)
{
    QLocale::setDefault(QLocale("es_ES"));
    logic.onDataRecv("ID:04A1:0:1150.00");
    type("50");
    logic.btnSaveClick();
    logic.confirmTimedOut();
    prompts.notices.clear();
    logic.onDataRecv("ID:04A1:0:1200.00"); // the reader did apply it
    EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|50.0"});
    EXPECT_EQ(prompts.notices, QStringList{QString::fromUtf8(
                                   "The reader did apply the load of ₱50,00 on card 04A1: its sale is now recorded.")});
    EXPECT_EQ(logic.display().lblLoad, QString::fromUtf8("₱1.200,00"));
}

} // namespace
