/*
 * Holds a report's template, variables and prepared pages and moves data between them. Loading
 * parses a template and then copies its options and variables into the report's own fields; saving
 * and preparing copy them back first, so that changes made there reach the template. Preparing
 * runs the engine over the template and keeps the resulting pages, which are then drawn one by one
 * or handed to the attached preview. The variables are a list in the order they were added with an
 * index of positions beside it, and the two have to change together.
 */
#include "report/Report.h"

#include "platform/Streams.h"
#include "report/ReportDataSet.h"
#include "report/ReportEngine.h"
#include "report/ReportPreview.h"

#include <QFile>
#include <QFileInfo>

// ---- variables

// Names are compared without letter case: the index holds each name case-folded.
const TfrxVariables::TItem *TfrxVariables::Find(const QString &Name) const
{
    // The pointer returned leads into FItems, so it is good only until a variable is added or
    // deleted.
    const auto It = FIndex.constFind(Name.toCaseFolded());
    return It == FIndex.constEnd() ? nullptr : &FItems[*It];
}

// The first spelling of a name is the one kept: after Item("Total"), Item("TOTAL") gives the same
// entry, still named Total.
TfrxVariables::TItem &TfrxVariables::Item(const QString &Name)
{
    const QString Key = Name.toCaseFolded();
    auto It = FIndex.constFind(Key);
    if (It == FIndex.constEnd()) {
        // The size before push_back is the position the new item is about to get: with three items
        // stored, 3.
        It = FIndex.insert(Key, FItems.size());
        FItems.push_back({Name, QString(), Variant(), false});
    }
    return FItems[*It];
}

void TfrxVariables::SetExpression(const QString &Name, const QString &Expression)
{
    TItem &I = Item(Name);
    I.Expression = Expression;
    // Clearing the flag puts the expression in force again, and with it the variable is written to
    // the template.
    I.HasValue = false;
    I.Value = Variant();
}

void TfrxVariables::SetValue(const QString &Name, const Variant &Value)
{
    TItem &I = Item(Name);
    I.Value = Value;
    // An expression set earlier stays stored but is not used while this flag is on.
    I.HasValue = true;
}

bool TfrxVariables::Exists(const QString &Name) const
{
    return Find(Name) != nullptr;
}

void TfrxVariables::Delete(const QString &Name)
{
    const auto It = FIndex.constFind(Name.toCaseFolded());
    if (It == FIndex.constEnd())
        return;
    FItems.erase(FItems.begin() + qsizetype(*It));
    // Erasing moves the later items down by one, so their positions in the index are rebuilt:
    // without item 1, the items at 2 and 3 stand at 1 and 2.
    FIndex.clear();
    for (std::size_t i = 0; i < FItems.size(); ++i)
        FIndex.insert(FItems[i].Name.toCaseFolded(), i);
}

void TfrxVariables::Clear()
{
    FItems.clear();
    FIndex.clear();
}

QString TfrxVariables::NameAt(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)].Name : QString();
}

// ---- the report

TfrxReport::TfrxReport(TComponent *AOwner) : TComponent(AOwner)
{
    Clear();
}

// The preview keeps its own copy of the pages, so the report may go first.
TfrxReport::~TfrxReport()
{
    // The preview may have been given to another report meanwhile; then it is left alone.
    if (FPreview && FPreview->Report() == this)
        FPreview->SetReport(nullptr);
}

// The file name, the datasets, the print options, IgnoreDevByZero and the preview stay as they
// were.
void TfrxReport::Clear()
{
    FTemplate = TfrxTemplate();
    TfrxPage Page;
    Page.Name = QStringLiteral("Page1");
    FTemplate.Pages.push_back(Page);
    FVariables.Clear();
    FPreparedPages.clear();
    ReportOptions = TfrxReportOptions();
    EngineOptions.DoublePass = false;
    FModified = false;
}

// Variables set before a load are dropped here, plain values too, so a program sets its values
// after loading.
void TfrxReport::TemplateToOptions()
{
    ReportOptions.Name = FTemplate.Name;
    ReportOptions.Description = FTemplate.Description;
    ReportOptions.Author = FTemplate.Author;
    ReportOptions.CreateDate = FTemplate.CreateDate;
    EngineOptions.DoublePass = FTemplate.DoublePass;
    FVariables.Clear();
    for (const auto &[Name, Expression] : FTemplate.Variables)
        FVariables.SetExpression(Name, Expression);
}

