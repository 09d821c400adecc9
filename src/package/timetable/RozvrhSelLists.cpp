// The timetable's two selection lists: rectangles of cells with their membership tests and the
// cutting out of a group, and the selected lesson blocks.
#include "package/timetable/RozvrhModel.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <array>

namespace {

using TRow = std::array<std::int32_t, 5>;

// Week comes first and line last, so the array comparison orders rows from top to bottom: the
// first index that differs decides, and day 1 group 9 comes before day 2 group 0. Time line and
// time box are left out and have to be compared separately.
TRow RowOf(const TRozvrhFocusCoordinates &F)
{
    return {F.WeekIdx, F.DayIdx, F.SuperGroupIdx, F.GroupIdx, F.LineIdx};
}

// The line is replaced by 0, so rows of one group compare equal whichever line they are on. The
// group tests rest on this.
TRow GroupRowOf(const TRozvrhFocusCoordinates &F)
{
    return {F.WeekIdx, F.DayIdx, F.SuperGroupIdx, F.GroupIdx, 0};
}

// Does not return, so a caller can index straight after its range check.
[[noreturn]] void IndexError(int Index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

} // namespace

// True as well when both are on the same row, whatever their time boxes. For equal rows SelTopLeft
// therefore starts from SelBegin and SelBottomRight from SelEnd.
bool IsUpper(const TRozvrhFocusCoordinates &A, const TRozvrhFocusCoordinates &B)
{
    return RowOf(A) <= RowOf(B);
}

// ---------------------------------------------------------------------------------------------
// Cell rectangles

const TRozvrhSelRect &TRozvrhSelRectList::At(int Index) const
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return FRects[std::size_t(Index)];
}

void TRozvrhSelRectList::StartSelRect(const TRozvrhFocusCoordinates &Focus)
{
    // Both corners start on the same cell, and the new rectangle goes last, where UpdateRectEnd
    // and GetRectEnd look for it.
    FRects.push_back({Focus, Focus});
}

// Moves the end corner of the last rectangle and leaves its start in place. The end may land above
// or before the start, so the stored corners have no fixed order. Without a rectangle nothing
// happens.
void TRozvrhSelRectList::UpdateRectEnd(const TRozvrhFocusCoordinates &Focus)
{
    if (!FRects.empty())
        FRects.back().SelEnd = Focus;
}

// An empty list gives all-zero coordinates here, while the accessors that take an index throw.
TRozvrhFocusCoordinates TRozvrhSelRectList::GetRectEnd() const
{
    if (FRects.empty())
        return FocCoord(0, 0, 0, 0, 0, 0, 0, 0);
    return FRects.back().SelEnd;
}

TRozvrhFocusCoordinates TRozvrhSelRectList::StartFocus(int Index) const
{
    return At(Index).SelBegin;
}

TRozvrhFocusCoordinates TRozvrhSelRectList::EndFocus(int Index) const
{
    return At(Index).SelEnd;
}

// Row and time box are settled apart, as the upper corner need not be the left one. A selection
// begun at day 2 box 5 and ended at day 0 box 7 gives day 0 box 5. The remaining fields come from
// the upper corner.
TRozvrhFocusCoordinates TRozvrhSelRectList::SelTopLeft(int Index) const
{
    const TRozvrhSelRect &R = At(Index);
    TRozvrhFocusCoordinates F = IsUpper(R.SelBegin, R.SelEnd) ? R.SelBegin : R.SelEnd;
    F.TimeBoxIdx = std::min(R.SelBegin.TimeBoxIdx, R.SelEnd.TimeBoxIdx);
    return F;
}

// The selection from day 2 box 5 to day 0 box 7 gives day 2 box 7 here.
TRozvrhFocusCoordinates TRozvrhSelRectList::SelBottomRight(int Index) const
{
    const TRozvrhSelRect &R = At(Index);
    TRozvrhFocusCoordinates F = IsUpper(R.SelBegin, R.SelEnd) ? R.SelEnd : R.SelBegin;
    F.TimeBoxIdx = std::max(R.SelBegin.TimeBoxIdx, R.SelEnd.TimeBoxIdx);
    return F;
}

// Returns a copy; the stored corners keep their order, which tells where the selection was
// started.
TRozvrhSelRect TRozvrhSelRectList::GetNormalizedSelRect(int Index) const
{
    return {SelTopLeft(Index), SelBottomRight(Index)};
}

