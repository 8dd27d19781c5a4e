// The report's date fields driven as the operator drives them, with key and
// mouse events on the field's editor, its parts and its calendar, in time
// zones on both sides of Greenwich and across a daylight-saving change.

#include "ui/DateField.h"

#include "common/TestZone.h"
#include "ui/FormWindow.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace kavlo;
using kavlo::ui::DateField;

namespace {

// The zone for the whole process, as the C library and Qt's local time read it.
void UseZone(const char* zone)
{
    ::setenv("TZ", zone, 1);
    ::tzset();
}

// Indexes the middle[] table in clickPart, so the order Year, Month, Day must match the order of
// the parts in "yyyy-mm-dd".
enum Part { Year, Month, Day };

// What the operator does to edtDateFrom; edtDateTo is the other control
// that takes the focus.
class Operator {
public:
    explicit Operator(ui::MainForm& form) : m_field(form.edtDateFrom), m_other(form.edtDateTo) {}

    // The line edit inside the DateField, found by type; clicks and drags aim at it, while key()
    // and type() send keys to the field itself.
    QLineEdit* editor() const { return m_field->findChild<QLineEdit*>(); }

    // A click into the editor on the middle of a part of "yyyy-mm-dd".
    void clickPart(Part part)
    {
        // Cursor positions that split each part: 2 between "20" and "26", 6 between the month's
        // characters 5 and 6, and 9 between the day's two digits.
        const int middle[] = {2, 6, 9};
        QLineEdit* e = editor();
        int x = 1;
        // Moves right one pixel at a time until the cursor position under x reaches the part's
        // middle; with no text, no x gets there and the click lands at width - 1.
        while (x < e->width() - 1 && e->cursorPositionAt(QPoint(x, e->height() / 2)) < middle[part])
            ++x;
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(x, e->height() / 2));
        EXPECT_TRUE(m_field->hasFocus());
    }
    // A press and a drag over characters from..to of the editor's text.
    void dragOver(int from, int to)
    {
        QLineEdit* e = editor();
        const int y = e->height() / 2;
        // All three events sit at the editor's vertical middle; for example, dragOver(5, 7) on
        // "2026-11-01" runs from before the month's "1" to after it.
        QTest::mousePress(e, Qt::LeftButton, {}, QPoint(xOf(from), y));
        // Built by hand so that the move carries the held left button, which makes the editor
        // treat it as a drag extending the selection.
        QMouseEvent move(QEvent::MouseMove, QPointF(xOf(to), y), e->mapToGlobal(QPointF(xOf(to), y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &move);
        QTest::mouseRelease(e, Qt::LeftButton, {}, QPoint(xOf(to), y));
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(m_field, key, modifiers); }
    void type(const char* text) { QTest::keyClicks(m_field, QString::fromLatin1(text)); }
    // The mouse goes to the other date field, as to the button "Report".
    void leave()
    {
        // Clicks 5 pixels into the other field's editor, which takes the focus off edtDateFrom and
        // so ends each edit the way the operator does.
        QLineEdit* other = m_other->findChild<QLineEdit*>();
        QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(5, other->height() / 2));
        EXPECT_TRUE(m_other->hasFocus());
    }
    // Opens the calendar with a click on the field's arrow; then keys go to
    // the calendar until it closes.
    void openCalendar()
    {
        // Clicks 6 pixels inside the right edge, where the field's arrow is drawn.
        QTest::mouseClick(m_field, Qt::LeftButton, {}, QPoint(m_field->width() - 6, m_field->height() / 2));
        QWidget* popup = m_field->calendarWidget()->window();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    }
    void calendarKey(Qt::Key key)
    {
        QCalendarWidget* calendar = m_field->calendarWidget();
        // While the popup is open, keys go to whatever widget inside it has focus; the calendar
        // itself is the target only when nothing has focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : calendar;
        QTest::keyClick(target, key);
        // Return and Escape are both expected to close the popup, so the next step waits until it
        // is hidden.
        if (key == Qt::Key_Return || key == Qt::Key_Escape)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !calendar->window()->isVisible(); }));
    }

    DateField* field() const { return m_field; }

