/*
 * Drives the report page of the main form against a small SQLite database. Each test fills five
 * sales for two holders and a walk-in, points the connection at the file, builds the page over the
 * form, and shows the window with the report tab current. Tests then set or type dates, press the
 * report button, and read back the grid's model, the page's current row, the status-bar summary
 * and the scripted prompts. Some change the database between listings, by hiding or renaming the
 * sales table, to check the error path and that the query runs under the wait cursor.
 */
#include "ui/ReportPage.h"

#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"
#include "store/Connection.h"
#include "store/SalesReport.h"
#include "ui/FormWindow.h"
#include "ui/SalesGridModel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using namespace kavlo;
using kavlo::ui::SalesGridModel;

namespace {

// Holders 1 and 2 and sales 1 to 5, in id order.
void fill(const test::TestDb& db)
{
    db.addHolder("04A1", "Ana", "Main St", "111");
    // Ida has no address, which leaves the double space in her name column, "Ida,  999".
    db.addHolder("NOADDR", "Ida", {}, "999");
    // Sales 1 (08:00) and 3 (23:59:59) fall on the 16th, sale 4 with no amount falls on the 15th,
    // and sale 5 at midnight opens the 17th, so both day bounds and an empty amount are exercised.
    db.addSale("04A1", 1234.5, "2022-11-16 08:00:00");
    // WALKIN has no holder row; the grid shows this sale as "Walk-in".
    db.addSale("WALKIN", -50, "2022-11-16 09:30:00");
    db.addSale("NOADDR", 20, "2022-11-16 23:59:59");
    db.addSale("04A1", {}, "2022-11-15 10:00:00");
    db.addSale("04A1", 70, "2022-11-17 00:00:00");
}

QString utf8(const char* text) { return QString::fromUtf8(text); }

class ReportPageTest : public testing::Test {
protected:
    // The rows go in before the connection opens the file, and the page is built only once the
    // connection points at it. The report tab is made current before showing, so the page's
    // widgets, the summary among them, are visible.
    ReportPageTest()
    {
        fill(db);
        conn.setDatabase(db.path());
        page = std::make_unique<ui::ReportPage>(f, conn, prompts);
        f.PageControl->setCurrentWidget(f.tsReport);
        EXPECT_TRUE(w.show());
    }

    // An invalid date leaves the field empty.
    void listDays(QDate from, QDate to)
    {
        // QDate() is invalid, so passing it gives nullopt and clears the field, as the summary
        // cases with one empty side need.
        const auto day = [](QDate d) { return d.isValid() ? std::optional<QDate>(d) : std::nullopt; };
        f.edtDateFrom->setValue(day(from));
        f.edtDateTo->setValue(day(to));
        // Listing happens only on this click; setting the fields alone leaves the grid and summary
        // as they were, as the summary test checks.
        f.RzButton12->click();
    }
    QTableView* grid() { return f.RzDBGrid1; }
    QAbstractItemModel* model() { return grid()->model(); }
    QString cell(int row, int column) { return model()->index(row, column).data().toString(); }
    // The date field's own line edit, found as its child, is where selection and clicks land.
    QLineEdit* editor(ui::DateField* field) { return field->findChild<QLineEdit*>(); }
    // The operator types into a field and leaves it for the other one.
    void type(ui::DateField* field, const QString& text)
    {
        field->setFocus();
        // setFocus can take effect after the call returns, so the helper waits until the field
        // really holds focus before editing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
        // Select-all then Delete empties the old text, so the typed text replaces it rather than
        // being inserted into it.
        editor(field)->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        ui::DateField* other = field == f.edtDateFrom ? f.edtDateTo : f.edtDateFrom;
        // Callers check the field only after focus has moved away, which is when the test expects
        // the text to be parsed and shown again in year-month-day form.
        other->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    }
    // Drags the right edge of a column's title by dx, as the operator does.
    void dragColumnEdge(int column, int dx)
    {
        QHeaderView* titles = grid()->horizontalHeader();
        // The last pixel inside the column, where the header grabs the boundary for resizing; for
        // Rfid, 112 wide after the zero-width id, this is x 111 when unscrolled.
        const int edge = titles->sectionViewportPosition(column) + titles->sectionSize(column) - 1;
        const int y = titles->height() / 2;
        QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        // Two moves, half then full, give the header a drag in progress before the release.
        QTest::mouseMove(titles->viewport(), QPoint(edge + dx / 2, y));
        QTest::mouseMove(titles->viewport(), QPoint(edge + dx, y));
        QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, QPoint(edge + dx, y));
    }

