#pragma once

#include <vector>

namespace kavlo::report {

// Report units: 1/96 inch, one pixel at 96 dpi. Every position and size of
// the template below is in these units, except paper and margins (mm).
inline constexpr double UnitsPerInch = 96.0;
inline constexpr double UnitsPerMm = UnitsPerInch / 25.4;

constexpr double MmToUnits(double mm) { return mm * UnitsPerMm; }
constexpr double UnitsToMm(double units) { return units / UnitsPerMm; }

// GroupFooter closes a group of rows (a counter's sales in a report over a
// chain) with its subtotal; a report without groups prints none.
enum class Band { ReportTitle, PageHeader, MasterData, GroupFooter, Footer, PageFooter };
enum class Align { Left, Centre, Right };

struct BandDef {
    Band band;
    const char* name;
    double height;
};

// The fields of a sale row that the data band prints.
enum class Field { Id, RfidNo, Amount, Date, Name };

// One piece of a text object's text: fixed text, a field of the row being
// printed, a value taken once when the report is prepared (the date and time
// of the start, a variable the value callback gives, the total of the
// amounts), the number of the page, or the name or the subtotal of the
// group of rows being printed.
struct TextPart {
    enum class Kind { Text, FieldValue, PrintDate, PrintTime, Variable, Total, PageNumber, GroupName, GroupTotal };
    Kind kind;
    const char* text = nullptr; // Text: the text; Variable: its name
    Field field = Field::Id;    // FieldValue: the field
};

namespace part {
constexpr TextPart Text(const char* text) { return {TextPart::Kind::Text, text}; }
constexpr TextPart FieldOf(Field field) { return {TextPart::Kind::FieldValue, nullptr, field}; }
constexpr TextPart Variable(const char* name) { return {TextPart::Kind::Variable, name}; }
inline constexpr TextPart PrintDate{TextPart::Kind::PrintDate};
inline constexpr TextPart PrintTime{TextPart::Kind::PrintTime};
inline constexpr TextPart Total{TextPart::Kind::Total};
inline constexpr TextPart PageNumber{TextPart::Kind::PageNumber};
inline constexpr TextPart GroupName{TextPart::Kind::GroupName};
inline constexpr TextPart GroupTotal{TextPart::Kind::GroupTotal};
} // namespace part

// One text object: a single line of text that wraps at its width and is cut
// at its height. An object with a display format writes the total and the
// group's subtotal with it.
struct TextObject {
    const char* name;
    Band band;
    std::vector<TextPart> parts;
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

// The report as data: paper, font, bands and their text objects, each text
// made of typed parts, so nothing is looked up by name while printing.
struct ReportTemplate {
    PageDef page;
    FontDef font;
    std::vector<BandDef> bands; // in the order they are laid out
    std::vector<TextObject> objects;

    double height(Band band) const;
};

// The printed sales report.
const ReportTemplate& SalesReport();
// The same over a chain of shops: a counter column, and each counter's
// sales closed by its subtotal.
const ReportTemplate& ChainSalesReport();

} // namespace kavlo::report
