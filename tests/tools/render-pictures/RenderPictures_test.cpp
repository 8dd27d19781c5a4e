#include "common/ToolRun.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kavlo::test::RunTool;
using kavlo::test::ToolRun;

namespace {

const QString Tool = QStringLiteral(KAVLO_RENDER_PICTURES);
const QString CardSvg = QStringLiteral(KAVLO_CARD_SVG);

TEST(RenderPicturesTest, TheIconIsASquarePngOfTheSizeAsked)
{
    QTemporaryDir dir;
    for (int size : {16, 48, 256}) {
        const QString png = dir.filePath(QStringLiteral("kavlo-%1.png").arg(size));
        const ToolRun run = RunTool(Tool, {"icon", CardSvg, png, QString::number(size)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QImage image(png, "PNG");
        ASSERT_EQ(image.size(), QSize(size, size));
        image = image.convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
}

// Each picture named is compiled in at 1x and 2x, as compressed pixels.
TEST(RenderPicturesTest, TheSourceHoldsEachPictureAtBothRatios)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("Pictures.cpp"));
    const ToolRun run = RunTool(Tool, {"source", out, "card=" + CardSvg + ":64x64", "small=" + CardSvg + ":24x20"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const char* row : {"{\"card\", 64, 64, 1, picture0", "{\"card\", 64, 64, 2, picture1",
                            "{\"small\", 24, 20, 1, picture2", "{\"small\", 24, 20, 2, picture3"})
        EXPECT_TRUE(text.contains(QLatin1String(row))) << row;
    EXPECT_TRUE(text.contains(QLatin1String("const int RenderedPictureCount = 4;")));
}

TEST(RenderPicturesTest, FailuresWriteNothingAndSayWhy)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {"no arguments", {}, 2, "usage:"},
        {"unknown mode", {"draw", out}, 2, "usage:"},
        {"entry without size", {"source", out, "card=" + CardSvg}, 1, "not NAME=SVG:WIDTHxHEIGHT"},
        {"missing SVG", {"source", out, "card=" + dir.filePath("none.svg") + ":8x8"}, 1, "cannot draw"},
        {"icon of no size", {"icon", CardSvg, out, "0"}, 1, "cannot draw"},
        {"icon into a missing folder", {"icon", CardSvg, dir.filePath("gone/kavlo.png"), "16"}, 1, "cannot write"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(Tool, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << c.name << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }
}

} // namespace
