/*
 * Implements an edit field with one or two buttons on a panel at its right edge, and a password
 * field built on it. A mode ties together three states: read-only for the whole control, read-only
 * for the text window, and button enabled. Setters pass a requested button state through the
 * MakeCorrection methods, which may override it according to the mode; during loading they leave
 * it alone, and Loaded then reconciles the mode with the loaded states. Beside the text the
 * control keeps a current value and an entry value, and GetModified compares both pairs. Layout
 * happens in GetEditRect, which places the panel as well as computing the text area.
 */
#include "package/controls/ZpButtonEdit.h"

#include "package/visual/ZpPanel.h"
#include "platform/VirtualKeys.h"

namespace {

// The buttons are the panel's; they take the edit's look and its image list.
void FollowEdit(TTimerZpImBtn *B, TCustomZpButtonEdit *E, bool VisualStyleToo)
{
    B->SetStyle(E->Style());
    if (VisualStyleToo)
        B->SetVisualStyle(E->VisualStyle());
    B->Invalidate();
}

} // namespace

// ---- TCustomZpButtonEdit

TCustomZpButtonEdit::TCustomZpButtonEdit(TComponent *AOwner)
    : TCustomZpButtonEdit(AOwner, TBtnClass::Of<TTimerZpImBtnDialogOpen>())
{
}

// The button class is a parameter so that a caller can choose the first button's type. The panel
// is created first because it is both owner and parent of the button.
TCustomZpButtonEdit::TCustomZpButtonEdit(TComponent *AOwner, TBtnClass Button1Class)
    : TCustomZpEditWithButtons(AOwner)
{
    const int Size = GetDPIInfo()->GetDPIpxForImageListType(ilt16);
    FPanel = new TZpPanel(this);
    FPanel->SetBevelOuter(bvNone);
    FPanel->SetBevelInner(bvNone);
    FPanel->SetCursor(crDefault);
    FPanel->SetColor(Colors()->Color());
    FPanel->SetTabStop(false);
    FPanel->SetAutoSize(false);
    // The panel is for the edit's own buttons, so it does not accept other controls.
    FPanel->SetControlStyle(FPanel->ControlStyle() - TControlStyle{csAcceptsControls});
    FPanel->SetBounds(0, 0, GetButtonsCount() * (Size + 4), Size);
    FPanel->SetParent(this);
    FPanel->SetVisible(true);
    FButton1 = Button1Class.Create(FPanel);
    FButton1->SetBounds(0, 0, Size + 4, Size);
    FButton1->SetCaption(QString());
    FButton1->SetAlign(alLeft);
    FButton1->SetTabStop(false);
    FButton1->SetEnabled(true);
    FButton1->OnPress = [this](TObject *) { DoButton1Click(); };
    FButton1->SetParent(FPanel);
    // Must come last: GetEditRect falls back to the inherited rectangle until both the panel and
    // the button exist.
    SetEditRect();
}

// The width follows the DPI-dependent image size: a 16-pixel image gives a 20-pixel button.
int TCustomZpButtonEdit::ButtonWidth()
{
    return GetDPIInfo()->GetDPIpxForImageListType(ilt16) + 4;
}

// ---- mode coupling

void TCustomZpButtonEdit::MakeCorrectionOfNewValueOfReadOnly(bool &NewValue)
{
    if (!Loading() && FMode == bemFollowMe)
        NewValue = true;
}

// Decides whether the text can be typed into. In bemEditable the window follows the control's
// read-only state, in the two select modes it is locked, and bemCustom keeps the caller's choice.
void TCustomZpButtonEdit::MakeCorrectionOfNewValueOfEditReadOnly(bool &NewValue)
{
    if (Loading())
        return;
    switch (FMode) {
    case bemCustom: break;
    case bemEditable: NewValue = ReadOnly(); break;
    case bemSelectOnly:
    case bemFollowMe: NewValue = true; break;
    }
}

// In bemEditable and bemSelectOnly the request is ignored and the state is derived. With a
// read-only, enabled control, a request for true becomes false in bemEditable but stays true in
// bemFollowMe. A disabled control gives false in each mode.
void TCustomZpButtonEdit::MakeCorrectionOfNewValueOfButtonEnabled(bool &NewValue)
{
    if (Loading())
        return;
    switch (FMode) {
    case bemCustom:
    case bemFollowMe: NewValue = NewValue && Enabled(); break;
    case bemEditable:
    case bemSelectOnly: NewValue = !ReadOnly() && Enabled(); break;
    }
}

