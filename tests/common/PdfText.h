#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kavlo::test {

// The words of a PDF as poppler's pdftotext -bbox finds them, in points
// from the page's top left corner.
struct PdfWord {
    QString text;
    double xMin, yMin, xMax, yMax;
};

struct PdfPage {
    double width = 0;
    double height = 0;
    std::vector<PdfWord> words;

    // Words that stand on one line (the same top), left to right, joined by
    // one blank; lines from the top down.
    QStringList lines() const;
    // The line that starts with the given text; empty when there is none.
    std::vector<PdfWord> lineStartingWith(const QString& start) const;
};

// Every page of a PDF file; empty when pdftotext fails.
std::vector<PdfPage> ReadPdf(const QString& path);

inline constexpr double PointsPerMm = 72.0 / 25.4;

} // namespace kavlo::test