void TfrxReport::OptionsToTemplate()
{
    FTemplate.Name = ReportOptions.Name;
    FTemplate.Description = ReportOptions.Description;
    FTemplate.Author = ReportOptions.Author;
    FTemplate.CreateDate = ReportOptions.CreateDate;
    FTemplate.DoublePass = EngineOptions.DoublePass;
    // Plain values set by the program are not part of a template; expressions are.
    FTemplate.Variables.clear();
    for (const auto &I : FVariables.Items())
        if (!I.HasValue)
            FTemplate.Variables.emplace_back(I.Name, I.Expression);
}

void TfrxReport::LoadFromStream(TStream *Stream)
{
    // Only the rest of the stream after its position is read; with nothing left, FromXml gets
    // empty bytes.
    const qint64 Count = Stream->Size() - Stream->Position();
    const QByteArray Bytes = Count > 0 ? Stream->ReadBytes(Count) : QByteArray();
    TfrxTemplate Loaded = TfrxTemplate::FromXml(Bytes); // raises before anything changes
    FTemplate = std::move(Loaded);
    FPreparedPages.clear();
    TemplateToOptions();
    FModified = false;
}

void TfrxReport::SaveToStream(TStream *Stream)
{
    OptionsToTemplate();
    Stream->WriteBytes(FTemplate.ToXml());
}

void TfrxReport::LoadFromFile(const QString &FileName)
{
    TMemoryStream Stream;
    Stream.LoadFromFile(FileName);
    LoadFromStream(&Stream);
    // Set last, so a load that raises keeps the old name.
    FFileName = FileName;
}

void TfrxReport::SaveToFile(const QString &FileName)
{
    TMemoryStream Stream;
    SaveToStream(&Stream);
    Stream.SaveToFile(FileName); // whole or not at all
    // Reached only when the file was written; after an exception the old name and the modified
    // flag remain.
    FFileName = FileName;
    FModified = false;
}

void TfrxReport::AddDataSet(TfrxDataSet *DataSet)
{
    // Null and repeated datasets are ignored. The list does not own its datasets, so one that was
    // added has to be removed before it is freed.
    if (DataSet && std::find(FDataSets.begin(), FDataSets.end(), DataSet) == FDataSets.end())
        FDataSets.push_back(DataSet);
}

void TfrxReport::RemoveDataSet(TfrxDataSet *DataSet)
{
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), DataSet), FDataSets.end());
}

TfrxDataSet *TfrxReport::GetDataSet(const QString &UserName) const
{
    // Among the report's own datasets the first one added wins; the search of the whole process
    // comes only after them.
    for (TfrxDataSet *D : FDataSets)
        if (D->UserName().compare(UserName, Qt::CaseInsensitive) == 0)
            return D;
    return TfrxDataSet::FindByUserName(UserName);
}

bool TfrxReport::PrepareReport(bool ClearLastReport)
{
    OptionsToTemplate();
    FRunning = true;
    // A Terminate() called before this point has no effect on the new run.
    FTerminated = false;
    // Clears the running flag on leaving the method, also when the engine raises; otherwise the
    // report would count as running for good.
    struct TRunningReset
    {
        bool &Flag;
        ~TRunningReset() { Flag = false; }
    } Reset{FRunning};

    TfrxEngine Engine(*this, FTemplate, FVariables);
    TfrxPreparedPages Pages = Engine.Run(FTerminated); // raises with nothing changed
    if (ClearLastReport)
        FPreparedPages = std::move(Pages);
    else
        FPreparedPages.insert(FPreparedPages.end(), std::make_move_iterator(Pages.begin()),
                              std::make_move_iterator(Pages.end()));
    return true;
}

void TfrxReport::RenderPage(int PageIndex, QPainter &Painter, const QRectF &Target) const
{
    // An index out of range draws nothing.
    if (PageIndex >= 0 && PageIndex < PreparedPagesCount())
        frxRenderPage(FPreparedPages[size_t(PageIndex)], Painter, Target);
}

TfrxPreview *TfrxReport::Preview() const
{
    return FPreview.data();
}

void TfrxReport::SetPreview(TfrxPreview *Value)
{
    // The old preview is emptied and released only while it still shows this report. Setting the
    // same preview again keeps its pages.
    if (FPreview && FPreview != Value && FPreview->Report() == this) {
        FPreview->SetReport(nullptr);
        FPreview->SetPages({});
    }
    FPreview = Value;
    if (Value)
        Value->SetReport(this);
}

void TfrxReport::ShowPreparedReport()
{
    if (FPreview)
        FPreview->SetPages(FPreparedPages);
}
