// The memory grid's outline: expanding and collapsing heads (rows stay in the copy, only their
// visible bit changes, and the copy's RecordCountOfs always counts the hidden rows), moves
// between heads, the keys and clicks that drive them, and the drawing of the first column's
// indent and of the group title rows.
#include "package/grid/MemoryDBGrid.h"

#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/Utils.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Exceptions.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

namespace {

// Accepts nullptr, so a GetSysData() result can go in unchecked, and a true answer also proves the
// pointer is set. The test is the flag and not the row type, so a data row that carries the flag
// counts as a head too.
bool IsHead(PSysData SD)
{
    return SD && (SD->Flags & sdfDrawPlusMinus);
}

// Changes the flag alone. Whoever flips sdfVisible must also move the copy's RecordCountOfs by
// one, or the count no longer matches the rows shown.
void SetBit(PSysData SD, TSysDataFlags Bit, bool On)
{
    SD->Flags = On ? TSysDataFlags(SD->Flags | Bit) : TSysDataFlags(SD->Flags & ~Bit);
}

// The copy's controls held off, and the filter back on when the body fails: an exception never
// leaves the copy showing its hidden rows or deaf to the grid.
template <class Body>
void WithControlsDisabled(TMemoryDS *M, Body &&body)
{
    // When the body succeeds the controls stay disabled on return: the caller must enable them, as
    // ExpandRow and CollapseRow do through RefreshAfterOutlineChange. Only the failure path
    // enables them here.
    M->DisableControls();
    try {
        body();
    } catch (...) {
        // A second failure while the filter goes back on is swallowed, so that EnableControls
        // still runs and the caller gets the first exception.
        try {
            if (M->Active() && !M->Filtered())
                M->SetFiltered(true);
        } catch (...) {
        }
        M->EnableControls();
        throw;
    }
}

// The rows of the current head's group walked over the unfiltered copy: Walk(Head, idx, d, Ofs)
// gets the head, its record index, the direction of its members and the copy's count offset to
// keep; then the filter is back on and the current record is the head again. A head whose bookmark
// no longer holds raises "<class>: <What>".
template <class Walk>
void WalkHeadGroup(TMemoryDS *M, TGroupDir Dir, const QString &Failure, Walk &&walk)
{
    // Taken while the head is still current. The bookmark, not an index, carries the head across
    // the filter changes below.
    TBookmark Mark = M->GetBookmark();
    WithControlsDisabled(M, [&] {
        M->SetFiltered(false);
        if (!M->BookmarkValid(Mark))
            throw Exception(Failure);
        M->GotoBookmark(Mark);
        // Read only after the filter is off and the head is current again, because the walk steps
        // from this index through neighbouring records, hidden ones included.
        const int idx = M->GetActiveRecordIndex();
        int Ofs = M->RecordCountOfs();
        walk(M->Records(idx)->GetPSysData(), idx, Dir == gdExpandUp ? -1 : 1, Ofs);
        // Stored before the filter returns and the buffers refresh, so both work with the count
        // that fits the new visible bits.
        M->SetRecordCountOfs(Ofs);
        M->SetFiltered(true);
        M->RefreshBuffers(true);
        if (M->BookmarkValid(Mark))
            M->GotoBookmark(Mark);
    });
}

} // namespace

int TMemoryDBGrid::LevelWidth()
{
    return GetDPIpix(16);
}

int TMemoryDBGrid::DeepestLevel()
{
    int Deepest = 0;
    for (int i = 0; i < FCopy->RecordCount(); ++i) {
        PSysData SD = FCopy->Records(i)->GetPSysData();
        Deepest = std::max(Deepest, SD->Level + (SD->RowType == sdrtFooter ? 1 : 0));
    }
    return Deepest;
}

// =============================================================================================
// Expanding and collapsing

bool TMemoryDBGrid::IsExpandable()
{
    PSysData SD = FCopy && FCopy->Active() ? FCopy->GetSysData() : nullptr;
    // Poc counts the head itself plus its members, so a Poc of 1 passes the test but leaves the
    // walk nothing to show. IsExpanded is not the opposite of this: both answer false for a row
    // that is no head.
    return IsHead(SD) && SD->Poc > 0 && !(SD->Flags & sdfExpanded);
}

bool TMemoryDBGrid::IsExpanded()
{
    PSysData SD = FCopy && FCopy->Active() ? FCopy->GetSysData() : nullptr;
    return IsHead(SD) && SD->Poc > 0 && (SD->Flags & sdfExpanded);
}

