/*
 * Adds a check box to the rows of a list box, with grayed, disabled and header rows. Each row's
 * values sit in a record in FWrapperList, which runs parallel to the rows and is filled only on
 * demand: a missing record means default values, so inserting and deleting rows must shift the
 * list too. Space and mouse clicks go through ToggleClickCheck, which changes the state and
 * reports it, while the bulk commands change many rows and report once. For drawing, CNDrawItem
 * narrows the row and DrawItem paints the check in the strip set free. When the window is
 * recreated, the records are kept in FSavedWrappers until the rows are back.
 */
#include "package/lists/ZpCheckListBox.h"

#include "package/controls/ZpZephroPopupCheck.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpMenu.h"
#include "platform/Exceptions.h"
#include "platform/ListBoxWindow.h"

namespace {

constexpr TColor InactiveText = TColor(0x6D6D6D);
constexpr TColor CheckFrame = TColor(0xA0A0A0);
constexpr TColor CheckFrameInactive = TColor(0xC8C8C8);
constexpr TColor CheckMark = TColor(0xD77800);
constexpr TColor CheckMarkInactive = TColor(0xA0A0A0);

QChar StateChar(TCheckBoxState S)
{
    return S == cbChecked ? QLatin1Char('1') : S == cbGrayed ? QLatin1Char('X') : QLatin1Char('0');
}

// Reads any character other than "0" and "1" as grayed, not only the "X" that StateChar writes.
TCheckBoxState CharState(QChar C)
{
    return C == QLatin1Char('0') ? cbUnchecked : C == QLatin1Char('1') ? cbChecked : cbGrayed;
}

} // namespace

TCustomZpCheckListBox::TCustomZpCheckListBox(TComponent *AOwner) : TCustomZpListBox(AOwner)
{
    FClassCanUseEnter = false;
    SetBounds(Left(), Top(), Width(), 169);
}

TCustomZpCheckListBox::~TCustomZpCheckListBox()
{
    Destroying();
    FWrapperList.clear();
}

// ---- rows and their records