bool TCustomZpButtonEdit::ButtonEnabled() const
{
    return FButton1 && FButton1->Enabled();
}

void TCustomZpButtonEdit::SetButtonEnabled(bool Value)
{
    MakeCorrectionOfNewValueOfButtonEnabled(Value);
    if (FButton1)
        FButton1->SetEnabled(Value);
}

// Feeds the present state back through the mode rules. Derived modes can switch the button on
// again this way; bemCustom and bemFollowMe can only keep it or switch it off.
void TCustomZpButtonEdit::UpdateButtonEnabled()
{
    SetButtonEnabled(ButtonEnabled());
}

void TCustomZpButtonEdit::SetByMode()
{
    // All three are read before any is written, because a read-only change can alter the button
    // through DoSetReadOnly.
    bool RO = ReadOnly(), Window = EditReadOnly(), Button = ButtonEnabled();
    MakeCorrectionOfNewValueOfReadOnly(RO);
    SetReadOnly(RO);
    SetEditReadOnly(Window);
    SetButtonEnabled(Button);
}

void TCustomZpButtonEdit::SetMode(TButtonEditMode Value)
{
    FMode = Value;
    // During loading only the mode is stored, since the states it governs may not have been read
    // yet; Loaded settles them together.
    if (!Loading())
        SetByMode();
}

// Read-only goes first because the corrections for the window and the button consult ReadOnly().
void TCustomZpButtonEdit::Apply(bool MainReadOnly, bool WindowReadOnly, bool Button)
{
    SetReadOnly(MainReadOnly);
    SetEditReadOnly(WindowReadOnly);
    SetButtonEnabled(Button);
}

void TCustomZpButtonEdit::DoSetReadOnly(bool NewValue)
{
    TCustomZpEditWithButtons::DoSetReadOnly(NewValue);
    if (!Loading())
        UpdateButtonEnabled();
}

// Disabling remembers the button's state before switching it off, and enabling hands that state to
// SetButtonEnabled. In bemCustom a button that was off therefore stays off afterwards, while
// bemEditable works it out anew from ReadOnly().
void TCustomZpButtonEdit::DoEnabledChanged()
{
    TCustomZpEditWithButtons::DoEnabledChanged();
    if (Enabled()) {
        SetButtonEnabled(FOldStateButtonEnabled);
    } else {
        FOldStateButtonEnabled = ButtonEnabled();
        if (FButton1)
            FButton1->SetEnabled(false);
    }
}

void TCustomZpButtonEdit::Loaded()
{
    const bool RO = ReadOnly(), B = ButtonEnabled();
    // FSelectOnly decides how far the loaded states may change the mode: xsoTRUE picks a mode
    // outright, xsoNULL and xsoFALSE replace it only when it contradicts the states, and
    // xsoDoNothing keeps it.
    switch (FSelectOnly) {
    case xsoTRUE:
        // With xsoTRUE the text window is locked in each branch. For example, not read-only with
        // the button on gives bemSelectOnly, while read-only with the button off gives bemFollowMe
        // with the button still off.
        if (RO && B) {
            FMode = bemFollowMe;
            Apply(true, true, true);
        } else if (RO) {
            FMode = bemFollowMe;
            Apply(true, true, false);
        } else if (B) {
            FMode = bemSelectOnly;
            Apply(false, true, true);
        } else {
            FMode = bemCustom;
            Apply(false, true, false);
        }
        break;
    case xsoNULL:
    case xsoFALSE:
        // bemEditable and bemSelectOnly would switch the button off on a read-only control, so
        // this pair of states needs bemFollowMe unless the mode is already bemCustom.
        if (RO && B) {
            if (FMode != bemCustom && FMode != bemFollowMe) {
                FMode = bemFollowMe;
                Apply(true, true, true);
            }
        } else if (B && !RO) {
            // bemFollowMe would force read-only back on, which the loaded state denies.
            if (FMode == bemFollowMe) {
                FMode = bemEditable;
                Apply(false, false, true);
            }
        } else if (!RO && !B) {
            // Only bemCustom can hold a writable control with its button off. The remaining case,
            // read-only with the button off, fits every mode and so has no branch.
            if (FMode != bemCustom) {
                FMode = bemCustom;
                Apply(false, false, false);
            }
        }
        break;
    case xsoDoNothing: break;
    }
    TCustomZpEditWithButtons::Loaded();
    // Runs after the inherited Loaded, so that the mode rules have the last word on the button.
    UpdateButtonEnabled();
}

