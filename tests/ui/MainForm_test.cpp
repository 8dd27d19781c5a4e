// The window's controls as the layout places them: names, parents,
// geometry, texts and layout state, and how the regions share the window.

#include "FormWindow.h"

#include "ui/FlatButton.h"
#include "ui/Fonts.h"
#include "ui/GroupBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using kavlo::test::FormWindow;

namespace {

// Returns the text a control shows for the five widget kinds checked here, and the current item's
// text for a combo box. Any other widget gives nullopt, so a table entry expecting "" fails on a
// widget without a text instead of passing as empty. A QDateEdit is none of these kinds, which is
// why the date fields' entries carry nullptr.
std::optional<QString> textOf(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return std::nullopt;
}

// One expected control: its object name, its parent's object name and its geometry within that
// parent. The text is compared only when it is not nullptr, and the Tag property only when tag is
// 0 or more. The keypad's non-digit buttons carry 0, so their Tag is still checked.
struct Control {
    const char* name;
    const char* parent;
    QRect geometry;
    const char* text; // nullptr: not a control with a text
    bool enabled = true;
    int tag = -1;     // the "Tag" property of the keypad's buttons; -1: none
};

// The layout's controls whose places do not depend on the window's size.
const Control Controls[] = {
    {"Image1", "RzPanel2", {307, 25, 356, 71}, nullptr},
    {"RzPanel5", "RzPanel4", {3, 3, 773, 41}, nullptr},
    {"Label8", "RzPanel5", {16, 11, 75, 19}, "Select port"},
    {"RzBitBtn1", "RzPanel5", {110, 6, 39, 29}, ""},
    {"ComComboBox", "RzPanel5", {148, 7, 145, 27}, ""},
    {"btnConnect", "RzPanel5", {299, 6, 89, 29}, "Connect"},
    {"RzPanel1", "RzPanel4", {3, 47, 546, 327}, nullptr},
    {"label1", "RzPanel1", {16, 13, 67, 19}, "Card Info"},
    {"Label2", "RzPanel1", {236, 13, 81, 19}, "Card ID    :"},
    {"lblID", "RzPanel1", {320, 13, 129, 19}, "lblID"},
    {"Label3", "RzPanel1", {233, 37, 84, 19}, "Card Type :"},
    {"lblType", "RzPanel1", {320, 38, 129, 19}, "lblType"},
    {"Bevel1", "RzPanel1", {0, 67, 552, 2}, nullptr},
    {"Label5", "RzPanel1", {45, 93, 41, 19}, "Name"},
    {"edtName", "RzPanel1", {108, 90, 341, 25}, ""},
    {"Label6", "RzPanel1", {45, 126, 44, 19}, "Phone"},
    {"edtPhone", "RzPanel1", {108, 123, 341, 26}, ""},
    {"Label7", "RzPanel1", {45, 160, 57, 19}, "Address"},
    {"edtAddress", "RzPanel1", {108, 157, 341, 80}, ""},
    {"Bevel2", "RzPanel1", {0, 261, 552, 2}, nullptr},
    {"Label4", "RzPanel1", {108, 286, 59, 19}, "Balance:"},
    {"lblLoad", "RzPanel1", {175, 278, 274, 33}, "lblLoad"},
    {"pnlKeypad", "RzPanel4", {552, 47, 224, 327}, nullptr},
    {"edtInput", "pnlKeypad", {9, 13, 207, 48}, "0000"},
    {"RzButton1", "pnlKeypad", {8, 80, 65, 36}, "1", true, 1},
    {"RzButton2", "pnlKeypad", {79, 80, 65, 36}, "2", true, 2},
    {"RzButton3", "pnlKeypad", {150, 80, 65, 36}, "3", true, 3},
    {"RzButton4", "pnlKeypad", {8, 122, 65, 36}, "4", true, 4},
    {"RzButton5", "pnlKeypad", {79, 122, 65, 36}, "5", true, 5},
    {"RzButton6", "pnlKeypad", {150, 122, 65, 36}, "6", true, 6},
    {"RzButton7", "pnlKeypad", {8, 164, 65, 36}, "7", true, 7},
    {"RzButton8", "pnlKeypad", {79, 164, 65, 36}, "8", true, 8},
    {"RzButton9", "pnlKeypad", {150, 164, 65, 36}, "9", true, 9},
    {"RzButton10", "pnlKeypad", {8, 206, 65, 36}, "-", true, 0},
    {"RzButton0", "pnlKeypad", {79, 206, 65, 36}, "0", true, 0},
    {"btnCA", "pnlKeypad", {150, 206, 65, 36}, "CA", true, 0},
    {"btnReset", "pnlKeypad", {9, 248, 64, 65}, "RESET", true, 0},
    {"btnSave", "pnlKeypad", {79, 248, 136, 65}, "LOAD", false, 0},
    {"Label9", "RzPanel6", {311, 11, 74, 19}, "Date From"},
    {"edtDateFrom", "RzPanel6", {392, 7, 121, 27}, nullptr},
    {"Label10", "RzPanel6", {519, 11, 19, 19}, "To"},
    {"edtDateTo", "RzPanel6", {545, 7, 121, 27}, nullptr},
    {"RzButton12", "RzPanel6", {672, 7, 75, 28}, "Report"},
    {"RzButton13", "RzPanel6", {753, 7, 56, 28}, "Print"},
};

// Each test gets a fresh FormWindow. f is declared after w so that it binds to w.form only once w
// is built, and it must stay below w if the members are reordered.
class MainFormTest : public ::testing::Test {
protected:
    FormWindow w;
    kavlo::ui::MainForm& f = w.form;

