/*
 * Checks two things about the custom window style. Building a main window's menu bar under it
 * loads none of Qt's image format plugins, and the toolbar extension arrows come from its own
 * drawing. The plugin check reads the process's memory map from /proc, so it only works on Linux,
 * and only when it runs before any other test loads those plugins.
 */
#include "ui/WindowStyle.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

using kavlo::ui::WindowStyle;

namespace {

// Whether one of Qt's image format plugins is loaded into this process.
bool imagePluginLoaded()
{
    // Loaded plugins appear in this listing by path; if the file can't be opened, the answer is
    // false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

TEST(WindowStyleTest, TheMenuBarIsBuiltWithoutLoadingImagePlugins)
{
    // A plugin, once loaded, stays mapped, so the check here would prove nothing.
    if (imagePluginLoaded())
        GTEST_SKIP() << "an earlier test in this process loaded them";
    // setStyle takes ownership of the new style. The window is destroyed in its own block, then
    // Fusion is restored so later tests don't run under this style.
    QApplication::setStyle(new WindowStyle);
    {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("File"));
        EXPECT_FALSE(imagePluginLoaded());
    }
    QApplication::setStyle(QStringLiteral("Fusion"));
}

TEST(WindowStyleTest, DrawsTheOverflowArrowsItself)
{
    WindowStyle style;
    QImage images[2];
    int i = 0;
    for (auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = style.standardIcon(which);
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(16, 16));
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += qAlpha(image.pixel(x, y)) > 128;
        // More than 10 of the 256 pixels must be mostly opaque and the corner fully transparent,
        // so each arrow is drawn on a clear ground.
        EXPECT_GT(drawn, 10);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        images[i++] = image;
    }
    // One points right, the other down.
    EXPECT_NE(images[0], images[1]);
    // A quarter turn of the first icon should nearly give the second: fewer than 16 pixels may
    // differ by more than 64 in alpha.
    const QImage turned = images[0].transformed(QTransform().rotate(90));
    int unlike = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            unlike += std::abs(qAlpha(turned.pixel(x, y)) - qAlpha(images[1].pixel(x, y))) > 64;
    EXPECT_LT(unlike, 16);
}

} // namespace
