// Moving and resizing the selected lesson blocks: every data item of every selected block moves
// one time box or one day, or its end one time box, or none of them does; the module hears of
// each change through the item events and keeps the counters.
#include "package/timetable/RozvrhView.h"

#include "platform/Exceptions.h"
#include "platform/Variants.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

// Applies one-step moves and resizes to lesson blocks, and provides the event and counter helpers
// around them. The public-style wrappers, for a list or a single ID, all end in iBlockOperation,
// which turns the operation into an axis and a step of -1 or +1. It collects the matching items
// from FData, checks them without changing anything, and applies the step only if none was
// refused. The begin and end events bracket this work, and the focus is put back last, inside the
// same update.
void TRozvrhView::SelectVyucovaniBlok(const TItemIDRec &ItemID)
{
    if (FSelVyucovaniBlokList->IndexOfItem(ItemID, false) >= 0)
        return;
    FSelVyucovaniBlokList->AddItem(ItemID);
    Invalidate();
}

// Several items can carry the same block ID, so the walk doesn't stop at the first match. The
// counters are net steps: two moves right and one left leave FXMoveCnt at 1 until this clears it.
void TRozvrhView::ResetMoveSize(const TItemIDRec &aItemID)
{
    ForEachItem(
        [&aItemID](TRozvrhView *, TRozvrhFocusCoordinates, TRozvrhDataItem *Item, void *) {
            if (Item->ItemID().IsSame(aItemID, false)) {
                Item->FXMoveCnt = 0;
                Item->FYMoveCnt = 0;
                Item->FXSizeCnt = 0;
            }
        },
        nullptr);
}

// The event needs three things: the caller's permission, an assigned handler and EventsAllowed.
// The three sibling methods below use the same test.
void TRozvrhView::DoBeginItemMove(bool CanCallEvents)
{
    if (CanCallEvents && OnBeginItemMove && EventsAllowed())
        OnBeginItemMove(this);
}

void TRozvrhView::DoEndItemMove(bool CanCallEvents)
{
    if (CanCallEvents && OnEndItemMove && EventsAllowed())
        OnEndItemMove(this);
}

void TRozvrhView::DoBeginItemSize(bool CanCallEvents)
{
    if (CanCallEvents && OnBeginItemSize && EventsAllowed())
        OnBeginItemSize(this);
}

void TRozvrhView::DoEndItemSize(bool CanCallEvents)
{
    if (CanCallEvents && OnEndItemSize && EventsAllowed())
        OnEndItemSize(this);
}

// The list wrappers only choose the operation; the bounds checks and the refusal of the whole list
// happen in iBlockOperation.
void TRozvrhView::iMoveItemsToPrevTime(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents)
{
    iBlockOperation(boPrevTime, Items, CanCallEvents);
}

void TRozvrhView::iMoveItemsToNextTime(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents)
{
    iBlockOperation(boNextTime, Items, CanCallEvents);
}

void TRozvrhView::iMoveItemsToPrevDay(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents)
{
    iBlockOperation(boPrevDay, Items, CanCallEvents);
}

void TRozvrhView::iMoveItemsToNextDay(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents)
{
    iBlockOperation(boNextDay, Items, CanCallEvents);
}

// Resizing shifts only the end time, so the start box stays where it is.
void TRozvrhView::iResizeItemsToBeSmaller(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents)
{
    iBlockOperation(boSmaller, Items, CanCallEvents);
}

void TRozvrhView::iResizeItemsToBeBigger(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents)
{
    iBlockOperation(boBigger, Items, CanCallEvents);
}

// Wraps the ID in a temporary list, so a single block gets the same checks, events and focus
// handling as a selection. The list is owned here and is needed only until the call returns.
void TRozvrhView::iBlockOperationForOne(TBlockOperation Op, const TItemIDRec &ItemID, bool CanCallEvents)
{
    const auto List = std::make_unique<TRozvrhVyucovaniBlokSelList>();
    List->AddItem(ItemID);
    iBlockOperation(Op, List.get(), CanCallEvents);
}

void TRozvrhView::iMoveItemToPrevTime(const TItemIDRec &ItemID, bool CanCallEvents)
{
    iBlockOperationForOne(boPrevTime, ItemID, CanCallEvents);
}

void TRozvrhView::iMoveItemToNextTime(const TItemIDRec &ItemID, bool CanCallEvents)
{
    iBlockOperationForOne(boNextTime, ItemID, CanCallEvents);
}

