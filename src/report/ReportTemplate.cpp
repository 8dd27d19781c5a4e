#include "report/ReportTemplate.h"

namespace kavlo::report {

double ReportTemplate::height(Band band) const
{
    for (const BandDef& b : bands)
        if (b.band == band)
            return b.height;
    return 0;
}

namespace {

// Every object is one line 18.90 units (5 mm) high.
constexpr double LineHeight = 18.90;

ReportTemplate MakeSalesReport()
{
    using enum Band;
    using enum Align;
    using namespace part;
    ReportTemplate t{
        .page = {215.9, 279.4, 10.0}, // US Letter, portrait
        .font = {"Arial", 10.0},
        .bands = {
            {ReportTitle, "ReportTitle1", 68.03},
            {PageHeader, "PageHeader1", 22.68},
            {MasterData, "MasterData1", 22.68},
            {Footer, "Footer1", 37.80},
            {PageFooter, "PageFooter1", 22.68},
        },
        .objects = {},
    };
    // The business name and the page number are centred on the band (centre
    // 370.20); the amount heading, the amounts and the total end at 585.83
    // (155 mm), so the figures stand in one column. d1 and d2 are the first
    // and the last day, which the value callback gives. The total is the
    // sum of the amounts of the printed rows; it prints once, after them.
    t.objects = {
        {"Memo1", ReportTitle, {Text("Brimtide")}, 304.06, 24.57, 132.28, LineHeight, true, Centre},
        {"Date", ReportTitle, {Text("Printed Date: "), PrintDate, Text(" "), PrintTime}, 555.59, 0, 177.64,
         LineHeight, false, Right},
        {"Memo7", ReportTitle, {Text("Dated: "), Variable("d1"), Text("~"), Variable("d2")}, 3.78, 0, 219.21,
         LineHeight, false, Left},
        {"Memo3", PageHeader, {Text("RFID")}, 3.78, 3.78, 94.49, LineHeight, true, Left},
        {"Memo2", PageHeader, {Text("Name")}, 105.83, 3.78, 94.49, LineHeight, true, Left},
        {"Memo6", PageHeader, {Text("Amount")}, 491.34, 4.00, 94.49, LineHeight, true, Right},
        {"Memo5", PageHeader, {Text("Date")}, 623.62, 3.78, 113.39, LineHeight, true, Left},
        {"frxDBDataset1rfid_no", MasterData, {FieldOf(Field::RfidNo)}, 3.78, 0, 94.49, LineHeight, false, Left},
        {"frxDBDataset1sName", MasterData, {FieldOf(Field::Name)}, 102.05, -0.22, 351.50, LineHeight, false, Left},
        {"frxDBDataset1fAmount", MasterData, {FieldOf(Field::Amount)}, 468.66, 0, 117.17, LineHeight, false, Right},
        {"frxDBDataset1dDate", MasterData, {FieldOf(Field::Date)}, 604.72, 0.78, 124.72, LineHeight, false, Right},
        {"SysMemo1", Footer, {Text("Total: "), Total}, 385.51, 7.56, 200.32, LineHeight, false, Right, "#,##.00"},
        {"Page", PageFooter, {PageNumber}, 330.52, 1.89, 79.37, LineHeight, false, Centre},
    };
    return t;
}

} // namespace

const ReportTemplate& SalesReport()
{
    static const ReportTemplate t = MakeSalesReport();
    return t;
}

} // namespace kavlo::report
