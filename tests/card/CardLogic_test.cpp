#include "card/CardLogic.h"

#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"
#include "core/Numbers.h"
#include "store/Connection.h"
#include "store/CustomerTable.h"
#include "store/SqlCommand.h"
#include "store/SqliteError.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace kavlo;
using kavlo::card::CardLogic;
using kavlo::card::DisplayState;
using kavlo::store::DataSetState;

namespace {

QString peso(const char* utf8) { return QString::fromUtf8(utf8); }

// The card logic over a real loader.db, with the reader's side recorded:
// a file made from db/schema.sql and a bare one without indexes.
class CardLogicTest : public ::testing::TestWithParam<test::TestDb::Kind> {
protected:
    CardLogicTest()
    {
        conn.setDatabase(db.path());
        conn.Connect();
        logic.onDataRecv("NOCARD");
    }

    void addHolder(const QString& rfid, const QString& name = "Ana", int id = 0)
    {
        db.exec(QString("INSERT INTO customers(%1sRFID, sName, sAddress, sPhone) VALUES(%2'%3', '%4', 'Main St', '0917')")
                    .arg(id ? "id, " : "", id ? QString::number(id) + ", " : "", rfid, name));
    }
    void type(const QString& digits)
    {
        for (QChar d : digits)
            d == u'-' ? logic.RzButton10Click() : logic.btnNumberClick(d.digitValue());
    }
    int salesCount() const { return db.scalar("SELECT count(*) FROM sales").toInt(); }
    int holderCount() const { return db.scalar("SELECT count(*) FROM customers").toInt(); }

