// The timetable model: focus coordinates, block identities, header collections and items, the
// lesson block and the text settings.
#include "package/timetable/RozvrhView.h"

#include "package/visual/ZpCore.h"
#include "platform/SysUtils.h"
#include "platform/Variants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Holds the data behind a timetable view: index coordinates that locate a cell, block identities
// with their comparisons, nested header collections, the lesson block and the text settings.
// Changes travel upward: a setter that finds a new value stores it and tells its container, a time
// box passing the news to its line, the line to its collection, and the collection posting a
// request to the TRozvrhView. Adding or removing header items goes through Notify, which posts a
// focus update first and then a header or time range update. A header item that has no collection
// yet, or a collection with no view, simply posts nothing. In the coordinates a negative index
// means "not set", and the merging functions depend on that.
bool GDoNotUseCompareBlokID = false;
// Setting either flag to true adds its field to the comparison in TItemIDRec::Compare whatever the
// caller asked for. This one has an effect only when the block id is compared as well, because
// Compare stops before the day part otherwise.
bool GDoNotUseCompareBlokDenID = false;

// ---------------------------------------------------------------------------------------------
// Focus coordinates

TRozvrhFocusCoordinates FocCoord(int TimeLineIdx, int TimeBoxIdx, int WeekIdx, int DayIdx, int SuperGroupIdx,
    int GroupIdx, int LineIdx, int ItemIdx)
{
    // The parameters start with the time line and time box, and all of them are plain ints, so
    // swapped arguments compile without complaint. Assigning by member name keeps this independent
    // of the order in which the struct declares its fields.
    TRozvrhFocusCoordinates F;
    F.WeekIdx = WeekIdx;
    F.DayIdx = DayIdx;
    F.SuperGroupIdx = SuperGroupIdx;
    F.GroupIdx = GroupIdx;
    F.LineIdx = LineIdx;
    F.ItemIdx = ItemIdx;
    F.TimeLineIdx = TimeLineIdx;
    F.TimeBoxIdx = TimeBoxIdx;
    return F;
}

TRozvrhFocusCoordinates ZeroFocCoord()
{
    return TRozvrhFocusCoordinates();
}

TRozvrhFocusCoordinatesSearch ZeroFocSearchCoord()
{
    return TRozvrhFocusCoordinatesSearch();
}

bool IsFocEqual(const TRozvrhFocusCoordinates &Foc1, const TRozvrhFocusCoordinates &Foc2)
{
    // An ItemIdx of -2 on either side matches any item, while the other parts must be equal. This
    // makes the relation non-transitive: items 3 and 5 both equal -2 but not each other, so it
    // must not be used as a key for grouping or sorting.
    return Foc1.TimeLineIdx == Foc2.TimeLineIdx && Foc1.TimeBoxIdx == Foc2.TimeBoxIdx &&
           Foc1.WeekIdx == Foc2.WeekIdx && Foc1.DayIdx == Foc2.DayIdx && Foc1.SuperGroupIdx == Foc2.SuperGroupIdx &&
           Foc1.GroupIdx == Foc2.GroupIdx && Foc1.LineIdx == Foc2.LineIdx &&
           (Foc1.ItemIdx == Foc2.ItemIdx || Foc1.ItemIdx == -2 || Foc2.ItemIdx == -2);
}

namespace {

// Keeps a value that is already set: Dest 2 with Source 4 stays 2, while Dest -1 with Source 4
// becomes 4. Source is not checked, so a negative one may replace another negative one.
void Fill(std::int32_t &Dest, int Source)
{
    if (Dest < 0)
        Dest = Source;
}

// The counterpart of Fill, in which the source wins when it is set: Dest 2 with Source 4 becomes
// 4, while Source -1 leaves the 2 alone.
void Overwrite(std::int32_t &Dest, int Source)
{
    if (Source >= 0)
        Dest = Source;
}

// Keeps one time box index per time line. A line outside the vector is ignored, but the box index
// itself is stored unchecked, so a negative one replaces what was remembered.
void RememberTimeBox(TRozvrhFocusCoordinatesSearch &Dest, int TimeLineIdx, int TimeBoxIdx)
{
    if (TimeLineIdx >= 0 && TimeLineIdx < int(Dest.TimeBoxIdx_in_TimeBoxIdx.size()))
        Dest.TimeBoxIdx_in_TimeBoxIdx[std::size_t(TimeLineIdx)] = TimeBoxIdx;
}

} // namespace

void UpdateFocPartsWithNoValue(TRozvrhFocusCoordinates &Dest, const TRozvrhFocusCoordinates &Source)
{
    UpdateFocPartsWithNoValue(Dest, Source.TimeLineIdx, Source.TimeBoxIdx, Source.WeekIdx, Source.DayIdx,
        Source.SuperGroupIdx, Source.GroupIdx, Source.LineIdx, Source.ItemIdx);
}

void UpdateFocPartsWithNoValue(TRozvrhFocusCoordinates &Dest, int TimeLineIdx, int TimeBoxIdx, int WeekIdx,
    int DayIdx, int SuperGroupIdx, int GroupIdx, int LineIdx, int ItemIdx)
{
    // The first non-negative value given for a part stays, so several sources can be applied one
    // after another from the most to the least preferred.
    Fill(Dest.WeekIdx, WeekIdx);
    Fill(Dest.DayIdx, DayIdx);
    Fill(Dest.SuperGroupIdx, SuperGroupIdx);
    Fill(Dest.GroupIdx, GroupIdx);
    Fill(Dest.LineIdx, LineIdx);
    Fill(Dest.ItemIdx, ItemIdx);
    Fill(Dest.TimeLineIdx, TimeLineIdx);
    Fill(Dest.TimeBoxIdx, TimeBoxIdx);
}

void UpdateFocSearchPartsWithNoValue(TRozvrhFocusCoordinatesSearch &Dest, const TRozvrhFocusCoordinates &Source)
{
    UpdateFocPartsWithNoValue(Dest.Foc, Source);
    // The slot is chosen by the line in Source, not by the one that ended up in Dest.Foc. The box
    // is therefore remembered even when Dest already had its own line and box and the call above
    // changed nothing.
    RememberTimeBox(Dest, Source.TimeLineIdx, Source.TimeBoxIdx);
}