    // Where a widget lies in another one (its ancestor).
    static QRect rectIn(const QWidget* w, const QWidget* ancestor)
    {
        // Pairs the ancestor-relative position of the widget's top-left corner with the widget's
        // own size. mapTo walks the parent chain, so the second argument must be one of w's
        // ancestors.
        return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
    }
};

TEST_F(MainFormTest, ControlsSitWhereTheDesignPutsThemInTheirDesignState)
{
    // ASSERT ends the whole test at the first control that is absent or has no parent, since the
    // later checks read through the pointer. The remaining checks are EXPECTs, so one wrong value
    // does not hide the others. findChild searches the window recursively and takes the first
    // object with the name.
    for (const Control& c : Controls) {
        const auto* widget = w.window.findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        ASSERT_NE(widget->parentWidget(), nullptr) << c.name;
        EXPECT_EQ(widget->parentWidget()->objectName(), c.parent) << c.name;
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        if (c.text) {
            // An optional<QString> equals a QString only when it holds that text, so a nullopt
            // from textOf fails here.
            EXPECT_EQ(textOf(widget), QString(c.text)) << c.name;
        }
        // Every entry is checked for this, so a disabled control such as btnSave must say false in
        // the table.
        EXPECT_EQ(widget->isEnabled(), c.enabled) << c.name;
        if (c.tag >= 0) {
            EXPECT_EQ(widget->property("Tag"), QVariant(c.tag)) << c.name;
        }
    }
}

TEST_F(MainFormTest, EveryMemberPointsAtTheControlOfItsName)
{
    // Each pointer is paired with the object name it must carry. Some members, such as
    // actCardInfo, are actions rather than widgets, hence the QObject base.
    const std::pair<const QObject*, const char*> members[] = {
        {f.File1, "File1"}, {f.Reports1, "Reports1"}, {f.CardInfo1, "CardInfo1"}, {f.Close1, "Close1"},
        {f.actCardInfo, "actCardInfo"}, {f.actReports, "actReports"}, {f.RzPanel2, "RzPanel2"},
        {f.Image1, "Image1"}, {f.RzStatusBar1, "RzStatusBar1"}, {f.RzPanel3, "RzPanel3"},
        {f.RzGroupBar1, "RzGroupBar1"}, {f.PageControl, "PageControl"}, {f.tsCardInfo, "tsCardInfo"},
        {f.tsReport, "tsReport"}, {f.RzPanel4, "RzPanel4"}, {f.RzPanel5, "RzPanel5"}, {f.Label8, "Label8"},
        {f.RzBitBtn1, "RzBitBtn1"}, {f.ComComboBox, "ComComboBox"}, {f.btnConnect, "btnConnect"},
        {f.RzPanel1, "RzPanel1"}, {f.label1, "label1"}, {f.Label2, "Label2"}, {f.lblID, "lblID"},
        {f.Label3, "Label3"}, {f.lblType, "lblType"}, {f.Bevel1, "Bevel1"}, {f.Label5, "Label5"},
        {f.edtName, "edtName"}, {f.Label6, "Label6"}, {f.edtPhone, "edtPhone"}, {f.Label7, "Label7"},
        {f.edtAddress, "edtAddress"}, {f.Bevel2, "Bevel2"}, {f.Label4, "Label4"}, {f.lblLoad, "lblLoad"},
        {f.pnlKeypad, "pnlKeypad"}, {f.edtInput, "edtInput"}, {f.RzButton10, "RzButton10"}, {f.btnCA, "btnCA"},
        {f.btnReset, "btnReset"}, {f.btnSave, "btnSave"}, {f.RzPanel6, "RzPanel6"}, {f.Label9, "Label9"},
        {f.edtDateFrom, "edtDateFrom"}, {f.Label10, "Label10"}, {f.edtDateTo, "edtDateTo"},
        {f.RzButton12, "RzButton12"}, {f.RzButton13, "RzButton13"}, {f.RzToolbar1, "RzToolbar1"},
        {f.RzDBGrid1, "RzDBGrid1"},
    };
    for (const auto& [member, name] : members) {
        ASSERT_NE(member, nullptr) << name;
        EXPECT_EQ(member->objectName(), name);
    }
    // digitButtons is indexed by digit, so index 0 must be RzButton0 and index 9 RzButton9.
    // RzButton10, the "-" key, is not among them.
    for (int digit = 0; digit <= 9; ++digit) {
        ASSERT_NE(f.digitButtons[std::size_t(digit)], nullptr) << digit;
        EXPECT_EQ(f.digitButtons[std::size_t(digit)]->objectName(), QString("RzButton%1").arg(digit));
    }
}

TEST_F(MainFormTest, FontsColoursAndLooks)
{
    EXPECT_EQ(w.window.windowTitle(), "Kavlo");
    // WindowFontPixels is the size for ordinary controls. The balance label at 21 px and the
    // keypad's entry field at 33 px are the two larger sizes checked.
    const struct {
        const QWidget* widget;
        int pixels;
    } fonts[] = {
        {f.label1, kavlo::ui::WindowFontPixels}, {f.edtName, kavlo::ui::WindowFontPixels},
        {f.digitButtons[5], kavlo::ui::WindowFontPixels}, {f.RzDBGrid1, kavlo::ui::WindowFontPixels},
        {f.lblLoad, 21}, {f.edtInput, 33},
    };
    for (const auto& font : fonts) {
        EXPECT_EQ(font.widget->font().family(), "Tahoma") << font.widget->objectName().toStdString();
        EXPECT_EQ(font.widget->font().pixelSize(), font.pixels) << font.widget->objectName().toStdString();
    }
    // The group bar's captions are checked through captionFont, not through font().
    EXPECT_EQ(f.RzGroupBar1->captionFont().pixelSize(), 13);

    // The three labels that show card data get a filled grey background. Their minimum size equals
    // their maximum, so the layout can neither grow nor shrink them, whatever text they hold.
    for (const QLabel* data : {f.lblID, f.lblType, f.lblLoad}) {
        EXPECT_TRUE(data->autoFillBackground()) << data->objectName().toStdString();
        EXPECT_EQ(data->palette().color(QPalette::Window), QColor(230, 230, 230));
        EXPECT_EQ(data->minimumSize(), data->maximumSize()) << data->objectName().toStdString();
    }
    EXPECT_EQ(f.lblLoad->alignment(), Qt::AlignCenter);
    // Masking with AlignHorizontal_Mask drops the vertical flags, so any vertical alignment passes
    // as long as the text is right-aligned.
    EXPECT_EQ(f.edtInput->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Without autoFillBackground the palette's Window colour is not painted, so the three panels
    // are checked for both.
    for (const QWidget* white : {static_cast<QWidget*>(f.RzPanel2), static_cast<QWidget*>(f.RzPanel3),
                                 static_cast<QWidget*>(f.RzPanel4)}) {
        EXPECT_TRUE(white->autoFillBackground());
        EXPECT_EQ(white->palette().color(QPalette::Window), QColor(Qt::white));
    }

    // Plain system buttons for RESET and Connect, flat ones for the rest.
    for (const QPushButton* plain : {f.btnReset, f.btnConnect})
        EXPECT_EQ(qobject_cast<const kavlo::ui::FlatButton*>(plain), nullptr) << plain->objectName().toStdString();
    // qobject_cast succeeds only for a FlatButton or a subclass, so each of these must be created
    // as that type. digitButtons[0] stands in the list for the keypad's digits.
    for (const QPushButton* flat : {f.RzBitBtn1, f.digitButtons[0], f.RzButton10, f.btnCA, f.btnSave,
                                    f.RzButton12, f.RzButton13})
        EXPECT_NE(qobject_cast<const kavlo::ui::FlatButton*>(flat), nullptr) << flat->objectName().toStdString();
    for (const QPlainTextEdit* box : {f.edtName, f.edtPhone})
        EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MainFormTest, PickersStartEmpty)
{
    EXPECT_FALSE(f.ComComboBox->isEditable());
    EXPECT_EQ(f.ComComboBox->currentIndex(), -1);
    // A date edit sitting on its minimum date must show blank text, so the minimum stands for "no
    // date chosen". The text is trimmed first, so whitespace alone also counts as blank.
    for (const QDateEdit* d : {f.edtDateFrom, f.edtDateTo}) {
        EXPECT_EQ(d->displayFormat(), "yyyy-MM-dd");
        EXPECT_TRUE(d->calendarPopup());
        EXPECT_EQ(d->date(), d->minimumDate());
        EXPECT_TRUE(d->text().trimmed().isEmpty()) << d->text().toStdString();
    }
    // A date once set shows in the pattern.
    f.edtDateTo->setDate(QDate(2022, 11, 16));
    EXPECT_EQ(f.edtDateTo->text(), "2022-11-16");
}

TEST_F(MainFormTest, RegionsShareTheClientAreaBelowTheMenu)
{
    // Layout geometry is read only after the window has been shown, hence the ASSERT before any
    // measurement.
    ASSERT_TRUE(w.show());
    const QWidget* client = w.window.centralWidget();
    // The window is 971 wide, and the area below its menu bar is 556 high. That area holds the
    // central widget plus the status bar: 121 for RzPanel2, plus 416 for the row beneath it, plus
    // 19 for the status bar gives 556.
    EXPECT_EQ(w.window.width(), 971);
    EXPECT_EQ(w.window.height() - w.window.menuBar()->height(), 556);
    EXPECT_EQ(client->y(), w.window.menuBar()->height());
    EXPECT_EQ(client->height() + f.RzStatusBar1->height(), 556);

    // The regions tile the client area. RzPanel2 spans the top 121 rows, RzPanel3 takes the left
    // 145 columns below it, and PageControl takes the remaining 971 - 145 = 826 columns.
    EXPECT_EQ(rectIn(f.RzPanel2, client), QRect(0, 0, 971, 121));
    EXPECT_EQ(rectIn(f.RzPanel3, client), QRect(0, 121, 145, 416));
    EXPECT_EQ(rectIn(f.PageControl, client), QRect(145, 121, 826, 416));
    EXPECT_EQ(f.RzGroupBar1->geometry(), f.RzPanel3->rect());
    // The status bar sits on the window's last 19 rows, outside the central widget.
    EXPECT_EQ(f.RzStatusBar1->geometry(), QRect(0, w.window.height() - 19, 971, 19));
    // An empty status bar: no text, no panes, no size grip.
    const auto* status = qobject_cast<const QStatusBar*>(f.RzStatusBar1);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->currentMessage().isEmpty());
    // findChildren is recursive, so any visible child at all, such as a pane or the size grip,
    // fails the check and reports its class.
    for (const QWidget* child : status->findChildren<QWidget*>())
        EXPECT_FALSE(child->isVisible()) << child->metaObject()->className();
}

TEST_F(MainFormTest, PagesShowTheirTabsAtDesignWithCardInfoActive)
{
    // The ASSERT keeps the index calls below from running against a tab widget with fewer pages.
    ASSERT_EQ(f.PageControl->count(), 2);
    EXPECT_EQ(f.PageControl->widget(0), f.tsCardInfo);
    EXPECT_EQ(f.PageControl->widget(1), f.tsReport);
    EXPECT_EQ(f.PageControl->tabText(0), "Card Info");
    EXPECT_EQ(f.PageControl->tabText(1), "Report");
    EXPECT_TRUE(f.PageControl->isTabVisible(0));
    EXPECT_TRUE(f.PageControl->isTabVisible(1));
    EXPECT_EQ(f.PageControl->currentWidget(), f.tsCardInfo);
}

// Start-up hides the tabs; then no tab strip may take space, whichever way
// the tabs were hidden and whenever.
TEST_F(MainFormTest, HiddenTabsLeaveThePagesTheWholeControl)
{
    // Three routes to the hidden-tab state. afterShow says whether hide runs before the window is
    // first shown or after it.
    const struct {
        const char* how;
        bool afterShow;
        std::function<void(kavlo::ui::MainForm&)> hide;
    } cases[] = {
        {"each tab through the tab widget, then Card Info shown", false,
         [](kavlo::ui::MainForm& f) {
             // The manual route hides each tab through the tab widget itself, then makes Card Info
             // current, so every case is expected to end on Card Info.
             for (int i = 0; i < f.PageControl->count(); ++i)
                 f.PageControl->setTabVisible(i, false);
             f.PageControl->setCurrentWidget(f.tsCardInfo);
         }},
        {"hidePageTabs before the window shows", false, [](kavlo::ui::MainForm& f) { f.hidePageTabs(); }},
        {"hidePageTabs while the window shows", true, [](kavlo::ui::MainForm& f) { f.hidePageTabs(); }},
    };
    for (const auto& c : cases) {
        // Each case builds its own window instead of using the fixture's, so hidden tabs from one
        // case cannot carry into the next.
        FormWindow window;
        kavlo::ui::MainForm& form = window.form;
        if (!c.afterShow)
            c.hide(form);
        ASSERT_TRUE(window.show()) << c.how;
        if (c.afterShow)
            c.hide(form);
        // Lets pending layout and show events run before any geometry is read.
        QCoreApplication::processEvents();

        EXPECT_FALSE(form.PageControl->isTabVisible(0)) << c.how;
        EXPECT_FALSE(form.PageControl->isTabVisible(1)) << c.how;
        EXPECT_EQ(form.PageControl->currentWidget(), form.tsCardInfo) << c.how;
        // Both pages become current in turn, Report first, and each must cover PageControl's whole
        // rect. A tab strip still taking space would push the page down and make it shorter.
        for (QWidget* page : {form.tsReport, form.tsCardInfo}) {
            form.PageControl->setCurrentWidget(page);
            QCoreApplication::processEvents();
            EXPECT_TRUE(page->isVisible()) << c.how;
            EXPECT_EQ(rectIn(page, form.PageControl), form.PageControl->rect())
                << c.how << " " << page->objectName().toStdString();
        }
    }
}

// The card block keeps its size in the middle of the page, the logo its
// place, the bars their thickness, whatever the window's size.
TEST_F(MainFormTest, ResizingKeepsTheBlocksInPlace)
{
    // The tabs are hidden first, so the Card Info page fills PageControl and its size is the space
    // the block is centred in.
    f.hidePageTabs();
    ASSERT_TRUE(w.show());
    const QSize sizes[] = {w.window.size(), {1300, 800}, {1000, 600}, {800, 500}};
    for (const QSize& size : sizes) {
        w.window.resize(size);
        QCoreApplication::processEvents();
        const QSize page = f.tsCardInfo->size();
        // Builds a failure message naming the size under test. It is a lambda so that each EXPECT
        // gets a fresh Message.
        const auto at = [&] { return ::testing::Message() << size.width() << "x" << size.height(); };

        EXPECT_EQ(f.RzPanel4->size(), QSize(779, 377)) << at();
        // The block keeps its 779 by 377 size and is centred using integer division. For example,
        // a page 826 by 416 puts it at (23, 19), and a page narrower than 779 gives a negative x,
        // such as (655 - 779) / 2 = -62.
        EXPECT_EQ(f.RzPanel4->pos(), QPoint((page.width() - 779) / 2, (page.height() - 377) / 2)) << at();
        // Image1's position is relative to its parent RzPanel2, so the logo keeps its place
        // however wide that panel becomes.
        EXPECT_EQ(f.Image1->pos(), QPoint(307, 25)) << at();
        EXPECT_EQ(f.RzPanel2->size(), QSize(w.window.width(), 121)) << at();
        EXPECT_EQ(f.RzPanel3->width(), 145) << at();
        EXPECT_EQ(f.RzStatusBar1->height(), 19) << at();
        // QRect::bottom() is y + height - 1, so this puts the status bar's last row on the
        // window's last row.
        EXPECT_EQ(f.RzStatusBar1->geometry().bottom(), w.window.height() - 1) << at();
    }
    EXPECT_EQ(w.window.size(), QSize(800, 500)); // the window may be smaller than the card block
}

TEST_F(MainFormTest, ReportPageDocksItsBarsAndGivesTheRestToTheGrid)
{
    f.hidePageTabs();
    f.PageControl->setCurrentWidget(f.tsReport);
    ASSERT_TRUE(w.show());
    for (const QSize& size : {w.window.size(), QSize(1300, 800)}) {
        w.window.resize(size);
        QCoreApplication::processEvents();
        const QSize page = f.tsReport->size();
        // The two bars are stacked at the top with fixed heights of 41 and 29. The grid therefore
        // starts at 41 + 29 = 70 and takes the full width and all the remaining height at every
        // size.
        EXPECT_EQ(f.RzPanel6->geometry(), QRect(0, 0, page.width(), 41));
        EXPECT_EQ(f.RzToolbar1->geometry(), QRect(0, 41, page.width(), 29));
        EXPECT_EQ(f.RzDBGrid1->geometry(), QRect(0, 70, page.width(), page.height() - 70));
    }
}

} // namespace
