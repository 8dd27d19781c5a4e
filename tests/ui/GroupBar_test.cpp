/*
 * Builds a GroupBar with two actions, a border of 8 and a group height of 208, then checks its
 * layout and its items. The first test resizes the bar to two widths and checks that the group,
 * its caption and its item buttons nest inside one another without overlapping. The second checks
 * that each button shows its action large, with the text under the icon, and that a click triggers
 * only that button's action.
 */
#include "ui/GroupBar.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using kavlo::ui::GroupBar;

namespace {

class GroupBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.resize(145, 416);
        bar.setGroupBorder(8);
        bar.setGroupHeight(208);
        bar.setCaption("Menu");
        first.setObjectName("first");
        second.setObjectName("second");
        bar.addItem(&first);
        bar.addItem(&second);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }

    QAction first{QIcon(QPixmap(64, 64)), "Card Info"};
    QAction second{QIcon(QPixmap(64, 64)), "Reports"};
    GroupBar bar;
};

TEST_F(GroupBarTest, TheGroupSitsInsideItsBorderAndHoldsItsItems)
{
    for (int width : {145, 260}) {
        bar.resize(width, 416);
        // The border of 8 applies on every side: at width 145 the group rect is 8, 8, 129, 208.
        EXPECT_EQ(bar.groupRect(), QRect(8, 8, width - 16, 208));
        EXPECT_EQ(bar.captionRect().topLeft(), QPoint(8, 8));
        EXPECT_GT(bar.captionRect().height(), 0);
        EXPECT_EQ(bar.itemsRect().top(), bar.captionRect().bottom() + 1);

        QRect previous;
        for (const QToolButton* item : bar.items()) {
            EXPECT_TRUE(item->isVisible());
            EXPECT_TRUE(bar.itemsRect().contains(item->geometry())) << width << " " << item->text().toStdString();
            EXPECT_FALSE(item->geometry().intersects(previous));
            // Each item needs room for the 64-pixel icon plus one line of text under it.
            EXPECT_GE(item->height(), 64 + item->fontMetrics().height());
            previous = item->geometry();
        }
    }
}

TEST_F(GroupBarTest, ItemsShowTheirActionLargeAndTriggerIt)
{
    ASSERT_EQ(bar.items().size(), 2);
    const QAction* actions[] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        QToolButton* item = bar.items()[i];
        EXPECT_EQ(item->defaultAction(), actions[i]);
        EXPECT_EQ(item->text(), actions[i]->text());
        EXPECT_EQ(item->iconSize(), QSize(64, 64));
        EXPECT_EQ(item->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }

    QSignalSpy firstRuns(&first, &QAction::triggered);
    QSignalSpy secondRuns(&second, &QAction::triggered);
    // Clicking the second item must trigger only Reports.
    QTest::mouseClick(bar.items()[1], Qt::LeftButton);
    EXPECT_EQ(firstRuns.count(), 0);
    EXPECT_EQ(secondRuns.count(), 1);
    QTest::mouseClick(bar.items()[0], Qt::LeftButton);
    EXPECT_EQ(firstRuns.count(), 1);
}

} // namespace