void TMemoryDBGrid::ExpandOrCollapseRow()
{
    PSysData SD = FCopy && FCopy->Active() ? FCopy->GetSysData() : nullptr;
    // A head with a Poc of 0 gets past this test, but the checks in ExpandRow and CollapseRow then
    // leave it alone.
    if (!IsHead(SD))
        return;
    if (SD->Flags & sdfExpanded)
        CollapseRow(false);
    else
        ExpandRow(false);
}

// Opens the current head in one pass over its members. Shown[level] says whether rows of that
// level are visible at this point of the walk, and each nested head sets the flag for the level
// below it. Example: under a level 0 head, a closed level 1 head is shown and sets Shown[2] to
// false, so its level 2 rows stay hidden; had it been expanded they would appear as well.
void TMemoryDBGrid::ExpandRow(bool ExpandChilds)
{
    if (!IsExpandable())
        return;
    TMemoryDS *M = FCopy;
    WalkHeadGroup(M, FGrpDir, QString::fromLatin1(ClassName()) + QStringLiteral(": Expand"),
                  [&](PSysData Head, int idx, int d, int &Ofs) {
                      const int m = Head->Poc;
                      SetBit(Head, sdfExpanded, true);
                      const int L = Head->Level;
                      // One flag per level the group holds (never written past its deepest level).
                      int Deepest = L;
                      // A first walk over the same members that only measures depth. It uses its
                      // own index, because the second walk still needs idx at the head. A footer
                      // counts one level deeper, so that it appears and disappears with the rows
                      // it closes.
                      for (int k = 1, j = idx + d; k < m && j >= 0 && j < M->RecordCount(); ++k, j += d) {
                          PSysData R = M->Records(j)->GetPSysData();
                          Deepest = std::max(Deepest, R->Level + (R->RowType == sdrtFooter ? 1 : 0));
                      }
                      // The highest index written is one past the deepest level. With a deepest
                      // level of 2 there are 5 flags, 0 to 4, and the walk writes at most to 3.
                      std::vector<bool> Shown(size_t(ShownFlagCount(Deepest)), false);
                      // The head's direct members are always shown; deeper levels start hidden
                      // until a nested head opens them.
                      Shown[size_t(L)] = Shown[size_t(L + 1)] = true;
                      for (int k = 1; k < m; ++k) {
                          idx += d;
                          if (idx < 0 || idx >= M->RecordCount())
                              break;
                          PSysData R = M->Records(idx)->GetPSysData();
                          const int lev = R->Level + (R->RowType == sdrtFooter ? 1 : 0);
                          // With ExpandChilds every member turns its own level on before it is
                          // tested, so the whole group becomes visible whatever state the nested
                          // heads were in.
                          if (ExpandChilds)
                              Shown[size_t(lev)] = true;
                          if (IsHead(R)) {
                              // A visible nested head is first hidden and counted out, then shown
                              // and counted in again below, so its net effect on the offset is
                              // zero. One that must stay hidden is thereby counted out exactly
                              // once.
                              if (R->Flags & sdfVisible) {
                                  SetBit(R, sdfVisible, false);
                                  --Ofs;
                              }
                              if (ExpandChilds)
                                  SetBit(R, sdfExpanded, true);
                              if (Shown[size_t(lev)]) {
                                  SetBit(R, sdfVisible, true);
                                  ++Ofs;
                                  // Passes the nested head's own state on to its members. This
                                  // must follow the ExpandChilds step, which may just have set the
                                  // expanded bit.
                                  Shown[size_t(lev + 1)] = (R->Flags & sdfExpanded) != 0;
                              } else
                                  Shown[size_t(lev + 1)] = false;
                          } else if (Shown[size_t(lev)] && !(R->Flags & sdfVisible)) {
                              SetBit(R, sdfVisible, true);
                              ++Ofs;
                          }
                      }
                  });
    RefreshAfterOutlineChange(true);
}

// Hides every member whatever its level. Unless CollapseChilds is set, nested heads keep their
// expanded bit, so the next ExpandRow brings the group back as it looked before.
void TMemoryDBGrid::CollapseRow(bool CollapseChilds)
{
    if (!IsExpanded())
        return;
    TMemoryDS *M = FCopy;
    WalkHeadGroup(M, FGrpDir, QString::fromLatin1(ClassName()) + QStringLiteral(": Collapse"),
                  [&](PSysData Head, int idx, int d, int &Ofs) {
                      const int m = Head->Poc;
                      SetBit(Head, sdfExpanded, false);
                      idx += d;
                      for (int k = 1; k < m && idx >= 0 && idx < M->RecordCount(); ++k, idx += d) {
                          PSysData R = M->Records(idx)->GetPSysData();
                          // Only rows that were visible are counted out. The offset is minus the
                          // number of hidden rows: closing a head with three visible members takes
                          // it from 0 to -3, and counting a hidden row twice would spoil it.
                          if (R->Flags & sdfVisible) {
                              SetBit(R, sdfVisible, false);
                              --Ofs;
                              if (CollapseChilds)
                                  SetBit(R, sdfExpanded, false);
                          }
                      }
                  });
    RefreshAfterOutlineChange(false);
    // Marked rows may be among those just hidden, so the marks go. An expand hides nothing from
    // the user's selection and keeps them.
    ClearBookmarks();
}

