/*
 * Tests the card logic over a real loader database, once on a file built from the schema and once
 * on a bare file without indexes. CardLogicTest connects a Counter to scripted prompts and to
 * hooks that report the reader's connection, collect each command written and add up requested
 * pauses. LoadTest starts from holder 04A1 showing a balance of 150.00. It follows a load or reset
 * from its addLoad command to the NL answer that records the sale. It also covers interruptions
 * that leave a command unconfirmed until the card's next balance settles it, and sales kept aside
 * when their row cannot be written.
 */
#include "card/CardLogic.h"
#include "card/Counter.h"

#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"
#include "core/Numbers.h"
#include "store/Holders.h"
#include "store/SqliteError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kavlo;
using kavlo::card::CardLogic;
using kavlo::card::DisplayState;

namespace {

// Turns UTF-8 literals holding ₱ into QString for comparison with the display.
QString peso(const char* utf8) { return QString::fromUtf8(utf8); }

// The card logic over a real loader.db, with the reader's side recorded:
// a file made from db/schema.sql and a bare one without indexes.
class CardLogicTest : public ::testing::TestWithParam<test::TestDb::Kind> {
protected:
    // Each parameter gets a fresh file, and the counter opens it before any record arrives.
    CardLogicTest() { counter.open(db.path()); }

    // An id of 0 lets the database choose the id. A nonzero id forces one, which the tests use to
    // control which of two holders sorts first.
    void addHolder(const QString& rfid, const QString& name = "Ana", int id = 0)
    {
        if (id)
            db.addHolderWithId(id, rfid, name, "Main St", "0917");
        else
            db.addHolder(rfid, name, "Main St", "0917");
    }
    void type(const QString& digits)
    {
        for (QChar d : digits)
            d == u'-' ? logic.RzButton10Click() : logic.btnNumberClick(d.digitValue());
    }
    int salesCount() const { return db.saleCount(); }
    int holderCount() const { return db.holderCount(); }

