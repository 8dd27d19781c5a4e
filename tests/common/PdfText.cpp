/*
 * Reads a PDF's words and their boxes by running pdftotext -bbox and matching its HTML output with
 * regular expressions, one page element at a time. Each page keeps its words in the order
 * pdftotext gave them. lines() and lineStartingWith() both group the words by their top edge and
 * sort each group left to right, so tests compare text by line.
 */
#include "common/PdfText.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace kavlo::test {

namespace {

QString Unescape(QString text)
{
    // &amp; is replaced last, so text escaped as &amp;lt; becomes the literal &lt; and not <.
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

std::vector<std::vector<PdfWord>> Lines(const PdfPage& page)
{
    // Words of one line stand within a point or so of each other: objects
    // of one band may start a fraction of a millimetre apart.
    std::vector<PdfWord> words = page.words;
    std::stable_sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) { return a.yMin < b.yMin; });
    std::vector<std::vector<PdfWord>> lines;
    double top = 0;
    for (const PdfWord& w : words) {
        // A word more than 1.5 points below the first word of the current line starts a new line.
        // For example, tops 100, 100.8 and 101.4 share a line, and 101.6 starts the next one.
        if (lines.empty() || w.yMin - top > 1.5) {
            lines.emplace_back();
            top = w.yMin;
        }
        lines.back().push_back(w);
    }
    for (auto& line : lines)
        std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    return lines;
}

} // namespace

QStringList PdfPage::lines() const
{
    QStringList out;
    for (const auto& line : Lines(*this)) {
        QStringList words;
        for (const PdfWord& w : line)
            words << w.text;
        out << words.join(QLatin1Char(' '));
    }
    return out;
}

std::vector<PdfWord> PdfPage::lineStartingWith(const QString& start) const
{
    for (const auto& line : Lines(*this)) {
        QStringList words;
        for (const PdfWord& w : line)
            words << w.text;
        if (words.join(QLatin1Char(' ')).startsWith(start))
            return line;
    }
    return {};
}

std::vector<PdfPage> ReadPdf(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // If pdftotext is missing, runs past two minutes or exits non-zero, the result is no pages.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pageRe(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordRe(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfPage> pages;
    qsizetype pos = 0;
    while (true) {
        const QRegularExpressionMatch pm = pageRe.match(html, pos);
        if (!pm.hasMatch())
            break;
        // Words are matched only between this page's start tag and its closing tag, so none is
        // given to the next page. The next search starts at that closing tag.
        const qsizetype end = html.indexOf(QLatin1String("</page>"), pm.capturedEnd());
        PdfPage page;
        page.width = pm.captured(1).toDouble();
        page.height = pm.captured(2).toDouble();
        auto it = wordRe.globalMatch(html.mid(pm.capturedEnd(), end - pm.capturedEnd()));
        while (it.hasNext()) {
            const QRegularExpressionMatch wm = it.next();
            page.words.push_back({Unescape(wm.captured(5)), wm.captured(1).toDouble(), wm.captured(2).toDouble(),
                                  wm.captured(3).toDouble(), wm.captured(4).toDouble()});
        }
        pages.push_back(std::move(page));
        pos = end;
    }
    return pages;
}

} // namespace kavlo::test
