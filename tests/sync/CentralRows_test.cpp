#include "sync/CentralRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kavlo::sync;
using kavlo::store::SyncHolder;
using kavlo::store::SyncSale;

namespace {

struct TextCase {
    const char* what;
    QByteArray local;
    QByteArray central;
};

TEST(CentralRows, TextBecomesWhatPostgresqlCanHold)
{
    const TextCase cases[] = {
        {"ASCII stays", "04A1", "04A1"},
        {"UTF-8 stays", "Pe\xc3\xb1" "a", "Pe\xc3\xb1" "a"},
        {"a NUL becomes U+FFFD", QByteArray("04\0A1", 5), "04\xef\xbf\xbd" "A1"},
        {"a byte that is no UTF-8 becomes U+FFFD", "Pe\xf1" "a", "Pe\xef\xbf\xbd" "a"},
        {"empty stays empty, not NULL", QByteArray(""), QByteArray("")},
        {"NULL stays NULL", QByteArray(), QByteArray()},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray got = CentralText(c.local);
        EXPECT_EQ(got, c.central);
        EXPECT_EQ(got.isNull(), c.central.isNull());
    }
}

TEST(CentralRows, AmountTextReadsBackAsTheSameDouble)
{
    const double amounts[] = {50, -20, 0, 12.5, 0.1, 1234.56, 1e20, -1e-7, 99999.99,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity()};
    for (const double amount : amounts) {
        SCOPED_TRACE(amount);
        const QByteArray text = AmountText(amount);
        EXPECT_EQ(*AmountOf(text), amount);
    }
    EXPECT_EQ(AmountText(50), "50");
    EXPECT_EQ(AmountText(0.1), "0.1");
    EXPECT_EQ(AmountText(-std::numeric_limits<double>::infinity()), "-Infinity");
    EXPECT_FALSE(AmountOf(QByteArray()).has_value());
}

TEST(CentralRows, CopyRowsEscapeWhatTheFormatUses)
{
    QByteArray out;
    AppendSaleRow(out, SyncSale{7, "a\\b\tc\nd\re", -50, QByteArray()});
    EXPECT_EQ(out, "7\ta\\\\b\\tc\\nd\\re\t-50\t\\N\n");

    out.clear();
    AppendHolderRow(out, SyncHolder{3, "04A1", "", QByteArray(), "-", 12});
    EXPECT_EQ(out, "3\t04A1\t\t\\N\t-\t12\n");
}

TEST(CentralRows, HolderHashTellsEveryChangeApart)
{
    const SyncHolder holder{3, "04A1", "Ana", "Street 1", "0917", std::nullopt};
    const quint64 sent = HolderHash(holder);
    EXPECT_EQ(HolderHash(holder), sent);

    std::vector<std::pair<const char*, SyncHolder>> changed;
    auto add = [&](const char* what, auto change) {
        SyncHolder h = holder;
        change(h);
        changed.emplace_back(what, h);
    };
    add("name", [](SyncHolder& h) { h.name = "Ana B"; });
    add("address", [](SyncHolder& h) { h.address = "Street 2"; });
    add("phone", [](SyncHolder& h) { h.phone = "0918"; });
    add("phone NULL", [](SyncHolder& h) { h.phone = QByteArray(); });
    add("phone empty", [](SyncHolder& h) { h.phone = QByteArray(""); });
    add("total loads 0", [](SyncHolder& h) { h.totalLoads = 0; });
    add("text moved between fields", [](SyncHolder& h) {
        h.name = "AnaStreet 1";
        h.address = "";
    });
    for (const auto& [what, h] : changed) {
        SCOPED_TRACE(what);
        EXPECT_NE(HolderHash(h), sent);
    }
}

} // namespace
