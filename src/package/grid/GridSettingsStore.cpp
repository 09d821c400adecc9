// The grid's state as keys of the settings text: applying the selected setting (grid keys, the
// column order, the histories, the column keys and the current filters) and saving it. A setting
// is read whole into a plan before anything of the grid changes, so a text that does not convert
// leaves the grid as it was.
#include "package/dataset/ZpIniFile.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterData.h"
#include "package/grid/GridSettingsCodes.h"
#include "package/grid/GridSettingsManager.h"
#include "package/grid/GridTypes.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Reading

// A node of the parsed text and the keys below it by name (compared without case). An empty
// text reads as an absent number or Boolean, as the INI store reads them.
class TKeys
{
public:
    // A null node is allowed and reads as a text without keys: Sub gives another empty reader and
    // the other calls their defaults, so chains of Sub need no checks. The node belongs to the
    // store and must outlive the reader.
    explicit TKeys(TZpIniFileValue *Node = nullptr) : FNode(Node) {}
    static TKeys Of(TZpIniFileSection *Section)
    {
        return TKeys(Section && Section->SectionExists() ? Section->NoValue() : nullptr);
    }

    TKeys Sub(const QString &Name) const { return TKeys(FNode ? FNode->AddOrGetValue(false, Name) : nullptr); }
    TZpIniFileValue *Value(const QString &Name) const
    {
        TZpIniFileValue *V = FNode ? FNode->AddOrGetValue(false, Name) : nullptr;
        // A node may exist just as a step towards deeper keys, like "C" in "C.5.Width"; without a
        // value of its own it counts as absent.
        return V && V->ValueExists() ? V : nullptr;
    }
    bool Has(const QString &Name) const { return Value(Name) != nullptr; }
    QString Str(const QString &Name, const QString &Default = QString()) const
    {
        TZpIniFileValue *V = Value(Name);
        return V ? V->ValueAsString() : Default;
    }
    // Whether a number is given; a text that is no whole number raises EConvertError.
    bool IntGiven(const QString &Name, int &Result) const
    {
        // Result stays untouched when false is returned. Callers that scale pixels need the
        // answer: a stored value is scaled, a default is taken as it is.
        TZpIniFileValue *V = Value(Name);
        if (!V || (V->ValueType() == TZpIniFileValueType::Str && V->ValueAsString().isEmpty()))
            return false;
        Result = V->ValueAsInteger();
        return true;
    }
    int Int(const QString &Name, int Default) const
    {
        int Result = Default;
        return IntGiven(Name, Result) ? Result : Default;
    }
    bool Bool(const QString &Name, bool Default) const
    {
        TZpIniFileValue *V = Value(Name);
        if (!V || (V->ValueType() == TZpIniFileValueType::Str && V->ValueAsString().isEmpty()))
            return Default;
        return V->ValueAsBoolean();
    }

    // The children holding keys, by their whole-number names in ascending order; a name that is
    // no whole number raises EConvertError.
    std::vector<std::pair<int, TKeys>> Numbered() const
    {
        std::vector<std::pair<int, TKeys>> List;
        if (!FNode)
            return List;
        for (int i = 0; i < FNode->ChildCount(); ++i) {
            TZpIniFileValue *Child = FNode->Child(i);
            // Children without keys are passed over before their name is converted, so a leftover
            // empty node neither raises an error nor gives an entry.
            if (HoldsKeys(Child))
                List.emplace_back(StrToInt(Child->ValueName()), TKeys(Child));
        }
        // Sorted by number, so "10" follows "2"; stable, so names of equal value, such as "1" and
        // "01", keep their order in the store.
        std::stable_sort(List.begin(), List.end(), [](const auto &A, const auto &B) { return A.first < B.first; });
        return List;
    }
    // The children's nodes (every column of a section's "C").
    std::vector<TKeys> Children() const
    {
        std::vector<TKeys> List;
        for (int i = 0; FNode && i < FNode->ChildCount(); ++i)
            List.emplace_back(FNode->Child(i));
        return List;
    }

private:
    static bool HoldsKeys(TZpIniFileValue *Node)
    {
        for (int i = 0; i < Node->ChildCount(); ++i)
            if (Node->Child(i)->ValueExists() || HoldsKeys(Node->Child(i)))
                return true;
        return false;
    }

