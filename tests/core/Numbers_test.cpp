/*
 * Tests the number helpers: reading plain, balance and integer text, and writing amounts with the
 * two grouping patterns and the peso sign. Most tests switch the process-wide default locale
 * through LocaleScope; expected separators come from the kLocales table, are checked against
 * QLocale before use, and expand turns the G/D shapes into each locale's text. A failed read gives
 * an empty optional, a ConvertError naming the text, a given default, or ₱0.00 on display.
 */
#include "core/Numbers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

using namespace kavlo;

namespace {

// Restores the default locale the test main set.
class LocaleScope {
public:
    // m_saved is initialized before this body runs, so it holds the default in force at
    // construction; scopes nested in one test restore in reverse order, back to the first saved
    // locale.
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
    // Only a bare number with optional sign, dot and exponent is read; grouping, hex, trailing
    // text, a lone sign or dot, and a reader record with a line break give nothing, while
    // surrounding spaces are trimmed.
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
    // Under German the comma is the decimal point and the full stop is refused, not taken as
    // grouping; PesoDisplay reads text the same way, so 1234,5 shows as ₱1.234,50.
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
    // Text that does not read as a number shows as ₱0.00 instead of failing, so 1,000.00 with its
    // comma shows zero; -0 loses its sign.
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

// The separators each locale is expected to bring, written out here rather
// than taken from QLocale, so a locale that changes them shows.
struct LocaleCase {
    const char* name;
    const char16_t* group;
    const char16_t* decimal;
};

// Several locales group with a no-break space (U+00A0), French with a narrow one (U+202F), Arabic
// and Persian with their own separators (U+066C, U+066B).
const LocaleCase kLocales[] = {
    {"es_ES", u".", u","},      {"pl_PL", u"\u00A0", u","}, {"pt_PT", u"\u00A0", u","},
    {"bg_BG", u"\u00A0", u","}, {"lv_LV", u"\u00A0", u","}, {"en_IN", u",", u"."},
    {"hi_IN", u",", u"."},      {"sv_SE", u"\u00A0", u","}, {"fi_FI", u"\u00A0", u","},
    {"nb_NO", u"\u00A0", u","}, {"hr_HR", u".", u","},      {"ar_EG", u"\u066C", u"\u066B"},
    {"fa_IR", u"\u066C", u"\u066B"}, {"bn_BD", u",", u"."}, {"mr_IN", u",", u"."},
    {"my_MM", u",", u"."},      {"de_DE", u".", u","},      {"fr_FR", u"\u202F", u","},
    {"en_US", u",", u"."},      {"C", u",", u"."},
};

// The name C is mapped to QLocale::c() here rather than passed to the QLocale constructor.
QLocale localeOf(const LocaleCase& l) { return l.name == std::string("C") ? QLocale::c() : QLocale(l.name); }

// Expected texts are written with G for the group separator and D for the
// decimal separator.
QString expand(const char* shape, const LocaleCase& l)
{
    QString text = QString::fromLatin1(shape);
    // Each G becomes the group separator, then each D the decimal one: for es_ES, 1G234D50 becomes
    // 1.234,50. No listed separator contains a D, so the second replace only touches the shape's
    // own letters.
    text.replace(u'G', QString::fromUtf16(l.group));
    text.replace(u'D', QString::fromUtf16(l.decimal));
    return text;
}

TEST(FormatFloat, WritesThePatternWithTheLocaleSeparatorsOnly)
{
    // Rounding is to two places, half away from zero on the stored binary value: exact 0.125 gives
    // 0.13, 2.675 sits just below and gives 2.67, 999.999 carries to 1,000.00, and -0.004 loses
    // its sign. The #,##.00 pattern drops a lone zero before the point, so 0.5 gives D50.
    const struct {
        double value;
        const char* withZero; // "#,##0.00"
        const char* noZero;   // "#,##.00"
    } values[] = {
        {0, "0D00", "D00"},
        {-0.004, "0D00", "D00"}, // rounds to zero: no sign
        {5, "5D00", "5D00"},
        {1234, "1G234D00", "1G234D00"},
        {1234567.5, "1G234G567D50", "1G234G567D50"},
        {-5, "-5D00", "-5D00"},
        {2.675, "2D67", "2D67"}, // stored as 2.67499999999999982...
        {0.125, "0D13", "D13"},  // an exact half rounds away from zero
        {0.5, "0D50", "D50"},
        {-0.5, "-0D50", "-D50"},
        {-1234567.5, "-1G234G567D50", "-1G234G567D50"},
        {999.999, "1G000D00", "1G000D00"},
    };
    for (const LocaleCase& l : kLocales) {
        LocaleScope scope(localeOf(l));
        // The separators are checked first, so a locale whose data changed fails here instead of
        // in every formatting line below.
        ASSERT_EQ(QLocale().groupSeparator(), QString::fromUtf16(l.group)) << l.name;
        ASSERT_EQ(QLocale().decimalPoint(), QString::fromUtf16(l.decimal)) << l.name;
        for (const auto& v : values) {
            EXPECT_EQ(FormatFloat("#,##0.00", v.value), expand(v.withZero, l)) << l.name << " " << v.value;
            EXPECT_EQ(FormatFloat("#,##.00", v.value), expand(v.noZero, l)) << l.name << " " << v.value;
            EXPECT_EQ(PesoDisplay(v.value), u'\u20B1' + expand(v.withZero, l)) << l.name << " " << v.value;
        }
    }
}

TEST(FormatFloat, KeepsTheLocaleOwnSeparatorCharacters)
{
    LocaleScope french(QLocale("fr_FR"));
    EXPECT_EQ(PesoDisplay(-1234567.5), QString::fromUtf8("₱-1\u202F234\u202F567,50"));
    LocaleScope arabic(QLocale("ar_EG"));
    EXPECT_EQ(PesoDisplay(1234.5), QString::fromUtf8("₱1\u066C234\u066B50"));
    LocaleScope swedish(QLocale("sv_SE"));
    EXPECT_EQ(PesoDisplay(-5), QString::fromUtf8("₱-5,00")); // not U+2212
}

TEST(FormatFloat, RefusesOtherPatternsAndShowsNonFiniteValues)
{
    // Only the two grouping patterns are accepted; any other pattern, even an empty one, throws
    // std::invalid_argument.
    EXPECT_THROW(FormatFloat("0.00", 1), std::invalid_argument);
    EXPECT_THROW(FormatFloat("", 1), std::invalid_argument);
    // Non-finite values come out as inf, -inf and nan regardless of the pattern, and 1e15 is
    // written in full with groups, not in exponent form.
    EXPECT_EQ(FormatFloat("#,##0.00", INFINITY), "inf");
    EXPECT_EQ(FormatFloat("#,##0.00", -INFINITY), "-inf");
    EXPECT_EQ(FormatFloat("#,##0.00", NAN), "nan");
    EXPECT_EQ(FormatFloat("#,##0.00", 1e15), "1,000,000,000,000,000.00");
}

struct BalanceCase {
    const char* locale;
    QString text;
    std::optional<double> value;
    const char* shown; // balance display, "₱0.00" style with G and D
};

TEST(BalanceToFloat, ReadsTheReaderFullStopAndTheLocaleSeparatorWithoutOne)
{
    // The full stop is always a decimal point, and the locale's own decimal separator is also
    // taken when there is no full stop; group separators are never accepted, so es_ES reads 1.234
    // as 1.234, not 1234, and refuses 1.234,50. Unreadable text displays as ₱0.00 in the locale's
    // separators.
    const BalanceCase cases[] = {
        {"es_ES", "1234.50", 1234.5, "1G234D50"},
        {"es_ES", "1234,50", 1234.5, "1G234D50"},
        {"es_ES", "1.234", 1.234, "1D23"},
        {"es_ES", "1.234,50", std::nullopt, "0D00"},
        {"es_ES", "1,234.50", std::nullopt, "0D00"},
        {"de_DE", " -5.5 ", -5.5, "-5D50"},
        {"de_DE", "150", 150, "150D00"},
        {"de_DE", "-0.004", -0.004, "0D00"},
        {"fr_FR", "1234.5", 1234.5, "1G234D50"},
        {"fr_FR", "1\u202F234,5", std::nullopt, "0D00"},
        {"ar_EG", "12.5", 12.5, "12D50"},
        {"ar_EG", "12\u066B5", 12.5, "12D50"},
        {"ar_EG", "\u0661\u0662", std::nullopt, "0D00"}, // native digits: not from the reader
        {"en_US", "150.00", 150, "150D00"},
        {"en_US", "150,00", std::nullopt, "0D00"},
        {"en_US", "1,000.00", std::nullopt, "0D00"},
        {"en_US", "", std::nullopt, "0D00"},
        {"en_US", "150.00\r\nNOCARD", std::nullopt, "0D00"},
        {"en_US", "1.2.3", std::nullopt, "0D00"},
        {"C", "-5", -5, "-5D00"},
    };
    for (const BalanceCase& c : cases) {
        const LocaleCase* l = std::find_if(std::begin(kLocales), std::end(kLocales),
                                           [&](const LocaleCase& x) { return x.name == std::string(c.locale); });
        ASSERT_NE(l, std::end(kLocales)) << c.locale;
        LocaleScope scope(localeOf(*l));
        const std::string what = std::string(c.locale) + " '" + c.text.toStdString() + "'";
        const auto got = BalanceToFloat(c.text);
        ASSERT_EQ(got.has_value(), c.value.has_value()) << what;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << what;
            // The throwing form matches the optional form on every case: the same value when
            // readable, a ConvertError quoting the text when not.
            EXPECT_DOUBLE_EQ(BalanceStrToFloat(c.text), *c.value) << what;
        } else {
            try {
                BalanceStrToFloat(c.text);
                ADD_FAILURE() << "no error for " << what;
            } catch (const ConvertError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), "'" + c.text + "' is not a valid floating point value");
            }
        }
        EXPECT_EQ(BalanceDisplay(c.text), u'\u20B1' + expand(c.shown, *l)) << what;
    }
}

TEST(StrToIntDef, ReadsDecimalAndHexadecimal32BitIntegers)
{
    // Prefixes $, x, X, 0x and 0X mean hexadecimal; $FFFFFFFF keeps its 32-bit pattern and reads
    // as -1, while anything past 32 bits, a bare prefix, a point, a trailing space or stray
    // letters gives the default 99. The minimum is written -2147483647 - 1 because 2147483648 does
    // not fit in int.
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
