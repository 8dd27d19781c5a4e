/*
 * Checks that RegisterFonts makes Tahoma usable, even when called twice, and that Qt then resolves
 * both regular and bold Tahoma at the requested pixel size. The test is skipped where the font is
 * neither installed nor found at the Wine path.
 */
#include "ui/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

TEST(FontsTest, TahomaIsRealOnceRegisteredWhereWineShipsIt)
{
    const bool installed = QFontDatabase::families().contains("Tahoma", Qt::CaseInsensitive);
    if (!installed && !QFile::exists("/usr/share/wine/fonts/tahoma.ttf"))
        GTEST_SKIP() << "no Tahoma here";
    kavlo::ui::RegisterFonts();
    kavlo::ui::RegisterFonts(); // a second call adds nothing
    EXPECT_EQ(QFontDatabase::families().count("Tahoma"), 1);

    const QFont regular = kavlo::ui::TahomaFont(16);
    EXPECT_EQ(QFontInfo(regular).family(), "Tahoma");
    EXPECT_EQ(QFontInfo(regular).pixelSize(), 16);
    QFont bold = regular;
    bold.setBold(true);
    EXPECT_EQ(QFontInfo(bold).family(), "Tahoma");
    EXPECT_TRUE(QFontInfo(bold).bold());
}

} // namespace
