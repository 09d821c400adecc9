/*
 * Provides press-and-hold buttons, the stacked pair made from two of them, and an integer edit
 * that hosts the pair. A press runs from a button's OnPress through TSpinButtonEx::BtnClick to
 * OnUpClick or OnDownClick, which the edit binds to UpClick and DownClick; its own arrow keys join
 * there, and both directions end in Step. The edit stores no number: its text is the value, parsed
 * by AsInteger on each read and brought into the limits by CheckValue. Focus goes to the control
 * set with SetFocusControl, or to the pair itself when there is none.
 */
#include "package/controls/ZpSpinEdit.h"

#include "platform/Application.h"
#include "platform/SysUtils.h"

#include <cmath>
#include <limits>

namespace {

constexpr unsigned cFirstRepeatMs = 400;
constexpr unsigned cRepeatMs = 100;

// Keeps V in the int range, so narrowing to int afterwards loses nothing: 2147483647 + 1 gives
// 2147483647, not a negative number.
std::int64_t Saturated32(std::int64_t V)
{
    return std::clamp<std::int64_t>(V, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

} // namespace

// ---- TTimerZpImBtn

TTimerZpImBtn::TTimerZpImBtn(TComponent *AOwner) : TZpImBtn(AOwner)
{
    SetOptions({aiboWordWrap});
    SetTabStopAutoChange(false);
    SetWTabStop(false);
    SetTabStop(false);
    SetHideFocusRect(true);
}

TTimerZpImBtn::~TTimerZpImBtn() = default;

// Replaces the whole set. To change one flag, start from TimeBtnState(), or tbAllowTimer is lost
// and holding no longer repeats.
void TTimerZpImBtn::SetTimeBtnState(TTimeBtnStateEx Value)
{
    FTimeBtnState = Value;
    SetHideFocusRect(!Value.Contains(tbFocusRect));
}

bool TTimerZpImBtn::CanFocus() const
{
    return TZpImBtn::CanFocus() && !FTimeBtnState.Contains(tbCannotHaveFocus);
}

void TTimerZpImBtn::DoEnabledChanged()
{
    TZpImBtn::DoEnabledChanged();
    Invalidate();
}

void TTimerZpImBtn::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpImBtn::MouseDown(Button, Shift, X, Y);
    if (!FTimeBtnState.Contains(tbAllowTimer))
        return;
    if (!FRepeatTimer) {
        FRepeatTimer = std::make_unique<TTimer>();
        FRepeatTimer->SetEnabled(false);
        FRepeatTimer->SetOnTimer([this](TObject *Sender) { RepeatTick(Sender); });
    }
    // Needed for a reused timer too: RepeatTick leaves it at the short interval, and a new press
    // must wait the long one again.
    FRepeatTimer->SetInterval(cFirstRepeatMs);
    FRepeatTimer->SetEnabled(true);
}

void TTimerZpImBtn::RepeatTick(TObject *)
{
    if (!FRepeatTimer)
        return;
    FRepeatTimer->SetInterval(cRepeatMs);
    // When this test fails the timer still runs, so the presses resume as soon as both conditions
    // hold again.
    if (IsWholePressed() && ControlState().Contains(csLButtonDown)) {
        // An exception ends the repeat; with the timer left running, the same failure could come
        // back every 100 ms.
        try {
            Press();
        } catch (...) {
            // The timer goes after its own tick (TTimer takes care of that).
            FRepeatTimer.reset();
            throw;
        }
    }
}

void TTimerZpImBtn::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpImBtn::MouseUp(Button, Shift, X, Y);
    FRepeatTimer.reset();
}

TTimerZpImBtnSpinPlus::TTimerZpImBtnSpinPlus(TComponent *AOwner) : TTimerZpImBtn(AOwner)
{
    SetImageIndex(557);
}

TTimerZpImBtnSpinMinus::TTimerZpImBtnSpinMinus(TComponent *AOwner) : TTimerZpImBtn(AOwner)
{
    SetImageIndex(558);
}

TTimerZpImBtnComboOpen::TTimerZpImBtnComboOpen(TComponent *AOwner) : TTimerZpImBtn(AOwner)
{
    SetImageIndex(558);
}

TTimerZpImBtnDialogOpen::TTimerZpImBtnDialogOpen(TComponent *AOwner) : TTimerZpImBtn(AOwner)
{
    SetImageIndex(132);
}

TTimerZpImBtnContentDelete::TTimerZpImBtnContentDelete(TComponent *AOwner) : TTimerZpImBtn(AOwner)
{
    SetImageIndex(353);
}

// ---- TSpinButtonEx

