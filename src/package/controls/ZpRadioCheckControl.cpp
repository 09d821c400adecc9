/*
 * Gives check and radio controls their shared behaviour, while the descendant keeps the checked
 * state behind GetChecked and SetChecked. Group operations keep no list: they search the parent's
 * controls anew on each call. Painting, sizing and hit tests build a short-lived style component
 * from the current properties, so a property change needs only a repaint. Mouse and space key end
 * in Click, an accelerator in ToggleByUser; both change the state first and then report it through
 * TControl::Click and DoChange.
 */
#include "package/controls/ZpRadioCheckControl.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpStyleComponent.h"
#include "platform/VirtualKeys.h"

// Variants that cannot be compared may throw; for a group search that simply means "not equal".
bool ZpRadioCheckSameValue(const Variant &A, const Variant &B)
{
    try {
        return ZpVarSameValue(A, B);
    } catch (const std::exception &) {
        return false;
    }
}

namespace {

// A linear search; an empty list contains nothing, so the result is then false.
bool AnyEquals(const std::vector<Variant> &Values, const Variant &V)
{
    for (const Variant &E : Values)
        if (ZpRadioCheckSameValue(E, V))
            return true;
    return false;
}

// Double quotes around Text, a quote inside doubled.
QString Quoted(const QString &Text)
{
    QString R = Text;
    R.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + R + QLatin1Char('"');
}

} // namespace

TCustomZpRadioCheckControl::TCustomZpRadioCheckControl(TComponent *AOwner)
    : TCustomZpRadioCheckControl(AOwner, 0)
{
}

TCustomZpRadioCheckControl::TCustomZpRadioCheckControl(TComponent *AOwner, int GroupIndex)
    : TZpDataControlWithCanvas(AOwner), FGroupIndex(GroupIndex)
{
    TControlStyle S = ControlStyle();
    // Without double clicks, a quick second press arrives as an ordinary press and toggles again.
    // Without click events, the base does not call Click on its own, which leaves it to MouseUp
    // after its hit test.
    S.Exclude(csDoubleClicks);
    S.Exclude(csClickEvents);
    SetControlStyle(S);
    // The mark shows the state; the face keeps the parent's background.
    FDontUseSetAColor = true;
    SetParentColor(false);
    SetColor(clNone);
    // The callback ties bold in the first caption to FRequiredValue; the second caption has no
    // such rule.
    FCaptionInfo = std::make_unique<TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf>(this, this,
        [this](TZpCaptionedComponentCaption *, bool, QString &, std::int32_t &, TColor &, TFontStyles &Style) {
            if (FRequiredValue)
                Style.Include(fsBold);
            else
                Style.Exclude(fsBold);
        });
    FCaption2Info = std::make_unique<TZpCaptionedComponentCaptionWWtArAVtTEeRGNf>(this, this);
    FCaptionInfo->OnGetCaptionText = [this](TObject *) { return Text(); };
    FCaption2Info->OnGetCaptionText = [this](TObject *) { return FCaption2; };
    // The callback reads FImageListForControlType when it is called, but each caption text also
    // gets the type itself, so SetImageListForControlType must pass a change on to both.
    for (TZpCaptionedComponentCaption *C : {FCaptionInfo.get(), FCaption2Info.get()}) {
        C->OnGetImageList = [this](TObject *) { return GetCoreZpImageList(FImageListForControlType); };
        C->CaptionText()->SetImageListForControlType1(FImageListForControlType);
    }
    SetBounds(Left(), Top(), 121, 17);
}

TCustomZpRadioCheckControl::~TCustomZpRadioCheckControl()
{
    // The captions hold this control and callbacks into it, so they are freed while the control
    // and its base still exist.
    Destroying();
    FCaptionInfo.reset();
    FCaption2Info.reset();
}

TZpCheckState TCustomZpRadioCheckControl::GetState()
{
    return GetChecked(0) ? acbChecked : acbUnchecked;
}

// ---- properties

