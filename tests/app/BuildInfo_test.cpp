/*
 * Checks the build's version accessors and the parsing of four-part version text, including that
 * bad text yields zeros and a failed parse leaves the outputs untouched.
 */
#include "app/BuildInfo.h"

#include <gtest/gtest.h>

using namespace kavlo::app;

namespace {

TEST(BuildInfo, ThisBuildCarriesItsVersion)
{
    EXPECT_EQ(GetBuildInfoAsString(), KAVLO_VERSION);
    // The nines show whether GetBuildInfo writes every output.
    quint16 v1 = 9, v2 = 9, v3 = 9, v4 = 9;
    GetBuildInfo(v1, v2, v3, v4);
    EXPECT_EQ((std::array{v1, v2, v3, v4}), (std::array<quint16, 4>{1, 1, 0, 0}));
}

TEST(BuildInfo, VersionTextIsFourNumbersOrZeros)
{
    // Leading zeros are dropped; fewer than four parts, a part over 65535 or a non-digit all give
    // 0.0.0.0.
    const std::pair<QString, QString> cases[] = {
        {"1.1.0.0", "1.1.0.0"},       {"2.10.0.7", "2.10.0.7"}, {"02.010.0.7", "2.10.0.7"},
        {"65535.0.0.65535", "65535.0.0.65535"},
        {"", "0.0.0.0"},              // a build without a version
        {"1.1.0", "0.0.0.0"},         {"65536.0.0.0", "0.0.0.0"}, {"1.x.0.0", "0.0.0.0"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(FileVersionText(text), shown) << text.toStdString();
}

TEST(BuildInfo, NothingIsWrittenWithoutAVersion)
{
    quint16 v1 = 7, v2 = 7, v3 = 7, v4 = 7;
    EXPECT_FALSE(ParseFileVersion("", v1, v2, v3, v4));
    EXPECT_EQ((std::array{v1, v2, v3, v4}), (std::array<quint16, 4>{7, 7, 7, 7}));
}

} // namespace
