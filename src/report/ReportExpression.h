#pragma once
// Expressions of report texts: a text holds [expressions] between square brackets, each of them
// a dataset field (Students."Surname"), a variable, a system value (Page, TotalPages, Line,
// Date, Time), a number or a 'string', combined with + - * /, comparisons and functions
// (IIF, UpperCase, LowerCase, Trim, FormatFloat, DateToStr, SUM, COUNT).
#include "platform/Exceptions.h"
#include "platform/Variants.h"

#include <QString>
#include <utility>
#include <vector>

ZP_DECLARE_EXCEPTION(EfrxExpressionError, Exception);

// What an expression reads values from; the report's preparation implements it.
class IfrxExpressionContext
{
public:
    virtual ~IfrxExpressionContext() = default;
    // EfrxExpressionError for an unknown dataset or field.
    virtual Variant FieldValue(const QString &DataSet, const QString &Field) = 0;
    // A variable or system value; false when there is no such name.
    virtual bool NamedValue(const QString &Name, Variant &Value) = 0;
    // The running value of SUM or COUNT over the argument's text.
    virtual Variant AggregateValue(const QString &Function, const QString &Argument) = 0;
    virtual bool IgnoreDivByZero() const = 0;
};

// Evaluates one expression (without brackets). EfrxExpressionError names the fault.
Variant frxEvaluate(const QString &Expression, IfrxExpressionContext &Context);
// A text with every [expression] replaced by its value's text; a '[' without its ']' stays.
QString frxExpandText(const QString &Text, IfrxExpressionContext &Context);
// The expressions of a text, in order, without brackets.
std::vector<QString> frxTextExpressions(const QString &Text);
// The aggregate calls of an expression: function name (upper case) and argument text.
std::vector<std::pair<QString, QString>> frxFindAggregates(const QString &Expression);
// A value as a report prints it: numbers with the decimal comma, dates as dates, Null as "".
QString frxValueText(const Variant &Value);
