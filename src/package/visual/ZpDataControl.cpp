// The read-only control with its managed tab stop, the data control with its state colours and
// the colour set they keep.
#include "package/visual/ZpDataControl.h"

TZpControl::TZpControl(TComponent *AOwner) : TZpWinControl(AOwner)
{
    // Goes past this class's own setter. FTabStop starts as true and FReadOnly as false, so the
    // effective and the wanted tab stop agree from the start.
    TWinControl::SetTabStop(true);
}

void TZpControl::ApplyTabStopRule()
{
    TWinControl::SetTabStop(FReadOnly && FTabStopAutoChange ? false : FTabStop);
}

void TZpControl::SetReadOnly(bool NewValue)
{
    // The correction runs before the comparison, so a descendant that turns the new value back
    // into the current one makes the whole call a no-op.
    MakeCorrectionOfNewValueOfReadOnly(NewValue);
    if (NewValue == FReadOnly)
        return;
    FReadOnly = NewValue;
    // FReadOnly already holds the new value here. Both the tab stop rule and DoSetReadOnly, where
    // TZpDataControl picks its colour, read it back through the object.
    ApplyTabStopRule();
    DoSetReadOnly(NewValue);
    InvalidateWhole();
}

void TZpControl::SetTabStopAutoChange(bool Value)
{
    if (FTabStopAutoChange == Value)
        return;
    FTabStopAutoChange = Value;
    // The wanted tab stop for now; the rule is applied again at the next ReadOnly change.
    TWinControl::SetTabStop(FTabStop);
}

void TZpControl::SetWTabStop(bool Value)
{
    if (FTabStop == Value)
        return;
    FTabStop = Value;
    // While the rule holds the tab stop off, only the wish is stored; ApplyTabStopRule puts it
    // into effect when ReadOnly goes off.
    if (!(FReadOnly && FTabStopAutoChange))
        TWinControl::SetTabStop(Value);
}

void TZpControl::SetTabStop(bool Value)
{
    // With the rule in force the effective value changes alone. If the wanted value is false,
    // SetTabStop(true) on a read-only control lasts only until the next ReadOnly change applies
    // the wanted false again.
    if (!(FReadOnly && FTabStopAutoChange))
        FTabStop = Value;
    TWinControl::SetTabStop(Value);
}

void TZpControl::SetCaptionFormat(const QString &Value)
{
    if (FCaptionFormat != Value)
        FCaptionFormat = Value;
}

void TZpControl::DoEnabledChanged()
{
    Invalidate();
}

void TZpControl::Loaded()
{
    TZpWinControl::Loaded();
    // Inverted first, so that the setter sees a change and applies the rule and its hooks.
    const bool Loaded = FReadOnly;
    FReadOnly = !Loaded;
    SetReadOnly(Loaded);
}

void TZpControl::CMEnabledChanged(TMessage &Message)
{
    TZpWinControl::CMEnabledChanged(Message);
    DoEnabledChanged();
}

// ---------------------------------------------------------------------------------------------

bool TZpDataControlColors::OwnerTold() const
{
    // A stored state is read property by property, so messages sent then would act on half-read
    // values; the owner's Loaded sends CM_PARENTCOLORCHANGED itself once reading is over.
    return FOwner && FOwner->Parent() && !FOwner->ComponentState().Contains(csReading);
}

void TZpDataControlColors::SetParentColor(bool Value)
{
    if (FParentColor == Value)
        return;
    FParentColor = Value;
    if (OwnerTold())
        FOwner->Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TZpDataControlColors::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    if (OwnerTold()) {
        // Cleared before the message, since GetFaceColor returns FColor only with ParentColor off.
        // While the owner is being read the flag stays as it is, so the order of the stored
        // properties does not matter.
        FParentColor = false;
        FOwner->Perform(CM_COLORCHANGED, 0, 0);
    }
}

void TZpDataControlColors::SetStateColor(TColor &Field, TColor Value)
{
    // Shared by the five state colours. Invalidating is enough, because the paint handlers run
    // SetAColor before they paint.
    if (Field == Value)
        return;
    Field = Value;
    if (FOwner)
        FOwner->InvalidateControl();
}

void TZpDataControlColors::SetColorNormal(TColor Value)
{
    SetStateColor(FColorNormal, Value);
}

void TZpDataControlColors::SetColorFocused(TColor Value)
{
    SetStateColor(FColorFocused, Value);
}

void TZpDataControlColors::SetColorChanged(TColor Value)
{
    SetStateColor(FColorChanged, Value);
}

void TZpDataControlColors::SetColorReadOnly(TColor Value)
{
    SetStateColor(FColorReadOnly, Value);
}

void TZpDataControlColors::SetColorError(TColor Value)
{
    SetStateColor(FColorError, Value);
}

void TZpDataControlColors::AssignTo(TPersistent *Dest)
{
    auto *Other = dynamic_cast<TZpDataControlColors *>(Dest);
    if (!Other) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // The fields are written directly: SetColor on a destination whose owner is told would switch
    // off the ParentColor just copied.
    Other->FParentColor = FParentColor;
    Other->FColor = FColor;
    Other->FColorNormal = FColorNormal;
    Other->FColorFocused = FColorFocused;
    Other->FColorChanged = FColorChanged;
    Other->FColorReadOnly = FColorReadOnly;
    Other->FColorError = FColorError;
    // Sent once, after the last field. If ParentColor was copied as true, the first message
    // replaces the copied face colour by that of the destination's own parent.
    if (Other->OwnerTold()) {
        Other->FOwner->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        Other->FOwner->Perform(CM_COLORCHANGED, 0, 0);
    }
}

