#pragma once

#include "report/PreparedReport.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace kavlo::ui {

class PageView;

// The print preview: one page at a time, painted when it is shown, with
// print, page setup, zoom, page navigation and export to PDF and CSV. It
// opens maximised at 100 % (one report unit, 1/96 inch, to one pixel at
// 96 dpi); exec() shows it modal.
class ReportPreview : public QDialog {
    Q_OBJECT

public:
    explicit ReportPreview(const report::PreparedReport& report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const report::PreparedReport& report() const { return m_report; }
    int currentPage() const { return m_page; } // from 0
    double zoom() const { return m_zoom; }     // 1.0 is 100 %
    PageView* pageView() const { return m_view; }

    void showPage(int index);
    void setZoom(double zoom);

    // The printer Print uses: the system's default printer with the
    // template's paper, and what page setup changed on it since.
    QPrinter& printer();
    // Prints on a printer as it is set up (its page range, if any), without
    // a dialog. False when the printer would not start.
    bool print(QPrinter& printer);

    QAction* printAction() const { return m_print; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildToolBar();
    void printWithDialog();
    void pageSetup();
    void exportPdf();
    void exportCsv();
    void zoomBy(double factor);
    void zoomChosen(int index);
    void showState();

    const report::PreparedReport& m_report;
    std::unique_ptr<QPrinter> m_printer;
    int m_page = 0;
    double m_zoom = 1.0;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QAction* m_print = nullptr;
    QAction* m_first = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
};

// The sheet of paper in the preview: paints its page when shown, and lays
// the page out only when the page changes.
class PageView : public QWidget {
    Q_OBJECT

public:
    explicit PageView(const report::PreparedReport& report, QWidget* parent = nullptr);

    void setPage(int index);
    void setZoom(double zoom);
    int page() const { return m_index; }
    // The laid-out page on show.
    const report::ReportPage& shownPage() const { return m_page; }
    QSize sizeHint() const override;

signals:
    void painted(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize paperPixels() const;

    const report::PreparedReport& m_report;
    int m_index = -1;
    double m_zoom = 1.0;
    report::ReportPage m_page;
};

} // namespace kavlo::ui
