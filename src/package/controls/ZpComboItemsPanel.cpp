// The drop-down list of the combo box and of the editable combo: rows, highlight, scroll bar,
// wheel, auto-scroll and size grip.
#include "package/controls/ZpComboItemsControl.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpScrollBar.h"
#include "platform/Application.h"
#include "platform/ScrollBars.h"
#include "platform/SizeGrip.h"
#include "platform/VirtualKeys.h"

#include <algorithm>


TCustomZpComboItemsPanel::TCustomZpComboItemsPanel(TComponent *AOwner) : TCustomZpComboPanel(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
    // The timer stays off until the left button goes down on the panel; from then on it ticks
    // every 100 ms and drives the scrolling while the pointer is held outside.
    FTimer = std::make_unique<TTimer>();
    FTimer->SetEnabled(false);
    FTimer->SetInterval(100);
    FTimer->SetOnTimer([this](TObject *) { AutoScrollTick(); });
}

TCustomZpComboItemsPanel::~TCustomZpComboItemsPanel()
{
    // The timer's handler calls back into this object, so the timer goes first, while the panel is
    // still whole.
    FTimer.reset();
}

TCustomZpComboItemsControl *TCustomZpComboItemsPanel::Combo() const
{
    // The link to the combo box is the panel's owner. It is null when the owner is of another
    // class, which is why the callers test the result.
    return dynamic_cast<TCustomZpComboItemsControl *>(Owner());
}

int TCustomZpComboItemsPanel::ViewCount() const
{
    TCustomZpComboItemsControl *C = Combo();
    return C ? int(C->FilteredItems().size()) : 0;
}

// ViewPos is a position in the filtered view and must be valid, as it is not checked here.
// MeasureItem starts from the common item height and may change it for a single row. The result is
// at least 1, so loops that add up row heights keep moving.
int TCustomZpComboItemsPanel::RowHeight(int ViewPos) const
{
    TCustomZpComboItemsControl *C = Combo();
    if (!C)
        return 1;
    int H = C->ItemHeight();
    C->MeasureItem(C->FilteredItems()[size_t(ViewPos)], H);
    return std::max(1, H);
}

// Counts whole rows by the common item height, not by measured rows. The 2 is the panel's border,
// top and bottom together: a height of 162 with items of 16 gives 160 / 16 = 10 rows.
int TCustomZpComboItemsPanel::RealDropDownCount()
{
    TCustomZpComboItemsControl *C = Combo();
    if (!C || C->ItemHeight() <= 0)
        return 1;
    return (C->DropDownDestHeight() - 2) / C->ItemHeight();
}

// ---- the highlight

void TCustomZpComboItemsPanel::SetNoScrollUpdateAktFilteredIndex(int Value)
{
    TCustomZpComboItemsControl *C = Combo();
    if (!C)
        return;
    const int N = ViewCount();
    // An empty view leaves -1 as the only possible value, meaning no highlight.
    Value = std::clamp(Value, -1, N - 1);
    if (Value == FAktFilteredIndex)
        return;
    FAktFilteredIndex = Value;
    // Two numbers describe the highlight and must stay in step: FAktFilteredIndex is the position
    // in the filtered view, FAktIndex the index in the full item list.
    FAktIndex = Value < 0 ? -1 : C->FilteredItems()[size_t(Value)];
    // A top row of -1 means "not settled": UpdateScrollBar then starts from the bar's position and
    // moves just far enough to show the highlight.
    if (Value != -1)
        FTopIndex = -1;
}

// Takes the values from before the change, so that repeated mouse moves over the same row cost no
// repaint. UpdateScrollBar settles the top row that the setters left at -1.
void TCustomZpComboItemsPanel::HighlightMoved(int OldFiltered, int OldIndex)
{
    if (OldFiltered == FAktFilteredIndex && OldIndex == FAktIndex)
        return;
    Invalidate();
    UpdateScrollBar();
}

void TCustomZpComboItemsPanel::SetAktFilteredIndex(int Value)
{
    const int OldFiltered = FAktFilteredIndex, OldIndex = FAktIndex;
    SetNoScrollUpdateAktFilteredIndex(Value);
    HighlightMoved(OldFiltered, OldIndex);
}

