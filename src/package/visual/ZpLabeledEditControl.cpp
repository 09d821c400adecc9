// The labeled data-entry control: value against entry value, validation, limits, the clean-up
// on exit, the key filters, images and the life cycle. The label lives in ZpLabeledEditLabel.cpp,
// the automatic hint in ZpLabeledEditHint.cpp.
#include "package/visual/ZpLabeledEditControl.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpWinControlShared.h"

using ZpControlBase::EventsMuted;

namespace {

// A cut after N UTF-16 units that would split a surrogate pair steps back before the pair.
int PairSafeCut(const QString &S, int N)
{
    // With a high surrogate at index 1 and its low half at index 2, N = 2 gives 1, so the whole
    // pair goes. N equal to the size passes through, since the bounds test comes before at(N).
    if (N > 0 && N < S.size() && S.at(N - 1).isHighSurrogate() && S.at(N).isLowSurrogate())
        return N - 1;
    return N;
}

} // namespace

// The steps run in a fixed order, each on the result of the one before. Only U+0020 counts, so
// tabs and no-break spaces stay. "  a  b " becomes "a b" with cusBegin, cusEnd and
// cusInsideOnlyOne, but " a b " with cusInsideOnlyOne alone.
QString CutSpacesOf(const QString &S, TCutSpaces CutSpace)
{
    const QChar Space(u' ');
    QString R = S;
    if (CutSpace.Contains(cusAll))
        R.remove(Space);
    if (CutSpace.Contains(cusBegin)) {
        int i = 0;
        while (i < R.size() && R.at(i) == Space)
            ++i;
        R.remove(0, i);
    }
    if (CutSpace.Contains(cusEnd)) {
        int n = int(R.size());
        while (n > 0 && R.at(n - 1) == Space)
            --n;
        R.truncate(n);
    }
    if (CutSpace.Contains(cusInsideOnlyOne)) {
        // Every run of spaces becomes one space (a text of spaces only keeps one).
        QString Out;
        Out.reserve(R.size());
        for (int i = 0; i < R.size(); ++i)
            if (R.at(i) != Space || Out.isEmpty() || Out.back() != Space)
                Out += R.at(i);
        R = Out;
    }
    return R;
}

QString CharCaseOf(const QString &S, TCharCaseInString CharCase)
{
    // FirstUp reads T.at(0), so an empty text has to leave here.
    if (S.isEmpty())
        return S;
    // The first character as a whole code point (a surrogate pair upper-cases together).
    auto FirstUp = [](const QString &T) {
        const int Len = T.at(0).isHighSurrogate() && T.size() > 1 ? 2 : 1;
        return T.left(Len).toUpper() + T.mid(Len);
    };
    switch (CharCase) {
    case ccisNone: return S;
    // Lowering first changes the rest of the text too: "hELLO wORLD" gives "Hello world" here,
    // "HELLO wORLD" with ccisOnlyFirstUp and "Hello World" with ccisAllFirstUp.
    case ccisFirtstUp: return FirstUp(S.toLower());
    case ccisAllUp: return S.toUpper();
    case ccisAllDown: return S.toLower();
    case ccisOnlyFirstUp: return FirstUp(S);
    case ccisAllFirstUp: {
        const QString L = S.toLower();
        QString Out;
        Out.reserve(L.size());
        for (int i = 0; i < L.size();) {
            const int Len = L.at(i).isHighSurrogate() && i + 1 < L.size() ? 2 : 1;
            const QString C = L.mid(i, Len);
            // Only a space starts a new word, so "anna-maria" becomes "Anna-maria". The test looks
            // back into L, not Out, because upper-casing can lengthen the text and the indexes
            // would no longer match.
            Out += i == 0 || L.at(i - 1) == QChar(u' ') ? C.toUpper() : C;
            i += Len;
        }
        return Out;
    }
    }
    return S;
}

// ---------------------------------------------------------------------------------------------