// The grid takes up the copy's new rows after an expand or collapse (a reload of the copy's
// columns is no part of it) and the copy speaks to it again.
void TMemoryDBGrid::RefreshAfterOutlineChange(bool CountBuffers)
{
    // The owner's setting is kept and put back even when the refresh fails; it is off only while
    // the copy reports its changed rows.
    const bool Saved = CreateColFromDataset();
    SetCreateColumnsFromDataset(false);
    TryFinally(
        [&] {
            if (CountBuffers)
                UpdateBufferCount();
            RecalculateHeights();
            FCopy->EnableControls();
        },
        [&] { SetCreateColumnsFromDataset(Saved); });
}

void TMemoryDBGrid::ExpandAll()
{
    if (!GetActive())
        return;
    TMemoryDS *M = FCopy;
    M->DisableControls();
    TryFinally(
        [&] {
            // Every row ends up visible, so nothing is left to count as hidden and the offset
            // needs no row by row adjustment.
            M->SetRecordCountOfs(0);
            for (int i = 0; i < M->RecordCount(); ++i) {
                PSysData SD = M->Records(i)->GetPSysData();
                // Only heads take the expanded bit; other rows are just made visible.
                SD->Flags |= IsHead(SD) ? TSysDataFlags(sdfExpanded | sdfVisible) : sdfVisible;
            }
        },
        [&] {
            M->RefreshBuffers(true);
            M->EnableControls();
            Invalidate();
        });
}

void TMemoryDBGrid::CollapseAll()
{
    if (!GetActive())
        return;
    TMemoryDS *M = FCopy;
    M->DisableControls();
    TryFinally(
        [&] {
            // The offset is counted afresh instead of adjusted, so its earlier value does not
            // matter. Two level 0 heads with three deeper rows each give -6.
            int Ofs = 0;
            for (int i = 0; i < M->RecordCount(); ++i) {
                PSysData SD = M->Records(i)->GetPSysData();
                if (IsHead(SD))
                    SetBit(SD, sdfExpanded, false);
                if (SD->Level > 0)
                    SetBit(SD, sdfVisible, false);
                if (!(SD->Flags & sdfVisible))
                    --Ofs;
            }
            M->SetRecordCountOfs(Ofs);
        },
        [&] {
            M->RefreshBuffers(true);
            M->EnableControls();
            Invalidate();
        });
}

// Opens the heads down to Level and shows what they hold. A deeper head is shown too but keeps its
// own state, and its members appear only if it is already expanded. Unlike ExpandRow this covers
// the whole copy and not the current head's group.
void TMemoryDBGrid::ExpandLevel(int Level)
{
    if (!GetActive())
        return;
    TMemoryDS *M = FCopy;
    M->DisableControls();
    TBookmark Mark = M->GetBookmark();
    int Ofs = M->RecordCountOfs();
    const int d = FGrpDir == gdExpandUp ? -1 : 1;
    const int n = M->RecordCount();
    auto InRange = [n](int i) { return i >= 0 && i < n; };
    // Shows row i and, for an expanded head, its members; answers where the walk goes on.
    std::function<int(int)> Show = [&](int i) -> int {
        PSysData SD = M->Records(i)->GetPSysData();
        if (Level >= SD->Level)
            SetBit(SD, sdfExpanded, true);
        if (!(SD->Flags & sdfVisible)) {
            ++Ofs;
            SetBit(SD, sdfVisible, true);
        }
        if (!IsHead(SD))
            return i + d;
        // The first row past the group in the walking direction, since Poc includes the head.
        // Answering it for a closed head too lets the walk jump over the hidden members.
        const int End = i + d * SD->Poc;
        if (SD->Flags & sdfExpanded)
            for (int j = i + d; j != End && InRange(j);)
                j = Show(j);
        return End;
    };
    TryFinally(
        [&] {
            // Going up, heads stand after their members, so the walk starts at the last record to
            // meet each head before its rows.
            for (int i = d > 0 ? 0 : n - 1; InRange(i);) {
                PSysData SD = M->Records(i)->GetPSysData();
                if (IsHead(SD) && SD->Level <= Level)
                    i = Show(i);
                else
                    i += d;
            }
        },
        [&] {
            // In the closing step, so that the offset agrees with the bits already changed even
            // when the walk breaks off.
            M->SetRecordCountOfs(Ofs);
            M->RefreshBuffers(true);
            if (!Mark.isEmpty() && M->BookmarkValid(Mark))
                M->GotoBookmark(Mark);
            M->EnableControls();
            Invalidate();
        });
}