// Turns an item index into its position in the filtered view. An item the filter hides gives -1,
// the same as no item.
int TCustomZpComboItemsPanel::ViewPosOf(int Item) const
{
    TCustomZpComboItemsControl *C = Combo();
    if (!C || Item < 0)
        return -1;
    const auto &V = C->FilteredItems();
    const auto It = std::find(V.begin(), V.end(), Item);
    return It == V.end() ? -1 : int(It - V.begin());
}

void TCustomZpComboItemsPanel::SetNoScrollUpdateAktIndex(int Value)
{
    TCustomZpComboItemsControl *C = Combo();
    if (!C)
        return;
    Value = std::clamp(Value, -1, C->ItemCount() - 1);
    if (Value == FAktIndex)
        return;
    FAktIndex = Value;
    // An item hidden by the filter remains the current one without a highlighted row, and the top
    // row is then left alone.
    FAktFilteredIndex = ViewPosOf(Value);
    if (FAktFilteredIndex != -1)
        FTopIndex = -1;
}

void TCustomZpComboItemsPanel::SetAktIndex(int Value)
{
    const int OldFiltered = FAktFilteredIndex, OldIndex = FAktIndex;
    SetNoScrollUpdateAktIndex(Value);
    HighlightMoved(OldFiltered, OldIndex);
}

// ---- the top row and the scroll bar

int TCustomZpComboItemsPanel::TopIndex()
{
    // The bar is the authority on the position, so this call overwrites FTopIndex, even an
    // unsettled -1. Without a visible bar the list starts at row 0.
    FTopIndex = FVScroll && FVScrollVisible ? FVScroll->Position() : 0;
    return FTopIndex;
}

void TCustomZpComboItemsPanel::SetNoScrollUpdateTopIndex(int Value)
{
    // The last allowed top still fills the panel: with 30 rows of which 10 fit, the range is 0 to
    // 20.
    FTopIndex = std::clamp(Value, 0, std::max(0, ViewCount() - RealDropDownCount()));
}

void TCustomZpComboItemsPanel::SetTopIndex(int Value)
{
    if (!FVScroll || !FVScrollVisible || Value < 0)
        return;
    SetNoScrollUpdateTopIndex(Value);
    SetBarInfo();
    Invalidate();
}

void TCustomZpComboItemsPanel::SetBarInfo()
{
    if (!FVScroll)
        return;
    // While this flag is set the bar's OnChange sends no scroll message, so setting the bar up
    // from here does not come back as a scroll by the user.
    FSettingBar = true;
    // The bar keeps its position within Max - PageSize: its Max is one past the last row.
    FVScroll->SetPositionMin(0);
    FVScroll->SetPositionMax(ViewCount());
    FVScroll->SetPageSize(RealDropDownCount());
    FVScroll->SetSmallChange(1);
    // A page is one row less than what fits, so one row of the old page stays in view.
    FVScroll->SetLargeChange(std::max(1, RealDropDownCount() - 1));
    FVScroll->SetPositionAkt(std::max(0, FTopIndex));
    FSettingBar = false;
}

int TCustomZpComboItemsPanel::TopShowingHighlight(int Top, int Rows)
{
    // The highlight follows the chosen item; the top moves only as far as it must to show it.
    if (FAktIndex >= 0)
        FAktFilteredIndex = ViewPosOf(FAktIndex);
    // With 10 rows fitting and the top at 0, a highlight at 12 gives 12 - 10 + 1 = 3, so rows 3 to
    // 12 show. A highlight already in view leaves the top unchanged.
    if (FAktFilteredIndex >= 0) {
        if (FAktFilteredIndex < Top)
            Top = FAktFilteredIndex;
        else if (FAktFilteredIndex >= Top + Rows)
            Top = FAktFilteredIndex - Rows + 1;
    }
    return Top;
}

