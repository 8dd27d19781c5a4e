#pragma once

#include <QString>

#include <vector>

namespace kavlo::report {

// How wide a text is in the report's font, in report units. The layout asks
// it; the font machinery answers (FontMeasure), so the layout itself stays
// plain arithmetic.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual double width(const QString& text, bool bold) const = 0;
    virtual double ascent() const = 0;
    // Ascent and descent: the room one line needs.
    virtual double lineHeight() const = 0;
    // From one baseline to the next.
    virtual double lineSpacing() const = 0;
};

struct FittedLine {
    QString text;
    double width;
};

// The lines of a text in a box: it breaks at line breaks, wraps at the last
// blank that fits the width (a word wider than the box is broken between
// characters), and keeps only the lines that fit the height whole. Blanks at
// a wrap are dropped.
std::vector<FittedLine> FitText(const QString& text, double width, double height, bool bold,
                                const TextMeasure& measure);

} // namespace kavlo::report
