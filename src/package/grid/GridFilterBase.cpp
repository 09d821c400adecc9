// The column filter's data, history, setters, getters, change test and description.
#include "package/grid/GridFilterBase.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridTypes.h"
#include "package/visual/ZpCore.h"
#include "platform/Exceptions.h"

namespace {

[[noreturn]] void FilterListIndexError(int Index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// The condition whose value the value at c is: condition c, or for the whole filter its only
// condition (none when it has none or several).
const TColumnFilterCondition *FilterValueCondition(const TColumnFilterData *D, int c)
{
    if (c >= 0)
        return D->GetCondition(c);
    // With no condition or several, the null makes the value getters fall back to neutral answers:
    // empty text, index -1, an unchecked box and cttText as the text type.
    return D->ConditionsCount() == 1 ? D->GetCondition(0) : nullptr;
}

// A custom filter counts as off for the value setters because it has no single condition a value
// could go into; giving it one replaces it with a simple filter.
bool FilterTypeIsOff(TFilterType t)
{
    return t == cft_none || t == cft_custom;
}

} // namespace

const TFormatSettings &FormatSettingNum()
{
    // The copy of FormatSettings is made once, on the first call, so later changes to the global
    // settings don't reach it. The TColumnFilter constructor makes that call, which fixes the
    // moment at the first filter created, if not earlier.
    static const TFormatSettings Num = [] {
        TFormatSettings fs = FormatSettings;
        fs.DecimalSeparator = QLatin1Char('.');
        return fs;
    }();
    return Num;
}

// =============================================================================================
// Life cycle

TColumnFilter::TColumnFilter(TCoolColumnBase *ParentColumn, TEventFilterChanged OnChanged)
    : FParentColumn(ParentColumn), FDataActual(std::make_unique<TColumnFilterData>()),
      FOnChanged(std::move(OnChanged))
{
    (void)FormatSettingNum();
}

TColumnFilter::~TColumnFilter()
{
    // This callback runs before anything is torn down, so it can still read the data and history.
    // It is moved to a local and the member cleared first, so it isn't started a second time if
    // the handler comes back to this object.
    if (FOnFreeForEdit) {
        const TNotifyEvent Free = std::move(FOnFreeForEdit);
        FOnFreeForEdit = nullptr;
        Free(this);
    }
    FOnChangedForEdit = nullptr;
    FOnChangedForCustomEdit = nullptr;
    FOnChanged = nullptr;
    FDataHistory.clear();
    FDataBackup.reset();
    FDataActual.reset();
}

TCoolColumn *TColumnFilter::Column() const
{
    return dynamic_cast<TCoolColumn *>(FParentColumn);
}

void TColumnFilter::AssignTo(TPersistent *Dest)
{
    auto *D = dynamic_cast<TColumnFilter *>(Dest);
    if (!D) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // Without this test, assigning a filter to itself would clear the very history that the loop
    // below copies from.
    if (D == this)
        return;
    // Current data and history are carried over, the history as new objects owned by D. The
    // backup, FOptions and the callbacks of D stay as they are, and D's listeners are not told.
    D->FDataActual->Assign(FDataActual.get());
    D->FDataHistory.clear();
    for (const auto &H : FDataHistory) {
        auto Copy = std::make_unique<TColumnFilterData>();
        Copy->Assign(H.get());
        D->FDataHistory.push_back(std::move(Copy));
    }
}

// The central notification: the general listener is called first, then the two edit listeners, so
// the edits hear of a change after FOnChanged has dealt with it. Setters call it after the data is
// complete, because a listener may read the filter at once.
void TColumnFilter::DoChanged()
{
    if (FOnChanged)
        FOnChanged(this, false);
    if (FOnChangedForEdit)
        FOnChangedForEdit(this);
    if (FOnChangedForCustomEdit)
        FOnChangedForCustomEdit(this);
}

// =============================================================================================
// What the kinds supply: the defaults

TCatalogItem *TColumnFilter::GetHistoricalConditionsCatalogItemExtra(TFilterType, int, int, TConditionTextType) const
{
    return nullptr;
}

void TColumnFilter::iSetDefaultFilterType()
{
    SetFilterType(GetDefaultFilterType());
}

bool TColumnFilter::iGetDirectTextEditationPossible(int) const
{
    return true;
}

int TColumnFilter::iGetConditionEditMarginLeft(int, int) const
{
    return 0;
}

TFilterType TColumnFilter::GetDefaultFilterType() const
{
    return cft_equal;
}

void TColumnFilter::iDrawCondition(TCanvas *, TFilterType, int, int, TRect &, QString &) const
{
}

bool TColumnFilter::iCanDropDown(int) const
{
    // By default the drop-down depends on the history alone, so the condition index plays no part.
    return GetIsAnythingInHistoryExceptNone();
}

bool TColumnFilter::IsPressedKeyValid(const QString &, int, QChar) const
{
    return true;
}

void TColumnFilter::ModifyPastedText(const QString &, QString &) const
{
}

QString TColumnFilter::iGetSQLWhereString(int ConditionIndex) const
{
    QString S;
    QByteArray F;
    // Both halves are always built together by iGetSQLWhere, and this method and
    // iGetSQLWhereFilter each throw one away. A caller that needs both saves work by calling
    // iGetSQLWhere itself.
    iGetSQLWhere(ConditionIndex, S, F);
    return S;
}

QByteArray TColumnFilter::iGetSQLWhereFilter(int ConditionIndex) const
{
    QString S;
    QByteArray F;
    iGetSQLWhere(ConditionIndex, S, F);
    return F;
}

void TColumnFilter::iGetSQLWhere(int, QString &SQLString, QByteArray &SQLFilter) const
{
    SQLString.clear();
    SQLFilter.clear();
}

void TColumnFilter::GetSQLStrAt(int c, const QString &Value, QString &SQLString, QByteArray &SQLFilter) const
{
    GetSQLStr(OptionAt(c, coIgnoreCZChars), OptionAt(c, coCaseSensitive), GetConditionType(c), Value, SQLString,
        SQLFilter);
}

// Settles the cases that need no look at the text itself: true or false is a final answer, while
// nullopt means that the text is not empty, the type is allowed, and the caller still has to judge
// the content. Empty text is valid with cft_equal and cft_unequal, where it asks whether the value
// is empty, and with cft_none.
std::optional<bool> TColumnFilter::TypedTextValidity(int c) const
{
    if (GetConditionTextType(c) != cttText)
        return false;
    const TFilterType t = GetConditionType(c);
    if (GetConditionText(c).isEmpty())
        return t == cft_none || t == cft_equal || t == cft_unequal;
    if (!(iGetPossibleFilterTypesFor() - cft_custom).Contains(t))
        return false;
    return std::nullopt;
}

// =============================================================================================
// Column access

QString TColumnFilter::FieldExpression() const
{
    return FParentColumn ? FParentColumn->Make_GetFieldName(false) : QString();
}

TFieldDataKind TColumnFilter::ColumnDataKind() const
{
    const TCoolColumn *C = Column();
    return C ? C->FieldDataKind() : fdk_unknown;
}

TZpField *TColumnFilter::ColumnField() const
{
    TCoolColumn *C = Column();
    return C ? C->Field() : nullptr;
}

void TColumnFilter::SetFilterEqualToFieldText()
{
    if (TZpField *Field = ColumnField()) {
        // The type goes first, since SetFilterText on a filter that is off would pick the default
        // type instead of equality. Each call notifies on its own, so listeners can be told twice
        // and see the new type with the old value in between.
        SetFilterType(cft_equal);
        SetFilterText(Field->AsString());
    }
}

TCatalog *TColumnFilter::ColumnCatalog() const
{
    const TCoolColumn *C = Column();
    return C ? C->Catalog() : nullptr;
}

TZpImageList *TColumnFilter::CoreImageList16() const
{
    TZpDPIInfo *E = GetZpCore()->GetDPIInfo(FParentColumn);
    return E ? E->GetCoreZpImageList(ilt16, false) : nullptr;
}

// =============================================================================================
// Values

const TColumnFilterData *TColumnFilter::DataAt(int h) const
{
    // Any negative h stands for the current filter, so the GetHistorical... getters built on this
    // method serve both the current filter and the history. Entries count from 0, the most
    // recently applied one; an index past the end throws.
    if (h < 0)
        return FDataActual.get();
    if (h >= int(FDataHistory.size()))
        FilterListIndexError(h);
    return FDataHistory[size_t(h)].get();
}

TColumnFilterData *TColumnFilter::DataHistory(int h) const
{
    // Stricter than DataAt: a negative h throws here instead of meaning the current filter.
    if (h < 0 || h >= int(FDataHistory.size()))
        FilterListIndexError(h);
    return FDataHistory[size_t(h)].get();
}

TFilterType TColumnFilter::GetHistoricalConditionType(int h, int c) const
{
    const TColumnFilterData *D = DataAt(h);
    // A negative c asks about the filter as a whole, whose type follows from the number of
    // conditions: none gives cft_none, one gives that condition's own type, and two or more give
    // cft_custom.
    if (c >= 0)
        return D->GetCondition(c)->ConditionType();
    switch (D->ConditionsCount()) {
    case 0: return cft_none;
    case 1: return D->GetCondition(0)->ConditionType();
    default: return cft_custom;
    }
}

TConditionTextType TColumnFilter::GetHistoricalConditionTextType(int h, int c) const
{
    const TColumnFilterCondition *C = FilterValueCondition(DataAt(h), c);
    return C ? C->ConditionTextType() : cttText;
}

QString TColumnFilter::GetHistoricalConditionText(int h, int c) const
{
    const TColumnFilterCondition *C = FilterValueCondition(DataAt(h), c);
    // A catalog or check box condition also yields empty text, so code that has to tell it from a
    // really empty text must check the text type as well, as SetFilterText does.
    return C && C->ConditionTextType() == cttText ? C->GetText() : QString();
}

int32_t TColumnFilter::GetHistoricalConditionIndex(int h, int c) const
{
    const TColumnFilterCondition *C = FilterValueCondition(DataAt(h), c);
    return C && C->ConditionTextType() == cttCatalog ? C->GetIndex() : -1;
}

bool TColumnFilter::GetHistoricalConditionCheckBoxState(int h, int c) const
{
    const TColumnFilterCondition *C = FilterValueCondition(DataAt(h), c);
    return C && C->ConditionTextType() == cttCheckBox && C->GetCheckBoxState();
}

// Drops options that FOptions doesn't show. Getters and comparisons go through here too, so an
// option stored while it was shown stops counting as soon as FOptions hides it.
TColumnFilterConditionOptions TColumnFilter::GetRepairedOptions(TColumnFilterConditionOptions Value) const
{
    if (!FOptions.Contains(cfo_ShowIgnoreCZ))
        Value.Exclude(coIgnoreCZChars);
    if (!FOptions.Contains(cfo_ShowCaseSensitive))
        Value.Exclude(coCaseSensitive);
    return Value;
}

TColumnFilterConditionOptions TColumnFilter::GetHistoricalConditionOptions(int h, int c) const
{
    const TColumnFilterData *D = DataAt(h);
    if (c >= 0)
        return GetRepairedOptions(D->GetCondition(c)->Options());
    switch (D->ConditionsCount()) {
    // Without conditions coIgnoreCZChars is the starting value, though it survives only if
    // cfo_ShowIgnoreCZ is set.
    case 0: return GetRepairedOptions(TColumnFilterConditionOptions{coIgnoreCZChars});
    case 1: return GetRepairedOptions(D->GetCondition(0)->Options());
    default: return {};
    }
}

TCatalogItem *TColumnFilter::GetHistoricalConditionsCatalogItem(int h, int c) const
{
    return GetHistoricalConditionsCatalogItemExtra(GetHistoricalConditionType(h, c), c, GetHistoricalComboItemID(h),
        GetHistoricalFilterTextType(h));
}

TFilterConditionConjuction TColumnFilter::GetHistoricalFilterConjuction(int h) const
{
    return DataAt(h)->Conjuction();
}

int TColumnFilter::GetHistoricalConditionsCount(int h) const
{
    return DataAt(h)->ConditionsCount();
}

// =============================================================================================
// Other queries

bool TColumnFilter::GetIsAnythingInHistoryExceptNone() const
{
    // A single entry counts only if it filters something. Two or more count without a look at
    // their types, since AddToHistory moves an equal entry to the front instead of adding it
    // again.
    switch (FDataHistory.size()) {
    case 0: return false;
    case 1: return GetHistoricalFilterType(0) != cft_none;
    default: return true;
    }
}

QString TColumnFilter::GetHistoricalFilterName(int h) const
{
    return DataAt(h)->FilterName();
}

QString TColumnFilter::GetHistoricalFilterNameToDisplay(int h) const
{
    if (GetHistoricalFilterType(h) != cft_custom)
        return GetHistoricalFilterText(h);
    // A custom filter has no single text to show, so it gets the general name, followed by its own
    // in brackets if it has one: with the name "abc" the result ends in "(abc)".
    QString Name = QString::fromUtf16(cStrFilterNameCustom);
    const QString &Own = DataAt(h)->FilterName();
    if (!Own.isEmpty())
        Name += QLatin1Char('(') + Own + QLatin1Char(')');
    return Name;
}

QString TColumnFilter::GetTextDescription() const
{
    const TColumnFilterData *D = FDataActual.get();
    if (D->ConditionsCount() == 0)
        return FilterTypeDescription(GetFilterType());
    QString Result;
    for (int i = 0; i < D->ConditionsCount(); ++i) {
        const TColumnFilterCondition *C = D->GetCondition(i);
        const TFilterType t = C->ConditionType();
        if (t == cft_none)
            continue;
        // Testing Result rather than i keeps the joining word away when all conditions before this
        // one were cft_none and added nothing.
        if (!Result.isEmpty()) {
            switch (D->Conjuction()) {
            case ccAnd: Result += QStringLiteral("  a  "); break;
            case ccOr: Result += QStringLiteral("  nebo  "); break;
            default: throw EGridException(QStringLiteral("Internal error 201109261346 !"));
            }
        }
        // An empty value compared for (in)equality reads as whether the value is empty; a later
        // such condition keeps the ones before it.
        if (C->ConditionTextType() == cttText && C->GetText().isEmpty() && (t == cft_equal || t == cft_unequal)) {
            Result += QString::fromUtf16(t == cft_equal ? cStrFilterTextIsNULL : cStrFilterTextIsNotNULL);
            continue;
        }
        Result += FilterTypeDescription(t) + QLatin1Char(' ');
        switch (C->ConditionTextType()) {
        case cttCatalog:
            if (TCatalog *Cat = ColumnCatalog())
                Result += Cat->GetItem(C->GetIndex())->DBValue();
            break;
        case cttCheckBox:
            if (const TCoolColumn *Col = Column())
                Result += C->GetCheckBoxState() ? Col->Check_ValueChecked() : Col->Check_ValueUnChecked();
            break;
        case cttText:
            Result += QLatin1Char('\'') + C->GetText() + QLatin1Char('\'');
            break;
        default:
            // A new text type needs a case here and in ConditionDiffers and SameCondition, which
            // throw in the same way.
            throw EGridException(QStringLiteral("Internal error 201110241450 !"));
        }
    }
    return Result;
}

bool TColumnFilter::GetConditionDirectTextEditationPossible(int c) const
{
    // The custom type is ruled out before the kind is asked, because a filter of several
    // conditions has no single text to edit.
    return GetConditionType(c) != cft_custom && iGetDirectTextEditationPossible(c);
}

int TColumnFilter::GetConditionEditMarginLeft(int c, int MaxMargin) const
{
    return GetConditionType(c) == cft_custom ? MaxMargin : iGetConditionEditMarginLeft(c, MaxMargin);
}

// =============================================================================================
// Whole-filter setters

void TColumnFilter::SetFilterType(TFilterType Value)
{
    if (Value == GetFilterType())
        return;
    if (Value == cft_none) {
        FDataActual->DeleteAllConditions();
    } else if (Value == cft_custom) {
        bool Restored = false;
        // Going back to custom brings up the latest applied filter with at least two conditions,
        // including its values. The history runs from newest to oldest, so the first match is the
        // one wanted; only without a match is a fresh custom filter prepared.
        for (const auto &H : FDataHistory) {
            if (H->ConditionsCount() >= 2) {
                FDataActual->Assign(H.get());
                Restored = true;
                break;
            }
        }
        if (!Restored)
            FDataActual->PrepareCustomFilter();
    } else {
        FDataActual->SetSimpleCondition(Value);
    }
    DoChanged();
}

// Has to run before a setter touches Cond(0), because a filter of type cft_none may have no
// conditions at all. A filter that already has a simple type is left alone, so its type survives a
// new value. A read-only filter starts with equality, whatever default the kind supplies.
void TColumnFilter::UpdateFilterTypeForNewFilter(TFilterType ft)
{
    if (FilterTypeIsOff(ft))
        FDataActual->SetSimpleCondition(FOptions.Contains(cfo_ReadOnly) ? cft_equal : GetDefaultFilterType());
}

void TColumnFilter::SetFilterText(const QString &Value)
{
    const TFilterType ft = GetFilterType();
    // Setting the same text again is normally ignored. The exception is an off filter given a
    // non-empty text: a lone cft_none condition that already holds "x" must still be switched on
    // when "x" is set again.
    if (GetFilterTextType() == cttText && GetFilterText() == Value && !(FilterTypeIsOff(ft) && !Value.isEmpty()))
        return;
    UpdateFilterTypeForNewFilter(ft);
    Cond(0)->SetText(Value);
    DoChanged();
}

void TColumnFilter::SetFilterIndex(int32_t Value)
{
    const TFilterType ft = GetFilterType();
    // A negative index stands for no choice, so repeating it doesn't switch on an off filter that
    // already holds it.
    if (GetFilterTextType() == cttCatalog && GetFilterIndex() == Value && !(FilterTypeIsOff(ft) && Value >= 0))
        return;
    UpdateFilterTypeForNewFilter(ft);
    Cond(0)->SetIndex(Value);
    DoChanged();
}

void TColumnFilter::SetFilterCheckBoxState(bool Value)
{
    const TFilterType ft = GetFilterType();
    // Both states are real values, so there is no empty one as with texts and indexes, and setting
    // either on an off filter switches it on.
    if (GetFilterTextType() == cttCheckBox && GetFilterCheckBoxState() == Value && !FilterTypeIsOff(ft))
        return;
    UpdateFilterTypeForNewFilter(ft);
    Cond(0)->SetCheckBoxState(Value);
    DoChanged();
}

void TColumnFilter::SetFilterOptions(TColumnFilterConditionOptions Value)
{
    const TFilterType ft = GetFilterType();
    const bool Off = FilterTypeIsOff(ft);
    // On an off filter even unchanged options go through, since choosing options switches the
    // filter on. For the same reason the result of StoreConditionOptions isn't used below: the
    // type may have changed although the options did not.
    if (!Off && Value == GetFilterOptions())
        return;
    UpdateFilterTypeForNewFilter(ft);
    StoreConditionOptions(0, Value);
    DoChanged();
}

void TColumnFilter::SetFilterConjuction(TFilterConditionConjuction Value)
{
    if (Value == FDataActual->Conjuction())
        return;
    FDataActual->SetConjuction(Value);
    // With fewer than two conditions the conjunction joins nothing, so it is stored without
    // telling the listeners.
    if (FDataActual->ConditionsCount() >= 2)
        DoChanged();
}

void TColumnFilter::SetOptions(TFilterOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    // Listeners are told because FOptions decides, through GetRepairedOptions, which condition
    // options count.
    DoChanged();
}

// =============================================================================================
// Per-condition setters

void TColumnFilter::SetConditionType(int c, TFilterType Value)
{
    // A negative c means the whole filter, here as well as in SetConditionText, SetConditionIndex,
    // SetConditionCheckBoxState and SetConditionOptions.
    if (c < 0) {
        SetFilterType(Value);
        return;
    }
    TColumnFilterCondition *C = Cond(c);
    if (C->ConditionType() == Value)
        return;
    C->SetType(Value);
    DoChanged();
}

// Gives a condition without a type one that suits its neighbours, before a value is put into it.
// The nearest typed condition before it wins, then the nearest after it, then the default. With
// types equal, none, none, unequal, condition 2 becomes equal; with none, unequal, condition 0
// becomes unequal. A condition that already has a type keeps it.
void TColumnFilter::UpdateFilterTypeForNewCondition(int c)
{
    TColumnFilterCondition *C = Cond(c);
    if (C->ConditionType() != cft_none)
        return;
    if (FOptions.Contains(cfo_ReadOnly)) {
        C->SetType(cft_equal);
        return;
    }
    const int n = FDataActual->ConditionsCount();
    for (int i = c - 1; i >= 0; --i)
        if (Cond(i)->ConditionType() != cft_none) {
            C->SetType(Cond(i)->ConditionType());
            return;
        }
    for (int i = c + 1; i < n; ++i)
        if (Cond(i)->ConditionType() != cft_none) {
            C->SetType(Cond(i)->ConditionType());
            return;
        }
    C->SetType(GetDefaultFilterType());
}

void TColumnFilter::SetConditionText(int c, const QString &Value)
{
    if (c < 0) {
        SetFilterText(Value);
        return;
    }
    TColumnFilterCondition *C = Cond(c);
    if (C->ConditionTextType() == cttText && C->GetText() == Value &&
        !(FilterTypeIsOff(C->ConditionType()) && !Value.isEmpty()))
        return;
    // Clearing the text of a condition without a type must not activate it. SetFilterText differs
    // here: once past its early return, it gives an off filter a type even for an empty text.
    if (!Value.isEmpty())
        UpdateFilterTypeForNewCondition(c);
    C->SetText(Value);
    DoChanged();
}

void TColumnFilter::SetConditionIndex(int c, int32_t Value)
{
    if (c < 0) {
        SetFilterIndex(Value);
        return;
    }
    TColumnFilterCondition *C = Cond(c);
    if (C->ConditionTextType() == cttCatalog && C->GetIndex() == Value &&
        !(FilterTypeIsOff(C->ConditionType()) && Value >= 0))
        return;
    if (Value >= 0)
        UpdateFilterTypeForNewCondition(c);
    C->SetIndex(Value);
    DoChanged();
}

void TColumnFilter::SetConditionCheckBoxState(int c, bool Value)
{
    if (c < 0) {
        SetFilterCheckBoxState(Value);
        return;
    }
    TColumnFilterCondition *C = Cond(c);
    if (C->ConditionTextType() == cttCheckBox && C->GetCheckBoxState() == Value &&
        !FilterTypeIsOff(C->ConditionType()))
        return;
    // No test of the value is needed as for texts and indexes, because an unchecked box is a value
    // to filter by too.
    UpdateFilterTypeForNewCondition(c);
    C->SetCheckBoxState(Value);
    DoChanged();
}

// Returns whether anything was stored, so that SetConditionOptions notifies only then. The
// comparison uses the repaired set: without cfo_ShowCaseSensitive, asking for coCaseSensitive on a
// condition with no options is no change. Here c must be a real condition index, as a negative one
// isn't passed on to the whole filter.
bool TColumnFilter::StoreConditionOptions(int c, TColumnFilterConditionOptions Value)
{
    TColumnFilterCondition *C = Cond(c);
    const TColumnFilterConditionOptions Repaired = GetRepairedOptions(Value);
    if (C->Options() == Repaired)
        return false;
    C->SetOptions(Repaired);
    return true;
}

void TColumnFilter::SetConditionOptions(int c, TColumnFilterConditionOptions Value)
{
    if (c < 0) {
        SetFilterOptions(Value);
        return;
    }
    if (StoreConditionOptions(c, Value))
        DoChanged();
}

void TColumnFilter::ClearCondition(int c)
{
    FDataActual->ClearCondition(c);
    DoChanged();
}

void TColumnFilter::DeleteCondition(int c)
{
    FDataActual->DeleteCondition(c);
    DoChanged();
}

void TColumnFilter::ClearHistory()
{
    FDataHistory.clear();
    // The current filter stays, but GetChanged compares with the history, so its answer can
    // change: with an empty history, whatever isn't cft_none counts as changed.
    DoChanged();
}

void TColumnFilter::DeleteHistoryItem(int h)
{
    if (h < 0 || h >= int(FDataHistory.size()))
        FilterListIndexError(h);
    FDataHistory.erase(FDataHistory.begin() + h);
    // Only entry 0 is what GetChanged compares with, so removing an older one alters nothing the
    // listeners need to know.
    if (h == 0)
        DoChanged();
}

void TColumnFilter::ReduceConditions()
{
    // Unlike ClearCondition and DeleteCondition, this method, DeleteAllConditions and AddCondition
    // don't call DoChanged, so listeners hear nothing of the edit until some later call notifies
    // them.
    FDataActual->ReduceConditions();
}

void TColumnFilter::DeleteAllConditions()
{
    FDataActual->DeleteAllConditions();
}

void TColumnFilter::AddCondition()
{
    FDataActual->AddCondition();
}

// =============================================================================================
// Apply and cancel

bool TColumnFilter::ConditionDiffers(const TColumnFilterCondition *A, const TColumnFilterCondition *B) const
{
    if (A->ConditionType() != B->ConditionType() || A->ConditionTextType() != B->ConditionTextType())
        return true;
    switch (A->ConditionTextType()) {
    case cttText:
        if (A->GetText() != B->GetText())
            return true;
        // Options matter only for a text to compare with.
        return !A->GetText().isEmpty() && GetRepairedOptions(A->Options()) != GetRepairedOptions(B->Options());
    case cttCatalog: return A->GetIndex() != B->GetIndex();
    case cttCheckBox: return A->GetCheckBoxState() != B->GetCheckBoxState();
    default: throw EGridException(QStringLiteral("Internal error 201110241426 !"));
    }
}

// Tells whether the current filter differs from the last applied one, which AddToHistory keeps at
// index 0. With an empty history the comparison is with no filter at all.
bool TColumnFilter::GetChanged() const
{
    const TFilterType ft = GetFilterType();
    if (FDataHistory.empty())
        return ft != cft_none;
    if (ft != GetHistoricalFilterType(0))
        return true;
    // Both sides are cft_none here, and this return has to come before the comparison at the end,
    // which reads condition 0 although there may be none.
    if (ft == cft_none)
        return false;
    const TColumnFilterData *A = FDataActual.get();
    const TColumnFilterData *H = FDataHistory.front().get();
    if (ft == cft_custom) {
        // The counts must match before the loop, which uses the same index for both sides.
        if (A->FilterName() != H->FilterName() || A->Conjuction() != H->Conjuction() ||
            A->ConditionsCount() != H->ConditionsCount())
            return true;
        for (int i = 0; i < A->ConditionsCount(); ++i)
            if (ConditionDiffers(A->GetCondition(i), H->GetCondition(i)))
                return true;
        return false;
    }
    return ConditionDiffers(A->GetCondition(0), H->GetCondition(0));
}

void TColumnFilter::SetChanged(bool Value)
{
    // Only false is accepted: it means the current filter has been applied, and putting it at the
    // front of the history is what makes GetChanged return false afterwards.
    if (Value)
        throw EGridException(QStringLiteral("Internal error 201109261200 !"));
    AddToHistory();
}

// Stricter than ConditionDiffers, as options count even when the text is empty. Two conditions
// that both compare with an empty text but differ in a shown option are no change for GetChanged,
// yet they make separate history entries.
bool TColumnFilter::SameCondition(const TColumnFilterCondition *A, const TColumnFilterCondition *B) const
{
    if (A->ConditionType() != B->ConditionType() || A->ConditionTextType() != B->ConditionTextType() ||
        GetRepairedOptions(A->Options()) != GetRepairedOptions(B->Options()))
        return false;
    switch (A->ConditionTextType()) {
    case cttText: return A->GetText() == B->GetText();
    case cttCatalog: return A->GetIndex() == B->GetIndex();
    case cttCheckBox: return A->GetCheckBoxState() == B->GetCheckBoxState();
    default: throw EGridException(QStringLiteral("Internal error 201110241439 !"));
    }
}

// With Index >= 0, one condition of the current filter is compared with an entry that has exactly
// one condition. With a negative Index the whole filters are compared and ConditionIndex is not
// used; conditions are matched by position, so the same ones in another order count as different.
bool TColumnFilter::IsSameAs(int Index, int ConditionIndex, int HistoryIndex) const
{
    const TColumnFilterData *H = DataHistory(HistoryIndex);
    const TColumnFilterData *A = FDataActual.get();
    if (Index >= 0)
        return H->ConditionsCount() == 1 && SameCondition(A->GetCondition(Index), H->GetCondition(ConditionIndex));
    const int n = A->ConditionsCount();
    // The conjunction is compared only from two conditions up, since below that it has no effect
    // on the filter.
    if (n != H->ConditionsCount() || (n >= 2 && A->Conjuction() != H->Conjuction()) ||
        A->FilterName() != H->FilterName())
        return false;
    for (int i = 0; i < n; ++i)
        if (!SameCondition(A->GetCondition(i), H->GetCondition(i)))
            return false;
    return true;
}

void TColumnFilter::AddToHistory()
{
    std::unique_ptr<TColumnFilterData> Entry;
    // An entry equal to the current filter is taken out and reused, so applying B with a history
    // of A, B, C gives B, A, C rather than a second B. The loop must stop after the erase, which
    // shifts the remaining indexes.
    for (size_t h = 0; h < FDataHistory.size(); ++h) {
        if (IsSameAs(-1, -1, int(h))) {
            Entry = std::move(FDataHistory[h]);
            FDataHistory.erase(FDataHistory.begin() + qsizetype(h));
            break;
        }
    }
    if (!Entry) {
        Entry = std::make_unique<TColumnFilterData>();
        Entry->Assign(FDataActual.get());
    }
    // Room is made before the insertion, so the list never ends up longer than cMaxHistorySize.
    // The oldest entries sit at the back and go first; a reused entry has already freed its own
    // place.
    while (FDataHistory.size() >= size_t(cMaxHistorySize))
        FDataHistory.pop_back();
    FDataHistory.insert(FDataHistory.begin(), std::move(Entry));
}

void TColumnFilter::SetActualData(TColumnFilterData *Value)
{
    // Fills the existing object instead of replacing it, so pointers obtained from DataAt stay
    // valid. Listeners are told even if the new data equals the old.
    FDataActual->Assign(Value);
    DoChanged();
}

void TColumnFilter::BackupFilter()
{
    if (!FDataBackup)
        FDataBackup = std::make_unique<TColumnFilterData>();
    // There is one backup only, and a second call overwrites the first.
    FDataBackup->Assign(FDataActual.get());
}

void TColumnFilter::RestoreFilter()
{
    if (!FDataBackup)
        return;
    FDataActual->Assign(FDataBackup.get());
    // The backup is used up, so a second RestoreFilter does nothing until BackupFilter is called
    // again. Only FOnChanged is called here, not the two edit listeners that DoChanged would also
    // reach.
    FDataBackup.reset();
    if (FOnChanged)
        FOnChanged(this, false);
}

// =============================================================================================
// Possible types

TSetOfFilterType TColumnFilter::GetPossibleFilterTypesFor(int c) const
{
    // The value of c selects the purpose: from 0 up it is a single condition, which can't be
    // custom itself; -2 asks for real comparisons only, without none and custom; -1 keeps the set
    // as the kind supplies it.
    TSetOfFilterType S = iGetPossibleFilterTypesFor();
    if (c >= 0)
        S.Exclude(cft_custom);
    else if (c == -2)
        S.Exclude(cft_none).Exclude(cft_custom);
    return S;
}

bool TColumnFilter::GetPossibleFilterType(TFilterType t) const
{
    // Adding cft_none makes switching the filter off possible even for a kind that doesn't list
    // it.
    return (GetPossibleFilterTypesFor(-1) + cft_none).Contains(t);
}

TFilterType TColumnFilter::GetPossibleFilterTypeNext(int c) const
{
    // Adding cft_none means the set is never empty, so the search has something to stop at, even
    // for c = -2, where it was taken out.
    return GetPossibleFilterNext(c, GetPossibleFilterTypesFor(c) + cft_none);
}

TFilterType TColumnFilter::GetPossibleFilterTypePrev(int c) const
{
    return GetPossibleFilterPrev(c, GetPossibleFilterTypesFor(c) + cft_none);
}

TFilterType TColumnFilter::GetPossibleSimpleFilterTypeNext(int c) const
{
    // Custom is removed here, so stepping through the whole filter with a negative c never lands
    // on it.
    return GetPossibleFilterNext(c, GetPossibleFilterTypesFor(c) - cft_custom + cft_none);
}

TFilterType TColumnFilter::GetPossibleSimpleFilterTypePrev(int c) const
{
    return GetPossibleFilterPrev(c, GetPossibleFilterTypesFor(c) - cft_custom + cft_none);
}

TFilterType TColumnFilter::GetPossibleFilterNext(int c, const TSetOfFilterType &Set) const
{
    int t = c < 0 ? GetFilterType() : GetConditionType(c);
    // Fourteen steps visit every type of 0..13; a set without any of them ends at cft_none.
    for (int Step = 0; Step < 14; ++Step) {
        // The step comes before the test, so the current type is tried last and comes back only if
        // nothing else is in the set. With types 0 and 3 allowed and 3 current, the search runs
        // from 4 up to cft_custom, wraps and returns 0.
        t = t >= cft_custom ? 0 : t + 1;
        if (Set.Contains(TFilterType(t)))
            return TFilterType(t);
    }
    return cft_none;
}

TFilterType TColumnFilter::GetPossibleFilterPrev(int c, const TSetOfFilterType &Set) const
{
    int t = c < 0 ? GetFilterType() : GetConditionType(c);
    for (int Step = 0; Step < 14; ++Step) {
        // The mirror of the step in GetPossibleFilterNext: 0, or a number outside 1..14, wraps to
        // cft_custom. With types 0 and 3 allowed, 3 leads through 2 and 1 to 0, and 0 leads down
        // from cft_custom to 3.
        t = (t >= 1 && t <= 14) ? t - 1 : cft_custom;
        if (Set.Contains(TFilterType(t)))
            return TFilterType(t);
    }
    return cft_none;
}
