/*
 * Measures text in report units by measuring at a 1000-pixel font and scaling down. Each Face
 * fills a table of advances for characters below U+0300 once, when it is built; a width is the sum
 * of those advances, or QFontMetricsF's measure of the whole text when any character is outside
 * the table. ReportFont is also the font the painter draws with, so measured and drawn widths
 * agree.
 */
#include "report/FontMeasure.h"

namespace kavlo::report {

namespace {

// Pixel size at which widths are measured.
constexpr int MeasurePixels = 1000;

QFont PixelFont(const FontDef& font, bool bold)
{
    QFont f = ReportFont(font, bold, font.pointSize);
    // The pixel size replaces the point size set by ReportFont.
    f.setPixelSize(MeasurePixels);
    return f;
}

} // namespace

QFont ReportFont(const FontDef& font, bool bold, double pointSize)
{
    QFont f(QString::fromLatin1(font.family));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

FontMeasure::Face::Face(const QFont& font)
    : metrics(font)
{
    for (std::size_t c = 0; c < advances.size(); ++c)
        advances[c] = metrics.horizontalAdvance(QChar(char16_t(c)));
}

double FontMeasure::Face::width(const QString& text) const
{
    double sum = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Control characters and other scripts go the long way.
        if (u < 0x20 || u >= advances.size())
            return metrics.horizontalAdvance(text);
        sum += advances[u];
    }
    return sum;
}

FontMeasure::FontMeasure(const FontDef& font)
    : m_regular(PixelFont(font, false))
    , m_bold(PixelFont(font, true))
    // The font's size in units: points are 1/72 inch, units 1/96.
    , m_scale(font.pointSize * UnitsPerInch / 72.0 / MeasurePixels)
    , m_ascent(m_regular.metrics.ascent() * m_scale)
    , m_lineHeight((m_regular.metrics.ascent() + m_regular.metrics.descent()) * m_scale)
    , m_lineSpacing(m_regular.metrics.lineSpacing() * m_scale)
{
}

double FontMeasure::width(const QString& text, bool bold) const
{
    // At 10 pt the scale is 10 × 96 / 72 / 1000 ≈ 0.01333, so a width of 600 measured pixels
    // becomes 8 units.
    return (bold ? m_bold : m_regular).width(text) * m_scale;
}

} // namespace kavlo::report