TZpLabeledEditControl::TZpLabeledEditControl(TComponent *AOwner) : TZpDataControl(AOwner)
{
    SetControlStyle(ControlStyle() - TControlStyle{csSetCaption, csFixedHeight, csFixedWidth});
    SetTabStop(true);
    // This call runs while FLabelInfo is still null, so whatever the SetBounds override reaches
    // from here has to allow for a missing label.
    SetBounds(Left(), Top(), 250, 21);
    FLabelInfo = std::make_unique<TZpLabeledEditControlLabel>(this);
    FLabelInfo->SetHTMLEnabled(false);
    // The inherited key events are taken by the control itself; user handlers belong in this
    // class's own members of the same names. Assigning the TWinControl ones elsewhere would bypass
    // the filters and the handling of Enter.
    TWinControl::OnKeyDown = [this](TObject *, WORD &Key, TShiftState Shift) { ControlOnKeyDown(Key, Shift); };
    TWinControl::OnKeyPress = [this](TObject *, QChar &Key) { ControlOnKeyPress(Key); };
    TWinControl::OnKeyUp = [this](TObject *, WORD &Key, TShiftState Shift) { ControlOnKeyUp(Key, Shift); };
    SetBevelEdges({beLeft, beTop, beRight, beBottom});
    SetBevelInner(bvLowered);
    SetBevelOuter(bvLowered);
    SetBevelKind(bkFlat);
    SetParentFont(false);
}

TZpLabeledEditControl::~TZpLabeledEditControl()
{
    // The destroying state comes first so that SetImageListForControl only unhooks the list and
    // returns before its repaint and its virtual call. The label goes last because its text object
    // also has to drop the list.
    Destroying();
    SetImageListForControl(nullptr);
    FLabelInfo.reset();
}

// ---- slots

void TZpLabeledEditControl::DoChangeValid()
{
    if (OnChangeValid && !EventsMuted(this))
        OnChangeValid(this);
}

void TZpLabeledEditControl::DoTextOnChanged()
{
    RefreshHint();
}

bool TZpLabeledEditControl::IgnoreMButtonDnUp(const TMessage &Message)
{
    QString URL;
    return LabelAnchorAt(SmallPointToPoint(Message.LParam), URL);
}

bool TZpLabeledEditControl::GetHintData(QString &Data)
{
    // The base offers no value, so GetTruncatedHintData returns false and the hint holds the
    // user's text alone until a descendant overrides this.
    Data.clear();
    return false;
}

QString TZpLabeledEditControl::GetTextValue()
{
    return GetControlText();
}

void TZpLabeledEditControl::SetTextValue(const QString &Value)
{
    SetControlText(Value);
}

QString TZpLabeledEditControl::GetTextEnter()
{
    return FTextEnter;
}

void TZpLabeledEditControl::SetTextEnter(const QString &Value)
{
    if (FTextEnter == Value)
        return;
    FTextEnter = Value;
    SetAColor();
}

TZpImageList *TZpLabeledEditControl::GetAnyImageListForData()
{
    // A list assigned to the control wins over the shared core list picked by type.
    return FImageListForControl ? FImageListForControl : GetCoreZpImageList(FImageListForDataType);
}

TZpImageList *TZpLabeledEditControl::GetAnyImageListForControl()
{
    return GetAnyImageListForData();
}

TZpImageList *TZpLabeledEditControl::GetAnyImageListForHint()
{
    return FImageListForControl ? FImageListForControl : GetCoreZpImageList(ImageListForHintType());
}

// The required test and the length test can only turn the result to false; OnValid comes last,
// receives it by reference and may overturn it either way.
bool TZpLabeledEditControl::IsValid(bool InitResult)
{
    bool R = InitResult;
    if (IsEmpty())
        R = R && !FRequiredValue;
    // Zero or a negative limit means no limit. With a limit of 5, "żółw" passes as 4 characters
    // but fails as 7 UTF-8 bytes.
    if (FMaxLength > 0) {
        const int Length = FTestLengthUTF8 ? TextLengthUTF8() : TextLength();
        if (Length > FMaxLength)
            R = false;
    }
    if (OnValid && !EventsMuted(this))
        OnValid(this, R);
    InvalidateByValid(R);
    // Notices go out only when the state flips. FValid is stored before them, so a handler that
    // validates again with the same outcome causes no second round.
    if (R != FValid) {
        FValid = R;
        DoChangeValid();
        InformParentAboutSubComponentRequiredAndValidChange();
    }
    return R;
}

