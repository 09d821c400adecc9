/*
 * Keeps the rows of a combo box as records of text, object, two icon indexes and an identifier,
 * optionally sorted, and reports changes to its owner. The adding methods meet in one that finds
 * the place and applies the duplicate rule, and another stores the record. Edits run between
 * Changing and Changed, which stay silent while an update is open, so a batch gives one pair of
 * notices. Removing rows also corrects the owner's selected index. The text form holds one line
 * per row, with icon numbers after bars.
 */
#include "package/controls/ZpComboStrings.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <memory>

namespace {

const QString cIndexError = QStringLiteral("List index out of bounds (%d)");

// A decimal integer making up the whole text.
bool WholeInt(const QString &S, int &Value)
{
    bool Ok = false;
    const QString T = S.trimmed();
    // The number conversion would accept surrounding blanks, so they are refused here: "5" passes,
    // " 5" does not. A number too large for an int fails in the conversion.
    if (T.isEmpty() || T != S)
        return false;
    Value = T.toInt(&Ok, 10);
    return Ok;
}

} // namespace

TZpComboStringsBase::~TZpComboStringsBase() = default;

void TZpComboStringsBase::ClearForDestroy()
{
    // The handlers go first, so nothing is notified during teardown. Owned objects are collected
    // and deleted only after the list is empty, so a destructor that looks at the list finds no
    // dead pointers.
    OnChange = nullptr;
    OnChanging = nullptr;
    std::vector<TObject *> Owned;
    if (FOwnsObjects)
        for (const TZpStringItem &I : FList)
            Owned.push_back(I.FObject);
    FList.clear();
    FCapacity = 0;
    for (TObject *O : Owned)
        delete O;
}

void TZpComboStringsBase::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= int(FList.size()))
        Error(cIndexError, Index);
}

const TZpStringItem &TZpComboStringsBase::Item(int Index) const
{
    CheckIndex(Index);
    return FList[size_t(Index)];
}

TZpStringItem &TZpComboStringsBase::ItemRef(int Index)
{
    CheckIndex(Index);
    return FList[size_t(Index)];
}

// ---- notices

void TZpComboStringsBase::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TZpComboStringsBase::Changed()
{
    if (UpdateCount() != 0)
        return;
    // The handler runs before the owner's own reaction, and neither runs while an update is open.
    if (OnChange)
        OnChange(this);
    OwnerItemsChanged();
}

void TZpComboStringsBase::SetUpdateState(bool Updating)
{
    if (Updating)
        Changing();
    else
        Changed();
}

// ---- adding

void TZpComboStringsBase::Grow()
{
    // Small lists grow by fixed steps and large ones by a quarter: 0, 4, 8, 12, 28, 44, 60, 76,
    // 95.
    const int Delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
    SetCapacity(FCapacity + Delta);
}

void TZpComboStringsBase::SetCapacity(int NewCapacity)
{
    if (NewCapacity < int(FList.size()))
        Error(QStringLiteral("List capacity out of bounds (%d)"), NewCapacity);
    FCapacity = NewCapacity;
    FList.reserve(size_t(NewCapacity));
}

// Checks neither the index nor the order. Callers must pass 0 to the count, and for a sorted list
// the place that Find gave.
void TZpComboStringsBase::InsertIconsIDItem(int Index, const QString &S, TZpImageIndex IconIndex,
    TZpImageIndex Icon2Index, const Variant &ID, TObject *AObject)
{
    Changing();
    if (int(FList.size()) == FCapacity)
        Grow();
    TZpStringItem Item;
    Item.FString = S;
    Item.FObject = AObject;
    Item.FIcon1Index = IconIndex;
    Item.FIcon2Index = Icon2Index;
    Item.FID = ID;
    FList.insert(FList.begin() + Index, std::move(Item));
    Changed();
}

