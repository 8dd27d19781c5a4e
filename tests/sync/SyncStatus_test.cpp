/*
 * Tests StatusText and StatusToolTip, which render a SyncStatus for the window. Its five fields
 * are, in order, the time of the last success, the time of the last attempt, the problem text, the
 * sales waiting and the sales that differ. An empty problem means the last round worked. Counts
 * use singular or plural, and a difference count of 0 is left out.
 */
#include "sync/SyncStatus.h"

#include <gtest/gtest.h>

using kavlo::sync::SyncStatus;

namespace {

// Times in the tests' zone, Asia/Manila (UTC+8).
QDateTime Manila(const char* text)
{
    // The text is read as local time and converted to UTC. StatusText must show it in local time
    // again for "14:05" to match.
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm")).toUTC();
}

TEST(SyncStatus, TellsTheLastSyncTheSalesWaitingAndWhatWentWrong)
{
    // The time of now sets "today". A sync on the same local date shows only HH:mm, while
    // 2026-03-01 23:59 shows the full date.
    const QDateTime now = Manila("2026-03-02 14:10");
    const struct {
        const char* what;
        SyncStatus status;
        const char* text;
    } cases[] = {
        {"never synced", {{}, {}, {}, 12, 0}, "Last sync never · 12 sales waiting"},
        {"synced today, local time", {Manila("2026-03-02 14:05"), Manila("2026-03-02 14:05"), {}, 0, 0},
         "Last sync 14:05 · no sales waiting"},
        {"one sale", {Manila("2026-03-02 14:05"), Manila("2026-03-02 14:05"), {}, 1, 0},
         "Last sync 14:05 · 1 sale waiting"},
        {"synced an earlier day", {Manila("2026-03-01 23:59"), Manila("2026-03-01 23:59"), {}, 3, 0},
         "Last sync 2026-03-01 23:59 · 3 sales waiting"},
        {"failed after a success",
         {Manila("2026-03-02 14:05"), Manila("2026-03-02 14:06"), QStringLiteral("connection refused"), 12, 0},
         "Sync failed at 14:06 · last sync 14:05 · 12 sales waiting"},
        {"failed, never synced", {{}, Manila("2026-03-02 14:06"), QStringLiteral("no route"), 2, 0},
         "Sync failed at 14:06 · last sync never · 2 sales waiting"},
        {"differences", {Manila("2026-03-02 14:05"), Manila("2026-03-02 14:05"), {}, 0, 2},
         "Last sync 14:05 · no sales waiting · 2 sales differ from the central copy"},
        {"one difference", {Manila("2026-03-02 14:05"), Manila("2026-03-02 14:05"), {}, 0, 1},
         "Last sync 14:05 · no sales waiting · 1 sale differs from the central copy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kavlo::sync::StatusText(c.status, now), QString::fromUtf8(c.text));
    }
}

TEST(SyncStatus, TheReasonOfAFailureGoesToTheToolTip)
{
    // The reason is only in the tooltip. A difference count points to --check-all, and a default
    // status gives empty text.
    EXPECT_EQ(kavlo::sync::StatusToolTip({{}, {}, QStringLiteral("connection refused"), 0, 0}),
              "Sync failed: connection refused");
    EXPECT_EQ(kavlo::sync::StatusToolTip({{}, {}, {}, 0, 2}),
              "Run kavlo-sync --check-all to list the sales that differ.");
    EXPECT_EQ(kavlo::sync::StatusToolTip({}), "");
}

} // namespace