// ---- button properties

QString TCustomZpButtonEdit::ButtonCaption() const
{
    return FButton1 ? FButton1->Caption() : QString();
}

void TCustomZpButtonEdit::SetButtonCaption(const QString &Value)
{
    if (FButton1)
        FButton1->SetCaption(Value);
}

int TCustomZpButtonEdit::ButtonImgIdxNormal() const
{
    return FButton1 ? FButton1->ImageIndex() : -1;
}

void TCustomZpButtonEdit::SetButtonImgIdxNormal(int Value)
{
    if (FButton1)
        FButton1->SetImageIndex(Value);
}

QString TCustomZpButtonEdit::ButtonHint() const
{
    return FButton1 ? FButton1->Hint() : QString();
}

void TCustomZpButtonEdit::SetButtonHint(const QString &Value)
{
    if (FButton1) {
        FButton1->SetHint(Value);
        // An empty hint also turns hint display off.
        FButton1->SetShowHint(!Value.isEmpty());
    }
}

// ---- events

void TCustomZpButtonEdit::DoButton1Click()
{
    if (OnButtonClick && !EventsOff())
        OnButtonClick(this);
}

void TCustomZpButtonEdit::DoSelect()
{
    if (OnSelect && !EventsOff())
        OnSelect(this);
}

// An OnConfirmText handler replaces OnSelect rather than adding to it. If one is assigned while
// events are off, nothing fires, not even OnSelect.
void TCustomZpButtonEdit::DoConfirmText()
{
    if (OnConfirmText) {
        if (!EventsOff())
            OnConfirmText(this);
    } else {
        DoSelect();
    }
}

// ---- values

void TCustomZpButtonEdit::SetValue(const Variant &NewValue)
{
    if (ZpVarSameValue(FValue, NewValue))
        return;
    FValue = NewValue;
    SetAColor();
}

void TCustomZpButtonEdit::SetValueEnter(const Variant &NewValue)
{
    if (ZpVarSameValue(FValueEnter, NewValue))
        return;
    FValueEnter = NewValue;
    SetAColor();
}

// Text and value count separately: the same text with value 5 against entry value 3 is still
// modified.
bool TCustomZpButtonEdit::GetModified()
{
    return GetTextValue() != GetTextEnter() || !ZpVarSameValue(FValue, FValueEnter);
}

// Goes back to the entry state by copying the entry value and text over the current ones.
void TCustomZpButtonEdit::SetEnterToValue()
{
    SetValue(FValueEnter);
    SetTextValue(GetTextEnter());
}

// The opposite direction: the current value and text become the new baseline, against which
// GetModified compares.
void TCustomZpButtonEdit::SetValueToEnter()
{
    SetValueEnter(FValue);
    SetTextEnter(GetTextValue());
}

void TCustomZpButtonEdit::Clear()
{
    SetValue(Null());
    TCustomZpEditWithButtons::Clear();
}

void TCustomZpButtonEdit::ClearEnter()
{
    SetValue(Null());
    TCustomZpEditWithButtons::ClearEnter();
}

void TCustomZpButtonEdit::ClearEnterValue()
{
    SetValueEnter(Null());
    TCustomZpEditWithButtons::ClearEnterValue();
}

// ---- layout, look and messages

TRect TCustomZpButtonEdit::GetEditRect()
{
    if (!FPanel || !FButton1 || !Parent())
        return TCustomZpEditWithButtons::GetEditRect();
    const TRect C = ClientRect();
    const int W = GetButtonsCount() * ButtonWidth();
    FPanel->SetBounds(C.Width() - W, 0, W, C.Height());
    FButton1->SetWidth(ButtonWidth());
    return TRect(GetDPIpix(2), 0, C.Width() - W - GetDPIpix(2), C.Height());
}