TZpCheckListBoxDataWrapper *TCustomZpCheckListBox::ExtractWrapper(int Index)
{
    // The range check for the whole class: the per-row getters and setters come through here and
    // so throw EListError for a bad index, including -1 for "no current row".
    if (Index < 0 || Index >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    // The list may be shorter than the row count. With 5 rows and 2 entries, row 3 has no record
    // yet and the caller uses the defaults.
    if (Index >= int(FWrapperList.size()))
        return nullptr;
    return FWrapperList[size_t(Index)].get();
}

// Grows the list to the full row count and puts a new record at Index, replacing whatever was
// there. Index must already be checked, as GetWrapper does through ExtractWrapper.
TZpCheckListBoxDataWrapper *TCustomZpCheckListBox::CreateWrapper(int Index)
{
    if (int(FWrapperList.size()) < GetCount())
        FWrapperList.resize(size_t(GetCount()));
    auto W = std::make_shared<TZpCheckListBoxDataWrapper>();
    FWrapperList[size_t(Index)] = W;
    return W.get();
}

// For writing: creates the record if the row has none. Reading goes through ExtractWrapper
// instead, so that merely asking for a value allocates nothing.
TZpCheckListBoxDataWrapper *TCustomZpCheckListBox::GetWrapper(int Index)
{
    if (TZpCheckListBoxDataWrapper *W = ExtractWrapper(Index))
        return W;
    return CreateWrapper(Index);
}

void TCustomZpCheckListBox::RowInserted(int Index)
{
    if (Index < 0)
        return;
    // An empty entry moves the later records along with their rows: [a, b] with a row inserted at
    // 1 becomes [a, none, b]. Past the end of the list there is nothing to move.
    if (Index <= int(FWrapperList.size()))
        FWrapperList.insert(FWrapperList.begin() + Index, nullptr);
}

void TCustomZpCheckListBox::DeleteString(int Index)
{
    // The record goes before the row, because the test needs the old count. With 3 rows and index
    // 2, deleting the row first would leave a count of 2, the test would fail and the record would
    // stay behind.
    if (Index >= 0 && Index < int(FWrapperList.size()) && Index < GetCount())
        FWrapperList.erase(FWrapperList.begin() + Index);
    TCustomZpListBox::DeleteString(Index);
}

void TCustomZpCheckListBox::ResetContent()
{
    FWrapperList.clear();
    TCustomZpListBox::ResetContent();
}

std::intptr_t TCustomZpCheckListBox::GetItemData(int Index)
{
    const TZpCheckListBoxDataWrapper *W = ExtractWrapper(Index);
    return W ? W->FData : 0;
}

void TCustomZpCheckListBox::SetItemData(int Index, std::intptr_t AData)
{
    TZpCheckListBoxDataWrapper *W = ExtractWrapper(Index);
    // Storing 0 in a row without a record changes nothing, as GetItemData answers 0 there anyway.
    if (!W && AData == 0)
        return;
    GetWrapper(Index)->FData = AData;
}

// Hands out the row's record itself, shared and not copied; Extra stays empty for a row without
// one.
TZpListBoxRowData TCustomZpCheckListBox::InternalGetItemData(int Index)
{
    TZpListBoxRowData D;
    // Called only for its range check.
    ExtractWrapper(Index);
    if (Index < int(FWrapperList.size()))
        D.Extra = FWrapperList[size_t(Index)];
    return D;
}

void TCustomZpCheckListBox::InternalSetItemData(int Index, const TZpListBoxRowData &AData)
{
    ExtractWrapper(Index);
    if (int(FWrapperList.size()) < GetCount())
        FWrapperList.resize(size_t(GetCount()));
    // An empty Extra, or one of another type, casts to null and puts the row back to its defaults.
    FWrapperList[size_t(Index)] = std::dynamic_pointer_cast<TZpCheckListBoxDataWrapper>(AData.Extra);
}

// ---- per-row values

bool TCustomZpCheckListBox::GetChecked1(int Index)
{
    const TZpCheckListBoxDataWrapper *W = ExtractWrapper(Index);
    return W && W->Checked();
}

// Setters compare first, so an unchanged value neither creates a record nor repaints.
void TCustomZpCheckListBox::SetChecked1(int Index, bool Value)
{
    if (Value == GetChecked1(Index))
        return;
    GetWrapper(Index)->SetChecked(Value);
    InvalidateCheck(Index);
}

TCheckBoxState TCustomZpCheckListBox::State(int Index)
{
    const TZpCheckListBoxDataWrapper *W = ExtractWrapper(Index);
    return W ? W->FState : TZpCheckListBoxDataWrapper::DefaultState;
}

// Changes the state without raising OnClickCheck or DoChange; ToggleClickCheck and the bulk
// commands report on their own.
void TCustomZpCheckListBox::SetState(int Index, TCheckBoxState Value)
{
    if (State(Index) == Value)
        return;
    GetWrapper(Index)->FState = Value;
    InvalidateCheck(Index);
}

TCheckBoxState TCustomZpCheckListBox::StateEnter(int Index)
{
    const TZpCheckListBoxDataWrapper *W = ExtractWrapper(Index);
    return W ? W->FStateEnter : TZpCheckListBoxDataWrapper::DefaultState;
}

// The enter state is a second state per row, the one GetModified compares the current state with.
void TCustomZpCheckListBox::SetStateEnter(int Index, TCheckBoxState Value)
{
    if (StateEnter(Index) == Value)
        return;
    GetWrapper(Index)->FStateEnter = Value;
    InvalidateCheck(Index);
}

bool TCustomZpCheckListBox::ItemEnabled(int Index)
{
    const TZpCheckListBoxDataWrapper *W = ExtractWrapper(Index);
    // The record stores the opposite, FDisabled, and a row without a record counts as enabled.
    return !W || !W->FDisabled;
}

void TCustomZpCheckListBox::SetItemEnabled(int Index, bool Value)
{
    if (ItemEnabled(Index) == Value)
        return;
    GetWrapper(Index)->FDisabled = !Value;
    InvalidateCheck(Index);
    // InvalidateCheck skips header rows, but the enabled state also affects how the text is drawn,
    // so a repaint is requested in any case.
    Invalidate();
}

bool TCustomZpCheckListBox::Header(int Index)
{
    const TZpCheckListBoxDataWrapper *W = ExtractWrapper(Index);
    return W && W->FHeader;
}

void TCustomZpCheckListBox::SetHeader(int Index, bool Value)
{
    if (Header(Index) == Value)
        return;
    GetWrapper(Index)->FHeader = Value;
    // InvalidateCheck would not do here: it returns early for a header row, so a row just made a
    // header would not be repainted.
    Invalidate();
}

// ---- the value as a string of states

QString TCustomZpCheckListBox::GetTextValue()
{
    const int N = GetCount();
    QString S(N, QLatin1Char('0'));
    for (int i = 0; i < N; ++i)
        S[i] = StateChar(State(i));
    return S;
}

// One character per row, from the first row on. Characters beyond the last row are ignored and
// rows beyond the text are unchecked: "1X" on 4 rows gives checked, grayed, unchecked, unchecked.
void TCustomZpCheckListBox::SetTextValue(const QString &Value)
{
    const int N = GetCount();
    for (int i = std::min(int(Value.size()), N) - 1; i >= 0; --i)
        SetState(i, CharState(Value[i]));
    for (int i = int(Value.size()); i < N; ++i)
        SetState(i, cbUnchecked);
}

QString TCustomZpCheckListBox::GetTextEnter()
{
    const int N = GetCount();
    QString S(N, QLatin1Char('0'));
    for (int i = 0; i < N; ++i)
        S[i] = StateChar(StateEnter(i));
    return S;
}

// Follows the same rules as SetTextValue, but for the enter states.
void TCustomZpCheckListBox::SetTextEnter(const QString &Value)
{
    const int N = GetCount();
    for (int i = std::min(int(Value.size()), N) - 1; i >= 0; --i)
        SetStateEnter(i, CharState(Value[i]));
    for (int i = int(Value.size()); i < N; ++i)
        SetStateEnter(i, cbUnchecked);
}

// A grayed row counts as a value too, and a list without rows is empty.
bool TCustomZpCheckListBox::IsEmpty()
{
    for (int i = 0; i < GetCount(); ++i)
        if (State(i) != cbUnchecked)
            return false;
    return true;
}

void TCustomZpCheckListBox::SetEmpty(bool Value)
{
    // Only true has an effect; there is no way to make a list "not empty" without knowing which
    // rows to check.
    if (!Value)
        return;
    for (int i = GetCount() - 1; i >= 0; --i)
        SetState(i, cbUnchecked);
}

// Compares row by row, so a row toggled back to its enter state no longer counts as modified.
bool TCustomZpCheckListBox::GetModified()
{
    for (int i = 0; i < GetCount(); ++i)
        if (State(i) != StateEnter(i))
            return true;
    return false;
}

// Takes the current states back to the enter states; SetValueToEnter copies the other way. After
// either one the two sets agree.
void TCustomZpCheckListBox::SetEnterToValue()
{
    for (int i = GetCount() - 1; i >= 0; --i)
        SetState(i, StateEnter(i));
    TCustomZpListBox::SetEnterToValue();
}

void TCustomZpCheckListBox::SetValueToEnter()
{
    for (int i = GetCount() - 1; i >= 0; --i)
        SetStateEnter(i, State(i));
    TCustomZpListBox::SetValueToEnter();
}

// ---- toggling and the bulk operations

void TCustomZpCheckListBox::ClickCheck()
{
    // No events while the component is loading or being destroyed.
    if (LoadingOrDestroying())
        return;
    if (OnClickCheck)
        OnClickCheck(this);
    DoChange();
}

void TCustomZpCheckListBox::ToggleClickCheck(int Index)
{
    // Index is -1 when Space is pressed without a current row, so the range is tested before
    // ItemEnabled, which would throw.
    if (ReadOnly() || Index < 0 || Index >= GetCount() || !ItemEnabled(Index))
        return;
    // With FAllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it grayed is
    // left out, but a row already grayed still moves on to checked.
    switch (State(Index)) {
    case cbUnchecked: SetState(Index, FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(Index, cbUnchecked); break;
    case cbGrayed: SetState(Index, cbChecked); break;
    }
    ClickCheck();
}

bool TCustomZpCheckListBox::CanBulk()
{
    return Parent() && Enabled() && !ReadOnly();
}

// Reports a bulk command once after all rows, through OnClick and DoChange, and not once per row.
void TCustomZpCheckListBox::BulkDone()
{
    if (OnClick)
        OnClick(this);
    DoChange();
}

void TCustomZpCheckListBox::CheckAll(TObject *)
{
    if (!CanBulk())
        return;
    // Disabled rows keep their state, here and in the other bulk commands.
    for (int i = 0; i < GetCount(); ++i)
        if (ItemEnabled(i))
            SetChecked1(i, true);
    BulkDone();
}

void TCustomZpCheckListBox::CheckNone(TObject *)
{
    if (!CanBulk())
        return;
    for (int i = 0; i < GetCount(); ++i)
        if (ItemEnabled(i))
            SetChecked1(i, false);
    BulkDone();
}

void TCustomZpCheckListBox::CheckInvert(TObject *)
{
    if (!CanBulk())
        return;
    for (int i = 0; i < GetCount(); ++i)
        if (ItemEnabled(i))
            SetChecked1(i, !GetChecked1(i));
    BulkDone();
}

void TCustomZpCheckListBox::CheckOnlyOne(TObject *)
{
    if (!CanBulk())
        return;
    // Without a current row this is -1, which matches no row: every enabled row is unchecked.
    const int Current = GetItemIndex();
    for (int i = 0; i < GetCount(); ++i)
        if (ItemEnabled(i))
            SetChecked1(i, i == Current);
    BulkDone();
}

void TCustomZpCheckListBox::CheckAllWithoutOne(TObject *)
{
    if (!CanBulk())
        return;
    // Without a current row no row is left out and every enabled row is checked.
    const int Current = GetItemIndex();
    for (int i = 0; i < GetCount(); ++i)
        if (ItemEnabled(i))
            SetChecked1(i, i != Current);
    BulkDone();
}

void TCustomZpCheckListBox::KeyPress(QChar &Key)
{
    // The key is still passed on to the base class afterwards.
    if (Key == QLatin1Char(' '))
        ToggleClickCheck(GetItemIndex());
    TCustomZpListBox::KeyPress(Key);
}

void TCustomZpCheckListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpListBox::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    // Passing true asks for existing rows only, so a click below the last row gives a negative
    // index.
    const int Index = ItemAtPos(TPoint(X, Y), true);
    if (Index < 0 || !ItemEnabled(Index))
        return;
    const TRect R = ItemRect(Index);
    // Only a click in the check's strip toggles. With a width of 17 and a row from 0 to 200 that
    // is X below 17, or 184 to 199 when aligned right to left.
    const int Cell = GetCheckWidth();
    if (UseRightToLeftAlignment()) {
        const int D = X - (R.Right - Cell);
        if (D > 0 && D < Cell)
            ToggleClickCheck(Index);
    } else if (X - R.Left < Cell)
        ToggleClickCheck(Index);
}

// ---- popup

void TCustomZpCheckListBox::iCreatePopUp()
{
    bool AnyEnabled = false;
    for (int i = 0; i < GetCount() && !AnyEnabled; ++i)
        AnyEnabled = ItemEnabled(i);
    const bool Editable = Enabled() && !ReadOnly();
    // Commands for all rows need at least one enabled row in an editable list.
    const bool NonZeroCount = AnyEnabled && Editable && GetCount() > 0;
    const int Current = GetItemIndex();
    // The two commands about the current row need that row to exist and be enabled.
    const bool ActualExists = Editable && Current >= 0 && ItemEnabled(Current);
    // The shared menu may be made anew between two openings: it is taken here each time and
    // no reference to it is kept.
    CreateCheckPopUp(ActualExists, NonZeroCount, [this](TObject *S) { CheckOnlyOne(S); },
        [this](TObject *S) { CheckAllWithoutOne(S); }, [this](TObject *S) { CheckAll(S); },
        [this](TObject *S) { CheckNone(S); }, [this](TObject *S) { CheckInvert(S); });
}

void TCustomZpCheckListBox::WMContextMenu(TMessage &Message)
{
    if (CanFocus() && !Focused())
        SetFocus();
    TPoint P;
    GetCursorPos(P);
    // The check menu appears only when no PopupMenu is assigned and the cursor is inside the
    // client area; otherwise the base class handles the message.
    if (!PopupMenu() && ClientRect().Contains(ScreenToClient(P))) {
        iCreatePopUp();
        if (TZpPopupMenu *Menu = CheckPopUp())
            Menu->Popup(P.X, P.Y);
        Message.Result = 1;
        return;
    }
    TCustomZpListBox::WMContextMenu(Message);
}

// ---- window and drawing

void TCustomZpCheckListBox::CreateParams(TCreateParams &Params)
{
    TCustomZpListBox::CreateParams(Params);
    // The checks are painted in DrawItem, so the list has to be owner drawn. A variable-height
    // style that is already set is kept.
    if ((Params.Style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0)
        Params.Style |= LBS_OWNERDRAWFIXED;
}

void TCustomZpCheckListBox::CreateWnd()
{
    TCustomZpListBox::CreateWnd();
    // Needs the list window, so it runs after the base class has created it.
    ResetItemHeight();
}

void TCustomZpCheckListBox::DestroyWnd()
{
    // The records are cleared only after the base call. SaveRecreateItems must have copied them to
    // FSavedWrappers by then, or the check states would be lost.
    TCustomZpListBox::DestroyWnd();
    FWrapperList.clear();
}

void TCustomZpCheckListBox::SaveRecreateItems(TStrings *RecreateItems)
{
    // Each row's text goes with its record; the records stay ours meanwhile.
    RecreateItems->BeginUpdate();
    // Copies the shared pointers, not the records. This keeps the records alive when DestroyWnd
    // clears FWrapperList, and the plain pointers stored with the texts below stay valid.
    FSavedWrappers = FWrapperList;
    RecreateItems->Clear();
    RecreateItems->SetNameValueSeparator(Items()->NameValueSeparator());
    RecreateItems->SetQuoteChar(Items()->QuoteChar());
    RecreateItems->SetDelimiter(Items()->Delimiter());
    for (int i = 0; i < GetCount(); ++i)
        RecreateItems->AddObject(Items()->Strings(i), i < int(FWrapperList.size()) ? FWrapperList[size_t(i)].get() : nullptr);
    RecreateItems->EndUpdate();
}

void TCustomZpCheckListBox::LoadRecreateItems(TStrings *RecreateItems)
{
    RecreateItems->BeginUpdate();
    Items()->SetNameValueSeparator(RecreateItems->NameValueSeparator());
    Items()->SetQuoteChar(RecreateItems->QuoteChar());
    Items()->SetDelimiter(RecreateItems->Delimiter());
    for (int i = 0; i < RecreateItems->Count(); ++i) {
        // The row may land at another position than i, for instance in a sorted list, so its
        // record is stored at At.
        const int At = Items()->Add(RecreateItems->Strings(i));
        TObject *Kept = RecreateItems->Objects(i);
        if (!Kept || At < 0)
            continue;
        // The string list holds only a plain pointer. The matching shared pointer is looked up by
        // address, so that ownership is shared and not started a second time.
        for (const auto &W : FSavedWrappers)
            if (W.get() == Kept) {
                TZpListBoxRowData D;
                D.Extra = W;
                InternalSetItemData(At, D);
                break;
            }
    }
    FSavedWrappers.clear();
    RecreateItems->EndUpdate();
}

void TCustomZpCheckListBox::CMFontChanged(TMessage &Message)
{
    TCustomZpListBox::CMFontChanged(Message);
    ResetItemHeight();
}

// Makes a row of a standard list high enough for both text and check: a text height of 15 and a
// check width of 17 give 17. Other styles keep their own height.
void TCustomZpCheckListBox::ResetItemHeight()
{
    if (!HandleAllocated() || Style() != lbStandard || !ListWindow())
        return;
    TCanvas *C = Canvas();
    // The canvas must have the control's font before measuring, or the height would belong to
    // another font.
    C->Font()->Assign(Font());
    const int H = std::max(C->TextHeight(QStringLiteral("Wg")), GetCheckWidth());
    Perform(LB_SETITEMHEIGHT, 0, LPARAM(H));
}

int TCustomZpCheckListBox::CheckSize()
{
    // The base size is 13, and DrawCheck places the tick and the square in thirteenths of the
    // result.
    return GetDPIInfo()->GetDPIpix(13);
}

void TCustomZpCheckListBox::WndProc(TMessage &Message)
{
    TCustomZpListBox::WndProc(Message);
}

void TCustomZpCheckListBox::CNDrawItem(TMessage &Message)
{
    if (GetCount() == 0)
        return;
    auto *D = reinterpret_cast<TDrawItemStruct *>(Message.LParam);
    // The index is tested before Header, which would throw for a row that does not exist. Headers
    // have no check and keep the full width.
    if (D->itemID >= 0 && D->itemID < GetCount() && !Header(D->itemID)) {
        if (UseRightToLeftAlignment())
            D->rcItem.Right -= GetCheckWidth();
        else
            D->rcItem.Left += GetCheckWidth();
    }
    TCustomZpListBox::CNDrawItem(Message);
}

void TCustomZpCheckListBox::DrawItem(int Index, const TRect &Rect, TOwnerDrawState State)
{
    if (Index < 0 || Index >= GetCount())
        return;
    TCanvas *C = Canvas();
    const bool EnabledLook = Enabled() && !ReadOnly() && ItemEnabled(Index);
    if (Header(Index)) {
        C->Font()->SetColor(FHeaderColor);
        C->Brush()->SetColor(FHeaderBackgroundColor);
    } else {
        // CNDrawItem has already taken the strip off Rect, so the check belongs just outside it: a
        // row of 0 to 200 arrives as 17 to 200 and the check gets 0 to 17.
        TRect R = Rect;
        if (UseRightToLeftAlignment()) {
            R.Left = Rect.Right;
            R.Right = Rect.Right + GetCheckWidth();
        } else {
            R.Right = Rect.Left;
            R.Left = Rect.Left - GetCheckWidth();
        }
        // The qualified name is needed because the parameter State hides the method.
        DrawCheck(R, TCustomZpCheckListBox::State(Index), EnabledLook);
        if (!EnabledLook)
            C->Font()->SetColor(InactiveText);
    }
    // A standard list never calls the user's drawing.
    TDrawItemEvent Saved;
    if (Style() == lbStandard)
        Saved.swap(OnDrawItem);
    // The handler taken out above is put back even if drawing throws; otherwise the user's
    // OnDrawItem would be lost.
    TryFinally([&] { TCustomZpListBox::DrawItem(Index, Rect, State); },
        [&] {
            if (Style() == lbStandard)
                OnDrawItem.swap(Saved);
        });
}

void TCustomZpCheckListBox::DrawCheck(const TRect &R, TCheckBoxState AState, bool AEnabled)
{
    TCanvas *C = Canvas();
    const int Size = CheckSize();
    TRect Box;
    Box.Left = R.Left + (R.Width() - Size) / 2;
    Box.Top = R.Top + (R.Height() - Size) / 2;
    Box.Right = Box.Left + Size;
    Box.Bottom = Box.Top + Size;
    const TColor OldBrush = C->Brush()->Color();
    const TColor OldPen = C->Pen()->Color();
    const int OldPenWidth = C->Pen()->Width();
    // Fills the strip with the brush as the caller left it, so the row's background continues
    // behind the check. This has to come before the brush colour changes.
    C->FillRect(R);
    // The check is ours, flat: a white box with a thin frame, a tick or a filled square.
    C->Brush()->SetColor(AEnabled ? clWhite : TColor(0xF0F0F0));
    C->FillRect(Box);
    C->Brush()->SetColor(FFlat ? (AEnabled ? CheckFrame : CheckFrameInactive) : TColor(0x808080));
    C->FrameRect(Box);
    const TColor Mark = AEnabled ? CheckMark : CheckMarkInactive;
    if (AState == cbChecked) {
        // Integer division gives 1 for a size of 13, so the minimum of 2 applies; a size of 26
        // gives 3.
        const int W = std::max(2, Size / 7);
        C->Pen()->SetColor(Mark);
        C->Pen()->SetWidth(W);
        const int L = Box.Left, T = Box.Top;
        // At size 13 the tick runs from (3,7) over (5,9) to (10,4) inside the box; at 26 the
        // offsets double.
        C->Polyline({TPoint(L + Size * 3 / 13, T + Size * 7 / 13), TPoint(L + Size * 5 / 13, T + Size * 9 / 13),
            TPoint(L + Size * 10 / 13, T + Size * 4 / 13)});
    } else if (AState == cbGrayed) {
        // At size 13 the margin is 3, which leaves a square of 7 by 7.
        const int In = std::max(3, Size * 3 / 13);
        C->Brush()->SetColor(Mark);
        C->FillRect(TRect(Box.Left + In, Box.Top + In, Box.Right - In, Box.Bottom - In));
    }
    // The canvas is shared with the text drawing that follows in DrawItem, so pen and brush get
    // their old values back.
    C->Pen()->SetWidth(OldPenWidth);
    C->Pen()->SetColor(OldPen);
    C->Brush()->SetColor(OldBrush);
}

void TCustomZpCheckListBox::InvalidateCheck(int Index)
{
    // Header rows show no check, so a changed state there needs no repaint.
    if (!HandleAllocated() || Header(Index))
        return;
    Invalidate();
}

void TCustomZpCheckListBox::SetFlat(bool Value)
{
    if (FFlat == Value)
        return;
    FFlat = Value;
    Invalidate();
}

void TCustomZpCheckListBox::SetHeaderColor(TColor Value)
{
    if (FHeaderColor == Value)
        return;
    FHeaderColor = Value;
    Invalidate();
}

void TCustomZpCheckListBox::SetHeaderBackgroundColor(TColor Value)
{
    if (FHeaderBackgroundColor == Value)
        return;
    FHeaderBackgroundColor = Value;
    Invalidate();
}