void TZpLabeledEditControl::SetEmpty(bool Value)
{
    // False is ignored, as there is no value to fill in.
    if (Value)
        SetTextValue(QString());
}

void TZpLabeledEditControl::Clear()
{
    SetTextValue(QString());
}

void TZpLabeledEditControl::ClearEnter()
{
    SetTextValue(QString());
}

void TZpLabeledEditControl::ClearEnterValue()
{
    // The current value stays, so GetModified then reports true for a non-empty value.
    SetTextEnter(QString());
}

// ---- value

void TZpLabeledEditControl::SetControlText(const QString &Value)
{
    if (GetControlText() == Value)
        return;
    // SetText can lead to CMTextChanged and validation, which then run with NoEvents true. The
    // catch block resets the flag, or a throwing call would leave it set for good.
    FNoEvents = true;
    try {
        TControl::SetText(Value);
        DoTextOnChanged();
    } catch (...) {
        FNoEvents = false;
        throw;
    }
    FNoEvents = false;
}

void TZpLabeledEditControl::SetTextLength(int N)
{
    const QString V = GetTextValue();
    // A negative N changes nothing either. The cut goes through SetTextValue, so a descendant's
    // override applies.
    if (N >= 0 && N < V.size())
        SetTextValue(V.left(PairSafeCut(V, N)));
}

int TZpLabeledEditControl::TextLengthUTF8()
{
    return LengthInUTF8(GetTextValue());
}

bool TZpLabeledEditControl::Valid()
{
    // Asking for validity is not a plain read: it validates afresh and may fire OnValid and
    // OnChangeValid.
    DoValid();
    return FValid;
}

void TZpLabeledEditControl::DoValid()
{
    IsValid(true);
}

void TZpLabeledEditControl::InvalidateByValid(bool IsValidNow)
{
    if (IsDestroying() || FInInvalidateByValid || !FLabelInfo || !FLabelInfo->CaptionText())
        return;
    // BeforeInvalidate validates and so arrives here again; without this flag a repaint asked for
    // below could recurse.
    FInInvalidateByValid = true;
    THTMLTextString *Label = FLabelInfo->CaptionText();
    const TColor OldColor = Font()->Color();
    const bool OldRipple = Label->ForcedRipple;
    // An empty required control keeps the ripple even when OnValid has accepted it. The ripple
    // ignores focus, while the error colour is set in this branch only for the focused control.
    if (!IsValidNow || (IsEmpty() && FRequiredValue)) {
        if (UseTextRecoloring() && Focused())
            Font()->SetColor(Colors()->ColorError());
        Label->ForcedRipple = true;
    } else {
        UpdateCheckingValue();
        Label->ForcedRipple = false;
    }
    if (Font()->Color() != OldColor)
        InvalidateControl();
    if (Label->ForcedRipple != OldRipple)
        InvalidateWhole();
    FInInvalidateByValid = false;
}

void TZpLabeledEditControl::UpdateRequiredValue()
{
    // Bold marks a required control on its label, so it is taken off the value's font.
    if (Font()->Style().Contains(fsBold))
        Font()->SetStyle(Font()->Style() - TFontStyles{fsBold});
}

void TZpLabeledEditControl::UpdateCheckingValue()
{
    UpdateRequiredValue();
    if (!UseTextRecoloring())
        return;
    // Invalid outranks checking: a control that is both shows the error colour.
    const TColor C = !FValid ? Colors()->ColorError() : FCheckingValue ? TColor(0xFF0000) : TColor(0);
    if (Font()->Color() != C)
        Font()->SetColor(C);
}

// ---- states and limits

