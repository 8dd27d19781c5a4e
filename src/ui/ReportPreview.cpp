/*
 * Shows a prepared report page by page in a maximized modal dialog and sends it to a printer, a
 * PDF or a CSV file. PageView paints one page, scaling report units by zoom and the screen's
 * logical DPI; ReportPreview holds it in a scroll area under a tool bar. Page and zoom changes go
 * through showPage and setZoom, which clamp the value, pass it to the view, then let showState
 * match the controls to it. The printer is made on first use and kept.
 */
#include "ui/ReportPreview.h"

#include "report/Exports.h"
#include "report/PagePainter.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kavlo::ui {

using report::ExportCsv;
using report::ExportError;
using report::ExportPdf;
using report::PageDef;
using report::PagePainter;
using report::PaintReport;
using report::PreparedReport;
using report::ReportPage;
using report::ReportPageLayout;
using report::UnitsPerInch;

namespace {

constexpr int PaperGap = 12; // grey around the sheet, in pixels
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 4.0;

// Fixed zoom steps of the drop-down; the last two entries fit the page.
const double ZoomSteps[] = {0.5, 0.75, 1.0, 1.5, 2.0};
// Indices of the two fit entries, right after the five ZoomSteps entries in the drop-down.
constexpr int PageWidthEntry = 5;
constexpr int WholePageEntry = 6;

} // namespace

PageView::PageView(const PreparedReport& report, QWidget* parent)
    : QWidget(parent)
    , m_report(report)
{
    // The paint event fills every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setPage(0);
}

void PageView::setPage(int index)
{
    // An out-of-range index lands on the first or last page; an unchanged one repaints nothing.
    index = std::clamp(index, 0, m_report.pageCount() - 1);
    if (index == m_index)
        return;
    m_index = index;
    m_page = m_report.page(index);
    update();
}