// Recomputes the top row, the bar and its place without comparing them with the old state, and
// repaints at once. UpdateScrollBar is the sparing counterpart that acts on differences.
void TCustomZpComboItemsPanel::ResetScrollBar()
{
    TCustomZpComboItemsControl *C = Combo();
    if (!C)
        return;
    const int Rows = RealDropDownCount();
    FTopIndex = std::max(0, TopShowingHighlight(FTopIndex, Rows));
    Invalidate();
    // The bar is needed as soon as there is one row more than fits: 10 rows in room for 10 need
    // none, 11 do.
    FVScrollVisible = ViewCount() - 1 >= Rows;
    if (FVScrollVisible)
        SetBarInfo();
    if (FVScroll)
        FVScroll->SetVisible(FVScrollVisible);
    UpdateScrollBarPosition(ClientWidth(), ClientHeight());
    Update();
}

void TCustomZpComboItemsPanel::UpdateScrollBar()
{
    TCustomZpComboItemsControl *C = Combo();
    if (!C)
        return;
    const int Rows = RealDropDownCount();
    int Top = FTopIndex;
    if (Top == -1)
        Top = TopShowingHighlight(FVScroll && FVScrollVisible ? FVScroll->Position() : 0, Rows);
    else
        FAktFilteredIndex = FAktIndex >= 0 ? ViewPosOf(FAktIndex) : FAktFilteredIndex;
    // The view may have become shorter since the top row was stored, for instance through a
    // filter, so the top is brought back into range before use.
    Top = std::clamp(Top, 0, std::max(0, ViewCount() - Rows));
    const bool Moved = Top != FTopIndex;
    FTopIndex = Top;
    const bool Needed = ViewCount() - 1 >= Rows;
    if (Needed && FVScroll &&
        (FVScroll->Max() != ViewCount() || FVScroll->PageSize() != Rows || FVScroll->Position() != Top || Moved)) {
        Invalidate();
        SetBarInfo();
    }
    // The grip and the bar are placed again only when the bar appears or goes; the rows need a
    // repaint then too, as their width depends on it.
    if (Needed != FVScrollVisible) {
        FVScrollVisible = Needed;
        if (FVScroll)
            FVScroll->SetVisible(Needed);
        UpdateScrollBarPosition(ClientWidth(), ClientHeight());
        Invalidate();
    }
}

void TCustomZpComboItemsPanel::UpdateScrollBarPosition(int ClientSX, int ClientSY)
{
    const int PPI = Combo() ? Combo()->CurrentPPI() : 96;
    const int W = GetSystemMetricsForDpi(SM_CXVSCROLL, PPI);
    const int H = GetSystemMetricsForDpi(SM_CYHSCROLL, PPI);
    // In a right-to-left layout the bar and the grip move to the left edge. With a grip the bar
    // ends above it, so the two do not overlap.
    const bool Left = UseRightToLeftAlignment();
    const int X = Left ? 0 : ClientSX - W;
    if (FVScroll)
        FVScroll->SetBounds(X, 0, W, std::max(0, ClientSY - (FSGrip ? H : 0)));
    if (FSGrip) {
        FSGrip->SetBounds(X, ClientSY - H, W, H);
        FSGrip->SetLeftCorner(Left);
        FSGrip->BringToFront();
    }
}

void TCustomZpComboItemsPanel::WMVScroll(TMessage &Message)
{
    Message.Result = 0;
    if (!FVScroll || !FVScrollVisible)
        return;
    const int Rows = RealDropDownCount();
    const int Max = std::max(0, ViewCount() - Rows);
    int Pos = FVScroll->Position();
    switch (LOWORD(Message.WParam)) {
    case SB_LINEUP: Pos = std::max(0, Pos - 1); break;
    case SB_LINEDOWN: Pos = std::min(Max, Pos + 1); break;
    // Page steps may run past either end and are clamped below. With 30 rows, 10 fitting and the
    // top at 15, a page down gives 24 and then 20.
    case SB_PAGEUP: Pos -= Rows - 1; break;
    case SB_PAGEDOWN: Pos += Rows - 1; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: Pos = HIWORD(Message.WParam); break;
    case SB_TOP: Pos = 0; break;
    case SB_BOTTOM: Pos = Max; break;
    default: return;
    }
    Pos = std::clamp(Pos, 0, Max);
    // Both values are compared because a move made on the bar itself has already changed its
    // position, while FTopIndex still holds the old top row.
    if (Pos == FTopIndex && Pos == FVScroll->Position())
        return;
    FTopIndex = Pos;
    SetBarInfo();
    Invalidate();
}