// Two rectangles give false even when both cover just this cell. The item index takes no part in
// the comparison.
bool TRozvrhSelRectList::IsOnlyThisCellInSelection(const TRozvrhFocusCoordinates &Focus) const
{
    if (FRects.empty())
        return true;
    if (FRects.size() > 1)
        return false;
    auto Same = [](const TRozvrhFocusCoordinates &X, const TRozvrhFocusCoordinates &Y) {
        return RowOf(X) == RowOf(Y) && X.TimeLineIdx == Y.TimeLineIdx && X.TimeBoxIdx == Y.TimeBoxIdx;
    };
    const TRozvrhSelRect &R = FRects.front();
    return Same(R.SelBegin, R.SelEnd) && Same(R.SelBegin, Focus);
}

// R has to be normalised, because a reversed pair of rows would contain nothing. Rows count in
// running order: from day 0 group 3 to day 1 group 1 also takes in day 0 group 4 and day 1 group
// 0. Time boxes are not looked at.
bool TRozvrhSelRectList::IsLineInNormalizedSelectionX(const TRozvrhFocusCoordinates &Focus, const TRozvrhSelRect &R)
{
    return R.SelBegin.TimeLineIdx == Focus.TimeLineIdx && RowOf(R.SelBegin) <= RowOf(Focus) &&
           RowOf(Focus) <= RowOf(R.SelEnd);
}

// Compares whole groups, so a rectangle that covers one line of a group already counts as
// containing the group.
bool TRozvrhSelRectList::IsGroupInNormalizedSelectionX(const TRozvrhFocusCoordinates &Focus, const TRozvrhSelRect &R)
{
    return R.SelBegin.TimeLineIdx == Focus.TimeLineIdx && GroupRowOf(R.SelBegin) <= GroupRowOf(Focus) &&
           GroupRowOf(Focus) <= GroupRowOf(R.SelEnd);
}

bool TRozvrhSelRectList::IsCellSelected(const TRozvrhFocusCoordinates &Focus) const
{
    for (int I = Count() - 1; I >= 0; --I) {
        const TRozvrhSelRect R = GetNormalizedSelRect(I);
        const int B0 = std::min(R.SelBegin.TimeBoxIdx, R.SelEnd.TimeBoxIdx);
        const int B1 = std::max(R.SelBegin.TimeBoxIdx, R.SelEnd.TimeBoxIdx);
        // Both box limits belong to the selection: 5 to 7 covers boxes 5, 6 and 7.
        if (IsLineInNormalizedSelectionX(Focus, R) && B0 <= Focus.TimeBoxIdx && Focus.TimeBoxIdx <= B1)
            return true;
    }
    return false;
}

bool TRozvrhSelRectList::IsLineInSelection(const TRozvrhFocusCoordinates &Focus) const
{
    for (int I = Count() - 1; I >= 0; --I)
        if (IsLineInNormalizedSelectionX(Focus, GetNormalizedSelRect(I)))
            return true;
    return false;
}

bool TRozvrhSelRectList::IsGroupInSelection(const TRozvrhFocusCoordinates &Focus) const
{
    for (int I = Count() - 1; I >= 0; --I)
        if (IsGroupInNormalizedSelectionX(Focus, GetNormalizedSelRect(I)))
            return true;
    return false;
}

