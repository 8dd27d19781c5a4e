#include "core/Numbers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace kavlo;

namespace {

// Restores the default locale the test main set.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

struct FloatCase {
    QString text;
    std::optional<double> value;
};

TEST(TextToFloat, ReadsPlainNumbersOnly)
{
    const FloatCase cases[] = {
        {"150.5", 150.5}, {"100", 100}, {"-5", -5}, {"+7", 7}, {"005", 5}, {" 12 ", 12},
        {".5", 0.5}, {"5.", 5}, {"1e3", 1000}, {"-0", 0}, {"-12345", -12345},
        {"", std::nullopt}, {"-", std::nullopt}, {"1,000.00", std::nullopt}, {"abc", std::nullopt},
        {"12abc", std::nullopt}, {"1e", std::nullopt}, {".", std::nullopt}, {"1.2.3", std::nullopt},
        {"150.00\r\nNOCARD", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const FloatCase& c : cases) {
        const auto got = TextToFloat(c.text);
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text.toStdString();
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << c.text.toStdString();
        }
    }
}

TEST(TextToFloat, FollowsTheLocaleDecimalSeparator)
{
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TextToFloat("150,5"), 150.5);
    EXPECT_EQ(TextToFloat("150.5"), std::nullopt);
    EXPECT_EQ(PesoDisplay("1234,5"), QString::fromUtf8("₱1.234,50"));
}

TEST(StrToFloat, NamesTheTextThatFailed)
{
    EXPECT_EQ(StrToFloat("-50"), -50);
    for (const QString& text : {QString(""), QString("1,000.00"), QString("abc")}) {
        try {
            StrToFloat(text);
            ADD_FAILURE() << "no error for '" << text.toStdString() << "'";
        } catch (const ConvertError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), "'" + text + "' is not a valid floating point value");
        }
    }
}

TEST(PesoDisplay, FormatsWithThousandsAndTwoDecimals)
{
    const std::pair<QString, QString> cases[] = {
        {"", "₱0.00"},          {"5", "₱5.00"},           {"005", "₱5.00"},
        {"12345", "₱12,345.00"}, {"-50", "₱-50.00"},      {"150.5", "₱150.50"},
        {"-5", "₱-5.00"},        {"1,000.00", "₱0.00"},   {"abc", "₱0.00"},
        {"-0", "₱0.00"},         {"1234567.891", "₱1,234,567.89"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(PesoDisplay(text), QString::fromUtf8(shown.toUtf8())) << text.toStdString();
}

TEST(PesoDisplay, GroupsThousandsAlsoUnderTheCLocale)
{
    LocaleScope c(QLocale::c());
    EXPECT_EQ(PesoDisplay("12345"), QString::fromUtf8("₱12,345.00"));
}

TEST(StrToIntDef, ReadsDecimalAndHexadecimal32BitIntegers)
{
    const std::pair<QString, int> cases[] = {
        {"0", 0},           {"3", 3},           {"+2", 2},          {"-1", -1},
        {"007", 7},         {"$1", 1},          {"x2", 2},          {"X3", 3},
        {"0x1", 1},         {"0X3", 3},         {"$ff", 255},       {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},             {"-2147483648", -2147483647 - 1},
        {"2147483648", 99}, {"$100000000", 99}, {"abc", 99},        {"", 99},
        {"1.0", 99},        {"1 ", 99},         {"$", 99},          {"0x", 99},
        {"12a", 99},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(StrToIntDef(text, 99), value) << text.toStdString();
}

} // namespace