void TCustomZpButtonEdit::DoExcludeFromNCArea(HDC DC, const TRect &R)
{
    if (FPanel && DC) {
        TRect B = FPanel->BoundsRect();
        // Shifts the panel's bounds by the origin of R, then clips them out so that later drawing
        // on this DC leaves the buttons untouched.
        B.Offset(R.Left, R.Top);
        DC->ExcludeClipRect(B);
    }
}

void TCustomZpButtonEdit::ChangeScale(int M, int D)
{
    TCustomZpEditWithButtons::ChangeScale(M, D);
    // Button width and margins depend on the DPI, so the layout is computed again after scaling.
    SetEditRect();
}

void TCustomZpButtonEdit::StyleChanged()
{
    TCustomZpEditWithButtons::StyleChanged();
    if (FButton1)
        FollowEdit(FButton1, this, true);
    Invalidate();
}

void TCustomZpButtonEdit::DoSetImageListForControl()
{
    TCustomZpEditWithButtons::DoSetImageListForControl();
    if (FButton1)
        FButton1->SetImageListForControl(ImageListForControl());
}

void TCustomZpButtonEdit::KeyPress(QChar &Key)
{
    // The inherited handler sees Enter first; if it clears the key, no confirmation follows.
    TCustomZpEditWithButtons::KeyPress(Key);
    if (Key == QChar(u'\r')) {
        // A null character marks Enter as consumed.
        Key = QChar();
        DoConfirmText();
    }
}

void TCustomZpButtonEdit::KeyDown(WORD &Key, TShiftState Shift)
{
    TCustomZpEditWithButtons::KeyDown(Key, Shift);
    // Alt+Down and Alt+Up act as the first button, as in a drop-down list. Zeroing the key marks
    // it as handled.
    if ((Key == VK_DOWN || Key == VK_UP) && Shift.Contains(ssAlt)) {
        Key = 0;
        DoButton1Click();
    }
}

void TCustomZpButtonEdit::Dispatch(TMessage &Message)
{
    TCustomZpEditWithButtons::Dispatch(Message);
    // Added with OR after the inherited handling, so the flags already in the result survive.
    if (Message.Msg == WM_GETDLGCODE)
        Message.Result |= DLGC_DEFPUSHBUTTON;
}

// Shows the edit's focus on the button, which is no tab stop itself. A disabled button gets no
// focus rectangle.
void TCustomZpButtonEdit::SetFocusRects(bool Shown)
{
    if (!FButton1)
        return;
    const TTimeBtnStateEx S = FButton1->TimeBtnState();
    FButton1->SetTimeBtnState(Shown && FButton1->Enabled() ? TTimeBtnStateEx(S).Include(tbFocusRect)
                                                           : TTimeBtnStateEx(S).Exclude(tbFocusRect));
    FButton1->Invalidate();
}

void TCustomZpButtonEdit::WMSetFocus(TMessage &Message)
{
    TCustomZpEditWithButtons::WMSetFocus(Message);
    SetFocusRects(true);
}

void TCustomZpButtonEdit::WMKillFocus(TMessage &Message)
{
    TCustomZpEditWithButtons::WMKillFocus(Message);
    SetFocusRects(false);
}

void TCustomZpButtonEdit::WMEraseBkgnd(TMessage &Message)
{
    // The message normally carries the DC in WParam; PaintDC() is the fallback. The result of 1
    // tells Windows that the background needs no further erasing.
    HDC DC = Message.WParam ? reinterpret_cast<HDC>(Message.WParam) : PaintDC();
    if (DC) {
        DC->Brush()->SetColor(Color());
        DC->FillRect(ClientRect());
    }
    Message.Result = 1;
}

// ---- TCustomZpDoubleButtonEdit

TCustomZpDoubleButtonEdit::TCustomZpDoubleButtonEdit(TComponent *AOwner) : TCustomZpButtonEdit(AOwner)
{
    const int Size = GetDPIInfo()->GetDPIpxForImageListType(ilt16);
    FButton2 = new TTimerZpImBtnContentDelete(ButtonPanel());
    FButton2->SetBounds(0, 0, Size + 4, GetDPIpix(16));
    FButton2->SetCaption(QString());
    FButton2->SetAlign(alRight);
    FButton2->SetTabStop(false);
    FButton2->SetEnabled(true);
    FButton2->OnPress = [this](TObject *) { DoButton2Click(); };
    FButton2->SetParent(ButtonPanel());
    SetEditRect();
}

