/*
 * Tests the main window without a live reader. Each test builds a window over a temporary database
 * through MainFrmTest::start, which passes the scripted prompts in as the window's dialog sink so
 * errors and notices can be counted afterwards. Reader records are fed straight to onDataRecv in
 * place of a serial line. The tests check the start-up state with and without a database, the port
 * list, where the database is looked for, holder display and saving, how the window goes on after
 * store errors, the sales report and its printout, and the keypad's keys. KeypadKeysTest starts
 * every test with holder 04A1's card placed and 100 loaded.
 */
#include "app/MainFrm.h"

#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"
#include "card/CardLogic.h"
#include "card/Counter.h"
#include "core/SaleRow.h"
#include "report/PreparedReport.h"
#include "ui/ReportPreview.h"
#include "ui/ReportPage.h"
#include "link/PortList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kavlo;
using kavlo::app::TfrmMain;

namespace {

// Builds the text from UTF-8 bytes, so expected strings holding the peso sign compare exactly with
// the labels' text.
QString peso(const char* utf8) { return QString::fromUtf8(utf8); }

// A local date and time as stored, counted from the start of today.
QString today(int hours, int minutes, int seconds)
{
    // Midnight today plus the offset; a negative offset lands on yesterday, e.g. today(0, 0, -1)
    // is yesterday at 23:59:59, just outside a report for today.
    return QDateTime(QDate::currentDate(), QTime(0, 0))
        .addSecs(hours * 3600 + minutes * 60 + seconds)
        .toString("yyyy-MM-dd HH:mm:ss");
}

class MainFrmTest : public ::testing::Test {
protected:
    // The window is shown and activated so later focus changes and key clicks reach its widgets; a
    // slow activation is only an EXPECT failure, so the test still gets its window.
    std::unique_ptr<TfrmMain> start(const test::TestDb& where)
    {
        TfrmMain::Options options;
        options.databaseDir = where.dir();
        options.prompts = &prompts;
        auto window = std::make_unique<TfrmMain>(options);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
        return window;
    }
    // Shared by every window a test starts, so a test that starts several windows in a loop
    // accumulates their errors in one list.
    test::ScriptedPrompts prompts;
};

TEST_F(MainFrmTest, StartsInTheNoCardStateWithItsVersion)
{
    test::TestDb db;
    auto w = start(db);
    const ui::MainForm& f = w->form();

    // KAVLO_VERSION is a string literal joined to "Kavlo v" at compile time.
    EXPECT_EQ(w->windowTitle(), "Kavlo v" KAVLO_VERSION);
    EXPECT_EQ(f.lblID->text(), "");
    EXPECT_EQ(f.lblType->text(), "");
    EXPECT_EQ(f.lblLoad->text(), "-");
    EXPECT_EQ(f.edtInput->text(), peso("₱0.00"));
    EXPECT_FALSE(f.pnlKeypad->isEnabled());
    EXPECT_FALSE(f.btnSave->isEnabled());
    EXPECT_EQ(f.PageControl->currentWidget(), f.tsCardInfo);
    for (int i = 0; i < f.PageControl->count(); ++i)
        EXPECT_FALSE(f.PageControl->isTabVisible(i));
    EXPECT_EQ(f.edtDateFrom->date(), QDate::currentDate());
    EXPECT_EQ(f.edtDateTo->date(), QDate::currentDate());
    EXPECT_TRUE(w->keyPreview());
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_TRUE(f.edtName->isReadOnly()); // no holder without a card
}

TEST_F(MainFrmTest, WithoutTheDatabaseTheWindowOpensInItsLayoutStateWithTheKeypadDisabled)
{
    // Kind::None gives a database path with no file behind it; the test later checks that opening
    // did not create it.
    test::TestDb none(test::TestDb::Kind::None);
    auto w = start(none);
    const ui::MainForm& f = w->form();

    // SQLite's message, then the cause (StartUpDatabase tells them apart).
    ASSERT_EQ(prompts.errors.size(), 1);
    // Only the start is checked, because advice lines for the operator follow the cause.
    EXPECT_TRUE(prompts.errors[0].startsWith("unable to open database file.\nThe file " + none.path()
                                             + " does not exist.\n"))
        << prompts.errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(none.path()));
    EXPECT_EQ(w->windowTitle(), "Kavlo");
    // The labels keep their design-time texts: start-up stopped before it set up the no-card
    // state.
    EXPECT_EQ(f.lblID->text(), "lblID");
    EXPECT_EQ(f.lblType->text(), "lblType");
    EXPECT_EQ(f.lblLoad->text(), "lblLoad");
    EXPECT_EQ(f.edtInput->text(), "0000");
    EXPECT_FALSE(f.pnlKeypad->isEnabled()); // nothing could be recorded
    EXPECT_FALSE(w->keyPreview());
    EXPECT_EQ(f.PageControl->currentWidget(), f.tsCardInfo);
    for (int i = 0; i < f.PageControl->count(); ++i)
        EXPECT_FALSE(f.PageControl->isTabVisible(i));

