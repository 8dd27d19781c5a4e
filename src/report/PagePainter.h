#pragma once

#include "report/PreparedReport.h"
#include "report/ReportTemplate.h"

#include <QFont>
#include <QPageLayout>
#include <QPointF>

class QPagedPaintDevice;
class QPainter;

namespace kavlo::report {

// Draws laid-out pages on any device: the preview, a printer, a PDF file.
// Report units become device pixels by a scale; the font is set in points
// for the device, so it keeps its size whatever the resolution (the painter
// itself is never scaled, which would scale the font a second time).
class PagePainter {
public:
    explicit PagePainter(const FontDef& font);

    // scale: device pixels per report unit; origin: where the paper's top
    // left corner is, in device pixels.
    void paint(QPainter& painter, const ReportPage& page, double scale, QPointF origin = {}) const;

private:
    FontDef m_font;
};

// The template's paper without margins (the layout keeps its own): Qt would
// round margins to whole points.
QPageLayout ReportPageLayout(const ReportTemplate& layout);

// Paints pages first..last (counted from 0) of a report on a paged device
// whose page layout is already set. False when no painter could start on
// the device.
bool PaintReport(const PreparedReport& report, QPagedPaintDevice& device, int first, int last);

} // namespace kavlo::report