TSpinButtonEx::TSpinButtonEx(TComponent *AOwner) : TZpControl(AOwner)
{
    SetControlStyle((ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption, csFramed}) |
                    TControlStyle{csOpaque});
    // Both buttons must exist before the SetBounds below, because LayoutButtons does nothing while
    // either is null.
    FButtonPlus = CreateButton(TBtnClass::Of<TTimerZpImBtnSpinPlus>());
    FButtonMinus = CreateButton(TBtnClass::Of<TTimerZpImBtnSpinMinus>());
    // KeyDown and the focus handlers use FFocusedButton without a null test, so it is set from the
    // start and SetFocusedButton must be given a button.
    FFocusedButton = FButtonPlus;
    SetBounds(Left(), Top(), GetDPIpix(20), GetDPIpix(25));
}

TTimerZpImBtn *TSpinButtonEx::CreateButton(TBtnClass BtnClass)
{
    TTimerZpImBtn *B = BtnClass.Create(this);
    B->SetDisableFocus(true);
    B->OnPress = [this](TObject *Sender) { BtnClick(Sender); };
    B->OnMouseDown = [this](TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        BtnMouseDown(Sender, Button, Shift, X, Y);
    };
    B->SetVisible(true);
    B->SetEnabled(true);
    B->SetTimeBtnState({tbAllowTimer});
    B->SetParent(this);
    return B;
}

// The halves overlap by one pixel row, and an odd height gives the spare row to the upper one.
// With H = 25, Upper is 13: plus covers rows 0 to 12, minus starts at 12 with height 13 and ends
// exactly at 25.
void TSpinButtonEx::LayoutButtons(int W, int H)
{
    if (ComponentState().Contains(csLoading) || !FButtonPlus || !FButtonMinus)
        return;
    const int Upper = H / 2 + (H % 2);
    FButtonPlus->SetBounds(0, 0, W, Upper);
    FButtonMinus->SetBounds(0, Upper - 1, W, H - Upper + 1);
}

void TSpinButtonEx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TZpControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    LayoutButtons(Width(), Height());
}

// Bounds set while csLoading was on did not reach the buttons, so the layout is repeated here.
void TSpinButtonEx::Loaded()
{
    TZpControl::Loaded();
    LayoutButtons(Width(), Height());
}

// FFocusControl is not owned. SetFocusControl registers for this notice, and without it
// BtnMouseDown would use a pointer to a destroyed control.
void TSpinButtonEx::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TSpinButtonEx::SetFocusControl(TWinControl *Value)
{
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value)
        Value->FreeNotification(this);
}

// The frame moves at once only while the pair has the focus; otherwise just the mark moves, and
// WMSetFocus draws the frame later.
void TSpinButtonEx::SetFocusedButton(TTimerZpImBtn *Button)
{
    if (Button == FFocusedButton)
        return;
    if (Focused()) {
        FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState().Exclude(tbFocusRect));
        Button->SetTimeBtnState(Button->TimeBtnState().Include(tbFocusRect));
        FFocusedButton->Invalidate();
        Button->Invalidate();
    }
    FFocusedButton = Button;
}

// FEnabledUp and FEnabledDown keep their values while the whole pair is disabled, so enabling it
// again restores each direction as it was.
void TSpinButtonEx::UpdateButtonsEnabled()
{
    FButtonPlus->SetEnabled(Enabled() && FEnabledUp);
    FButtonMinus->SetEnabled(Enabled() && FEnabledDown);
}

void TSpinButtonEx::SetEnabledUp(bool Value)
{
    FEnabledUp = Value;
    UpdateButtonsEnabled();
}

void TSpinButtonEx::SetEnabledDown(bool Value)
{
    FEnabledDown = Value;
    UpdateButtonsEnabled();
}

void TSpinButtonEx::SetEnabled(bool Value)
{
    TZpControl::SetEnabled(Value);
    UpdateButtonsEnabled();
}

void TSpinButtonEx::BtnClick(TObject *Sender)
{
    if (ComponentState().Contains(csLoading) || IsDestroying())
        return;
    if (Sender == FButtonPlus && OnUpClick)
        OnUpClick(this);
    else if (Sender == FButtonMinus && OnDownClick)
        OnDownClick(this);
}

void TSpinButtonEx::BtnMouseDown(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft)
        return;
    // Marked before any SetFocus below, so that WMSetFocus frames the button that was clicked.
    if (TabStop() && CanFocus())
        SetFocusedButton(static_cast<TTimerZpImBtn *>(Sender));
    // With a focus control set, the pair never takes the focus here, even if that control cannot
    // take it.
    if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    else if (!FFocusControl && TabStop() && CanFocus() && !Focused())
        SetFocus();
}