void TRozvrhView::iMoveItemToPrevDay(const TItemIDRec &ItemID, bool CanCallEvents)
{
    iBlockOperationForOne(boPrevDay, ItemID, CanCallEvents);
}

void TRozvrhView::iMoveItemToNextDay(const TItemIDRec &ItemID, bool CanCallEvents)
{
    iBlockOperationForOne(boNextDay, ItemID, CanCallEvents);
}

void TRozvrhView::iResizeItemToBeSmaller(const TItemIDRec &ItemID, bool CanCallEvents)
{
    iBlockOperationForOne(boSmaller, ItemID, CanCallEvents);
}

void TRozvrhView::iResizeItemToBeBigger(const TItemIDRec &ItemID, bool CanCallEvents)
{
    iBlockOperationForOne(boBigger, ItemID, CanCallEvents);
}

namespace {

// Whether an item belongs to one of the blocks (IndexOfItem, CompleteCompare false), answered
// without comparing it to every entry where that cannot match: another item type, or a lesson id
// whose number no entry has (numbers compare by value; Null matches anything, so an entry or an
// item without a numeric lesson id is always compared).
class TSelectedBlocks
{
public:
    // Keeps a reference to the list, so the list must outlive this object and must not change
    // while it is in use, or the two sets would no longer match it.
    explicit TSelectedBlocks(const TRozvrhVyucovaniBlokSelList &List) : FList(List)
    {
        for (int I = 0; I < List.Count(); ++I) {
            const TItemIDRec ID = List.GetItemID(I);
            FTypes.insert(ID.ItemType);
            if (VarIsNumeric(ID.ItemID))
                FNumbers.insert(ID.ItemID.AsDouble());
            else
                FAllNumeric = false;
        }
    }
    // The sets can only rule an item out; the list gives the final answer. With entries (type 1,
    // 5) and (type 2, 7), an item (type 1, 9) is rejected by number, while (type 1, 7) passes both
    // filters and is left to IndexOfItem. An empty list holds nothing, because FTypes is empty.
    bool Holds(const TItemIDRec &ID) const
    {
        if (!FTypes.contains(ID.ItemType))
            return false;
        if (FAllNumeric && VarIsNumeric(ID.ItemID) && !FNumbers.contains(ID.ItemID.AsDouble()))
            return false;
        return FList.IndexOfItem(ID, false) >= 0;
    }

private:
    const TRozvrhVyucovaniBlokSelList &FList;
    std::unordered_set<int> FTypes;
    std::unordered_set<double> FNumbers;
    bool FAllNumeric = true;
};

// Position of an item in FData: week, day, super group, group, line and index in the line. The
// item pointer is borrowed and must stay valid until the apply pass is over, event handlers
// included.
struct TItemPlace
{
    int W, D, S, G, L, I;
    TRozvrhDataItem *Item;
};

} // namespace

