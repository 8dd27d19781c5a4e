#pragma once

#include "report/Pagination.h"
#include "report/ReportTemplate.h"
#include "report/ReportText.h"
#include "report/TextFit.h"
#include "core/SaleRow.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace kavlo::report {

// One line of text placed on a page, in report units from the paper's top
// left corner: x is where the line starts, baseline where it stands.
struct PlacedLine {
    const TextObject* object;
    QString text;
    double x;
    double baseline;
    double width;
};

struct ReportPage {
    int number = 0;
    std::vector<PlacedLine> lines;

    // The lines of one object, in order (tests and exports look for them).
    std::vector<const PlacedLine*> linesOf(const char* objectName) const;
};

// The print date and time as the report writes them: the current locale's
// short date format and its long time format without the time zone.
QString ReportDateText(const QDate& date);
QString ReportTimeText(const QTime& time);

// A report prepared from rows: the values of its start resolved once (the
// date and time, the value callback's variables, the total), the rows split
// into pages. A page's texts are laid out when it is asked for, so a report
// of many thousand pages holds no more than the plan; the rows are shared
// with whoever listed them, never copied.
class PreparedReport {
public:
    struct Inputs {
        QDateTime started = QDateTime::currentDateTime();
        GetValue getValue;
        // The sum of the rows' amounts, as the listing took it (TotalOf).
        double total = 0;
        // Runs of rows printed as groups, each closed by its footer, in the
        // order of the rows; empty: no groups. Groups without rows print
        // nothing.
        std::vector<RowGroup> groups;
    };

    // measure: null means the template's font (needs a QGuiApplication).
    PreparedReport(const ReportTemplate& layout, std::shared_ptr<const SaleRows> rows, const Inputs& inputs,
                   std::shared_ptr<const TextMeasure> measure = nullptr);

    const ReportTemplate& layout() const { return *m_layout; }
    const SaleRows& rows() const { return *m_rows; }
    const std::shared_ptr<const SaleRows>& sharedRows() const { return m_rows; }
    const std::vector<PagePlan>& plan() const { return m_plan; }
    const std::vector<RowGroup>& groups() const { return m_groups; }
    int pageCount() const { return int(m_plan.size()); }

    ReportPage page(int index) const;

private:
    struct Object {
        const TextObject* object;
        ResolvedText text;
    };
    void placeBand(ReportPage& page, Band band, double top, const SaleRow* row, const RowGroup* group = nullptr) const;
    // The group of a row; null without groups.
    const RowGroup* groupOf(int row) const;

    const ReportTemplate* m_layout;
    std::shared_ptr<const SaleRows> m_rows;
    std::shared_ptr<const TextMeasure> m_measure;
    std::vector<Object> m_objects;
    std::vector<PagePlan> m_plan;
    std::vector<RowGroup> m_groups;
    std::vector<int> m_groupEnds; // the index after each group's last row
};

} // namespace kavlo::report
