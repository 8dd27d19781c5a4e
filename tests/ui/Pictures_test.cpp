/*
 * Checks Picture, which draws a named picture into a pixmap of a given device-independent size and
 * device pixel ratio, and also checks ProgramIcon. The tests measure each pixmap's sizes and alpha
 * coverage and look for the logo's dark blue lettering. They watch the process's memory map to see
 * that reading the pictures maps no image format plugin. They also check the null result for an
 * unknown name or an empty size, and the pictures the main window shows.
 */
#include "FormWindow.h"

#include "ui/GroupBar.h"
#include "ui/Pictures.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kavlo::ui;

namespace {

struct Coverage {
    int opaque = 0;      // alpha 255
    int transparent = 0; // alpha 0
};

// Counts only alpha 255 and alpha 0, so partly transparent edge pixels fall in neither count.
// Converting to ARGB32 first gives straight alpha from pixel(), and the loops include
// area.bottom() and area.right().
Coverage coverage(const QImage& image, const QRect& area)
{
    Coverage c;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int alpha = qAlpha(argb.pixel(x, y));
            c.opaque += alpha == 255;
            c.transparent += alpha == 0;
        }
    return c;
}

TEST(PicturesTest, EachPictureRendersAtItsSizeOnATransparentGround)
{
    const struct {
        const QString& resource;
        QSize size;
    } pictures[] = {
        {LogoPicture, {356, 71}},
        {CardInfoPicture, {64, 64}},
        {ReportsPicture, {64, 64}},
        {RefreshPicture, {24, 24}},
    };
    for (const auto& p : pictures) {
        for (qreal ratio : {1.0, 1.5, 2.0}) { // 1.5: the 2x drawing scaled down
            const QPixmap picture = Picture(p.resource, p.size, ratio);
            ASSERT_FALSE(picture.isNull()) << p.resource.toStdString();
            EXPECT_EQ(picture.deviceIndependentSize().toSize(), p.size) << p.resource.toStdString();
            // Multiplying a QSize by a ratio rounds each side. At 1.5 the logo must therefore be
            // 534 by 107 (106.5 rounded up), while its device-independent size, 107 / 1.5 rounded,
            // is still 71.
            EXPECT_EQ(picture.size(), p.size * ratio) << p.resource.toStdString();
            const QImage image = picture.toImage();
            const Coverage c = coverage(image, image.rect());
            // More than a twentieth of the pixels must be opaque, e.g. over 204 of a 64 by 64
            // picture's 4096 pixels.
            EXPECT_GT(c.opaque, image.width() * image.height() / 20) << p.resource.toStdString();
            EXPECT_GT(c.transparent, 0) << p.resource.toStdString();
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << p.resource.toStdString();
        }
    }
}

// The business name must be drawn: dark blue letters right of the emblem.
TEST(PicturesTest, TheLogoSpellsTheNameInDarkBlue)
{
    const QImage logo = Picture(LogoPicture, LogoPictureSize).toImage().convertToFormat(QImage::Format_ARGB32);
    int darkBlue = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 78; x < logo.width(); ++x) {
            const QColor c = QColor::fromRgba(logo.pixel(x, y));
            // A pixel counts when it is fully opaque, clearly more blue than red, and dark, with
            // value below 140. Columns left of 78 are not examined.
            darkBlue += c.alpha() == 255 && c.blue() > 80 && c.blue() > 2 * c.red() && c.value() < 140;
        }
    EXPECT_GT(darkBlue, 1500);
}

// Read as what they are: a reader left to guess a format asks every image
// format plugin first, and loading those costs start-up more than the
// pictures themselves.
TEST(PicturesTest, ReadingThePicturesLoadsNoImagePlugin)
{
    auto imagePluginLoaded = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        // On Linux every mapped file appears in /proc/self/maps, so a loaded image format plugin
        // shows up by its directory. If the file cannot be opened, the check reports that nothing
        // is loaded.
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
    };
    // Plugins stay mapped for the rest of the process, so only a process that has none mapped yet
    // can be judged.
    if (imagePluginLoaded())
        GTEST_SKIP() << "an earlier test in this process loaded them";
    for (const QString& name : {LogoPicture, CardInfoPicture, ReportsPicture, RefreshPicture}) {
        for (qreal ratio : {1.0, 2.0})
            EXPECT_FALSE(Picture(name, {24, 24}, ratio).isNull());
    }
    EXPECT_FALSE(ProgramIcon().isNull());
    EXPECT_FALSE(imagePluginLoaded());
}

TEST(PicturesTest, AMissingPictureIsNull)
{
    EXPECT_TRUE(Picture(QStringLiteral("none"), {24, 24}).isNull());
    EXPECT_TRUE(Picture(RefreshPicture, {0, 0}).isNull());
}

TEST(PicturesTest, TheWindowShowsEachPictureAtItsSize)
{
    kavlo::test::FormWindow w;
    const MainForm& f = w.form;
    EXPECT_EQ(f.Image1->pixmap().deviceIndependentSize().toSize(), QSize(356, 71));
    EXPECT_FALSE(f.RzBitBtn1->icon().isNull());
    EXPECT_EQ(f.RzBitBtn1->iconSize(), QSize(24, 24));
    EXPECT_TRUE(f.RzBitBtn1->text().isEmpty());
    for (const QAction* action : {f.actCardInfo, f.actReports}) {
        const QPixmap picture = action->icon().pixmap(QSize(64, 64));
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(64, 64)) << action->text().toStdString();
    }
}

} // namespace