void UpdateFocSearchPartsWithNoValue(TRozvrhFocusCoordinatesSearch &Dest, int TimeLineIdx, int TimeBoxIdx,
    int WeekIdx, int DayIdx, int SuperGroupIdx, int GroupIdx, int LineIdx, int ItemIdx)
{
    UpdateFocSearchPartsWithNoValue(
        Dest, FocCoord(TimeLineIdx, TimeBoxIdx, WeekIdx, DayIdx, SuperGroupIdx, GroupIdx, LineIdx, ItemIdx));
}

void UpdateFocByPartsWithValue(TRozvrhFocusCoordinates &Dest, const TRozvrhFocusCoordinates &Source)
{
    // Here the last source with a non-negative part wins, so when several are applied the most
    // important one has to come last.
    Overwrite(Dest.WeekIdx, Source.WeekIdx);
    Overwrite(Dest.DayIdx, Source.DayIdx);
    Overwrite(Dest.SuperGroupIdx, Source.SuperGroupIdx);
    Overwrite(Dest.GroupIdx, Source.GroupIdx);
    Overwrite(Dest.LineIdx, Source.LineIdx);
    Overwrite(Dest.ItemIdx, Source.ItemIdx);
    Overwrite(Dest.TimeLineIdx, Source.TimeLineIdx);
    Overwrite(Dest.TimeBoxIdx, Source.TimeBoxIdx);
}

void UpdateFocSearchByPartsWithValue(TRozvrhFocusCoordinatesSearch &Dest, const TRozvrhFocusCoordinates &Source)
{
    UpdateFocByPartsWithValue(Dest.Foc, Source);
    RememberTimeBox(Dest, Source.TimeLineIdx, Source.TimeBoxIdx);
}

TRozvrhOrientation ReverseOrientation(TRozvrhOrientation Orientation)
{
    return Orientation == roHorizontal ? roVertical : roHorizontal;
}

TDateTime SpanEndInDay(TDateTime CasOd, TDateTime CasDo)
{
    // TDateTime counts days, with the time as the fraction. An end before the start is taken as
    // running past midnight and is cut at the end of the starting day: from 22:30 (0.9375) to
    // 01:30 (0.0625) gives floor(0.9375) + 1 = 1.0. Equal times are returned unchanged.
    return CasDo < CasOd ? std::floor(CasOd) + 1.0 : CasDo;
}

// ---------------------------------------------------------------------------------------------
// Block identity

void TItemIDRec::Clear()
{
    // The variants become Null and not zero because LooseCompare lets Null match any value.
    // ItemBlokDenID is the exception, since Compare tells Null from a value there.
    ItemType = 0;
    ItemID = Null();
    ItemBlokID = Null();
    ItemBlokDenID = Null();
    DatumOd = Null();
    DatumDo = Null();
    MistnostID.clear();
}

namespace {

// Integers that fit in 64 bits (lesson ids mostly are): compared by value at once, which is what
// the general comparison answers for them after its conversions.
bool IsWholeNumber(const Variant &V)
{
    // The upper range runs from varShortInt to varInt64 in the variant type codes. Booleans,
    // floats and dates fall outside it and take the general comparison.
    const TVarType T = VarType(V);
    return T == varSmallint || T == varInteger || (T >= varShortInt && T <= varInt64);
}

int WholeSign(const Variant &A, const Variant &B)
{
    // The values are compared and not subtracted, since the difference of two 64-bit integers can
    // overflow.
    const int64_t X = A.AsInt64(), Y = B.AsInt64();
    return X < Y ? -1 : X > Y ? 1 : 0;
}

// -1 / 1 by the platform's variant order; 0 when equal.
int VariantSign(const Variant &A, const Variant &B)
{
    if (IsWholeNumber(A) && IsWholeNumber(B))
        return WholeSign(A, B);
    // Everything that is neither equal nor less ends as 1, including a pair the platform can only
    // call unequal. A result of 1 therefore proves a difference, but not always a greater value.
    switch (VarCompareValue(A, B)) {
    case vrEqual: return 0;
    case vrLessThan: return -1;
    default: return 1;
    }
}

// Null on either side, or equal values, match (0).
int LooseCompare(const Variant &A, const Variant &B)
{
    // Null acts as a wildcard, so equality does not carry over: 1 matches Null and Null matches 2,
    // yet 1 and 2 differ. Where Null needs a place of its own in an order, VariantOrder provides
    // it.
    if (VarIsNull(A) || VarIsNull(B))
        return 0;
    return VariantSign(A, B);
}

// The kind classes of the sort order: Null, numbers and dates, texts, anything else.
int KindClass(const Variant &V)
{
    // Null and an unassigned variant share the lowest class, so VariantOrder treats them as equal.
    if (VarIsNull(V) || VarIsEmpty(V))
        return 0;
    if (VarIsNumeric(V))
        return 1;
    if (VarIsStr(V))
        return 2;
    return 3;
}

} // namespace

// Compares from the coarsest part to the finest and returns at the first difference: type, item
// id, block id, day of the block, dates, then MistnostID. The flags decide how deep it goes, and a
// level that is switched off ends the comparison with 0. For item 5 with blocks 2 and 3 the result
// is 0 without CompareBlokID and -1 with it.
int TItemIDRec::Compare(const TItemIDRec &Other, bool CompleteCompare, bool CompareBlokDenID, bool CompareBlokID) const
{
    const bool UseBlok = CompleteCompare || CompareBlokID || GDoNotUseCompareBlokID;
    const bool UseDen = CompleteCompare || CompareBlokDenID || GDoNotUseCompareBlokDenID;
    if (ItemType != Other.ItemType)
        return ItemType < Other.ItemType ? -1 : 1;
    if (const int C = LooseCompare(ItemID, Other.ItemID))
        return C;
    if (!UseBlok)
        return 0;
    if (const int C = LooseCompare(ItemBlokID, Other.ItemBlokID))
        return C;
    if (!UseDen)
        return 0;
    // This is the one id where Null is not a wildcard: a record without it sorts before a record
    // that has it, and two Nulls go on to the next level.
    const bool SelfNull = VarIsNull(ItemBlokDenID), OtherNull = VarIsNull(Other.ItemBlokDenID);
    if (SelfNull != OtherNull)
        return SelfNull ? -1 : 1;
    if (!SelfNull)
        if (const int C = VariantSign(ItemBlokDenID, Other.ItemBlokDenID))
            return C;
    if (!CompleteCompare)
        return 0;
    if (const int C = LooseCompare(DatumOd, Other.DatumOd))
        return C;
    if (const int C = LooseCompare(DatumDo, Other.DatumDo))
        return C;
    if (MistnostID == Other.MistnostID)
        return 0;
    // Equality was ruled out just above, so the answer can only be -1 or 1.
    return QString::compare(MistnostID, Other.MistnostID, Qt::CaseSensitive) < 0 ? -1 : 1;
}

