#include "report/PreparedReport.h"

#include "report/FontMeasure.h"

#include <QLocale>

#include <cstring>

namespace kavlo::report {

std::vector<const PlacedLine*> ReportPage::linesOf(const char* objectName) const
{
    std::vector<const PlacedLine*> found;
    for (const PlacedLine& line : lines)
        if (std::strcmp(line.object->name, objectName) == 0)
            found.push_back(&line);
    return found;
}

QString ReportDateText(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString ReportTimeText(const QTime& time)
{
    // The long time format may carry the time zone ("t"); the report shows
    // the time of day only. Quoted text stays as it is.
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        kept += c;
    }
    return QLocale().toString(time, kept.trimmed());
}

PreparedReport::PreparedReport(const ReportTemplate& layout, std::shared_ptr<const SaleRows> rows,
                               const Inputs& inputs, std::shared_ptr<const TextMeasure> measure)
    : m_layout(&layout)
    , m_rows(rows ? std::move(rows) : std::make_shared<const SaleRows>())
    , m_measure(measure ? std::move(measure) : std::make_shared<FontMeasure>(layout.font))
{
    // Date and time are taken once, at the start.
    const ReportValues values{ReportDateText(inputs.started.date()), ReportTimeText(inputs.started.time()),
                              inputs.getValue, inputs.total};
    for (const TextObject& object : layout.objects)
        m_objects.push_back({&object, ResolveText(object, values)});
    m_plan = Paginate(layout, int(m_rows->size()));
}

void PreparedReport::placeBand(ReportPage& page, Band band, double top, const SaleRow* row) const
{
    const double left = m_layout->page.marginUnits();
    for (const Object& o : m_objects) {
        const TextObject& obj = *o.object;
        if (obj.band != band)
            continue;
        const QString text = ExpandText(o.text, row, page.number);
        double baseline = top + obj.top + m_measure->ascent();
        for (FittedLine& line : FitText(text, obj.width, obj.height, obj.bold, *m_measure)) {
            double x = left + obj.left;
            if (obj.align == Align::Right)
                x += obj.width - line.width;
            else if (obj.align == Align::Centre)
                x += (obj.width - line.width) / 2;
            page.lines.push_back({&obj, std::move(line.text), x, baseline, line.width});
            baseline += m_measure->lineSpacing();
        }
    }
}

ReportPage PreparedReport::page(int index) const
{
    const PagePlan& plan = m_plan.at(std::size_t(index));
    ReportPage page;
    page.number = index + 1;
    page.lines.reserve(std::size_t(plan.rowCount) * 4 + 8);

    double top = m_layout->page.marginUnits();
    if (plan.title) {
        placeBand(page, Band::ReportTitle, top, nullptr);
        top += m_layout->height(Band::ReportTitle);
    }
    placeBand(page, Band::PageHeader, top, nullptr);
    top += m_layout->height(Band::PageHeader);
    for (int i = 0; i < plan.rowCount; ++i) {
        placeBand(page, Band::MasterData, top, &(*m_rows)[std::size_t(plan.firstRow + i)]);
        top += m_layout->height(Band::MasterData);
    }
    if (plan.footer)
        placeBand(page, Band::Footer, top, nullptr);
    const double footerTop = m_layout->page.marginUnits() + m_layout->page.bodyHeight()
                             - m_layout->height(Band::PageFooter);
    placeBand(page, Band::PageFooter, footerTop, nullptr);
    return page;
}

} // namespace kavlo::report