void TCustomZpComboItemsPanel::WheelScroll(int WheelDelta)
{
    if (!FVScroll || !FVScrollVisible)
        return;
    const int Max = std::max(0, ViewCount() - RealDropDownCount());
    // A positive count moves towards the first row. The highlight stays on its item and may scroll
    // out of view.
    const int Pos = std::clamp(FVScroll->Position() - GetScrollCount(WheelDelta, 1), 0, Max);
    FTopIndex = Pos;
    SetBarInfo();
    Invalidate();
}

// ---- window

void TCustomZpComboItemsPanel::CreateWnd()
{
    // The inherited call comes first, as the children need this window. The bar and the grip are
    // created once and kept if the window is created again.
    TCustomZpComboPanel::CreateWnd();
    TCustomZpComboItemsControl *C = Combo();
    if (!C)
        return;
    if (!FVScroll) {
        FVScroll = new TZpScrollBarVertical(this);
        FVScroll->SetVisible(false);
        FVScroll->SetTabStop(false);
        // The bar's moves come to the panel as the scroll codes of its window bar.
        FVScroll->OnChange = [this](TObject *) {
            if (!FSettingBar)
                Perform(WM_VSCROLL, WPARAM(MAKELPARAM(SB_THUMBPOSITION, FVScroll->Position())), 0);
        };
        FVScroll->SetParent(this);
    }
    const TZpComboBoxOptions O = C->ComboBoxOptions();
    // The grip is left out only when both height and width are automatic, since the user can then
    // change neither.
    if (!FSGrip && !(O.Contains(cboDropDownPanelHeightAuto) && O.Contains(cboDropDownPanelWidthAuto))) {
        FSGrip = new TSizeGrip(this);
        FSGrip->SetParent(this);
        FSGrip->SetVisible(true);
    }
    UpdateScrollBarPosition(ClientWidth(), ClientHeight());
}

void TCustomZpComboItemsPanel::WndProc(TMessage &Message)
{
    // Scroll messages end here and do not reach the inherited handler; the bar's OnChange sends
    // them with Perform.
    if (Message.Msg == WM_VSCROLL) {
        WMVScroll(Message);
        return;
    }
    TCustomZpComboPanel::WndProc(Message);
    TCustomZpComboItemsControl *C = dynamic_cast<TCustomZpComboItemsControl *>(Parent());
    if (!C)
        return;
    switch (Message.Msg) {
    case WM_SIZING: {
        const TRect *R = reinterpret_cast<const TRect *>(Message.LParam);
        UpdateScrollBar();
        // The message carries the outer rectangle being dragged, so the border of 2 comes off to
        // get the client size.
        if (R)
            UpdateScrollBarPosition(R->Width() - 2, R->Height() - 2);
        break;
    }
    case WM_SIZE: {
        const int CW = LOWORD(Message.LParam), CH = HIWORD(Message.LParam);
        // Size changes made while the panel is opening or being shown are not the user's and must
        // not be stored. The 2 adds the border to the client size from the message.
        if (C->DroppedDown() && !C->DroppingDown() && !C->ShowingDropDownPanel()) {
            // The user resized the panel: that is the combo box's drop-down size now.
            C->SetDropDownDestHeight(CH + 2);
            C->SetDropDownHeight(CH + 2);
            C->SetDropDownWidth(CW + 2);
        }
        UpdateScrollBar();
        UpdateScrollBarPosition(CW, CH);
        break;
    }
    case WM_GETMINMAXINFO: {
        auto *Info = reinterpret_cast<TMinMaxInfo *>(Message.LParam);
        if (!Info)
            break;
        const int PPI = C->CurrentPPI();
        Info->ptMinTrackSize = TPoint(GetSystemMetricsForDpi(SM_CXVSCROLL, PPI) + 2,
                                      GetSystemMetricsForDpi(SM_CYHSCROLL, PPI) + 2);
        const TZpComboBoxOptions O = C->ComboBoxOptions();
        // An equal minimum and maximum pin the automatic dimension, while the other one stays free
        // to drag.
        if (O.Contains(cboDropDownPanelHeightAuto)) {
            Info->ptMinTrackSize.Y = C->DropDownHeight();
            Info->ptMaxTrackSize.Y = C->DropDownHeight();
        }
        if (O.Contains(cboDropDownPanelWidthAuto)) {
            Info->ptMinTrackSize.X = C->DropDownWidth();
            Info->ptMaxTrackSize.X = C->DropDownWidth();
        }
        Message.Result = 0;
        break;
    }
    default: break;
    }
}