bool TItemIDRec::IsSame(const TItemIDRec &Other, bool CompleteCompare) const
{
    // Other decides the precision, because only the ids it has filled in are asked for. The test
    // is therefore not symmetric: a record with a day id is the same as one whose day id is Null,
    // but with the two swapped, and the block id filled in on the record that has the day, the
    // Null side is found to differ.
    return Compare(Other, CompleteCompare, !VarIsNull(Other.ItemBlokDenID), !VarIsNull(Other.ItemBlokID)) == 0;
}

// A strict order in which values of different kinds never meet in a conversion: the number 3 comes
// before the text "10" because class 1 is below class 2, whatever the text says. Only values of
// the same class are compared by content.
int VariantOrder(const Variant &A, const Variant &B)
{
    if (IsWholeNumber(A) && IsWholeNumber(B))
        return WholeSign(A, B);
    const int KA = KindClass(A), KB = KindClass(B);
    if (KA != KB)
        return KA < KB ? -1 : 1;
    switch (KA) {
    case 0: return 0;
    case 1: return VariantSign(A, B);
    case 2: {
        // Texts are ordered by QString's case-sensitive comparison of character codes, not by the
        // rules of a language, so the order does not depend on the locale.
        const int C = QString::compare(VarToStr(A), VarToStr(B), Qt::CaseSensitive);
        return C < 0 ? -1 : C > 0 ? 1 : 0;
    }
    default: {
        // For the remaining kinds the type code decides first, so the text forms are compared only
        // between variants of one type.
        if (VarType(A) != VarType(B))
            return VarType(A) < VarType(B) ? -1 : 1;
        const int C = QString::compare(VarToStr(A), VarToStr(B), Qt::CaseSensitive);
        return C < 0 ? -1 : C > 0 ? 1 : 0;
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Header collections

namespace {

// The highest index whose item matches, -1 when none does: the collections search from the end.
template <typename TItem, typename TMatch>
int LastIndexWhere(const TCollection *Collection, TMatch Match)
{
    // With duplicates the last one wins: looking for "a" among "a", "b", "a" gives 2. The cast is
    // unchecked, so TItem has to be the class that the collection's factory creates.
    for (int I = Collection->Count() - 1; I >= 0; --I)
        if (Match(static_cast<const TItem *>(Collection->Items(I))))
            return I;
    return -1;
}

} // namespace

TRozvrhVerticalHeaderCollection::TRozvrhVerticalHeaderCollection(TRozvrhView *AParent, TItemFactory ItemClass)
    : TOwnedCollection(AParent, std::move(ItemClass)), FParent(AParent)
{
}

void TRozvrhVerticalHeaderCollection::SetVisible(bool Value)
{
    // The setters return early on an equal value, so assigning the same setting again posts no
    // request to the view.
    if (Value == FVisible)
        return;
    FVisible = Value;
    DoInvalidateAndPrepRect();
}

void TRozvrhVerticalHeaderCollection::SetOrientation(TRozvrhOrientation Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    DoInvalidateAndPrepRect();
}

void TRozvrhVerticalHeaderCollection::SetHeaderAutoSize(bool Value)
{
    if (Value == FHeaderAutoSize)
        return;
    FHeaderAutoSize = Value;
    DoInvalidateAndPrepRect();
}

void TRozvrhVerticalHeaderCollection::SetTextOrientation(TTextOrientation Value)
{
    if (Value == FTextOrientation)
        return;
    FTextOrientation = Value;
    DoInvalidateAndPrepRect();
}

void TRozvrhVerticalHeaderCollection::SetHeaderSize(int Value)
{
    if (Value == FHeaderSize)
        return;
    FHeaderSize = Value;
    DoInvalidateAndPrepRect();
}

void TRozvrhVerticalHeaderCollection::ChangeScale(int M, int D)
{
    // MulDiv multiplies before it divides, so a size of 20 scaled by 144 / 96 gives 30, where the
    // integer quotient alone would be 1. A zero divisor leaves the size as it is. Each call scales
    // the current size, so repeated calls add up.
    if (D != 0)
        SetHeaderSize(MulDiv(FHeaderSize, M, D));
}

void TRozvrhVerticalHeaderCollection::Assign(TPersistent *Source)
{
    // The header settings are copied only from another header collection, through the setters, so
    // that only real differences post a request. The items are left to the base class, which also
    // gets any other kind of source.
    if (auto *S = dynamic_cast<TRozvrhVerticalHeaderCollection *>(Source)) {
        SetVisible(S->FVisible);
        SetOrientation(S->FOrientation);
        SetHeaderAutoSize(S->FHeaderAutoSize);
        SetTextOrientation(S->FTextOrientation);
        SetHeaderSize(S->FHeaderSize);
    }
    TOwnedCollection::Assign(Source);
}

void TRozvrhVerticalHeaderCollection::DoInvalidate()
{
    if (FParent)
        FParent->PostUpdateRequest(WM_RV_UPDATEHEADERRECTS);
}

void TRozvrhVerticalHeaderCollection::DoInvalidateAndPrepRect()
{
    // This is the same request that DoInvalidate posts, so for this class it makes no difference
    // which of the two a setter calls.
    if (FParent)
        FParent->PostUpdateRequest(WM_RV_UPDATEHEADERRECTS);
}

void TRozvrhVerticalHeaderCollection::DoInvalidateAndAutoTime()
{
    // Asks the view to work out its time range again, for changes that can move the earliest or
    // latest time shown and not just the header layout.
    if (FParent)
        FParent->PostUpdateRequest(WM_RV_UPDATEMINMAXTIME);
}

void TRozvrhVerticalHeaderCollection::DoUpdateFocus()
{
    if (FParent)
        FParent->PostUpdateRequest(WM_RV_UPDATEFOCUS);
}

void TRozvrhVerticalHeaderCollection::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    // The base class handles the change before anything is posted. The focus request is needed
    // because focus coordinates are indexes, and adding or removing an item shifts the ones behind
    // it.
    TOwnedCollection::Notify(Item, Action);
    DoUpdateFocus();
    DoInvalidateAndPrepRect();
}

TRozvrhHorizontalHeaderCollection::TRozvrhHorizontalHeaderCollection(TRozvrhView *AParent, TItemFactory ItemClass)
    : TRozvrhVerticalHeaderCollection(AParent, std::move(ItemClass))
{
    // The field is set directly, because the setter would post a request to a view that may still
    // be under construction.
    FOrientation = roHorizontal;
}

// ---- time boxes

TTimeBoxes::TTimeBoxes(TTimeLine *AOwner)
    : TOwnedCollection(AOwner, [](TCollection *C) -> TCollectionItem * { return new TTimeBox(C); }), FLine(AOwner)
{
}

TTimeBox *TTimeBoxes::Add()
{
    // The cast holds because the factory given in the constructor creates only TTimeBox items. The
    // typed Add, Insert and getter methods of the other collections rest on the same rule, so a
    // changed factory must keep to the class used in the casts.
    return static_cast<TTimeBox *>(TOwnedCollection::Add());
}

TTimeBox *TTimeBoxes::Insert(int Index)
{
    return static_cast<TTimeBox *>(TOwnedCollection::Insert(Index));
}

TTimeBox *TTimeBoxes::GetBox(int Index) const
{
    return static_cast<TTimeBox *>(Items(Index));
}

int TTimeBoxes::IndexOfTimeBoxID(const QString &ID) const
{
    return LastIndexWhere<TTimeBox>(this, [&](const TTimeBox *B) { return B->ID() == ID; });
}

void TTimeBoxes::DoInvalidate()
{
    if (FLine)
        FLine->DoInvalidate();
}

void TTimeBoxes::DoInvalidateAndAutoTime()
{
    // Goes past the line straight to the collection of lines. Boxes whose line is not in a
    // TTimeLines collection post nothing.
    if (FLine)
        if (auto *Lines = dynamic_cast<TTimeLines *>(FLine->Collection()))
            Lines->DoInvalidateAndAutoTime();
}

void TTimeBoxes::DoUpdateFocus()
{
    if (FLine)
        FLine->DoUpdateFocus();
}

void TTimeBoxes::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    TOwnedCollection::Notify(Item, Action);
    DoUpdateFocus();
    // Unlike the other header collections, this one asks for a new time range, since a box added
    // or removed can change the first or last time of the timetable.
    DoInvalidateAndAutoTime();
}

void TTimeBox::Assign(TPersistent *Source)
{
    auto *S = dynamic_cast<TTimeBox *>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The id goes straight into the field, so a copy that differs only in its id posts nothing.
    // The other fields pass through setters that do report a change.
    FID = S->FID;
    SetNumber(S->FNumber);
    SetCasOd(S->FCasOd);
    SetCasDo(S->FCasDo);
}

void TTimeBox::DoInvalidate()
{
    if (auto *Boxes = dynamic_cast<TTimeBoxes *>(Collection()))
        Boxes->DoInvalidate();
}

void TTimeBox::SetNumber(int Value)
{
    if (Value == FNumber)
        return;
    FNumber = Value;
    DoInvalidate();
}

void TTimeBox::SetCasOd(TDateTime Value)
{
    if (Value == FCasOd)
        return;
    FCasOd = Value;
    DoInvalidate();
}

void TTimeBox::SetCasDo(TDateTime Value)
{
    if (Value == FCasDo)
        return;
    FCasDo = Value;
    DoInvalidate();
}

const QString &TTimeBox::CachedTimeText(TTimeText &Cache, TDateTime Time)
{
    const QChar Separator = FormatSettings.TimeSeparator;
    // The separator belongs to the cache key because FormatDateTime puts it in place of the colon:
    // 0.5 gives "12:00" or "12.00" depending on the setting. The null test catches a cache that
    // was never filled, whose remembered time could happen to equal the one asked for, such as 0
    // for midnight.
    if (Cache.For != Time || Cache.Separator != Separator || Cache.Text.isNull()) {
        Cache.Text = FormatDateTime(QStringLiteral("hh:nn"), Time);
        Cache.For = Time;
        Cache.Separator = Separator;
    }
    return Cache.Text;
}

QString TTimeBox::CasOdText() const
{
    return CachedTimeText(FCasOdText, FCasOd);
}

QString TTimeBox::CasDoText() const
{
    return CachedTimeText(FCasDoText, FCasDo);
}

QString TTimeBox::GetDisplayName() const
{
    // Gives, for example, "08:00-08:45", with both halves coming from their own caches.
    return CasOdText() + QLatin1Char('-') + CasDoText();
}

// ---- time lines

TTimeLine::TTimeLine(TCollection *Collection)
    : TCollectionItem(Collection), FTimeBoxes(std::make_unique<TTimeBoxes>(this))
{
}

TTimeLine::~TTimeLine()
{
    // The boxes go without posting through a line that is going.
    FTimeBoxes.reset();
}

void TTimeLine::Assign(TPersistent *Source)
{
    auto *S = dynamic_cast<TTimeLine *>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    FID = S->FID;
    FSubID = S->FSubID;
    SetText(S->FText);
    SetSubText(S->FSubText);
    // The boxes are copied as items into this line's own collection, so the two lines do not share
    // them. The changes reach the view through TTimeBoxes::Notify.
    FTimeBoxes->Assign(S->FTimeBoxes.get());
}

void TTimeLine::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    DoInvalidate();
}