    // Every later use of the store tries again, and fails the same way.
    w->onDataRecv("ID:04A1:0:5");
    // A second error shows the store is opened again on each use; this time only SQLite's message
    // is given, without the cause.
    EXPECT_EQ(prompts.errors.size(), 2);
    EXPECT_EQ(prompts.errors.back(), "unable to open database file.");
}

// The port list is not built with the window (the operator cannot pick a
// port before it shows); once the window shows it lists the ports without
// a click on Refresh, with nothing selected.
TEST_F(MainFrmTest, TheShownWindowListsThePortsWithoutAClick)
{
    // Both the value and whether it was set are saved, so an unset variable is unset again at the
    // end rather than left empty.
    const QByteArray saved = qgetenv("KAVLO_EXTRA_PORTS");
    const bool wasSet = qEnvironmentVariableIsSet("KAVLO_EXTRA_PORTS");
    qputenv("KAVLO_EXTRA_PORTS", "/tmp/kavlo-listed-port");
    test::TestDb db;
    TfrmMain::Options options;
    options.databaseDir = db.dir();
    options.prompts = &prompts;
    TfrmMain w(options);
    const ui::MainForm& f = w.form();
    // Pending events are run before show, so an empty list here means construction did not fill
    // it.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.ComComboBox->count(), 0);

    w.show();
    const auto listed = [&] {
        QStringList items;
        for (int i = 0; i < f.ComComboBox->count(); ++i)
            items << f.ComComboBox->itemText(i);
        return items;
    };
    // The list must match link::ListPorts exactly, and the port named in KAVLO_EXTRA_PORTS comes
    // last.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == link::ListPorts(); }, 5000)) << qPrintable(listed().join(' '));
    EXPECT_TRUE(listed().endsWith("/tmp/kavlo-listed-port"));
    // Index -1: the window lists ports but picks none.
    EXPECT_EQ(f.ComComboBox->currentIndex(), -1);
    EXPECT_TRUE(prompts.errors.isEmpty());

    if (wasSet)
        qputenv("KAVLO_EXTRA_PORTS", saved);
    else
        qunsetenv("KAVLO_EXTRA_PORTS");
}

TEST_F(MainFrmTest, DatabaseIsLookedForBesideTheExecutable)
{
    QTemporaryDir elsewhere;
    const QString saved = QDir::currentPath();
    // The working directory is moved to an empty folder only while the window is built, and
    // restored before the check so a failure does not leave it changed.
    QDir::setCurrent(elsewhere.path());
    TfrmMain::Options options;
    options.prompts = &prompts;
    TfrmMain w(options);
    QDir::setCurrent(saved);
    // No databaseDir is given, so the window falls back to loader.db beside the test executable,
    // whatever the working directory.
    EXPECT_EQ(w.databasePath(), QDir(QCoreApplication::applicationDirPath()).filePath("loader.db"));
}

TEST_F(MainFrmTest, CardRecordShowsTheCardAndItsHolder)
{
    test::TestDb db;
    db.addHolder("04A1", "Ana", "Main St", "0917");
    auto w = start(db);
    const ui::MainForm& f = w->form();
    // The record reads ID, type and balance: type 1 shows as Admin, and 1500.5 shows as ₱1,500.50.
    w->onDataRecv("ID:04A1:1:1500.5");

    EXPECT_EQ(f.lblID->text(), "04A1");
    EXPECT_EQ(f.lblType->text(), "Admin");
    EXPECT_EQ(f.lblLoad->text(), peso("₱1,500.50"));
    EXPECT_EQ(f.edtName->toPlainText(), "Ana");
    EXPECT_EQ(f.edtPhone->toPlainText(), "0917");
    EXPECT_EQ(f.edtAddress->toPlainText(), "Main St");
    EXPECT_FALSE(f.edtName->isReadOnly());
    EXPECT_TRUE(f.pnlKeypad->isEnabled());

    w->onDataRecv("NOCARD");
    EXPECT_EQ(f.edtName->toPlainText(), "");
    EXPECT_TRUE(f.edtName->isReadOnly());
}

