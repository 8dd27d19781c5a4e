// What the layout itself does with keys and clicks: the tab order, Enter in
// the holder's boxes, and the menu and side bar running the two actions.

#include "FormWindow.h"

#include "ui/GroupBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

using kavlo::test::FormWindow;

namespace {

class MainFormInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.hidePageTabs();
        ASSERT_TRUE(w.show());
    }

    // The widget that Tab moves the focus to, as Qt chooses it.
    static QWidget* nextTabStop(QWidget* from)
    {
        for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                return w;
        return from;
    }

    static bool hasFocus(const QWidget* w)
    {
        const QWidget* focused = QApplication::focusWidget();
        return focused && (focused == w || w->isAncestorOf(focused));
    }

    FormWindow w;
    kavlo::ui::MainForm& f = w.form;
};

// On the Card Info page the test presses Tab; on the Report page it follows
// the focus chain, since Tab in a date field first steps through its year,
// month and day.
TEST_F(MainFormInputTest, TabVisitsEachPagesControlsInTheDesignOrder)
{
    f.btnSave->setEnabled(true); // a disabled button is passed over
    const struct {
        QWidget* page;
        bool pressTab;
        std::vector<QWidget*> order;
    } chains[] = {
        {f.tsCardInfo, true,
         {f.edtAddress, f.edtName, f.edtPhone, f.edtInput, f.digitButtons[1], f.digitButtons[2], f.digitButtons[3],
          f.digitButtons[4], f.digitButtons[5], f.digitButtons[6], f.digitButtons[7], f.digitButtons[8],
          f.digitButtons[9], f.RzButton10, f.digitButtons[0], f.btnCA, f.btnSave, f.btnReset, f.ComComboBox,
          f.btnConnect, f.RzBitBtn1}},
        {f.tsReport, false, {f.RzDBGrid1, f.edtDateTo, f.RzButton12, f.edtDateFrom, f.RzButton13}},
    };
    for (const auto& chain : chains) {
        f.PageControl->setCurrentWidget(chain.page);
        chain.order.front()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(hasFocus(chain.order.front())) << chain.order.front()->objectName().toStdString();
        for (std::size_t i = 1; i < chain.order.size(); ++i) {
            QWidget* next = nullptr;
            if (chain.pressTab) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                next = QApplication::focusWidget();
            } else {
                next = nextTabStop(chain.order[i - 1]);
            }
            EXPECT_TRUE(next == chain.order[i] || chain.order[i]->isAncestorOf(next))
                << "after " << chain.order[i - 1]->objectName().toStdString() << " expected "
                << chain.order[i]->objectName().toStdString() << ", got " << next->objectName().toStdString();
        }
    }
}

// edtNameKeyPress: the carriage return is dropped in name and phone; the
// address takes it as a new line. Other keys pass.
TEST_F(MainFormInputTest, EnterBreaksALineOnlyInTheAddress)
{
    const struct {
        QPlainTextEdit* box;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } cases[] = {
        {f.edtName, Qt::Key_Return, Qt::NoModifier, "abc"},
        {f.edtName, Qt::Key_Enter, Qt::KeypadModifier, "abc"},
        {f.edtName, Qt::Key_Return, Qt::ShiftModifier, "abc"},
        {f.edtPhone, Qt::Key_Return, Qt::NoModifier, "abc"},
        {f.edtPhone, Qt::Key_Enter, Qt::KeypadModifier, "abc"},
        {f.edtName, Qt::Key_Space, Qt::NoModifier, "ab c"},
        {f.edtAddress, Qt::Key_Return, Qt::NoModifier, "ab\nc"},
        {f.edtAddress, Qt::Key_Enter, Qt::KeypadModifier, "ab\nc"},
    };
    for (const auto& c : cases) {
        c.box->clear();
        c.box->setFocus();
        QTest::keyClicks(c.box, "ab");
        QTest::keyClick(c.box, c.key, c.modifiers);
        QTest::keyClicks(c.box, "c");
        EXPECT_EQ(c.box->toPlainText(), c.text) << c.box->objectName().toStdString() << " key " << c.key;
    }
}

TEST_F(MainFormInputTest, PastedLineBreaksStayInNameAndPhone)
{
    const QString pasted = QStringLiteral("12 Main St\nUnit 4");
    for (QPlainTextEdit* box : {f.edtName, f.edtPhone}) {
        QApplication::clipboard()->setText(pasted);
        box->clear();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->toPlainText(), pasted) << box->objectName().toStdString();
    }
}

TEST_F(MainFormInputTest, NothingButTheProgramWritesTheAmountBox)
{
    QLineEdit* box = f.edtInput;
    box->setText(QString::fromUtf8("₱0.00"));
    const QString shown = box->text();

    // A right-click opens no menu. Qt turns a click into a menu request
    // only when it comes through the window.
    QTest::mouseClick(box->window()->windowHandle(), Qt::RightButton, {},
                      box->mapTo(box->window(), box->rect().center()));
    QApplication::processEvents(); // delivers the menu request, if any
    QWidget* menu = QApplication::activePopupWidget();
    EXPECT_EQ(menu, nullptr);
    if (menu)
        menu->close();

    // Typing, pasting by keys or the middle button, and dropping change
    // nothing. (QLineEdit::paste() called by code would still paste; only
    // the context menu called it, and there is none.)
    QApplication::clipboard()->setText(QStringLiteral("Maria"));
    box->setFocus();
    QTest::keyClicks(box, "12");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::mouseClick(box, Qt::MiddleButton, {}, box->rect().center());
    QMimeData dropped;
    dropped.setText(QStringLiteral("Maria"));
    QDragEnterEvent enter(box->rect().center(), Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QApplication::sendEvent(box, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(box->rect().center(), Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QApplication::sendEvent(box, &drop);
    EXPECT_EQ(box->text(), shown);

    // It still looks like an ordinary, writable box.
    box->clearFocus();
    const QImage look = box->grab().toImage();
    box->setReadOnly(false);
    EXPECT_EQ(look, box->grab().toImage());
}

TEST_F(MainFormInputTest, MenuAndSideBarRunTheTwoActions)
{
    ASSERT_NE(f.File1, nullptr);
    EXPECT_EQ(f.File1->title(), "File");
    QStringList captions;
    for (const QAction* item : f.File1->actions()) {
        captions << item->text();
        EXPECT_TRUE(item->icon().isNull()) << item->text().toStdString(); // the menu shows no pictures
    }
    EXPECT_EQ(captions, (QStringList{"Reports", "Card Info", "Close"}));

    QSignalSpy cardInfo(f.actCardInfo, &QAction::triggered);
    QSignalSpy reports(f.actReports, &QAction::triggered);
    const auto& items = f.RzGroupBar1->items();
    ASSERT_EQ(items.size(), 2);
    const struct {
        std::function<void()> run;
        int cardInfo;
        int reports;
    } steps[] = {
        {[&] { f.Reports1->trigger(); }, 0, 1},
        {[&] { f.CardInfo1->trigger(); }, 1, 1},
        {[&] { QTest::mouseClick(items[1], Qt::LeftButton); }, 1, 2},
        {[&] { QTest::mouseClick(items[0], Qt::LeftButton); }, 2, 2},
    };
    for (const auto& step : steps) {
        step.run();
        EXPECT_EQ(cardInfo.count(), step.cardInfo);
        EXPECT_EQ(reports.count(), step.reports);
    }
    for (const QAction* action : {f.actCardInfo, f.actReports}) {
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }

    f.Close1->trigger();
    EXPECT_FALSE(w.window.isVisible());
}

} // namespace