// The begin event fires before the check pass, so a refused operation still produces a begin and
// end pair, with no item events between them.
void TRozvrhView::iBlockOperation(TBlockOperation Op, TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents)
{
    const bool Move = Op == boPrevTime || Op == boNextTime || Op == boPrevDay || Op == boNextDay;
    const bool DayMove = Op == boPrevDay || Op == boNextDay;
    const int Step = Op == boPrevTime || Op == boPrevDay || Op == boSmaller ? -1 : 1;
    if (Move)
        DoBeginItemMove(CanCallEvents);
    else
        DoBeginItemSize(CanCallEvents);
    BeginUpdate();
    // Set before the protected part, so the cleanup has defined values even if the body fails
    // early.
    TRozvrhFocusCoordinates SavedFocus = GetFocusCoordinates();
    TItemIDRec SavedID;
    SavedID.Clear();
    TryFinally(
        [&] {
            TRozvrhVyucovaniBlokSelList Scratch;
            // Focus and focused ID are read before RunReset, so they describe the state before it.
            // The ID is copied rather than the item pointer being kept.
            SavedFocus = GetFocusCoordinates();
            if (TRozvrhDataItem *Focused = GetFocusedDataItem())
                SavedID = Focused->ItemID();
            RunReset();
            const TSelectedBlocks Chosen(*Items);
            auto Selected = [&Chosen](TRozvrhDataItem *Item) { return Chosen.Holds(Item->ItemID()); };
            // The selected items of the laid-out tree in walk order (every level from the last down).
            std::vector<TItemPlace> Places;
            // The sizes are cast to int so that an empty level starts at -1 and its loop is
            // skipped. Once Places is filled, the selection is not consulted again, so a handler
            // that changes it can't alter which items are processed.
            for (int W = int(FData.size()) - 1; W >= 0; --W) {
                TRozvrhViewWeekData &WD = FData[std::size_t(W)];
                for (int D = int(WD.DayData.size()) - 1; D >= 0; --D) {
                    TRozvrhViewDayData &DD = WD.DayData[std::size_t(D)];
                    for (int S = int(DD.SuperGroupData.size()) - 1; S >= 0; --S) {
                        TRozvrhViewSuperGroupData &SD = DD.SuperGroupData[std::size_t(S)];
                        for (int G = int(SD.GroupData.size()) - 1; G >= 0; --G) {
                            TRozvrhViewGroupData &GD = SD.GroupData[std::size_t(G)];
                            for (int L = int(GD.LineData.size()) - 1; L >= 0; --L) {
                                const std::vector<TRozvrhDataItem *> &Line = GD.LineData[std::size_t(L)].Items;
                                for (int I = int(Line.size()) - 1; I >= 0; --I)
                                    if (TRozvrhDataItem *Item = Line[std::size_t(I)]; Item && Selected(Item))
                                        Places.push_back({W, D, S, G, L, I, Item});
                            }
                        }
                    }
                }
            }
            // Works from the item's current times, so indexes must be read again after a setter
            // has run. Callers preset all three to -1.
            auto Boxes = [this](TRozvrhDataItem *Item, int &First, int &Last, int &LastBox) {
                GetTimeBoxIdx(Item->TimeLineIdx(), Item->CasOd(), Item->CasDo(), First, Last);
                LastBox = LastTimeBoxOf(Item->TimeLineIdx());
            };
            // The line of the neighbouring day with the same super group, group and line, or nil
            // when that day's group has no such line.
            auto TargetLine = [this, Step](const TItemPlace &P) -> PRozvrhViewLineData {
                const int D = P.D + Step;
                if (P.W >= int(FData.size()) || D < 0 || D >= int(FData[std::size_t(P.W)].DayData.size()))
                    return nullptr;
                TRozvrhViewDayData &DD = FData[std::size_t(P.W)].DayData[std::size_t(D)];
                if (P.S >= int(DD.SuperGroupData.size()))
                    return nullptr;
                TRozvrhViewSuperGroupData &SD = DD.SuperGroupData[std::size_t(P.S)];
                if (P.G >= int(SD.GroupData.size()))
                    return nullptr;
                TRozvrhViewGroupData &GD = SD.GroupData[std::size_t(P.G)];
                if (P.L >= int(GD.LineData.size()))
                    return nullptr;
                // The pointer leads into FData and holds only while the levels above keep their
                // sizes; the day move changes nothing but the Items of lines.
                return &GD.LineData[std::size_t(P.L)];
            };

            // The check pass.
            bool Refused = false;
            // Nothing is modified here, so stopping at the first refusal leaves every item as it
            // was.
            for (const TItemPlace &P : Places) {
                TRozvrhDataItem *Item = P.Item;
                int First = -1, Last = -1, LastBox = -1;
                Boxes(Item, First, Last, LastBox);
                switch (Op) {
                // Covers both an item already in box 0 and one with no box, whose First is
                // negative.
                case boPrevTime: Refused = First <= 0; break;
                case boNextTime: Refused = First < 0 || Last >= LastBox; break;
                case boPrevDay: Refused = P.D == 0 || !TargetLine(P); break;
                case boNextDay: Refused = P.D >= FDays->Count() - 1 || !TargetLine(P); break;
                case boSmaller:
                case boBigger:
                    // Hidden items have no say in whether a resize is allowed, so the apply pass
                    // has to check their bounds itself.
                    if (Item->Hidden())
                        break;
                    // Scratch holds the visible blocks met so far. A second visible item of the
                    // same block refuses the resize.
                    if (Scratch.CountOfItem(Item->ItemID(), false) > 0)
                        Refused = true;
                    else if (Op == boSmaller)
                        Refused = First < 0 || First >= Last;
                    else
                        Refused = First < 0 || Last >= LastBox;
                    Scratch.AddItem(Item->ItemID());
                    break;
                }
                if (Refused)
                    break;
            }
            if (Refused)
                return;

            // The apply pass: the day moves go day by day away from the target side, so that an
            // item moved into a day is not met again.
            Scratch.Clear();
            if (DayMove)
                std::stable_sort(Places.begin(), Places.end(), [Step](const TItemPlace &A, const TItemPlace &B) {
                    if (A.W != B.W)
                        return A.W > B.W;
                    return Step < 0 ? A.D < B.D : A.D > B.D;
                });
            auto Box = [this](TRozvrhDataItem *Item, int Index) {
                return FTimeLines->GetLine(Item->TimeLineIdx())->TimeBoxes()->GetBox(Index);
            };
            for (const TItemPlace &P : Places) {
                TRozvrhDataItem *Item = P.Item;
                int First = -1, Last = -1, LastBox = -1;
                Boxes(Item, First, Last, LastBox);
                switch (Op) {
                case boPrevTime:
                case boNextTime:
                    // A hidden part whose boxes lie elsewhere is left where it is.
                    if (First + Step < 0 || Last + Step > LastBox)
                        continue;
                    // Both indexes were read before either setter, so the item keeps its number of
                    // boxes: boxes 2 to 3 moved by +1 take the start of box 3 and the end of box
                    // 4.
                    Item->SetCasOd(Box(Item, First + Step)->CasOd());
                    Item->SetCasDo(Box(Item, Last + Step)->CasDo());
                    Item->FXMoveCnt += Step;
                    break;
                case boPrevDay:
                case boNextDay: {
                    std::vector<TRozvrhDataItem *> &Own =
                        FData[std::size_t(P.W)].DayData[std::size_t(P.D)].SuperGroupData[std::size_t(P.S)]
                            .GroupData[std::size_t(P.G)].LineData[std::size_t(P.L)].Items;
                    // Searched by pointer because earlier erasures and additions can shift
                    // positions in the line.
                    const auto It = std::find(Own.begin(), Own.end(), Item);
                    if (It == Own.end())
                        continue;
                    Own.erase(It);
                    // The check pass already found this line for every place, so the result is not
                    // null here.
                    TargetLine(P)->Items.push_back(Item);
                    Item->FYMoveCnt += Step;
                    break;
                }
                case boSmaller:
                case boBigger:
                    // Last < 0 needs its own test: with Last -1 and Step 1 the sum is 0, which the
                    // other two tests would accept for an item that has no box.
                    if (Last < 0 || Last + Step < 0 || Last + Step > LastBox)
                        continue;
                    Item->SetCasDo(Box(Item, Last + Step)->CasDo());
                    Item->FXSizeCnt += Step;
                    break;
                }
                if (CanCallEvents && EventsAllowed()) {
                    // True for the first changed item of a block and false for its further parts,
                    // so a handler can act once per block. Skipped items never reach AddItem and
                    // don't use up the first call.
                    const bool FirstCall = Scratch.CountOfItem(Item->ItemID(), false) == 0;
                    if (Move && OnItemMoved)
                        OnItemMoved(this, Item, Step, DayMove ? msY : msX, FirstCall);
                    else if (!Move && OnItemSized)
                        OnItemSized(this, Item, Step, FirstCall);
                }
                Scratch.AddItem(Item->ItemID());
            }

            // The focus follows.
            std::int32_t *Field = DayMove ? &FAktFocus.DayIdx : &FAktFocus.TimeBoxIdx;
            std::int32_t *Saved = DayMove ? &SavedFocus.DayIdx : &SavedFocus.TimeBoxIdx;
            const int Limit = DayMove ? FDays->Count() - 1 : LastTimeBoxOf(FAktFocus.TimeLineIdx);
            // The focus stops at the edge. The new index is also written to SavedFocus, or the
            // cleanup would put the focus back on the old box or day.
            if (Step < 0 ? *Field > 0 : *Field < Limit) {
                *Field += Step;
                *Saved = *Field;
            }
        },
        [&] {
            // Runs after success, refusal or an exception. The focus is restored before EndUpdate,
            // and scrolling to it waits until the update is closed.
            if (Move)
                DoEndItemMove(CanCallEvents);
            else
                DoEndItemSize(CanCallEvents);
            FSelRectList->Clear();
            SetFocusInUpdate(SavedFocus, SavedID);
            EndUpdate();
            ScrollIntoViewFocus();
        });
}