// The operator's edits of the holder are saved on "NOCARD", at the next
// card, and when the window closes; boxes left alone write nothing.
TEST_F(MainFrmTest, HolderEditsAreSaved)
{
    // The three ways a card's session ends; each round uses a fresh database and window.
    const char* endings[] = {"NOCARD", "ID:0OTHER:0:1", "close"};
    for (const char* ending : endings) {
        test::TestDb db;
        db.addHolder("04A1", "Ana", "Main St", "0917");
        // A change by another program to a box the operator leaves alone
        // must survive the save.
        auto w = start(db);
        w->onDataRecv("ID:04A1:1:5");
        // Another program changes the address after the window read the row; the expected row
        // keeps "Elsewhere", so only the edited phone box is written.
        db.changeHolderAddress("04A1", "Elsewhere");
        w->form().edtPhone->setFocus();
        QTest::keyClicks(w->form().edtPhone, "-22");
        if (QString(ending) == "close")
            w->close();
        else
            w->onDataRecv(ending);
        EXPECT_EQ(db.holdersAsText("04A1"), std::vector<QString>{"04A1|Ana|Elsewhere|0917-22|NULL"})
            << ending;
        EXPECT_TRUE(prompts.errors.isEmpty()) << ending;
    }
}

TEST_F(MainFrmTest, StoreErrorsShowInTheErrorBoxAndTheProgramGoesOn)
{
    test::TestDb db;
    auto w = start(db);
    // The table is hidden only after start-up, so start-up succeeds and the card lookup is what
    // fails.
    db.hideTable("customers");
    w->onDataRecv("ID:04A1:1:5");
    EXPECT_EQ(prompts.errors, QStringList{"no such table: customers."});
    EXPECT_EQ(w->form().lblID->text(), "04A1"); // what ran before the error stays
    db.restoreTable("customers");
    w->onDataRecv("ID:04A1:1:5");
    // After the table is back there is no new error, and the holder is filed once.
    EXPECT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(db.holderCount(), 1);
}

// After a store error the screen may show a card whose holder row could not
// be put on the cursor: the boxes then show nothing and take nothing, and
// what the operator typed for the previous card goes to that card's row.
TEST_F(MainFrmTest, HolderBoxesNeverShowAnotherCardsHolder)
{
    test::TestDb db;
    db.addHolder("04A1", "Ana", "Main St", "0917");
    db.addHolder("05B2", "Ben", "Hill", "0918");
    auto w = start(db);
    // A 50 ms busy timeout makes the held write lock fail quickly as "database is locked" instead
    // of waiting.
    w->counter().connection().setBusyTimeout(50);
    const ui::MainForm& f = w->form();
    w->onDataRecv("ID:04A1:0:5");
    f.edtName->setFocus();
    QTest::keyClicks(f.edtName, " Cruz");
    {
        // The lock lasts to the end of this block; both the save on NOCARD and the lookup of 05B2
        // fail, which gives the two errors.
        const auto other = db.holdLock(test::HeldLock::Kind::Write); // another program writes for a while
        w->onDataRecv("NOCARD");
        w->onDataRecv("ID:05B2:0:7");
        EXPECT_EQ(prompts.errors, (QStringList{"database is locked.", "database is locked."}));
        EXPECT_EQ(f.lblID->text(), "05B2");
        for (QPlainTextEdit* box : {f.edtName, f.edtPhone, f.edtAddress}) {
            EXPECT_EQ(box->toPlainText(), "") << box->objectName().toStdString();
            EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
        }
    }
    // With the lock released, 05B2 is read again and its holder shown; the " Cruz" typed earlier
    // went to 04A1's row, not to Ben's.
    w->onDataRecv("ID:05B2:0:7");
    EXPECT_EQ(f.edtName->toPlainText(), "Ben");
    EXPECT_FALSE(f.edtName->isReadOnly());
    EXPECT_EQ(db.holdersAsText(), (std::vector<QString>{"04A1|Ana Cruz|Main St|0917|NULL", "05B2|Ben|Hill|0918|NULL"}));
}

