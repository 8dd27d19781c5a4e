#pragma once

#include "report/ReportTemplate.h"
#include "report/TextFit.h"

#include <QFont>
#include <QFontMetricsF>

#include <array>

namespace kavlo::report {

// The report's font as the painter sets it on a device: family and size of
// the template, bold or not, without hinting and without kerning, so that
// widths scale with the size, a line is the sum of its characters, and
// every device lays it out alike.
QFont ReportFont(const FontDef& font, bool bold, double pointSize);

// Widths in report units from the font's own outlines. Measures at a large
// size and scales down, so the result is free of rounding to pixels. Needs a
// QGuiApplication.
class FontMeasure : public TextMeasure {
public:
    explicit FontMeasure(const FontDef& font);

    double width(const QString& text, bool bold) const override;
    double ascent() const override { return m_ascent; }
    double lineHeight() const override { return m_lineHeight; }
    double lineSpacing() const override { return m_lineSpacing; }

private:
    struct Face {
        explicit Face(const QFont& font);
        double width(const QString& text) const;
        QFontMetricsF metrics;
        // Advances of the characters before U+0300 (Latin scripts), which
        // need no shaping: a line of them is the sum of its characters.
        std::array<double, 0x300> advances;
    };
    Face m_regular;
    Face m_bold;
    double m_scale; // units per measured pixel
    double m_ascent;
    double m_lineHeight;
    double m_lineSpacing;
};

} // namespace kavlo::report