// Hides the visible rows deeper than Level and closes the heads exactly on it. Heads further down
// keep their expanded bit, so opening a Level head again restores the outline beneath it. Rows
// above Level are not touched.
void TMemoryDBGrid::CollapseLevel(int Level)
{
    if (!GetActive())
        return;
    TMemoryDS *M = FCopy;
    M->DisableControls();
    TBookmark Mark = M->GetBookmark();
    int Ofs = M->RecordCountOfs();
    TryFinally(
        [&] {
            for (int i = 0; i < M->RecordCount(); ++i) {
                PSysData SD = M->Records(i)->GetPSysData();
                if (SD->Level > Level && (SD->Flags & sdfVisible)) {
                    SetBit(SD, sdfVisible, false);
                    --Ofs;
                }
                if (IsHead(SD) && SD->Level == Level)
                    SetBit(SD, sdfExpanded, false);
            }
        },
        [&] {
            M->SetRecordCountOfs(Ofs);
            M->RefreshBuffers(true);
            if (!Mark.isEmpty() && M->BookmarkValid(Mark))
                M->GotoBookmark(Mark);
            M->EnableControls();
            Invalidate();
        });
}

// =============================================================================================
// Moving between heads

void TMemoryDBGrid::GotoHead(TGotohead typ)
{
    PSysData SD = FCopy && FCopy->Active() ? FCopy->GetSysData() : nullptr;
    if (!SD)
        return;
    TMemoryDS *M = FCopy;
    TBookmark Mark = M->GetBookmark();
    // Flags, Poc and level are copied now because the moves below change the current row.
    const TSysDataFlags Flags = SD->Flags;
    int p = SD->Poc;
    const int L = SD->Level;
    const bool Down = FGrpDir == gdExpandDown;
    // Targets that lie beyond the head's members in the walking direction, or directly next to the
    // head, are reached by a jump over Poc rows. The parent and the sibling on the other side have
    // no such distance and are searched for row by row.
    const bool Forward = typ == gChild || (Down ? typ == gNextSibling : typ == gPrevSibling);
    M->DisableControls();
    TryFinally(
        [&] {
            if (Forward) {
                int Target = L;
                if (typ == gChild) {
                    // A closed head has no visible child to go to. Leaving the lambda here still
                    // runs the closing step, which enables the controls.
                    if (!(Flags & sdfExpanded))
                        return;
                    p = 1;
                    Target = L + 1;
                } else if (p == 0)
                    p = 1;
                // Poc counts hidden members too, so the jump only lands correctly on the
                // unfiltered copy. From an expanded or closed head with Poc 7, MoveBy(7) reaches
                // the row after its group.
                M->SetFiltered(false);
                try {
                    if (M->BookmarkValid(Mark))
                        M->GotoBookmark(Mark);
                    M->MoveBy(Down ? p : -p);
                    PSysData R = M->GetSysData();
                    // The bookmark changes only when the landing row has the wanted level and is
                    // no footer. Otherwise it still names the starting row, and the cursor returns
                    // there: the last sibling has no next one.
                    if (R && R->Level == Target && R->RowType != sdrtFooter)
                        Mark = M->GetBookmark();
                } catch (...) {
                    M->SetFiltered(true);
                    throw;
                }
                M->SetFiltered(true);
                if (M->BookmarkValid(Mark))
                    M->GotoBookmark(Mark);
                return;
            }
            if (typ == gParent && L == 0)
                return;
            const int Target = typ == gParent ? L - 1 : L;
            // A value no target can equal, so when the loop ends without visiting a row the
            // position goes back to the start.
            int l = -2;
            while (Down ? !M->Bof() : !M->Eof()) {
                if (Down)
                    M->Prior();
                else
                    M->Next();
                PSysData R = M->GetSysData();
                // Footers and rows without system data give -1, which neither matches nor stops
                // the search.
                l = !R || R->RowType == sdrtFooter ? -1 : R->Level;
                // A level below the target means the walk has left the parent's group. From level
                // 1, passing levels 2, 2, 1 ends on the previous sibling; meeting 0 first means
                // there is none, and the start is restored.
                if (l == Target || (l >= 0 && l < Target))
                    break;
            }
            if (l != Target && M->BookmarkValid(Mark))
                M->GotoBookmark(Mark);
        },
        [&] {
            M->EnableControls();
            Invalidate();
        });
}