void TCustomZpRadioCheckControl::SetCaptionInfo(TZpCaptionedComponentCaption *Value)
{
    // Null is ignored; the control keeps its own caption object and only assigns to it.
    if (Value)
        FCaptionInfo->Assign(Value);
}

void TCustomZpRadioCheckControl::SetCaption2Info(TZpCaptionedComponentCaption *Value)
{
    if (Value)
        FCaption2Info->Assign(Value);
}

void TCustomZpRadioCheckControl::SetCaption2(const QString &Value)
{
    if (FCaption2 == Value)
        return;
    // The text lives in two places: the field, which the caption's callback returns, and the
    // caption text. Both must change together.
    FCaption2 = Value;
    FCaption2Info->CaptionText()->SetValue(Value);
    Repaint();
}

void TCustomZpRadioCheckControl::SetImageListForControlType(TCoreImageListType Value)
{
    if (FImageListForControlType == Value)
        return;
    FImageListForControlType = Value;
    FCaptionInfo->CaptionText()->SetImageListForControlType1(Value);
    FCaption2Info->CaptionText()->SetImageListForControlType1(Value);
    Invalidate();
}

void TCustomZpRadioCheckControl::SetButtonPosition(TButtonPosition Value)
{
    if (FButtonPosition == Value)
        return;
    FButtonPosition = Value;
    Invalidate();
}

void TCustomZpRadioCheckControl::SetIndent(int Value)
{
    if (FIndent == Value)
        return;
    FIndent = Value;
    Invalidate();
}

void TCustomZpRadioCheckControl::SetAutoSizeType(TAutoSizeType Value)
{
    if (FAutoSizeType == Value)
        return;
    FAutoSizeType = Value;
    Invalidate();
}

void TCustomZpRadioCheckControl::SetRequiredValue(bool Value)
{
    // The flag is set before the font because the first caption's style callback reads it. The
    // control's own font is changed too, so clearing the flag also removes a bold style that was
    // set by hand.
    FRequiredValue = Value;
    TFontStyles S = Font()->Style();
    if (Value)
        S.Include(fsBold);
    else
        S.Exclude(fsBold);
    Font()->SetStyle(S);
    FCaptionInfo->DoUpdateFont(false);
    Invalidate();
}

// ---- group operations

bool TCustomZpRadioCheckControl::IsGroupMember(TControl *C)
{
    if (C == this)
        return false;
    auto *M = dynamic_cast<TCustomZpRadioCheckControl *>(C);
    // A member must be of this control's class or a descendant of it, so a check box never joins a
    // group of radio buttons. The test is one-sided: a control of a derived class does not count
    // one of its base class as a member.
    return M && M->InheritsFrom(ClassType()) && M->FGroupIndex == FGroupIndex;
}

// Members come in the order of the parent's controls, with this control at its own place; without
// a parent it is the only member. The pointers are not owned and hold only as long as the controls
// live. The index -1 is matched here like any other.
std::vector<TCustomZpRadioCheckControl *> TCustomZpRadioCheckControl::GroupMembers()
{
    std::vector<TCustomZpRadioCheckControl *> L;
    TWinControl *P = Parent();
    if (!P) {
        L.push_back(this);
        return L;
    }
    for (int i = 0; i < P->ControlCount(); ++i) {
        TControl *C = P->Controls(i);
        if (C == this)
            L.push_back(this);
        else if (IsGroupMember(C))
            L.push_back(static_cast<TCustomZpRadioCheckControl *>(C));
    }
    return L;
}

std::vector<TCustomZpRadioCheckControl *> TCustomZpRadioCheckControl::SettingsMembers()
{
    // For the settings string, a control with index -1 speaks only for itself.
    if (FGroupIndex == -1)
        return {this};
    return GroupMembers();
}

bool TCustomZpRadioCheckControl::IsAnyItemChecked()
{
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        if (M->GetChecked(0))
            return true;
    return false;
}