TEST_F(MainFrmTest, ReportListsTodaysSalesFromTheDatesSetAtStartUp)
{
    test::TestDb db;
    db.addHolder("04A1", "Ana", "Main St", "111");
    // Only the sale at 00:00:01 falls on today; the one a second before midnight is yesterday's,
    // so the summary shows 1 sale and ₱250.00.
    db.addSale("04A1", 250, today(0, 0, 1));
    db.addSale("04A1", 100, today(0, 0, -1));
    auto w = start(db);
    const ui::MainForm& f = w->form();
    w->form().actReports->trigger();
    QTest::mouseClick(f.RzButton12, Qt::LeftButton);

    ASSERT_TRUE(w->reportPage().isOpen());
    ASSERT_EQ(w->reportPage().rows().size(), 1u);
    // The name column joins the holder's name, address and phone.
    EXPECT_EQ(w->reportPage().rows()[0].sName, "Ana, Main St 111");
    EXPECT_EQ(f.RzDBGrid1->model()->rowCount(), 1);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(f.RzStatusBar1->findChild<QLabel*>("lblSalesSummary")->text(),
              peso("1 sale from %1 to %1 · Total ₱250.00").arg(today));
    EXPECT_TRUE(prompts.errors.isEmpty());
}

// Print before any "Report" lists the dates' range first, so the printout
// matches its title; afterwards the grid stands on the last row.
TEST_F(MainFrmTest, PrintListsFirstShowsThePreviewAndEndsOnTheLastRow)
{
    test::TestDb db;
    db.addSale("04A1", 250, today(1, 0, 0));
    db.addSale("04A2", 100, today(2, 0, 0));
    db.addSale("04A3", 50, today(0, 0, -1));
    auto w = start(db);
    const ui::MainForm& f = w->form();
    w->form().actReports->trigger();
    QStringList shown;
    // The preview runner is replaced so no dialog blocks; it collects the texts of page 0's data
    // rows, the Memo7 line and the SysMemo1 line.
    w->printSales().setPreviewRunner([&](ui::ReportPreview& preview) {
        const report::ReportPage page = preview.report().page(0);
        for (const report::PlacedLine& l : page.lines)
            if (l.object->band == report::Band::MasterData || qstrcmp(l.object->name, "Memo7") == 0
                || qstrcmp(l.object->name, "SysMemo1") == 0)
                shown << l.text;
    });
    QTest::mouseClick(f.RzButton13, Qt::LeftButton);

    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // Ten lines: the dated title, two sales of four fields each, and the total; yesterday's 50 is
    // not listed.
    ASSERT_EQ(shown.size(), 2 + 2 * 4);
    EXPECT_EQ(shown.front(), "Dated: " + today + "~" + today);
    // The 02:00 sale of 04A2 comes first; with no holder on file its name shows as Walk-in.
    EXPECT_EQ(shown.mid(1, 3), (QStringList{"04A2", "Walk-in", "100.00"}));
    // 250 + 100 = 350; the 50 from yesterday is left out.
    EXPECT_EQ(shown.back(), "Total: 350.00");
    ASSERT_TRUE(w->reportPage().isOpen());
    // Row 1 is the last of the two listed sales.
    EXPECT_EQ(w->reportPage().currentRow(), 1);
    EXPECT_EQ(f.RzDBGrid1->currentIndex().row(), 1);
    EXPECT_TRUE(prompts.errors.isEmpty());
}

class KeypadKeysTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        db.addHolder("04A1", "Ana");
        w = start(db);
        // Type 0 with 100 loaded; 04A1 is on file, so the keypad is enabled.
        w->onDataRecv("ID:04A1:0:100");
    }
    test::TestDb db;
    std::unique_ptr<TfrmMain> w;
};

