#include "report/ReportTemplate.h"

namespace kavlo::report {

namespace {

constexpr double LineHeight = 18.90;

// The shop's report with a counter column in front: the title, the total
// and the page number stay as they are; the header and the data band
// make room for the counter (the holder's text gives the room), and each
// counter's rows end in a group footer with its subtotal, whose figure
// stands in the amounts' column like the total's.
ReportTemplate MakeChainSalesReport()
{
    using enum Band;
    using enum Align;
    using namespace part;
    const ReportTemplate& shop = SalesReport();
    ReportTemplate t{shop.page, shop.font, {}, {}};
    for (const BandDef& band : shop.bands) {
        t.bands.push_back(band);
        if (band.band == MasterData)
            t.bands.push_back({GroupFooter, "GroupFooter1", 30.24});
    }
    for (const TextObject& object : shop.objects) {
        if (object.band != PageHeader && object.band != MasterData)
            t.objects.push_back(object);
    }
    const std::vector<TextObject> columns = {
        {"CounterHeader", PageHeader, {Text("Counter")}, 3.78, 3.78, 86.93, LineHeight, true, Left},
        {"RfidHeader", PageHeader, {Text("RFID")}, 94.49, 3.78, 86.93, LineHeight, true, Left},
        {"NameHeader", PageHeader, {Text("Name")}, 188.98, 3.78, 94.49, LineHeight, true, Left},
        {"AmountHeader", PageHeader, {Text("Amount")}, 491.34, 4.00, 94.49, LineHeight, true, Right},
        {"DateHeader", PageHeader, {Text("Date")}, 623.62, 3.78, 113.39, LineHeight, true, Left},
        {"CounterField", MasterData, {GroupName}, 3.78, 0, 86.93, LineHeight, false, Left},
        {"RfidField", MasterData, {FieldOf(Field::RfidNo)}, 94.49, 0, 86.93, LineHeight, false, Left},
        {"NameField", MasterData, {FieldOf(Field::Name)}, 185.20, -0.22, 279.68, LineHeight, false, Left},
        {"AmountField", MasterData, {FieldOf(Field::Amount)}, 468.66, 0, 117.17, LineHeight, false, Right},
        {"DateField", MasterData, {FieldOf(Field::Date)}, 604.72, 0.78, 124.72, LineHeight, false, Right},
        {"Subtotal", GroupFooter, {Text("Subtotal "), GroupName, Text(": "), GroupTotal}, 94.49, 3.78, 491.34,
         LineHeight, true, Right, "#,##.00"},
    };
    t.objects.insert(t.objects.end(), columns.begin(), columns.end());
    return t;
}

} // namespace

const ReportTemplate& ChainSalesReport()
{
    static const ReportTemplate t = MakeChainSalesReport();
    return t;
}

} // namespace kavlo::report
