#pragma once

#include <array>
#include <vector>

namespace kavlo::report {

// Report units: 1/96 inch, one pixel at 96 dpi. Every position and size of
// the template below is in these units, except paper and margins (mm).
inline constexpr double UnitsPerInch = 96.0;
inline constexpr double UnitsPerMm = UnitsPerInch / 25.4;

constexpr double MmToUnits(double mm) { return mm * UnitsPerMm; }
constexpr double UnitsToMm(double units) { return units / UnitsPerMm; }

enum class Band { ReportTitle, PageHeader, MasterData, Footer, PageFooter };
enum class Align { Left, Centre, Right };

struct BandDef {
    Band band;
    const char* name;
    double height;
};

// One text object: a single line of text that wraps at its width and is cut
// at its height. Text between '[' and ']' is an expression. An object with a
// display format writes numeric values with it; others write them as text.
struct TextObject {
    const char* name;
    Band band;
    const char* text;
    double left;
    double top; // from the top of its band; may be slightly negative
    double width;
    double height;
    bool bold;
    Align align;
    const char* displayFormat = nullptr;
};

struct PageDef {
    double widthMm;
    double heightMm;
    double marginMm; // the same on all four sides

    double widthUnits() const { return MmToUnits(widthMm); }
    double heightUnits() const { return MmToUnits(heightMm); }
    double marginUnits() const { return MmToUnits(marginMm); }
    // The band width and the height between the top and bottom margins.
    double bodyWidth() const { return MmToUnits(widthMm - 2 * marginMm); }
    double bodyHeight() const { return MmToUnits(heightMm - 2 * marginMm); }
};

struct FontDef {
    const char* family;   // Liberation Sans stands in where Arial is absent
    double pointSize;
};

struct ReportTemplate {
    PageDef page;
    FontDef font;
    const char* dataset;      // the name the field references use
    const char* dataBand;     // the band that prints once per row
    std::array<BandDef, 5> bands; // in the order they are laid out
    std::vector<TextObject> objects;
    // Variables of the template itself. They hold no value: the value
    // callback gives theirs, and without it they print as nothing.
    std::vector<const char*> variables;

    double height(Band band) const;
};

// The printed sales report.
const ReportTemplate& SalesReport();

} // namespace kavlo::report
