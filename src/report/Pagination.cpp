/*
 * Plans pages by adding band heights to a running total and checking it against the room above the
 * page footer. When a row or group footer would not fit, the page is closed and a new one starts
 * with only the page header. With room 100, title 20, header 10 and rows of 30, page one holds two
 * rows (used 90); the third starts page two at firstRow 2.
 */
#include "report/Pagination.h"

namespace kavlo::report {

namespace {
// Heights are given to the hundredth of a unit; sums of them must not lose
// a band to rounding.
constexpr double Slack = 1e-6;
} // namespace

std::vector<PagePlan> Paginate(const ReportTemplate& layout, int rowCount, const std::vector<int>& groupEnds)
{
    const double room = layout.page.bodyHeight() - layout.height(Band::PageFooter);
    const double header = layout.height(Band::PageHeader);
    const double row = layout.height(Band::MasterData);
    const double footer = layout.height(Band::Footer);
    const double groupFooter = layout.height(Band::GroupFooter);

    std::vector<PagePlan> pages;
    PagePlan page;
    page.title = true;
    double used = layout.height(Band::ReportTitle) + header;
    // A band fits when it ends at the room's edge or within Slack of it.
    auto fits = [&](double height) { return used + height <= room + Slack; };
    auto newPage = [&](int firstRow) {
        pages.push_back(page);
        page = PagePlan{};
        page.firstRow = firstRow;
        used = header;
    };

    std::size_t group = 0;
    for (int i = 0; i < rowCount; ++i) {
        if (!fits(row))
            newPage(i);
        used += row;
        ++page.rowCount;
        // A group ends after row i when its end equals i + 1; the loop takes every group that ends
        // there.
        for (; group < groupEnds.size() && groupEnds[group] == i + 1; ++group) {
            if (!fits(groupFooter))
                newPage(i + 1);
            page.groupFooters.push_back(int(group));
            used += groupFooter;
        }
    }
    if (rowCount > 0) {
        if (!fits(footer))
            newPage(rowCount);
        page.footer = true;
    }
    // The last page is always kept, so at least one page is returned.
    pages.push_back(page);
    return pages;
}

} // namespace kavlo::report