void TSpinButtonEx::KeyDown(WORD &Key, TShiftState Shift)
{
    TZpControl::KeyDown(Key, Shift);
    switch (Key) {
    case VK_SPACE: FFocusedButton->Press(); break;
    case VK_UP:
        SetFocusedButton(FButtonPlus);
        FButtonPlus->Press();
        break;
    case VK_DOWN:
        SetFocusedButton(FButtonMinus);
        FButtonMinus->Press();
        break;
    default: break;
    }
}

void TSpinButtonEx::Dispatch(TMessage &Message)
{
    // Asks for the arrow keys; otherwise dialog navigation would take them and KeyDown would not
    // see up and down.
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    if (Message.Msg == WM_SIZE)
        LayoutButtons(Width(), Height());
    TZpControl::Dispatch(Message);
}

void TSpinButtonEx::WMSetFocus(TMessage &Message)
{
    TZpControl::WMSetFocus(Message);
    FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState().Include(tbFocusRect));
    FFocusedButton->Invalidate();
}

void TSpinButtonEx::WMKillFocus(TMessage &Message)
{
    TZpControl::WMKillFocus(Message);
    FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState().Exclude(tbFocusRect));
    FFocusedButton->Invalidate();
}

// ---- TCustomZpSpinEdit

TCustomZpSpinEdit::TCustomZpSpinEdit(TComponent *AOwner) : TCustomZpEditWithButtons(AOwner)
{
    SetRequiredValue(true);
    FButton = new TSpinButtonEx(this);
    const int Size = GetDPIInfo()->GetDPIpxForImageListType(ilt16);
    FButton->SetBounds(0, 0, Size + 4, Size);
    FButton->SetTabStop(false);
    FButton->SetWTabStop(false);
    // Clicking an arrow puts the focus in the edit, while the pair itself stays out of the tab
    // order.
    FButton->SetFocusControl(this);
    FButton->OnUpClick = [this](TObject *Sender) { UpClick(Sender); };
    FButton->OnDownClick = [this](TObject *Sender) { DownClick(Sender); };
    FButton->SetParent(this);
    SetEditRect();
}