bool TMemoryDBGrid::MoveToHead(bool FromEnd)
{
    // The filter stays on, so heads inside closed groups are passed over. When no head is found
    // the cursor is not put back but stays where the search ended.
    if (!GetActive())
        return false;
    TMemoryDS *M = FCopy;
    const bool Down = FGrpDir == gdExpandDown;
    M->DisableControls();
    TryFinally(
        [&] {
            // Heads stand before their rows going down and after them going up.
            if (FromEnd)
                Down ? M->First() : M->Last();
            else
                M->MoveBy(Down ? 1 : -1);
            while (!(Down ? M->Eof() : M->Bof()) && GetActiveRowType() != rtTitleRow)
                M->MoveBy(Down ? 1 : -1);
        },
        [&] { M->EnableControls(); });
    // Asked again after the loop, which also ends when the rows run out.
    return GetActiveRowType() == rtTitleRow;
}

bool TMemoryDBGrid::GotoFirstHead()
{
    return MoveToHead(true);
}

bool TMemoryDBGrid::GotoNextHead()
{
    return MoveToHead(false);
}

bool TMemoryDBGrid::LocateStr(const QString &FieldName, const Variant &Value)
{
    // The base search may stop on a title row, which is no data row to work with. Going down, a
    // title stands before its rows, so stepping forward enters the group; going up it would leave
    // the group, hence the direction test. The answer remains that of the base search.
    const bool Found = TZpGridDataSetCustom::LocateStr(FieldName, Value);
    if (FGrpDir == gdExpandDown && GetActive()) {
        FCopy->DisableControls();
        TryFinally(
            [&] {
                while (!FCopy->Eof() && GetActiveRowType() == rtTitleRow)
                    FCopy->Next();
            },
            [&] { FCopy->EnableControls(); });
    }
    return Found;
}

// =============================================================================================
// Keys and the mouse

void TMemoryDBGrid::KeyDown(WORD &Key, TShiftState Shift)
{
    // A closed grid ignores every key, without passing it to the base grid.
    if (!GetActive())
        return;
    if (!FCopy->GetSysData()) {
        TZpGridDataSetCustom::KeyDown(Key, Shift);
        return;
    }
    const bool NoMods = !Shift.Contains(ssShift) && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl);
    // Plus and minus are used up here even when the current row cannot be expanded or collapsed,
    // so they never reach the base grid without a modifier.
    if (NoMods && Key == VK_ADD) {
        ExpandRow(false);
        return;
    }
    if (NoMods && Key == VK_SUBTRACT) {
        CollapseRow(false);
        return;
    }
    if (Shift.Contains(ssAlt)) {
        // The two arrays are matched by position: Alt+Left goes to the parent, Alt+Right to the
        // child, Alt+Up and Alt+Down to the siblings. Alt with another key falls through to the
        // tests below.
        const TGotohead Targets[] = {gParent, gChild, gPrevSibling, gNextSibling};
        const WORD Keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
        for (int i = 0; i < 4; ++i)
            if (Key == Keys[i]) {
                GotoHead(Targets[i]);
                UpdSelectRowIdx2(Shift);
                return;
            }
    }
    if (Key == VK_RETURN && GetActiveRowType() == rtTitleRow) {
        ExpandOrCollapseRow();
        return;
    }
    TZpGridDataSetCustom::KeyDown(Key, Shift);
}

void TMemoryDBGrid::CellDBlClick(bool &canedit)
{
    PSysData SD = GetActive() ? FCopy->GetSysData() : nullptr;
    // Tested by row type and not by the head flag: a head that is a data row keeps the base grid's
    // double click and does not toggle.
    if (!SD || SD->RowType == sdrtData) {
        TZpGridDataSetCustom::CellDBlClick(canedit);
        return;
    }
    // Title and footer rows are never edited in place; a title toggles its group instead, and a
    // footer does nothing more.
    canedit = false;
    if (SD->RowType != sdrtTitle)
        return;
    if (SD->Flags & sdfExpanded)
        CollapseRow(false);
    else
        ExpandRow(false);
}