void TTimeLine::SetSubText(const QString &Value)
{
    if (Value == FSubText)
        return;
    FSubText = Value;
    DoInvalidate();
}

void TTimeLine::DoInvalidate()
{
    // A line that has not joined a TTimeLines collection has nobody to tell, so the cast yields
    // null and the change is only stored.
    if (auto *Lines = dynamic_cast<TTimeLines *>(Collection()))
        Lines->DoInvalidate();
}

void TTimeLine::DoInvalidateAndPrepRect()
{
    if (auto *Lines = dynamic_cast<TTimeLines *>(Collection()))
        Lines->DoInvalidateAndPrepRect();
}

void TTimeLine::DoUpdateFocus()
{
    if (auto *Lines = dynamic_cast<TTimeLines *>(Collection()))
        Lines->DoUpdateFocus();
}

TTimeLines::TTimeLines(TRozvrhView *AParent)
    : TRozvrhHorizontalHeaderCollection(
          AParent, [](TCollection *C) -> TCollectionItem * { return new TTimeLine(C); })
{
    FVisible = true;
    FTextOrientation = toByBiggerSize;
}

void TTimeLines::Assign(TPersistent *Source)
{
    if (auto *S = dynamic_cast<TTimeLines *>(Source)) {
        // The settings known only to time lines are copied here, and the base class then adds the
        // common header settings and the items.
        SetOptions(S->FOptions);
        SetTimeLineMode(S->FTimeLineMode);
        SetNumTextOrientation(S->FNumTextOrientation);
        SetTimeTextOrientation(S->FTimeTextOrientation);
    }
    TRozvrhHorizontalHeaderCollection::Assign(Source);
}

