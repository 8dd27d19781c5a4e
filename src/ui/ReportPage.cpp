#include "ui/ReportPage.h"

#include "core/Numbers.h"
#include "core/Prompts.h"
#include "store/SalesReport.h"
#include "ui/DateField.h"
#include "ui/MainForm.h"
#include "ui/SalesGridModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include <exception>

namespace kavlo::ui {

namespace {

constexpr int kColumnWidths[SalesGridModel::ColumnCount] = {0, 112, 350, 100, 200};
constexpr int kIndicatorWidth = 12;

// The wait cursor for as long as a query runs, also when it throws.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

ReportPage::ReportPage(MainForm& form, store::Connection& conn, Prompts& prompts, QObject* parent)
    : QObject(parent)
    , m_form(form)
    , m_report(conn)
    , m_prompts(prompts)
{
    UniDataSource1 = new SalesGridModel(m_report, this);
    setUpGrid();

    lblSalesSummary = new QLabel(form.RzStatusBar1);
    lblSalesSummary->setObjectName(QStringLiteral("lblSalesSummary"));
    if (auto* bar = qobject_cast<QStatusBar*>(form.RzStatusBar1))
        bar->addWidget(lblSalesSummary);

    m_report.setChangedHook([this](store::SalesReport::Change change) {
        if (change == store::SalesReport::Change::Rows)
            showRows();
        else
            showCurrentRow();
    });
    connect(form.RzButton12, &QPushButton::clicked, this, [this] { RzButton12Click(); });
    // The grid was made from the closed list already; only the summary is due.
    showSummary();
}

ReportPage::~ReportPage()
{
    m_report.setChangedHook(nullptr);
}

void ReportPage::setUpGrid()
{
    QTableView* grid = m_form.RzDBGrid1;
    // Titles hidden while the model is set: the grid would otherwise measure
    // them at once, loading their bold font while the window is still being
    // built. Shown again below; they are measured when the page first shows.
    grid->horizontalHeader()->setVisible(false);
    grid->setModel(UniDataSource1);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setShowGrid(true);
    grid->setSortingEnabled(false);
    grid->setWordWrap(false);

    QHeaderView* titles = grid->horizontalHeader();
    titles->setVisible(true);
    titles->setSectionsClickable(true); // highlights under the mouse; with whole-row selection a click does nothing
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setSortIndicatorShown(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QHeaderView* indicator = grid->verticalHeader();
    indicator->setVisible(true);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setSectionsClickable(false);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    indicator->setFixedWidth(kIndicatorWidth);
    indicator->setDefaultSectionSize(grid->fontMetrics().height() + 4);

    m_widths.assign(std::begin(kColumnWidths), std::end(kColumnWidths));
    restoreColumnWidths();

    connect(UniDataSource1, &QAbstractItemModel::modelAboutToBeReset, this, &ReportPage::keepColumnWidths);
    connect(UniDataSource1, &QAbstractItemModel::modelReset, this, &ReportPage::restoreColumnWidths);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_report.setCurrentRow(current.row());
            });
}

// A new list resets the model. The operator's widths and the hidden id
// column outlive it, whatever the header view makes of a reset.
void ReportPage::keepColumnWidths()
{
    const QHeaderView* titles = m_form.RzDBGrid1->horizontalHeader();
    for (int c = SalesGridModel::Rfid; c < SalesGridModel::ColumnCount; ++c)
        m_widths[size_t(c)] = titles->sectionSize(c);
}

void ReportPage::restoreColumnWidths()
{
    QTableView* grid = m_form.RzDBGrid1;
    for (int c = SalesGridModel::Rfid; c < SalesGridModel::ColumnCount; ++c)
        grid->setColumnWidth(c, m_widths[size_t(c)]);
    grid->setColumnHidden(SalesGridModel::Id, true);
}

bool ReportPage::RzButton12Click()
{
    try {
        m_form.edtDateFrom->readTypedText();
        m_form.edtDateTo->readTypedText();
        WaitCursor wait;
        m_listedFirstDay = firstDayText();
        m_listedLastDay = lastDayText();
        m_report.Report(m_listedFirstDay, m_listedLastDay);
    } catch (const std::exception& e) {
        m_prompts.error(ErrorBoxText(QString::fromUtf8(e.what())));
    }
    return m_report.isOpen();
}

void ReportPage::showRows()
{
    UniDataSource1->rowsChanged();
    showSummary();
    showCurrentRow();
    if (m_report.count() > 0)
        m_form.RzDBGrid1->scrollToTop();
}

void ReportPage::showSummary()
{
    lblSalesSummary->setText(
        SummaryText(m_report.isOpen(), m_report.count(), m_report.total(), m_listedFirstDay, m_listedLastDay));
}

void ReportPage::showCurrentRow()
{
    UniDataSource1->currentRowChanged();
    const int row = m_report.currentRow();
    QTableView* grid = m_form.RzDBGrid1;
    if (row < 0) {
        grid->selectionModel()->clear();
        return;
    }
    const QModelIndex index = UniDataSource1->index(row, SalesGridModel::Rfid);
    if (grid->selectionModel()->currentIndex().row() != row)
        grid->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->scrollTo(index);
}

const std::vector<SaleRow>& ReportPage::rows() const
{
    return m_report.rows();
}

bool ReportPage::isOpen() const
{
    return m_report.isOpen();
}

int ReportPage::currentRow() const
{
    return m_report.currentRow();
}

void ReportPage::setCurrentRow(int row)
{
    m_report.setCurrentRow(row);
}

QString ReportPage::firstDayText() const
{
    return m_form.edtDateFrom->fieldText();
}

QString ReportPage::lastDayText() const
{
    return m_form.edtDateTo->fieldText();
}

QString ReportPage::SummaryText(bool open, int count, double total, const QString& firstDay,
                               const QString& lastDay)
{
    if (!open)
        return QString();
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString sales =
        count == 1 ? QStringLiteral("1 sale") : QStringLiteral("%1 sales").arg(locale.toString(count));
    // An empty field lists from the oldest sale (first day) or nothing at
    // all (last day); the summary says so, since the field shows nothing.
    const QString from = firstDay.isEmpty() ? QStringLiteral("the first sale") : firstDay;
    const QString to = lastDay.isEmpty() ? QStringLiteral("no date") : lastDay;
    return QStringLiteral("%1 from %2 to %3 \u00B7 Total %4").arg(sales, from, to, PesoDisplay(total));
}

} // namespace kavlo::ui