    test::TestDb db;
    store::Connection conn;
    test::ScriptedPrompts prompts;
    test::FormWindow w;
    ui::MainForm& f = w.form;
    std::unique_ptr<ui::ReportPage> page;
    // The report the page owns, read back to compare its row list with the page's.
    store::SalesReport& report() { return page->report(); }
};

TEST_F(ReportPageTest, DateFieldsShowTheirDateAsYearMonthDayOrNothing)
{
    ui::DateField* from = f.edtDateFrom;
    EXPECT_EQ(from->text(), "");
    EXPECT_EQ(from->fieldText(), "");
    EXPECT_TRUE(from->calendarPopup());

    from->setValue(QDate(2022, 11, 6)); // set by the program
    EXPECT_EQ(from->text(), "2022-11-06");

    // Emitting clicked directly takes the same path as a pick in the popup, without opening it.
    from->calendarWidget()->clicked(QDate(2022, 12, 25)); // picked from the calendar
    EXPECT_EQ(from->fieldText(), "2022-12-25");
    EXPECT_EQ(from->text(), "2022-12-25");

    struct Typed {
        const char* text;
        const char* shown;
    } typed[] = {
        {"2022/1/5", "2022-01-05"}, // recognised: shown again in the field's form
        {"2023-03-04", "2023-03-04"},
        {"hello", ""}, // not a date: empty, no message
        {"2022-02-30", ""},
        {"2021-07-08", "2021-07-08"},
        {"", ""}, // emptied
    };
    // Each case types into the From field and checks the shown text, the edit text and the value
    // together; "2022-02-30" has a valid form but no such day, so it clears like plain words.
    for (const Typed& t : typed) {
        type(from, QString::fromLatin1(t.text));
        EXPECT_EQ(from->text(), t.shown) << t.text;
        EXPECT_EQ(from->fieldText(), t.shown) << t.text;
        // A value is held exactly when the shown text is non-empty, so the cleared cases leave no
        // date.
        EXPECT_EQ(from->value().has_value(), *t.shown != 0) << t.text;
    }
    // Bad input clears silently: no error or notice was raised across all six cases.
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_TRUE(prompts.notices.isEmpty());
}

