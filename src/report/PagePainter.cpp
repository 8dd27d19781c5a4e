/*
 * Turns laid-out pages into drawing. PagePainter draws each placed line at its scaled position,
 * and ReportPageLayout gives the device the paper without margins. PaintReport starts one painter
 * on a paged device and paints the requested pages in order.
 */
#include "report/PagePainter.h"

#include "report/FontMeasure.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace kavlo::report {

PagePainter::PagePainter(const FontDef& font)
    : m_font(font)
{
}

void PagePainter::paint(QPainter& painter, const ReportPage& page, double scale, QPointF origin) const
{
    // Points are 1/72 inch of the device's logical resolution.
    const double pointSize = m_font.pointSize * scale * UnitsPerInch / painter.device()->logicalDpiY();
    const QFont regular = ReportFont(m_font, false, pointSize);
    const QFont bold = ReportFont(m_font, true, pointSize);
    painter.setPen(Qt::black);
    painter.setFont(regular);
    bool isBold = false;
    for (const PlacedLine& line : page.lines) {
        // The font is set again only when boldness changes between consecutive lines.
        if (line.object->bold != isBold) {
            isBold = line.object->bold;
            painter.setFont(isBold ? bold : regular);
        }
        painter.drawText(QPointF(origin.x() + line.x * scale, origin.y() + line.baseline * scale), line.text);
    }
}

QPageLayout ReportPageLayout(const ReportTemplate& layout)
{
    const QPageSize paper(QSizeF(layout.page.widthMm, layout.page.heightMm), QPageSize::Millimeter);
    // The size given in mm is Letter: take Qt's own id for it, so printers
    // are asked for Letter by name.
    const QPageSize named(QPageSize::id(paper.size(QPageSize::Millimeter), QPageSize::Millimeter,
                                        QPageSize::FuzzyMatch));
    // When no standard size matches, the fuzzy id yields an invalid size and the exact millimetre
    // size is used instead.
    QPageLayout pageLayout(named.isValid() ? named : paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                           QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
    // Full-page mode puts device coordinates at the paper's corner, so line positions already
    // include the template's margin.
    pageLayout.setMode(QPageLayout::FullPageMode);
    return pageLayout;
}

bool PaintReport(const PreparedReport& report, QPagedPaintDevice& device, int first, int last)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const PagePainter pagePainter(report.layout().font);
    // One scale serves both axes, taken from the horizontal resolution.
    const double scale = device.logicalDpiX() / UnitsPerInch;
    for (int i = first; i <= last; ++i) {
        // The painter begins on the first page; every later page must be opened first, and a
        // failed newPage stops painting.
        if (i > first && !device.newPage())
            return false;
        pagePainter.paint(painter, report.page(i), scale);
    }
    return painter.end();
}

} // namespace kavlo::report