void PageView::setZoom(double zoom)
{
    m_zoom = zoom;
    // The scroll area leaves its widget at whatever size it is given, so the view resizes itself
    // to the new paper size.
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize PageView::paperPixels() const
{
    const PageDef& p = m_report.layout().page;
    // Pixels per report unit. E.g. at zoom 1.5 and 96 DPI a page 8.5 inches wide becomes 8.5 × 1.5
    // × 96 = 1224 pixels.
    const double scale = m_zoom * logicalDpiX() / UnitsPerInch;
    return QSize(qRound(p.widthUnits() * scale), qRound(p.heightUnits() * scale));
}

QSize PageView::sizeHint() const
{
    return paperPixels() + QSize(2 * PaperGap, 2 * PaperGap);
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QSize paper = paperPixels();
    // Centred when the view is wider than the paper, but never nearer than PaperGap to the left
    // edge.
    const QPoint origin(std::max(PaperGap, (width() - paper.width()) / 2), PaperGap);
    // A translucent shadow 3 pixels down and right; the white sheet then covers all but its edge.
    painter.fillRect(QRect(origin + QPoint(3, 3), paper), QColor(0, 0, 0, 80));
    painter.fillRect(QRect(origin, paper), Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter(m_report.layout().font).paint(painter, m_page, m_zoom * logicalDpiX() / UnitsPerInch, origin);
    emit painted(m_index);
}

ReportPreview::ReportPreview(const PreparedReport& report, QWidget* parent)
    : QDialog(parent)
    , m_report(report)
{
    setWindowTitle(QStringLiteral("Preview"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    // No parent here: setWidget reparents the view into the scroll area, which then owns it.
    m_view = new PageView(report);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view->resize(m_view->sizeHint());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Needs the layout made above, and puts the tool bar above the scroll area added next.
    buildToolBar();
    layout->addWidget(m_scroll, 1);
    showState();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::buildToolBar()
{
    auto* bar = new QToolBar(this);
    layout()->addWidget(bar);
    m_print = bar->addAction(QStringLiteral("Print"), this, &ReportPreview::printWithDialog);
    m_print->setShortcut(QKeySequence::Print);
    bar->addAction(QStringLiteral("Page Setup"), this, &ReportPreview::pageSetup);
    QAction* pdf = bar->addAction(QStringLiteral("Export PDF"), this, &ReportPreview::exportPdf);
    pdf->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    bar->addAction(QStringLiteral("Export CSV"), this, &ReportPreview::exportCsv);
    bar->addSeparator();

    // Steps of 0.8 and 1.25 undo each other; setZoom clamps the result to 25%–400%.
    bar->addAction(QStringLiteral("Zoom Out"), this, [this] { zoomBy(1 / 1.25); });
    m_zoomBox = new QComboBox(bar);
    for (double step : ZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(qRound(step * 100)));
    m_zoomBox->addItem(QStringLiteral("Page Width"));
    m_zoomBox->addItem(QStringLiteral("Whole Page"));
    bar->addWidget(m_zoomBox);
    // activated fires also when the shown entry is chosen again, so a fit entry refits after the
    // window changes size.
    connect(m_zoomBox, &QComboBox::activated, this, &ReportPreview::zoomChosen);
    bar->addAction(QStringLiteral("Zoom In"), this, [this] { zoomBy(1.25); });
    bar->addSeparator();

    m_first = bar->addAction(QStringLiteral("First"), this, [this] { showPage(0); });
    m_previous = bar->addAction(QStringLiteral("Previous"), this, [this] { showPage(m_page - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setRange(1, m_report.pageCount());
    m_pageBox->setKeyboardTracking(false);
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(QStringLiteral(" of %1 ").arg(m_report.pageCount()), bar);
    bar->addWidget(m_pageCount);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int number) { showPage(number - 1); });
    m_next = bar->addAction(QStringLiteral("Next"), this, [this] { showPage(m_page + 1); });
    m_last = bar->addAction(QStringLiteral("Last"), this, [this] { showPage(m_report.pageCount() - 1); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Close"), this, &QDialog::reject);
}

void ReportPreview::showPage(int index)
{
    // Previous on the first page or PageDown on the last leaves m_page unchanged.
    m_page = std::clamp(index, 0, m_report.pageCount() - 1);
    m_view->setPage(m_page);
    showState();
}

void ReportPreview::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    m_view->setZoom(m_zoom);
    showState();
}

void ReportPreview::zoomBy(double factor) { setZoom(m_zoom * factor); }

void ReportPreview::zoomChosen(int index)
{
    const PageDef& p = m_report.layout().page;
    const double unitPixels = logicalDpiX() / UnitsPerInch;
    const QSize room = m_scroll->viewport()->size() - QSize(2 * PaperGap, 2 * PaperGap);
    // Fits divide the viewport, less the gaps, by the page's size at zoom 1. E.g. 1000 pixels of
    // room for a page 800 pixels wide gives 1.25.
    if (index == PageWidthEntry)
        setZoom(room.width() / (p.widthUnits() * unitPixels));
    else if (index == WholePageEntry)
        setZoom(std::min(room.width() / (p.widthUnits() * unitPixels), room.height() / (p.heightUnits() * unitPixels)));
    else if (index >= 0 && index < PageWidthEntry)
        setZoom(ZoomSteps[index]);
}

void ReportPreview::showState()
{
    // Blocked so that setting the spin box and the zoom box does not call back into showPage or
    // zoomChosen.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_page + 1);
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < m_report.pageCount());
    m_last->setEnabled(m_page + 1 < m_report.pageCount());
    const QSignalBlocker blockZoom(m_zoomBox);
    const QString percent = QStringLiteral("%1%").arg(qRound(m_zoom * 100));
    // Only a zoom that rounds to a step's percent selects its entry.
    const int entry = m_zoomBox->findText(percent);
    if (entry >= 0) {
        m_zoomBox->setCurrentIndex(entry);
    } else {
        // Other zooms, such as 125% or a fit, show no entry, only the percent as placeholder text.
        m_zoomBox->setEditable(false);
        m_zoomBox->setCurrentIndex(-1);
        m_zoomBox->setPlaceholderText(percent);
    }
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Other keys go on to QDialog, so Escape still closes the preview.
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        showPage(m_report.pageCount() - 1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QPrinter& ReportPreview::printer()
{
    // Kept afterwards, so choices made in Page Setup or the print dialog carry over to later
    // prints.
    if (!m_printer) {
        // A new QPrinter is the system's default printer.
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageLayout(ReportPageLayout(m_report.layout()));
        m_printer->setFullPage(true);
        m_printer->setDocName(QStringLiteral("Sales report"));
    }
    return *m_printer;
}

bool ReportPreview::print(QPrinter& printer)
{
    int first = 0;
    int last = m_report.pageCount() - 1;
    // Printer pages are 1-based, 0 when unset. E.g. 3 to 0 on a 5-page report prints indices 2 to
    // 4; a range past the end ends at the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage() - 1, 0, last);
        last = std::clamp(printer.toPage() > 0 ? printer.toPage() - 1 : last, first, last);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = m_page;
    }
    // Whatever page setup chose, the sheet is used from its corner: the
    // layout keeps its own margins.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    return PaintReport(m_report, printer, first, last);
}

void ReportPreview::printWithDialog()
{
    QPrinter& p = printer();
    QPrintDialog dialog(&p, this);
    dialog.setMinMax(1, m_report.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!print(p))
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The report could not be sent to the printer %1.").arg(p.printerName()));
}

void ReportPreview::pageSetup()
{
    // Edits the kept printer; print() still resets its margins to zero.
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

void ReportPreview::exportPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export to PDF"),
                                                      QStringLiteral("sales-report.pdf"),
                                                      QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty())
        return;
    try {
        ExportPdf(m_report, path);
    } catch (const ExportError& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.what()));
    }
}

void ReportPreview::exportCsv()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export to CSV"),
                                                      QStringLiteral("sales-report.csv"),
                                                      QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    try {
        ExportCsv(m_report.rows(), path);
    } catch (const ExportError& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.what()));
    }
}

} // namespace kavlo::ui
