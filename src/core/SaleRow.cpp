/*
 * Sums the sales list's amounts, skipping NULL ones, into one total.
 */
#include "core/SaleRow.h"

namespace kavlo {

double TotalOf(const SaleRows& rows)
{
    double total = 0;
    for (const SaleRow& row : rows)
        total += row.fAmount.value_or(0);
    return total;
}

} // namespace kavlo