TTimeLine *TTimeLines::Add()
{
    return static_cast<TTimeLine *>(TRozvrhHorizontalHeaderCollection::Add());
}

TTimeLine *TTimeLines::Insert(int Index)
{
    return static_cast<TTimeLine *>(TRozvrhHorizontalHeaderCollection::Insert(Index));
}

TTimeLine *TTimeLines::GetLine(int Index) const
{
    return static_cast<TTimeLine *>(Items(Index));
}

int TTimeLines::IndexOfTimeLineID(const QString &ID, const QString &SubID) const
{
    // Both ids have to match, so lines may share an ID as long as their SubID differs.
    return LastIndexWhere<TTimeLine>(this, [&](const TTimeLine *L) { return L->ID() == ID && L->SubID() == SubID; });
}

int TTimeLines::MaxCountOfTimeBoxes() const
{
    // Stays 0 when there are no lines or when none of them has a box.
    int Max = 0;
    for (int I = 0; I < Count(); ++I)
        Max = std::max(Max, GetLine(I)->TimeBoxes()->Count());
    return Max;
}

void TTimeLines::SetOptions(TTimeLineOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    DoInvalidateAndPrepRect();
}

void TTimeLines::SetTimeLineMode(TTimeLineMode Value)
{
    if (Value == FTimeLineMode)
        return;
    FTimeLineMode = Value;
    // The mode and the two text orientations below ask for a new time range, while SetOptions asks
    // only for the header rectangles.
    DoInvalidateAndAutoTime();
}

void TTimeLines::SetNumTextOrientation(TTextOrientation Value)
{
    if (Value == FNumTextOrientation)
        return;
    FNumTextOrientation = Value;
    DoInvalidateAndAutoTime();
}

void TTimeLines::SetTimeTextOrientation(TTextOrientation Value)
{
    if (Value == FTimeTextOrientation)
        return;
    FTimeTextOrientation = Value;
    DoInvalidateAndAutoTime();
}

// ---- weeks

void TRozvrhWeek::Assign(TPersistent *Source)
{
    auto *S = dynamic_cast<TRozvrhWeek *>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    FID = S->FID;
    SetText(S->FText);
    SetDatumOd(S->FDatumOd);
    SetDatumDo(S->FDatumDo);
}

void TRozvrhWeek::DoInvalidate()
{
    if (auto *C = dynamic_cast<TRozvrhVerticalHeaderCollection *>(Collection()))
        C->DoInvalidate();
}

void TRozvrhWeek::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    DoInvalidate();
}

void TRozvrhWeek::SetDatumOd(const Variant &Value)
{
    // Variants are compared by value and not by type. A new value that counts as equal is dropped,
    // and the variant already stored keeps its type.
    if (VarCompareValue(Value, FDatumOd) == vrEqual)
        return;
    FDatumOd = Value;
    DoInvalidate();
}

void TRozvrhWeek::SetDatumDo(const Variant &Value)
{
    if (VarCompareValue(Value, FDatumDo) == vrEqual)
        return;
    FDatumDo = Value;
    DoInvalidate();
}

QString TRozvrhWeek::GetDisplayName() const
{
    // A week without text falls back to the base class name, so it can still be told apart in a
    // list.
    return FText.isEmpty() ? TCollectionItem::GetDisplayName() : FText;
}

TRozvrhWeeks::TRozvrhWeeks(TRozvrhView *AParent)
    : TRozvrhVerticalHeaderCollection(
          AParent, [](TCollection *C) -> TCollectionItem * { return new TRozvrhWeek(C); })
{
    FTextOrientation = toByHeaderOrientation;
}

TRozvrhWeek *TRozvrhWeeks::Add()
{
    return static_cast<TRozvrhWeek *>(TRozvrhVerticalHeaderCollection::Add());
}

TRozvrhWeek *TRozvrhWeeks::Insert(int Index)
{
    return static_cast<TRozvrhWeek *>(TRozvrhVerticalHeaderCollection::Insert(Index));
}

TRozvrhWeek *TRozvrhWeeks::GetWeek(int Index) const
{
    return static_cast<TRozvrhWeek *>(Items(Index));
}

int TRozvrhWeeks::IndexOfTydenID(const QString &ID) const
{
    return LastIndexWhere<TRozvrhWeek>(this, [&](const TRozvrhWeek *W) { return W->ID() == ID; });
}

// ---- days

void TRozvrhDay::Assign(TPersistent *Source)
{
    auto *S = dynamic_cast<TRozvrhDay *>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    FID = S->FID;
    SetZkratka(S->FZkratka);
}

void TRozvrhDay::SetZkratka(const QString &Value)
{
    if (Value == FZkratka)
        return;
    FZkratka = Value;
    if (auto *C = dynamic_cast<TRozvrhVerticalHeaderCollection *>(Collection()))
        C->DoInvalidate();
}

