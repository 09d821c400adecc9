// The cell selection of the timetable view as module libraries walk it: the selected cells,
// groups and lines, the spans a group row or a line shares with the selection, the visible items,
// and the cutting out of a group.
#include "package/timetable/RozvrhView.h"

#include "platform/DebugOutput.h"
#include "platform/Exceptions.h"
#include "platform/Variants.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

namespace {

// Runs Proc and drops what it throws: the walk goes on. The line names the walk, so that a fault
// in a module's callback is not lost without a trace.
template <typename F>
void Dropping(const char *Walk, F &&Proc)
{
    // Nothing thrown by Proc leaves this function. The loops below wrap each single callback in
    // it, so a failing call costs only its own position and the next one is still reported. The
    // catch-all has to stay last, since handlers are tried in order.
    try {
        Proc();
    } catch (const Exception &E) {
        OutputDebugString(QStringLiteral("%1: %2").arg(QLatin1String(Walk), E.Message));
    } catch (const std::exception &E) {
        OutputDebugString(QStringLiteral("%1: %2").arg(QLatin1String(Walk), QString::fromLocal8Bit(E.what())));
    } catch (...) {
        OutputDebugString(QStringLiteral("%1: unknown exception").arg(QLatin1String(Walk)));
    }
}

} // namespace

void TRozvrhView::ClearSelection()
{
    FSelRectList->Clear();
    Invalidate();
}

