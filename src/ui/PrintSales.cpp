/*
 * Builds the sales report from the rows the page lists and shows it in a modal preview. prepare()
 * reuses the listing only when it was made for the dates the fields now hold, and otherwise lists
 * again; RzButton13Click guards against a second press and hands the preview to a replaceable
 * runner.
 */
#include "ui/PrintSales.h"

#include "report/PreparedReport.h"
#include "ui/ReportPreview.h"

#include <QScopedValueRollback>

namespace kavlo::ui {

PrintSales::PrintSales(Page page, QWidget* previewParent, const report::ReportTemplate& layout)
    : m_page(std::move(page))
    , m_parent(previewParent)
    , m_layout(layout)
    , m_run([](ReportPreview& preview) { preview.exec(); })
{
}

PrintSales::~PrintSales() = default;

void PrintSales::frxReportGetValue(const QString& VarName, QVariant& Value) const
{
    report::DateRangeValue(VarName, Value, m_page.dateFrom(), m_page.dateTo());
}

std::unique_ptr<report::PreparedReport> PrintSales::prepare()
{
    const SaleRows* rows = m_page.listedRows();
    // "Dated:" names the date fields: rows of other days are listed anew.
    if (rows && (m_page.listedFrom() != m_page.dateFrom() || m_page.listedTo() != m_page.dateTo()))
        rows = nullptr;
    if (!rows) {
        m_page.listRows();
        rows = m_page.listedRows();
        if (!rows)
            return nullptr;
    }
    report::PreparedReport::Inputs inputs;
    inputs.getValue = [this](const QString& name, QVariant& value) { frxReportGetValue(name, value); };
    inputs.total = m_page.listedTotal();
    // The report gets its own copy of the rows, so a later listing on the page cannot change what
    // it shows.
    auto report = std::make_unique<report::PreparedReport>(m_layout, std::make_shared<const SaleRows>(*rows), inputs);
    if (m_page.walkedToEnd)
        m_page.walkedToEnd();
    return report;
}

void PrintSales::RzButton13Click()
{
    // A press while a preview is open (its event loop runs) does nothing.
    if (m_running)
        return;
    // Set back to false on every way out, a throw from the query included.
    const QScopedValueRollback<bool> running(m_running, true);
    const std::unique_ptr<report::PreparedReport> report = prepare();
    if (!report)
        return;
    ReportPreview preview(*report, m_parent);
    m_run(preview);
}

} // namespace kavlo::ui
