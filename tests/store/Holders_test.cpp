// Card holders: found by their exact RFID, filed when new, and the three
// fields the operator edits written alone, as the holder boxes leave them.

#include "store/Holders.h"

#include "store/SqlTrace.h"

#include "common/OtherConnection.h"
#include "common/Store.h"
#include "common/TestDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using kavlo::store::FileHolder;
using kavlo::store::FindHolder;
using kavlo::store::Holder;
using kavlo::store::HolderField;
using kavlo::store::HolderFields;
using kavlo::store::SaveHolderFields;
using kavlo::test::errorOf;
using kavlo::test::OtherConnection;
using kavlo::test::SqlTrace;
using kavlo::test::Store;
using kavlo::test::TestDb;

namespace {

// Holders whose RFIDs differ only in case, blanks, quotes and NULL, one
// RFID held twice (ids 3 and 7), and one with NULL fields.
const char* const kHolders =
    "INSERT INTO customers(id, sRFID, sName, sAddress, sPhone, iTotalLoads) VALUES"
    " (1, '04A1', 'Ana', 'Main St', '111', 4),"
    " (2, '04a1', 'Ben', 'Side St', '222', NULL),"
    " (7, 'DUP', 'Gus', 'Road', '777', NULL),"
    " (3, 'DUP', 'Cora', 'Hill', '333', NULL),"
    " (4, '04A1 ', 'Dan', 'Dale', '444', NULL),"
    " (5, NULL, 'Eve', 'Park', '555', NULL),"
    " (6, '04''A1', 'Fay', 'Lane', '666', NULL),"
    " (8, '', 'Hal', 'Mall', '888', NULL),"
    " (9, 'NULLS', NULL, NULL, NULL, NULL)";

// Each test gets a fresh database holding kHolders and a Store opened on it. db, s and holders are
// built in that order before the constructor body inserts the rows.
class HoldersTest : public testing::Test {
protected:
    HoldersTest() { db.exec(kHolders); }

    // Reads one column of one row through the test's own connection, not the Store's. NULL comes
    // back as the text "NULL", so it can be told apart from empty text.
    QString dbValue(const QString& column, int id) const
    {
        return db.column(QStringLiteral("SELECT ifnull(%1, 'NULL') FROM customers WHERE id = %2").arg(column).arg(id))
            .at(0);
    }
    // The trace is made on first use and attached to s.UConn. Only statements run after the first
    // call are recorded, which is why tests call trace() just before the steps they measure.
    SqlTrace& trace()
    {
        if (!m_trace)
            m_trace.emplace(s.UConn.handle());
        return *m_trace;
    }
    // Gathers all UPDATE runs first and then all INSERT runs, so the order is by statement kind,
    // not by time.
    std::vector<QString> writes()
    {
        std::vector<QString> sql;
        for (const char* word : {"UPDATE", "INSERT"})
            for (const auto& run : trace().runsOf(word))
                sql.push_back(run.sql);
        return sql;
    }