private:
    // Uses the same pixel scan as clickPart, but for any cursor position, and returns width - 1
    // when the text never reaches that position.
    int xOf(int position) const
    {
        QLineEdit* e = editor();
        int x = 1;
        while (x < e->width() - 1 && e->cursorPositionAt(QPoint(x, e->height() / 2)) < position)
            ++x;
        return x;
    }

    DateField* m_field;
    DateField* m_other;
};

// One scripted sequence: the field is set to start, act drives it, and text is what both the shown
// text and the read text must be afterwards.
struct Case {
    const char* name;
    QDate start; // invalid: the field starts empty
    std::function<void(Operator&)> act;
    const char* text; // the field's text afterwards
};

// Built once on the first call and shared by every zone; each case runs on the window that the
// case before it left behind.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"ClicksIntoEveryPartKeepTheDate", QDate(2026, 11, 1),
         [](Operator& o) {
             // Three rounds of a click into each part, with Month clicked twice, each click
             // followed by leaving; no key is pressed, so the date must come out unchanged.
             for (int round = 0; round < 3; ++round)
                 for (Part part : {Year, Month, Day, Month}) {
                     o.clickPart(part);
                     o.leave();
                 }
         },
         "2026-11-01"},
        {"TabBetweenThePartsKeepsTheDate", QDate(2026, 11, 1),
         [](Operator& o) {
             for (int round = 0; round < 3; ++round) {
                 o.clickPart(Year);
                 o.key(Qt::Key_Tab);
                 o.key(Qt::Key_Tab);
                 o.key(Qt::Key_Backtab);
                 o.leave();
             }
         },
         "2026-11-01"},
        {"CalendarOpenedAndClosedKeepsTheDate", QDate(2026, 11, 30),
         [](Operator& o) {
             for (int round = 0; round < 2; ++round) {
                 o.openCalendar();
                 o.calendarKey(Qt::Key_Escape);
                 o.clickPart(Day);
                 o.leave();
             }
         },
         "2026-11-30"},
        {"DayPickedInTheCalendarStaysThroughClicks", QDate(2026, 11, 1),
         [](Operator& o) {
             o.openCalendar();
             // Right moves the calendar's selection one day on, from 1 to 2 November, and Return
             // picks it.
             o.calendarKey(Qt::Key_Right);
             o.calendarKey(Qt::Key_Return);
             o.clickPart(Day);
             o.key(Qt::Key_Tab);
             o.leave();
         },
         "2026-11-02"},
        {"SelectAllThenTyping", QDate(2026, 10, 26),
         [](Operator& o) {
             o.clickPart(Month);
             // Ctrl+A selects the whole text, so the typed date replaces it instead of being
             // inserted at the click.
             o.key(Qt::Key_A, Qt::ControlModifier);
             o.type("2026-11-01");
             o.leave();
         },
         "2026-11-01"},
        {"SelectAllDeleteThenTyping", QDate(2026, 10, 26),
         [](Operator& o) {
             o.clickPart(Day);
             o.key(Qt::Key_A, Qt::ControlModifier);
             o.key(Qt::Key_Delete);
             o.type("2026-11-01");
             o.clickPart(Month); // a click into the typed text moves the cursor only
             o.leave();
         },
         "2026-11-01"},
        {"SelectAllBackspaceThenTypingAnotherForm", QDate(2026, 10, 26),
         [](Operator& o) {
             o.clickPart(Year);
             o.key(Qt::Key_A, Qt::ControlModifier);
             o.key(Qt::Key_Backspace);
             o.type("2026/3/9");
             o.key(Qt::Key_Return);
             o.leave();
         },
         "2026-03-09"},
        {"TypingOverAMonthSelectedWithTheMouse", QDate(2026, 11, 1),
         [](Operator& o) {
             o.clickPart(Year);
             // Selects the month "11"; typing "03" over it gives "2026-03-01".
             o.dragOver(5, 7);
             o.type("03");
             o.leave();
         },
         "2026-03-01"},
        {"BackspaceAndTypingInsideTheText", QDate(2026, 11, 1),
         [](Operator& o) {
             o.clickPart(Year);
             // End and then two Backspaces delete the day "01", which leaves "2026-11-"; typing
             // "15" completes "2026-11-15".
             o.key(Qt::Key_End);
             o.key(Qt::Key_Backspace);
             o.key(Qt::Key_Backspace);
             o.type("15");
             o.key(Qt::Key_Tab); // Tab reads the text, then moves on
             o.leave();
         },
         "2026-11-15"},
        {"TypedIntoAnEmptyField", QDate(),
         [](Operator& o) {
             o.clickPart(Year);
             o.type("2026-11-01");
             o.leave();
         },
         "2026-11-01"},
        {"TextThatIsNoDateEmptiesTheField", QDate(2026, 11, 1),
         [](Operator& o) {
             o.clickPart(Year);
             o.key(Qt::Key_A, Qt::ControlModifier);
             // The typed date lacks its day, so after leaving, the field is expected to show
             // nothing and hold no value.
             o.type("2026-11-");
             o.leave();
         },
         ""},
        // The last Sunday of March: 02:00 becomes 03:00 in Europe/Berlin.
        {"StepsAcrossTheSpringChange", QDate(2026, 3, 28),
         [](Operator& o) {
             // Up on the day steps from 28 to 29 March, the day of the change; later, Up and then
             // Down return to the 29th before Tab.
             o.clickPart(Day);
             o.key(Qt::Key_Up);
             o.leave();
             o.clickPart(Day);
             o.key(Qt::Key_Up);
             o.key(Qt::Key_Down);
             o.key(Qt::Key_Tab);
             o.leave();
         },
         "2026-03-29"},
        {"TypedDayOfTheSpringChangeStays", QDate(2026, 3, 1),
         [](Operator& o) {
             o.clickPart(Day);
             o.key(Qt::Key_A, Qt::ControlModifier);
             o.type("2026-03-29");
             o.leave();
             for (Part part : {Day, Month, Year}) {
                 o.clickPart(part);
                 o.key(Qt::Key_Tab);
                 o.leave();
             }
             o.openCalendar();
             o.calendarKey(Qt::Key_Return);
         },
         "2026-03-29"},
        {"AutumnChangeToo", QDate(2026, 10, 25),
         [](Operator& o) {
             // 25 October 2026 is the last Sunday of October, when Europe/Berlin turns back from
             // 03:00 to 02:00; Down and then Up must land on the 25th again.
             o.clickPart(Day);
             o.key(Qt::Key_Down);
             o.key(Qt::Key_Up);
             o.leave();
             o.clickPart(Month);
             o.leave();
         },
         "2026-10-25"},
    };
    return cases;
}