// An empty list gives true, as no value in it is left unchecked; IsAnyOfThisValuesChecked gives
// false for it.
bool TCustomZpRadioCheckControl::AreAllThisValuesChecked(const std::vector<Variant> &Values)
{
    const std::vector<Variant> Checked = GetCheckedValues();
    for (const Variant &V : Values)
        if (!AnyEquals(Checked, V))
            return false;
    return true;
}

bool TCustomZpRadioCheckControl::IsAnyOfThisValuesChecked(const std::vector<Variant> &Values)
{
    const std::vector<Variant> Checked = GetCheckedValues();
    for (const Variant &V : Values)
        if (AnyEquals(Checked, V))
            return true;
    return false;
}

// Null values and duplicates are kept, one entry for each member.
std::vector<Variant> TCustomZpRadioCheckControl::GetAllValues()
{
    std::vector<Variant> L;
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        L.push_back(M->FValue);
    return L;
}

namespace {

QString JoinValues(const std::vector<Variant> &Values, const QString &Separator, const QString &Prefix,
    const QString &Postfix)
{
    QString R;
    // Each value brings its own separator and the last one is cut off afterwards. The values 1,
    // Null and 3 with "," and quotes around them give '1','3', and after the cut '1','3'.
    for (const Variant &V : Values)
        if (!V.IsNull())
            R += Prefix + VarToStr(V) + Postfix + Separator;
    R.chop(Separator.size());
    return R;
}

} // namespace

QString TCustomZpRadioCheckControl::GetAllValuesAsString(const QString &Separator, const QString &Prefix,
    const QString &Postfix)
{
    return JoinValues(GetAllValues(), Separator, Prefix, Postfix);
}

// This control's value comes first if it is checked, then the others in the parent's order: asked
// on B with A, B and C checked, the result is B, A, C.
std::vector<Variant> TCustomZpRadioCheckControl::GetCheckedValues()
{
    std::vector<Variant> L;
    if (GetChecked(0))
        L.push_back(FValue);
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        if (M != this && M->GetChecked(0))
            L.push_back(M->FValue);
    return L;
}

QString TCustomZpRadioCheckControl::GetCheckedValuesAsString(const QString &Separator, const QString &Prefix,
    const QString &Postfix)
{
    return JoinValues(GetCheckedValues(), Separator, Prefix, Postfix);
}

QString TCustomZpRadioCheckControl::GetInParams(const QString &Default)
{
    // Each value is one SQL literal: a quote inside is doubled so that it cannot end it.
    std::vector<Variant> Escaped;
    // A null stays null so that JoinValues leaves it out; turned into text, it would become a
    // literal. O'Brien becomes 'O''Brien'.
    for (const Variant &V : GetCheckedValues())
        Escaped.push_back(V.IsNull() ? V : Variant(VarToStr(V).replace(QLatin1Char('\''), QStringLiteral("''"))));
    const QString R = JoinValues(Escaped, QStringLiteral(","), QStringLiteral("'"), QStringLiteral("'"));
    if (!R.isEmpty())
        return R;
    // Reached when nothing with a value is checked. Default is returned exactly as given, without
    // quoting, so the caller has to pass finished SQL; the empty literal keeps an IN list from
    // being empty.
    return Default.isEmpty() ? QStringLiteral("''") : Default;
}

void TCustomZpRadioCheckControl::SetCheckedValues(const std::vector<Variant> &Values)
{
    // Members whose value is not listed are unchecked, so an empty list clears the group. In a
    // radio group each match clears the one before it, so the last match stays checked.
    SetChecked(0, AnyEquals(Values, FValue));
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        if (M != this)
            M->SetChecked(0, AnyEquals(Values, M->FValue));
}

void TCustomZpRadioCheckControl::SetCheckedValuesAsString(const QString &Values, const QString &Separator)
{
    std::vector<Variant> L;
    qsizetype Pos = 0;
    if (!Separator.isEmpty())
        for (qsizetype At = Values.indexOf(Separator); At >= 0; At = Values.indexOf(Separator, Pos)) {
            L.emplace_back(Values.mid(Pos, At - Pos));
            Pos = At + Separator.size();
        }
    const QString Last = Values.mid(Pos);
    if (!Last.isEmpty())
        L.emplace_back(Last);
    SetCheckedValues(L);
}