// Only demEditable and demSelectOnly tie the second button to the read-only state. Under the other
// modes it keeps the requested state while the control is enabled, so it can differ from the first
// button.
void TCustomZpDoubleButtonEdit::MakeCorrectionOfNewValueOfButton2Enabled(bool &NewValue)
{
    if (Loading())
        return;
    switch (FMode2) {
    case demEditable:
    case demSelectOnly: NewValue = !ReadOnly() && Enabled(); break;
    default: NewValue = NewValue && Enabled(); break;
    }
}

bool TCustomZpDoubleButtonEdit::Button2Enabled() const
{
    return FButton2 && FButton2->Enabled();
}

void TCustomZpDoubleButtonEdit::SetButton2Enabled(bool Value)
{
    MakeCorrectionOfNewValueOfButton2Enabled(Value);
    if (FButton2)
        FButton2->SetEnabled(Value);
}

void TCustomZpDoubleButtonEdit::UpdateButton2Enabled()
{
    SetButton2Enabled(Button2Enabled());
}

void TCustomZpDoubleButtonEdit::SetMode2(TDoubleButtonEditMode Value)
{
    // Stored before SetMode, which can reach UpdateButton2Enabled through a read-only change and
    // would otherwise apply the old mode's rules.
    FMode2 = Value;
    // Indexed by the enum's value, so the entries must stay in its order. Different double modes
    // share a first-button mode and differ in how they treat the second button.
    static constexpr TButtonEditMode Mode1[] = {bemCustom, bemEditable, bemSelectOnly, bemFollowMe, bemSelectOnly,
        bemEditable};
    SetMode(Mode1[Value]);
    if (!Loading())
        UpdateButton2Enabled();
}

void TCustomZpDoubleButtonEdit::DoButton2Click()
{
    if (OnButton2Click && !EventsOff())
        OnButton2Click(this);
}

QString TCustomZpDoubleButtonEdit::Button2Caption() const
{
    return FButton2 ? FButton2->Caption() : QString();
}

void TCustomZpDoubleButtonEdit::SetButton2Caption(const QString &Value)
{
    if (FButton2)
        FButton2->SetCaption(Value);
}

void TCustomZpDoubleButtonEdit::SetButton2ImgIdxNormal(int Value)
{
    FButton2ImgIdx = Value;
    // An index of -1 is remembered but leaves the button's present image in place.
    if (FButton2 && Value != -1)
        FButton2->SetImageIndex(Value);
}

QString TCustomZpDoubleButtonEdit::Button2Hint() const
{
    return FButton2 ? FButton2->Hint() : QString();
}

void TCustomZpDoubleButtonEdit::SetButton2Hint(const QString &Value)
{
    if (FButton2) {
        FButton2->SetHint(Value);
        FButton2->SetShowHint(!Value.isEmpty());
    }
}

void TCustomZpDoubleButtonEdit::DoSetReadOnly(bool NewValue)
{
    TCustomZpButtonEdit::DoSetReadOnly(NewValue);
    if (!Loading())
        UpdateButton2Enabled();
}

// Same save and restore as for the first button, with a separate saved state.
void TCustomZpDoubleButtonEdit::DoEnabledChanged()
{
    TCustomZpButtonEdit::DoEnabledChanged();
    if (Enabled()) {
        SetButton2Enabled(FOldStateButton2Enabled);
    } else {
        FOldStateButton2Enabled = Button2Enabled();
        if (FButton2)
            FButton2->SetEnabled(false);
    }
}

void TCustomZpDoubleButtonEdit::DoSetImageListForControl()
{
    TCustomZpButtonEdit::DoSetImageListForControl();
    if (FButton2)
        FButton2->SetImageListForControl(ImageListForControl());
}

void TCustomZpDoubleButtonEdit::StyleChanged()
{
    TCustomZpButtonEdit::StyleChanged();
    if (FButton2)
        FollowEdit(FButton2, this, false);
}

