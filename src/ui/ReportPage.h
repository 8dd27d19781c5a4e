#pragma once

#include "store/SalesReport.h"

#include <QObject>
#include <QString>

#include <vector>

class QLabel;

namespace kavlo {
class Prompts;
namespace store {
class Connection;
}
} // namespace kavlo

namespace kavlo::ui {

struct MainForm;
class SalesGridModel;

// The Report page's controls at work: the date fields' texts, "Report"
// (RzButton12Click), the grid RzDBGrid1 over UniDataSource1, and the count
// and total of the listed sales in the status bar (lblSalesSummary). It owns
// the page's list (uQuery), plain state in store::SalesReport, which the
// printed report reads too.
class ReportPage : public QObject {
    Q_OBJECT

public:
    ReportPage(MainForm& form, store::Connection& conn, Prompts& prompts, QObject* parent = nullptr);
    ~ReportPage() override;

    // "Report": runs the list for the two date fields under a wait cursor.
    // An error shows in the error box and leaves the query closed and the
    // grid with its titles only. True when the query is open afterwards.
    bool RzButton12Click();

    // What is listed, for the printed report: the rows in the grid's order,
    // whether the query is open, and the current row (settable; it follows
    // the grid's selection and the grid follows it).
    const std::vector<SaleRow>& rows() const;
    bool isOpen() const;
    store::SalesReport& report() { return m_report; }
    int currentRow() const;
    void setCurrentRow(int row);
    // The date fields' texts: "yyyy-mm-dd" or empty.
    QString firstDayText() const;
    QString lastDayText() const;
    // The date fields' texts the listed rows were listed for.
    const QString& listedFirstDay() const { return m_listedFirstDay; }
    const QString& listedLastDay() const { return m_listedLastDay; }

    SalesGridModel* UniDataSource1 = nullptr;
    QLabel* lblSalesSummary = nullptr;

    // "142 sales from 2026-11-01 to 2026-11-30 · Total ₱12,345.00", with
    // the days the rows were listed for: an empty first day lists "from the
    // first sale", an empty last day "to no date". Empty while the query is
    // closed.
    static QString SummaryText(bool open, int count, double total, const QString& firstDay,
                               const QString& lastDay);

private:
    void setUpGrid();
    void showRows();
    void showSummary();
    void showCurrentRow();
    void keepColumnWidths();
    void restoreColumnWidths();

    MainForm& m_form;
    store::SalesReport m_report;
    Prompts& m_prompts;
    std::vector<int> m_widths; // the operator's column widths across a new list
    QString m_listedFirstDay;
    QString m_listedLastDay;
};

} // namespace kavlo::ui
