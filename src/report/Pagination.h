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
};

// Lays the bands out on pages: the title, then the page header, then one
// data band per row; the footer follows the last row (only when there is
// one). A band that does not fit above the page footer starts a new page.
// No rows: one page with title and header.
std::vector<PagePlan> Paginate(const ReportTemplate& layout, int rowCount);

} // namespace kavlo::report