int TZpComboStringsBase::AddIconsIDObject(const QString &S, TZpImageIndex IconIndex, TZpImageIndex Icon2Index,
    const Variant &ID, TObject *AObject)
{
    int Index = int(FList.size());
    // Find sets Index to the place for S even when the text is absent. With dupIgnore the existing
    // row's index is returned and its icons, object and identifier stay unchanged. An unsorted
    // list appends without looking for duplicates.
    if (FSorted && Find(S, Index)) {
        if (FDuplicates == dupIgnore)
            return Index;
        if (FDuplicates == dupError)
            Error(QStringLiteral("String list does not allow duplicates"));
    }
    InsertIconsIDItem(Index, S, IconIndex, Icon2Index, ID, AObject);
    return Index;
}

int TZpComboStringsBase::Add(const QString &S)
{
    // The short forms fill in what they lack: -1 for no icon, Null for the identifier, and no
    // object.
    return AddIconsIDObject(S, -1, -1, Null(), nullptr);
}

int TZpComboStringsBase::AddObject(const QString &S, TObject *AObject)
{
    return AddIconsIDObject(S, -1, -1, Null(), AObject);
}

int TZpComboStringsBase::AddIcon(const QString &S, TZpImageIndex IconIndex)
{
    return AddIconsIDObject(S, IconIndex, -1, Null(), nullptr);
}

int TZpComboStringsBase::AddIcons(const QString &S, TZpImageIndex IconIndex, TZpImageIndex Icon2Index)
{
    return AddIconsIDObject(S, IconIndex, Icon2Index, Null(), nullptr);
}

int TZpComboStringsBase::AddIconID(const QString &S, TZpImageIndex IconIndex, const Variant &ID)
{
    return AddIconsIDObject(S, IconIndex, -1, ID, nullptr);
}

int TZpComboStringsBase::AddIconsID(const QString &S, TZpImageIndex IconIndex, TZpImageIndex Icon2Index,
    const Variant &ID)
{
    return AddIconsIDObject(S, IconIndex, Icon2Index, ID, nullptr);
}

int TZpComboStringsBase::AddIconObject(const QString &S, TZpImageIndex IconIndex, TObject *AObject)
{
    return AddIconsIDObject(S, IconIndex, -1, Null(), AObject);
}

int TZpComboStringsBase::AddIconsObject(const QString &S, TZpImageIndex IconIndex, TZpImageIndex Icon2Index,
    TObject *AObject)
{
    return AddIconsIDObject(S, IconIndex, Icon2Index, Null(), AObject);
}

int TZpComboStringsBase::AddIconIDObject(const QString &S, TZpImageIndex IconIndex, const Variant &ID,
    TObject *AObject)
{
    return AddIconsIDObject(S, IconIndex, -1, ID, AObject);
}

void TZpComboStringsBase::Insert(int Index, const QString &S)
{
    InsertObject(Index, S, nullptr);
}

void TZpComboStringsBase::InsertObject(int Index, const QString &S, TObject *AObject)
{
    if (FSorted)
        Error(QStringLiteral("Operation not allowed on sorted list"));
    // An index equal to the count is allowed and appends.
    if (Index < 0 || Index > int(FList.size()))
        Error(cIndexError, Index);
    InsertIconsIDItem(Index, S, -1, -1, Null(), AObject);
}

// ---- reading and writing

QString TZpComboStringsBase::Get(int Index) const
{
    return Item(Index).FString;
}

TObject *TZpComboStringsBase::GetObject(int Index) const
{
    return Item(Index).FObject;
}

