/*
 * Builds report pages from a template, sale rows and inputs. The constructor resolves each
 * object's text once, keeps only groups that have rows together with their running end indexes,
 * and paginates. page() then lays out a single page on demand: title, page header, carried-over
 * group footers, data rows each followed by the group footers ending there, the report footer, and
 * the page footer fixed at the bottom. placeBand expands each object's text for the row, page
 * number and group, fits it into the object's box, and aligns each line.
 */
#include "report/PreparedReport.h"

#include "report/FontMeasure.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

namespace kavlo::report {

std::vector<const PlacedLine*> ReportPage::linesOf(const char* objectName) const
{
    // Names are compared as C strings; the returned pointers point into this page's lines and are
    // valid only while those lines are unchanged.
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
    // With the format "h:mm:ss AP t", dropping the unquoted t leaves "h:mm:ss AP ", which is then
    // trimmed; the quote marks themselves are kept.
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

// The report keeps a pointer to the template, so the template must outlive it; missing rows become
// an empty list, and a missing measure becomes a FontMeasure.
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
    int end = 0;
    for (const RowGroup& group : inputs.groups) {
        // Groups without rows are skipped, so the ends rise strictly as upper_bound needs: counts
        // 2, 0, 3 give ends 2 and 5.
        if (group.rowCount <= 0)
            continue;
        m_groups.push_back(group);
        end += group.rowCount;
        m_groupEnds.push_back(end);
    }
    m_plan = Paginate(layout, int(m_rows->size()), m_groupEnds);
}

const RowGroup* PreparedReport::groupOf(int row) const
{
    // With ends 2 and 5, row 1 belongs to group 0, row 2 to group 1, and row 5 to no group
    // (nullptr).
    const auto end = std::upper_bound(m_groupEnds.begin(), m_groupEnds.end(), row);
    return end == m_groupEnds.end() ? nullptr : &m_groups[std::size_t(end - m_groupEnds.begin())];
}

void PreparedReport::placeBand(ReportPage& page, Band band, double top, const SaleRow* row, const RowGroup* group) const
{
    const double left = m_layout->page.marginUnits();
    for (const Object& o : m_objects) {
        const TextObject& obj = *o.object;
        if (obj.band != band)
            continue;
        const QString text = ExpandText(o.text, row, page.number, group);
        // The first line's baseline sits one ascent below the object's top; each further line is
        // one line spacing lower.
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
    // at() throws std::out_of_range for an index outside the plan.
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
    // A group's footer that did not fit below its last row opens the page.
    auto footer = plan.groupFooters.begin();
    // The iterator is shared by all calls, so every footer in the plan is placed once and in
    // order.
    const auto placeFootersEndingAt = [&](int end) {
        for (; footer != plan.groupFooters.end() && m_groupEnds[std::size_t(*footer)] <= end; ++footer) {
            placeBand(page, Band::GroupFooter, top, nullptr, &m_groups[std::size_t(*footer)]);
            top += m_layout->height(Band::GroupFooter);
        }
    };
    // Footers whose group ended on the previous page come first; on the first page none do, since
    // every end is above zero.
    placeFootersEndingAt(plan.firstRow);
    for (int i = 0; i < plan.rowCount; ++i) {
        const int row = plan.firstRow + i;
        placeBand(page, Band::MasterData, top, &(*m_rows)[std::size_t(row)], groupOf(row));
        top += m_layout->height(Band::MasterData);
        placeFootersEndingAt(row + 1);
    }
    if (plan.footer)
        placeBand(page, Band::Footer, top, nullptr);
    // The page footer's position does not depend on how much of the body is used.
    const double footerTop = m_layout->page.marginUnits() + m_layout->page.bodyHeight()
                             - m_layout->height(Band::PageFooter);
    placeBand(page, Band::PageFooter, footerTop, nullptr);
    return page;
}

} // namespace kavlo::report
