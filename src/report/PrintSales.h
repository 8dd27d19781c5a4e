#pragma once

#include "report/ReportTemplate.h"
#include "report/ReportText.h"
#include "store/SaleRow.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace kavlo {
class Prompts;
}

namespace kavlo::report {

class PreparedReport;
class ReportPreview;

// The report's d1 and d2: the first and the last day as given, compared
// with the name exactly. Any other name leaves Value empty.
void DateRangeValue(const QString& VarName, QVariant& Value, const QString& d1, const QString& d2);

// The "Print" button of the report page: prepares the report anew from the
// rows the page lists and opens the preview. What it needs of the page
// comes as functions, so the page's own classes stay its business.
class PrintSales {
public:
    struct Page {
        // The listed rows, in the grid's order; null while nothing is listed.
        std::function<const std::vector<store::SaleRow>*()> listedRows;
        // Runs the page's date-range query, as "Report" does. Used when
        // nothing is listed yet, or the rows were listed for other days than
        // the date fields now hold, so the printout always matches its title.
        // A failure either throws or leaves nothing listed (the page has
        // told the operator); then nothing is printed.
        std::function<void()> listRows;
        // The texts of the two date fields.
        std::function<QString()> dateFrom;
        std::function<QString()> dateTo;
        // The texts of the two date fields the listed rows were listed for;
        // asked only while rows are listed.
        std::function<QString()> listedFrom;
        std::function<QString()> listedTo;
        // Makes the grid's current row the last row: printing walks the
        // listed rows to their end.
        std::function<void()> walkedToEnd;
    };
    using RunPreview = std::function<void(ReportPreview&)>;

    PrintSales(Page page, Prompts& prompts, QWidget* previewParent = nullptr,
               const ReportTemplate& layout = SalesReport());
    ~PrintSales();

    // Prepares and shows the preview (modal), then shows the errors met while
    // preparing, if any, in one box. Errors of the query rise to the caller.
    void RzButton13Click();

    // The value callback: d1 and d2 are the date fields' texts when asked.
    void frxReportGetValue(const QString& VarName, QVariant& Value) const;

    // How the preview is shown; exec() unless a test drives it.
    void setPreviewRunner(RunPreview run) { m_run = std::move(run); }

    // The report as Print prepares it, listing first when nothing is
    // listed; null when the listing failed.
    std::unique_ptr<PreparedReport> prepare();

private:
    Page m_page;
    Prompts& m_prompts;
    QWidget* m_parent;
    const ReportTemplate& m_layout;
    RunPreview m_run;
    bool m_running = false;
};

} // namespace kavlo::report
