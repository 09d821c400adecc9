/*
 * Implements a combo box and the popup list it drops down. The combo owns the strings and the
 * stored index. Before each drop-down it lends its string list to the popup, hooks the popup's
 * events and works out its size, so the popup keeps no copy of the rows. Painting runs from the
 * list's draw message back into the combo, which reads the canvas the list publishes for that one
 * row. Mouse and key input flow the other way: they change the stored index and the edit's text,
 * then raise the selection event. The list tracks two positions, the native selection and the
 * highlighted row, and hovering moves only the second.
 */
#include "package/editors/CCombo_ComboBox.h"

#include "package/controls/ZpCombo.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/ListBoxWindow.h"
#include "platform/VirtualKeys.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdint>

namespace {

// TColor keeps blue in the high byte, so 0x800000 is navy and not dark red.
constexpr TColor cHighlightBack = TColor(0x800000);
constexpr TColor cHighlightText = TColor(0xFFFFFF);
// LBS_NODATA makes the list box hold a row count and no strings, which is why it goes with owner
// drawing and LB_SETCOUNT.
constexpr DWORD cListStyle = LBS_NOTIFY | LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT;

bool Alone(TShiftState Shift)
{
    return !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
}

// The image index an item's object carries (object = 1 + index), -1 for none.
int ItemImage(TObject *Object)
{
    // The pointer is only a carrier for a number and is never dereferenced: 1 gives image 0, 5
    // gives image 4, nullptr gives -1.
    const auto V = reinterpret_cast<std::intptr_t>(Object);
    return V > 0 ? int(V - 1) : -1;
}

} // namespace

// ---- TCoolListBox

TCoolListBox::TCoolListBox(TComponent *AOwner) : TZpWinControl(AOwner), FItems(std::make_unique<TStringList>())
{
    ControlStyle_Add_NoDesignVisible(this);
    SetTabStop(false);
    SetVisible(false);
    SetParentColor(false);
    SetColor(clWhite);
    SetColorOfFrame(TColor(0x800000));
    SetCoreFont();
    FItems->OnChange = [this](TObject *) { CountChanged(); };
}

TCoolListBox::~TCoolListBox()
{
    // The handler captures this, so it is detached before the members it reaches are torn down.
    FItems->OnChange = nullptr;
    FWindow.reset();
}

void TCoolListBox::SetCoreFont()
{
    GetDPIInfo()->SetFontToCoreFont(Font());
}