void TMemoryDBGrid::OnLevelClick(int rowidx, int X, int, TShiftState Shift)
{
    // rowidx serves only the hit test and the level. ExpandRow and CollapseRow work on the copy's
    // current row, so the clicked row must already be current when this is called.
    PSysData SD = RowSysData(rowidx);
    if (!IsHead(SD))
        return;
    const int W = LevelWidth();
    // Only the band of the row's own level reacts. At a level width of 16, a level 2 head answers
    // to X from 33 to 47.
    if (!(SD->Level * W < X && X < (SD->Level + 1) * W))
        return;
    FSelection = TSelection{-1, -1, -1, -1};
    // A plain click toggles the head, Ctrl takes its nested heads along, and Ctrl+Shift acts on
    // all heads of this level.
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool Expanded = (SD->Flags & sdfExpanded) != 0;
    if (Ctrl && Shift.Contains(ssShift)) {
        if (Expanded)
            CollapseLevel(SD->Level);
        else
            ExpandLevel(SD->Level);
    } else if (Expanded)
        CollapseRow(Ctrl);
    else
        ExpandRow(Ctrl);
}

void TMemoryDBGrid::InternalSelect_Title()
{
    if (!GetActive() || !BookMarks())
        return;
    // Marks the data rows after the current row until a title or footer of the same or a higher
    // group. Footers of nested groups are deeper and do not stop it. The walk follows visible rows
    // only, so a closed head marks nothing.
    PSysData Start = FCopy->GetSysData();
    if (!Start)
        return;
    const int L = Start->Level;
    // The walk really moves the copy's current record, so the position is saved and restored even
    // when marking fails.
    TRowPosStruct Saved;
    GridPositionS_Save(Saved);
    TryFinally(
        [&] {
            while (true) {
                FCopy->Next();
                if (FCopy->Eof())
                    break;
                PSysData SD = FCopy->GetSysData();
                if (!SD)
                    break;
                if (SD->RowType == sdrtData)
                    BookMarks()->SetCurrentRowSelected(true);
                else if (SD->Level <= L)
                    break;
            }
        },
        [&] { GridPositionS_Restore(Saved, true); });
}

// =============================================================================================
// Drawing

int TMemoryDBGrid::GetRowsFirstColOfs(int Index)
{
    if (!FCopy || !FCopy->Active() || Index >= FCopy->RecordCount())
        return 0;
    const int W = LevelWidth();
    int a = 0;
    PSysData SD = RowSysData(Index);
    // Without groups the offset follows each row's level. With groups it is the same for every
    // row, so the columns line up: two groups at width 16 give 32, or 48 in a non-default style
    // going down.
    if (SD && FGrpS != gsDefault)
        a = (SD->Level + 1) * W;
    if (FGroupItems.empty())
        return a;
    return int(FGroupItems.size()) * W + (FGrpS != gsDefault && FGrpDir == gdExpandDown ? W : 0);
}

// The later source wins: the built-in pictures, then the grid's index properties, then the owner's
// event. An index of -1 means no picture, and the drawing code tests for it.
void TMemoryDBGrid::RowIcons(bool Expanded, bool Head, bool TitleRow, int &Button, int &Node)
{
    // Every style shows the chevrons of nodes (586, 585): the package's strip holds the filter
    // row's funnels at 486 and 487.
    Button = Expanded ? 586 : 585;
    Node = FGrpS == gsTreeFolderIcon ? (Head || TitleRow ? 81 : 285) : -1;
    if (Expanded && FTreeIconExpandedIndex != -1)
        Button = FTreeIconExpandedIndex;
    if (!Expanded && FTreeIconColapsedIndex != -1)
        Button = FTreeIconColapsedIndex;
    // Applies to every row and in every style, so setting it brings node pictures to styles that
    // have none of their own.
    if (FTreeIconNodeIndex != -1)
        Node = FTreeIconNodeIndex;
    if (OnGetTreeIcon)
        OnGetTreeIcon(this, Expanded, Button, Node);
}