// ---- painting

void TCustomZpComboItemsPanel::Paint()
{
    TCustomZpComboItemsControl *C = Combo();
    TCanvas *Cv = Canvas();
    if (!C) {
        return;
    }
    const TColor Back = C->GetControlColor();
    Cv->Brush()->SetStyle(bsSolid);
    Cv->Brush()->SetColor(Back);
    C->GetDPIInfo()->SetFontToCoreFont(Cv->Font());
    const int CW = ClientWidth();
    const int H = Height();
    const int RowW = CW - (FVScrollVisible && FVScroll ? FVScroll->Width() : 0);
    const int RowLeft = FVScrollVisible && FVScroll && UseRightToLeftAlignment() ? FVScroll->Width() : 0;
    // While the panel is lower than its final height the rows start above its top edge: at 60 of
    // 160 the first row begins at -100. At full height they start at 0, so the list seems to slide
    // in with its lower end first.
    const int First = H - C->DropDownDestHeight();
    const auto &View = C->FilteredItems();
    const int N = int(View.size());

    UpdateMaxTopIndex();
    if (FTopIndex > FMaxTopIndex)
        FTopIndex = FMaxTopIndex;
    int Top = FVScrollVisible ? std::max(0, FTopIndex) : 0;

    // Below the rows the background shows.
    Cv->FillRect(TRect(0, 0, CW, ClientHeight()));
    for (int v = Top, Y = First; Y < H - 2; ++v) {
        if (v < 0 || v >= N) {
            Cv->Brush()->SetColor(Back);
            Cv->FillRect(TRect(RowLeft, Y, RowLeft + RowW, Y + C->ItemHeight()));
            // Past the last row the step is at least 1, so the loop ends even with an item height
            // of 0.
            Y += std::max(1, C->ItemHeight());
            continue;
        }
        const TRect Row(RowLeft, Y, RowLeft + RowW, Y + RowHeight(v));
        Y = Row.Bottom;
        TOwnerDrawState State;
        const bool Highlighted = v == FAktFilteredIndex;
        // The highlight colours must be on the canvas before DrawItem, which takes the row's
        // defaults from there.
        if (Highlighted) {
            State.Include(odSelected);
            if (C->OnlyDropDownList())
                State.Include(odFocused);
            Cv->Brush()->SetColor(cZpComboHighlight);
            Cv->Font()->SetColor(clWhite);
        }
        Cv->SaveDC();
        Cv->IntersectClipRect(Row);
        // The flag directs DrawItem to this canvas. It is cleared on an exception too, or
        // GetXCanvas would go on returning the panel's canvas.
        C->SetUsePanelCanvas(true);
        try {
            C->DrawItem(View[size_t(v)], Row, State, false);
        } catch (...) {
            C->SetUsePanelCanvas(false);
            Cv->RestoreDC(-1);
            throw;
        }
        C->SetUsePanelCanvas(false);
        Cv->RestoreDC(-1);
        if (State.Contains(odFocused))
            Cv->DrawFocusRect(Row);
        if (Highlighted) {
            Cv->Brush()->SetColor(Back);
            Cv->Font()->SetColor(clBlack);
        }
    }
}