// The blocks live in a list of their own, apart from the cell rectangles, so each of the two clear
// methods leaves the other selection as it was.
void TRozvrhView::ClearVyucovaniBlokSelection()
{
    FSelVyucovaniBlokList->Clear();
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Cutting out a group

void TRozvrhView::RemoveGroupFromSelection(const QString &GroupID)
{
    // Counts of the laid-out tree (an index outside a level reads as an empty level).
    auto Days = [this](int W) { return int(DataGetWeekData(W)->DayData.size()); };
    // Each count needs the indexes of the levels above it, so a changed week or day must be
    // settled before the levels below it are counted.
    auto Supers = [this](int W, int D) { return int(DataGetDayData(W, D)->SuperGroupData.size()); };
    auto Groups = [this](int W, int D, int S) { return int(DataGetSuperGroupData(W, D, S)->GroupData.size()); };
    auto Lines = [this](int W, int D, int S, int G) { return int(DataGetGroupData(W, D, S, G)->LineData.size()); };
    // The first index of a level, or -1 for an empty one. This matches Count - 1, which also gives
    // -1 when the last index of an empty level is asked for.
    auto First = [](int Count) { return Count > 0 ? 0 : -1; };
    const int Weeks = int(FData.size());
    for (int W = FWeeks->Count() - 1; W >= 0; --W)
        for (int D = FDays->Count() - 1; D >= 0; --D)
            for (int S = FSuperGroups->Count() - 1; S >= 0; --S) {
                // The groups depend on the super group alone, so a matching group is found again
                // under every week and day and is cut out of each.
                TRozvrhGroups *GroupItems = FSuperGroups->GetSuperGroup(S)->Groups();
                for (int G = GroupItems->Count() - 1; G >= 0; --G) {
                    if (GroupItems->GetGroup(G)->ID() != GroupID)
                        continue;
                    for (int T = FTimeLines->Count() - 1; T >= 0; --T) {
                        // The position of a whole group row in one time line: time box and line
                        // are -1 because no single cell or line is meant.
                        const TRozvrhFocusCoordinates Focus = FocCoord(T, -1, W, D, S, G, -1, -2);
                        TRozvrhFocusCoordinates B = Focus;
                        // Finds the row just before the group, borrowing from the next level up
                        // when an index is already 0. From week 1, day 0, super group 0, group 0,
                        // with five days in week 0, two super groups in its last day and three
                        // groups in the last of these, the result is week 0, day 4, super group 1,
                        // group 2.
                        if (B.GroupIdx > 0) {
                            --B.GroupIdx;
                        } else if (B.SuperGroupIdx > 0) {
                            --B.SuperGroupIdx;
                            B.GroupIdx = Groups(B.WeekIdx, B.DayIdx, B.SuperGroupIdx) - 1;
                        } else if (B.DayIdx > 0) {
                            --B.DayIdx;
                            B.SuperGroupIdx = Supers(B.WeekIdx, B.DayIdx) - 1;
                            B.GroupIdx = Groups(B.WeekIdx, B.DayIdx, B.SuperGroupIdx) - 1;
                        } else if (B.WeekIdx > 0) {
                            --B.WeekIdx;
                            B.DayIdx = Days(B.WeekIdx) - 1;
                            B.SuperGroupIdx = Supers(B.WeekIdx, B.DayIdx) - 1;
                            B.GroupIdx = Groups(B.WeekIdx, B.DayIdx, B.SuperGroupIdx) - 1;
                        } else {
                            // The group is the very first row, so nothing lies before it. Every
                            // index becomes -1, the time line included, whereas a real neighbour
                            // keeps the time line of Focus.
                            B = FocCoord(-1, -1, -1, -1, -1, -1, -1, -2);
                        }
                        // The neighbour before is entered at its last line, the one that touches
                        // the group. With no neighbour the indexes of -1 read as an empty level,
                        // and this gives -1 again.
                        B.LineIdx = Lines(B.WeekIdx, B.DayIdx, B.SuperGroupIdx, B.GroupIdx) - 1;
                        B.ItemIdx = -2;
                        TRozvrhFocusCoordinates A = Focus;
                        // The mirror image of the search above: one row forward, carrying into the
                        // next level when the index is the last of its level. The levels below a
                        // raised index restart at their first entry, or at -1 if they are empty.
                        if (A.GroupIdx < Groups(A.WeekIdx, A.DayIdx, A.SuperGroupIdx) - 1) {
                            ++A.GroupIdx;
                        } else if (A.SuperGroupIdx < Supers(A.WeekIdx, A.DayIdx) - 1) {
                            ++A.SuperGroupIdx;
                            A.GroupIdx = First(Groups(A.WeekIdx, A.DayIdx, A.SuperGroupIdx));
                        } else if (A.DayIdx < Days(A.WeekIdx) - 1) {
                            ++A.DayIdx;
                            A.SuperGroupIdx = First(Supers(A.WeekIdx, A.DayIdx));
                            A.GroupIdx = First(Groups(A.WeekIdx, A.DayIdx, A.SuperGroupIdx));
                        } else if (A.WeekIdx < Weeks - 1) {
                            ++A.WeekIdx;
                            A.DayIdx = First(Days(A.WeekIdx));
                            A.SuperGroupIdx = First(Supers(A.WeekIdx, A.DayIdx));
                            A.GroupIdx = First(Groups(A.WeekIdx, A.DayIdx, A.SuperGroupIdx));
                        } else {
                            A = FocCoord(-1, -1, -1, -1, -1, -1, -1, -2);
                        }
                        // The neighbour after is entered at its first line, so B and A enclose the
                        // group from both sides.
                        A.LineIdx = First(Lines(A.WeekIdx, A.DayIdx, A.SuperGroupIdx, A.GroupIdx));
                        A.ItemIdx = -2;
                        // The selection list is handed the group and both neighbours because the
                        // neighbours can only be worked out from the laid-out tree, which is held
                        // here. The call is repeated for every time line, as Focus names just one.
                        FSelRectList->RemoveGroupFromSelection(Focus, B, A);
                    }
                }
            }
    // One repaint request after all the cuts, made even when no group carried the ID.
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Walks over the header collections

void TRozvrhView::ForEachGroupIDInSelection(const TForEach &Proc, void *DataPtr)
{
    if (!Proc)
        return;
    // IDs already passed on, in upper case, so "a1" and "A1" count as one. As all the loops run
    // downwards, the position reported for an ID is its selected one with the highest indexes,
    // week first and time line last.
    QSet<QString> Reported;
    for (int W = FWeeks->Count() - 1; W >= 0; --W)
        for (int D = FDays->Count() - 1; D >= 0; --D)
            for (int S = FSuperGroups->Count() - 1; S >= 0; --S) {
                TRozvrhGroups *GroupItems = FSuperGroups->GetSuperGroup(S)->Groups();
                for (int G = GroupItems->Count() - 1; G >= 0; --G)
                    for (int T = FTimeLines->Count() - 1; T >= 0; --T) {
                        const TRozvrhFocusCoordinates Focus = FocCoord(T, -1, W, D, S, G, -1, -2);
                        if (!FSelRectList->IsGroupInSelection(Focus))
                            continue;
                        const QString ID = GroupItems->GetGroup(G)->ID().toUpper();
                        if (Reported.contains(ID))
                            continue;
                        // Recorded before the call, so an ID whose callback throws is not offered
                        // again at another position.
                        Reported.insert(ID);
                        Dropping("ForEachGroupIDInSelection", [&] { Proc(this, Focus, DataPtr); });
                    }
            }
}

namespace {

// Pieces of one row (group or line) and time line: the span of every rectangle that reaches
// it, overlapping spans joined, in rectangle order.
std::vector<TRozvrhSelRect> JoinedPieces(
    const std::vector<TRozvrhSelRect> &Corners, const TRozvrhFocusCoordinates &Focus)
{
    // The key of a row. std::array compares element by element from the left, so the week decides
    // first, then the day, the super group and the group: {0, 4, 1, 0} lies between {0, 3, 2, 5}
    // and {0, 5, 0, 0} because of its day. LineIdx takes no part.
    auto GroupRow = [](const TRozvrhFocusCoordinates &F) {
        return std::array<std::int32_t, 4>{F.WeekIdx, F.DayIdx, F.SuperGroupIdx, F.GroupIdx};
    };
    // Pieces runs parallel to Corners, and Exists marks the entries that hold a span. Entries are
    // switched off rather than erased, so indexes stay valid and the order of the rectangles is
    // kept.
    std::vector<TRozvrhSelRect> Pieces(Corners.size());
    std::vector<bool> Exists(Corners.size(), false);
    for (std::size_t I = 0; I < Corners.size(); ++I) {
        const TRozvrhSelRect &C = Corners[I];
        // The range test relies on normalized corners: with SelBegin after SelEnd no row would
        // ever match. The time line is compared with that of SelBegin only.
        if (Focus.TimeLineIdx != C.SelBegin.TimeLineIdx || GroupRow(Focus) < GroupRow(C.SelBegin) ||
            GroupRow(C.SelEnd) < GroupRow(Focus))
            continue;
        Exists[I] = true;
        // Both ends take their coordinates from Focus and only the time box from the rectangle,
        // which trims the rectangle to this one row.
        Pieces[I].SelBegin = Focus;
        Pieces[I].SelBegin.TimeBoxIdx = C.SelBegin.TimeBoxIdx;
        Pieces[I].SelEnd = Focus;
        Pieces[I].SelEnd.TimeBoxIdx = C.SelEnd.TimeBoxIdx;
    }
    for (std::size_t I = 0; I < Pieces.size(); ++I) {
        if (!Exists[I])
            continue;
        for (std::size_t J = I + 1; J < Pieces.size(); ++J) {
            if (!Exists[J])
                continue;
            // P is a reference, so a span widened by one join is what the later entries are
            // compared with.
            TRozvrhSelRect &P = Pieces[I];
            const TRozvrhSelRect &Q = Pieces[J];
            // Both ends belong to the span, so 2 to 5 and 5 to 8 share box 5 and become 2 to 8,
            // while 2 to 4 and 5 to 8 merely touch and stay two pieces.
            if (P.SelBegin.TimeBoxIdx <= Q.SelEnd.TimeBoxIdx && Q.SelBegin.TimeBoxIdx <= P.SelEnd.TimeBoxIdx) {
                P.SelBegin.TimeBoxIdx = std::min(P.SelBegin.TimeBoxIdx, Q.SelBegin.TimeBoxIdx);
                P.SelEnd.TimeBoxIdx = std::max(P.SelEnd.TimeBoxIdx, Q.SelEnd.TimeBoxIdx);
                // Q is now part of P. Switched off, it neither starts a join of its own nor
                // reaches the output.
                Exists[J] = false;
            }
        }
    }
    std::vector<TRozvrhSelRect> Out;
    for (std::size_t I = 0; I < Pieces.size(); ++I)
        if (Exists[I])
            Out.push_back(Pieces[I]);
    return Out;
}

// Copies the corners in normalized form, which JoinedPieces depends on.
std::vector<TRozvrhSelRect> CornersOf(const TRozvrhSelRectList &List)
{
    std::vector<TRozvrhSelRect> Corners;
    for (int I = 0; I < List.Count(); ++I)
        Corners.push_back(List.GetNormalizedSelRect(I));
    return Corners;
}

} // namespace

void TRozvrhView::ForEachIntersectionOfGroupWithSelection(const TForEachIntersection &Proc, void *DataPtr)
{
    if (!Proc)
        return;
    // Copied once, before the loops: the spans come from this copy even if Proc changes the
    // selection, whereas IsGroupInSelection below asks the list as it stands at that moment.
    const std::vector<TRozvrhSelRect> Corners = CornersOf(*FSelRectList);
    for (int W = FWeeks->Count() - 1; W >= 0; --W)
        for (int D = FDays->Count() - 1; D >= 0; --D)
            for (int S = FSuperGroups->Count() - 1; S >= 0; --S)
                for (int G = FSuperGroups->GetSuperGroup(S)->Groups()->Count() - 1; G >= 0; --G)
                    for (int T = FTimeLines->Count() - 1; T >= 0; --T) {
                        const TRozvrhFocusCoordinates Focus = FocCoord(T, 0, W, D, S, G, 0, -2);
                        if (!FSelRectList->IsGroupInSelection(Focus))
                            continue;
                        // A row reached by separate spans gives one call for each piece, and each
                        // call is guarded on its own.
                        for (const TRozvrhSelRect &P : JoinedPieces(Corners, Focus))
                            Dropping("ForEachIntersectionOfGroupWithSelection",
                                [&] { Proc(this, P.SelBegin, P.SelEnd, DataPtr); });
                    }
}

// ---------------------------------------------------------------------------------------------
// Walks over the laid-out tree

void TRozvrhView::ForEachIntersectionOfLineWithSelection(const TForEachIntersection &Proc, void *DataPtr)
{
    if (!Proc)
        return;
    const std::vector<TRozvrhSelRect> Corners = CornersOf(*FSelRectList);
    // This walk follows the laid-out tree because the number of lines is held there for each
    // group. WD, DD and SD are references into FData, so Proc must not rebuild the tree while the
    // walk is running.
    for (int W = int(FData.size()) - 1; W >= 0; --W) {
        TRozvrhViewWeekData &WD = FData[std::size_t(W)];
        for (int D = int(WD.DayData.size()) - 1; D >= 0; --D) {
            TRozvrhViewDayData &DD = WD.DayData[std::size_t(D)];
            for (int S = int(DD.SuperGroupData.size()) - 1; S >= 0; --S) {
                TRozvrhViewSuperGroupData &SD = DD.SuperGroupData[std::size_t(S)];
                for (int G = int(SD.GroupData.size()) - 1; G >= 0; --G)
                    for (int L = int(SD.GroupData[std::size_t(G)].LineData.size()) - 1; L >= 0; --L)
                        for (int T = FTimeLines->Count() - 1; T >= 0; --T) {
                            const TRozvrhFocusCoordinates Focus = FocCoord(T, 0, W, D, S, G, L, -2);
                            if (!FSelRectList->IsLineInSelection(Focus))
                                continue;
                            for (const TRozvrhSelRect &P : JoinedPieces(Corners, Focus))
                                Dropping("ForEachIntersectionOfLineWithSelection",
                                    [&] { Proc(this, P.SelBegin, P.SelEnd, DataPtr); });
                        }
            }
        }
    }
}

// Tests every cell of the tree against the selection instead of expanding the rectangles, so a
// cell covered by several of them is still reported once. The number of time boxes is asked for
// each time line separately.
void TRozvrhView::ForEachCellInSelection(const TForEach &Proc, void *DataPtr)
{
    if (!Proc)
        return;
    for (int W = int(FData.size()) - 1; W >= 0; --W) {
        TRozvrhViewWeekData &WD = FData[std::size_t(W)];
        for (int D = int(WD.DayData.size()) - 1; D >= 0; --D) {
            TRozvrhViewDayData &DD = WD.DayData[std::size_t(D)];
            for (int S = int(DD.SuperGroupData.size()) - 1; S >= 0; --S) {
                TRozvrhViewSuperGroupData &SD = DD.SuperGroupData[std::size_t(S)];
                for (int G = int(SD.GroupData.size()) - 1; G >= 0; --G)
                    for (int L = int(SD.GroupData[std::size_t(G)].LineData.size()) - 1; L >= 0; --L)
                        for (int T = FTimeLines->Count() - 1; T >= 0; --T)
                            for (int B = LastTimeBoxOf(T); B >= 0; --B) {
                                const TRozvrhFocusCoordinates Focus = FocCoord(T, B, W, D, S, G, L, -2);
                                if (FSelRectList->IsCellSelected(Focus))
                                    Dropping("ForEachCellInSelection", [&] { Proc(this, Focus, DataPtr); });
                            }
            }
        }
    }
}

namespace {

// Every item of the laid-out tree, every level from its last index down; OnDay runs before the
// items of each day.
template <typename FItem, typename FDay>
void WalkItems(TRozvrhViewData &Data, FItem &&OnItem, FDay &&OnDay)
{
    for (int W = int(Data.size()) - 1; W >= 0; --W) {
        TRozvrhViewWeekData &WD = Data[std::size_t(W)];
        for (int D = int(WD.DayData.size()) - 1; D >= 0; --D) {
            // Called for a day without items too, and always before its first item, so state kept
            // for one day can be reset here.
            OnDay();
            TRozvrhViewDayData &DD = WD.DayData[std::size_t(D)];
            for (int S = int(DD.SuperGroupData.size()) - 1; S >= 0; --S) {
                TRozvrhViewSuperGroupData &SD = DD.SuperGroupData[std::size_t(S)];
                for (int G = int(SD.GroupData.size()) - 1; G >= 0; --G) {
                    TRozvrhViewGroupData &GD = SD.GroupData[std::size_t(G)];
                    for (int L = int(GD.LineData.size()) - 1; L >= 0; --L) {
                        const std::vector<TRozvrhDataItem *> &Items = GD.LineData[std::size_t(L)].Items;
                        // Null entries are skipped but still counted, so the item index passed on
                        // is the real index in Items.
                        for (int I = int(Items.size()) - 1; I >= 0; --I)
                            if (TRozvrhDataItem *Item = Items[std::size_t(I)])
                                OnItem(FocCoord(-1, -1, W, D, S, G, L, I), Item);
                    }
                }
            }
        }
    }
}

} // namespace

// Proc is not wrapped in Dropping here or in the two walks below: an exception from it ends the
// walk and reaches the caller.
void TRozvrhView::ForEachItem(const TForEachItem &Proc, void *DataPtr)
{
    if (!Proc)
        return;
    WalkItems(
        FData,
        [&](const TRozvrhFocusCoordinates &Focus, TRozvrhDataItem *Item) {
            if (!Item->Hidden())
                Proc(this, Focus, Item, DataPtr);
        },
        [] {});
}

void TRozvrhView::ForEachItemID(int ItemType, const TForEachItem &Proc, void *DataPtr)
{
    if (!Proc)
        return;
    QSet<QString> Reported;
    WalkItems(
        FData,
        [&](const TRozvrhFocusCoordinates &Focus, TRozvrhDataItem *Item) {
            // Hidden items leave before the ID is recorded, so a hidden occurrence does not use up
            // an ID that is visible elsewhere. Items with a null ID are never reported, as there
            // is nothing to tell them apart by.
            if (Item->Hidden() || Item->ItemID().ItemType != ItemType || VarIsNull(Item->ItemID().ItemID))
                return;
            // IDs are compared as text without regard to case, so a number 5 and a string "5" make
            // the same key.
            const QString Key = VarToStr(Item->ItemID().ItemID).toUpper();
            if (Reported.contains(Key))
                return;
            Reported.insert(Key);
            Proc(this, Focus, Item, DataPtr);
        },
        [] {});
}

void TRozvrhView::ForEachItemIDAndDay(int ItemType, const TForEachItem &Proc, void *DataPtr)
{
    if (!Proc)
        return;
    // Shared by both lambdas: the first fills it, the second empties it at the start of each day.
    // An ID placed twice on one day and once on another is therefore reported twice in all.
    QSet<QString> Reported;
    WalkItems(
        FData,
        [&](const TRozvrhFocusCoordinates &Focus, TRozvrhDataItem *Item) {
            if (Item->Hidden() || Item->ItemID().ItemType != ItemType || VarIsNull(Item->ItemID().ItemID))
                return;
            const QString Key = VarToStr(Item->ItemID().ItemID).toUpper();
            if (Reported.contains(Key))
                return;
            Reported.insert(Key);
            Proc(this, Focus, Item, DataPtr);
        },
        [&Reported] { Reported.clear(); });
}