void TZpLabeledEditControl::SetRequiredValue(bool Value)
{
    if (FRequiredValue == Value)
        return;
    FRequiredValue = Value;
    UpdateRequiredValue();
    DoValid();
    FLabelInfo->DoUpdateFont(true);
    Invalidate();
    // IsValid informs the parent only when validity flips, but a filled control can become
    // required and stay valid, so the notice is sent here as well.
    InformParentAboutSubComponentRequiredAndValidChange();
}

void TZpLabeledEditControl::SetCheckingValue(bool Value)
{
    if (FCheckingValue == Value)
        return;
    FCheckingValue = Value;
    UpdateCheckingValue();
    FLabelInfo->DoUpdateFont(true);
    Invalidate();
    InformParentAboutSubComponentRequiredAndValidChange();
}

void TZpLabeledEditControl::SetMaxLength(int Value)
{
    if (FMaxLength == Value)
        return;
    FMaxLength = Value;
    // Text already over a lowered limit is not cut by this class; the validation that follows
    // marks it invalid.
    DoSetMaxLength(Value);
    DoValid();
}

void TZpLabeledEditControl::SetTestLengthUTF8(bool Value)
{
    if (FTestLengthUTF8 == Value)
        return;
    FTestLengthUTF8 = Value;
    DoValid();
}

void TZpLabeledEditControl::SetAutosize(bool Value)
{
    if (FAutosize == Value)
        return;
    FAutosize = Value;
    // The height differs by one so that SetBounds has a change to act on and, with FAutosize
    // already set, puts in the fixed height.
    if (Value)
        SetHeight(Height() - 1);
    RecreateWnd();
    UpdateHeight();
}

void TZpLabeledEditControl::SetHintAutoMode(THintAutoMode Value)
{
    FHintAutoMode = Value;
    RefreshHint();
}

TFont *TZpLabeledEditControl::GetControlFont()
{
    GetDPIInfo()->SetFontToCoreFont(Font());
    return Font();
}

void TZpLabeledEditControl::SetControlFont(TFont *Value)
{
    if (Value)
        Font()->Assign(Value);
    // The core font is applied after the assignment, so Value cannot replace what the core font
    // dictates. A null Value just reapplies it.
    GetDPIInfo()->SetFontToCoreFont(Font());
}

// ---- images

void TZpLabeledEditControl::SetImageListForControlType(TCoreImageListType Value)
{
    if (FImageListForControlType == Value)
        return;
    FImageListForControlType = Value;
    if (FLabelInfo && FLabelInfo->CaptionText())
        FLabelInfo->CaptionText()->SetImageListForControlType1(Value);
    Invalidate();
}

void TZpLabeledEditControl::SetImageListForDataType(TCoreImageListType Value)
{
    if (FImageListForDataType == Value)
        return;
    FImageListForDataType = Value;
    Invalidate();
}

void TZpLabeledEditControl::SetImageListForControl(TZpImageList *Value)
{
    if (FImageListForControl == Value)
        return;
    // The old list must forget this control before the pointer changes, as Notification only
    // recognises the current list.
    if (FImageListForControl)
        FImageListForControl->RemoveFreeNotification(this);
    FImageListForControl = Value;
    if (Value)
        Value->FreeNotification(this);
    if (FLabelInfo && FLabelInfo->CaptionText())
        FLabelInfo->CaptionText()->SetImageList(Value);
    if (IsDestroying())
        return;
    Invalidate();
    DoSetImageListForControl();
}

void TZpLabeledEditControl::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpDataControl::Notification(AComponent, Operation);
    if (Operation != opRemove || !FImageListForControl || AComponent != static_cast<TComponent *>(FImageListForControl))
        return;
    // The list is on its way out, so the pointer is dropped directly; the setter would still call
    // RemoveFreeNotification on it.
    FImageListForControl = nullptr;
    if (FLabelInfo && FLabelInfo->CaptionText())
        FLabelInfo->CaptionText()->SetImageList(nullptr);
    Invalidate();
}

// ---- exit, keys, events

void TZpLabeledEditControl::DoExit()
{
    const QString Old = GetTextValue();
    // Spaces go before the case is applied. With cusBegin and ccisFirtstUp " anna" becomes "Anna";
    // the other way round the space would count as the first character and "anna" would stay
    // lower-case.
    const QString S = CharCaseOf(CutSpacesOf(Old, FCutSpace), FCharCase);
    if (S != Old)
        SetTextValue(S);
    DoValid();
    SetAColor();
    Invalidate();
    TZpDataControl::DoExit();
}

