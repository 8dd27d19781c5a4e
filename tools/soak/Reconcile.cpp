/*
 * Converts between pesos and whole cents and reconciles a run's money. Reconcile first walks the
 * reader's ledger against the sent commands with a cursor that only moves forward, sorting matches
 * into resets and loads. It then compares, for each card and amount, how many loads were applied
 * with how many sales were recorded. A shortfall of sales is excused up to the number of mismatch
 * notices for that key.
 */
#include "Reconcile.h"

#include "Cents.h"

#include <cmath>
#include <map>
#include <utility>

namespace kavlo::soak {

namespace {

using Key = std::pair<QString, qint64>;

// Turns a list into a multiset: the count of items for each card and amount pair.
std::map<Key, int> counted(const std::vector<CardAmount>& items)
{
    std::map<Key, int> counts;
    for (const CardAmount& item : items)
        ++counts[{item.rfid, item.cents}];
    return counts;
}

} // namespace

qint64 Cents(double pesos)
{
    // Rounds to the nearest cent, so 150.5 pesos gives 15050.
    return std::llround(pesos * 100);
}

QString PesoText(qint64 cents)
{
    return QString::fromStdString(sim::FormatCents(cents));
}

Reconciliation Reconcile(const std::vector<SentCommand>& sent, const std::vector<CardAmount>& ledger,
                         const std::vector<CardAmount>& sales, const std::vector<CardAmount>& toldMismatch)
{
    Reconciliation r;
    std::map<Key, int> applied;
    std::size_t next = 0;
    for (const CardAmount& credit : ledger) {
        // The search starts after the last match, so each command matches at most once, in send
        // order. Commands skipped over are ones the reader never applied. For example, with sent
        // A5, B3, A5 and a ledger of A5, A5, the matches are indices 0 and 2.
        std::size_t i = next;
        while (i < sent.size() && !(sent[i].rfid == credit.rfid && sent[i].cents == credit.cents))
            ++i;
        // An unmatched credit leaves next where it was, so later credits can still match.
        if (i == sent.size()) {
            ++r.discrepancies;
            r.details << QStringLiteral("card %1 received %2 that no command asked for")
                             .arg(credit.rfid, PesoText(credit.cents));
            continue;
        }
        next = i + 1;
        if (sent[i].reset) {
            ++r.resetsApplied;
            continue;
        }
        ++r.loadsApplied;
        r.creditedCents += credit.cents;
        ++applied[{credit.rfid, credit.cents}];
    }

    const std::map<Key, int> sold = counted(sales);
    std::map<Key, int> told = counted(toldMismatch);
    for (const CardAmount& sale : sales)
        r.recordedCents += sale.cents;
    r.salesCount = int(sales.size());

    std::map<Key, int> keys = applied;
    // insert keeps existing keys, so this only adds keys that have sales but no applied load.
    keys.insert(sold.begin(), sold.end());
    for (const auto& [key, unused] : keys) {
        const int a = applied.count(key) ? applied.at(key) : 0;
        const int s = sold.count(key) ? sold.at(key) : 0;
        if (s > a) {
            r.doubleSales += s - a;
            r.details << QStringLiteral("card %1: %2 sales of %3 for %4 loads the reader applied")
                             .arg(key.first).arg(s).arg(PesoText(key.second)).arg(a);
        } else if (a > s) {
            // told[key] inserts 0 for an absent key, which is why told is not const. For example,
            // a=3, s=1 and told 1 gives excused 1 and one discrepancy.
            const int excused = std::min(a - s, told[key]);
            r.toldMismatches += excused;
            if (a - s > excused) {
                r.discrepancies += a - s - excused;
                r.details << QStringLiteral("card %1: %2 loads of %3 applied, %4 sales recorded, %5 told")
                                 .arg(key.first).arg(a).arg(PesoText(key.second)).arg(s).arg(excused);
            }
        }
    }
    return r;
}

} // namespace kavlo::soak
