#pragma once

#include "core/SaleRow.h"
#include "report/ReportTemplate.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace kavlo::report {

// The value callback: called with the name of a variable of the template
// and Value empty. A variable it leaves empty prints as nothing.
using GetValue = std::function<void(const QString& VarName, QVariant& Value)>;

// The sales report's d1 and d2: the first and the last day as given,
// compared with the name exactly. Any other name leaves Value empty.
void DateRangeValue(const QString& VarName, QVariant& Value, const QString& d1, const QString& d2);

// What a prepared report takes once, at its start: the date and time as
// the report writes them, the variables, and the total of the rows.
struct ReportValues {
    QString date;
    QString time;
    GetValue getValue;
    double total = 0;
};

// A run of consecutive rows printed as one group (a counter's sales in a
// report over a chain): its name and the subtotal of its amounts.
struct RowGroup {
    QString name;
    int rowCount = 0;
    double total = 0;
};

// An object's text with the values of the preparation filled in: what is
// left to fill is a field of the row being printed, the page number, or the
// group's name or subtotal (text: the display format).
struct ResolvedPart {
    enum class Kind { Literal, FieldValue, PageNumber, GroupName, GroupTotal };
    Kind kind = Kind::Literal;
    QString text;
    Field field = Field::Id;
};
using ResolvedText = std::vector<ResolvedPart>;

ResolvedText ResolveText(const TextObject& object, const ReportValues& values);

// The text of a resolved object for one row (null outside the data band)
// of one group (null without groups) on one page.
QString ExpandText(const ResolvedText& text, const SaleRow* row, int pageNumber, const RowGroup* group = nullptr);

// A field of a row as the report prints it: the whole text, the amount with
// "#,##0.00", NULL as nothing.
QString FieldText(const SaleRow& row, Field field);

} // namespace kavlo::report