void TZpLabeledEditControl::ControlOnKeyDown(WORD &Key, TShiftState Shift)
{
    KeyUpDownFilter(Key);
    KeyDownFilter(Key);
    // Decided after the filters, which may change Key, and before the user's handler. The handler
    // still sees Enter, but nothing it does to Key keeps the key from being cleared afterwards.
    const bool Enter = Key == VK_RETURN && SwallowsEnter();
    if (OnKeyDown && !EventsMuted(this))
        OnKeyDown(this, Key, Shift);
    if (Enter)
        Key = 0;
}

void TZpLabeledEditControl::ControlOnKeyPress(QChar &Key)
{
    KeyPressFilter(Key);
    const bool Enter = Key == QChar(u'\r') && SwallowsEnter();
    if (OnKeyPress && !EventsMuted(this))
        OnKeyPress(this, Key);
    if (Enter)
        Key = QChar(u'\0');
}

void TZpLabeledEditControl::ControlOnKeyUp(WORD &Key, TShiftState Shift)
{
    KeyUpDownFilter(Key);
    KeyUpFilter(Key);
    // On release Enter is not cleared; the flag only skips the validation.
    const bool Enter = Key == VK_RETURN && SwallowsEnter();
    if (OnKeyUp && !EventsMuted(this))
        OnKeyUp(this, Key, Shift);
    // Validity follows typing.
    if (!Enter)
        DoValid();
}

void TZpLabeledEditControl::CMTextChanged(TMessage &Message)
{
    TZpDataControl::CMTextChanged(Message);
    DoValid();
}

void TZpLabeledEditControl::Change()
{
    DoTextOnChanged();
    TZpDataControl::Change();
}

void TZpLabeledEditControl::DoSetFocus()
{
    TZpDataControl::DoSetFocus();
    // The inherited call comes first because InvalidateByValid, reached through DoValid, asks
    // Focused() before it uses the error colour.
    SetAColor();
    DoValid();
}

void TZpLabeledEditControl::DoKillFocus()
{
    TZpDataControl::DoKillFocus();
    SetAColor();
    DoValid();
}

void TZpLabeledEditControl::BeforeInvalidate()
{
    if (IsDestroying())
        return;
    SetAColor();
    DoValid();
    // IsValid stores FValid only after InvalidateByValid has chosen a colour, so the colour is
    // settled once more from the stored state.
    UpdateCheckingValue();
}

QString TZpLabeledEditControl::GetCaptionForErrorReport()
{
    return FCaption.isEmpty() ? Name() : FCaption;
}

void TZpLabeledEditControl::Loaded()
{
    TZpDataControl::Loaded();
    if (FAutosize)
        SetHeight(Height() - 1);
    DoValid();
    SetAColor();
    DoValid();
    UpdateCheckingValue();
    InvalidateWhole();
}

void TZpLabeledEditControl::SetName(const QString &Value)
{
    // Worked out before the rename, while Name() is still the old one: a caption "Edit1" on a
    // control named "Edit1" follows to "Edit2", a caption "City" stays.
    const bool Follows = ControlStyle().Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                         Name() == FCaption &&
                         !(Owner() && dynamic_cast<TControl *>(Owner()) && Owner()->ComponentState().Contains(csLoading));
    const TControlStyle Style = ControlStyle();
    // With csSetCaption on, the inherited SetName could write the name into the control's text,
    // which here is the value. The style is put back on both paths, also when the name is refused
    // by an exception.
    SetControlStyle(Style - TControlStyle{csSetCaption});
    try {
        TZpDataControl::SetName(Value);
    } catch (...) {
        SetControlStyle(Style);
        throw;
    }
    SetControlStyle(Style);
    if (Follows)
        SetCaption(Value);
    // Runs last, so an override finds the new name and caption in place.
    DoAfterSetName();
}
