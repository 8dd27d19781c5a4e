#include "report/ReportText.h"

#include "core/Numbers.h"

#include <QRegularExpression>

#include <optional>

namespace kavlo::report {

namespace {

std::optional<Field> FieldNamed(const QString& name)
{
    if (name == QLatin1String("id"))
        return Field::Id;
    if (name == QLatin1String("rfid_no"))
        return Field::RfidNo;
    if (name == QLatin1String("fAmount"))
        return Field::Amount;
    if (name == QLatin1String("dDate"))
        return Field::Date;
    if (name == QLatin1String("sName"))
        return Field::Name;
    return std::nullopt;
}

// A field reference: dataset."field", in angle brackets inside a larger
// expression.
std::optional<QString> FieldReference(const QString& expr, const QString& dataset)
{
    static const QRegularExpression re(QStringLiteral(R"re(^<?\s*([^."<>]+)\."([^"]+)"\s*>?$)re"));
    const QRegularExpressionMatch m = re.match(expr);
    if (!m.hasMatch() || m.captured(1) != dataset)
        return std::nullopt;
    return m.captured(2);
}

double AmountOrZero(const store::SaleRow& row) { return row.fAmount.value_or(0.0); }

// SUM(<dataset."field">,band[,flags]) over every row: the footer that shows
// it prints once, after the last row, so the running total is the whole.
std::optional<QVariant> Aggregate(const QString& expr, const TextContext& context, QString& error)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^SUM\s*\(\s*(<[^>]*>)\s*,\s*(\w+)\s*(?:,\s*(\d+)\s*)?\)$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(expr);
    if (!m.hasMatch())
        return std::nullopt;
    const QString dataset = QString::fromLatin1(context.layout->dataset);
    const std::optional<QString> field = FieldReference(m.captured(1), dataset);
    if (!field || FieldNamed(*field) != Field::Amount) {
        error = QStringLiteral("cannot sum %1").arg(m.captured(1));
        return QVariant();
    }
    if (m.captured(2) != QLatin1String(context.layout->dataBand)) {
        error = QStringLiteral("band %1 not found").arg(m.captured(2));
        return QVariant();
    }
    double sum = 0;
    for (const store::SaleRow& row : *context.rows)
        sum += AmountOrZero(row);
    return sum;
}

QString ValueText(const QVariant& value, const TextObject& object)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (object.displayFormat && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
                                 || value.typeId() == QMetaType::LongLong))
        return FormatFloat(QString::fromLatin1(object.displayFormat), value.toDouble());
    return value.toString();
}

// One expression, without its brackets.
TextPart Resolve(const QString& expr, const TextObject& object, const TextContext& context, QStringList& errors)
{
    const TextContext& c = context;
    const QString dataset = QString::fromLatin1(c.layout->dataset);
    if (const std::optional<QString> name = FieldReference(expr, dataset)) {
        if (const std::optional<Field> field = FieldNamed(*name))
            return {TextPart::Kind::FieldValue, {}, *field};
        errors << QStringLiteral("%1: field \"%2\" not found in %3").arg(QLatin1String(object.name), *name, dataset);
        return {};
    }
    if (expr == QLatin1String("Date"))
        return {TextPart::Kind::Literal, c.date};
    if (expr == QLatin1String("Time"))
        return {TextPart::Kind::Literal, c.time};
    if (expr == QLatin1String("Page#"))
        return {TextPart::Kind::PageNumber, {}};
    if (c.getValue) {
        QVariant value;
        c.getValue(expr, value);
        if (value.isValid())
            return {TextPart::Kind::Literal, ValueText(value, object)};
    }
    for (const char* variable : c.layout->variables)
        if (expr == QLatin1String(variable))
            return {};
    QString error;
    if (const std::optional<QVariant> value = Aggregate(expr, c, error)) {
        if (!error.isEmpty())
            errors << QStringLiteral("%1: %2").arg(QLatin1String(object.name), error);
        return {TextPart::Kind::Literal, ValueText(*value, object)};
    }
    errors << QStringLiteral("%1: unknown name or expression [%2]").arg(QLatin1String(object.name), expr);
    return {};
}

void AppendLiteral(CompiledText& parts, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!parts.empty() && parts.back().kind == TextPart::Kind::Literal)
        parts.back().text += text;
    else
        parts.push_back({TextPart::Kind::Literal, text});
}

} // namespace

CompiledText CompileText(const TextObject& object, const TextContext& context, QStringList& errors)
{
    const QString text = QString::fromUtf8(object.text);
    CompiledText parts;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) { // no further expression: the rest is plain text
            AppendLiteral(parts, text.mid(pos));
            break;
        }
        AppendLiteral(parts, text.mid(pos, open - pos));
        const TextPart part = Resolve(text.mid(open + 1, close - open - 1).trimmed(), object, context, errors);
        if (part.kind == TextPart::Kind::Literal)
            AppendLiteral(parts, part.text);
        else
            parts.push_back(part);
        pos = close + 1;
    }
    return parts;
}

QString FieldText(const store::SaleRow& row, Field field)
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

QString ExpandText(const CompiledText& text, const store::SaleRow* row, int pageNumber)
{
    // Most objects are a single field or a single literal: no copy.
    if (text.size() == 1) {
        const TextPart& p = text.front();
        if (p.kind == TextPart::Kind::Literal)
            return p.text;
        if (p.kind == TextPart::Kind::FieldValue)
            return row ? FieldText(*row, p.field) : QString();
        return QString::number(pageNumber);
    }
    QString out;
    for (const TextPart& p : text) {
        switch (p.kind) {
        case TextPart::Kind::Literal:
            out += p.text;
            break;
        case TextPart::Kind::FieldValue:
            if (row)
                out += FieldText(*row, p.field);
            break;
        case TextPart::Kind::PageNumber:
            out += QString::number(pageNumber);
            break;
        }
    }
    return out;
}

} // namespace kavlo::report