class DateFieldInZone : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        UseZone(GetParam());
        ASSERT_TRUE(w.show());
    }
    // UseZone changes TZ for the whole process, so TearDown calls test::UseTestTimeZone before the
    // next test runs.
    void TearDown() override { test::UseTestTimeZone(); }

    test::FormWindow w;
};

TEST_P(DateFieldInZone, KeepsTheDateTypedOrPicked)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Operator o(w.form);
        o.field()->setValue(c.start.isValid() ? std::optional<QDate>(c.start) : std::nullopt);
        // Taking the focus away before act means each case begins with edtDateFrom unfocused,
        // whatever the previous case left.
        o.leave();
        c.act(o);
        EXPECT_EQ(o.field()->text(), QString::fromLatin1(c.text)) << c.name;
        EXPECT_EQ(o.field()->fieldText(), QString::fromLatin1(c.text)) << c.name;
        // An empty expected text means no value; otherwise value() must equal the text read as an
        // ISO date, so "2026-11-15" must read as 15 November 2026.
        if (*c.text)
            EXPECT_EQ(o.field()->value(), QDate::fromString(QString::fromLatin1(c.text), Qt::ISODate)) << c.name;
        else
            EXPECT_FALSE(o.field()->value().has_value()) << c.name;
    }
}

// Zones 8 and 14 hours ahead of UTC, one 8 hours behind it (7 in summer), UTC itself, and Berlin
// with its daylight-saving changes.
INSTANTIATE_TEST_SUITE_P(Zones, DateFieldInZone,
                         testing::Values("Asia/Manila", "Pacific/Kiritimati", "America/Los_Angeles", "UTC",
                                         "Europe/Berlin"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Test names may not contain '/', so "Asia/Manila" becomes
                             // "Asia_Manila".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '/')
                                     c = '_';
                             return name;
                         });

} // namespace