    // Initialized from the test parameter. Like prompts, written, pausedMs and connected, it is
    // declared before counter, so the hooks that reference them find them constructed.
    test::TestDb db{GetParam()};
    test::ScriptedPrompts prompts;
    QStringList written;
    int pausedMs = 0;
    bool connected = true;
    // Hooks in order: whether the reader is connected, send one command line, and pause for the
    // given milliseconds.
    card::Counter counter{prompts,
                          {[this] { return connected; }, [this](const QString& s) { written << s; },
                           [this](int ms) { pausedMs += ms; }}};
    CardLogic& logic = counter.card();
    store::Holders& holders = counter.holders();
};

TEST_P(CardLogicTest, StartsInTheNoCardState)
{
    const DisplayState& d = logic.display();
    EXPECT_EQ(d.lblID, "");
    EXPECT_EQ(d.lblType, "");
    // "-" stands for no balance, while edtInput already shows a zero amount.
    EXPECT_EQ(d.lblLoad, "-");
    EXPECT_EQ(d.edtInput, peso("₱0.00"));
    EXPECT_FALSE(d.pnlKeypad);
    EXPECT_FALSE(d.btnSave);
    EXPECT_EQ(holders.shown(), nullptr);
}

TEST_P(CardLogicTest, KnownHolderIsEditedAndEnablesTheKeypad)
{
    addHolder("04A1");
    // A record holds a tag, the card ID, a type code and a balance, separated by colons. Here code
    // 1 gives "Admin", and 150.5 is shown with two decimals.
    logic.onDataRecv("00:04A1:1:150.5");

    EXPECT_EQ(logic.FRFID(), "04A1");
    EXPECT_EQ(logic.FCurrLoad(), "150.5");
    EXPECT_EQ(logic.display().lblID, "04A1");
    EXPECT_EQ(logic.display().lblType, "Admin");
    EXPECT_EQ(logic.display().lblLoad, peso("₱150.50"));
    EXPECT_TRUE(logic.display().pnlKeypad);
    EXPECT_FALSE(logic.display().btnSave);
    ASSERT_NE(holders.shown(), nullptr);
    EXPECT_EQ(holders.shown()->name, "Ana");
    EXPECT_EQ(holderCount(), 1);
}

TEST_P(CardLogicTest, NewCardGetsAHolderAndTheKeypadKeepsItsState)
{
    // An unknown card gets a holder named after its type caption, with "-" for the address and
    // phone and no fourth value.
    logic.onDataRecv("ID:0BEEF:2:10");

    EXPECT_EQ(db.holdersAsText(),
              std::vector<QString>{"0BEEF|Setup|-|-|NULL"});
    EXPECT_FALSE(logic.display().pnlKeypad); // still disabled from the "NOCARD"
    ASSERT_NE(holders.shown(), nullptr);
    EXPECT_EQ(holders.shown()->rfid, "0BEEF");

    logic.onDataRecv("ID:0BEEF:2:10");
    EXPECT_TRUE(logic.display().pnlKeypad);
    EXPECT_EQ(holders.shown()->rfid, "0BEEF");
    EXPECT_EQ(holderCount(), 1);
}

// Holder 3 is shown although it was added second, so the choice goes by the lower id and not by
// insertion order.
TEST_P(CardLogicTest, TheFirstOfTwoHoldersWithTheSameCardIsEdited)
{
    addHolder("04A1", "Seven", 7);
    addHolder("04A1", "Three", 3);
    logic.onDataRecv("ID:04A1:0:1");
    ASSERT_NE(holders.shown(), nullptr);
    EXPECT_EQ(holders.shown()->id, 3);
    EXPECT_EQ(holders.shown()->name, "Three");
}

// A quote in the card ID still finds the holder, and no duplicate holder is created.
TEST_P(CardLogicTest, RfidWithAQuoteFindsItsHolder)
{
    addHolder("04'A1");
    logic.onDataRecv("ID:04'A1:0:1");
    EXPECT_TRUE(logic.display().pnlKeypad);
    EXPECT_EQ(holderCount(), 1);
}

TEST_P(CardLogicTest, RecordsAreReadFieldByField)
{
    addHolder("04A1");
    const struct {
        const char* message;
        const char* rfid;
        const char* type;
        const char* currLoad;
        const char* shown;
    } cases[] = {
        {"00:04A1:1:150.5", "04A1", "Admin", "150.5", "₱150.50"},
        {"X:04A1:0:100\r\n", "04A1", "Staff/Customer", "100", "₱100.00"},
        {"X:04A1:3:1,000.00", "04A1", "SuperAdmin", "1,000.00", "₱0.00"},
        {"X:04A1:abc:-5", "04A1", "Staff/Customer", "-5", "₱-5.00"},
        {"X:04A1:2:7:extra:fields", "04A1", "Setup", "7", "₱7.00"},
        {"X:04A1:$1:0", "04A1", "Admin", "0", "₱0.00"},
        {"X:04A1:1:150.00\r\nNOCARD", "04A1", "Admin", "150.00\r\nNOCARD", "₱0.00"},
    };
    for (const auto& c : cases) {
        logic.onDataRecv(c.message);
        EXPECT_EQ(logic.FRFID(), c.rfid) << c.message;
        EXPECT_EQ(logic.display().lblType, c.type) << c.message;
        EXPECT_EQ(logic.FCurrLoad(), c.currLoad) << c.message;
        EXPECT_EQ(logic.display().lblLoad, peso(c.shown)) << c.message;
        EXPECT_TRUE(logic.display().pnlKeypad) << c.message; // never the no-card state
    }
}

TEST_P(CardLogicTest, UnknownTypeCodeKeepsTheCaptionAndNamesANewHolder)
{
    addHolder("04A1");
    // Code 7 matches no type: the caption keeps "Admin" from the previous record, and the new
    // holder is named after that caption.
    logic.onDataRecv("X:04A1:1:5");
    logic.onDataRecv("X:0NEW:7:100");
    EXPECT_EQ(logic.display().lblType, "Admin");
    EXPECT_EQ(db.holdersAsText("0NEW"), std::vector<QString>{"0NEW|Admin|-|-|NULL"});
}

TEST_P(CardLogicTest, RecordsWithoutATypeFieldChangeNothing)
{
    addHolder("04A1");
    logic.onDataRecv("X:04A1:1:5");
    type("5");
    const DisplayState before = logic.display();
    ASSERT_TRUE(before.btnSave);
    // The last literal concatenates to "X:0OTHER". Every record here lacks a type field and
    // changes nothing at all, not even the typed amount.
    for (const char* message : {"X:0OTHER::100", "NOCARD:", "X:", ":", "X:" "0OTHER"}) {
        logic.onDataRecv(message);
        EXPECT_EQ(logic.display(), before) << message;
        EXPECT_EQ(logic.FRFID(), "04A1") << message;
        EXPECT_EQ(logic.FLoadStr(), "5") << message;
    }
    EXPECT_EQ(holderCount(), 1);
}

TEST_P(CardLogicTest, NoCardMessagesAndOtherTexts)
{
    addHolder("04A1");
    // "NOCARD" anywhere in the message, but only in capitals, clears the display. The last card's
    // ID and balance are kept.
    for (const char* message : {"NOCARD", "NOCARD\r\n", "xxNOCARDxx"}) {
        logic.onDataRecv("X:04A1:1:5");
        logic.onDataRecv(message);
        EXPECT_EQ(logic.display().lblID, "") << message;
        EXPECT_EQ(logic.display().lblLoad, "-") << message;
        EXPECT_FALSE(logic.display().pnlKeypad) << message;
        EXPECT_EQ(holders.shown(), nullptr) << message;
        EXPECT_EQ(logic.FRFID(), "04A1") << message; // kept for the last card
        EXPECT_EQ(logic.FCurrLoad(), "5") << message;
    }
    logic.onDataRecv("X:04A1:1:5");
    for (const char* message : {"", "HELLO", "nocard"}) {
        logic.onDataRecv(message);
        EXPECT_EQ(logic.display().lblID, "04A1") << message;
        EXPECT_TRUE(logic.display().pnlKeypad) << message;
    }
}

TEST_P(CardLogicTest, NoCardSavesTheHoldersPendingEdits)
{
    addHolder("04A1");
    logic.onDataRecv("X:04A1:1:5");
    holders.edit(store::HolderField::Phone, "0999");
    logic.onDataRecv("NOCARD");
    // Removing the card writes the phone edit that was still pending.
    EXPECT_EQ(db.holdersAsText(), std::vector<QString>{"04A1|Ana|Main St|0999|NULL"});
}

TEST_P(CardLogicTest, SaveHolderWritesPendingEditsOnClose)
{
    addHolder("04A1");
    logic.onDataRecv("X:04A1:1:5");
    holders.edit(store::HolderField::Name, "Ana Cruz");
    logic.saveHolder();
    EXPECT_EQ(db.holdersAsText(), std::vector<QString>{"04A1|Ana Cruz|Main St|0917|NULL"});
}

// ---- loads and their confirmation ----

class LoadTest : public CardLogicTest {
protected:
    // Every LoadTest starts with card 04A1 showing 150.00 and an enabled keypad.
    LoadTest()
    {
        addHolder("04A1");
        logic.onDataRecv("ID:04A1:0:150.00");
    }
};

TEST_P(LoadTest, ConfirmedLoadRecordsOneSale)
{
    type("150");
    EXPECT_TRUE(logic.display().btnSave);
    logic.btnSaveClick();
    EXPECT_EQ(written, QStringList{"addLoad=150"});
    // A sent load asks the hook for one pause of kLoadPauseMs.
    EXPECT_EQ(pausedMs, CardLogic::kLoadPauseMs);
    EXPECT_FALSE(logic.display().btnSave); // no second load before the answer
    EXPECT_EQ(logic.FLoadStr(), "150");
    EXPECT_EQ(logic.display().edtInput, peso("₱150.00"));

    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    // An NL record for the card the load went to confirms it: 150 + 150 gives the new balance of
    // 300.00.
    logic.onDataRecv("NL:04A1:0:300.00");
    EXPECT_EQ(prompts.notices, QStringList{"Load Successful."});
    // "150.0": stored as a number (REAL), not as the text the reader sent.
    EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|150.0"});
    // The sale date is stored in this format and must fall within two seconds of the confirmation.
    const QDateTime at = QDateTime::fromString(db.firstSaleDate(), "yyyy-MM-dd HH:mm:ss");
    EXPECT_TRUE(at.isValid());
    EXPECT_GE(at, before);
    EXPECT_LE(at, QDateTime::currentDateTime().addSecs(2));
    EXPECT_EQ(logic.FLoadStr(), "");
    EXPECT_EQ(logic.display().lblLoad, peso("₱300.00"));
}

TEST_P(LoadTest, DeductionIsRecordedNegative)
{
    // The sign key after the digits makes the load a deduction, sent and recorded as negative.
    type("50-");
    logic.btnSaveClick();
    EXPECT_EQ(written, QStringList{"addLoad=-50"});
    logic.onDataRecv("NL:04A1:0:100.00");
    EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|-50.0"});
}

TEST_P(LoadTest, ConfirmationWithoutASentLoadRecordsNothing)
{
    type("150"); // typed, never sent
    // An NL record with no command sent records nothing but still clears the typed amount.
    logic.onDataRecv("NL:04A1:0:300.00");
    EXPECT_EQ(salesCount(), 0);
    EXPECT_TRUE(prompts.notices.isEmpty());
    EXPECT_EQ(logic.FLoadStr(), "");
}

TEST_P(LoadTest, KeypadKeysWhileTheLoadIsPendingNeverDropIt)
{
    // While an answer is awaited, CA, digits, LOAD and RESET are all ignored. RESET is enabled
    // again once the answer arrives.
    type("250");
    logic.btnSaveClick();
    for (int i = 0; i < 5; ++i)
        logic.btnCAClick(); // Backspace clicks CA too
    type("99");
    EXPECT_FALSE(logic.display().btnSave);
    EXPECT_FALSE(logic.display().btnReset);
    logic.btnSaveClick();
    prompts.answers = {true};
    logic.btnResetClick();
    EXPECT_EQ(written, QStringList{"addLoad=250"}); // nothing else went out

    logic.onDataRecv("NL:04A1:0:400.00");
    EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|250.0"});
    EXPECT_TRUE(logic.display().btnReset);
}

TEST_P(LoadTest, DigitsTypedWhileTheLoadIsPendingDoNotChangeTheSale)
{
    type("150");
    logic.btnSaveClick();
    type("9");
    EXPECT_FALSE(logic.display().btnSave);
    logic.onDataRecv("NL:04A1:0:300.00");
    EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|150.0"});
}

TEST_P(LoadTest, MessagesArrivingDuringTheNoticeAreHandledAfterIt)
{
    type("150");
    logic.btnSaveClick();
    QStringList seenDuringNotice;
    // whileNotice runs while the "Load Successful." notice is up. Records that arrive then are
    // queued and handled after it, so the repeated NL adds no second sale.
    prompts.whileNotice = [&] {
        // The reader repeats its answer and the card is taken away while the
        // operator still looks at the notice.
        logic.onDataRecv("NL:04A1:0:300.00");
        logic.onDataRecv("NOCARD");
        seenDuringNotice << logic.display().lblLoad << logic.FLoadStr();
    };
    logic.onDataRecv("NL:04A1:0:300.00");

    EXPECT_EQ(salesCount(), 1);
    EXPECT_EQ(prompts.notices.size(), 1);
    // Nothing ran nested: the first record was still unfinished then.
    EXPECT_EQ(seenDuringNotice, (QStringList{peso("₱150.00"), "150"}));
    // Then, in arrival order: the record, its repeat, and "NOCARD" last.
    EXPECT_EQ(logic.display().lblLoad, "-");
    EXPECT_FALSE(logic.display().pnlKeypad);
    EXPECT_EQ(holders.shown(), nullptr);
}

TEST_P(LoadTest, LoadChecksADeductionAgainstTheBalance)
{
    const struct {
        const char* balance;
        const char* keys;
        const char* sent;    // "" when nothing may be sent
        const char* message; // the notice or error, "" for none
    } cases[] = {
        {"30", "50-", "", "Invalid amount entered. Please ensure the amount is less than or equal to your balance of 30."},
        {"30.00", "50-", "", "Invalid amount entered. Please ensure the amount is less than or equal to your balance of 30.00."},
        {"30", "30-", "addLoad=-30", ""},
        {"30", "500", "addLoad=500", ""},
        {"0", "005", "addLoad=005", ""},
        {"30", "0-", "addLoad=-0", ""},
        {"", "5", "", "'' is not a valid floating point value"},
        {"1,000.00", "5", "", "'1,000.00' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        logic.onDataRecv(QString("ID:04A1:0:") + c.balance);
        written.clear();
        prompts.notices.clear();
        type(c.keys);
        QString message;
        try {
            logic.btnSaveClick();
        } catch (const ConvertError& e) {
            message = QString::fromUtf8(e.what());
        }
        if (!prompts.notices.isEmpty())
            message = prompts.notices.front();
        EXPECT_EQ(message, c.message) << c.balance << " " << c.keys;
        EXPECT_EQ(written, *c.sent ? QStringList{c.sent} : QStringList{}) << c.balance << " " << c.keys;
        // Answers a sent command with the new balance so that the next case starts with nothing
        // pending. mid(8) skips "addLoad=", so balance 30 with "addLoad=-30" answers 0.00.
        if (logic.awaitingAnswer()) {
            const double after = QString(c.balance).toDouble() + written.front().mid(8).toDouble();
            logic.onDataRecv(QString("NL:04A1:0:%1").arg(after, 0, 'f', 2));
        }
    }
}

TEST_P(LoadTest, ResetAskedAndAnswered)
{
    type("25");
    // A declined question sends nothing and keeps the typed 25.
    prompts.answers = {false};
    logic.btnResetClick();
    EXPECT_EQ(prompts.questions, QStringList{"Are you sure you want to reset the ballance?"});
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(logic.FLoadStr(), "25");

    prompts.answers = {true};
    logic.btnResetClick();
    // The reset sends minus the balance text as received, clears the typed amount and asks for no
    // pause. Its NL answer records no sale.
    EXPECT_EQ(written, QStringList{"addLoad=-150.00"});
    EXPECT_EQ(logic.FLoadStr(), "");
    EXPECT_EQ(logic.display().edtInput, peso("₱25.00")); // shown until the answer
    EXPECT_FALSE(logic.display().btnSave);
    EXPECT_FALSE(logic.display().btnReset);
    EXPECT_EQ(pausedMs, 0);

    // LOAD and RESET before the reader's answer send nothing.
    logic.btnSaveClick();
    prompts.answers = {true};
    logic.btnResetClick();
    EXPECT_EQ(written.size(), 1);

    logic.onDataRecv("NL:04A1:0:0.00");
    EXPECT_EQ(salesCount(), 0);
    EXPECT_EQ(logic.display().edtInput, peso("₱0.00"));
}

// ---- commands the reader did not confirm ----

const char* const kNotConfirmed =
    "The reader did not confirm the load of ₱50.00 on card 04A1. Place the card on the reader again "
    "before loading it again.";

TEST_P(LoadTest, UnansweredLoadIsToldAtOnceAndRefusesAnotherLoadToTheCard)
{
    const struct {
        const char* name;
        std::function<void(CardLogic&)> interruption;
    } cases[] = {
        {"time-out", [](CardLogic& l) { l.confirmTimedOut(); }},
        {"NOCARD", [](CardLogic& l) { l.onDataRecv("NOCARD"); }},
        {"record without NL", [](CardLogic& l) { l.onDataRecv("ID:04A1:0:150.00"); }},
        {"another card confirmed", [](CardLogic& l) { l.onDataRecv("NL:0OTHER:0:99.00"); }},
    };
    for (const auto& c : cases) {
        // Each case starts back at 150.00 because the previous one ended at 200.00.
        logic.onDataRecv("ID:04A1:0:150.00");
        prompts.errors.clear();
        written.clear();
        type("50");
        logic.btnSaveClick();
        c.interruption(logic);
        EXPECT_EQ(prompts.errors, QStringList{peso(kNotConfirmed)}) << c.name;
        EXPECT_FALSE(logic.awaitingAnswer()) << c.name;

        // The operator's natural next step: the same load again. Refused.
        logic.onDataRecv("ID:0OTHER:0:99.00"); // another card meanwhile settles nothing
        logic.onDataRecv("NOCARD");
        prompts.errors.clear();
        EXPECT_EQ(logic.unconfirmed().size(), 1u) << c.name;
        EXPECT_EQ(salesCount(), 0) << c.name;
        logic.onDataRecv("X:04A1:0:200.00"); // settles it: applied
        EXPECT_EQ(salesCount(), 1) << c.name;
        db.removeSales();
    }
}

TEST_P(LoadTest, TheCardsNextRecordShowsWhetherTheReaderAppliedTheLoad)
{
    const struct {
        const char* balance; // what the card shows when placed again
        int sales;
        const char* notice;  // "" for none
        const char* error;   // "" for none
    } cases[] = {
        {"200.00", 1, "The reader did apply the load of ₱50.00 on card 04A1: its sale is now recorded.", ""},
        {"200", 1, "The reader did apply the load of ₱50.00 on card 04A1: its sale is now recorded.", ""},
        {"150.00", 0,
         "The reader did not apply the load of ₱50.00 on card 04A1: nothing was recorded, and the card can be "
         "loaded again.",
         ""},
        {"175.00", 0, "",
         "Card 04A1 shows a balance of ₱175.00, but ₱200.00 was expected after the load of ₱50.00 on card 04A1 "
         "(₱150.00 before it). Nothing was recorded; check the card before loading it again."},
        {"abc", 0, "",
         "Card 04A1 shows a balance of ₱0.00, but ₱200.00 was expected after the load of ₱50.00 on card 04A1 "
         "(₱150.00 before it). Nothing was recorded; check the card before loading it again."},
    };
    for (const auto& c : cases) {
        logic.onDataRecv("ID:04A1:0:150.00");
        type("50");
        logic.btnSaveClick();
        logic.confirmTimedOut();
        type("50");
        written.clear();
        prompts.errors.clear();
        // While the earlier load is unconfirmed, the same card takes no new load.
        logic.btnSaveClick(); // refused with the same reminder
        EXPECT_TRUE(written.isEmpty()) << c.balance;
        EXPECT_EQ(prompts.errors, QStringList{peso(kNotConfirmed)}) << c.balance;

        prompts.errors.clear();
        prompts.notices.clear();
        logic.onDataRecv(QString("ID:04A1:0:") + c.balance);
        EXPECT_EQ(salesCount(), c.sales) << c.balance;
        EXPECT_EQ(prompts.notices, *c.notice ? QStringList{peso(c.notice)} : QStringList{}) << c.balance;
        EXPECT_EQ(prompts.errors, *c.error ? QStringList{peso(c.error)} : QStringList{}) << c.balance;
        EXPECT_TRUE(logic.unconfirmed().empty()) << c.balance;
        db.removeSales();
    }
}

// The confirm timer runs out after every command: after one the reader
// answered, nothing changed and the window is not told to show anything.
TEST_P(LoadTest, TheTimeOutTellsTheWindowOnlyOfALoadGivenUp)
{
    int shown = 0;
    // The hook counts each notice that the display changed.
    logic.setDisplayChangedHook([&] { ++shown; });
    type("50");
    logic.btnSaveClick();
    logic.onDataRecv("NL:04A1:0:200.00");
    shown = 0;
    logic.confirmTimedOut();
    EXPECT_EQ(shown, 0);

    type("50");
    logic.btnSaveClick();
    shown = 0;
    logic.confirmTimedOut(); // this one is given up
    EXPECT_GT(shown, 0);
    EXPECT_EQ(logic.unconfirmed().size(), 1u);
}

TEST_P(LoadTest, LateConfirmationOfAnUnconfirmedLoadRecordsItOnce)
{
    type("50");
    logic.btnSaveClick();
    logic.confirmTimedOut();
    // The late answer records the load, and its repeat finds nothing left to confirm.
    logic.onDataRecv("NL:04A1:0:200.00"); // the answer came after all
    logic.onDataRecv("NL:04A1:0:200.00"); // and once more
    EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|50.0"});
}

TEST_P(LoadTest, TheLateAnswerOfAnEarlierLoadConfirmsNoOtherLoad)
{
    // 50 goes unanswered and is settled by the card's next record; its
    // answer comes only after the next load was sent.
    const struct {
        const char* name;
        const char* realAnswer; // of the load of 20; "" when it never comes
        std::vector<QString> sales;
    } cases[] = {
        {"answered", "NL:04A1:0:220.00", {"04A1|50.0", "04A1|20.0"}},
        {"never applied", "", {"04A1|50.0"}},
    };
    for (const auto& c : cases) {
        db.removeSales();
        logic.onDataRecv("ID:04A1:0:150.00");
        type("50");
        logic.btnSaveClick();
        logic.confirmTimedOut();
        logic.onDataRecv("ID:04A1:0:200.00"); // the reader did apply it
        type("20");
        logic.btnSaveClick();
        prompts.notices.clear();

        // This 200.00 is not 150 + 50 + 20, so it is not taken as the answer to the load of 20:
        // the load stays awaited and no notice appears. In the never-applied case, 200.00 equals
        // the balance before 20, so only the 50 sale remains.
        logic.onDataRecv("NL:04A1:0:200.00"); // the answer to the load of 50
        EXPECT_TRUE(logic.awaitingAnswer()) << c.name;
        EXPECT_TRUE(prompts.notices.isEmpty()) << c.name;
        if (*c.realAnswer) {
            logic.onDataRecv(c.realAnswer);
            EXPECT_EQ(prompts.notices, QStringList{"Load Successful."}) << c.name;
        } else {
            logic.confirmTimedOut();
            logic.onDataRecv("ID:04A1:0:200.00");
        }
        EXPECT_FALSE(logic.awaitingAnswer()) << c.name;
        EXPECT_TRUE(logic.unconfirmed().empty()) << c.name;
        EXPECT_EQ(db.salesAsText(), c.sales) << c.name;
    }
}

TEST_P(LoadTest, ResetOfABalanceThatIsNoNumberSendsNothing)
{
    // The balance field is empty, so RESET throws ConvertError before writing anything.
    logic.onDataRecv("NL:04A1:0:"); // a record cut after its last ':'
    prompts.answers = {true};
    EXPECT_THROW(logic.btnResetClick(), ConvertError);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_FALSE(logic.awaitingAnswer());
}

TEST_P(LoadTest, UnansweredResetIsToldAndRecordsNothing)
{
    prompts.answers = {true};
    logic.btnResetClick();
    // The reset times out. written is not cleared, so the single entry afterwards shows that the
    // second RESET was refused too.
    logic.confirmTimedOut();
    EXPECT_EQ(prompts.errors, QStringList{"The reader did not confirm the reset of card 04A1. Place the card on "
                                          "the reader again before resetting it again."});
    prompts.answers = {true};
    logic.btnResetClick();
    EXPECT_EQ(written, QStringList{"addLoad=-150.00"});
    // The card's zero balance settles the reset, and a reset records no sale.
    logic.onDataRecv("ID:04A1:0:0.00");
    EXPECT_EQ(salesCount(), 0);
    EXPECT_TRUE(logic.unconfirmed().empty());
}

// ---- commands that could not be recorded are not sent ----

TEST_P(LoadTest, NothingIsSentWhenTheSaleCouldNotBeRecorded)
{
    // A 100 ms busy timeout keeps lock and open failures quick.
    counter.connection().setBusyTimeout(100);
    const struct {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
        const char* reason;
    } cases[] = {
        {"missing table", [&] { db.hideTable("sales"); }, [&] { db.restoreTable("sales"); }, "no such table: sales"},
        {"file gone", [&] { QFile::rename(db.path(), db.path() + ".away"); counter.connection().Disconnect(); },
         [&] { QFile::rename(db.path() + ".away", db.path()); }, "unable to open database file"},
    };
    for (const auto& c : cases) {
        c.breakIt();
        written.clear();
        prompts.errors.clear();
        type("50");
        logic.btnSaveClick();
        prompts.answers = {true};
        logic.btnResetClick();
        EXPECT_TRUE(written.isEmpty()) << c.name;
        EXPECT_EQ(prompts.errors,
                  (QStringList{QString("The sale could not be recorded (%1), so the card was not loaded.").arg(c.reason),
                               QString("The sale could not be recorded (%1), so the card was not reset.").arg(c.reason)}))
            << c.name;
        EXPECT_EQ(logic.FLoadStr(), "50") << c.name; // the operator's amount stays
        c.mendIt();
        logic.btnCAClick();
    }
    type("50");
    logic.btnSaveClick();
    EXPECT_EQ(written, QStringList{"addLoad=50"});
}

TEST_P(LoadTest, AnotherProgramsWriteLockStopsTheLoad)
{
    counter.connection().setBusyTimeout(100);
    // The lock is held until other goes out of scope at the end of the test.
    const auto other = db.holdLock(test::HeldLock::Kind::Write);
    type("50");
    logic.btnSaveClick();
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(prompts.errors,
              QStringList{"The sale could not be recorded (database is locked), so the card was not loaded."});
}

TEST_P(LoadTest, NothingIsSentWhileTheReaderIsNotConnected)
{
    connected = false;
    type("50");
    logic.btnSaveClick();
    prompts.answers = {true};
    logic.btnResetClick();
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(prompts.errors, (QStringList{"The card reader is not connected.", "The card reader is not connected."}));
    EXPECT_FALSE(logic.awaitingAnswer());
}

// ---- confirmed loads whose row cannot be written ----

TEST_P(LoadTest, ConfirmedLoadIsKeptWhenItsRowCannotBeWrittenAndWrittenLater)
{
    type("150");
    logic.btnSaveClick();
    const QString confirmedAt = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    db.hideTable("sales");
    // The row cannot be written after confirmation. The sale is kept in the unrecorded list and
    // reported once, and retries stay quiet until one succeeds. The stored date is the
    // confirmation time.
    logic.onDataRecv("NL:04A1:0:300.00");
    EXPECT_EQ(prompts.errors, QStringList{peso("Card 04A1 was loaded with ₱150.00 but the sale is not recorded "
                                               "yet: no such table: sales. Kavlo keeps trying.")});
    EXPECT_EQ(logic.display().lblLoad, peso("₱300.00")); // the card as it is now
    EXPECT_EQ(logic.unrecorded().size(), 1u);

    logic.retryUnrecorded(); // still failing: quiet
    EXPECT_EQ(prompts.errors.size(), 1);
    db.restoreTable("sales");
    logic.onDataRecv("NOCARD"); // any later event tries again
    EXPECT_TRUE(logic.unrecorded().empty());
    EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|150.0"});
    const QDateTime stored = QDateTime::fromString(db.firstSaleDate(), "yyyy-MM-dd HH:mm:ss");
    EXPECT_LE(std::abs(stored.secsTo(QDateTime::fromString(confirmedAt, "yyyy-MM-dd HH:mm:ss"))), 2);
    EXPECT_EQ(prompts.notices.last(), peso("The sales kept aside are now recorded: card 04A1, ₱150.00."));
}

TEST_P(LoadTest, SalesStillUnwrittenAtCloseGoToAFileAndAreRecordedAtTheNextStart)
{
    type("150");
    logic.btnSaveClick();
    db.hideTable("sales");
    logic.onDataRecv("NL:04A1:0:300.00");
    prompts.errors.clear();
    // On close, unwritten sales go to unrecorded-sales.csv beside the database, and the error
    // names that file. The next Counter to open this file records them, renames the file, and
    // gives one notice.
    counter.close();
    const QString file = QFileInfo(db.path()).dir().filePath("unrecorded-sales.csv");
    ASSERT_TRUE(QFile::exists(file));
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.front().contains(file)) << prompts.errors.front().toStdString();

    db.restoreTable("sales");
    test::ScriptedPrompts next;
    card::Counter again(next, {[] { return true; }, [](const QString&) {}, [](int) {}});
    again.open(db.path());
    EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|150.0"});
    EXPECT_FALSE(QFile::exists(file));
    const QStringList renamed = QFileInfo(db.path()).dir().entryList({"unrecorded-sales.recorded-*.csv"});
    EXPECT_EQ(renamed.size(), 1);
    EXPECT_EQ(next.notices.size(), 1);
}

TEST_P(LoadTest, UnconfirmedLoadsAreListedOnClose)
{
    type("50");
    logic.btnSaveClick();
    // NOCARD leaves the load unconfirmed. Closing then lists it with its amount and the balance
    // before it.
    logic.onDataRecv("NOCARD");
    prompts.errors.clear();
    counter.close();
    EXPECT_EQ(prompts.errors, QStringList{peso("The reader never confirmed these commands, so nothing was recorded "
                                               "for them. Check these cards' balances:\ncard 04A1: a load of ₱50.00 "
                                               "(balance before: ₱150.00)")});
}

TEST(CardLogicStart, AFileThatCannotBeOpenedLeavesTheKeypadDisabled)
{
    test::ScriptedPrompts prompts;
    card::Counter counter(prompts, {[] { return true; }, [](const QString&) {}, [](int) {}});
    // The open fails with StoreError, and the display keeps its starting captions, such as
    // "lblID", with the keypad disabled.
    EXPECT_THROW(counter.open("/nonexistent/loader.db"), store::StoreError);
    EXPECT_FALSE(counter.card().display().pnlKeypad);
    EXPECT_EQ(counter.card().display().lblID, "lblID");
}

TEST_P(CardLogicTest, HasChangeNeedsAnAmountACardAndItsId)
{
    // btnSave needs a typed amount, a card on the reader and an ID that is not blank. A space
    // counts as blank.
    addHolder("04A1");
    logic.onDataRecv("X:04A1:0:10");
    type("5");
    EXPECT_TRUE(logic.display().btnSave);
    logic.onDataRecv("NOCARD");
    logic.btnNumberClick(5); // the window would not let it through; the rule still holds
    EXPECT_FALSE(logic.display().btnSave);
    logic.onDataRecv("X: :0:10"); // an empty card ID
    logic.btnNumberClick(5);
    EXPECT_FALSE(logic.display().btnSave);
}

// Gives each instantiation a readable suffix, SchemaFile or BareFile, in the test names.
std::string kindName(const ::testing::TestParamInfo<test::TestDb::Kind>& info)
{
    return info.param == test::TestDb::Kind::Schema ? "SchemaFile" : "BareFile";
}

// Both suites run against both kinds of file.
INSTANTIATE_TEST_SUITE_P(Files, CardLogicTest,
                         ::testing::Values(test::TestDb::Kind::Schema, test::TestDb::Kind::Bare), kindName);
INSTANTIATE_TEST_SUITE_P(Files, LoadTest,
                         ::testing::Values(test::TestDb::Kind::Schema, test::TestDb::Kind::Bare), kindName);

} // namespace
