/*
 * Lays the template's bands out on pages and fills their texts from the data sets. Run gathers the
 * aggregates used in texts, then makes one or two passes. A pass walks the master bands record by
 * record, adds the record to the totals and places the band, while StartPage and EndPage supply
 * title, header and footer. Expanding a text calls back into FieldValue, NamedValue and
 * AggregateValue, so page number, line number and totals must be up to date before a band is
 * placed. FY holds the next free position on the current page.
 */
#include "report/ReportEngine.h"

#include "platform/SysUtils.h"
#include "report/Report.h"
#include "report/ReportDataSet.h"

#include <QDateTime>

namespace {
// A report of more pages or records than this is a template or dataset that never ends, not a
// document: the preparation stops with an error instead of running out of memory.
constexpr int FrxMaxPages = 20000;
constexpr int FrxMaxRecords = 1000000;
// Variables whose expressions name further variables: a longer chain is a template fault, refused
// before the nested evaluations run out of stack.
constexpr int FrxMaxVariableChain = 64;

// CollectAggregates and AggregateValue must both build the key here: "SUM" and "x" give "SUM(x)",
// and a difference in case or spacing would miss the stored total.
QString FrxAggregateKey(const QString &Function, const QString &Argument)
{
    return Function + QLatin1Char('(') + Argument + QLatin1Char(')');
}

// An unnamed view is reported under its band's name, so an error message still points to a place
// in the template.
QString FrxObjectName(const TfrxBand &Band, const TfrxView &View)
{
    return View.Name.isEmpty() ? Band.Name : View.Name;
}
} // namespace

TfrxEngine::TfrxEngine(const TfrxReport &Report, const TfrxTemplate &Template, const TfrxVariables &Variables)
    : FReport(Report), FTemplate(Template), FVariables(Variables)
{
}

bool TfrxEngine::IgnoreDivByZero() const
{
    return FReport.EngineOptions.IgnoreDevByZero;
}

TfrxDataSet *TfrxEngine::DataSetFor(const QString &Name) const
{
    return FReport.GetDataSet(Name.trimmed());
}

Variant TfrxEngine::FieldValue(const QString &DataSet, const QString &Field)
{
    // A missing data set or field is an error here, not an empty value, so a misspelt name stops
    // the preparation.
    TfrxDataSet *D = DataSetFor(DataSet);
    if (!D)
        throw EfrxExpressionError(QStringLiteral("datová sada \"%1\" neexistuje").arg(DataSet));
    if (!D->HasField(Field))
        throw EfrxExpressionError(QStringLiteral("datová sada \"%1\" nemá pole \"%2\"").arg(DataSet, Field));
    return D->GetValue(Field);
}

