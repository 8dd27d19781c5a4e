#include "report/FontMeasure.h"

namespace kavlo::report {

namespace {

// Pixel size at which widths are measured.
constexpr int MeasurePixels = 1000;

QFont PixelFont(const FontDef& font, bool bold)
{
    QFont f = ReportFont(font, bold, font.pointSize);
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
    return f;
}

FontMeasure::FontMeasure(const FontDef& font)
    : m_regular(PixelFont(font, false))
    , m_bold(PixelFont(font, true))
    // The font's size in units: points are 1/72 inch, units 1/96.
    , m_scale(font.pointSize * UnitsPerInch / 72.0 / MeasurePixels)
    , m_ascent(m_regular.ascent() * m_scale)
    , m_lineHeight((m_regular.ascent() + m_regular.descent()) * m_scale)
    , m_lineSpacing(m_regular.lineSpacing() * m_scale)
{
}

double FontMeasure::width(const QString& text, bool bold) const
{
    return (bold ? m_bold : m_regular).horizontalAdvance(text) * m_scale;
}

} // namespace kavlo::report
