/*
 * Sorts the sales of one id range into those loader.db holds but the central copy lacks and those
 * whose central copy no longer matches loader.db, and renders each mismatch as one line of text.
 * CompareSales walks both id-sorted lists once, in step, as a merge does; DescribeDifference
 * prints both versions through SaleText.
 */
#include "sync/SalesCheck.h"

#include "sync/CentralRows.h"

namespace kavlo::sync {

namespace {

QString SaleText(const store::SyncSale& sale)
{
    const auto text = [](const QByteArray& bytes) {
        return bytes.isNull() ? QStringLiteral("NULL") : QString::fromUtf8(bytes);
    };
    return QStringLiteral("%1 %2 %3")
        .arg(text(sale.rfid), sale.amount ? QString::fromLatin1(AmountText(*sale.amount)) : QStringLiteral("NULL"),
             text(sale.localDateTime));
}

} // namespace

SalesComparison CompareSales(const std::vector<store::SyncSale>& local, const std::vector<store::SyncSale>& central)
{
    SalesComparison result;
    auto l = local.begin();
    auto c = central.begin();
    while (l != local.end() || c != central.end()) {
        // A smaller local id, or no central rows left, means the sale is only local: local ids
        // 1,2,3 against central 1,3 put sale 2 in unsent.
        if (c == central.end() || (l != local.end() && l->id < c->id)) {
            result.unsent.push_back(*l++);
        } else if (l == local.end() || c->id < l->id) {
            // An id only the central side holds was sent but has since left loader.db.
            result.differences.push_back({*c++, std::nullopt});
        } else {
            // The local row is turned into its central form before comparing, and only a mismatch
            // is recorded.
            if (CentralSale(*l) != *c)
                result.differences.push_back({*c, *l});
            ++l;
            ++c;
        }
    }
    return result;
}

QString DescribeDifference(const SaleDifference& difference)
{
    const QString sent = QStringLiteral("sale %1 was sent as %2").arg(difference.sent.id).arg(SaleText(difference.sent));
    if (!difference.now)
        return sent + QStringLiteral("; it is no longer in loader.db");
    return sent + QStringLiteral("; loader.db now holds %1").arg(SaleText(*difference.now));
}

} // namespace kavlo::sync