Variant TCustomZpRadioCheckControl::GetCheckedValue()
{
    // The own value is the starting point; a checked member elsewhere in the group replaces it,
    // the last one in the parent's order if there are several.
    Variant R = FValue;
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        if (M != this && M->GetChecked(0))
            R = M->FValue;
    return R;
}

void TCustomZpRadioCheckControl::SetCheckedValue(const Variant &Value)
{
    // If no member has the value, the whole group ends up unchecked.
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        M->SetChecked(0, ZpRadioCheckSameValue(M->FValue, Value));
}

bool TCustomZpRadioCheckControl::GetGroupModified()
{
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        if (M->GetModified())
            return true;
    return false;
}

// Puts the states back to the stored enter values; SetGroupValueToEnter goes the other way and
// makes the present states the new reference for GetModified.
void TCustomZpRadioCheckControl::SetGroupEnterToValue()
{
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        M->SetEnterToValue();
}

void TCustomZpRadioCheckControl::SetGroupValueToEnter()
{
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        M->SetValueToEnter();
}

void TCustomZpRadioCheckControl::SetGroupReadOnly(bool NewValue)
{
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        M->SetReadOnly(NewValue);
}

void TCustomZpRadioCheckControl::SetGroupEnabled(bool NewValue)
{
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        M->SetEnabled(NewValue);
}

void TCustomZpRadioCheckControl::SetGroupTabStop(bool NewValue)
{
    for (TCustomZpRadioCheckControl *M : GroupMembers())
        M->SetTabStop(NewValue);
}

int TCustomZpRadioCheckControl::GetGroupItemCount()
{
    return int(GroupMembers().size());
}

// ---- settings string

QString TCustomZpRadioCheckControl::iGetSettingsStr()
{
    // Checked members 1 and a nameless-valued Other give "1" "Other" with a space after each; a
    // null value is written as the control's name. The "*" for an empty selection differs from an
    // empty string, which iSetSettings takes as a request for the default.
    QString R;
    for (TCustomZpRadioCheckControl *M : SettingsMembers())
        if (M->GetChecked(0))
            R += Quoted(M->FValue.IsNull() ? M->Name() : VarToStr(M->FValue)) + QLatin1Char(' ');
    return R.isEmpty() ? QStringLiteral("*") : R;
}

void TCustomZpRadioCheckControl::iSetSettings(const QString &Value)
{
    if (Value.isEmpty()) {
        // The call repeats only with a text that is not empty, so it goes one level deep. Without
        // a default the present states stay.
        const QString Default = Settings_Get(true);
        if (!Default.isEmpty())
            iSetSettings(Default);
        return;
    }
    const std::vector<TCustomZpRadioCheckControl *> Members = SettingsMembers();
    // Index 0 is needed here, since a radio button refuses to be unchecked with any other index.
    for (TCustomZpRadioCheckControl *M : Members)
        M->SetChecked(0, false);
    if (Value == QLatin1String("*"))
        return;
    // A group cannot have more members than the parent has controls, so this limit fits every
    // string written for the same controls and still ends the loop on a longer one.
    const int MaxTokens = Parent() ? Parent()->ControlCount() : int(Members.size());
    QString Rest = Value;
    for (int i = 0; i < MaxTokens; ++i) {
        QString Token, Tail;
        GetFirstParam(Rest, Token, Tail, QLatin1Char('"'));
        if (Token.isEmpty())
            break;
        // A token may be a value or a control name, and every member that matches is checked.
        for (TCustomZpRadioCheckControl *M : Members)
            if ((!M->FValue.IsNull() && VarToStr(M->FValue) == Token) || M->Name() == Token)
                M->SetChecked(0, true);
        Rest = Tail;
    }
}