// Cuts the group of Focus out of the rectangles that contain it. BeforeFoc and AfterFoc name the
// places next to the group on either side; whichever still lies in the rectangle becomes a new
// corner. With groups 2 to 6 selected, removing 4 leaves 2 to 3 and 5 to 6, and removing 2 leaves
// 3 to 6.
void TRozvrhSelRectList::RemoveGroupFromSelection(
    const TRozvrhFocusCoordinates &Focus, TRozvrhFocusCoordinates BeforeFoc, TRozvrhFocusCoordinates AfterFoc)
{
    for (int I = Count() - 1; I >= 0; --I) {
        const TRozvrhSelRect R = GetNormalizedSelRect(I);
        if (!IsGroupInNormalizedSelectionX(Focus, R))
            continue;
        TRozvrhSelRect &P = FRects[std::size_t(I)];
        const bool UpperFirst = IsUpper(P.SelBegin, P.SelEnd);
        // Fresh copies for each rectangle, because their time box is overwritten below with the
        // one of the corner they replace. This keeps the columns of the rectangle unchanged.
        TRozvrhFocusCoordinates Before = BeforeFoc, After = AfterFoc;
        const bool AfterIn = IsGroupInNormalizedSelectionX(After, R);
        const bool BeforeIn = IsGroupInNormalizedSelectionX(Before, R);
        if (AfterIn && BeforeIn) {
            TRozvrhSelRect S;
            if (UpperFirst) {
                After.TimeBoxIdx = P.SelBegin.TimeBoxIdx;
                Before.TimeBoxIdx = P.SelEnd.TimeBoxIdx;
                S.SelEnd = P.SelEnd;
                P.SelEnd = Before;
                S.SelBegin = After;
                // The part after the group goes behind P and keeps the original SelEnd. If P was
                // the last rectangle, GetRectEnd still gives the same corner. P must not be used
                // after the insertion, which may move the elements.
                FRects.insert(FRects.begin() + I + 1, S);
            } else {
                After.TimeBoxIdx = P.SelEnd.TimeBoxIdx;
                Before.TimeBoxIdx = P.SelBegin.TimeBoxIdx;
                S.SelEnd = P.SelBegin;
                P.SelBegin = Before;
                S.SelBegin = After;
                // Here SelEnd is the upper corner and stays in P, so the lower part is inserted in
                // front and P remains the later of the two.
                FRects.insert(FRects.begin() + I, S);
            }
        } else if (AfterIn) {
            if (UpperFirst) {
                After.TimeBoxIdx = P.SelBegin.TimeBoxIdx;
                P.SelBegin = After;
            } else {
                After.TimeBoxIdx = P.SelEnd.TimeBoxIdx;
                P.SelEnd = After;
            }
        } else if (BeforeIn) {
            if (UpperFirst) {
                Before.TimeBoxIdx = P.SelEnd.TimeBoxIdx;
                P.SelEnd = Before;
            } else {
                Before.TimeBoxIdx = P.SelBegin.TimeBoxIdx;
                P.SelBegin = Before;
            }
        } else {
            // Neither neighbour lies inside, so nothing of the rectangle is left beyond this
            // group.
            FRects.erase(FRects.begin() + I);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Lesson blocks

TRozvrhVyucBlokSel &TRozvrhVyucovaniBlokSelList::At(int Index)
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return FItems[std::size_t(Index)];
}

const TRozvrhVyucBlokSel &TRozvrhVyucovaniBlokSelList::At(int Index) const
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return FItems[std::size_t(Index)];
}

// Both dates and MistnostID are emptied in the stored copy, so an entry does not carry them.
// Duplicates are not checked: adding the same ID twice gives two entries, which CountOfItem
// reports.
void TRozvrhVyucovaniBlokSelList::AddItem(const TItemIDRec &ItemID)
{
    TRozvrhVyucBlokSel E;
    E.ItemID = ItemID;
    E.ItemID.DatumOd = Null();
    E.ItemID.DatumDo = Null();
    E.ItemID.MistnostID.clear();
    FItems.push_back(E);
}

void TRozvrhVyucovaniBlokSelList::Del(int Index)
{
    // Called for its range check, which throws before erase could get an invalid position.
    At(Index);
    FItems.erase(FItems.begin() + Index);
}

// Searches from the end, so among duplicates the one added last is found; -1 when there is none.
int TRozvrhVyucovaniBlokSelList::IndexOfItem(const TItemIDRec &ItemID, bool CompleteCompare) const
{
    for (int I = Count() - 1; I >= 0; --I)
        if (FItems[std::size_t(I)].ItemID.IsSame(ItemID, CompleteCompare))
            return I;
    return -1;
}

int TRozvrhVyucovaniBlokSelList::CountOfItem(const TItemIDRec &ItemID, bool CompleteCompare) const
{
    return int(std::count_if(FItems.begin(), FItems.end(),
        [&](const TRozvrhVyucBlokSel &E) { return E.ItemID.IsSame(ItemID, CompleteCompare); }));
}

void TRozvrhVyucovaniBlokSelList::ClearDoneFlag()
{
    for (TRozvrhVyucBlokSel &E : FItems)
        E.OperationDone = false;
}

void TRozvrhVyucovaniBlokSelList::ClearSavedFlag()
{
    for (TRozvrhVyucBlokSel &E : FItems)
        E.Saved = false;
}

// Gives a copy, so changing the result does not change the list.
TItemIDRec TRozvrhVyucovaniBlokSelList::GetItemID(int Index) const
{
    return At(Index).ItemID;
}

bool TRozvrhVyucovaniBlokSelList::GetOperationDone(int Index) const
{
    return At(Index).OperationDone;
}

void TRozvrhVyucovaniBlokSelList::SetOperationDone(int Index, bool Value)
{
    At(Index).OperationDone = Value;
}

bool TRozvrhVyucovaniBlokSelList::GetSaved(int Index) const
{
    return At(Index).Saved;
}

void TRozvrhVyucovaniBlokSelList::SetSaved(int Index, bool Value)
{
    At(Index).Saved = Value;
}