Variant TRozvrhDay::GetDatum(const TRozvrhWeek *Week) const
{
    if (!Week || VarIsNull(Week->DatumOd()) || VarIsEmpty(Week->DatumOd()))
        return Null();
    bool Ok = false;
    int Day = FID.toInt(&Ok);
    // The id is read as a day number counted from 1 within the week: with a week starting on day
    // 45000 the id "3" gives 45000 + 3 - 1 = 45002. A failed conversion leaves 0, which would give
    // the day before the week, so such an id is treated as the first day.
    if (!Ok)
        Day = 1;
    return VarFromDateTime(VarToDateTime(Week->DatumOd()) + Day - 1);
}

QString TRozvrhDay::GetDispText(TRozvrhWeek *Week)
{
    QString Text = FZkratka;
    auto *C = dynamic_cast<TRozvrhVerticalHeaderCollection *>(Collection());
    TRozvrhView *View = C ? C->View() : nullptr;
    // The handler is asked only when weeks and days run in the same direction and both a view and
    // a week are known. In all other cases the plain FZkratka is the answer.
    if (!View || !Week || View->Weeks()->Orientation() != View->Days()->Orientation() || !View->OnGetWeekDayText)
        return Text;
    // Event handlers belong to the running program, so they are not called while the component is
    // being loaded or edited in the designer.
    if (View->ComponentState().Contains(csLoading) || View->ComponentState().Contains(csDesigning))
        return Text;
    View->OnGetWeekDayText(View, Week, this, Text);
    return Text;
}

QString TRozvrhDay::GetDisplayName() const
{
    return FZkratka.isEmpty() ? TCollectionItem::GetDisplayName() : FZkratka;
}

TRozvrhDays::TRozvrhDays(TRozvrhView *AParent)
    : TRozvrhVerticalHeaderCollection(
          AParent, [](TCollection *C) -> TCollectionItem * { return new TRozvrhDay(C); })
{
    FVisible = true;
}

TRozvrhDay *TRozvrhDays::Add()
{
    return static_cast<TRozvrhDay *>(TRozvrhVerticalHeaderCollection::Add());
}

TRozvrhDay *TRozvrhDays::Insert(int Index)
{
    return static_cast<TRozvrhDay *>(TRozvrhVerticalHeaderCollection::Insert(Index));
}

TRozvrhDay *TRozvrhDays::GetDay(int Index) const
{
    return static_cast<TRozvrhDay *>(Items(Index));
}

int TRozvrhDays::IndexOfDenID(const QString &ID) const
{
    return LastIndexWhere<TRozvrhDay>(this, [&](const TRozvrhDay *D) { return D->ID() == ID; });
}

// ---- groups

TRozvrhGroups::TRozvrhGroups(TPersistent *AOwner, TRozvrhView *AParent)
    : TOwnedCollection(AOwner, [](TCollection *C) -> TCollectionItem * { return new TRozvrhGroup(C); }),
      FParent(AParent)
{
}

TRozvrhGroup *TRozvrhGroups::Add()
{
    return static_cast<TRozvrhGroup *>(TOwnedCollection::Add());
}

TRozvrhGroup *TRozvrhGroups::Insert(int Index)
{
    return static_cast<TRozvrhGroup *>(TOwnedCollection::Insert(Index));
}

TRozvrhGroup *TRozvrhGroups::GetGroup(int Index) const
{
    return static_cast<TRozvrhGroup *>(Items(Index));
}

int TRozvrhGroups::IndexOfGrpZkratka(const QString &Zkratka) const
{
    return LastIndexWhere<TRozvrhGroup>(this, [&](const TRozvrhGroup *G) { return G->Zkratka() == Zkratka; });
}

int TRozvrhGroups::IndexOfGrpID(const QString &ID) const
{
    return LastIndexWhere<TRozvrhGroup>(this, [&](const TRozvrhGroup *G) { return G->ID() == ID; });
}

TRozvrhView *TRozvrhGroups::View() const
{
    // A view given to the constructor takes precedence. Super groups pass nullptr, so their groups
    // look the view up on each call, and the result stays null until the super group has joined
    // its collection.
    if (FParent)
        return FParent;
    // Items are made before they join their collection: the view is the one of the super
    // groups' collection that the owning super group has joined since.
    auto *Super = dynamic_cast<TRozvrhSuperGroup *>(GetOwner());
    auto *Supers = Super ? dynamic_cast<TRozvrhVerticalHeaderCollection *>(Super->Collection()) : nullptr;
    return Supers ? Supers->View() : nullptr;
}

void TRozvrhGroups::DoInvalidate()
{
    // While no view can be found the request is dropped and not kept for later.
    if (TRozvrhView *V = View())
        V->PostUpdateRequest(WM_RV_UPDATEHEADERRECTS);
}

void TRozvrhGroups::DoInvalidateAndPrepRect()
{
    if (TRozvrhView *V = View())
        V->PostUpdateRequest(WM_RV_UPDATEHEADERRECTS);
}

void TRozvrhGroups::DoUpdateFocus()
{
    if (TRozvrhView *V = View())
        V->PostUpdateRequest(WM_RV_UPDATEFOCUS);
}

void TRozvrhGroups::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    TOwnedCollection::Notify(Item, Action);
    DoUpdateFocus();
    DoInvalidateAndPrepRect();
}

void TRozvrhGroup::Assign(TPersistent *Source)
{
    auto *S = dynamic_cast<TRozvrhGroup *>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetZkratka(S->FZkratka);
    SetID(S->FID);
    // Copied without a request to the view, unlike the two values above, whose setters report a
    // change.
    FDefaultTimeLineIdx = S->FDefaultTimeLineIdx;
}

void TRozvrhGroup::DoInvalidate()
{
    if (auto *Groups = dynamic_cast<TRozvrhGroups *>(Collection()))
        Groups->DoInvalidate();
}

void TRozvrhGroup::SetZkratka(const QString &Value)
{
    if (Value == FZkratka)
        return;
    FZkratka = Value;
    DoInvalidate();
}

void TRozvrhGroup::SetID(const QString &Value)
{
    if (Value == FID)
        return;
    FID = Value;
    DoInvalidate();
}