// Paints the indent and moves Rect.Left past it, so the caller continues with the space left for
// the cell. Kind, level and flags come from FRowDrawInfo, which DrawDataRowF fills for the row
// beforehand.
void TMemoryDBGrid::DrawFirstCol(TCanvas *Canvas, TRect &Rect, const TCellInfoStruct &CellInfo)
{
    if (FRowDrawInfo.Kind == rtFooterRow)
        return;
    const TRect R = Rect;
    const int W = LevelWidth();
    const int Level = FRowDrawInfo.Level;
    const bool Expanded = (FRowDrawInfo.Flags & sdfExpanded) != 0;
    const bool Head = (FRowDrawInfo.Flags & sdfDrawPlusMinus) != 0;
    int n;
    if (FRowDrawInfo.Kind == rtDataRow) {
        // At width 16 a level 1 row is indented by 33 in a non-default style going down, and by 16
        // otherwise.
        Rect.Left += FGrpS != gsDefault && FGrpDir == gdExpandDown ? (Level + 1) * W + 1 : Level * W;
        n = int(FGroupItems.size());
    } else {
        Rect.Left += (Level + 1) * W - 1;
        n = Level;
    }
    int Button, Node;
    RowIcons(Expanded, Head, false, Button, Node);
    const int x = R.Left + Level * W + 2;
    TZpImageList *Il = ImageList16();
    const int ImgW = Il ? Il->Width() : W;
    if (FGrpS == gsDefault) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(FGroupColorT);
        Canvas->Pen()->SetColor(TColor(0x7B8E97));
        // A title row paints the bands of its ancestors and its own, a data row one for each
        // group.
        const int Bands = FRowDrawInfo.Kind == rtTitleRow ? n + 1 : n;
        for (int i = 0; i < Bands; ++i) {
            // A band beyond the configured colours keeps the colour of the one before it, or the
            // default group colour when none is configured.
            if (size_t(i) < FGroupColors.size())
                Canvas->Brush()->SetColor(FGroupColors[size_t(i)]);
            const int l = R.Left + i * W;
            Canvas->FillRect(TRect(l, R.Top, l + W, R.Bottom));
            Canvas->MoveTo(l + W - 1, R.Top);
            Canvas->LineTo(l + W - 1, R.Bottom);
        }
    } else {
        // The fill also covers the place of the node picture, which is drawn over it further down.
        const int Right = Rect.Left + (Node != -1 ? ImgW + 2 : 0);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(CellInfo.brush_color);
        Canvas->FillRect(TRect(R.Left, R.Top, Right, R.Bottom));
        // Drawn after the fill, which would otherwise cover the line's place. The pen width then
        // goes back to 1 for whatever is drawn next.
        if (CellInfo.LineSize_bottom > 0) {
            Canvas->Pen()->SetColor(CellInfo.horz_color);
            Canvas->Pen()->SetWidth(CellInfo.LineSize_bottom);
            Canvas->MoveTo(R.Left, R.Bottom - 1);
            Canvas->LineTo(Right, R.Bottom - 1);
            Canvas->Pen()->SetWidth(1);
        }
    }
    if (!Il)
        return;
    if (Head && Button != -1)
        Il->DrawBetter(Canvas, x, Rect.Top, Button, true, false, false);
    if (Node != -1) {
        Rect.Left += ImgW + 2;
        Il->DrawBetter(Canvas, x + ImgW, Rect.Top, Node, true, false, false);
    }
}

void TMemoryDBGrid::DrawDataRowF(TCanvas *Canvas, TPoint &Pos)
{
    PSysData SD = RowSysData(FRowDrawInfo.CurRow);
    if (!SD) {
        // A row without system data is drawn as a plain row below all groups.
        FRowDrawInfo.Level = int(FGroupItems.size());
        TZpGridDataSetCustom::DrawDataRowF(Canvas, Pos);
        return;
    }
    // Set before any drawing, because DrawFirstCol takes the indent and the button state from
    // here.
    FRowDrawInfo.Level = SD->Level;
    FRowDrawInfo.Flags = SD->Flags;
    // Kept because Pos moves on while the row is drawn; the indicator needs both edges.
    const int Top = Pos.Y;
    switch (SD->RowType) {
    case sdrtData: TZpGridDataSetCustom::DrawDataRowF(Canvas, Pos); break;
    case sdrtFooter:
        FRowDrawInfo.Kind = rtGroupFooterRow;
        DrawFooterRowF(Canvas, Pos);
        if (FOptions.Contains(cgoIndicators))
            DrawDataRowIndicator(Canvas, Top, Pos.Y);
        break;
    case sdrtTitle:
        // Going up, a title is drawn cell by cell like a data row and only its kind differs. Going
        // down it becomes one wide row with its own text.
        if (FGrpDir == gdExpandUp) {
            FRowDrawInfo.Kind = rtTitleRow;
            TZpGridDataSetCustom::DrawDataRowF(Canvas, Pos);
            if (FGrpS == gsDefault)
                DrawDataTitleRowLines(Canvas, Top, (SD->Flags & sdfExpanded) != 0);
        } else
            DrawGroupTitleRow(Canvas, Pos, SD);
        break;
    }
}