void TCoolListBox::CreateParams(TCreateParams &Params)
{
    TZpWinControl::CreateParams(Params);
    // A popup of its own with a frame (painted navy) and a vertical bar.
    Params.Style = WS_POPUP | WS_BORDER | WS_VSCROLL | cListStyle;
    // Both style words are assigned, not or-ed, so whatever the inherited call put there is
    // dropped.
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

void TCoolListBox::CreateWnd()
{
    TZpWinControl::CreateWnd();
    // The rows are the item list's: the window keeps their count only.
    FWindow = std::make_unique<TListBoxWindow>(this, cListStyle);
    FWindow->SetSelectionColors(cHighlightBack, cHighlightText);
    // Height, count and selection may have been set while there was no window and Send discarded
    // them, so they are replayed from the fields here. The count goes before the selection because
    // an index means something only within the count.
    Send(LB_SETITEMHEIGHT, 0, LPARAM(FItemHeight));
    Send(LB_SETCOUNT, WPARAM(Count()));
    if (FSelectedItemIndex >= 0)
        Send(LB_SETCURSEL, WPARAM(FSelectedItemIndex));
}

void TCoolListBox::DestroyWnd()
{
    // The list window works on this control's handle, so it goes before the handle does. From here
    // Send answers LB_ERR and ItemIndex() falls back to the stored row.
    FWindow.reset();
    TZpWinControl::DestroyWnd();
}

// Hands the message straight to the list window, bypassing WndProc. Without a window the message
// is lost and the result is LB_ERR, so setters also keep their value in a field where it must
// survive.
LRESULT TCoolListBox::Send(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (!FWindow)
        return LB_ERR;
    TMessage M{Msg, WParam, LParam, 0};
    FWindow->Handle(M);
    return M.Result;
}

void TCoolListBox::SetStyle(TListBoxStyle Value)
{
    FStyle = Value;
    Invalidate();
}

void TCoolListBox::SetItemHeight(int Value)
{
    if (Value <= 0 || Value == FItemHeight)
        return;
    FItemHeight = Value;
    Send(LB_SETITEMHEIGHT, 0, LPARAM(Value));
    Invalidate();
}

void TCoolListBox::SetItems(TStrings *Value)
{
    // Dropping the borrowed list first makes Items() mean the own list again, so the count taken
    // below is that of the copy.
    FSource = nullptr;
    FItems->Assign(Value);
    CountChanged();
}

void TCoolListBox::ShowItemsOf(TStrings *Source)
{
    // The pointer is borrowed: Source must stay alive until another list or nullptr is set. No
    // change handler is hooked to it, so a change in its length is noticed only at the next paint.
    FSource = Source;
    CountChanged();
}

void TCoolListBox::CountChanged()
{
    // With an unchanged count a repaint is enough, since the window holds no row text that could
    // go stale.
    if (FWindow && FWindow->Count() != Count())
        Send(LB_SETCOUNT, WPARAM(Count()));
    Invalidate();
}

int TCoolListBox::Count() const
{
    return Items()->Count();
}

int TCoolListBox::ItemIndex()
{
    return FWindow ? int(Send(LB_GETCURSEL)) : FSelectedItemIndex;
}

void TCoolListBox::SetItemIndex(int Value)
{
    // Sets the highlighted row and the native selection together; -1 clears both. Without a window
    // only the field is set, and CreateWnd sends it on later.
    SetSelectedItemIndex(Value);
    Send(LB_SETCURSEL, WPARAM(Value));
}

void TCoolListBox::SetSelectedItemIndex(int Value)
{
    if (FSelectedItemIndex == Value)
        return;
    FSelectedItemIndex = Value;
    Invalidate();
}

int TCoolListBox::TopIndex()
{
    return FWindow ? int(Send(LB_GETTOPINDEX)) : 0;
}

void TCoolListBox::SetTopIndex(int Value)
{
    if (TopIndex() != Value)
        Send(LB_SETTOPINDEX, WPARAM(std::max(0, Value)));
    Invalidate();
}

int TCoolListBox::ItemAtPos(TPoint Pos)
{
    if (!FWindow || !ClientRect().Contains(Pos))
        return -1;
    return FWindow->ItemAt(Pos.X, Pos.Y);
}

TRect TCoolListBox::ItemRect(int Index)
{
    return FWindow ? FWindow->ItemRect(Index) : TRect();
}

// Publishes the row's canvas through Canvas() for the time of the drawing, because OnDrawItem does
// not receive one. The former value is put back on the exception path too, so Canvas() never keeps
// a canvas whose drawing has ended.
void TCoolListBox::DrawRow(TMessage &Message)
{
    auto *D = reinterpret_cast<TDrawItemStruct *>(Message.LParam);
    const TOwnerDrawState State = OwnerDrawStateOf(D->itemState);
    TCanvas *C = D->hDC;
    TCanvas *Saved = FDrawCanvas;
    FDrawCanvas = C;
    try {
        C->Font()->Assign(Font());
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Color());
        // A row outside the list, as when the list is empty or has shrunk, gets the background
        // only and never reaches the handler.
        if (D->itemID < 0 || D->itemID >= Count()) {
            C->FillRect(D->rcItem);
        } else if (OnDrawItem) {
            OnDrawItem(this, D->itemID, D->rcItem, State);
        } else {
            C->FillRect(D->rcItem);
            TRect R = D->rcItem;
            R.Left += 2;
            C->Brush()->SetStyle(bsClear);
            DrawText(C, Items()->Strings(D->itemID), -1, R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    } catch (...) {
        FDrawCanvas = Saved;
        throw;
    }
    FDrawCanvas = Saved;
    Message.Result = 1;
}

void TCoolListBox::WndProc(TMessage &Message)
{
    // The shared drop-down handling sees every message first and gets the inherited procedure as a
    // callback; true means nothing is left to do here.
    if (ZpDropDownWindowMessage(this, FPrevActiveWindow, Message, [this](TMessage &M) { TZpWinControl::WndProc(M); }))
        return;
    switch (Message.Msg) {
    case CN_DRAWITEM: DrawRow(Message); return;
    case CN_MEASUREITEM: {
        auto *M = reinterpret_cast<TMeasureItemStruct *>(Message.LParam);
        // The fixed row height is the starting value that a handler may change; the result is kept
        // at 1 or more.
        int H = FItemHeight;
        if (OnMeasureItem)
            OnMeasureItem(this, M->itemID, H);
        M->itemHeight = UINT(std::max(1, H));
        Message.Result = 1;
        return;
    }
    case CN_COMMAND: return;
    case CM_CANCELMODE:
        if (OnCancelMode)
            OnCancelMode(this, reinterpret_cast<TControl *>(Message.LParam));
        return;
    default: break;
    }
    // The list window takes its own messages before the base class does; what it declines goes on
    // to the inherited procedure.
    if (FWindow && FWindow->Handle(Message)) {
        if (Message.Msg == WM_VSCROLL)
            Invalidate();
        return;
    }
    TZpWinControl::WndProc(Message);
}

void TCoolListBox::PaintWindow(HDC DC)
{
    if (!FWindow)
        return;
    // Rows of a shown list may have come or gone since.
    if (FWindow->Count() != Count())
        Send(LB_SETCOUNT, WPARAM(Count()));
    FWindow->Paint(DC, Color(), Enabled());
}

void TCoolListBox::WMSize(TMessage &Message)
{
    TZpWinControl::WMSize(Message);
    if (FWindow)
        FWindow->Resized();
}

void TCoolListBox::CMMouseEnter(TMessage &Message)
{
    TZpWinControl::CMMouseEnter(Message);
    CallApplicationCancelHint();
}

void TCoolListBox::CMMouseLeave(TMessage &Message)
{
    TZpWinControl::CMMouseLeave(Message);
    CallApplicationCancelHint();
}

void TCoolListBox::KeyUp(WORD &Key, TShiftState Shift)
{
    TZpWinControl::KeyUp(Key, Shift);
}

// ---- TCoolComboBox

TCoolComboBox::TCoolComboBox(TComponent *AOwner) : TCustomCoolCombo(AOwner), FItems(std::make_unique<TStringList>())
{
    SetEditableX(true);
    SetDropDownPanelAutoWidth(false);
    SetPanelClass(TPanelClass::Of<TCoolListBox>());
    SetDropDownHeight(150);
}

TCoolComboBox::~TCoolComboBox()
{
    // The list draws through this combo: it goes first.
    FreeDropDownPanel();
}

TCoolListBox *TCoolComboBox::ListBox() const
{
    // A list can exist without being dropped down, so callers that need an open one test
    // DroppedDown() as well.
    return dynamic_cast<TCoolListBox *>(DropDownPanel());
}

int TCoolComboBox::ItemIndex() const
{
    // The stored index is not adjusted when items go: a stored 5 reads as -1 with three items and
    // as 5 again once there are six.
    return FItemIndex >= 0 && FItemIndex < FItems->Count() ? FItemIndex : -1;
}

// Writes the item's raw text and does not raise OnSelect, unlike InternalSetText. An index beyond
// the last item is stored without touching the edit and becomes valid once enough items exist.
void TCoolComboBox::SetItemIndex(int Value)
{
    // A negative index is "none": the text stays as it is.
    Value = std::max(-1, Value);
    if (Value == FItemIndex)
        return;
    FItemIndex = Value;
    if (Value < 0) {
        if (DroppedDown() && ListBox())
            ListBox()->SetItemIndex(-1);
        return;
    }
    if (Value < FItems->Count()) {
        EditX()->SetText(FItems->Strings(Value));
        if (DroppedDown() && ListBox())
            ListBox()->SetItemIndex(Value);
    }
}

QString TCoolComboBox::ItemsFilter(int idx)
{
    if (idx < 0 || idx >= FItems->Count())
        return QString();
    // The handler edits a local copy, so the stored item keeps its text.
    QString S = FItems->Strings(idx);
    if (OnItemsFilter)
        OnItemsFilter(this, idx, S);
    return S;
}

void TCoolComboBox::DoSelect()
{
    Invalidate();
    if (OnSelect)
        OnSelect(this);
}

void TCoolComboBox::DoOnDDPDraw(TWinControl *Control, int Index, const TRect &Rect, TOwnerDrawState State)
{
    if (OnDrawItem)
        OnDrawItem(Control, Index, Rect, State);
}

void TCoolComboBox::DoMeasureList(TCoolListBox *Control, int &Width)
{
    if (OnMeasureListBoxWidth) {
        std::int32_t W = Width;
        OnMeasureListBoxWidth(Control, W);
        Width = W;
    }
}

int TCoolComboBox::ListBoxItemIndex() const
{
    TCoolListBox *L = ListBox();
    return DroppedDown() && L ? L->SelectedItemIndex() : -1;
}

// Used for keyboard steps: it raises OnSelect even when the index is the same as before.
void TCoolComboBox::InternalSetText(int Index)
{
    FItemIndex = Index;
    if (ItemIndex() >= 0)
        EditX()->SetText(ItemsFilter(ItemIndex()));
    if (DroppedDown() && ListBox())
        ListBox()->SetItemIndex(ItemIndex());
    DoSelect();
}

void TCoolComboBox::ButtonClick()
{
    // The flag blocks only the button; Alt+Down in EditKeyDown still opens the list.
    if (FShowPanelOnButtonClick)
        TCustomCoolCombo::ButtonClick();
}

// Prepares the list anew for each drop-down, so changes to items, font, handlers or limits take
// effect the next time it opens. An empty combo refuses to open through CanShow.
void TCoolComboBox::InternalShowDropDownPanel(TWinControl *Panel, bool &CanShow)
{
    auto *L = dynamic_cast<TCoolListBox *>(Panel);
    if (!L)
        return;
    const int N = FItems->Count();
    if (N == 0) {
        CanShow = false;
        return;
    }
    L->OnMouseMove = [this](TObject *, TShiftState, int X, int Y) { ListMouseMove(X, Y); };
    L->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int X, int Y) { ListMouseDown(X, Y); };
    L->OnKeyUp = [this](TObject *, WORD &, TShiftState) { HideDropDownPanel(true); };
    L->OnCancelMode = [this](TObject *, TControl *CMSender) { CancelMode(CMSender); };
    L->SetStyle(lbOwnerDrawFixed);
    L->SetCoreFont();
    const QFontMetrics &Metrics = L->Font()->Metrics();
    // With ascent 12 and descent 3 a row is 15 pixels high; a minimum of 20 raises it to 20.
    const int RowHeight = std::max({1, Metrics.ascent() + Metrics.descent(), FMinListRowHeight});
    L->SetItemHeight(RowHeight);
    // The list shows the combo's items as they stand (10,000 of them are not copied at every
    // drop-down).
    L->ShowItemsOf(FItems.get());
    // Must follow ShowItemsOf, so that the index is applied to a list that already has these rows.
    L->SetItemIndex(ItemIndex());
    L->SetShowHint(false);
    L->OnDrawItem = [this](TWinControl *C, int Index, const TRect &R, TOwnerDrawState S) {
        ListBoxDrawItem(C, Index, R, S);
    };
    L->OnMeasureItem = OnMeasureItem;
    L->SetTag(Tag());

    // One row more than the items while they are fewer than the rows shown.
    const int Rows = std::min(N + 1, FDropDownCount);
    // The 2 covers the one-pixel frame above and below. With 15-pixel rows and a limit of 8, three
    // items give 4 * 15 + 2 = 62 and twenty give 8 * 15 + 2 = 122.
    SetDropDownHeight(Rows * RowHeight + 2);

    int W = Width();
    // Measures the filtered text of each item, so OnItemsFilter runs once per item at every
    // opening. Unscaled, a widest text of 100 in an 80-pixel combo gives 125, or 141 once the item
    // count reaches the row limit.
    if (FAutoListBoxWidth) {
        if (FMinListBoxWidth >= 0)
            W = FMinListBoxWidth;
        for (int I = 0; I < N; ++I)
            W = std::max(W, int(Metrics.horizontalAdvance(ItemsFilter(I))));
        W += GetDPIpix(25);
        // Room for the scroll bar.
        if (N >= FDropDownCount)
            W += GetDPIpix(16);
    }
    DoMeasureList(L, W);
    // Applied after the handler, so OnMeasureListBoxWidth cannot go below the minimum.
    if (FMinListBoxWidth >= 0)
        W = std::max(W, FMinListBoxWidth);
    SetDropDownWidth(W);
}

void TCoolComboBox::ListBoxDrawItem(TWinControl *Control, int Index, const TRect &Rect, TOwnerDrawState State)
{
    auto *L = dynamic_cast<TCoolListBox *>(Control);
    // The canvas exists only while DrawRow is running; a call at another time draws nothing.
    TCanvas *C = L ? L->Canvas() : nullptr;
    if (!C)
        return;
    // The highlight follows the row under the mouse, not the native selection that State reports.
    const bool Highlighted = Index == L->SelectedItemIndex();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Highlighted ? cHighlightBack : L->Color());
    C->Font()->SetColor(Highlighted ? cHighlightText : L->Font()->Color());
    // Owner drawing skips the fill, image and text, but the brush and font colours are already
    // set. OnDrawItem fires in both modes, and in the default one it paints over the finished row.
    if (!FOwnerDraw) {
        C->FillRect(Rect);
        TRect R = Rect;
        const int Image = Index >= 0 && Index < FItems->Count() ? ItemImage(FItems->Objects(Index)) : -1;
        if (Image >= 0)
            if (TZpImageList *List = GetCoreZpImageList(ilt16)) {
                // Centred vertically: a 16-pixel image in a 20-pixel row sits 2 pixels down. The
                // text then starts at 16 + 2 + 2 = 20 instead of 2.
                List->DrawBetter(C, R.Left, R.Top + (R.Height() - List->Height()) / 2, Image, true, false, false);
                R.Left += List->Width() + 2;
            }
        R.Left += 2;
        if (Index >= 0 && Index < FItems->Count()) {
            C->Brush()->SetStyle(bsClear);
            DrawText(C, FItems->Strings(Index), -1, R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    DoOnDDPDraw(Control, Index, Rect, State);
}

void TCoolComboBox::ListMouseMove(int X, int Y)
{
    if (TCoolListBox *L = ListBox()) {
        const int I = L->ItemAtPos(TPoint(X, Y));
        // Off the rows the last highlight stays. The combo's own index does not change until a
        // click.
        if (I >= 0)
            L->SetSelectedItemIndex(I);
    }
}

void TCoolComboBox::ListMouseDown(int X, int Y)
{
    TCoolListBox *L = ListBox();
    const int I = L ? L->ItemAtPos(TPoint(X, Y)) : -1;
    if (I < 0 || I >= FItems->Count())
        return;
    // The edit shows the item's filtered text; the index is stored without rewriting it.
    EditX()->SetText(ItemsFilter(I));
    FItemIndex = I;
    // The list is closed before OnSelect fires, so a handler finds the combo in its final state.
    HideDropDownPanel(true);
    DoSelect();
}

void TCoolComboBox::EditKeyDown(TObject *Sender, WORD &Key, TShiftState Shift)
{
    TCustomCoolCombo::EditKeyDown(Sender, Key, Shift);
    const int N = FItems->Count();
    // A key of 0 was already consumed by the inherited handler.
    if (N > 0 && Key != 0) {
        const int Cur = ItemIndex();
        // Exactly Ctrl: Home and End alone, or with Shift added, are left to the edit.
        const bool Ctrl = Shift == TShiftState{ssCtrl};
        int Next = -1;
        // Steps wrap around. With five items, Up from 0 or from no selection goes to 4, and Down
        // from 4 or from no selection goes to 0.
        if (Key == VK_UP && Alone(Shift))
            Next = Cur - 1 < 0 ? N - 1 : Cur - 1;
        else if (Key == VK_DOWN && Alone(Shift))
            Next = Cur + 1 >= N ? 0 : Cur + 1;
        else if (Key == VK_DOWN && Shift == TShiftState{ssAlt}) {
            ShowDropDownPanel();
            Key = 0;
        } else if (Key == VK_HOME && Ctrl)
            Next = 0;
        else if (Key == VK_END && Ctrl)
            Next = N - 1;
        else if (Key == VK_PRIOR && Ctrl)
            Next = Cur - FDropDownCount < 0 ? N - 1 : Cur - FDropDownCount;
        else if (Key == VK_NEXT && Ctrl)
            Next = Cur + FDropDownCount >= N ? 0 : Cur + FDropDownCount;
        if (Next >= 0) {
            InternalSetText(Next);
            // Clearing the key keeps the edit from also moving its caret.
            Key = 0;
        }
    }
    // Escape is swallowed, so it closes only the list; Enter closes the list and is passed on.
    if (DroppedDown() && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        const bool Esc = Key == VK_ESCAPE;
        HideDropDownPanel(true);
        if (Esc)
            Key = 0;
    }
}

// Completion runs on key up because by then the edit's text holds the typed character.
void TCoolComboBox::EditKeyUp(TObject *Sender, WORD &Key, TShiftState Shift)
{
    TCustomCoolCombo::EditKeyUp(Sender, Key, Shift);
    TCoolEdit *E = EditX();
    if (!E || FItems->Count() == 0 || Key == 0)
        return;
    if ((Key == VK_UP || Key == VK_DOWN) && Alone(Shift))
        E->SelectAll();
    bool NoCompletion = false;
    if (Key == VK_DELETE) {
        if (E->SelLength() > 0)
            E->SetSelText(QString());
        NoCompletion = true;
    }
    if (Key == VK_BACK && DroppedDown())
        HideDropDownPanel(true);
    // These keys type no new text, so they end here; completing after Backspace or Delete would
    // put back what was just erased.
    switch (Key) {
    case VK_BACK:
    case VK_RETURN:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_DELETE:
    case VK_F5: return;
    default: break;
    }
    QString S = E->Text();
    if (S.isEmpty() || !FAutoComplete || NoCompletion)
        return;
    if (!E->Mask().isEmpty()) {
        // An underscore marks an unfilled mask position, so only the part before the first one
        // counts: "12_4" is matched as "12".
        const qsizetype Blank = S.indexOf(u'_');
        if (Blank >= 0)
            S.truncate(Blank);
    }
    // Nothing typed before the caret (a key that selected the whole text, as Esc does):
    // nothing to complete.
    const int J = E->SelStart();
    if (J <= 0)
        return;
    // If the mask cut left fewer than J characters, left(J) yields all of them.
    const QStringView Typed = QStringView(S).left(J);
    const int N = FItems->Count();
    for (int I = 0; I < N; ++I) {
        // Without a filter the items are read in place: a long list is scanned at every key.
        const QString Filtered = OnItemsFilter ? ItemsFilter(I) : QString();
        const QString &T = OnItemsFilter ? Filtered : FItems->StringAt(I);
        // The first match in list order wins, and case matters. An item equal to the text is
        // passed over, so "Ber" can still be completed to "Berlin" when both are in the list.
        if (T.startsWith(Typed) && T != S) {
            // T may refer to a string inside the list; the copy keeps the text and its length
            // steady while the edit is being changed.
            const QString Completed = T;
            E->SetText(Completed);
            // The added tail is left selected so that the next typed character replaces it: "Be"
            // completed to "Berlin" selects 4 characters from position 2. The stored item index is
            // not changed.
            E->SetSelStart(J);
            E->SetSelLength(int(Completed.size()) - J);
            return;
        }
    }
}

bool TCoolComboBox::DoMouseWheel(TShiftState, int WheelDelta, TPoint)
{
    // One line a notch; before the first drop-down there is no list to scroll.
    if (TCoolListBox *L = ListBox()) {
        // A notch is 120 units and the division drops the rest: 240 moves the top row from 5 to 3,
        // while 60 does nothing.
        const int Notches = WheelDelta / 120;
        if (Notches != 0)
            L->SetTopIndex(std::max(0, L->TopIndex() - Notches));
    }
    // The wheel counts as handled even when there is no list to scroll.
    return true;
}

void TCoolComboBox::ChangeScale(int M, int D)
{
    // D is the divisor, so 0 is skipped. Going from 96 to 144 turns a height of 150 into 225.
    if (M != D && D != 0) {
        SetDropDownHeight(MulDiv(DropDownHeight(), M, D));
        SetDropDownWidth(MulDiv(DropDownWidth(), M, D));
        SetDropDownIndent(MulDiv(DropDownIndent(), M, D));
        Invalidate();
    }
    TCustomCoolCombo::ChangeScale(M, D);
}
