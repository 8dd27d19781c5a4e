#include "report/TextFit.h"

#include <cmath>

namespace kavlo::report {

namespace {

constexpr double Slack = 1e-6;

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

class LineBreaker {
public:
    LineBreaker(const QString& text, double width, bool bold, const TextMeasure& measure)
        : m_text(text), m_width(width), m_bold(bold), m_measure(measure)
    {
    }

    // The next line of the paragraph from pos on; pos moves past it and the
    // blanks after it.
    FittedLine next(qsizetype& pos) const
    {
        const QString rest = m_text.mid(pos);
        const double whole = m_measure.width(rest, m_bold);
        if (whole <= m_width + Slack) {
            pos = m_text.size();
            return {rest, whole};
        }
        // Ends of the candidate lines at blanks, widths grow with the end, so
        // the last one that fits is found by halving.
        std::vector<qsizetype> ends;
        for (qsizetype i = pos + 1; i < m_text.size(); ++i)
            if (IsBlank(m_text[i]) && !IsBlank(m_text[i - 1]))
                ends.push_back(i);
        qsizetype end = lastFitting(pos, ends);
        if (end < 0) { // the first word alone is too wide: break inside it
            std::vector<qsizetype> chars;
            for (qsizetype i = pos + 1; i < m_text.size(); ++i)
                chars.push_back(i);
            end = lastFitting(pos, chars);
            if (end < 0)
                end = pos + 1; // at least one character per line
        }
        FittedLine line{m_text.mid(pos, end - pos), 0};
        line.width = m_measure.width(line.text, m_bold);
        pos = end;
        while (pos < m_text.size() && IsBlank(m_text[pos]))
            ++pos;
        return line;
    }

private:
    qsizetype lastFitting(qsizetype start, const std::vector<qsizetype>& ends) const
    {
        qsizetype lo = 0, hi = qsizetype(ends.size()); // answer in [lo, hi)
        qsizetype found = -1;
        while (lo < hi) {
            const qsizetype mid = (lo + hi) / 2;
            if (m_measure.width(m_text.mid(start, ends[mid] - start), m_bold) <= m_width + Slack) {
                found = ends[mid];
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return found;
    }

    const QString& m_text;
    double m_width;
    bool m_bold;
    const TextMeasure& m_measure;
};

} // namespace

std::vector<FittedLine> FitText(const QString& text, double width, double height, bool bold,
                                const TextMeasure& measure)
{
    std::vector<FittedLine> lines;
    if (text.isEmpty() || measure.lineHeight() > height + Slack)
        return lines;
    const std::size_t maxLines =
        1 + std::size_t(std::floor((height - measure.lineHeight() + Slack) / measure.lineSpacing()));

    // The common case: one line that fits.
    const bool hasBreak = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!hasBreak) {
        const double w = measure.width(text, bold);
        if (w <= width + Slack) {
            lines.push_back({text, w});
            return lines;
        }
    }

    qsizetype start = 0;
    while (start <= text.size() && lines.size() < maxLines) {
        qsizetype stop = start;
        while (stop < text.size() && text[stop] != QLatin1Char('\n') && text[stop] != QLatin1Char('\r'))
            ++stop;
        const QString paragraph = text.mid(start, stop - start);
        if (paragraph.isEmpty()) {
            lines.push_back({QString(), 0});
        } else {
            LineBreaker breaker(paragraph, width, bold, measure);
            qsizetype pos = 0;
            while (pos < paragraph.size() && lines.size() < maxLines)
                lines.push_back(breaker.next(pos));
        }
        if (stop >= text.size())
            break;
        // "\r\n" is one break.
        start = stop + ((text[stop] == QLatin1Char('\r') && stop + 1 < text.size()
                         && text[stop + 1] == QLatin1Char('\n')) ? 2 : 1);
    }
    return lines;
}

} // namespace kavlo::report