    test::TestDb db{GetParam()};
    store::Connection conn;
    store::SqlCommand uqSave{conn};
    store::CustomerTable uCustomers{conn};
    test::ScriptedPrompts prompts;
    QStringList written;
    int pausedMs = 0;
    CardLogic logic{uqSave, uCustomers, prompts, [this](const QString& s) { written << s; },
                    [this](int ms) { pausedMs += ms; }};
};

TEST_P(CardLogicTest, StartsInTheNoCardState)
{
    const DisplayState& d = logic.display();
    EXPECT_EQ(d.lblID, "");
    EXPECT_EQ(d.lblType, "");
    EXPECT_EQ(d.lblLoad, "-");
    EXPECT_EQ(d.edtInput, peso("₱0.00"));
    EXPECT_FALSE(d.pnlKeypad);
    EXPECT_FALSE(d.btnSave);
    EXPECT_EQ(uCustomers.State(), DataSetState::Inactive);
}

TEST_P(CardLogicTest, KnownHolderIsEditedAndEnablesTheKeypad)
{
    addHolder("04A1");
    logic.onDataRecv("00:04A1:1:150.5");

    EXPECT_EQ(logic.FRFID(), "04A1");
    EXPECT_EQ(logic.FCurrLoad(), "150.5");
    EXPECT_EQ(logic.display().lblID, "04A1");
    EXPECT_EQ(logic.display().lblType, "Admin");
    EXPECT_EQ(logic.display().lblLoad, peso("₱150.50"));
    EXPECT_TRUE(logic.display().pnlKeypad);
    EXPECT_FALSE(logic.display().btnSave);
    EXPECT_EQ(uCustomers.State(), DataSetState::Edit);
    EXPECT_EQ(uCustomers.FindField("sName").AsString(), "Ana");
    EXPECT_EQ(holderCount(), 1);
}

TEST_P(CardLogicTest, NewCardGetsAHolderAndTheKeypadKeepsItsState)
{
    logic.onDataRecv("ID:0BEEF:2:10");

    EXPECT_EQ(db.column("SELECT sRFID || '|' || sName || '|' || sAddress || '|' || sPhone || '|' || "
                        "ifnull(iTotalLoads, 'NULL') FROM customers"),
              std::vector<QString>{"0BEEF|Setup|-|-|NULL"});
    EXPECT_FALSE(logic.display().pnlKeypad); // still disabled from the "NOCARD"
    EXPECT_EQ(uCustomers.State(), DataSetState::Browse);
    EXPECT_EQ(uCustomers.FindField("sRFID").AsString(), "0BEEF");

    logic.onDataRecv("ID:0BEEF:2:10");
    EXPECT_TRUE(logic.display().pnlKeypad);
    EXPECT_EQ(uCustomers.State(), DataSetState::Edit);
    EXPECT_EQ(holderCount(), 1);
}

TEST_P(CardLogicTest, TheFirstOfTwoHoldersWithTheSameCardIsEdited)
{
    addHolder("04A1", "Seven", 7);
    addHolder("04A1", "Three", 3);
    logic.onDataRecv("ID:04A1:0:1");
    EXPECT_EQ(uCustomers.FindField("id").AsString(), "3");
    EXPECT_EQ(uCustomers.FindField("sName").AsString(), "Three");
}

TEST_P(CardLogicTest, RfidWithAQuoteFindsItsHolder)
{
    addHolder("04''A1");
    logic.onDataRecv("ID:04'A1:0:1");
    EXPECT_EQ(uCustomers.State(), DataSetState::Edit);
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
    logic.onDataRecv("X:04A1:1:5");
    logic.onDataRecv("X:0NEW:7:100");
    EXPECT_EQ(logic.display().lblType, "Admin");
    EXPECT_EQ(db.scalar("SELECT sName FROM customers WHERE sRFID = '0NEW'").toString(), "Admin");
}

TEST_P(CardLogicTest, RecordsWithoutATypeFieldChangeNothing)
{
    addHolder("04A1");
    logic.onDataRecv("X:04A1:1:5");
    type("5");
    const DisplayState before = logic.display();
    ASSERT_TRUE(before.btnSave);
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
    for (const char* message : {"NOCARD", "NOCARD\r\n", "xxNOCARDxx"}) {
        logic.onDataRecv("X:04A1:1:5");
        logic.onDataRecv(message);
        EXPECT_EQ(logic.display().lblID, "") << message;
        EXPECT_EQ(logic.display().lblLoad, "-") << message;
        EXPECT_FALSE(logic.display().pnlKeypad) << message;
        EXPECT_EQ(uCustomers.State(), DataSetState::Inactive) << message;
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
    uCustomers.FindField("sPhone").setAsString("0999");
    logic.onDataRecv("NOCARD");
    EXPECT_EQ(db.scalar("SELECT sPhone FROM customers").toString(), "0999");
    EXPECT_EQ(db.scalar("SELECT sName FROM customers").toString(), "Ana");
}

TEST_P(CardLogicTest, SaveHolderWritesPendingEditsOnClose)
{
    addHolder("04A1");
    logic.onDataRecv("X:04A1:1:5");
    uCustomers.FindField("sName").setAsString("Ana Cruz");
    logic.saveHolder();
    EXPECT_EQ(db.scalar("SELECT sName FROM customers").toString(), "Ana Cruz");
}

// ---- loads and their confirmation ----

class LoadTest : public CardLogicTest {
protected:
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
    EXPECT_EQ(pausedMs, CardLogic::kLoadPauseMs);
    EXPECT_FALSE(logic.display().btnSave); // no second load before the answer
    EXPECT_EQ(logic.FLoadStr(), "150");
    EXPECT_EQ(logic.display().edtInput, peso("₱150.00"));

    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    logic.onDataRecv("NL:04A1:0:300.00");
    EXPECT_EQ(prompts.notices, QStringList{"Load Successful."});
    EXPECT_EQ(db.column("SELECT rfid_no || '|' || typeof(fAmount) || '|' || fAmount FROM sales"),
              std::vector<QString>{"04A1|real|150.0"});
    const QDateTime at = QDateTime::fromString(db.scalar("SELECT dDate FROM sales").toString(), "yyyy-MM-dd HH:mm:ss");
    EXPECT_TRUE(at.isValid());
    EXPECT_GE(at, before);
    EXPECT_LE(at, QDateTime::currentDateTime().addSecs(2));
    EXPECT_EQ(logic.FLoadStr(), "");
    EXPECT_EQ(logic.display().lblLoad, peso("₱300.00"));
}

TEST_P(LoadTest, DeductionIsRecordedNegative)
{
    type("50-");
    logic.btnSaveClick();
    EXPECT_EQ(written, QStringList{"addLoad=-50"});
    logic.onDataRecv("NL:04A1:0:100.00");
    EXPECT_EQ(db.column("SELECT printf('%.1f', fAmount) FROM sales"), std::vector<QString>{"-50.0"});
}

TEST_P(LoadTest, ConfirmationWithoutASentLoadRecordsNothing)
{
    type("150"); // typed, never sent
    logic.onDataRecv("NL:04A1:0:300.00");
    EXPECT_EQ(salesCount(), 0);
    EXPECT_TRUE(prompts.notices.isEmpty());
    EXPECT_EQ(logic.FLoadStr(), "");
}

TEST_P(LoadTest, AnyOtherMessageBeforeTheConfirmationEndsThePendingLoad)
{
    const char* interruptions[] = {"ID:04A1:0:150.00", "NOCARD"};
    for (const char* between : interruptions) {
        logic.onDataRecv("ID:04A1:0:150.00");
        type("50");
        logic.btnSaveClick();
        logic.onDataRecv(between);
        EXPECT_FALSE(logic.loadPending()) << between;
        logic.onDataRecv("NL:04A1:0:200.00");
        EXPECT_EQ(salesCount(), 0) << between;
    }
    logic.onDataRecv("ID:04A1:0:150.00");
    type("50");
    logic.btnSaveClick();
    logic.btnCAClick();
    logic.onDataRecv("NL:04A1:0:200.00");
    EXPECT_EQ(salesCount(), 0);
}

TEST_P(LoadTest, DigitsTypedWhileTheLoadIsPendingDoNotChangeTheSale)
{
    type("150");
    logic.btnSaveClick();
    type("9");
    EXPECT_FALSE(logic.display().btnSave);
    logic.onDataRecv("NL:04A1:0:300.00");
    EXPECT_EQ(db.column("SELECT printf('%.1f', fAmount) FROM sales"), std::vector<QString>{"150.0"});
}

TEST_P(LoadTest, MessagesArrivingDuringTheNoticeAreHandledAfterIt)
{
    type("150");
    logic.btnSaveClick();
    QStringList seenDuringNotice;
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
    EXPECT_EQ(uCustomers.State(), DataSetState::Inactive);
}

TEST_P(LoadTest, FailedSaleInsertStopsTheHandling)
{
    db.exec("DROP TABLE sales");
    type("150");
    logic.btnSaveClick();
    try {
        logic.onDataRecv("NL:0OTHER:1:300.00");
        FAIL() << "no error";
    } catch (const store::StoreError& e) {
        EXPECT_STREQ(e.what(), "no such table: sales");
    }
    EXPECT_EQ(logic.FRFID(), "0OTHER");
    EXPECT_EQ(logic.display().lblID, "0OTHER");
    EXPECT_EQ(logic.FLoadStr(), "150");
    EXPECT_EQ(logic.display().lblType, "Staff/Customer");
    EXPECT_EQ(logic.display().lblLoad, peso("₱150.00"));
    EXPECT_TRUE(prompts.notices.isEmpty());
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
    }
}

TEST_P(LoadTest, ResetAskedAndAnswered)
{
    type("25");
    prompts.answers = {false};
    logic.btnResetClick();
    EXPECT_EQ(prompts.questions, QStringList{"Are you sure you want to reset the ballance?"});
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(logic.FLoadStr(), "25");

    prompts.answers = {true};
    logic.btnResetClick();
    EXPECT_EQ(written, QStringList{"addLoad=-150.00"});
    EXPECT_EQ(logic.FLoadStr(), "");
    EXPECT_EQ(logic.display().edtInput, peso("₱25.00")); // shown until the answer
    EXPECT_TRUE(logic.display().btnSave);
    EXPECT_EQ(pausedMs, 0);

    // LOAD before the reader's answer: the amount is gone.
    EXPECT_THROW(logic.btnSaveClick(), ConvertError);
    EXPECT_EQ(written.size(), 1);

    logic.onDataRecv("NL:04A1:0:0.00");
    EXPECT_EQ(salesCount(), 0);
    EXPECT_EQ(logic.display().edtInput, peso("₱0.00"));
}

TEST_P(CardLogicTest, HasChangeNeedsAnAmountACardAndItsId)
{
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

std::string kindName(const ::testing::TestParamInfo<test::TestDb::Kind>& info)
{
    return info.param == test::TestDb::Kind::Schema ? "SchemaFile" : "BareFile";
}

INSTANTIATE_TEST_SUITE_P(Files, CardLogicTest,
                         ::testing::Values(test::TestDb::Kind::Schema, test::TestDb::Kind::Bare), kindName);
INSTANTIATE_TEST_SUITE_P(Files, LoadTest,
                         ::testing::Values(test::TestDb::Kind::Schema, test::TestDb::Kind::Bare), kindName);

} // namespace
