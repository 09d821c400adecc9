// Report templates as the server stores them, and the expression language of their texts. The
// first byte picks what the rest is: even, a template's bytes, read, written back and read again
// to the same template, then loaded into a report and prepared; odd, lines "name=expression" of
// variables, a blank line and a text whose [expressions] are listed, searched for aggregates,
// evaluated and expanded by the report's preparation. Whatever the bytes, a fault is the
// template's or the expression's error, never a crash, and nesting or chains of any depth end in
// an error of their own.
#include "driver/FuzzSupport.h"

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "report/Report.h"
#include "report/ReportEngine.h"
#include "report/ReportExpression.h"

#include <cstdint>
#include <cstdlib>

namespace {

using fuzzsupport::Check;

void FuzzTemplate(const QByteArray &Bytes)
{
    TfrxTemplate T;
    try {
        T = TfrxTemplate::FromXml(Bytes);
    } catch (const EfrxTemplateError &) {
        return;
    }
    // What was read is written and read back unchanged.
    const QByteArray Written = T.ToXml();
    Check(TfrxTemplate::FromXml(Written) == T);
    TfrxReport Report;
    TBytesStream Stream(Written);
    Report.LoadFromStream(&Stream);
    try {
        Report.PrepareReport();
    } catch (const Exception &) {
    }
    Check(!Report.Running());
}

void FuzzExpressions(const QString &Input)
{
    const qsizetype Blank = Input.indexOf(QStringLiteral("\n\n"));
    const QString Text = Blank < 0 ? Input : Input.mid(Blank + 2);
    TfrxReport Report;
    if (Blank >= 0)
        for (const QString &Line : Input.left(Blank).split(u'\n')) {
            const qsizetype Eq = Line.indexOf(u'=');
            if (Eq > 0)
                Report.Variables().SetExpression(Line.left(Eq), Line.mid(Eq + 1));
        }
    Report.Variables().SetValue(QStringLiteral("Hodnota"), Variant(42));
    Report.EngineOptions.IgnoreDevByZero = Input.size() % 2;
    TfrxEngine Engine(Report, Report.Template(), Report.Variables());
    const std::vector<QString> Expressions = frxTextExpressions(Text);
    for (const QString &E : Expressions) {
        for (const auto &[Function, Argument] : frxFindAggregates(E))
            Check(Function == QLatin1String("SUM") || Function == QLatin1String("COUNT"));
        try {
            (void)frxValueText(frxEvaluate(E, Engine));
        } catch (const Exception &) {
        }
    }
    try {
        const QString Expanded = frxExpandText(Text, Engine);
        // A text without expressions stays as it is.
        if (Expressions.empty())
            Check(Expanded == Text);
    } catch (const EfrxExpressionError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray Rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        FuzzExpressions(QString::fromUtf8(Rest));
    else
        FuzzTemplate(Rest);
    return 0;
}