void TMemoryDBGrid::DrawGroupTitleRow(TCanvas *Canvas, TPoint &Pos, PSysData SD)
{
    FRowDrawInfo.Kind = rtTitleRow;
    const int Level = SD->Level;
    const bool Expanded = (SD->Flags & sdfExpanded) != 0;
    // The level picks the group's column and field. Either may be absent, and the text is then
    // built from what there is.
    TCoolColumn *Column = size_t(Level) < FGroupCols.size() ? FGroupCols[size_t(Level)] : nullptr;
    auto *Field = size_t(Level) < FGroupItems.size() ? static_cast<TZpField *>(FGroupItems[size_t(Level)]) : nullptr;
    QString Text;
    TCatalogItem *Item = nullptr;
    if (!Column)
        Text = Field ? Field->AsString() + QLatin1Char(' ') : QString();
    else {
        Text = Column->Title()->Caption() + QStringLiteral(": ");
        const TColumnDataType Kind = Column->ColumnDataType();
        if ((Kind == cdtCatalog || Kind == cdtCatalogImg) && Column->Catalog() && Field) {
            // For a catalog column the text stays at the caption, and the item's picture and
            // display text are drawn after it. A value the catalog does not know falls back to its
            // undefined item.
            Item = Column->Catalog()->LocateItemByDBValue(Field->AsString(), Field->IsNull());
            if (!Item)
                Item = Column->Catalog()->UndefItem();
        } else if (Field)
            Text += Field->AsString() + QLatin1Char(' ');
    }
    const int Top = Pos.Y;
    DrawDataTitleRow(Canvas, Pos, Expanded);
    // A reference, not a copy: each shift of DR.Left also changes FRowDrawInfo, so the
    // OnGetTitleText handler sees the rectangle the text will really get.
    TRect &DR = FRowDrawInfo.DrawRect;
    const int W = LevelWidth();
    int Button, Node;
    RowIcons(Expanded, true, true, Button, Node);
    TZpImageList *Il = ImageList16();
    if (Il) {
        const int ImgW = Il->Width();
        const int y = DR.Top + (DR.Height() - Il->Height()) / 2;
        const int x = DR.Left + Level * W + (W - ImgW) / 2;
        // On the active row's highlight the dark pictures get a light rim (the hot look), as its
        // text turns white: the chevron alone all but vanished on the dark blue.
        const bool Rim = IsActiveRow();
        if (Button != -1)
            Il->DrawBetter(Canvas, x, y, Button, true, Rim, false);
        if (Node != -1) {
            Il->DrawBetter(Canvas, x + ImgW + 4, y, Node, true, Rim, false);
            DR.Left += ImgW + 4;
        }
    }
    // At width 16 a level 1 title starts its text 37 pixels in, or 57 with a 16 pixel node
    // picture.
    DR.Left += (Level + 1) * W + 5;
    if (GetDPIInfo())
        GetDPIInfo()->SetFontToCoreFont(Canvas->Font());
    if (IsActiveRow())
        Canvas->Font()->SetColor(clWhite);
    bool Html = false;
    // Called after the font and colour are set, so the handler can override them on the canvas,
    // and before the drawing, so its text and rich text choice take effect.
    if (OnGetTitleText)
        OnGetTitleText(this, &FRowDrawInfo, Field, Text, Html, Canvas);
    if (Html) {
        TRect R = DR;
        _drwhtml(this, Canvas, Canvas->Font()->Color(), R, Text, afLeft, false, true, Il);
    } else {
        Canvas->Brush()->SetStyle(bsClear);
        WriteText(Canvas, DR, Text, taLeftJustify, taLeftJustify, 0, false);
        Canvas->Brush()->SetStyle(bsSolid);
    }
    if (Item) {
        DR.Left += Canvas->TextWidth(Text);
        if (Item->ImageIndex() >= 0 && Il) {
            // A picture that does not fit is left out, but its width is still skipped, so the text
            // after it keeps its place.
            if (DR.Left + Il->Width() < DR.Right)
                Il->DrawBetter(Canvas, DR.Left, DR.Top + (DR.Height() - Il->Height()) / 2, Item->ImageIndex(), true,
                    false, false);
            DR.Left += Il->Width() + 2;
        }
        Canvas->Brush()->SetStyle(bsClear);
        DrawText(Canvas, Item->DisplayText(), -1, DR, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        Canvas->Brush()->SetStyle(bsSolid);
    }
    if (FOptions.Contains(cgoIndicators))
        DrawDataRowIndicator(Canvas, Top, Pos.Y);
}
