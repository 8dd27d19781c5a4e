#pragma once

#include "core/SaleRow.h"
#include "report/ReportTemplate.h"
#include "report/ReportText.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace kavlo::report {
class PreparedReport;
}

namespace kavlo::ui {

class ReportPreview;

// The "Print" button of the report page: prepares the report anew from the
// rows the page lists and opens the preview. What it needs of the page
// comes as functions, so the page's own classes stay its business.
class PrintSales {
public:
    struct Page {
        // The listed rows, in the grid's order; null while nothing is listed.
        std::function<const SaleRows*()> listedRows;
        // Their total, as the listing took it.
        std::function<double()> listedTotal;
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

    explicit PrintSales(Page page, QWidget* previewParent = nullptr,
               const report::ReportTemplate& layout = report::SalesReport());
    ~PrintSales();

    // Prepares the report and shows the preview (modal). Errors of the
    // query rise to the caller.
    void RzButton13Click();

    // The value callback: d1 and d2 are the date fields' texts when asked.
    void frxReportGetValue(const QString& VarName, QVariant& Value) const;

    // How the preview is shown; exec() unless a test drives it.
    void setPreviewRunner(RunPreview run) { m_run = std::move(run); }

    // The report as Print prepares it, listing first when nothing is
    // listed; null when the listing failed.
    std::unique_ptr<report::PreparedReport> prepare();

private:
    Page m_page;
    QWidget* m_parent;
    const report::ReportTemplate& m_layout;
    RunPreview m_run;
    bool m_running = false;
};

} // namespace kavlo::ui