bool TfrxEngine::NamedValue(const QString &Name, Variant &Value)
{
    const QString U = Name.toUpper();
    // The built-in names are tested first, in any letter case, so a variable called Page or Date
    // can't replace them.
    if (U == QLatin1String("PAGE") || U == QLatin1String("PAGE#")) {
        Value = Variant(FPageNo);
        return true;
    }
    // Still 0 while the first or only pass runs, because Run sets FTotalPages after that pass.
    if (U == QLatin1String("TOTALPAGES") || U == QLatin1String("TOTALPAGES#")) {
        Value = Variant(FTotalPages);
        return true;
    }
    if (U == QLatin1String("LINE") || U == QLatin1String("LINE#")) {
        Value = Variant(FLine);
        return true;
    }
    if (U == QLatin1String("DATE")) {
        Value = Variant::FromDateTime(Date());
        return true;
    }
    // The time is returned as text, unlike DATE, which is a date value.
    if (U == QLatin1String("TIME")) {
        Value = Variant(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        return true;
    }
    const auto *Var = FVariables.Find(Name);
    if (!Var)
        return false;
    if (Var->HasValue) {
        Value = Var->Value;
        return true;
    }
    // The stack holds the variables now being evaluated. If A uses B and B uses A, the second
    // request for A finds it there and is refused before it can recurse.
    if (FVariableStack.contains(Var->Name, Qt::CaseInsensitive))
        throw EfrxExpressionError(QStringLiteral("proměnná %1 odkazuje sama na sebe").arg(Var->Name));
    if (FVariableStack.size() >= FrxMaxVariableChain)
        throw EfrxExpressionError(
            QStringLiteral("proměnná %1: řetěz proměnných je delší než %2").arg(Var->Name).arg(FrxMaxVariableChain));
    FVariableStack.push_back(Var->Name);
    try {
        // A blank expression gives an empty text. The name must leave the stack on both ways out,
        // or the next use of the variable would look like a reference to itself.
        Value = Var->Expression.trimmed().isEmpty() ? Variant(QString()) : frxEvaluate(Var->Expression, *this);
    } catch (...) {
        FVariableStack.pop_back();
        throw;
    }
    FVariableStack.pop_back();
    return true;
}

Variant TfrxEngine::AggregateValue(const QString &Function, const QString &Argument)
{
    // An aggregate that CollectAggregates didn't find in a text object counts as 0.
    const auto It = FAggregates.constFind(FrxAggregateKey(Function, Argument));
    if (It == FAggregates.constEnd())
        return Variant(0);
    // In a page footer the total of that page, elsewhere the total so far.
    const double V = FInFooter ? It->Page : It->Report;
    if (Function == QLatin1String("COUNT"))
        return Variant(int(V));
    return Variant(V);
}

// Registers the aggregates before the first record, since totals can't be made up later. The same
// aggregate used in several texts shares one entry, so a record is added to it once.
void TfrxEngine::CollectAggregates()
{
    for (const auto &Page : FTemplate.Pages)
        for (const auto &Band : Page.Bands)
            for (const auto &View : Band.Views)
                if (View.Kind == vkText)
                    for (const QString &Expr : frxTextExpressions(View.Text))
                        for (const auto &[Function, Argument] : frxFindAggregates(Expr)) {
                            TAggregate A;
                            A.Function = Function;
                            A.Argument = Argument;
                            FAggregates.insert(FrxAggregateKey(Function, Argument), A);
                        }
}

// Adds the data sets' current records to all totals, whichever master band is being printed.
// Functions other than SUM count 1 per record.
void TfrxEngine::Accumulate()
{
    for (auto &A : FAggregates) {
        double V = 1;
        if (A.Function == QLatin1String("SUM")) {
            Variant Value;
            try {
                Value = frxEvaluate(A.Argument, *this);
            } catch (const Exception &E) {
                throw EfrxTemplateError(QStringLiteral("Chyba ve výrazu SUM(%1): %2").arg(A.Argument, E.Message));
            }
            // An empty value adds nothing to a sum, but text that isn't a number stops the report.
            if (Value.IsNull() || Value.IsEmpty())
                V = 0;
            else if (VarIsNumeric(Value))
                V = Value.AsDouble();
            else
                throw EfrxTemplateError(
                    QStringLiteral("Chyba ve výrazu SUM(%1): hodnota '%2' není číslo").arg(A.Argument, frxValueText(Value)));
        }
        A.Page += V;
        A.Report += V;
    }
}

// The lowest position a band may reach, and also the footer's top. A 297 mm page with a 10 mm
// bottom margin and a 15 mm footer gives 272.
double TfrxEngine::BottomLimit() const
{
    const TfrxBand *Footer = FPage->FindBand(btPageFooter);
    return FPage->Height - FPage->BottomMargin - (Footer ? Footer->Height : 0);
}

// Copies the band's views to the last page as finished objects. Top already includes the top
// margin, so just the left margin is added here. FY is left alone: moving it is the caller's task.
void TfrxEngine::PlaceBand(const TfrxBand &Band, double Top)
{
    TfrxPreparedPage &Out = FPages.back();
    for (const TfrxView &View : Band.Views) {
        TfrxPreparedObject O;
        O.Kind = View.Kind;
        O.Rect = QRectF(FPage->LeftMargin + View.Left, Top + View.Top, View.Width, View.Height);
        O.Font = View.Font;
        O.HAlign = View.HAlign;
        O.WordWrap = View.WordWrap;
        O.Frame = View.Frame;
        O.Picture = View.Picture;
        O.LineWidth = View.LineWidth;
        if (View.Kind == vkText) {
            try {
                O.Text = frxExpandText(View.Text, *this);
            } catch (const Exception &E) {
                throw EfrxTemplateError(
                    QStringLiteral("Chyba v objektu %1 tiskové sestavy: %2").arg(FrxObjectName(Band, View), E.Message));
            }
        }
        Out.Objects.push_back(std::move(O));
    }
}

void TfrxEngine::StartPage()
{
    if (int(FPages.size()) >= FrxMaxPages)
        throw EfrxTemplateError(QStringLiteral("Tisková sestava má více než %1 stran.").arg(FrxMaxPages));
    TfrxPreparedPage Page;
    Page.Width = FPage->Width;
    Page.Height = FPage->Height;
    FPages.push_back(std::move(Page));
    // The number rises and the page totals are cleared before title and header are placed, as
    // their texts may ask for them. Both are placed directly, because EmitBand could start another
    // page from here.
    ++FPageNo;
    for (auto &A : FAggregates)
        A.Page = 0;
    FY = FPage->TopMargin;
    if (FPageNo == 1)
        if (const TfrxBand *Title = FPage->FindBand(btReportTitle)) {
            PlaceBand(*Title, FY);
            FY += Title->Height;
        }
    if (const TfrxBand *Header = FPage->FindBand(btPageHeader)) {
        PlaceBand(*Header, FY);
        FY += Header->Height;
    }
    FPageFresh = true;
}

void TfrxEngine::EndPage()
{
    if (const TfrxBand *Footer = FPage->FindBand(btPageFooter)) {
        // The flag makes AggregateValue return the page's totals while the footer's texts are
        // expanded. This must happen before StartPage clears them.
        FInFooter = true;
        PlaceBand(*Footer, BottomLimit());
        FInFooter = false;
    }
}

// The small tolerance absorbs rounding in the summed heights: 0.1 + 0.2 comes out slightly above
// 0.3 and would otherwise push a band that fits exactly to a new page.
void TfrxEngine::EmitBand(const TfrxBand &Band)
{
    // A band that does not fit goes to a new page; one taller than a whole page stays where it
    // is (cut at the bottom), or it would never be printed.
    if (FY + Band.Height > BottomLimit() + 1e-9 && !FPageFresh) {
        EndPage();
        StartPage();
    }
    PlaceBand(Band, FY);
    FY += Band.Height;
    FPageFresh = false;
}

void TfrxEngine::RunPass(const bool &Terminated)
{
    // Everything counted is reset, so a second pass doesn't double the sums. FTotalPages is kept,
    // since that pass needs it.
    FPages.clear();
    FPageNo = 0;
    FLine = 0;
    for (auto &A : FAggregates)
        A.Page = A.Report = 0;
    for (const TfrxPage &Page : FTemplate.Pages) {
        FPage = &Page;
        // Page numbers run on over the template's pages; the title is on the first one only.
        const int FirstPageNo = FPageNo;
        StartPage();
        if (FirstPageNo > 0)
            FPageFresh = true;
        for (const TfrxBand &Band : Page.Bands) {
            if (Band.Type != btMasterData)
                continue;
            TfrxDataSet *D = DataSetFor(Band.DataSetName);
            if (!D)
                throw EfrxTemplateError(QStringLiteral("Datová sada \"%1\" pásu %2 tiskové sestavy nebyla nalezena.")
                                            .arg(Band.DataSetName, Band.Name));
            // Initialize stands outside the try block: if it throws, Finalize isn't called. After
            // it, Finalize runs on success, error and termination alike.
            D->Initialize();
            try {
                D->First();
                FLine = 0;
                while (!D->Eof()) {
                    // Terminated is a reference and is read anew for each record. Stopping ends
                    // the record loop, but summary and footer are still placed on the pages made
                    // so far.
                    if (Terminated)
                        break;
                    // The limit applies to one master band, not to the whole report.
                    if (FLine >= FrxMaxRecords)
                        throw EfrxTemplateError(
                            QStringLiteral("Datová sada \"%1\" pásu %2 tiskové sestavy má více než %3 záznamů.")
                                .arg(Band.DataSetName, Band.Name)
                                .arg(FrxMaxRecords));
                    ++FLine;
                    // The page is broken before Accumulate, so that this record counts towards the
                    // page it is printed on. EmitBand then finds a fresh page and doesn't break
                    // again.
                    if (FY + Band.Height > BottomLimit() + 1e-9 && !FPageFresh) {
                        EndPage();
                        StartPage();
                    }
                    Accumulate();
                    EmitBand(Band);
                    D->Next();
                }
            } catch (...) {
                D->Finalize();
                throw;
            }
            D->Finalize();
        }
        if (const TfrxBand *Summary = Page.FindBand(btReportSummary)) {
            FInSummary = true;
            EmitBand(*Summary);
            FInSummary = false;
        }
        EndPage();
    }
}

TfrxPreparedPages TfrxEngine::Run(const bool &Terminated)
{
    CollectAggregates();
    if (FTemplate.Pages.empty())
        return {};
    // The first pass serves to count the pages. With three of them, TOTALPAGES prints as 3
    // throughout the second pass, which reads the data sets again from the start.
    if (FReport.EngineOptions.DoublePass) {
        RunPass(Terminated);
        FTotalPages = int(FPages.size());
    }
    RunPass(Terminated);
    if (!FReport.EngineOptions.DoublePass)
        FTotalPages = int(FPages.size());
    return std::move(FPages);
}
