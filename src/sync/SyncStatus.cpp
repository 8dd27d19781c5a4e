/*
 * Renders a SyncStatus as the status bar's line and its tooltip. StatusText joins the parts with "
 * · ": a failure first, then the last success, the sales waiting and, when there are any, the
 * sales that differ; StatusToolTip holds the failure's reason and a hint when sales differ.
 */
#include "sync/SyncStatus.h"

#include <QStringList>

namespace kavlo::sync {

namespace {

QString When(const QDateTime& time, const QDateTime& now)
{
    const QDateTime local = time.toLocalTime();
    // Compared as local calendar days: today shows "HH:mm", any other day "yyyy-MM-dd HH:mm".
    if (local.date() == now.toLocalTime().date())
        return local.toString(QStringLiteral("HH:mm"));
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString Sales(qint64 count, const char* one, const char* many)
{
    // One takes the singular text; any other count fills %1, so 3 gives "3 sales waiting".
    return count == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(count);
}

} // namespace

QString StatusText(const SyncStatus& status, const QDateTime& now)
{
    QStringList parts;
    if (!status.problem.isEmpty())
        parts << QStringLiteral("Sync failed at %1").arg(When(status.lastAttempt, now));
    const QString last = status.lastSuccess.isValid() ? When(status.lastSuccess, now) : QStringLiteral("never");
    // Capitalised only as the first part; after a failure it reads "last sync ...".
    parts << (parts.isEmpty() ? QStringLiteral("Last sync %1") : QStringLiteral("last sync %1")).arg(last);
    parts << (status.waiting == 0 ? QStringLiteral("no sales waiting")
                                  : Sales(status.waiting, "1 sale waiting", "%1 sales waiting"));
    if (status.differences > 0)
        parts << Sales(status.differences, "1 sale differs from the central copy",
                       "%1 sales differ from the central copy");
    return parts.join(QStringLiteral(" · "));
}

QString StatusToolTip(const SyncStatus& status)
{
    // Empty when the round succeeded and no sale differs.
    QString tip = status.problem.isEmpty() ? QString() : QStringLiteral("Sync failed: %1").arg(status.problem);
    if (status.differences > 0) {
        if (!tip.isEmpty())
            tip += QLatin1Char('\n');
        tip += QStringLiteral("Run kavlo-sync --check-all to list the sales that differ.");
    }
    return tip;
}

} // namespace kavlo::sync