// ---- painting and hit tests

std::unique_ptr<TZpStyleComponent> TCustomZpRadioCheckControl::PrepareStyleComponent(TCanvas *ACanvas)
{
    // Returns null when the control has no style component class, so callers must test the result.
    // A null canvas asks for measuring only: the component then gets no control to draw for and no
    // focus state.
    const TZpStyleComponentClass Class = GetStyleComponent(this);
    if (!Class)
        return nullptr;
    const TPoint Screen = GetMouseCursorPosOnScreen();
    std::unique_ptr<TZpStyleComponent> P(Class.Create(this, ACanvas ? this : nullptr, ClientRect(), ACanvas,
        Screen, OriginalScreenToClient(Screen), Color(), 0));
    P->SetControlIsVisible(Visible());
    P->SetControlIsEnabled(Enabled());
    if (ACanvas)
        P->SetControlIsFocusedOnForeground(Focused());
    P->SetControlPressedParts(Pressed() ? cZpNineSlices : TZpStyleComponentParts());
    P->SetControlHasTabStopWanted(TabStopWanted());
    P->SetControlWasChanged(ShowsChange());
    P->SetControlIsReadOnly(ReadOnly());
    P->SetControlCanUseRecoloring(UseRecoloring());
    P->SetControlIconLeftIndent(FIndent);
    P->SetControlIconPosition(FButtonPosition);
    P->SetControlIconState(GetState());
    // An empty text is passed as no caption at all; HitsToggleArea therefore tests the pointer
    // before it uses the rectangle.
    P->SetControlCaptionInfo1(Text().isEmpty() ? nullptr : FCaptionInfo.get());
    P->SetControlCaptionInfo2(FCaption2.isEmpty() ? nullptr : FCaption2Info.get());
    P->SetControlActualWidth(ClientWidth());
    P->SetControlActualHeight(ClientHeight());
    if (TWinControl *Pa = Parent()) {
        P->SetControlParentWidth(Pa->ClientWidth());
        P->SetControlParentHeight(Pa->ClientHeight());
        P->SetControlZeroPointInParent(OriginalClientToParent(TPoint(0, 0)));
    }
    P->SetControlAlign(Align());
    P->SetControlAutoSizeType(FAutoSizeType);
    return P;
}

void TCustomZpRadioCheckControl::PaintWith(const std::function<void(TZpStyleComponent &)> &Steps,
    const std::function<void(TZpStyle &)> &ByStyle)
{
    // A hidden control is still drawn in the designer, where it has to be found and selected.
    if ((!Visible() && !ComponentState().Contains(csDesigning)) || ClientWidth() <= 0 || ClientHeight() <= 0)
        return;
    // Any style but vsOldStyle is drawn by the style object alone; the steps and the autosizing
    // below are not used then.
    if (VisualStyle() != vsOldStyle) {
        if (TZpStyle *S = GetStyle(this))
            ByStyle(*S);
        return;
    }
    std::unique_ptr<TZpStyleComponent> P = PrepareStyleComponent(Canvas());
    if (!P)
        return;
    // A wrong size is corrected first and nothing is drawn; the requested repaint then draws at
    // the new size.
    if (P->AutosizeNeeded()) {
        SetClientSize(P->ControlNewWidth(), P->ControlNewHeight());
        Invalidate();
        return;
    }
    Steps(*P);
    // Written to the field and not through SetAutoSizeType, which would request another repaint
    // from within painting.
    FAutoSizeType = P->ControlAutoSizeType();
}

// The same correction as in PaintWith but without drawing; false means that the size already fits
// or that there is no style component.
bool TCustomZpRadioCheckControl::AutoSizeNow()
{
    std::unique_ptr<TZpStyleComponent> P = PrepareStyleComponent(nullptr);
    if (!P || !P->AutosizeNeeded())
        return false;
    SetClientSize(P->ControlNewWidth(), P->ControlNewHeight());
    FAutoSizeType = P->ControlAutoSizeType();
    return true;
}