TRect TCustomZpDoubleButtonEdit::GetEditRect()
{
    // The inherited call does the layout; only the second button's width is left to set.
    const TRect R = TCustomZpButtonEdit::GetEditRect();
    if (FButton2)
        FButton2->SetWidth(ButtonWidth());
    return R;
}

// The second button comes last because its correction reads the read-only state that Apply sets.
void TCustomZpDoubleButtonEdit::Apply2(bool MainReadOnly, bool WindowReadOnly, bool Button1, bool Button2)
{
    Apply(MainReadOnly, WindowReadOnly, Button1);
    SetButton2Enabled(Button2);
}

void TCustomZpDoubleButtonEdit::Loaded()
{
    // Captured up front, since Mode and Apply2 can change these states while the branches still
    // need the loaded ones.
    const bool RO = ReadOnly(), B1 = ButtonEnabled(), B2 = Button2Enabled();
    auto Mode = [this](TDoubleButtonEditMode M) {
        static constexpr TButtonEditMode Mode1[] = {bemCustom, bemEditable, bemSelectOnly, bemFollowMe,
            bemSelectOnly, bemEditable};
        FMode2 = M;
        SetMode(Mode1[M]);
    };
    switch (FSelectOnly) {
    case xsoTRUE:
        if (RO && B1) {
            Mode(demFollowMe);
            Apply2(true, true, true, B2);
        } else if (RO) {
            Mode(demSelectOnlyAndFollowMe);
            Apply2(true, true, false, B2);
        } else {
            // The second button affects the choice here. With the first on and the second off,
            // demSelectOnly would switch the second on, so demSelectOnlyAndFollowMe is used, which
            // keeps it off.
            Mode(B1 && B2 ? demSelectOnly : B1 ? demSelectOnlyAndFollowMe : demCustom);
            Apply2(false, true, B1, B2);
        }
        break;
    case xsoNULL:
    case xsoFALSE:
        if (RO && B1) {
            if (FMode2 != demCustom && FMode2 != demFollowMe) {
                Mode(demFollowMe);
                Apply2(true, true, true, B2);
            }
        } else if (B1 && !RO) {
            if (FMode2 == demFollowMe) {
                Mode(B2 ? demEditable : demSelectOnlyAndFollowMe);
                Apply2(false, false, true, B2);
            }
        } else if (!RO && !B1) {
            if (FMode2 != demCustom) {
                Mode(demCustom);
                Apply2(false, false, false, B2);
            }
        }
        break;
    case xsoDoNothing: break;
    }
    // Stops the inherited Loaded from choosing a mode again and overwriting the one settled here.
    FSelectOnly = xsoDoNothing;
    TCustomZpButtonEdit::Loaded();
    UpdateButton2Enabled();
}

void TCustomZpDoubleButtonEdit::WMSetFocus(TMessage &Message)
{
    TCustomZpButtonEdit::WMSetFocus(Message);
    if (FButton2) {
        FButton2->SetTimeBtnState(TTimeBtnStateEx(FButton2->TimeBtnState()).Include(tbFocusRect));
        FButton2->Invalidate();
    }
}

void TCustomZpDoubleButtonEdit::WMKillFocus(TMessage &Message)
{
    TCustomZpButtonEdit::WMKillFocus(Message);
    if (FButton2) {
        FButton2->SetTimeBtnState(TTimeBtnStateEx(FButton2->TimeBtnState()).Exclude(tbFocusRect));
        FButton2->Invalidate();
    }
}

// ---- TZpCustomPasswdEdit

TZpCustomPasswdEdit::TZpCustomPasswdEdit(TComponent *AOwner) : TZpButtonEdit(AOwner)
{
    SetPasswordChar(QChar(u'*'));
    SetButtonImgIdxNormal(232);
    SetButtonHint(QStringLiteral("Zobrazit/skrýt heslo"));
    OnButtonClick = [this](TObject *) { SetShowPassword(!FShowPassword); };
}

void TZpCustomPasswdEdit::SetShowPassword(bool Value)
{
    FShowPassword = Value;
    // A null character removes the mask so that the text is readable. The image changes with it,
    // 543 for shown and 232 for masked.
    SetPasswordChar(Value ? QChar() : QChar(u'*'));
    SetButtonImgIdxNormal(Value ? 543 : 232);
}