    TestDb db;
    Store s{db.path()};
    // A reference to the Store's own Holders, the object that the show, edit and close tests
    // drive.
    kavlo::store::Holders& holders = s.holders;

private:
    // Stays empty until trace() is first called.
    std::optional<SqlTrace> m_trace;
};

struct FindCase {
    const char* name;
    const char* rfid;
    // The id that FindHolder should return.
    qint64 id; // 0: not on file
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindHolderTest : public HoldersTest, public testing::WithParamInterface<FindCase> {};

} // namespace

TEST_P(FindHolderTest, FindsTheFirstRowOfExactlyThatText)
{
    const FindCase& c = GetParam();
    // Starts the trace before the lookup, so every statement of FindHolder is seen.
    trace();
    const auto found = FindHolder(s.UConn, QString::fromUtf8(c.rfid));
    // A lookup that finds nothing compares as id 0.
    EXPECT_EQ(found ? found->id : 0, c.id);
    if (found)
        EXPECT_EQ(found->rfid, QString::fromUtf8(c.rfid));
    EXPECT_TRUE(writes().empty());
    // No statement may contain the RFID text, which shows the value is bound rather than pasted
    // into the SQL. The empty RFID is left out, since every text contains "".
    for (const auto& run : trace().runs())
        EXPECT_FALSE(run.sql.contains(QString::fromUtf8(c.rfid)) && *c.rfid)
            << "value pasted into SQL: " << run.sql.toStdString();
}

// DUP was inserted as id 7 and then id 3, and the lookup must give 3, the lowest id. "04A1 " finds
// 4, not 1, and "" finds 8, not the NULL row 5.
INSTANTIATE_TEST_SUITE_P(, FindHolderTest,
                         testing::Values(FindCase{"ExactCase", "04A1", 1}, FindCase{"OtherCase", "04a1", 2},
                                         FindCase{"TrailingBlank", "04A1 ", 4}, FindCase{"Quote", "04'A1", 6},
                                         FindCase{"TwoRowsLowestIdFirst", "DUP", 3},
                                         FindCase{"EmptyTextButNotNull", "", 8}, FindCase{"NotOnFile", "05B2", 0},
                                         FindCase{"QuotesAreNotSql", "x' OR '1'='1", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Row 9 has NULL name, address and phone, and each comes back as empty text.
TEST_F(HoldersTest, ReadsTheFieldsAndNullAsEmptyText)
{
    EXPECT_EQ(FindHolder(s.UConn, "04A1"), (Holder{1, "04A1", "Ana", "Main St", "111"}));
    EXPECT_EQ(FindHolder(s.UConn, "NULLS"), (Holder{9, "NULLS", "", "", ""}));
}

TEST_F(HoldersTest, FilingAddsTheFourColumnsAndTakesTheNextId)
{
    trace();
    // The highest id in kHolders is 9, so the new row takes 10.
    EXPECT_EQ(FileHolder(s.UConn, Holder{0, "05B2", "Staff/Customer", "-", "-"}), 10);
    // Only four columns are inserted, so iTotalLoads is left NULL, the last field of
    // holdersAsText.
    EXPECT_EQ(writes(), std::vector<QString>{"INSERT INTO customers(sRFID, sName, sAddress, sPhone) "
                                             "VALUES(:rfid, :name, :address, :phone)"});
    EXPECT_EQ(db.holdersAsText("05B2"), std::vector<QString>{"05B2|Staff/Customer|-|-|NULL"});
}

// Another program changed the other columns of the row meanwhile: only the
// chosen fields are written, in the table's order.
TEST_F(HoldersTest, SavingWritesOnlyTheChosenFields)
{
    // Another connection changes this row after the Store is open. The save below must not
    // overwrite those columns.
    db.exec("UPDATE customers SET sName = 'Other', sAddress = 'Elsewhere', iTotalLoads = 9 WHERE id = 1");
    const Holder edited{1, "04A1", "Typed name", "Typed address", "0917"};
    HolderFields fields;
    fields.add(HolderField::Phone);
    trace();
    // Only the phone is chosen, so the typed name and address are not sent, and "Other" and
    // "Elsewhere" stay in place.
    SaveHolderFields(s.UConn, edited, fields);
    // Name is added after Phone, yet the second UPDATE lists sName before sPhone, in the table's
    // order.
    fields.add(HolderField::Name);
    // Row 2's empty address is not sent because Address is not chosen, so "Side St" stays. Its
    // empty phone is sent and stored as empty text, not NULL.
    SaveHolderFields(s.UConn, Holder{2, "04a1", "Benny", "", ""}, fields);
    SaveHolderFields(s.UConn, edited, HolderFields{}); // nothing chosen: nothing sent

    EXPECT_EQ(writes(), (std::vector<QString>{"UPDATE customers SET sPhone = :phone WHERE id = :id",
                                              "UPDATE customers SET sName = :name, sPhone = :phone WHERE id = :id"}));
    EXPECT_EQ(db.holdersAsText("04A1"), std::vector<QString>{"04A1|Other|Elsewhere|0917|9"});
    EXPECT_EQ(db.holdersAsText("04a1"), std::vector<QString>{"04a1|Benny|Side St||NULL"});
}

TEST_F(HoldersTest, SavingARowThatIsGoneFails)
{
    // The row is deleted behind the Store, so the UPDATE matches nothing and the save throws,
    // giving the number of rows found.
    db.exec("DELETE FROM customers WHERE id = 1");
    HolderFields fields;
    fields.add(HolderField::Name);
    EXPECT_EQ(errorOf([&] { SaveHolderFields(s.UConn, Holder{1, "04A1", "Ana", "", ""}, fields); }),
              "Update failed. Found 0 records");
}

// --- the holder shown ---------------------------------------------------------

TEST_F(HoldersTest, AKnownCardShowsItsHolderAndWritesNothing)
{
    trace();
    // show returns true for a card already on file. DUP shows id 3, the lowest of its two rows.
    EXPECT_TRUE(holders.show("DUP", "Admin"));
    ASSERT_NE(holders.shown(), nullptr);
    EXPECT_EQ(*holders.shown(), (Holder{3, "DUP", "Cora", "Hill", "333"}));
    EXPECT_TRUE(holders.onFile());
    // With nothing edited, neither saving nor closing sends a write.
    holders.saveEdits();
    holders.close();
    EXPECT_EQ(holders.shown(), nullptr);
    EXPECT_TRUE(writes().empty());
}

TEST_F(HoldersTest, ANewCardIsFiledWithTheNameGivenAndDashes)
{
    // show returns false for a new card and files it at once: the given text becomes the name, and
    // address and phone become "-".
    EXPECT_FALSE(holders.show("05B2", "Staff/Customer"));
    EXPECT_EQ(*holders.shown(), (Holder{10, "05B2", "Staff/Customer", "-", "-"}));
    EXPECT_EQ(db.holdersAsText("05B2"), std::vector<QString>{"05B2|Staff/Customer|-|-|NULL"});

    // Reported again, it is a known card.
    EXPECT_TRUE(holders.show("05B2", "Staff/Customer"));
    // The count stays at 10, so the second show did not file the card again.
    EXPECT_EQ(db.holderCount(), 10);
}

struct SettleCase {
    const char* name;
    // One of the ways a pending edit is settled after it was typed.
    std::function<void(kavlo::store::Holders&)> after; // what follows the edit
};

void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }

class HoldersSettle : public HoldersTest, public testing::WithParamInterface<SettleCase> {};

TEST_P(HoldersSettle, SavesTheChangedFieldOfTheHolderItWasTypedFor)
{
    holders.show("04A1", "Admin");
    // The edit changes the holder shown at once and marks it pending, before anything is written.
    holders.edit(HolderField::Phone, "0917");
    EXPECT_TRUE(holders.hasPendingEdits());
    EXPECT_EQ(holders.shown()->phone, "0917");
    // The trace starts after the edit, so only the writes of the settling step are counted.
    trace();
    // Saving, closing, showing another card or showing the same card again must each write the
    // pending phone exactly once, to the holder it was typed for.
    GetParam().after(holders);
    EXPECT_EQ(writes(), std::vector<QString>{"UPDATE customers SET sPhone = :phone WHERE id = :id"});
    EXPECT_EQ(db.holdersAsText("04A1"), std::vector<QString>{"04A1|Ana|Main St|0917|4"});
    EXPECT_FALSE(holders.hasPendingEdits());
    // Saved once: nothing more is sent.
    holders.saveEdits();
    // The pending mark was cleared by the save above, so a second saveEdits sends nothing.
    EXPECT_EQ(writes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    , HoldersSettle,
    testing::Values(SettleCase{"SaveEdits", [](auto& h) { h.saveEdits(); }},
                    SettleCase{"Close", [](auto& h) { h.close(); }},
                    SettleCase{"TheNextCard", [](auto& h) { h.show("DUP", "Admin"); }},
                    SettleCase{"TheSameCardAgain", [](auto& h) { h.show("04A1", "Admin"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HoldersTest, EditsWithNoHolderShownAreIgnored)
{
    // With no holder shown, the edit has nowhere to go and leaves nothing pending.
    holders.edit(HolderField::Name, "Nobody");
    EXPECT_EQ(holders.shown(), nullptr);
    EXPECT_FALSE(holders.hasPendingEdits());
}

// A change a lock kept out stays with the holder shown and is sent again.
TEST_F(HoldersTest, AChangeThatCouldNotBeSavedIsSentAgain)
{
    // A busy timeout of 0 makes a locked database fail at once instead of waiting.
    s.UConn.setBusyTimeout(0);
    holders.show("04A1", "Admin");
    holders.edit(HolderField::Name, "Ana Cruz");
    {
        OtherConnection other(db.path());
        // BEGIN IMMEDIATE takes the write lock on the other connection, so every save here fails
        // with "database is locked".
        other.exec("BEGIN IMMEDIATE");
        // Showing a new card first saves the pending edit. When that fails, the show stops: Ana
        // stays shown with her typed name, and 05B2 is never looked up.
        EXPECT_EQ(errorOf([&] { holders.show("05B2", "Admin"); }), "database is locked");
        EXPECT_EQ(holders.shown()->name, "Ana Cruz");
        // Closing also fails under the lock and keeps the edit pending, so it is not lost.
        EXPECT_EQ(errorOf([&] { holders.close(); }), "database is locked");
        EXPECT_TRUE(holders.hasPendingEdits());
    }
    // The other connection is gone and so is its lock, so this close writes the name.
    holders.close();
    EXPECT_EQ(dbValue("sName", 1), "Ana Cruz");
    EXPECT_EQ(db.holderCount(), 9); // 05B2 was never looked up
}

// A new holder a lock kept out of the file is filed by the next show; a
// close before that drops it.
TEST_F(HoldersTest, ANewHolderThatCouldNotBeFiledIsFiledByTheNextShow)
{
    s.UConn.setBusyTimeout(0);
    {
        OtherConnection other(db.path());
        other.exec("BEGIN IMMEDIATE");
        // The new card is shown but could not be filed under the lock.
        EXPECT_EQ(errorOf([&] { holders.show("05B2", "Admin"); }), "database is locked");
    }
    ASSERT_NE(holders.shown(), nullptr);
    EXPECT_FALSE(holders.onFile());
    // An edit to the holder that is not yet filed goes into the row when it is filed later: its
    // phone is 0917 below.
    holders.edit(HolderField::Phone, "0917");
    // Showing the next card first files the waiting 05B2, with its edit, and then shows 04A1 as a
    // known card.
    EXPECT_TRUE(holders.show("04A1", "Admin"));
    EXPECT_EQ(db.holdersAsText("05B2"), std::vector<QString>{"05B2|Admin|-|0917|NULL"});

    {
        OtherConnection other(db.path());
        other.exec("BEGIN IMMEDIATE");
        EXPECT_EQ(errorOf([&] { holders.show("06C3", "Admin"); }), "database is locked");
    }
    // Closing with a holder that was never filed drops it, so 06C3 has no row.
    holders.close();
    EXPECT_TRUE(db.holdersAsText("06C3").empty());
}