TRect TCustomZpRadioCheckControl::MarkRect()
{
    std::unique_ptr<TZpStyleComponent> P = PrepareStyleComponent(nullptr);
    return P ? P->GetControlIconRect() : TRect();
}

bool TCustomZpRadioCheckControl::HitsToggleArea(TPoint Pt)
{
    std::unique_ptr<TZpStyleComponent> P = PrepareStyleComponent(nullptr);
    if (!P)
        return false;
    // The component is new, so its regions are worked out before the caption rectangles are read.
    // Points beside the captions and the mark do not toggle.
    P->PrepareAllRegions(false);
    return (P->ControlCaptionInfo1() && P->ControlCaptionRect1().Contains(Pt)) ||
           (P->ControlCaptionInfo2() && P->ControlCaptionRect2().Contains(Pt)) || P->GetControlIconRect().Contains(Pt);
}

// ---- overrides

void TCustomZpRadioCheckControl::DoSetFocus()
{
    TZpDataControlWithCanvas::DoSetFocus();
    Invalidate();
}

void TCustomZpRadioCheckControl::DoKillFocus()
{
    TZpDataControlWithCanvas::DoKillFocus();
    Invalidate();
}

TZpImageList *TCustomZpRadioCheckControl::GetAnyImageListForHint()
{
    return GetCoreZpImageList(ImageListForHintType());
}

void TCustomZpRadioCheckControl::DoEnabledChanged()
{
    TZpDataControlWithCanvas::DoEnabledChanged();
    if (!Enabled()) {
        // KeyUp ignores the space key on a disabled control, so a key held at this moment would
        // leave its flag set.
        FMouseDown = false;
        FKeyDown = false;
    }
    Invalidate();
}

QString TCustomZpRadioCheckControl::GetCaptionForErrorReport()
{
    return Text().isEmpty() ? Name() : Text();
}

void TCustomZpRadioCheckControl::DoMouseEnter()
{
    TZpDataControlWithCanvas::DoMouseEnter();
    Invalidate();
}

void TCustomZpRadioCheckControl::DoMouseLeave()
{
    TZpDataControlWithCanvas::DoMouseLeave();
    Invalidate();
}

// Flag is FMouseDown or FKeyDown. Repaint draws at once, so the pressed look is visible before the
// click is handled.
void TCustomZpRadioCheckControl::PressedChanged(bool &Flag, bool Value)
{
    Flag = Value;
    Repaint();
}

void TCustomZpRadioCheckControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && Enabled()) {
        if (CanFocus())
            SetFocus();
        PressedChanged(FMouseDown, true);
    }
    TZpDataControlWithCanvas::MouseDown(Button, Shift, X, Y);
}

void TCustomZpRadioCheckControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbLeft) {
        TZpDataControlWithCanvas::MouseUp(Button, Shift, X, Y);
        return;
    }
    if (Enabled() && !ReadOnly() && HitsToggleArea(TPoint(X, Y)))
        Click();
    TZpDataControlWithCanvas::MouseUp(Button, Shift, X, Y);
    // Outside the condition above, so that a release beside the caption or on a read-only control
    // also ends the press.
    PressedChanged(FMouseDown, false);
}

void TCustomZpRadioCheckControl::KeyDown(WORD &Key, TShiftState Shift)
{
    if (Key == VK_SPACE && Enabled()) {
        // A held key repeats KeyDown but sends one KeyUp, so the click waits for the release.
        PressedChanged(FKeyDown, true);
        return;
    }
    TZpDataControlWithCanvas::KeyDown(Key, Shift);
}

void TCustomZpRadioCheckControl::KeyUp(WORD &Key, TShiftState Shift)
{
    if (Key == VK_SPACE && Enabled()) {
        // The flag is cleared directly, as the Repaint after Click shows the release and the new
        // state together.
        FKeyDown = false;
        Click();
        Repaint();
        return;
    }
    TZpDataControlWithCanvas::KeyUp(Key, Shift);
}

