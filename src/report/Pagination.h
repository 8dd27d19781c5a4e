#pragma once

#include "report/ReportTemplate.h"

#include <vector>

namespace kavlo::report {

// Which bands one page holds. Every page has the page header at its top and
// the page footer at its bottom.
struct PagePlan {
    bool title = false;  // the report title, first page only
    int firstRow = 0;    // data rows firstRow .. firstRow + rowCount - 1
    int rowCount = 0;
    bool footer = false; // the footer after the last row
    // The groups whose footer is on this page, in order: after the group's
    // last row, or at the top when that row ended the page before.
    std::vector<int> groupFooters;
};

// Lays the bands out on pages: the title, then the page header, then one
// data band per row, each group's footer after its last row; the footer
// follows the last row (only when there is one). A band that does not fit
// above the page footer starts a new page. No rows: one page with title
// and header. groupEnds: for each group, the index after its last row, in
// order; empty without groups.
std::vector<PagePlan> Paginate(const ReportTemplate& layout, int rowCount, const std::vector<int>& groupEnds = {});

} // namespace kavlo::report
