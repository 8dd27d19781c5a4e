#pragma once

#include <QAbstractTableModel>

namespace kavlo::store {
class SalesReport;
}

namespace kavlo::ui {

// UniDataSource1: the listed sales as a read-only table for RzDBGrid1, one
// column per field of the query (id, rfid_no, sName, fAmount, dDate). The
// vertical header is the grid's row indicator and marks the current row.
class SalesGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Id, Rfid, Name, Amount, Date, ColumnCount };

    explicit SalesGridModel(const store::SalesReport& report, QObject* parent = nullptr);

    // The report's rows or current row changed.
    void rowsChanged();
    void currentRowChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const store::SalesReport& m_report;
    int m_rows = 0;      // as last announced to the views
    int m_marked = -1;   // the row the indicator marks
};

} // namespace kavlo::ui
