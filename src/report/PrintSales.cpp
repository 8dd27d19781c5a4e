/*
 * Backs the report page's print button by getting rows listed for the dates now in the date
 * fields, running the page's query again when they are not. It then builds a PreparedReport whose
 * value callback answers d1 and d2 from those fields, and hands a preview to a runner that can be
 * replaced. The page is reached only through the Page functions. m_running stops a second press
 * while a preview's event loop is still running.
 */
#include "report/PrintSales.h"

#include "core/Prompts.h"
#include "report/PreparedReport.h"
#include "report/ReportPreview.h"

#include <QScopedValueRollback>

namespace kavlo::report {

// Only d1 and d2 set Value, so any other name leaves the caller's empty QVariant as it is, and
// that variable prints as nothing.
void DateRangeValue(const QString& VarName, QVariant& Value, const QString& d1, const QString& d2)
{
    if (VarName == QLatin1String("d1"))
        Value = d1;
    else if (VarName == QLatin1String("d2"))
        Value = d2;
}

// The default runner shows the preview modally through exec(); setPreviewRunner replaces it.
PrintSales::PrintSales(Page page, Prompts& prompts, QWidget* previewParent, const ReportTemplate& layout)
    : m_page(std::move(page))
    , m_prompts(prompts)
    , m_parent(previewParent)
    , m_layout(layout)
    , m_run([](ReportPreview& preview) { preview.exec(); })
{
}

PrintSales::~PrintSales() = default;

void PrintSales::frxReportGetValue(const QString& VarName, QVariant& Value) const
{
    // The date fields are read each time a value is asked for, so the report gets what the fields
    // hold at that moment.
    DateRangeValue(VarName, Value, m_page.dateFrom(), m_page.dateTo());
}

std::unique_ptr<PreparedReport> PrintSales::prepare()
{
    // Listed rows are reused only when both date texts still equal the ones they were listed for;
    // a change in either field drops them and lists again.
    const std::vector<store::SaleRow>* rows = m_page.listedRows();
    // "Dated:" names the date fields: rows of other days are listed anew.
    if (rows && (m_page.listedFrom() != m_page.dateFrom() || m_page.listedTo() != m_page.dateTo()))
        rows = nullptr;
    if (!rows) {
        // listRows may throw, and the exception leaves prepare and the click handler untouched; if
        // it returns with nothing listed, prepare gives null and nothing prints.
        m_page.listRows();
        rows = m_page.listedRows();
        if (!rows)
            return nullptr;
    }
    PreparedReport::Inputs inputs;
    inputs.getValue = [this](const QString& name, QVariant& value) { frxReportGetValue(name, value); };
    auto report = std::make_unique<PreparedReport>(m_layout, *rows, inputs);
    // walkedToEnd is optional; when set, it moves the grid's current row to the last row once the
    // report is built.
    if (m_page.walkedToEnd)
        m_page.walkedToEnd();
    return report;
}

void PrintSales::RzButton13Click()
{
    // A press while a preview is open (its event loop runs) does nothing.
    if (m_running)
        return;
    // Restored to false on every way out, a return or an exception, so one failed print does not
    // block later presses.
    const QScopedValueRollback<bool> running(m_running, true);
    const std::unique_ptr<PreparedReport> report = prepare();
    if (!report)
        return;
    if (!report->errors().isEmpty()) {
        m_prompts.error(report->errors().join(QLatin1Char('\n')));
        return;
    }
    ReportPreview preview(*report, m_parent);
    m_run(preview);
}

} // namespace kavlo::report
