/*
 * Checks that ReceiveBuffer keeps at most its capacity of characters, dropping the oldest ones
 * when an append overflows, and that take() hands over everything appended and leaves the buffer
 * empty. The parameterised cases feed a list of appends into a buffer of a given capacity and
 * compare the text left at the end.
 */
#include "link/ReceiveBuffer.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace kavlo::link {
namespace {

// One case: the appends go in order into a buffer of this capacity, and expected is the text the
// buffer holds afterwards.
struct CapCase {
    const char* name;
    qsizetype capacity;
    QStringList appends;
    QString expected;
};

void PrintTo(const CapCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReceiveBufferCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(ReceiveBufferCap, KeepsTheNewestCharacters)
{
    const CapCase& c = GetParam();
    ReceiveBuffer buffer(c.capacity);
    for (const QString& text : c.appends) {
        buffer.append(text);
        // The bound is checked after every append, not only the last, so a buffer that overshoots
        // for a moment fails too.
        ASSERT_LE(buffer.size(), c.capacity);
    }
    EXPECT_EQ(buffer.text(), c.expected);
}

// In OverflowDropsOldest, "NOCARDXY" is 8 characters against a cap of 6, so the oldest two, "NO",
// go and "CARDXY" is left.
INSTANTIATE_TEST_SUITE_P(ReceiveBuffer, ReceiveBufferCap, ::testing::Values(
    CapCase{"UnderCapKeepsAll", 8, {"NOC", "ARD"}, "NOCARD"},
    CapCase{"ExactlyFull", 6, {"NOC", "ARD"}, "NOCARD"},
    CapCase{"OverflowDropsOldest", 6, {"NOC", "ARD", "XY"}, "CARDXY"},
    CapCase{"OneTextLongerThanCap", 4, {"ab", "0123456789"}, "6789"},
    CapCase{"EmptyAppendChangesNothing", 4, {"abcd", ""}, "abcd"},
    CapCase{"NulAndHighCharactersCount", 3,
            {QString(QChar(0)) + QChar(0xFF), QString(QChar(0x80)) + "z"},
            QString(QChar(0xFF)) + QChar(0x80) + "z"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiveBuffer, TakeHandsOverOnceAndEmpties)
{
    ReceiveBuffer buffer;
    buffer.append("ID:04A1:0:1");
    buffer.append("50.00");
    EXPECT_EQ(buffer.take(), "ID:04A1:0:150.00");
    EXPECT_EQ(buffer.size(), 0);
    // A second take with nothing appended in between returns a null QString.
    EXPECT_EQ(buffer.take(), QString());
    buffer.append("NOCARD");
    EXPECT_EQ(buffer.take(), "NOCARD");
}

TEST(ReceiveBuffer, DefaultCapIs64KiB)
{
    ReceiveBuffer buffer;
    // This is 70003 characters against a cap of 65536, so only the last 65536 stay, and they still
    // end with "aend".
    buffer.append(QString(70000, QChar('a')) + "end");
    EXPECT_EQ(buffer.size(), 64 * 1024);
    EXPECT_TRUE(buffer.text().endsWith("aend"));
}

} // namespace
} // namespace kavlo::link