QString TRozvrhGroup::GetDisplayName() const
{
    return FZkratka.isEmpty() ? TCollectionItem::GetDisplayName() : FZkratka;
}

// ---- super groups

TRozvrhSuperGroup::TRozvrhSuperGroup(TCollection *Collection)
    : TCollectionItem(Collection), FGroups(std::make_unique<TRozvrhGroups>(this, nullptr))
{
}

TRozvrhSuperGroup::~TRozvrhSuperGroup()
{
    FGroups.reset();
}

void TRozvrhSuperGroup::Assign(TPersistent *Source)
{
    auto *S = dynamic_cast<TRozvrhSuperGroup *>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    FID = S->FID;
    SetZkratka(S->FZkratka);
    FGroups->Assign(S->FGroups.get());
}

QString TRozvrhSuperGroup::GetID(int Index) const
{
    // Reading past the end throws, whereas SetID extends the list. Callers have to know how many
    // ids were stored.
    if (Index < 0 || Index >= int(FID.size()))
        throw ERozvrhSuperGroup(QStringLiteral("Array index out of bounds!"));
    return FID.at(Index);
}

void TRozvrhSuperGroup::SetID(int Index, const QString &Value)
{
    if (Index < 0)
        throw ERozvrhSuperGroup(QStringLiteral("Array index out of bounds!"));
    // The gap is filled with empty ids: setting index 3 in a list of one entry makes it four long,
    // with entries 1 and 2 empty. Only a negative index is refused. No request is posted for an id
    // change.
    while (int(FID.size()) < Index + 1)
        FID.append(QString());
    if (FID.at(Index) != Value)
        FID[Index] = Value;
}

void TRozvrhSuperGroup::SetZkratka(const QString &Value)
{
    if (Value == FZkratka)
        return;
    FZkratka = Value;
    if (auto *C = dynamic_cast<TRozvrhVerticalHeaderCollection *>(Collection()))
        C->DoInvalidate();
}

TRozvrhSuperGroups::TRozvrhSuperGroups(TRozvrhView *AParent)
    : TRozvrhVerticalHeaderCollection(
          AParent, [](TCollection *C) -> TCollectionItem * { return new TRozvrhSuperGroup(C); })
{
}

void TRozvrhSuperGroups::Assign(TPersistent *Source)
{
    if (auto *S = dynamic_cast<TRozvrhSuperGroups *>(Source)) {
        // The settings of the group headers are kept once on this collection and not on each super
        // group, so they are copied here before the common settings and the items.
        SetGroupHeaderVisible(S->FGrpVisible);
        SetGroupHeaderHeaderAutosize(S->FGrpHeaderAutoSize);
        SetGroupHeaderTextOrientation(S->FGrpTextOrientation);
        SetGroupHeaderHeaderSize(S->FGrpHeaderSize);
    }
    TRozvrhVerticalHeaderCollection::Assign(Source);
}

TRozvrhSuperGroup *TRozvrhSuperGroups::Add()
{
    return static_cast<TRozvrhSuperGroup *>(TRozvrhVerticalHeaderCollection::Add());
}

TRozvrhSuperGroup *TRozvrhSuperGroups::Insert(int Index)
{
    return static_cast<TRozvrhSuperGroup *>(TRozvrhVerticalHeaderCollection::Insert(Index));
}

TRozvrhSuperGroup *TRozvrhSuperGroups::GetSuperGroup(int Index) const
{
    return static_cast<TRozvrhSuperGroup *>(Items(Index));
}

int TRozvrhSuperGroups::IndexOfSuperGroupID(const TStrArr &IDs) const
{
    return LastIndexWhere<TRozvrhSuperGroup>(this, [&](const TRozvrhSuperGroup *S) {
        // Only as many ids as the caller gives are compared, so further ids of a super group are
        // ignored and an empty list matches the last super group. Each super group examined must
        // hold at least that many ids, because GetID throws beyond its end.
        for (int N = int(IDs.size()) - 1; N >= 0; --N)
            if (S->GetID(N) != IDs.at(N))
                return false;
        return true;
    });
}

void TRozvrhSuperGroups::SetGroupHeaderVisible(bool Value)
{
    if (Value == FGrpVisible)
        return;
    FGrpVisible = Value;
    DoInvalidateAndPrepRect();
}

void TRozvrhSuperGroups::SetGroupHeaderHeaderAutosize(bool Value)
{
    if (Value == FGrpHeaderAutoSize)
        return;
    FGrpHeaderAutoSize = Value;
    DoInvalidateAndPrepRect();
}

void TRozvrhSuperGroups::SetGroupHeaderTextOrientation(TTextOrientation Value)
{
    if (Value == FGrpTextOrientation)
        return;
    FGrpTextOrientation = Value;
    DoInvalidateAndPrepRect();
}

void TRozvrhSuperGroups::SetGroupHeaderHeaderSize(int Value)
{
    if (Value == FGrpHeaderSize)
        return;
    FGrpHeaderSize = Value;
    DoInvalidateAndPrepRect();
}

// ---------------------------------------------------------------------------------------------
// The lesson block

TRozvrhDataItem::TRozvrhDataItem(TRozvrhView *Parent)
    : FParent(Parent), FHdr(std::make_unique<TStringList>()), FInf(std::make_unique<TStringList>()),
      FUserInfo(std::make_unique<TStringList>())
{
}

TRozvrhDataItem::~TRozvrhDataItem() = default;

void TRozvrhDataItem::DoInvalidate()
{
    if (FParent)
        FParent->PostUpdateRequest(WM_RV_UPDATEHEADERRECTS);
}

void TRozvrhDataItem::SetItemID(const TItemIDRec &Value)
{
    // Stored and reported without an equality test, unlike the other setters. IsSame could not
    // serve as one, since it lets Null match a value and would miss such a change.
    FItemID = Value;
    DoInvalidate();
}

QString TRozvrhDataItem::LineText(int Position) const
{
    // Positions run from 1 to 9 and map to slots 0 to 8. Any other position reads as an empty
    // text.
    return Position >= 1 && Position <= 9 ? FLineText[std::size_t(Position - 1)] : QString();
}

