/*
 * Presents the sales report's rows as a read-only five-column table and marks the report's current
 * row in the vertical header. The row count and the marked row are copied from the report at
 * construction and refreshed only by rowsChanged and currentRowChanged, so the owner calls these
 * after the report changes for views to follow.
 */
#include "ui/SalesGridModel.h"

#include "core/Numbers.h"
#include "store/SalesReport.h"

namespace kavlo::ui {

namespace {

const QString kCurrentRowMark = QStringLiteral("\u25B6");

// The text of the text columns (rfid_no, sName, dDate): the whole value as
// it is, for display and editing alike; NULL is the empty text.
QString TextColumnText(const SaleRow& row, SalesGridModel::Column column)
{
    switch (column) {
    case SalesGridModel::Rfid: return row.rfid_no;
    case SalesGridModel::Name: return row.sName;
    case SalesGridModel::Date: return row.dDate;
    default: return QString();
    }
}

} // namespace

SalesGridModel::SalesGridModel(const store::SalesReport& report, QObject* parent)
    : QAbstractTableModel(parent)
    , m_report(report)
    , m_rows(report.count())
    , m_marked(report.currentRow())
{
}

// Resets the whole model, since any row may have come or gone; the new count is taken between the
// two reset calls, and the mark is reread with it.
void SalesGridModel::rowsChanged()
{
    beginResetModel();
    m_rows = m_report.count();
    m_marked = m_report.currentRow();
    endResetModel();
}

void SalesGridModel::currentRowChanged()
{
    // Only the old and new marked sections are announced, so just those header cells repaint; -1
    // means no mark and is skipped.
    const int before = m_marked;
    m_marked = m_report.currentRow();
    if (before >= 0)
        emit headerDataChanged(Qt::Vertical, before, before);
    if (m_marked >= 0)
        emit headerDataChanged(Qt::Vertical, m_marked, m_marked);
}

int SalesGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int SalesGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SalesGridModel::data(const QModelIndex& index, int role) const
{
    // The report's own count is checked as well, so a report that shrank before rowsChanged ran is
    // not indexed past its end.
    if (!index.isValid() || index.row() >= m_rows || index.row() >= m_report.count())
        return {};
    const SaleRow& row = m_report.rows()[size_t(index.row())];
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (column == Id)
            return row.id;
        if (column == Amount)
            return AmountDisplay(row.fAmount);
        // Rfid, Name and Date give their text; any other column reaching here gives an empty text.
        return TextColumnText(row, column);
    case Qt::TextAlignmentRole:
        if (column == Amount)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SalesGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section == m_marked ? kCurrentRowMark : QString();
    switch (section) {
    case Rfid: return QStringLiteral("RFID");
    case Name: return QStringLiteral("Name");
    case Amount: return QStringLiteral("Amount");
    case Date: return QStringLiteral("Date");
    default: return QString();
    }
}

Qt::ItemFlags SalesGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable; // never editable
}

} // namespace kavlo::ui