void TCustomZpComboItemsPanel::UpdateMaxTopIndex()
{
    // The greatest useful top row: the rows from the end that fill the fully open panel.
    TCustomZpComboItemsControl *C = Combo();
    const int Room = (C ? C->DropDownDestHeight() : Height()) - 2;
    int Pos = ViewCount() - 1, Used = 0;
    // Works with measured heights, unlike RealDropDownCount. For 30 rows of 16 and room for 160,
    // ten rows fit, Pos stops at 19 and the greatest top is 20. If every row fits, Pos ends at -1
    // and the result is 0.
    while (Pos >= 0 && Used + RowHeight(Pos) <= Room) {
        Used += RowHeight(Pos);
        --Pos;
    }
    FMaxTopIndex = std::max(0, Pos + 1);
}

// ---- mouse

int TCustomZpComboItemsPanel::RowAt(int Y)
{
    TCustomZpComboItemsControl *C = Combo();
    if (!C || Y < 0 || Y >= ClientHeight())
        return -1;
    // Rows are added up from the top edge, which agrees with Paint once the panel has its full
    // height. The empty area below the last row gives -1, and MouseMove then leaves the highlight
    // where it was.
    int V = FVScrollVisible ? TopIndex() : 0;
    for (int Top = 0; V < ViewCount(); ++V) {
        Top += RowHeight(V);
        if (Y < Top)
            return V;
    }
    return -1;
}

void TCustomZpComboItemsPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomZpComboPanel::MouseMove(Shift, X, Y);
    const int V = RowAt(Y);
    if (V >= 0 && X >= 0 && X < ClientWidth())
        SetAktFilteredIndex(V);
}

void TCustomZpComboItemsPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpComboPanel::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Combo())
        return;
    // Keeps the item current at the press, so the timer can return the highlight to it when the
    // pointer leaves the panel.
    FLastIndex = FAktIndex;
    FCountToTimeMove = 5;
    FTimer->SetEnabled(true);
}

void TCustomZpComboItemsPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpComboPanel::MouseUp(Button, Shift, X, Y);
    TCustomZpComboItemsControl *C = Combo();
    if (Button != mbLeft || !C)
        return;
    FTimer->SetEnabled(false);
    // A release is handed to the combo box as the Enter key, so choosing by mouse and by keyboard
    // share one path.
    WORD Key = VK_RETURN;
    C->KeyDown(Key, TShiftState());
}

void TCustomZpComboItemsPanel::AutoScrollTick()
{
    if (!Visible())
        FTimer->SetEnabled(false);
    TPoint P;
    GetCursorPos(P);
    const TPoint TL = ClientToScreen(TPoint(1, 1));
    const TPoint BR = ClientToScreen(TPoint(ClientWidth() - 2, ClientHeight() - 2));
    int Distance = 0;
    bool Down = false;
    if (P.Y >= BR.Y) {
        Distance = P.Y - BR.Y;
        Down = true;
    } else if (P.Y < TL.Y) {
        Distance = TL.Y - P.Y;
    }
    // The farther the pointer is outside, the sooner the list moves. At 2 pixels the counter goes
    // 5, 3, 1 and the third tick scrolls; at 8 each tick scrolls, by 8 - 5 + 1 = 4 rows. Inside
    // the panel the distance is 0 and the counter never runs out.
    if (FCountToTimeMove - Distance > 0) {
        FCountToTimeMove -= Distance;
    } else {
        FCountToTimeMove = 5;
        if (FVScroll && FVScrollVisible) {
            // The limit is refreshed first, as the downward step is held to it.
            UpdateMaxTopIndex();
            const int Step = std::max(0, Distance - 5) + 1;
            int Top = TopIndex();
            Top = Down ? std::min(FMaxTopIndex, Top + Step) : std::max(0, Top - Step);
            FTopIndex = Top;
            SetBarInfo();
            UpdateScrollBar();
        }
    }
    const bool Outside = P.X < TL.X || P.X > BR.X || P.Y < TL.Y || P.Y > BR.Y;
    // Leaving sideways counts as well, although only the vertical distance scrolls.
    if (Outside) {
        SetNoScrollUpdateAktIndex(FLastIndex);
        Invalidate();
    }
}