void TRozvrhDataItem::SetLineText(int Position, const QString &Value)
{
    // The range checks have to stand before the comparison, because the short-circuit is what
    // keeps the array from being indexed with a bad position. Writes outside 1 to 9 are ignored
    // silently.
    if (Position < 1 || Position > 9 || FLineText[std::size_t(Position - 1)] == Value)
        return;
    FLineText[std::size_t(Position - 1)] = Value;
    DoInvalidate();
}

void TRozvrhDataItem::SetCasOd(TDateTime Value)
{
    if (Value == FCasOd)
        return;
    FCasOd = Value;
    DoInvalidate();
}

void TRozvrhDataItem::SetCasDo(TDateTime Value)
{
    if (Value == FCasDo)
        return;
    FCasDo = Value;
    DoInvalidate();
}

void TRozvrhDataItem::SetBarva(TColor Value)
{
    if (Value == FBarva)
        return;
    FBarva = Value;
    DoInvalidate();
}

void TRozvrhDataItem::SetTimeLineIdx(int Value)
{
    if (Value == FTimeLineIdx)
        return;
    FTimeLineIdx = Value;
    DoInvalidate();
}

void TRozvrhDataItem::ClearHint()
{
    // FHdr and FInf are parallel lists in which entry N of one belongs to entry N of the other, so
    // they must always be changed together. The hint methods post no request to the view.
    FHdr->Clear();
    FInf->Clear();
}

void TRozvrhDataItem::AddHintLine(const QString &Header, const QString &Text, TObject *Data1, TObject *Data2)
{
    // Data1 and Data2 are attached as list objects. A TStringList created without ownership does
    // not free them, so they remain the caller's to release.
    FHdr->AddObject(Header, Data1);
    FInf->AddObject(Text, Data2);
}

void TRozvrhDataItem::InsertHintLineToBegin(int IndexFromB, const QString &Header, const QString &Text,
    TObject *Data1, TObject *Data2)
{
    // Index 0 puts the line first. The index may not exceed the present number of lines, and the
    // same one serves both lists because they are equally long.
    FHdr->InsertObject(IndexFromB, Header, Data1);
    FInf->InsertObject(IndexFromB, Text, Data2);
}

void TRozvrhDataItem::InsertHintLineToEnd(int IndexFromE, const QString &Header, const QString &Text,
    TObject *Data1, TObject *Data2)
{
    if (IndexFromE == 0) {
        AddHintLine(Header, Text, Data1, Data2);
        return;
    }
    // The count is taken once, before the first insertion makes FHdr longer. With 3 lines and
    // IndexFromE 1 both lists insert at 2, just before the last line; a fresh count after the
    // first insertion would place the text at 3. IndexFromE may not exceed the count.
    const int N = FHdr->Count();
    FHdr->InsertObject(N - IndexFromE, Header, Data1);
    FInf->InsertObject(N - IndexFromE, Text, Data2);
}

// ---------------------------------------------------------------------------------------------
// Text settings

TTextParameters::TTextParameters(TRozvrhView *AOwner) : FOwner(AOwner), FFont(std::make_unique<TFont>())
{
    // A font always goes through RepairFont with the owner's DPI information after its contents
    // are set. Assign and SetFont repeat this step, and a new way of replacing the font has to do
    // so as well.
    GetZpCore()->GetDPIInfo(AOwner)->RepairFont(FFont.get());
}

TTextParameters::~TTextParameters() = default;

TPersistent *TTextParameters::GetOwner() const
{
    return FOwner;
}

void TTextParameters::InvalidateOwner()
{
    if (FOwner)
        FOwner->TextParamsChanged();
}

void TTextParameters::Assign(TPersistent *Source)
{
    if (auto *S = dynamic_cast<TTextParameters *>(Source)) {
        FFont->Assign(S->FFont.get());
        GetZpCore()->GetDPIInfo(FOwner)->RepairFont(FFont.get());
        // The priority goes through its setter so that the owner's other text settings make room
        // for it. A plain copy into the field could leave two of them with the same priority.
        SetPriority(S->FPriority);
        FPriorityMode = S->FPriorityMode;
        InvalidateOwner();
        return;
    }
    TPersistent::Assign(Source);
}

void TTextParameters::SetFont(TFont *Value)
{
    // Only the contents are copied, so Value stays with the caller and later changes to it have no
    // effect here.
    FFont->Assign(Value);
    GetZpCore()->GetDPIInfo(FOwner)->RepairFont(FFont.get());
    InvalidateOwner();
}

// Works like moving an entry within a list: the settings between the old and the new place shift
// by one to close the gap, so distinct priorities stay distinct. With priorities 0, 1, 2, 3,
// moving the last to 1 turns 1 into 2 and 2 into 3; moving the first to 2 turns 1 into 0 and 2
// into 1.
void TTextParameters::SetPriority(int Value)
{
    // Values out of range are pulled to the nearest limit, so 12 becomes 8. This happens before
    // the equality test, so setting 12 when the priority is already 8 changes nothing.
    const int V = std::clamp(Value, 0, 8);
    const int P = FPriority;
    if (V == P)
        return;
    if (FOwner)
        for (int N = 1; N <= 9; ++N) {
            TTextParameters *Other = FOwner->TextParams(N);
            // This object is skipped because its own priority is written after the loop, and P
            // must remain its old value until all the others have been shifted.
            if (!Other || Other == this)
                continue;
            const int Q = Other->FPriority;
            // The neighbours are written directly to the field. Calling their SetPriority would
            // start another round of shifting from each of them and notify the owner every time,
            // where one call at the end is enough.
            if (V < P && V <= Q && Q < P)
                Other->FPriority = Q + 1;
            else if (V > P && P < Q && Q <= V)
                Other->FPriority = Q - 1;
        }
    FPriority = V;
    InvalidateOwner();
}

void TTextParameters::SetPriorityMode(TTextPriorityMode Value)
{
    if (Value == FPriorityMode)
        return;
    FPriorityMode = Value;
    InvalidateOwner();
}

void TTextParameters::SetLineMode(TTextLineMode Value)
{
    if (Value == FLineMode)
        return;
    FLineMode = Value;
    InvalidateOwner();
}

void TTextParameters::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    // A hidden text keeps its priority and still takes part in the shifting in SetPriority, so
    // showing it again needs no renumbering.
    FVisible = Value;
    InvalidateOwner();
}