TEST_F(ReportPageTest, GridShowsTheColumnsOfTheLayout)
{
    EXPECT_EQ(grid()->model(), page->UniDataSource1);
    EXPECT_EQ(model()->rowCount(), 0);
    ASSERT_EQ(model()->columnCount(), 5);
    // Column 0 is the Id column with an empty title; it is hidden, so its width is not checked.
    const char* titles[] = {"", "RFID", "Name", "Amount", "Date"};
    const int widths[] = {0, 112, 350, 100, 200};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        if (c > 0) {
            EXPECT_EQ(grid()->columnWidth(c), widths[c]) << c;
        }
    }
    EXPECT_TRUE(grid()->isColumnHidden(SalesGridModel::Id));
    EXPECT_TRUE(grid()->horizontalHeader()->isVisible());
    EXPECT_TRUE(grid()->verticalHeader()->isVisible()); // the row indicator
    EXPECT_TRUE(grid()->showGrid());
    EXPECT_EQ(grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(grid()->isSortingEnabled());
    // Only Rfid's resize mode is checked; interactive resizing is what the column-edge drags below
    // rely on.
    EXPECT_EQ(grid()->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    EXPECT_TRUE(grid()->horizontalHeader()->sectionsClickable()); // highlights under the mouse
}

TEST_F(ReportPageTest, ReportListsTheDaysNewestFirstWithTheFirstRowCurrent)
{
    // The 15th and 16th hold four sales. Sale 5 at midnight on the 17th is left out, so the To
    // date covers its day up to 23:59:59 and no further.
    listDays(QDate(2022, 11, 15), QDate(2022, 11, 16));
    ASSERT_EQ(model()->rowCount(), 4);
    // Newest first: sale 3 at 23:59:59, then 2 and 1, then sale 4 from the 15th. Amounts take a
    // thousands comma and two decimals, and the missing amount stays empty.
    const QStringList expected[] = {
        {"3", "NOADDR", "Ida,  999", "20.00", "2022-11-16 23:59:59"},
        {"2", "WALKIN", "Walk-in", "-50.00", "2022-11-16 09:30:00"},
        {"1", "04A1", "Ana, Main St 111", "1,234.50", "2022-11-16 08:00:00"},
        {"4", "04A1", "Ana, Main St 111", "", "2022-11-15 10:00:00"},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(cell(r, c), expected[r][c]) << r << "," << c;
    const auto alignment = [&](int c) { return model()->index(0, c).data(Qt::TextAlignmentRole).toInt(); };
    EXPECT_TRUE(alignment(SalesGridModel::Amount) & Qt::AlignRight);
    EXPECT_TRUE(alignment(SalesGridModel::Name) & Qt::AlignLeft);
    EXPECT_FALSE(model()->flags(model()->index(0, 1)) & Qt::ItemIsEditable);

    EXPECT_EQ(page->currentRow(), 0);
    EXPECT_EQ(grid()->currentIndex().row(), 0);
    // The row indicator shows the arrow only in the current row's vertical header.
    EXPECT_EQ(model()->headerData(0, Qt::Vertical).toString(), utf8("▶"));
    EXPECT_EQ(model()->headerData(1, Qt::Vertical).toString(), "");
    EXPECT_TRUE(page->isOpen());
    // Compares addresses: the page hands out the report's own row list, not a copy.
    EXPECT_EQ(&page->rows(), &report().rows());
}

TEST_F(ReportPageTest, CurrentRowFollowsTheGridAndTheGridFollowsIt)
{
    listDays(QDate(2022, 11, 15), QDate(2022, 11, 16));
    // Clicks the centre of row 2's Name cell, so the grid's own selection drives the page's
    // current row.
    const QRect third = grid()->visualRect(model()->index(2, SalesGridModel::Name));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(page->currentRow(), 2);
    EXPECT_EQ(model()->headerData(2, Qt::Vertical).toString(), utf8("▶"));
    EXPECT_EQ(model()->headerData(0, Qt::Vertical).toString(), "");

    page->setCurrentRow(3); // as printing leaves it: the last row
    EXPECT_EQ(grid()->currentIndex().row(), 3);
    // Setting the row from code moves the grid's current index and row selection, replacing the
    // earlier selection of row 2.
    EXPECT_TRUE(grid()->selectionModel()->isRowSelected(3, {}));
    EXPECT_FALSE(grid()->selectionModel()->isRowSelected(2, {}));
}

TEST_F(ReportPageTest, StatusBarCountsAndTotalsTheListedSales)
{
    // The summary label sits in the status bar under the object name lblSalesSummary and is the
    // same widget the page holds.
    QLabel* summary = f.RzStatusBar1->findChild<QLabel*>("lblSalesSummary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary, page->lblSalesSummary);
    EXPECT_EQ(summary->text(), "");

    // Totals: 1234.50 - 50 + 20 = 1,204.50 for the 15th and 16th, and the same for the 16th alone,
    // because sale 4 on the 15th has no amount; the 18th has no sales and totals 0.00.
    struct Case {
        QDate from, to;
        const char* text;
    } cases[] = {
        {QDate(2022, 11, 15), QDate(2022, 11, 16), "4 sales from 2022-11-15 to 2022-11-16 · Total ₱1,204.50"},
        {QDate(2022, 11, 16), QDate(2022, 11, 16), "3 sales from 2022-11-16 to 2022-11-16 · Total ₱1,204.50"},
        {QDate(2022, 11, 17), QDate(2022, 11, 17), "1 sale from 2022-11-17 to 2022-11-17 · Total ₱70.00"},
        {QDate(2022, 11, 18), QDate(2022, 11, 18), "0 sales from 2022-11-18 to 2022-11-18 · Total ₱0.00"},
        // An empty field shows nothing; the summary names what was listed.
        {QDate(), QDate(2022, 11, 16), "4 sales from the first sale to 2022-11-16 · Total ₱1,204.50"},
        {QDate(2022, 11, 16), QDate(), "0 sales from 2022-11-16 to no date · Total ₱0.00"},
    };
    // Each case lists afresh, and the label stays visible even for zero sales.
    for (const Case& c : cases) {
        listDays(c.from, c.to);
        EXPECT_EQ(summary->text(), utf8(c.text));
        EXPECT_TRUE(summary->isVisible());
    }
    // Sale 1 becomes -1300, so the 16th totals -1300 - 50 + 20 = -1,330.00, shown with the minus
    // after the peso sign.
    db.changeSaleAmount(1, -1300);
    listDays(QDate(2022, 11, 16), QDate(2022, 11, 16));
    EXPECT_EQ(summary->text(), utf8("3 sales from 2022-11-16 to 2022-11-16 · Total ₱-1,330.00"));

    // The fields changed after "Report" leave the summary as it was listed.
    f.edtDateFrom->setValue(QDate(2022, 11, 1));
    EXPECT_EQ(summary->text(), utf8("3 sales from 2022-11-16 to 2022-11-16 · Total ₱-1,330.00"));
}

// A text that is no date empties its field without a message; the summary
// says the list starts at the first sale.
TEST_F(ReportPageTest, TypedTextThatIsNoDateListsFromTheFirstSaleAndSaysSo)
{
    listDays(QDate(2022, 11, 16), QDate(2022, 11, 16));
    QLineEdit* from = editor(f.edtDateFrom);
    // A real click into the edit, then Ctrl+A and typing, go through the field's own key handling;
    // month 13 makes the text no date.
    QTest::mouseClick(from, Qt::LeftButton, {}, QPoint(5, from->height() / 2));
    QTest::keyClick(f.edtDateFrom, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.edtDateFrom, "2022-13-01");
    // Pressing Report straight after typing still clears the bad text and lists from the first
    // sale: sales 1 to 4, but not sale 5 on the 17th.
    QTest::mouseClick(f.RzButton12, Qt::LeftButton);
    EXPECT_EQ(f.edtDateFrom->text(), "");
    EXPECT_EQ(model()->rowCount(), 4);
    EXPECT_EQ(page->lblSalesSummary->text(), utf8("4 sales from the first sale to 2022-11-16 · Total ₱1,204.50"));
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_TRUE(prompts.notices.isEmpty());
}

TEST_F(ReportPageTest, AFailedReportShowsTheErrorAndLeavesTitlesOnly)
{
    listDays(QDate(2022, 11, 15), QDate(2022, 11, 16));
    ASSERT_EQ(model()->rowCount(), 4);
    // Hiding the sales table makes the next listing fail inside SQLite.
    db.hideTable("sales");

    f.RzButton12->click();
    // The error prompt carries SQLite's message with a full stop added.
    EXPECT_EQ(prompts.errors, QStringList{"no such table: sales."});
    EXPECT_FALSE(page->isOpen());
    // After the failure the grid keeps its titles and header but no rows, the summary is blank, no
    // row is current, and the wait cursor is gone.
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(model()->headerData(1, Qt::Horizontal).toString(), "RFID");
    EXPECT_TRUE(grid()->horizontalHeader()->isVisible());
    EXPECT_EQ(page->lblSalesSummary->text(), "");
    EXPECT_EQ(page->currentRow(), -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReportPageTest, HiddenIdStaysHiddenWhenTheOperatorResizesColumns)
{
    listDays(QDate(2022, 11, 15), QDate(2022, 11, 16));
    // Rfid goes 112 + 40 = 152; Date goes 200 - 60 = 140.
    dragColumnEdge(SalesGridModel::Rfid, 40);
    EXPECT_EQ(grid()->columnWidth(SalesGridModel::Rfid), 152);
    dragColumnEdge(SalesGridModel::Date, -60);
    EXPECT_EQ(grid()->columnWidth(SalesGridModel::Date), 140);
    // The id column's edge sits at the very left of the titles.
    QHeaderView* titles = grid()->horizontalHeader();
    // Pressing at x 1 catches the edge of the zero-width Id column; dragging from there must not
    // widen it into view.
    QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, QPoint(1, titles->height() / 2));
    QTest::mouseMove(titles->viewport(), QPoint(60, titles->height() / 2));
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, QPoint(60, titles->height() / 2));
    EXPECT_TRUE(grid()->isColumnHidden(SalesGridModel::Id));

    // A new list keeps the operator's widths and the hidden id.
    listDays(QDate(2022, 11, 16), QDate(2022, 11, 17));
    EXPECT_TRUE(grid()->isColumnHidden(SalesGridModel::Id));
    EXPECT_EQ(grid()->columnWidth(SalesGridModel::Rfid), 152);
    EXPECT_EQ(grid()->columnWidth(SalesGridModel::Date), 140);
    EXPECT_EQ(grid()->columnWidth(SalesGridModel::Name), 350);
}

TEST_F(ReportPageTest, TheGridDeletesNoSale)
{
    listDays(QDate(2022, 11, 15), QDate(2022, 11, 16));
    grid()->setFocus();
    // Both Ctrl+Delete and Delete are tried; no confirmation is asked, the database still has five
    // sales, and the grid still shows four rows.
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(db.saleCount(), 5);
    EXPECT_EQ(model()->rowCount(), 4);
}

// The statement runs under the wait cursor: a view over the sales asks for
// the cursor while the program's query reads it.
void probeCursor(sqlite3_context* context, int, sqlite3_value**)
{
    // The vector is the user data given at registration. Each call records the override cursor's
    // shape, or -1 when none is set.
    auto* shapes = static_cast<std::vector<int>*>(sqlite3_user_data(context));
    const QCursor* cursor = QApplication::overrideCursor();
    shapes->push_back(cursor ? int(cursor->shape()) : -1);
    // Returning 1 keeps every row in the view, so the listing matches the plain table.
    sqlite3_result_int(context, 1);
}

TEST_F(ReportPageTest, TheQueryRunsUnderTheWaitCursor)
{
    // The view keeps the table's name and the four columns the query reads, so the page's query
    // runs unchanged but calls cursor_probe for each row it scans.
    db.exec("ALTER TABLE sales RENAME TO sales_data;"
            "CREATE VIEW sales AS SELECT id, rfid_no, fAmount, dDate FROM sales_data WHERE cursor_probe()");
    std::vector<int> shapes;
    // SQLite functions belong to one connection, so it is registered on the page's connection
    // handle, with shapes as its user data.
    ASSERT_EQ(sqlite3_create_function(conn.handle(), "cursor_probe", 0, SQLITE_UTF8, &shapes, probeCursor,
                                      nullptr, nullptr),
              SQLITE_OK);
    listDays(QDate(2022, 11, 16), QDate(2022, 11, 16));
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    EXPECT_EQ(model()->rowCount(), 3);
    // Shapes must not be empty, or the loop below would pass without the probe ever running.
    ASSERT_FALSE(shapes.empty());
    for (int shape : shapes)
        EXPECT_EQ(shape, int(Qt::WaitCursor));
    // The wait cursor is removed once the listing ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
