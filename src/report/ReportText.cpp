/*
 * Turns a template's text object into printed text in two stages. ResolveText runs once per
 * preparation and folds fixed text, the print date and time, callback variables and the formatted
 * total into literal parts, merging neighbours. ExpandText runs for each placement and fills the
 * row field, the page number and the group's name or subtotal into what is left. FieldText gives
 * one field of a row as printed.
 */
#include "report/ReportText.h"

#include "core/Numbers.h"

namespace kavlo::report {

namespace {

// Empty text adds no part, and text that follows a literal is joined onto it. So "Total: "
// followed by the total becomes one literal, and ExpandText returns it without building a string.
void AppendLiteral(ResolvedText& parts, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!parts.empty() && parts.back().kind == ResolvedPart::Kind::Literal)
        parts.back().text += text;
    else
        parts.push_back({ResolvedPart::Kind::Literal, text});
}

// Without a callback, or when the callback leaves Value invalid, the variable gives empty text.
QString VariableText(const ReportValues& values, const char* name)
{
    QVariant value;
    if (values.getValue)
        values.getValue(QString::fromLatin1(name), value);
    return value.isValid() ? value.toString() : QString();
}

// Without a display format the total is written by QString::number, so 1234.5 gives "1234.5".
QString TotalText(const TextObject& object, double total)
{
    if (object.displayFormat)
        return FormatFloat(QString::fromLatin1(object.displayFormat), total);
    return QString::number(total);
}

} // namespace

void DateRangeValue(const QString& VarName, QVariant& Value, const QString& d1, const QString& d2)
{
    if (VarName == QLatin1String("d1"))
        Value = d1;
    else if (VarName == QLatin1String("d2"))
        Value = d2;
}

// Values known at preparation become literals now. Fields, page numbers and group parts stay
// placeholders because they change with each row, page and group.
ResolvedText ResolveText(const TextObject& object, const ReportValues& values)
{
    ResolvedText parts;
    for (const TextPart& part : object.parts) {
        switch (part.kind) {
        case TextPart::Kind::Text:
            AppendLiteral(parts, QString::fromUtf8(part.text));
            break;
        case TextPart::Kind::PrintDate:
            AppendLiteral(parts, values.date);
            break;
        case TextPart::Kind::PrintTime:
            AppendLiteral(parts, values.time);
            break;
        case TextPart::Kind::Variable:
            AppendLiteral(parts, VariableText(values, part.text));
            break;
        case TextPart::Kind::Total:
            AppendLiteral(parts, TotalText(object, values.total));
            break;
        case TextPart::Kind::FieldValue:
            parts.push_back({ResolvedPart::Kind::FieldValue, {}, part.field});
            break;
        case TextPart::Kind::PageNumber:
            parts.push_back({ResolvedPart::Kind::PageNumber, {}});
            break;
        case TextPart::Kind::GroupName:
            parts.push_back({ResolvedPart::Kind::GroupName, {}});
            break;
        case TextPart::Kind::GroupTotal:
            // The object's display format rides along in text; with no format it is empty, and
            // ExpandText then writes the subtotal with QString::number.
            parts.push_back({ResolvedPart::Kind::GroupTotal, QString::fromLatin1(object.displayFormat)});
            break;
        }
    }
    return parts;
}

// Each Field value returns inside the switch; the final return is reached only for a value outside
// the enum.
QString FieldText(const SaleRow& row, Field field)
{
    switch (field) {
    case Field::Id:
        return QString::number(row.id);
    case Field::RfidNo:
        return row.rfid_no;
    case Field::Amount:
        return AmountDisplay(row.fAmount);
    case Field::Date:
        return row.dDate;
    case Field::Name:
        return row.sName;
    }
    return {};
}

// A placeholder without its context gives empty text: a field with no row, or a group name or
// subtotal with no group.
QString ExpandText(const ResolvedText& text, const SaleRow* row, int pageNumber, const RowGroup* group)
{
    const auto partText = [&](const ResolvedPart& p) -> QString {
        switch (p.kind) {
        case ResolvedPart::Kind::Literal:
            return p.text;
        case ResolvedPart::Kind::FieldValue:
            return row ? FieldText(*row, p.field) : QString();
        case ResolvedPart::Kind::PageNumber:
            return QString::number(pageNumber);
        case ResolvedPart::Kind::GroupName:
            return group ? group->name : QString();
        case ResolvedPart::Kind::GroupTotal:
            if (!group)
                return {};
            return p.text.isEmpty() ? QString::number(group->total) : FormatFloat(p.text, group->total);
        }
        return {};
    };
    // Most objects are a single field or a single literal: no copy.
    if (text.size() == 1)
        return partText(text.front());
    // An empty ResolvedText reaches this loop and gives an empty string.
    QString out;
    for (const ResolvedPart& p : text)
        out += partText(p);
    return out;
}

} // namespace kavlo::report
