#pragma once

#include "report/ReportTemplate.h"
#include "store/SaleRow.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace kavlo::report {

// The value callback: called with the text of an expression that is neither
// a field of the dataset nor one of the report's own variables, and Value
// empty. Leaving Value empty lets the report resolve the name itself.
using GetValue = std::function<void(const QString& VarName, QVariant& Value)>;

// The fields of the dataset, as a data band's objects name them.
enum class Field { Id, RfidNo, Amount, Date, Name };

// One piece of an object's text after its expressions were looked at: text
// that stays the same for the whole report, a field of the row being
// printed, or the page number.
struct TextPart {
    enum class Kind { Literal, FieldValue, PageNumber };
    Kind kind = Kind::Literal;
    QString text;
    Field field = Field::Id;
};
using CompiledText = std::vector<TextPart>;

// What expressions are resolved against while a report is prepared. The
// date and time are those of the start of preparation.
struct TextContext {
    const ReportTemplate* layout;
    const std::vector<store::SaleRow>* rows;
    QString date;
    QString time;
    GetValue getValue;
};

// Resolves the expressions of an object's text. A name is looked up as a
// field of the dataset, then as the report's own variable (Date, Time,
// Page#), then through the value callback, then as a variable of the
// template, then as the aggregate SUM(<dataset."field">,band[,flags]) over
// every row. An expression none of them knows prints as nothing and adds a
// line to errors.
CompiledText CompileText(const TextObject& object, const TextContext& context, QStringList& errors);

// The text of a compiled object for one row (null outside the data band)
// on one page.
QString ExpandText(const CompiledText& text, const store::SaleRow* row, int pageNumber);

// A field of a row as the report prints it: the whole text, the amount with
// "#,##0.00", NULL as nothing.
QString FieldText(const store::SaleRow& row, Field field);

} // namespace kavlo::report