void TCustomZpRadioCheckControl::ToggleByUser()
{
    if (CanFocus())
        SetFocus();
    if (ReadOnly())
        return;
    // Index 1 marks a change by the user, with which a checked radio button stays checked.
    // TControl::Click is called directly because this class's own Click would change the state a
    // second time.
    SetChecked(1, !GetChecked(0));
    TControl::Click();
    DoChange();
}

void TCustomZpRadioCheckControl::Click()
{
    if (!CanChange()) {
        TControl::Click();
        return;
    }
    if (!ReadOnly() && Enabled()) {
        // The state changes before TControl::Click, so a click handler already sees the new one.
        ChangeOnClick();
        if (CanFocus())
            SetFocus();
    }
    TControl::Click();
    DoChange();
}

void TCustomZpRadioCheckControl::CMDialogChar(TMessage &Message)
{
    const QChar Key = QChar(char16_t(Message.WParam)).toUpper();
    bool Found = FCaptionInfo->AcceleratorList().contains(Key);
    if (!Found)
        Found = FCaption2Info->AcceleratorList().contains(Key);
    // Shift and Ctrl must be up: AltGr arrives as Ctrl with Alt and types characters, which must
    // not toggle anything. Other bits, such as mouse buttons, are masked out.
    const bool AltOnly =
        (KeyDataToShiftState(Message.LParam) & TShiftState{ssShift, ssAlt, ssCtrl}) == TShiftState{ssAlt};
    if (Found && Visible() && Enabled() && CanFocus() && AltOnly) {
        ToggleByUser();
        // A result of 1 marks the key as handled, so the search for an accelerator ends here.
        Message.Result = 1;
        return;
    }
    TZpDataControlWithCanvas::CMDialogChar(Message);
}

void TCustomZpRadioCheckControl::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_DESIGNHITTEST) {
        // In the designer, a result of 1 hands the mouse to the control, so a click on the mark
        // works there while the rest still selects and drags.
        Message.Result = MarkRect().Contains(SmallPointToPoint(Message.LParam)) ? 1 : 0;
        return;
    }
    TZpDataControlWithCanvas::Dispatch(Message);
    // The reading order moves the mark and the captions.
    if (Message.Msg == CM_BIDIMODECHANGED)
        Invalidate();
}

void TCustomZpRadioCheckControl::ChangeScale(int M, int D)
{
    InvalidateWhole();
    TZpDataControlWithCanvas::ChangeScale(M, D);
}

void TCustomZpRadioCheckControl::CMFontChanged(TMessage &Message)
{
    TZpDataControlWithCanvas::CMFontChanged(Message);
    // After the base has taken over the new font, both captions must renew theirs.
    FCaptionInfo->DoUpdateFont(false);
    FCaption2Info->DoUpdateFont(false);
    Invalidate();
}

void TCustomZpRadioCheckControl::CMTextChanged(TMessage &Message)
{
    TZpDataControlWithCanvas::CMTextChanged(Message);
    // The caption text keeps its own copy of the text, which must follow each change.
    FCaptionInfo->CaptionText()->SetValue(Text());
    Repaint();
}

void TCustomZpRadioCheckControl::CMColorChanged(TMessage &Message)
{
    TZpDataControlWithCanvas::CMColorChanged(Message);
    // While the form loads, further properties are still to come, so no repaint is requested yet.
    if (!ComponentState().Contains(csLoading))
        Invalidate();
}

void TCustomZpRadioCheckControl::CMHintShow(TMessage &Message)
{
    if (GetComponentHint().isEmpty()) {
        // A result of 1 keeps the hint window from showing, as there is no text for it.
        Message.Result = 1;
        return;
    }
    TZpDataControlWithCanvas::CMHintShow(Message);
}

void TCustomZpRadioCheckControl::WMEraseBkgnd(TMessage &Message)
{
    // A result of 1 reports the background as done, which avoids flicker; Paint must therefore
    // cover the whole client area.
    Message.Result = 1;
}