TEST_F(KeypadKeysTest, KeysActOnTheKeypadWhenItHasTheFocus)
{
    const ui::MainForm& f = w->form();
    // Each case types "before" with the keypad's buttons ('-' is RzButton10), then sends one key
    // to the focused btnCA and compares the typed amount.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* before;
        const char* after;
    } cases[] = {
        {Qt::Key_7, Qt::NoModifier, "", "7"},
        {Qt::Key_7, Qt::KeypadModifier, "1", "17"},
        {Qt::Key_7, Qt::ShiftModifier, "", "7"},
        // A program-made key names no physical key: a shifted symbol is
        // taken for no digit (which key it came from depends on the layout).
        {Qt::Key_Ampersand, Qt::ShiftModifier, "", ""},
        {Qt::Key_0, Qt::ControlModifier, "5", "50"},
        {Qt::Key_Minus, Qt::NoModifier, "5", "-5"},
        {Qt::Key_Minus, Qt::KeypadModifier, "5-", "5"},
        {Qt::Key_Backspace, Qt::NoModifier, "123", ""},
        {Qt::Key_A, Qt::NoModifier, "5", "5"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, "5", "5"},
        {Qt::Key_9, Qt::NoModifier, "12345", "12345"},
    };
    for (const auto& c : cases) {
        // Clears the amount between cases, so each case starts from an empty entry.
        w->card().btnCAClick();
        for (const char* d = c.before; *d; ++d)
            *d == '-' ? f.RzButton10->click() : f.digitButtons[std::size_t(*d - '0')]->click();
        f.btnCA->setFocus();
        QTest::keyClick(f.btnCA, c.key, c.modifiers);
        EXPECT_EQ(w->card().FLoadStr(), c.after) << c.before << " key " << c.key;
        // The box must show the card logic's own display after every key, not just the same
        // amount.
        EXPECT_EQ(f.edtInput->text(), w->card().display().edtInput);
    }
}

TEST_F(KeypadKeysTest, KeysOutsideTheKeypadOrOnADisabledKeypadDoNothing)
{
    const ui::MainForm& f = w->form();
    f.edtName->setFocus();
    // With the focus in a holder box, a digit goes to the box and not to the amount.
    QTest::keyClick(f.edtName, Qt::Key_7);
    EXPECT_EQ(w->card().FLoadStr(), "");
    EXPECT_EQ(f.edtName->toPlainText(), "Ana7"); // the box still gets its key

    f.digitButtons[1]->setFocus();
    // NOCARD disables the keypad while a digit button still has the focus; the key is then
    // ignored.
    w->onDataRecv("NOCARD");
    QTest::keyClick(f.digitButtons[1], Qt::Key_7);
    EXPECT_EQ(w->card().FLoadStr(), "");
}

TEST_F(KeypadKeysTest, TheAmountBoxPassesTheFocusOnToTheOneKey)
{
    const ui::MainForm& f = w->form();
    // The amount box gives its focus to the 1 button once events are processed, so typing goes on
    // through the keypad.
    f.edtInput->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.digitButtons[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    EXPECT_EQ(f.edtInput->text(), peso("₱5.00"));
}

TEST_F(KeypadKeysTest, LoadWithoutAConnectedReaderSendsNothingAndSaysSo)
{
    const ui::MainForm& f = w->form();
    f.digitButtons[5]->click();
    ASSERT_TRUE(f.btnSave->isEnabled());
    f.btnSave->click();
    // Nothing is pending after the refused LOAD, and the typed amount is kept, so the operator can
    // connect and press LOAD again.
    EXPECT_FALSE(w->card().awaitingAnswer());
    EXPECT_EQ(prompts.errors, QStringList{"The card reader is not connected."});
    EXPECT_EQ(f.edtInput->text(), peso("₱5.00")); // the amount stays typed
}

TEST_F(KeypadKeysTest, PagesKeepTheirStateWhenSwitching)
{
    const ui::MainForm& f = w->form();
    f.digitButtons[4]->click();
    f.actReports->trigger();
    EXPECT_EQ(f.PageControl->currentWidget(), f.tsReport);
    // Reports is triggered twice before Card Info; the typed ₱4.00 and the holder's name must
    // survive both switches.
    f.actReports->trigger();
    f.actCardInfo->trigger();
    EXPECT_EQ(f.PageControl->currentWidget(), f.tsCardInfo);
    EXPECT_EQ(f.edtInput->text(), peso("₱4.00"));
    EXPECT_EQ(f.edtName->toPlainText(), "Ana");
}

} // namespace
