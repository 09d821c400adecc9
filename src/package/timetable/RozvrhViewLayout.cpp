// The update cycle of the timetable view: the focus saved when the first batch opens, the layout
// passes when the last one is about to close, the focus restored after it has closed.
#include "package/timetable/RozvrhView.h"

#include "package/visual/ZpCore.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Every group of the tree with its indexes, in tree order.
template <typename F>
void ForEachGroup(TRozvrhViewData &Data, F &&Visit)
{
    // The reference to a group points straight into the tree, so a visitor may resize the group's
    // lines but must not add or remove groups, super-groups, days or weeks while the walk runs.
    for (std::size_t W = 0; W < Data.size(); ++W)
        for (std::size_t D = 0; D < Data[W].DayData.size(); ++D) {
            TRozvrhViewDayData &Day = Data[W].DayData[D];
            for (std::size_t S = 0; S < Day.SuperGroupData.size(); ++S)
                for (std::size_t G = 0; G < Day.SuperGroupData[S].GroupData.size(); ++G)
                    Visit(int(W), int(D), int(S), int(G), Day.SuperGroupData[S].GroupData[G]);
        }
}

// The order in which pass 2 sorts a group's blocks: undated blocks first, then by dates, times
// and identity. Nulls come before values everywhere, so that it is a strict weak order.
bool BlockBefore(const TRozvrhDataItem *A, const TRozvrhDataItem *B)
{
    const TItemIDRec &IA = A->ItemID(), &IB = B->ItemID();
    const bool NullA = VarIsNull(IA.DatumOd), NullB = VarIsNull(IB.DatumOd);
    if (NullA != NullB)
        return NullA;
    // Both dates are null or both are set by now, since a mixed pair has already returned. Undated
    // blocks skip the date comparison and go straight on to the times.
    if (!NullA) {
        if (const int C = VariantOrder(IA.DatumOd, IB.DatumOd))
            return C < 0;
        if (const int C = VariantOrder(IA.DatumDo, IB.DatumDo))
            return C < 0;
    }
    if (A->CasOd() != B->CasOd())
        return A->CasOd() < B->CasOd();
    if (A->CasDoInDay() != B->CasDoInDay())
        return A->CasDoInDay() < B->CasDoInDay();
    if (IA.ItemType != IB.ItemType)
        return IA.ItemType < IB.ItemType;
    if (const int C = VariantOrder(IA.ItemID, IB.ItemID))
        return C < 0;
    if (const int C = VariantOrder(IA.ItemBlokID, IB.ItemBlokID))
        return C < 0;
    // Two blocks equal in every key give false both ways, as std::sort requires. Their order
    // relative to each other is then unspecified, because std::sort is not stable.
    return VariantOrder(IA.ItemBlokDenID, IB.ItemBlokDenID) < 0;
}