    TZpIniFileValue *FNode;
};

// A pixel value written at SavedDPI, at ActualDPI (truncated towards zero, kept in 32 bits).
int Scaled(int Value, int ActualDPI, int SavedDPI)
{
    // The product is formed in 64 bits, where two 32-bit factors cannot overflow. A width of 25
    // saved at 96 DPI becomes 25 * 120 / 96 = 31 at 120 DPI (31.25 truncated). SavedDPI must not
    // be 0; UseSelectedSettings replaces values below 1 by 96.
    const int64_t V = int64_t(Value) * ActualDPI / SavedDPI;
    return int(std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// One filter as read: its data, or for the old layout's custom filter the stored conditions to
// put into the newest custom filter of the history.
struct TFilterPlan
{
    std::unique_ptr<TColumnFilterData> Data = std::make_unique<TColumnFilterData>();
    bool LegacyCustom = false;
};

void ReadConditions(TColumnFilterData *D, const TKeys &P)
{
    // The list is rebuilt from nothing. The numbers under "CND" give only the order, so entries 0
    // and 3 become conditions 0 and 1.
    D->SetConditionsCount(0);
    for (const auto &[n, K] : P.Sub(QStringLiteral("CND")).Numbered()) {
        TColumnFilterCondition *C = D->AddCondition();
        C->SetType(ReadFilterTypeCode(K.Str(QStringLiteral("Type")), false));
        int Index = -1;
        // One operand is taken, in this order: a non-empty "CheckBoxState", then a "CatalogIndex"
        // of 0 or more, then "Text". An index of -1 therefore falls through to the text, which is
        // empty when its key is absent.
        if (!K.Str(QStringLiteral("CheckBoxState")).isEmpty())
            C->SetCheckBoxState(K.Bool(QStringLiteral("CheckBoxState"), true));
        else if (!K.Str(QStringLiteral("CatalogIndex")).isEmpty() && (Index = K.Int(QStringLiteral("CatalogIndex"), -1)) >= 0)
            C->SetIndex(Index);
        else
            C->SetText(K.Str(QStringLiteral("Text")));
        TColumnFilterConditionOptions O;
        if (K.Bool(QStringLiteral("CaseSensitive"), false))
            O.Include(coCaseSensitive);
        // An absent key means on here but off for "CaseSensitive". WriteFilter relies on the
        // latter when it leaves out a false "CaseSensitive".
        if (K.Bool(QStringLiteral("IgnoreCZChars"), true))
            O.Include(coIgnoreCZChars);
        C->SetOptions(O);
    }
}

TFilterPlan ReadFilter(const TKeys &P)
{
    TFilterPlan Plan;
    TColumnFilterData *D = Plan.Data.get();
    D->SetConjuction(ReadConjuctionCode(P.Str(QStringLiteral("FilterConjuction"))));
    D->SetFilterName(P.Str(QStringLiteral("FilterName")));
    // The old layout kept the type of the whole filter.
    const bool Legacy = P.Has(QStringLiteral("FilterType"));
    const TFilterType T = ReadFilterTypeCode(P.Str(QStringLiteral("FilterType")), true);
    if (T != cft_none && T != cft_custom) {
        D->SetSimpleCondition(T);
        TColumnFilterConditionOptions O;
        if (P.Bool(QStringLiteral("CaseSensitive"), false))
            O.Include(coCaseSensitive);
        if (P.Bool(QStringLiteral("IgnoreCZChars"), true))
            O.Include(coIgnoreCZChars);
        D->GetCondition(0)->SetOptions(O);
    }
    Plan.LegacyCustom = Legacy && T == cft_custom;
    // An old filter without a type ends here, with its conjunction and name but no conditions
    // read.
    if (T == cft_none && Legacy)
        return Plan;
    // The new layout, the old custom filter and an old simple filter with exactly one numbered
    // condition take their conditions from "CND"; for the last, this replaces the condition set
    // above, type included. Any other old filter keeps that condition and adds the text:
    // "FilterType" = "EQ" with "FilterText" = "abc" and no "CND" gives one condition of that type
    // for "abc".
    if (!Legacy || T == cft_custom || P.Sub(QStringLiteral("CND")).Numbered().size() == 1)
        ReadConditions(D, P);
    else
        D->GetCondition(0)->SetText(P.Str(QStringLiteral("FilterText")));
    return Plan;
}

// What one column is to become, with the defaults filled in and a stored width already scaled, so
// that applying it needs neither the store nor another conversion.
struct TColumnPlan
{
    TCoolColumn *Column = nullptr;
    uint16_t P = 0xFFFF;
    uint16_t D = 0;
    bool Keyed = false;
    std::vector<TFilterPlan> History; // in loading order, the oldest first
    bool TitleVisible = true;
    int SortPriority = 0;
    TSortType SortType = csrtNo;
    bool Visible = true;
    bool Band = false;
    int Width = 0;
    TSummaryType Footer = cstNone;
    TSummaryType GroupFooter = cstNone;
    TFieldDataKind Kind = fdk_unknown;
    TFilterPlan Filter;
};

struct TGridPlan
{
    bool FilterVisible = true;
    bool AutoZoom = false;
    bool StatusBar = false;
    bool AutoRowResizing = false;
    int DefaultRowHeight = 0;
    int StatusBarWidth = 0;
    bool SettingsBar = false;
    std::vector<TColumnPlan> Columns; // in the new order
};

QString ColumnKey(const TCoolColumn *C)
{
    // Keyed by the column's own number and not by its index, so that stored keys still meet their
    // column after the columns were reordered.
    return QString::number(C->UniqueID());
}

// The new column order: stored positions first; a column without one lands right after the
// column keyed so far with the largest smaller design position, else at the end.
void OrderColumns(std::vector<TColumnPlan> &Columns)
{
    // These point into Columns, which must not grow or be reordered until the loop below is done;
    // the sort comes after their last use.
    std::vector<const TColumnPlan *> Keyed;
    for (const TColumnPlan &C : Columns)
        if (C.Keyed)
            Keyed.push_back(&C);
    for (TColumnPlan &C : Columns) {
        if (C.Keyed)
            continue;
        // The new column takes the position of its design neighbour and the sort then puts it
        // behind, having the larger D. With A (D 0, stored 1), C (D 2, stored 0) and a new B (D
        // 1), B gets 1 from A, and the order is C, A, B.
        const TColumnPlan *Before = nullptr;
        for (const TColumnPlan *K : Keyed)
            if (K->D < C.D && (!Before || K->D > Before->D))
                Before = K;
        C.P = Before ? Before->P : uint16_t(0xFFFF);
        // Placed columns serve as neighbours for the next new ones. With no stored positions at
        // all, the first column gets 0xFFFF and the others 0xFFFF too, from a neighbour or as the
        // fallback, so the sort by D gives the design order.
        Keyed.push_back(&C);
    }
    std::stable_sort(Columns.begin(), Columns.end(),
        [](const TColumnPlan &A, const TColumnPlan &B) { return A.P != B.P ? A.P < B.P : A.D < B.D; });
}

TGridPlan ReadPlan(TCustomCoolDBGrid *Grid, const TKeys &X, const TKeys &History, int ActualDPI, int SavedDPI)
{
    TGridPlan Plan;
    const TCoolGridOptions Def = Grid->Default_Options();
    Plan.FilterVisible = X.Bool(QStringLiteral("FilterVisible"), Grid->Default_FilterVisible());
    Plan.AutoZoom = X.Bool(QStringLiteral("AutoZoom"), Def.Contains(cgoAutoZoom));
    Plan.StatusBar = X.Bool(QStringLiteral("StatusBar"), Def.Contains(cgoStatusBar));
    Plan.AutoRowResizing = X.Bool(QStringLiteral("AutoRowResizing"), Def.Contains(cgoAutoRowResizing));
    int V = 0;
    Plan.DefaultRowHeight = X.IntGiven(QStringLiteral("DefaultRowHeight"), V) ? Scaled(V, ActualDPI, SavedDPI)
                                                                              : Grid->Default_DefaultRowHeight();
    Plan.StatusBarWidth = X.IntGiven(QStringLiteral("StatusBarWidth"), V) ? Scaled(V, ActualDPI, SavedDPI)
                                                                          : Grid->Default_StatusBarWidth();
    Plan.SettingsBar = X.Bool(QStringLiteral("SettingsBar"), Grid->Default_SettingsBarVisible());

    TCoolColumns *Cols = Grid->GetColumns();
    const TKeys XC = X.Sub(QStringLiteral("C"));
    const TKeys HC = History.Sub(QStringLiteral("C"));
    for (int i = 0; Cols && i < Cols->Count(); ++i) {
        TCoolColumn *Col = Cols->GetColumn(i);
        const TCoolColumnDefaults &Default = Col->Default;
        const TKeys Q = XC.Sub(ColumnKey(Col));
        TColumnPlan C;
        C.Column = Col;
        C.D = uint16_t(Default.Position);
        int Position = 0;
        // A negative position counts as not stored, and OrderColumns then places the column by its
        // design position.
        if (Q.IntGiven(QStringLiteral("Position"), Position) && Position >= 0) {
            C.P = uint16_t(Position & 0xFFFF);
            C.Keyed = true;
        }
        const auto Entries = HC.Sub(ColumnKey(Col)).Sub(QStringLiteral("H")).Numbered();
        // Entry 0 is the newest. Reading from the back puts the oldest first, so that applying
        // them in turn ends with the newest.
        for (auto It = Entries.rbegin(); It != Entries.rend(); ++It)
            C.History.push_back(ReadFilter(It->second));
        C.TitleVisible = Q.Bool(QStringLiteral("TitleVisible"), Default.TitleVisible);
        C.SortPriority = Q.Int(QStringLiteral("SortPriority"), Default.SortPriority);
        C.SortType = ReadSortTypeCode(Q.Str(QStringLiteral("SortType")), Q.Has(QStringLiteral("SortType")), Default.SortType);
        C.Visible = Q.Bool(QStringLiteral("Visible"), Default.Visible);
        C.Band = Q.Bool(QStringLiteral("Band"), Default.Band);
        C.Width = Q.IntGiven(QStringLiteral("Width"), V) ? Scaled(V, ActualDPI, SavedDPI) : Default.Width;
        C.Footer = ReadSummaryTypeCode(Q.Str(QStringLiteral("FooterType")), Q.Has(QStringLiteral("FooterType")),
            Default.FooterSummaryType);
        C.GroupFooter = ReadSummaryTypeCode(Q.Str(QStringLiteral("GFooterType")), Q.Has(QStringLiteral("GFooterType")),
            Default.GroupFooterSummaryType);
        C.Kind = ReadFieldDataKindCode(Q.Str(QStringLiteral("FieldKind")), Q.Has(QStringLiteral("FieldKind")),
            Default.FieldDataKind);
        // The current filter's keys lie directly under the column's node, beside "Width" and the
        // rest; those of the history lie under "H" and a number in another section.
        C.Filter = ReadFilter(Q);
        Plan.Columns.push_back(std::move(C));
    }
    OrderColumns(Plan.Columns);
    return Plan;
}

void ApplyFilter(TColumnFilter *F, const TFilterPlan &Plan)
{
    if (!Plan.LegacyCustom) {
        F->SetActualData(Plan.Data.get());
        return;
    }
    // The newest custom filter of the history (or two empty conditions), holding the stored
    // conditions.
    TColumnFilterData Start;
    // The filter first gets the stored conjunction and name without conditions, and is then
    // switched to custom, which draws on its history. The history must therefore be loaded before
    // this runs. The conditions are swapped in last, on a copy of the resulting data.
    Start.SetConjuction(Plan.Data->Conjuction());
    Start.SetFilterName(Plan.Data->FilterName());
    F->SetActualData(&Start);
    F->SetFilterType(cft_custom);
    TColumnFilterData D;
    D.Assign(F->DataActual());
    D.SetConditionsCount(0);
    for (int i = 0; i < Plan.Data->ConditionsCount(); ++i)
        D.AddCondition()->Assign(Plan.Data->GetCondition(i));
    F->SetActualData(&D);
}

void IncludeIf(TCoolGridOptions &Options, TCoolGridOption Option, bool On)
{
    if (On)
        Options.Include(Option);
    else
        Options.Exclude(Option);
}

// ---------------------------------------------------------------------------------------------
// Writing

// A value cannot hold a line break: one would end the line and start keys of its own.
QString OneLine(QString Value)
{
    // Each character is replaced by itself, so the length stays: a text with CR LF between two
    // words gets two spaces.
    for (QChar &Ch : Value)
        if (Ch == u'\r' || Ch == u'\n')
            Ch = u' ';
    return Value;
}

// Writes keys below a node, or below a path under a root whose node is made with the first key
// (a path without keys writes nothing).
class TKeyWriter
{
public:
    explicit TKeyWriter(TZpIniFileValue *Node) : FNode(Node) {}
    TKeyWriter(TZpIniFile *Ini, QString Section, QString Path)
        : FIni(Ini), FSection(std::move(Section)), FPath(std::move(Path))
    {
    }

    void Str(const QString &Name, const QString &Value) { Key(Name)->SetValueAsString(OneLine(Value)); }
    void Int(const QString &Name, int Value) { Key(Name)->SetValueAsInteger(Value); }
    void Bool(const QString &Name, bool Value) { Key(Name)->SetValueAsBoolean(Value); }

private:
    // In the path form the first key creates the section and the whole path, for example
    // "C.5.H.0.FilterName". Only then can the lookup of "C.5.H.0" find a node, which later keys
    // use directly.
    TZpIniFileValue *Key(const QString &Name)
    {
        if (FNode)
            return FNode->AddOrGetValue(true, Name);
        TZpIniFileValue *Root = FIni->GetSection(FSection, true)->NoValue();
        TZpIniFileValue *V = Root->AddOrGetValue(true, FPath + u'.' + Name);
        FNode = Root->AddOrGetValue(false, FPath);
        return V;
    }

    TZpIniFileValue *FNode = nullptr;
    TZpIniFile *FIni = nullptr;
    QString FSection;
    QString FPath;
};

void WriteFilter(TKeyWriter &W, const TColumnFilterData *D)
{
    if (D->ConditionsCount() > 1)
        W.Str(QStringLiteral("FilterConjuction"), ConjuctionCode(D->Conjuction()));
    if (!D->FilterName().isEmpty())
        W.Str(QStringLiteral("FilterName"), D->FilterName());
    for (int j = 0; j < D->ConditionsCount(); ++j) {
        const TColumnFilterCondition *C = D->GetCondition(j);
        const QString K = QStringLiteral("CND.%1.").arg(j);
        // A comparison or a match against no text at all (a cell the user emptied) asks for
        // nothing: it is kept as no condition, never as "contains ''" that the next start would
        // bring back invalid.
        const TFilterType T = C->ConditionType();
        // Equality and inequality are left out of this, since comparing with an empty text is a
        // real question: "equal to nothing" keeps its type, while a "contains" type without text
        // is written without one and reads back as cft_none.
        const bool AsksForText = T != cft_none && T != cft_equal && T != cft_unequal && T != cft_custom &&
            T != cft_nothing;
        if (T != cft_none && !(AsksForText && C->ConditionTextType() == cttText && C->GetText().isEmpty()))
            W.Str(K + QStringLiteral("Type"), FilterTypeCode(T));
        switch (C->ConditionTextType()) {
        case cttText:
            if (!C->GetText().isEmpty())
                W.Str(K + QStringLiteral("Text"), C->GetText());
            break;
        case cttCatalog: W.Int(K + QStringLiteral("CatalogIndex"), C->GetIndex()); break;
        case cttCheckBox: W.Bool(K + QStringLiteral("CheckBoxState"), C->GetCheckBoxState()); break;
        default: throw EGridException(QStringLiteral("Internal error 201110141534 !"));
        }
        if (C->Options().Contains(coCaseSensitive))
            W.Bool(K + QStringLiteral("CaseSensitive"), true);
        // Written for both values, so each condition leaves at least one key. Without it, a
        // condition with neither type nor text would have no keys, and Numbered would drop it on
        // reading.
        W.Bool(K + QStringLiteral("IgnoreCZChars"), C->Options().Contains(coIgnoreCZChars));
    }
}

// Makes the same conversions as ReadConditions, for their errors alone; the values are thrown
// away. Numbered also raises for a condition whose name is no number.
void CheckFilterNumbers(const TKeys &P)
{
    int V = 0;
    for (const auto &[n, K] : P.Sub(QStringLiteral("CND")).Numbered())
        K.IntGiven(QStringLiteral("CatalogIndex"), V);
}

// Must name each integer key that ReadPlan and UseSelectedSettings read from a state section. A
// key added there and not here would fail only after SetSettingsString has replaced the store.
// Columns the grid does not have are checked too.
void CheckStateSection(TZpIniFileSection *Section)
{
    const TKeys X = TKeys::Of(Section);
    int V = 0;
    for (const char *Key : {"DPI", "DefaultRowHeight", "StatusBarWidth"})
        X.IntGiven(QString::fromLatin1(Key), V);
    for (const TKeys &Q : X.Sub(QStringLiteral("C")).Children()) {
        for (const char *Key : {"Position", "SortPriority", "Width"})
            Q.IntGiven(QString::fromLatin1(Key), V);
        CheckFilterNumbers(Q);
    }
}

void CheckSetSections(TZpIniFileSection *Section)
{
    if (!Section)
        return;
    // Sections nest at each ".", so "set.a.b" lies inside "set.a"; the recursion reaches both. The
    // section passed in is not checked itself, only those below it.
    for (int i = 0; i < Section->TopLevelSectionsCount(); ++i) {
        TZpIniFileSection *Sub = Section->SubSection(i);
        CheckStateSection(Sub);
        CheckSetSections(Sub);
    }
}

} // namespace

void TSettingsManager::CheckSettingsText(TZpIniFile *Ini)
{
    int V = 0;
    TKeys::Of(Ini->GetSection(QStringLiteral("general"), false)).IntGiven(QStringLiteral("settings-version"), V);
    CheckSetSections(Ini->GetSection(QStringLiteral("set"), false));
    CheckStateSection(Ini->GetSection(QStringLiteral("set-unsaved"), false));
    // Follows the path on which ReadPlan finds the histories: "C", the column, "H", the entry
    // number.
    for (const TKeys &Q : TKeys::Of(Ini->GetSection(QStringLiteral("set-history"), false)).Sub(QStringLiteral("C")).Children())
        for (const auto &[n, H] : Q.Sub(QStringLiteral("H")).Numbered())
            CheckFilterNumbers(H);
}

void TSettingsManager::UseSelectedSettings()
{
    if (!FGrid)
        return;
    // The defaults must have no stored section: when they are selected and unchanged, the lookup
    // below then finds nothing, and each key takes the grid's default. The section with an empty
    // name goes as well.
    FIni->DeleteSection(QStringLiteral("set."));
    FIni->DeleteSection(QStringLiteral("set.") + SettingsDefaultName());
    const QString X = StateSection();
    const TKeys XK = TKeys::Of(FIni->GetSection(X, false));
    int SavedDPI = XK.Int(QStringLiteral("DPI"), 96);
    if (SavedDPI <= 0)
        SavedDPI = 96;
    UpdateComboBoxText();
    // All conversions happen in this call, so an error leaves the grid unchanged. The plan keeps
    // no pointers into the store, so it stays valid even if the setters below lead to changes
    // there.
    const TGridPlan Plan = ReadPlan(FGrid, XK, TKeys::Of(FIni->GetSection(QStringLiteral("set-history"), false)),
        ActualDPI(), SavedDPI);

    TCoolColumns *Cols = FGrid->GetColumns();
    Cols->BeginUpdate();
    TryFinally(
        [&] {
            IncludeIf(FGrid->FOptions, cgoAutoZoom, Plan.AutoZoom);
            IncludeIf(FGrid->FOptions, cgoStatusBar, Plan.StatusBar);
            IncludeIf(FGrid->FOptions, cgoAutoRowResizing, Plan.AutoRowResizing);
            FGrid->SetFilterVisible(Plan.FilterVisible);
            FGrid->SetDefaultRowHeight(Plan.DefaultRowHeight);
            FGrid->SetStatusBarWidth(Plan.StatusBarWidth);
            FGrid->SetSettingsBarVisible(Plan.SettingsBar);
            // Placed from left to right: the column for index i comes from i or further right, so
            // moving it does not disturb those already placed.
            for (int i = 0; i < int(Plan.Columns.size()); ++i)
                Plan.Columns[size_t(i)].Column->SetIndex(i);
            for (const TColumnPlan &C : Plan.Columns) {
                TCoolColumn *Col = C.Column;
                // The history is rebuilt by making each stored entry the actual filter in turn,
                // oldest first; without the clearing, the entries would add to those already
                // there.
                Col->Filter()->ClearHistory();
                for (const TFilterPlan &H : C.History) {
                    ApplyFilter(Col->Filter(), H);
                    Col->Filter()->SetChanged(false);
                }
                Col->SetTitleVisible(C.TitleVisible);
                Col->SetSortPriority(C.SortPriority);
                Col->SetSortType(C.SortType);
                Col->SetVisible(C.Visible);
                Col->SetBand(C.Band);
                Col->SetWidth(C.Width);
                Col->SetFooterSummaryType(C.Footer);
                Col->SetGroupFooterSummaryType(C.GroupFooter);
                // May give the column a filter of another kind (it takes the history over).
                Col->SetFieldDataKind(0, C.Kind);
                // Comes last for two reasons: the data kind may have replaced the filter object,
                // which is why Filter() is asked again, and a LegacyCustom plan needs the history
                // to be loaded already.
                ApplyFilter(Col->Filter(), C.Filter);
            }
            Cols->UpdateParentWidths();
            FGrid->UpdateRowHeights(true, true);
            FGrid->UpdateBufferCount();
            FGrid->ResetVerticalOffset();
            FGrid->RecalculateVerticalOffset();
            FGrid->RecalculateHeights();
            FGrid->Filter_Apply_Check();
            FGrid->Invalidate();
            if (FGrid->Options().Contains(cgoAutoZoom))
                FGrid->Zoom(true);
        },
        [&] { Cols->EndUpdate(); });
}

void TSettingsManager::SaveSelectedSettings()
{
    if (!FGrid)
        return;
    const QString S = Selected();
    const bool C = Changed();
    // Written before the early return below, so that even a text with nothing but the defaults
    // carries its version.
    FIni->WriteIntValue(QStringLiteral("general"), QStringLiteral("settings-version"), FGrid->GridSettingsVersion());
    FIni->DeleteSection(QStringLiteral("set."));
    FIni->DeleteSection(QStringLiteral("set.") + SettingsDefaultName());
    if (!C && AnsiCompareText(S, SettingsDefaultName()) == 0)
        return;
    const QString X = StateSection();
    // Removed as a whole because only differences are written below: a key whose value is back at
    // its default would otherwise linger and be applied again.
    FIni->DeleteSection(X);
    TKeyWriter W(FIni->GetSection(X, true)->NoValue());
    const int DPI = ActualDPI();
    // Pixel values are stored unscaled, together with the DPI they belong to; ReadPlan converts
    // them when they are loaded at another one.
    W.Int(QStringLiteral("DPI"), DPI);
    const TCoolGridOptions Opt = FGrid->Options(), Def = FGrid->Default_Options();
    if (FGrid->FilterVisible() != FGrid->Default_FilterVisible())
        W.Bool(QStringLiteral("FilterVisible"), FGrid->FilterVisible());
    const struct
    {
        const char *Key;
        TCoolGridOption Option;
    } Bits[] = {{"AutoZoom", cgoAutoZoom}, {"StatusBar", cgoStatusBar}, {"AutoRowResizing", cgoAutoRowResizing}};
    for (const auto &B : Bits)
        if (Opt.Contains(B.Option) != Def.Contains(B.Option))
            W.Bool(QString::fromLatin1(B.Key), Opt.Contains(B.Option));
    if (FGrid->DefaultRowHeight() != FGrid->Default_DefaultRowHeight())
        W.Int(QStringLiteral("DefaultRowHeight"), FGrid->DefaultRowHeight());
    if (FGrid->StatusBarWidth() != FGrid->Default_StatusBarWidth())
        W.Int(QStringLiteral("StatusBarWidth"), FGrid->StatusBarWidth());
    if (FGrid->SettingsBarVisible() != FGrid->Default_SettingsBarVisible())
        W.Bool(QStringLiteral("SettingsBar"), FGrid->SettingsBarVisible());

    // One history serves all settings and is written anew each time. If a column went from five
    // entries to three, "H.3" and "H.4" would otherwise remain and come back on the next load.
    FIni->DeleteSection(QStringLiteral("set-history"));
    const QString History = QStringLiteral("set-history");
    TZpIniFileValue *Root = FIni->GetSection(X, true)->NoValue();
    TCoolColumns *Cols = FGrid->GetColumns();
    for (int i = 0; Cols && i < Cols->Count(); ++i) {
        TCoolColumn *Col = Cols->GetColumn(i);
        const QString Q = QStringLiteral("C.") + ColumnKey(Col);
        // Written for each column, even an unmoved one: the key marks the column as placed for
        // OrderColumns, and it creates the node that the lookup for the writer K below expects to
        // find.
        Root->AddOrGetValue(true, Q + QStringLiteral(".Position"))->SetValueAsInteger(i);
        TColumnFilter *F = Col->Filter();
        for (int n = 0; n < F->GetHistorySize(); ++n) {
            TKeyWriter H(FIni.get(), History, Q + QStringLiteral(".H.") + QString::number(n));
            WriteFilter(H, F->DataHistory(n));
        }
        TKeyWriter K(Root->AddOrGetValue(false, Q));
        const TCoolColumnDefaults &D = Col->Default;
        if (!Col->TitleVisible())
            K.Bool(QStringLiteral("TitleVisible"), false);
        // Priority and type are written even when they equal the defaults, so a saved sort does
        // not follow later changes of the column's defaults.
        K.Int(QStringLiteral("SortPriority"), Col->SortPriority());
        K.Str(QStringLiteral("SortType"), SortTypeCode(Col->SortType()));
        if (Col->Visible() != D.Visible)
            K.Bool(QStringLiteral("Visible"), Col->Visible());
        if (Col->Band() != D.Band)
            K.Bool(QStringLiteral("Band"), Col->Band());
        if (Col->Width() != D.Width)
            K.Int(QStringLiteral("Width"), Col->Width());
        if (Col->FooterSummaryType() != D.FooterSummaryType)
            K.Str(QStringLiteral("FooterType"), SummaryTypeCode(Col->FooterSummaryType()));
        if (Col->GroupFooterSummaryType() != D.GroupFooterSummaryType)
            K.Str(QStringLiteral("GFooterType"), SummaryTypeCode(Col->GroupFooterSummaryType()));
        if (Col->FieldDataKind() != D.FieldDataKind)
            K.Str(QStringLiteral("FieldKind"), FieldDataKindCode(Col->FieldDataKind()));
        // No "FilterType" is written, so ReadFilter takes these keys for the new layout and reads
        // the conditions from "CND".
        WriteFilter(K, F->DataActual());
    }
}
