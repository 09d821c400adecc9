/*
 * Carries out the work of a list box on behalf of a host control: it keeps the rows, works out
 * where they lie, moves the selection and caret, scrolls and paints. Programs drive it through
 * Handle, which turns LB_ messages into calls on the store, selection and scrolling methods; key
 * and mouse input meets in MoveTo. FTopIndex is the origin of the geometry, so ItemRect, ItemAt
 * and Paint all count from it, and changes to rows, sizes or heights must fit it to MaxTopIndex
 * again. The texts, the row data, the heights and the selection flags are parallel lists that have
 * to change together. The host is called back with CN_ messages to measure, draw and hear of
 * selection changes.
 */
#include "platform/ListBoxWindow.h"

#include "platform/ScrollBars.h"

#include <QFontMetrics>

#include <algorithm>

TOwnerDrawState OwnerDrawStateOf(UINT ItemState)
{
    TOwnerDrawState State;
    if (ItemState & ODS_SELECTED)
        State.Include(odSelected);
    if (ItemState & ODS_FOCUS)
        State.Include(odFocused);
    if (ItemState & ODS_DISABLED)
        State.Include(odDisabled);
    return State;
}

// FPlainRows holds only for styles in which adding a row needs no sorting, no measuring and no
// selection flag.
TListBoxWindow::TListBoxWindow(TWinControl *Host, DWORD Style)
    : FHost(Host), FStyle(Style), FNoData((Style & LBS_NODATA) != 0),
      FPlainRows(!FNoData && !(Style & (LBS_SORT | LBS_OWNERDRAWVARIABLE | LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
{
    FItemHeight = StandardHeight();
    // Rows of one fixed height are measured once, here; rows of variable height are measured one
    // by one in InsertRow.
    if (OwnerDraw() && !Variable())
        FItemHeight = MeasureItem(0, 0);
}

int TListBoxWindow::StandardHeight() const
{
    return std::max(1, QFontMetrics(FHost->Font()->ToQFont()).height());
}

// The structure goes out with the standard height already filled in, so a host that leaves it
// alone gets ordinary rows. The answer is at least 1 because the geometry divides by the item
// height.
int TListBoxWindow::MeasureItem(int Index, std::intptr_t Data)
{
    TMeasureItemStruct M;
    M.itemID = Index;
    M.itemWidth = UINT(std::max(0, ClientWidth()));
    M.itemHeight = UINT(StandardHeight());
    M.itemData = Data;
    FHost->Perform(CN_MEASUREITEM, 0, LPARAM(&M));
    return std::max(1, int(M.itemHeight));
}

int TListBoxWindow::ClientWidth() const
{
    return FHost->ClientRect().Width();
}

int TListBoxWindow::ClientHeight() const
{
    return FHost->ClientRect().Height();
}

int TListBoxWindow::HeightOf(int Index) const
{
    // An index without a measured height of its own falls back to the common height.
    if (Variable() && Index >= 0 && Index < int(FHeights.size()))
        return FHeights[size_t(Index)];
    return FItemHeight;
}

int TListBoxWindow::RowsPerColumn() const
{
    // A row that fits only in part does not count: a client height of 100 with rows of 16 gives 6.
    // The result is at least 1, so callers may divide by it.
    return std::max(1, ClientHeight() / std::max(1, FItemHeight));
}

QString TListBoxWindow::TextOf(int Index) const
{
    return FNoData || !Valid(Index) ? QString() : FTexts.At(Index).toString();
}

// ---- geometry

TRect TListBoxWindow::ItemRect(int Index) const
{
    const int W = ClientWidth();
    if (MultiColumn()) {
        const int Rows = RowsPerColumn();
        const int ColW = FColumnWidth > 0 ? FColumnWidth : std::max(1, W);
        const int Rel = Index - FTopIndex;
        // The column must round towards minus infinity for rows before the top one, while C++
        // division rounds towards zero. With 5 rows to a column, Rel -3 gives column -1 and row 2:
        // the third place in the column just left of the window.
        const int Col = Rel >= 0 ? Rel / Rows : -((-Rel + Rows - 1) / Rows);
        const int Row = Rel - Col * Rows;
        const int L = Col * ColW, T = Row * FItemHeight;
        return TRect(L, T, L + ColW, T + FItemHeight);
    }
    // A row reaches over the wider of the window and the horizontal extent, and the whole of it
    // moves left by the scroll position.
    const int Right = std::max(W, FHorzExtent) - FHorzPos;
    if (!Variable()) {
        const int T = (Index - FTopIndex) * FItemHeight;
        return TRect(-FHorzPos, T, Right, T + FItemHeight);
    }
    // With variable heights the top is a sum of the rows between this one and FTopIndex, negative
    // for rows above. The cost grows with the distance from the top row, not with the length of
    // the list.
    int T = 0;
    if (Index >= FTopIndex)
        for (int i = FTopIndex; i < Index; ++i)
            T += HeightOf(i);
    else
        for (int i = Index; i < FTopIndex; ++i)
            T -= HeightOf(i);
    return TRect(-FHorzPos, T, Right, T + HeightOf(Index));
}

int TListBoxWindow::ItemAt(int X, int Y) const
{
    // Points outside the client area hit no row, even where a partly visible row continues beyond
    // the edge.
    if (X < 0 || Y < 0 || X >= ClientWidth() || Y >= ClientHeight())
        return -1;
    if (MultiColumn()) {
        const int ColW = FColumnWidth > 0 ? FColumnWidth : std::max(1, ClientWidth());
        const int Index = FTopIndex + (X / ColW) * RowsPerColumn() + Y / FItemHeight;
        return Valid(Index) ? Index : -1;
    }
    if (!Variable()) {
        const int Index = FTopIndex + Y / FItemHeight;
        return Valid(Index) ? Index : -1;
    }
    int T = 0;
    for (int i = FTopIndex; i < Count(); ++i) {
        T += HeightOf(i);
        if (Y < T)
            return i;
    }
    return -1;
}

// The furthest top row that still leaves the last page full, so that scrolling does not run into
// empty space.
int TListBoxWindow::MaxTopIndex() const
{
    const int N = Count();
    if (N == 0)
        return 0;
    if (MultiColumn()) {
        const int Rows = RowsPerColumn();
        const int ColW = FColumnWidth > 0 ? FColumnWidth : std::max(1, ClientWidth());
        const int Cols = (N + Rows - 1) / Rows, Shown = std::max(1, ClientWidth() / ColW);
        // The result is a whole number of columns. 23 rows at 5 to a column make 5 columns; with 3
        // shown the last top column is 2, so the index is 10.
        return std::max(0, Cols - Shown) * Rows;
    }
    const int H = ClientHeight();
    if (!Variable())
        return std::max(0, N - std::max(1, H / FItemHeight));
    // Walks back from the end for as long as whole rows fit into the window.
    int Room = H, i = N;
    while (i > 0 && Room - HeightOf(i - 1) >= 0) {
        Room -= HeightOf(i - 1);
        --i;
    }
    // When not even the last row fits, the walk stops at N, and the last row itself becomes the
    // limit.
    return std::min(i, N - 1);
}

// ---- store

int TListBoxWindow::InsertRow(int Index, const QString &S)
{
    // Without stored rows there is nowhere to put a text; such a list gets its rows as a bare
    // number through LB_SETCOUNT.
    if (FNoData)
        return int(LB_ERR);
    const int N = FTexts.Count();
    if (FStyle & LBS_SORT) {
        // The first row that sorts after S, so equal texts keep their order of arrival.
        int Lo = 0, Hi = N;
        // Binary search that goes right on equality. With "a", "b", "B", "c" a new "b" is compared
        // with "B" (equal, Lo becomes 3), then with "c" (smaller, Hi becomes 3), and lands at 3.
        // It relies on the rows being in this same case-insensitive order already.
        while (Lo < Hi) {
            const int Mid = Lo + (Hi - Lo) / 2;
            if (QString::compare(S, FTexts.At(Mid), Qt::CaseInsensitive) < 0)
                Hi = Mid;
            else
                Lo = Mid + 1;
        }
        // A sorted list ignores the position that the caller asked for.
        Index = Lo;
    } else if (Index < 0 || Index > N)
        Index = N;
    if (Index == N)
        FTexts.Append(S);
    else
        FTexts.Insert(Index, S);
    // An empty FData means that no row has data yet, so it stays empty; otherwise the new row
    // needs its own slot to keep the indexes in step.
    if (!FData.empty())
        FData.insert(FData.begin() + Index, 0);
    // The text is stored before the host is asked, so the host can already read the new row while
    // measuring it.
    if (Variable())
        FHeights.insert(FHeights.begin() + Index, MeasureItem(Index, 0));
    if (Multi())
        FSelected.insert(FSelected.begin() + Index, 0);
    // The selection stays with its row, not its number: with row 3 selected, an insert at 3 makes
    // it 4 and an insert at 4 leaves it. The value -1 is below every index and so never moves.
    if (FCurSel >= Index)
        ++FCurSel;
    if (FCaret >= Index && N > 0)
        ++FCaret;
    if (FAnchor >= Index)
        ++FAnchor;
    // A fill between WM_SETREDRAW off and on leaves the bars and the paint to its end.
    if (FRedraw) {
        UpdateScrollBars();
        Invalidate();
    }
    return Index;
}

// The index must be valid; LB_DELETESTRING checks it before calling.
void TListBoxWindow::Remove(int Index)
{
    if (!FNoData) {
        FTexts.Erase(Index);
        if (!FData.empty())
            FData.erase(FData.begin() + Index);
    } else
        --FCount;
    if (Variable())
        FHeights.erase(FHeights.begin() + Index);
    if (Multi())
        FSelected.erase(FSelected.begin() + Index);
    // A mark on the removed row is dropped, and marks on later rows follow their row down by one.
    auto Shift = [Index](int &V) {
        if (V == Index)
            V = -1;
        else if (V > Index)
            --V;
    };
    Shift(FCurSel);
    Shift(FAnchor);
    // The caret keeps its number and so passes to the next row; it steps back only when it would
    // lie past the end. Emptying the list makes it -1.
    if (FCaret >= Count())
        FCaret = Count() - 1;
    // Must come after the lists have shrunk, since MaxTopIndex reads the count and the heights.
    FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
    UpdateScrollBars();
    Invalidate();
}

void TListBoxWindow::Reset()
{
    // Only the contents and the positions go: item height, column width and horizontal extent
    // remain for the next fill.
    FTexts.Clear();
    FData.clear();
    FHeights.clear();
    FSelected.clear();
    FCount = 0;
    FCurSel = FCaret = FAnchor = -1;
    FTopIndex = 0;
    FHorzPos = 0;
    UpdateScrollBars();
    Invalidate();
}

int TListBoxWindow::Find(int After, const QString &S, bool Exact) const
{
    const int N = Count();
    if (FNoData || N == 0)
        return int(LB_ERR);
    // The search begins after the given row, wraps round and tries that row last. With 5 rows and
    // After 3 the order is 4, 0, 1, 2, 3. An After outside the list starts at row 0.
    const int Start = (After < 0 || After >= N) ? 0 : After + 1;
    for (int k = 0; k < N; ++k) {
        const int i = (Start + k) % N;
        const QStringView T = FTexts.At(i);
        if (Exact ? QString::compare(T, S, Qt::CaseInsensitive) == 0 : T.startsWith(S, Qt::CaseInsensitive))
            return i;
    }
    return int(LB_ERR);
}

// ---- selection

void TListBoxWindow::SetCurSel(int Index)
{
    // An invalid index, -1 included, clears both selection and caret. No notice goes out from
    // here; MoveTo sends it, so only user input is reported to the host.
    FCurSel = Valid(Index) ? Index : -1;
    FCaret = FCurSel;
    if (FCurSel >= 0)
        MakeVisible(FCurSel);
    Invalidate();
}

void TListBoxWindow::SetCaret(int Index, bool Scroll)
{
    if (!Valid(Index))
        return;
    FCaret = Index;
    if (Scroll)
        MakeVisible(Index);
    Invalidate();
}

// Takes the ends in either order and cuts them to the list; on an empty list the loop does not
// run. Only for lists with several selections, as FSelected has no entries otherwise.
void TListBoxWindow::SelectRange(int From, int To, bool Value)
{
    if (From > To)
        std::swap(From, To);
    From = std::max(0, From);
    To = std::min(Count() - 1, To);
    for (int i = From; i <= To; ++i)
        FSelected[size_t(i)] = Value ? 1 : 0;
    Invalidate();
}

// The common path of keys and clicks. FromKey matters where a click toggles a row but a key merely
// travels over it.
void TListBoxWindow::MoveTo(int Index, TShiftState Shift, bool FromKey)
{
    if (!Valid(Index))
        return;
    if (!Multi()) {
        // Compared before SetCurSel overwrites the old value; a click on the row already selected
        // sends no notice.
        const bool Changed = Index != FCurSel;
        SetCurSel(Index);
        if (Changed)
            Notify(LBN_SELCHANGE);
        return;
    }
    if (!Extended()) {
        // Multiple selection: a click toggles, keys only move the caret.
        if (!FromKey)
            FSelected[size_t(Index)] ^= 1;
        SetCaret(Index, true);
        Notify(LBN_SELCHANGE);
        return;
    }
    // The anchor stays put while Shift is held, so each move reshapes the same range: from anchor
    // 2, Shift to 5 selects 2 to 5, then Shift to 3 leaves 2 to 3. With Ctrl as well, the rows
    // selected earlier are kept.
    if (Shift.Contains(ssShift)) {
        if (FAnchor < 0)
            FAnchor = FCaret >= 0 ? FCaret : Index;
        if (!Shift.Contains(ssCtrl))
            std::fill(FSelected.begin(), FSelected.end(), 0);
        SelectRange(FAnchor, Index, true);
    } else if (Shift.Contains(ssCtrl)) {
        // A Ctrl key press moves caret and anchor without touching the selection; Space then
        // toggles the row.
        if (!FromKey)
            FSelected[size_t(Index)] ^= 1;
        FAnchor = Index;
    } else {
        std::fill(FSelected.begin(), FSelected.end(), 0);
        FSelected[size_t(Index)] = 1;
        FAnchor = Index;
    }
    SetCaret(Index, true);
    Notify(LBN_SELCHANGE);
}

// ---- scrolling

void TListBoxWindow::SetTopIndex(int Index)
{
    Index = std::clamp(Index, 0, MaxTopIndex());
    // With several columns the top row must be the first of its column: at 5 rows to a column, 13
    // becomes 10.
    if (MultiColumn())
        Index -= Index % RowsPerColumn();
    // Nothing moved, so neither bars nor window are touched; MakeVisible also reads an unchanged
    // FTopIndex as the sign that the end is reached.
    if (Index == FTopIndex)
        return;
    FTopIndex = Index;
    UpdateScrollBars();
    Invalidate();
}

void TListBoxWindow::MakeVisible(int Index)
{
    if (!Valid(Index))
        return;
    // A row above the window becomes the top row.
    if (Index < FTopIndex) {
        SetTopIndex(Index);
        return;
    }
    if (MultiColumn()) {
        const int Rows = RowsPerColumn();
        const int ColW = FColumnWidth > 0 ? FColumnWidth : std::max(1, ClientWidth());
        const int Shown = std::max(1, ClientWidth() / ColW);
        const int Col = (Index - FTopIndex) / Rows;
        // Scrolls just far enough to make the row's column the last one shown. With top 0, 5 rows
        // to a column and 3 columns shown, row 17 is in column 3, and the top becomes 5.
        if (Col >= Shown)
            SetTopIndex(FTopIndex + (Col - Shown + 1) * Rows);
        return;
    }
    const int H = ClientHeight();
    // Stops once the row is the top one, so a row taller than the window shows its beginning.
    while (FTopIndex < Index && ItemRect(Index).Bottom > H) {
        const int Before = FTopIndex;
        if (!Variable()) {
            // Equal heights need no search: with 6 rows shown, row 20 is last when the top is 15.
            SetTopIndex(Index - std::max(1, H / FItemHeight) + 1);
            break;
        }
        SetTopIndex(FTopIndex + 1);
        // SetTopIndex may hold the top at its limit; without this check the loop would not end.
        if (FTopIndex == Before)
            break;
    }
}

void TListBoxWindow::UpdateScrollBars()
{
    // The flag keeps a call that arrives while the bars are being set from starting the work
    // again. With redraw off the bars wait for WM_SETREDRAW, which calls this method.
    if (FUpdatingBars || !FHost->HandleAllocated() || !FRedraw)
        return;
    FUpdatingBars = true;
    // Showing a bar narrows the client area, which may call for the other bar: twice settles it.
    for (int Pass = 0; Pass < 2; ++Pass) {
        TScrollInfo V;
        V.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        TScrollInfo H = V;
        if (MultiColumn()) {
            const int Rows = RowsPerColumn();
            const int ColW = FColumnWidth > 0 ? FColumnWidth : std::max(1, ClientWidth());
            // The horizontal bar counts whole columns here, not pixels; ScrollMessage multiplies
            // its position by the rows in a column to get back to an index.
            H.nMax = std::max(0, (Count() + Rows - 1) / Rows - 1);
            H.nPage = UINT(std::max(1, ClientWidth() / ColW));
            H.nPos = FTopIndex / Rows;
            V.nMax = 0;
        } else {
            V.nMax = std::max(0, Count() - 1);
            // The page is the number of rows on the last page, so the bar's end agrees with
            // MaxTopIndex: 20 rows with a limit of 14 give a range of 0 to 19, a page of 6 and a
            // last position of 14.
            V.nPage = UINT(std::max(1, Count() - MaxTopIndex()));
            V.nPos = FTopIndex;
            H.nMax = std::max(0, FHorzExtent - 1);
            H.nPage = UINT(std::max(1, ClientWidth()));
            // A wider window or a smaller extent may have left the old position too far right.
            FHorzPos = std::clamp(FHorzPos, 0, std::max(0, FHorzExtent - ClientWidth()));
            H.nPos = FHorzPos;
        }
        if (FHost->WindowStyle() & WS_VSCROLL || Count() > 0)
            SetScrollInfo(FHost->Handle(), SB_VERT, V, true);
        SetScrollInfo(FHost->Handle(), SB_HORZ, H, true);
        // The bars may have changed the client height and with it the limit; the second pass then
        // reports the corrected top.
        FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
    }
    FUpdatingBars = false;
}

void TListBoxWindow::ScrollMessage(TMessage &Message, bool Vertical)
{
    const int Code = LOWORD(Message.WParam), Pos = HIWORD(Message.WParam);
    if (Vertical && !MultiColumn()) {
        // The page is reckoned with the common item height, for variable rows too.
        const int Page = std::max(1, ClientHeight() / FItemHeight);
        SetTopIndex(VertScrollTarget(FHost->Handle(), Message.WParam, FTopIndex, Page, Count()));
    } else if (!Vertical && MultiColumn()) {
        const int Rows = RowsPerColumn();
        switch (Code) {
        case SB_LINELEFT: SetTopIndex(FTopIndex - Rows); break;
        case SB_LINERIGHT: SetTopIndex(FTopIndex + Rows); break;
        case SB_PAGELEFT: SetTopIndex(FTopIndex - Rows); break;
        case SB_PAGERIGHT: SetTopIndex(FTopIndex + Rows); break;
        case SB_LEFT: SetTopIndex(0); break;
        // Count lies past the last row; SetTopIndex brings it back to the limit.
        case SB_RIGHT: SetTopIndex(Count()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTopIndex(Pos * Rows); break;
        default: break;
        }
    } else if (!Vertical) {
        const int Max = std::max(0, FHorzExtent - ClientWidth());
        const int NewPos =
            std::clamp(HorzScrollTarget(Message.WParam, FHorzPos, HorzScrollLine, ClientWidth(), Max), 0, Max);
        if (NewPos != FHorzPos) {
            FHorzPos = NewPos;
            UpdateScrollBars();
            Invalidate();
        }
    }
    Message.Result = 0;
}

// Tells whether the list moved, so that the caller can see a wheel turn that had no effect at
// either end. A delta of 120 goes 3 rows up and 40 goes one; 30 rounds to 0 and is not saved up
// for the next message. Lists with columns move one column whatever the size of the step.
bool TListBoxWindow::Wheel(int WheelDelta)
{
    const int Before = FTopIndex;
    const int Lines = -WheelDelta * 3 / 120;
    if (MultiColumn())
        SetTopIndex(FTopIndex + (Lines > 0 ? 1 : Lines < 0 ? -1 : 0) * RowsPerColumn());
    else
        SetTopIndex(FTopIndex + Lines);
    return FTopIndex != Before;
}

void TListBoxWindow::Resized()
{
    // A taller window shows more rows and so lowers the limit of the top row.
    FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
    UpdateScrollBars();
    Invalidate();
}

// ---- input

bool TListBoxWindow::KeyDown(WORD Key, TShiftState Shift)
{
    const int N = Count();
    if (N == 0)
        return false;
    // With several selections the keys start from the caret, because there is no single selected
    // row.
    const int From = Multi() ? FCaret : FCurSel;
    // One row less than the window shows, so that a row of the old page stays in sight: 100 / 16 -
    // 1 = 5.
    int Page = std::max(1, ClientHeight() / FItemHeight - 1);
    int To = From;
    switch (Key) {
    // With nothing selected, both Up and Down go to the first row.
    case VK_UP: To = From < 0 ? 0 : From - 1; break;
    case VK_DOWN: To = From < 0 ? 0 : From + 1; break;
    case VK_LEFT: To = MultiColumn() ? From - RowsPerColumn() : From - 1; break;
    case VK_RIGHT: To = MultiColumn() ? From + RowsPerColumn() : From + 1; break;
    case VK_PRIOR: To = From - Page; break;
    case VK_NEXT: To = From + Page; break;
    case VK_HOME: To = 0; break;
    case VK_END: To = N - 1; break;
    case VK_SPACE:
        // Only lists with several selections use Space; otherwise the key is reported as not
        // handled.
        if (Multi() && Valid(FCaret)) {
            FSelected[size_t(FCaret)] ^= 1;
            FAnchor = FCaret;
            Invalidate();
            Notify(LBN_SELCHANGE);
            return true;
        }
        return false;
    default: return false;
    }
    // Steps past either end stop at the first or last row. A key that leads nowhere still counts
    // as handled.
    To = std::clamp(To, 0, N - 1);
    if (To != From || From < 0)
        MoveTo(To, Shift, true);
    return true;
}

void TListBoxWindow::ButtonDown(TMouseButton Button, TShiftState Shift, int X, int Y, bool Double)
{
    if (Button != mbLeft)
        return;
    const int Index = ItemAt(X, Y);
    if (Index < 0)
        return;
    // A double click only sends its notice; it does not toggle or move the selection again.
    if (Double) {
        Notify(LBN_DBLCLK);
        return;
    }
    MoveTo(Index, Shift, false);
}

void TListBoxWindow::SetFocused(bool Value)
{
    if (FFocused == Value)
        return;
    FFocused = Value;
    Invalidate();
}

void TListBoxWindow::SetSelectionColors(TColor Back, TColor Text)
{
    FSelBack = Back;
    FSelText = Text;
    Invalidate();
}

void TListBoxWindow::Notify(WORD Code)
{
    // The host gets the notice as its own CN_COMMAND, with the code in the high word, and only if
    // the style asks for notices.
    if (FStyle & LBS_NOTIFY)
        FHost->Perform(CN_COMMAND, MAKEWPARAM(0, Code), LPARAM(FHost->Handle()));
}

void TListBoxWindow::Invalidate()
{
    // Repaints are dropped while redraw is off; switching it on asks for one that covers them all.
    if (FRedraw)
        FHost->Invalidate();
}

// ---- painting

void TListBoxWindow::PaintRow(HDC DC, int Index, const TRect &R, bool Enabled)
{
    const bool Sel = Multi() ? FSelected[size_t(Index)] != 0 : Index == FCurSel;
    const bool Focus = FFocused && Index == (Multi() ? FCaret : FCurSel);
    // An owner-drawn row is left wholly to the host, background and focus mark included.
    if (OwnerDraw()) {
        TDrawItemStruct D;
        D.itemID = Index;
        D.itemAction = ODA_DRAWENTIRE;
        D.itemState = (Sel ? ODS_SELECTED : 0) | (Focus ? ODS_FOCUS : 0) | (Enabled ? 0 : ODS_DISABLED);
        D.hwndItem = FHost->Handle();
        D.hDC = DC;
        D.rcItem = R;
        D.itemData = DataOf(Index);
        FHost->Perform(CN_DRAWITEM, 0, LPARAM(&D));
        return;
    }
    TCanvas *C = DC;
    C->Brush()->SetColor(Sel ? (Enabled ? FSelBack : clBtnShadow) : FHost->Color());
    C->FillRect(R);
    C->Font()->SetColor(Sel ? FSelText : Enabled ? FHost->Font()->Color() : clGrayText);
    // Only the text is indented by 2; the background and the focus frame cover the whole row.
    TRect T = R;
    T.Left += 2;
    const int Bk = SetBkMode(DC, TRANSPARENT);
    // DT_NOPREFIX keeps an ampersand in a row's text visible instead of turning it into an
    // underline.
    unsigned Flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (FStyle & LBS_USETABSTOPS)
        Flags |= DT_EXPANDTABS;
    DrawText(DC, TextOf(Index), -1, T, Flags);
    SetBkMode(DC, Bk);
    if (Focus)
        C->DrawFocusRect(R);
}

void TListBoxWindow::Paint(HDC DC, TColor Back, bool Enabled)
{
    const TRect Client(0, 0, ClientWidth(), ClientHeight());
    DC->Brush()->SetColor(Back);
    DC->FillRect(Client);
    // The font once for the whole paint; rows change only its colour.
    if (!OwnerDraw())
        DC->Font()->Assign(FHost->Font());
    const int N = Count();
    // An empty owner-drawn list has no row to carry the focus, so the host is asked to draw it in
    // the place of the first row, with index -1.
    if (N == 0 && FFocused && OwnerDraw()) {
        TDrawItemStruct D;
        D.itemID = -1;
        D.itemState = ODS_FOCUS;
        D.hDC = DC;
        D.rcItem = TRect(0, 0, Client.Right, FItemHeight);
        FHost->Perform(CN_DRAWITEM, 0, LPARAM(&D));
        return;
    }
    for (int i = FTopIndex; i < N; ++i) {
        const TRect R = ItemRect(i);
        // Rows run downwards and then by column to the right, so after the first one outside the
        // window none of the later ones can be visible.
        if (R.Top >= Client.Bottom || R.Left >= Client.Right)
            break;
        PaintRow(DC, i, R, Enabled);
    }
}

// ---- messages

bool TListBoxWindow::Handle(TMessage &Message)
{
    // LParam points to a QString, not to characters; a null pointer counts as an empty text. The
    // reference is valid only as long as the sender's string.
    auto Text = [&]() -> const QString & {
        static const QString Empty;
        return Message.LParam ? *reinterpret_cast<const QString *>(Message.LParam) : Empty;
    };
    // Read as signed, so that a sender's -1 arrives as -1. Some messages carry a count or a width
    // here instead of a row.
    const int Index = int(std::intptr_t(Message.WParam));
    switch (Message.Msg) {
    case LB_ADDSTRING:
        Message.Result = InsertString(-1, Text());
        return true;
    case LB_INSERTSTRING:
        Message.Result = InsertString(Index, Text());
        return true;
    case LB_DELETESTRING:
        if (!Valid(Index)) {
            Message.Result = LB_ERR;
            return true;
        }
        Remove(Index);
        Message.Result = Count();
        return true;
    case LB_RESETCONTENT:
        Reset();
        Message.Result = 0;
        return true;
    case LB_SETCOUNT:
        // Only a list without stored rows takes its count from outside.
        if (!FNoData) {
            Message.Result = LB_ERR;
            return true;
        }
        if (Index < 0) {
            Message.Result = LB_ERRSPACE;
            return true;
        }
        FCount = Index;
        if (Multi())
            FSelected.assign(size_t(FCount), 0);
        // The new rows have no relation to the old ones, so every selection mark is dropped, while
        // the scroll position is kept as far as the new count allows.
        FCurSel = FCaret = FAnchor = -1;
        FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
        UpdateScrollBars();
        Invalidate();
        Message.Result = 0;
        return true;
    case LB_GETCOUNT:
        Message.Result = Count();
        return true;
    case LB_GETTEXT:
        if (FNoData || !Valid(Index)) {
            Message.Result = LB_ERR;
            return true;
        }
        // LParam receives a QString; with a null pointer the sender just gets the length, as with
        // LB_GETTEXTLEN.
        if (Message.LParam)
            *reinterpret_cast<QString *>(Message.LParam) = FTexts.At(Index).toString();
        Message.Result = LRESULT(FTexts.LengthOf(Index));
        return true;
    case LB_GETTEXTLEN:
        Message.Result = (FNoData || !Valid(Index)) ? LB_ERR : LRESULT(FTexts.LengthOf(Index));
        return true;
    case LB_GETITEMDATA:
        Message.Result = !Valid(Index) ? LB_ERR : DataOf(Index);
        return true;
    case LB_SETITEMDATA:
        // A list without stored rows accepts the message for a valid row but keeps nothing.
        if (!Valid(Index) || FNoData) {
            Message.Result = Valid(Index) ? 0 : LB_ERR;
            return true;
        }
        // The data of every row is kept only once a row has some.
        if (FData.empty() && Message.LParam != 0)
            FData.resize(size_t(FTexts.Count()), 0);
        // Still empty here means that the value is 0, which a row without data stands for already.
        if (!FData.empty())
            FData[size_t(Index)] = Message.LParam;
        Message.Result = 0;
        return true;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        Message.Result = Find(Index, Text(), Message.Msg == LB_FINDSTRINGEXACT);
        return true;
    case LB_SETCURSEL:
        if (Multi()) {
            Message.Result = LB_ERR;
            return true;
        }
        SetCurSel(Index);
        // An invalid index such as -1 has cleared the selection by now, yet the answer is LB_ERR.
        Message.Result = Valid(Index) ? Index : LB_ERR;
        return true;
    case LB_GETCURSEL:
        Message.Result = Multi() ? FCaret : FCurSel;
        return true;
    case LB_SETSEL: {
        // The row comes in LParam and the new state in WParam, the other way round from most
        // messages here. Row -1 means all rows and leaves caret and anchor alone.
        const int I = int(Message.LParam);
        if (!Multi() || (I != -1 && !Valid(I))) {
            Message.Result = LB_ERR;
            return true;
        }
        if (I == -1)
            std::fill(FSelected.begin(), FSelected.end(), Message.WParam ? 1 : 0);
        else {
            FSelected[size_t(I)] = Message.WParam ? 1 : 0;
            FCaret = I;
            FAnchor = I;
        }
        Invalidate();
        Message.Result = 0;
        return true;
    }
    case LB_GETSEL:
        Message.Result = !Valid(Index) ? LB_ERR : Multi() ? (FSelected[size_t(Index)] ? 1 : 0) : (Index == FCurSel ? 1 : 0);
        return true;
    case LB_SELITEMRANGEEX: {
        if (!Multi()) {
            Message.Result = LB_ERR;
            return true;
        }
        const int First = int(std::intptr_t(Message.WParam)), Last = int(Message.LParam);
        // The order of the ends chooses the action: 2 and 5 selects rows 2 to 5, 5 and 2 clears
        // the same rows.
        SelectRange(First, Last, First <= Last);
        Message.Result = 0;
        return true;
    }
    case LB_GETSELCOUNT:
        Message.Result = Multi() ? LRESULT(std::count(FSelected.begin(), FSelected.end(), 1)) : LB_ERR;
        return true;
    case LB_GETSELITEMS: {
        if (!Multi()) {
            Message.Result = LB_ERR;
            return true;
        }
        // WParam is the room in the sender's array, counted in ints. The selected rows are written
        // in ascending order until it is full, and the answer is the number written.
        int *Out = reinterpret_cast<int *>(Message.LParam);
        int K = 0;
        for (int i = 0; i < Count() && K < Index; ++i)
            if (FSelected[size_t(i)])
                Out[K++] = i;
        Message.Result = K;
        return true;
    }
    case LB_SETCARETINDEX:
        if (!Valid(Index)) {
            Message.Result = LB_ERR;
            return true;
        }
        // With a single selection the caret and the selected row are one, so moving the caret
        // selects.
        if (Multi())
            SetCaret(Index, true);
        else
            SetCurSel(Index);
        Message.Result = 0;
        return true;
    case LB_GETCARETINDEX:
        Message.Result = Multi() ? FCaret : FCurSel;
        return true;
    case LB_GETTOPINDEX:
        Message.Result = FTopIndex;
        return true;
    case LB_SETTOPINDEX:
        // Row 0 is accepted on an empty list, so a sender may reset the top without checking the
        // count.
        if (!Valid(Index) && !(Index == 0 && Count() == 0)) {
            Message.Result = LB_ERR;
            return true;
        }
        SetTopIndex(Index);
        Message.Result = 0;
        return true;
    case LB_GETITEMRECT:
        // For an empty list, row 0 gives the place where the first row would be.
        if (!Valid(Index) && !(Index == 0 && Count() == 0)) {
            Message.Result = LB_ERR;
            return true;
        }
        if (Message.LParam)
            *reinterpret_cast<TRect *>(Message.LParam) = ItemRect(Index);
        Message.Result = 1;
        return true;
    case LB_SETITEMHEIGHT:
        if (Message.LParam <= 0 || Message.LParam > 255) {
            Message.Result = LB_ERR;
            return true;
        }
        // Only a variable list changes the one row; otherwise the height applies to all rows and
        // the index is ignored.
        if (Variable() && Valid(Index))
            FHeights[size_t(Index)] = int(Message.LParam);
        else
            FItemHeight = int(Message.LParam);
        FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
        UpdateScrollBars();
        Invalidate();
        Message.Result = 0;
        return true;
    case LB_GETITEMHEIGHT:
        Message.Result = HeightOf(Index);
        return true;
    case LB_SETCOLUMNWIDTH:
        // Until this message arrives the width is not positive, and the geometry uses one column
        // as wide as the window.
        FColumnWidth = std::max(1, Index);
        UpdateScrollBars();
        Invalidate();
        Message.Result = 0;
        return true;
    case LB_SETHORIZONTALEXTENT:
        FHorzExtent = std::max(0, Index);
        // Also pulls the horizontal position back if the new extent is smaller.
        UpdateScrollBars();
        Invalidate();
        Message.Result = 0;
        return true;
    case LB_GETHORIZONTALEXTENT:
        Message.Result = FHorzExtent;
        return true;
    case LB_SETTABSTOPS:
        // Dialog units: four to the average character width.
        FTabStop = (Index >= 1 && Message.LParam) ? *reinterpret_cast<const int *>(Message.LParam) : 0;
        Invalidate();
        Message.Result = 1;
        return true;
    case WM_SETREDRAW:
        FRedraw = Message.WParam != 0;
        // Makes up for the bar updates and repaints skipped while redraw was off.
        if (FRedraw) {
            UpdateScrollBars();
            Invalidate();
        }
        Message.Result = 0;
        return true;
    case WM_VSCROLL:
    case WM_HSCROLL:
        ScrollMessage(Message, Message.Msg == WM_VSCROLL);
        return true;
    default:
        return false;
    }
}