// Filters single characters only. "1-2" passes here, but AsInteger cannot parse it and falls back
// to FMinValue. Control characters such as backspace pass, except 13.
bool TCustomZpSpinEdit::IsValidChar(QChar Key)
{
    const QChar Decimal(char16_t(FormatSettings.DecimalSeparator.unicode() & 0xFF));
    return (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == QLatin1Char('+') ||
           Key == QLatin1Char('-') || Key == Decimal || (Key.unicode() < 32 && Key.unicode() != 13);
}

// Starts from AsInteger, so unreadable text counts as FMinValue: with "abc", a minimum of 5 and an
// increment of 1, a step up gives 6. Read-only beeps, while a refusal by CanChange is silent.
void TCustomZpSpinEdit::Step(std::int64_t Delta)
{
    if (ReadOnly()) {
        MessageBeep(MB_OK);
        return;
    }
    if (!CanChange())
        return;
    // In 64 bits and kept in the 32-bit range: no wrap-around without limits.
    SetValue(Variant(static_cast<long long>(Saturated32(std::int64_t(AsInteger()) + Delta))));
    // Both run even when a limit kept the text as it was, for example a step up from 10 with a
    // maximum of 10.
    DoTextOnChanged();
    DoChange();
}

void TCustomZpSpinEdit::UpClick(TObject *)
{
    Step(FIncrement);
}

void TCustomZpSpinEdit::DownClick(TObject *)
{
    // Widened before the negation, since negating the smallest int would overflow.
    Step(-std::int64_t(FIncrement));
}

// With limits 0 and 10, 12.9 is cut to 12 and becomes 10, and -3.7 becomes 0. Anything neither
// ordinal nor float, including Null when a value is required, becomes FMinValue.
Variant TCustomZpSpinEdit::CheckValue(const Variant &NewValue)
{
    if (!RequiredValue() && (NewValue.IsNull() || NewValue.IsEmpty()))
        return NewValue;
    std::int64_t V;
    if (VarIsOrdinal(NewValue)) {
        V = NewValue.AsInt64();
    } else if (VarIsFloat(NewValue)) {
        const double D = std::trunc(NewValue.AsDouble());
        // Converting NaN or a double beyond the 64-bit range to an integer is undefined, so both
        // are caught before the cast.
        V = std::isnan(D) ? FMinValue : std::int64_t(std::clamp(D, -9.0e18, 9.0e18));
    } else {
        V = FMinValue;
    }
    // std::clamp needs its lower bound not above the upper one. With a minimum of 5 and a maximum
    // of 3, every value becomes 5.
    if (FMinValue != FMaxValue)
        V = std::clamp<std::int64_t>(V, FMinValue, std::max(FMinValue, FMaxValue));
    return Variant(int(Saturated32(V)));
}

int TCustomZpSpinEdit::AsInteger()
{
    int V = 0;
    if (!TryStrToInt(GetTextValue(), V))
        V = FMinValue;
    return CheckValue(Variant(V)).AsInteger();
}

// Writes the text every time, whereas SetValue skips equal text and moves the caret to the end.
void TCustomZpSpinEdit::SetAsInteger(int NewValue)
{
    SetControlText(IntToStr(CheckValue(Variant(NewValue)).AsInteger()));
}

// Blank text is kept apart from a number here: it gives Null when no value is required, otherwise
// the minimum. AsInteger gives a number in both cases.
Variant TCustomZpSpinEdit::Value()
{
    if (GetTextValue().trimmed().isEmpty())
        return CheckValue(Null());
    return Variant(AsInteger());
}

void TCustomZpSpinEdit::SetValue(const Variant &NewValue)
{
    const Variant V = CheckValue(NewValue);
    if (V.IsNull() || V.IsEmpty()) {
        if (!GetTextValue().isEmpty())
            SetControlText(QString());
        return;
    }
    const QString T = IntToStr(V.AsInteger());
    if (T != GetTextValue()) {
        SetControlText(T);
        SetSelStart(int(T.size()));
    }
}

bool TCustomZpSpinEdit::IsEmpty()
{
    return GetTextValue().trimmed().isEmpty();
}

// The text must equal the normal form of its own value. With limits 0 and 10, "007" and "15" fail
// because they read back as "7" and "10"; spaces around a number are tolerated. Blank text passes
// only when no value is required and it holds no spaces.
bool TCustomZpSpinEdit::IsValid(bool InitResult)
{
    const Variant V = Value();
    bool R;
    if (V.IsNull() || V.IsEmpty())
        R = !RequiredValue() && GetTextValue().isEmpty();
    else
        R = IntToStr(V.AsInteger()) == GetTextValue().trimmed();
    return TCustomZpEditWithButtons::IsValid(InitResult && R);
}

// Only the buttons are disabled here; the arrow keys still reach Step, which beeps.
void TCustomZpSpinEdit::DoSetReadOnly(bool NewValue)
{
    TCustomZpEditWithButtons::DoSetReadOnly(NewValue);
    if (FButton) {
        FButton->SetEnabledUp(!NewValue);
        FButton->SetEnabledDown(!NewValue);
    }
}

// Also places the pair at the right edge, so asking for the rectangle moves it. With 16-pixel
// images, a 2-pixel margin and a client width of 100, W is 20: the pair spans 80 to 100 and the
// text 2 to 78.
TRect TCustomZpSpinEdit::GetEditRect()
{
    const TRect C = ClientRect();
    if (!FButton)
        return TCustomZpEditWithButtons::GetEditRect();
    const int W = GetDPIInfo()->GetDPIpxForImageListType(ilt16) + 4;
    FButton->SetBounds(C.Width() - W, 0, W, C.Height());
    return TRect(GetDPIpix(2), 0, C.Width() - W - GetDPIpix(2), C.Height());
}

void TCustomZpSpinEdit::DoExcludeFromNCArea(HDC DC, const TRect &R)
{
    if (FButton && DC) {
        TRect B = FButton->BoundsRect();
        // BoundsRect is relative to the edit, so it is shifted by the corner of R before being cut
        // out of the paint area.
        B.Offset(R.Left, R.Top);
        DC->ExcludeClipRect(B);
    }
}

void TCustomZpSpinEdit::Loaded()
{
    TCustomZpEditWithButtons::Loaded();
    SetEditRect();
}

void TCustomZpSpinEdit::ChangeScale(int M, int D)
{
    TCustomZpEditWithButtons::ChangeScale(M, D);
    SetEditRect();
}

void TCustomZpSpinEdit::KeyDown(WORD &Key, TShiftState Shift)
{
    if (Key == VK_UP) {
        // Zeroing Key marks it as handled; the base KeyDown is skipped for both arrows.
        Key = 0;
        UpClick(this);
        return;
    }
    if (Key == VK_DOWN) {
        Key = 0;
        DownClick(this);
        return;
    }
    TCustomZpEditWithButtons::KeyDown(Key, Shift);
}

// The base runs first and may already have cleared the key; a null key is then neither tested nor
// beeped at.
void TCustomZpSpinEdit::KeyPress(QChar &Key)
{
    TCustomZpEditWithButtons::KeyPress(Key);
    if (!Key.isNull() && !IsValidChar(Key)) {
        Key = QChar();
        MessageBeep(MB_OK);
    }
}
