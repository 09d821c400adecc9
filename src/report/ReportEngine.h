#pragma once
// The preparation of a report: bands laid out on pages record by record, texts filled in.
#include "report/ReportExpression.h"
#include "report/ReportPages.h"
#include "report/ReportTemplate.h"

#include <QHash>
#include <atomic>

class TfrxReport;
class TfrxVariables;
class TfrxDataSet;

class TfrxEngine : public IfrxExpressionContext
{
public:
    TfrxEngine(const TfrxReport &Report, const TfrxTemplate &Template, const TfrxVariables &Variables);

    // Both passes when the report asks for two. EfrxTemplateError names the object at fault.
    TfrxPreparedPages Run(const bool &Terminated);

    Variant FieldValue(const QString &DataSet, const QString &Field) override;
    bool NamedValue(const QString &Name, Variant &Value) override;
    Variant AggregateValue(const QString &Function, const QString &Argument) override;
    bool IgnoreDivByZero() const override;

private:
    const TfrxReport &FReport;
    const TfrxTemplate &FTemplate;
    const TfrxVariables &FVariables;

    TfrxPreparedPages FPages;
    const TfrxPage *FPage = nullptr;
    double FY = 0;         // millimetres from the page's top edge
    int FPageNo = 0;       // within this run
    int FTotalPages = 0;   // known in the second pass
    int FLine = 0;         // record number of the master band, from 1
    bool FPageFresh = false;
    bool FInFooter = false;
    bool FInSummary = false;
    QStringList FVariableStack; // guards against variables that refer to themselves

    // Running aggregates by "FUNCTION(argument)": the page's and the whole report's.
    struct TAggregate
    {
        QString Function, Argument;
        double Page = 0, Report = 0;
    };
    QHash<QString, TAggregate> FAggregates;

    void RunPass(const bool &Terminated);
    void CollectAggregates();
    void Accumulate();
    void StartPage();
    void EndPage();
    double BottomLimit() const;
    void PlaceBand(const TfrxBand &Band, double Top);
    void EmitBand(const TfrxBand &Band);
    TfrxDataSet *DataSetFor(const QString &Name) const;
};