// ---------------------------------------------------------------------------------------------

TZpDataControl::TZpDataControl(TComponent *AOwner)
    : TZpControlWithReadOnly(AOwner), FColors(std::make_unique<TZpDataControlColors>(this))
{
    SetControlStyle((ControlStyle() - TControlStyle{csFixedWidth, csFixedHeight}) | TControlStyle{csSetCaption});
    // A control built in code is never loaded: it takes its state colour at once.
    SetAColor();
}

TZpDataControl::~TZpDataControl()
{
    Destroying();
    FColors.reset();
}

void TZpDataControl::SetColors(TZpDataControlColors *Value)
{
    // The contents are copied and the set itself stays, so a pointer obtained from Colors()
    // remains valid.
    if (Value && FColors)
        FColors->Assign(Value);
}

void TZpDataControl::SetUseRecoloring(bool Value)
{
    if (FUseRecoloring == Value)
        return;
    FUseRecoloring = Value;
    if (Value)
        SetParentFont(false);
    SetAColor();
}

void TZpDataControl::SetUseTextRecoloring(bool Value)
{
    if (FUseTextRecoloring != Value)
        FUseTextRecoloring = Value;
}

void TZpDataControl::SetAColor()
{
    // FColors is null once the destructor has dropped the set.
    if (FDontUseSetAColor || !FColors)
        return;
    // The first match wins. A read-only control with focus gets ColorReadOnly, and a focused one
    // with a changed value shows ColorFocused until focus leaves. With UseRecoloring off only the
    // normal and read-only colours remain.
    TColor C = FColors->ColorNormal();
    if (ReadOnly() || !Enabled())
        C = FColors->ColorReadOnly();
    else if (FUseRecoloring && Focused())
        C = FColors->ColorFocused();
    else if (FUseRecoloring && GetModified())
        C = FColors->ColorChanged();
    SetControlColor(C);
}

TColor TZpDataControl::GetFaceColor()
{
    if (!Parent())
        return TColor(0xFFFFFF);
    if (FColors && !FColors->ParentColor())
        return FColors->Color();
    // Climbs through nested data controls until one has a face colour of its own, has no parent,
    // or sits on another kind of control.
    if (auto *P = dynamic_cast<TZpDataControl *>(Parent()))
        return P->GetFaceColor();
    return Parent()->Color();
}

void TZpDataControl::WndProc(TMessage &Message)
{
    // Runs before the inherited handler, so that it already finds the new face colour. A non-zero
    // WParam says that LParam carries the colour. FColor is written directly, because SetColor
    // would end ParentColor and send another message.
    if (Message.Msg == CM_PARENTCOLORCHANGED && FColors && FColors->ParentColor()) {
        if (Message.WParam != 0)
            FColors->FColor = TColor(Message.LParam);
        else if (auto *P = dynamic_cast<TZpDataControl *>(Parent()))
            FColors->FColor = P->GetFaceColor();
        else if (Parent())
            FColors->FColor = Parent()->Color();
        FColors->FParentColor = true;
    }
    TZpControlWithReadOnly::WndProc(Message);
}

void TZpDataControl::DoSetReadOnly(bool NewValue)
{
    TZpControlWithReadOnly::DoSetReadOnly(NewValue);
    SetAColor();
}

void TZpDataControl::DoEnabledChanged()
{
    Invalidate();
    SetAColor();
    InvalidateWhole();
}

void TZpDataControl::DoSetFocus()
{
    SetAColor();
    TZpControlWithReadOnly::DoSetFocus();
}

void TZpDataControl::DoKillFocus()
{
    SetAColor();
    TZpControlWithReadOnly::DoKillFocus();
}

void TZpDataControl::DoEnter()
{
    SetAColor();
    TZpControlWithReadOnly::DoEnter();
}

void TZpDataControl::EditorShow(bool Focus, bool UnRoll)
{
    SetValueToEnter();
    TZpControlWithReadOnly::EditorShow(Focus, UnRoll);
}

void TZpDataControl::Loaded()
{
    TZpControlWithReadOnly::Loaded();
    // Colour changes made during reading were not reported, so the inherited face colour is worked
    // out now, before the state colour.
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    SetAColor();
}

void TZpDataControl::DoBeforeNCPaint()
{
    TZpControlWithReadOnly::DoBeforeNCPaint();
    // A changed entry value sends no message in this class, so the state is judged again before
    // each painting, here and in WMPaint.
    SetAColor();
}

void TZpDataControl::CMTextChanged(TMessage &Message)
{
    // New text can change the result of GetModified, and with it the colour.
    SetAColor();
    TZpControlWithReadOnly::CMTextChanged(Message);
}

void TZpDataControl::WMPaint(TMessage &Message)
{
    SetAColor();
    TZpControlWithReadOnly::WMPaint(Message);
}
