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
    ReportTemplate t{
        .page = {215.9, 279.4, 10.0}, // US Letter, portrait
        .font = {"Arial", 10.0},
        .dataset = "frxDBDataset1",
        .dataBand = "MasterData1",
        .bands = {{
            {ReportTitle, "ReportTitle1", 68.03},
            {PageHeader, "PageHeader1", 22.68},
            {MasterData, "MasterData1", 22.68},
            {Footer, "Footer1", 37.80},
            {PageFooter, "PageFooter1", 22.68},
        }},
        .objects = {},
        .variables = {"d1", "d2"},
    };
    // The business name and the page number are centred on the band (centre
    // 370.20); the amount heading, the amounts and the total end at 585.83
    // (155 mm), so the figures stand in one column.
    t.objects = {
        {"Memo1", ReportTitle, "Brimtide", 304.06, 24.57, 132.28, LineHeight, true, Centre},
        {"Date", ReportTitle, "Printed Date: [Date] [Time]", 555.59, 0, 177.64, LineHeight, false, Right},
        {"Memo7", ReportTitle, "Dated: [d1]~[d2]", 3.78, 0, 219.21, LineHeight, false, Left},
        {"Memo3", PageHeader, "RFID", 3.78, 3.78, 94.49, LineHeight, true, Left},
        {"Memo2", PageHeader, "Name", 105.83, 3.78, 94.49, LineHeight, true, Left},
        {"Memo6", PageHeader, "Amount", 491.34, 4.00, 94.49, LineHeight, true, Right},
        {"Memo5", PageHeader, "Date", 623.62, 3.78, 113.39, LineHeight, true, Left},
        {"frxDBDataset1rfid_no", MasterData, "[frxDBDataset1.\"rfid_no\"]", 3.78, 0, 94.49, LineHeight, false, Left},
        {"frxDBDataset1sName", MasterData, "[frxDBDataset1.\"sName\"]", 102.05, -0.22, 351.50, LineHeight, false, Left},
        {"frxDBDataset1fAmount", MasterData, "[frxDBDataset1.\"fAmount\"]", 468.66, 0, 117.17, LineHeight, false, Right},
        {"frxDBDataset1dDate", MasterData, "[frxDBDataset1.\"dDate\"]", 604.72, 0.78, 124.72, LineHeight, false, Right},
        {"SysMemo1", Footer, "Total: [SUM(<frxDBDataset1.\"fAmount\">,MasterData1,2)]", 385.51, 7.56, 200.32, LineHeight,
         false, Right, "#,##.00"},
        {"Page", PageFooter, "[Page#]", 330.52, 1.89, 79.37, LineHeight, false, Centre},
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