void TZpComboStringsBase::Put(int Index, const QString &S)
{
    // A new text could break the order that Find relies on, so a sorted list refuses it. Objects
    // play no part in the order, so PutObject has no such test.
    if (FSorted)
        Error(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(Index);
    Changing();
    FList[size_t(Index)].FString = S;
    Changed();
}

void TZpComboStringsBase::PutObject(int Index, TObject *AObject)
{
    CheckIndex(Index);
    Changing();
    FList[size_t(Index)].FObject = AObject;
    Changed();
}

// Neither checks nor notifies, as QuickSort calls it for each swap; Exchange adds both.
void TZpComboStringsBase::ExchangeItems(int Index1, int Index2)
{
    std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

void TZpComboStringsBase::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    ExchangeItems(Index1, Index2);
    Changed();
}

// ---- searching

int TZpComboStringsBase::CompareStrings(const QString &S1, const QString &S2) const
{
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

bool TZpComboStringsBase::Find(const QString &S, int &Index) const
{
    // The comparison must be the one the list was sorted with, which is why SetCaseSensitive sorts
    // again.
    return FindSorted(int(FList.size()), FDuplicates,
                      [&](int I) { return CompareStrings(FList[size_t(I)].FString, S); }, Index);
}

int TZpComboStringsBase::IndexOf(const QString &S) const
{
    if (!FSorted)
        return TStrings::IndexOf(S);
    int Index = -1;
    return Find(S, Index) ? Index : -1;
}

int TZpComboStringsBase::IndexOfID(const Variant &ID) const
{
    int Result = -1;
    for (int i = 0; i < int(FList.size()); ++i) {
        // Identifiers of kinds that do not compare with ID are not it.
        try {
            // The search does not stop at a match, so the last one wins: for identifiers 5, 7, 5 a
            // search for 5 gives 2.
            if (FList[size_t(i)].FID == ID)
                Result = i;
        } catch (const Exception &) {
        }
    }
    return Result;
}

// ---- sorting

void TZpComboStringsBase::QuickSort(int L, int R, const TZpStringListSortCompare &Compare)
{
    while (L < R) {
        int I = L, J = R;
        int P = (L + R) / 2;
        while (I <= J) {
            while (Compare(this, I, P) < 0)
                ++I;
            while (Compare(this, J, P) > 0)
                --J;
            if (I <= J) {
                if (I != J)
                    ExchangeItems(I, J);
                // Compare takes positions, not values, so P must follow the pivot when a swap
                // moves it: with P at 2, swapping 2 and 4 makes P 4.
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        }
        // Recursion handles the left part, and the outer loop goes on with the right one.
        if (L < J)
            QuickSort(L, J, Compare);
        L = I;
    }
}

void TZpComboStringsBase::CustomSort(const TZpStringListSortCompare &Compare)
{
    // A sorted list is left alone, so that no other comparison can disturb its order.
    if (FSorted || FList.size() < 2)
        return;
    Changing();
    QuickSort(0, int(FList.size()) - 1, Compare);
    Changed();
}

void TZpComboStringsBase::Sort()
{
    CustomSort([](TZpComboStringsBase *List, int A, int B) {
        return List->CompareStrings(List->FList[size_t(A)].FString, List->FList[size_t(B)].FString);
    });
}

void TZpComboStringsBase::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    // Sorting comes before the flag is set, because CustomSort returns at once on a sorted list.
    if (Value)
        Sort();
    FSorted = Value;
}

void TZpComboStringsBase::SetCaseSensitive(bool Value)
{
    if (FCaseSensitive == Value)
        return;
    FCaseSensitive = Value;
    if (FSorted) {
        // The flag is dropped so that SetSorted sees a change and sorts by the new rule.
        FSorted = false;
        SetSorted(true);
    }
}

// ---- deleting

void TZpComboStringsBase::iDelete(int Index)
{
    CheckIndex(Index);
    // This refers to the owner's own index, so the decrement changes it there. With row 5
    // selected, deleting row 3 makes it 4, deleting row 5 clears the selection, and deleting row 7
    // changes nothing.
    int &Selected = OwnerItemIndex();
    if (Index < Selected)
        --Selected;
    else if (Index == Selected)
        OwnerSelectItemIndex(-1);
    Changing();
    // The pointer is taken before the record goes, and the object is deleted once the list no
    // longer holds it.
    TObject *Owned = FOwnsObjects ? FList[size_t(Index)].FObject : nullptr;
    FList.erase(FList.begin() + Index);
    delete Owned;
    Changed();
}

void TZpComboStringsBase::Delete(int Index)
{
    // The open update silences the notices in iDelete; End closes it even on an exception, so the
    // count stays balanced.
    BeginUpdate();
    struct TEnd
    {
        TZpComboStringsBase *L;
        ~TEnd() { L->EndUpdate(); }
    } End{this};
    iDelete(Index);
}

void TZpComboStringsBase::Clear()
{
    BeginUpdate();
    struct TEnd
    {
        TZpComboStringsBase *L;
        ~TEnd() { L->EndUpdate(); }
    } End{this};
    std::vector<TObject *> Owned;
    if (FOwnsObjects)
        for (const TZpStringItem &I : FList)
            Owned.push_back(I.FObject);
    FList.clear();
    FList.shrink_to_fit();
    FCapacity = 0;
    for (TObject *O : Owned)
        delete O;
    // The selection is reset and the owner told before End closes the update, so the change notice
    // finds the owner already without a selection.
    OwnerItemIndex() = -1;
    OwnerItemsCleared();
}

// ---- assigning and the text form

void TZpComboStringsBase::Assign(TPersistent *Source)
{
    TStrings::Assign(Source);
    if (auto *S = dynamic_cast<TZpComboStringsBase *>(Source)) {
        // These flags are copied after the rows; a source of another class leaves them as they
        // were.
        FCaseSensitive = S->FCaseSensitive;
        FDuplicates = S->FDuplicates;
        FSorted = S->FSorted;
    }
}

QString TZpComboStringsBase::GetTextStr() const
{
    QString Result;
    const QString LB = QStringLiteral("\r\n");
    // Row "A" with icons 3 and none becomes "A|3", and with none and 4 it becomes "A|-1|4".
    // Objects, identifiers and colours are not written.
    for (const TZpStringItem &I : FList) {
        Result += I.FString;
        // A lone second icon keeps its place behind an empty first one, so that it reads back
        // as the second icon.
        if (I.FIcon1Index >= 0 || I.FIcon2Index >= 0)
            Result += QLatin1Char('|') + QString::number(I.FIcon1Index >= 0 ? I.FIcon1Index : -1);
        if (I.FIcon2Index >= 0)
            Result += QLatin1Char('|') + QString::number(I.FIcon2Index);
        Result += LB;
    }
    return Result;
}

void TZpComboStringsBase::SetTextStr(const QString &Value)
{
    BeginUpdate();
    struct TEnd
    {
        TZpComboStringsBase *L;
        ~TEnd() { L->EndUpdate(); }
    } End{this};
    Clear();
    const QString LB = QStringLiteral("\r\n");
    qsizetype P = 0;
    while (P < Value.size()) {
        // A last line without a break still counts, while a break at the very end adds no empty
        // row.
        qsizetype E = Value.indexOf(LB, P);
        if (E < 0)
            E = Value.size();
        const QString Line = Value.mid(P, E - P);
        P = E + LB.size();
        const qsizetype Bar = Line.indexOf(QLatin1Char('|'));
        if (Bar < 0) {
            Add(Line);
            continue;
        }
        const QString Rest = Line.mid(Bar + 1);
        int I1 = -1, I2 = -1;
        const qsizetype Bar2 = Rest.indexOf(QLatin1Char('|'));
        int A = 0, B = 0;
        // "3|4" gives both icons and "3" only the first. I1 and I2 are set only after the whole
        // test succeeds, so a half-read pair leaves both at -1.
        if (Bar2 >= 0 && WholeInt(Rest.left(Bar2), A) && WholeInt(Rest.mid(Bar2 + 1), B)) {
            I1 = A;
            I2 = B;
        } else if (WholeInt(Rest, A)) {
            I1 = A;
        }
        // This takes the normal adding path, so a sorted list puts the rows in order and applies
        // its duplicate rule.
        AddIcons(Line.left(Bar), I1, I2);
    }
}