// A text's measure in a header: how much room it needs across the header.
int Measure(TCanvas *Canvas, const QString &Text, TTextOrientation T, TRozvrhOrientation O, int S)
{
    // S is the maximum so far and each result is at least S, so a caller feeds the result back in
    // to get the size for a whole header. A horizontal text 30 wide and 12 high needs 34 in a
    // header that is not roHorizontal, and 16 in one that is. toByBiggerSize does not look at the
    // text and just asks for at least 20.
    switch (T) {
    case toHorizontal: return std::max(S, (O == roHorizontal ? Canvas->TextHeight(Text) : Canvas->TextWidth(Text)) + 4);
    case toVertical: return std::max(S, (O == roHorizontal ? Canvas->TextWidth(Text) : Canvas->TextHeight(Text)) + 4);
    case toByHeaderOrientation: return std::max(S, Canvas->TextHeight(Text) + 4);
    case toByBiggerSize: return std::max(S, 20);
    }
    return S;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The hooks of the base

void TRozvrhView::DoBeginUpdate()
{
    // The item's ID is kept beside the indexes because the passes sort blocks and move them
    // between lines: the line and item index saved here may point to another block once the batch
    // closes.
    FNewFocus = FAktFocus;
    if (TRozvrhDataItem *Item = GetFocusedDataItem())
        FNewItemID = Item->ItemID();
    else
        FNewItemID.Clear();
}

// The order of the passes matters. Links and temporary copies go first, then the blocks are
// gathered and dealt out to lines, then the line counts are settled. Only then can blocks be
// stretched over the free lines, and only after that can equal neighbours be connected, the new
// copies included. The time range and rectangles come last because they depend on the finished
// lines and hidden flags.
void TRozvrhView::BeforeEndUpdate()
{
    if (FinEndUpd)
        return;
    // DoEndUpdate uses the same flag, so a nested call of either method during the work returns at
    // once. The cleanup lambda must clear it: left true, it would turn every later update into a
    // no-op.
    FinEndUpd = true;
    TryFinally(
        [this] {
            iResetVertikalnichSpoju();
            iMultiLineReset();
            iMultiLineDistribute();
            iNastavMinimalniVelikostSkupin();
            iProvedDorovnaniVelikostiSkupin();
            iProvedNatahnutiMusisLi();
            iProvedVertikalniSpojovaniMusisLi();
            iAutoSize();
            AutoUpdateTimeMinMax();
            PrepareRects();
            UpdateXRange();
            UpdateYRange();
        },
        [this] { FinEndUpd = false; });
}

void TRozvrhView::DoEndUpdate()
{
    if (FinEndUpd)
        return;
    FinEndUpd = true;
    TryFinally(
        [this] {
            AutoUpdateTimeMinMax();
            PrepareRects();
            UpdateXRange();
            UpdateYRange();
            FStates.Include(rhsNeedResetFocusByUpdate);
            // F is a reference, so the line and item found below go into FNewFocus itself, which
            // is then passed to SetFocusCoordinates.
            TRozvrhFocusCoordinates &F = FNewFocus;
            if (F.WeekIdx >= 0 && F.DayIdx >= 0 && F.SuperGroupIdx >= 0 && F.GroupIdx >= 0) {
                // Week, day, super-group and group are taken as saved; only the line and item are
                // searched for again, by ID, since the passes may have placed the block elsewhere
                // within its group.
                int Line = -1, Item = -1;
                FindItemID2InGroup(DataGetGroupData(F.WeekIdx, F.DayIdx, F.SuperGroupIdx, F.GroupIdx), FNewItemID,
                    Line, Item);
                F.LineIdx = Line;
                F.ItemIdx = Item;
            } else {
                F.ItemIdx = -2;
            }
            SetFocusCoordinates(FNewFocus);
            ScrollIntoViewFocus();
        },
        [this] { FinEndUpd = false; });
}

// ---------------------------------------------------------------------------------------------
// The passes

void TRozvrhView::iResetVertikalnichSpoju()
{
    ForEachGroup(FData, [](int W, int D, int S, int G, TRozvrhViewGroupData &Group) {
        for (std::size_t L = 0; L < Group.LineData.size(); ++L) {
            std::vector<TRozvrhDataItem *> &Items = Group.LineData[L].Items;
            // The surviving blocks keep their order, while null slots and temporary copies drop
            // out. The vectors hold plain pointers, so a copy has to be deleted here explicitly
            // before its pointer is lost.
            std::vector<TRozvrhDataItem *> Kept;
            Kept.reserve(Items.size());
            for (TRozvrhDataItem *Item : Items) {
                if (!Item)
                    continue;
                // The copies come from iProvedNatahnutiMusisLi and are made anew in each cycle.
                // Left in place, they would be dealt out as blocks of their own and would pile up
                // with each update.
                if (Item->IsTemporary()) {
                    delete Item;
                    continue;
                }
                // A block on its own counts as one line high with no gaps;
                // iProvedVertikalniSpojovaniMusisLi builds its sums on these starting values.
                Item->FItemsHeight = 1;
                Item->FGroupSpacesHeight = 0;
                Item->FSuperGroupSpacesHeight = 0;
                Item->FWeekIdx = W;
                Item->FDayIdx = D;
                Item->FSuperGroupIdx = S;
                Item->FGroupIdx = G;
                Item->FLineIdx = int(L);
                Item->FLineTextPaintInfo.Prepared = false;
                Item->FHidden = false;
                // The links must be cleared on every surviving block, as a neighbour they point to
                // may be a copy deleted in this same pass.
                Item->FNextYI = nullptr;
                Item->FPrevYI = nullptr;
                Kept.push_back(Item);
            }
            Items.swap(Kept);
        }
    });
}

void TRozvrhView::iMultiLineReset()
{
    // The focused block is remembered by pointer before the sort, so that its new index can be
    // written back to FAktFocus afterwards.
    TRozvrhDataItem *Focused = DataGetItemItem(FAktFocus.WeekIdx, FAktFocus.DayIdx, FAktFocus.SuperGroupIdx,
        FAktFocus.GroupIdx, FAktFocus.LineIdx, FAktFocus.ItemIdx);
    ForEachGroup(FData, [&](int W, int D, int S, int G, TRozvrhViewGroupData &Group) {
        // A group without lines stays without them; the resize below would otherwise give it one.
        if (Group.LineData.empty())
            return;
        // The blocks of line 0 stay in it; those of the other lines get their place in the next pass.
        for (TRozvrhDataItem *Item : Group.LineData[0].Items)
            if (Item) {
                Item->FWeekIdx = W;
                Item->FDayIdx = D;
                Item->FSuperGroupIdx = S;
                Item->FGroupIdx = G;
                Item->FLineIdx = 0;
                Item->FLineTextPaintInfo.Prepared = false;
            }
        // The pointers are collected before the resize to one line, which discards the other
        // lines' vectors. The blocks themselves are not touched by that.
        std::vector<TRozvrhDataItem *> All;
        for (const TRozvrhViewLineData &Line : Group.LineData)
            for (TRozvrhDataItem *Item : Line.Items)
                if (Item)
                    All.push_back(Item);
        std::sort(All.begin(), All.end(), BlockBefore);
        Group.LineData.resize(1);
        Group.LineData[0].Items = All;
        for (std::size_t I = 0; I < All.size(); ++I)
            if (All[I] == Focused) {
                FAktFocus.LineIdx = 0;
                FAktFocus.ItemIdx = int(I);
            }
    });
}

void TRozvrhView::iMultiLineDistribute()
{
    TRozvrhDataItem *Focused = DataGetItemItem(FAktFocus.WeekIdx, FAktFocus.DayIdx, FAktFocus.SuperGroupIdx,
        FAktFocus.GroupIdx, FAktFocus.LineIdx, FAktFocus.ItemIdx);
    ForEachGroup(FData, [&](int W, int D, int S, int G, TRozvrhViewGroupData &Group) {
        if (Group.LineData.empty())
            return;
        // Brings a block's stored indexes into step with its new slot, and moves the focus along
        // if it is the focused block.
        auto Place = [&](TRozvrhDataItem *B, int Line, int Index) {
            B->FWeekIdx = W;
            B->FDayIdx = D;
            B->FSuperGroupIdx = S;
            B->FGroupIdx = G;
            B->FLineIdx = Line;
            B->FLineTextPaintInfo.Prepared = false;
            if (B == Focused) {
                FAktFocus.LineIdx = Line;
                FAktFocus.ItemIdx = Index;
            }
        };
        const int Count = int(Group.LineData[0].Items.size());
        int K = 0;
        for (int I = 0; I < Count; ++I) {
            // Line 0 may grow below: look it up again each time.
            TRozvrhDataItem *B = Group.LineData[0].Items[std::size_t(I)];
            if (!B)
                continue;
            if (JeVolnoNaRadku(&Group.LineData[0], 0, K - 1, B->CasOd(), B->CasDo())) {
                Group.LineData[0].Items[std::size_t(I)] = nullptr;
                Group.LineData[0].Items[std::size_t(K)] = B;
                Place(B, 0, K);
                ++K;
                continue;
            }
            Group.LineData[0].Items[std::size_t(I)] = nullptr;
            // The first line with room wins, and a new line is added only when none has any.
            // Adding one can move all the lines in memory, so the reference to the line's items is
            // taken after it.
            int Line = 1;
            while (Line < int(Group.LineData.size()) &&
                   !JeVolnoNaRadku(&Group.LineData[std::size_t(Line)], 0, INT_MAX, B->CasOd(), B->CasDo()))
                ++Line;
            if (Line == int(Group.LineData.size()))
                Group.LineData.emplace_back();
            std::vector<TRozvrhDataItem *> &Items = Group.LineData[std::size_t(Line)].Items;
            Items.push_back(B);
            Place(B, Line, int(Items.size()) - 1);
        }
        // Everything from K on is null by now, so the cut removes no block.
        Group.LineData[0].Items.resize(std::size_t(K));
    });
}

void TRozvrhView::iNastavMinimalniVelikostSkupin()
{
    if (FMinLineCount < 2)
        return;
    ForEachGroup(FData, [this](int, int, int, int, TRozvrhViewGroupData &Group) {
        // Groups are only ever enlarged, with empty lines at the end; a group that had no lines at
        // all gets the minimum too.
        if (int(Group.LineData.size()) < FMinLineCount)
            Group.LineData.resize(std::size_t(FMinLineCount));
    });
}

void TRozvrhView::iProvedDorovnaniVelikostiSkupin()
{
    if (!FOptions.Contains(rhoAllGroupsSameSize))
        return;
    // The largest count is found over the whole view first. Since no group exceeds it, the resize
    // only adds empty lines: groups of 1, 3 and 2 lines all end up with 3.
    std::size_t Largest = 0;
    ForEachGroup(FData, [&](int, int, int, int, TRozvrhViewGroupData &Group) {
        Largest = std::max(Largest, Group.LineData.size());
    });
    ForEachGroup(FData, [&](int, int, int, int, TRozvrhViewGroupData &Group) { Group.LineData.resize(Largest); });
}

void TRozvrhView::iProvedNatahnutiMusisLi()
{
    if (!FOptions.Contains(rhoMakeBiggest))
        return;
    ForEachGroup(FData, [this](int W, int D, int S, int G, TRozvrhViewGroupData &Group) {
        // With a single line there is nothing to stretch into.
        const int Lines = int(Group.LineData.size());
        if (Lines < 2)
            return;
        for (int I = int(Group.LineData[0].Items.size()) - 1; I >= 0; --I) {
            const TRozvrhDataItem *B = Group.LineData[0].Items[std::size_t(I)];
            if (!B)
                continue;
            bool Free = true;
            for (int L = Lines - 1; L >= 1 && Free; --L)
                Free = JeVolnoNaRadku(&Group.LineData[std::size_t(L)], 0, INT_MAX, B->CasOd(), B->CasDo());
            if (!Free)
                continue;
            for (int L = Lines - 1; L >= 1; --L) {
                const int Index = DataCreateItem(W, D, S, G, L);
                TRozvrhDataItem *Copy = Group.LineData[std::size_t(L)].Items[std::size_t(Index)];
                Copy->FItemsHeight = 1;
                Copy->FGroupSpacesHeight = 0;
                Copy->FSuperGroupSpacesHeight = 0;
                Copy->FGrpTxt.clear();
                // The times and the ID must equal the original's, because the connecting pass
                // joins blocks by exactly these.
                Copy->FCasOd = B->CasOd();
                Copy->FCasDo = B->CasDo();
                Copy->FDMRowNum = B->DMRowNum();
                Copy->FItemID = B->ItemID();
                Copy->FTimeLineIdx = B->TimeLineIdx();
                // Marks the block as a stretching copy, to be deleted by iResetVertikalnichSpoju
                // at the start of the next cycle.
                Copy->FIsTemp = true;
            }
        }
    });
}

void TRozvrhView::iProvedVertikalniSpojovaniMusisLi()
{
    if (!FOptions.Contains(rhoConnectRJVert))
        return;
    // When the two orientations differ, a connection may continue from a group's first line into
    // the last line of the group before it, also over a super-group border. Otherwise it ends at
    // the group's edge.
    const bool AcrossGroups = FTimeLines->Orientation() != FSuperGroups->Orientation();
    for (TRozvrhViewWeekData &Week : FData)
        for (TRozvrhViewDayData &Day : Week.DayData) {
            std::vector<TRozvrhViewSuperGroupData> &Supers = Day.SuperGroupData;
            // The line above (S, G, L), or nullptr at the top of the day or of a group.
            auto Above = [&](int S, int G, int L) -> TRozvrhViewLineData * {
                if (L > 0)
                    return &Supers[std::size_t(S)].GroupData[std::size_t(G)].LineData[std::size_t(L - 1)];
                if (!AcrossGroups)
                    return nullptr;
                // Only the directly preceding group is looked at. If it has no lines, the
                // connection ends there instead of skipping over it.
                if (G > 0) {
                    auto &Lines = Supers[std::size_t(S)].GroupData[std::size_t(G - 1)].LineData;
                    return Lines.empty() ? nullptr : &Lines.back();
                }
                if (S > 0 && !Supers[std::size_t(S - 1)].GroupData.empty()) {
                    auto &Lines = Supers[std::size_t(S - 1)].GroupData.back().LineData;
                    return Lines.empty() ? nullptr : &Lines.back();
                }
                return nullptr;
            };
            // The walk goes from the bottom up so that the lower block's sums are complete when
            // the upper one adds to them. For three equal blocks below each other FItemsHeight
            // becomes 1, 2 and 3 from the bottom; the lower two are hidden and the top one stands
            // for all.
            for (int S = int(Supers.size()) - 1; S >= 0; --S)
                for (int G = int(Supers[std::size_t(S)].GroupData.size()) - 1; G >= 0; --G) {
                    auto &Lines = Supers[std::size_t(S)].GroupData[std::size_t(G)].LineData;
                    for (int L = int(Lines.size()) - 1; L >= 0; --L) {
                        TRozvrhViewLineData *Up = Above(S, G, L);
                        if (!Up)
                            continue;
                        std::vector<TRozvrhDataItem *> &Items = Lines[std::size_t(L)].Items;
                        for (int I = int(Items.size()) - 1; I >= 0; --I) {
                            TRozvrhDataItem *Lo = Items[std::size_t(I)];
                            if (!Lo)
                                continue;
                            for (int J = int(Up->Items.size()) - 1; J >= 0; --J) {
                                TRozvrhDataItem *U = Up->Items[std::size_t(J)];
                                // The times first: they rule out nearly every pair at once.
                                if (!U || U == Lo || U->CasOd() != Lo->CasOd() || U->CasDo() != Lo->CasDo() ||
                                    !U->ItemID().IsSame(Lo->ItemID(), true))
                                    continue;
                                Lo->FHidden = true;
                                U->FNextYI = Lo;
                                Lo->FPrevYI = U;
                                U->FLineTextPaintInfo.Prepared = false;
                                Lo->FLineTextPaintInfo.Prepared = false;
                                U->FItemsHeight = Lo->FItemsHeight + 1;
                                // Each border crossed counts once, as a super-group gap or as a
                                // group gap, never as both. For a block running through groups 0
                                // and 1 of one super-group and group 0 of the next, the top one
                                // ends with a height of 3, one group gap and one super-group gap.
                                if (U->FSuperGroupIdx != Lo->FSuperGroupIdx) {
                                    U->FSuperGroupSpacesHeight = Lo->FSuperGroupSpacesHeight + 1;
                                    U->FGroupSpacesHeight = Lo->FGroupSpacesHeight;
                                } else {
                                    U->FSuperGroupSpacesHeight = Lo->FSuperGroupSpacesHeight;
                                    U->FGroupSpacesHeight =
                                        Lo->FGroupSpacesHeight + (U->FGroupIdx != Lo->FGroupIdx ? 1 : 0);
                                }
                                break;
                            }
                        }
                    }
                }
        }
}

void TRozvrhView::iAutoSize()
{
    if (!HandleAllocated())
        return;
    TCanvas *C = Canvas();
    // The size has to be set after Assign, which copies the view's unscaled font. A size of 9 at a
    // ratio of 1.5 gives 13.5, rounded to 14.
    C->Font()->Assign(Font());
    C->Font()->SetSize(int(std::lround(Font()->Size() * FPaintRatio)));
    GetZpCore()->GetDPIInfo(this)->RepairFont(C->Font());

    // Zero stands for nothing measured; such a header keeps its size below.
    int WeekSize = 0, DaySize = 0, SuperSize = 0, GroupSize = 0, BoxSize = 0;
    for (int I = 0; I < FWeeks->Count(); ++I)
        WeekSize = Measure(C, FWeeks->GetWeek(I)->Text(), FWeeks->TextOrientation(), FWeeks->Orientation(), WeekSize);
    for (int I = 0; I < FDays->Count(); ++I)
        DaySize = Measure(C, FDays->GetDay(I)->Zkratka(), FDays->TextOrientation(), FDays->Orientation(), DaySize);
    for (int I = 0; I < FSuperGroups->Count(); ++I) {
        TRozvrhSuperGroup *Super = FSuperGroups->GetSuperGroup(I);
        SuperSize =
            Measure(C, Super->Zkratka(), FSuperGroups->TextOrientation(), FSuperGroups->Orientation(), SuperSize);
        for (int J = 0; J < Super->Groups()->Count(); ++J)
            GroupSize = Measure(C, Super->Groups()->GetGroup(J)->Zkratka(), FSuperGroups->GroupHeaderTextOrientation(),
                FSuperGroups->Orientation(), GroupSize);
    }
    for (int I = 0; I < FTimeLines->Count(); ++I) {
        TTimeBoxes *Boxes = FTimeLines->GetLine(I)->TimeBoxes();
        for (int J = 0; J < Boxes->Count(); ++J) {
            const TTimeBox *Box = Boxes->GetBox(J);
            // Time boxes are measured by text width alone, whatever the orientation, and the
            // widest of the number and the two times decides.
            BoxSize = std::max(BoxSize, C->TextWidth(QString::number(Box->Number())) + 4);
            BoxSize = std::max(BoxSize, C->TextWidth(Box->CasOdText()) + 4);
            BoxSize = std::max(BoxSize, C->TextWidth(Box->CasDoText()) + 4);
        }
    }
    auto Apply = [](TRozvrhVerticalHeaderCollection *Axis, int Size) {
        // The setter is called only for a real change, so a header that already fits is left
        // alone.
        if (Axis->HeaderAutoSize() && Size != 0 && Size != Axis->HeaderSize())
            Axis->SetHeaderSize(Size);
    };
    Apply(FWeeks.get(), WeekSize);
    Apply(FDays.get(), DaySize);
    Apply(FSuperGroups.get(), SuperSize);
    // The group headers have no axis of their own, only properties of the super-group axis, so
    // Apply's test is repeated here for them.
    if (FSuperGroups->GroupHeaderHeaderAutosize() && GroupSize != 0 &&
        GroupSize != FSuperGroups->GroupHeaderHeaderSize())
        FSuperGroups->SetGroupHeaderHeaderSize(GroupSize);
    Apply(FTimeLines.get(), BoxSize);
}

void TRozvrhView::AutoUpdateTimeMinMax()
{
    if (!FTimeLines->Options().Contains(rhoAutoMinMaxTime))
        return;
    // The range starts inverted, so that the first box or block replaces both ends. Boxes
    // 8:00-8:45 and 9:00-9:45 with a block 7:30-8:15 give 7:30-9:45.
    FTimeMin = EncodeTime(23, 59, 0, 0);
    FTimeMax = 0;
    for (int I = 0; I < FTimeLines->Count(); ++I) {
        TTimeBoxes *Boxes = FTimeLines->GetLine(I)->TimeBoxes();
        for (int J = 0; J < Boxes->Count(); ++J) {
            FTimeMin = std::min(FTimeMin, Boxes->GetBox(J)->CasOd());
            FTimeMax = std::max(FTimeMax, Boxes->GetBox(J)->CasDo());
        }
    }
    ForEachGroup(FData, [this](int, int, int, int, TRozvrhViewGroupData &Group) {
        for (const TRozvrhViewLineData &Line : Group.LineData)
            for (const TRozvrhDataItem *Item : Line.Items)
                if (Item && !Item->Hidden()) {
                    FTimeMin = std::min(FTimeMin, Item->CasOd());
                    FTimeMax = std::max(FTimeMax, Item->CasDoInDay());
                }
    });
    // The range is still inverted when there was neither a box nor a visible block; it then
    // becomes empty at zero.
    if (FTimeMin > FTimeMax)
        FTimeMin = FTimeMax = 0;
    Invalidate();
}
