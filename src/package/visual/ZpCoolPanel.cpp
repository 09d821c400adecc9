// The collapsible captioned panel: collapse and expand (with the animation), the bar's buttons,
// hints and paint, the settings string.
#include "package/visual/ZpCoolPanel.h"

#include "package/foundation/ZpLng.h"
#include "package/visual/ZpCheckBoxChildren.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpResizeRealign.h"
#include "package/visual/ZpWinControlShared.h"
#include "platform/Application.h"

#include <algorithm>

namespace {

// The animation's own message: the timer goes once the last step is done.
constexpr UINT WM_ZP_ROLL_DONE = WM_USER + 1;
// Milliseconds between two steps of the roll. With at most ten steps, as Roll sets them up, a
// collapse takes about a tenth of a second.
constexpr int RollInterval = 10;

} // namespace

// ---- bar -------------------------------------------------------------------------------------

TZpCoolPanelCaption::TZpCoolPanelCaption(TCustomZpCoolPanel *ACoolPanel) : FCoolPanel(ACoolPanel) {}

// The panel's constructor connects OnChange to ChangeProc, so a change of the bar ends in a
// realign and a repaint of the panel.
void TZpCoolPanelCaption::Changed()
{
    if (OnChange)
        OnChange(this);
}

// Choosing cbkHide also switches double clicks on the bar off, because a toggle would then make
// the whole panel invisible. Going back to another kind does not switch them on again.
void TZpCoolPanelCaption::SetButtonKind(TZpCoolPanelButtonKind Value)
{
    if (FButtonKind == Value)
        return;
    FButtonKind = Value;
    if (Value == cbkHide)
        FEnableDblClicks = false;
    Changed();
}

// The bar stores no text of its own. It reads and writes the panel's, so the two cannot differ.
QString TZpCoolPanelCaption::Text() const
{
    return FCoolPanel ? FCoolPanel->Text() : QString();
}

void TZpCoolPanelCaption::SetText(const QString &Value)
{
    if (FCoolPanel)
        FCoolPanel->SetText(Value);
}

void TZpCoolPanelCaption::Assign(TPersistent *Source)
{
    auto *S = dynamic_cast<TZpCoolPanelCaption *>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    if (S == this)
        return;
    // The fields are copied directly rather than through setters, so the panel realigns once, at
    // the end, and the double click setting arrives as the source has it. The owning panel, the
    // handler and the text are not part of the copy.
    FImageIndex = S->FImageIndex;
    FImageIndexBtnUnroll = S->FImageIndexBtnUnroll;
    FImageIndexBtnRoll = S->FImageIndexBtnRoll;
    FImageIndexBtnClose = S->FImageIndexBtnClose;
    FHeight = S->FHeight;
    FVisible = S->FVisible;
    FButtonVisible = S->FButtonVisible;
    FEnableHot = S->FEnableHot;
    FEnableDblClicks = S->FEnableDblClicks;
    FColor = S->FColor;
    FButtonColor = S->FButtonColor;
    FButtonKind = S->FButtonKind;
    Changed();
}

// ---- panel -----------------------------------------------------------------------------------

TCustomZpCoolPanel::TCustomZpCoolPanel(TComponent *AOwner)
    : TCustomZpPanel(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAlTEe>())
{
    SetBevelKind(bkNone);
    FCaption = std::make_unique<TZpCoolPanelCaption>(this);
    FCaption->OnChange = [this](TObject *Sender) { ChangeProc(Sender); };
    // A panel made in code keeps the panel's default height as its expanded height until
    // something sets it.
    FRollHeight = Height();
    // Recording of height changes is switched on last. The 200 set here is therefore the height
    // the panel starts with, not its expanded height.
    SetBounds(Left(), Top(), 150, 200);
    FOldHeight = 200;
    FEnChangeH = true;
}

TCustomZpCoolPanel::~TCustomZpCoolPanel()
{
    // Marking the panel as being destroyed comes first, since the events and the focus moves test
    // that state. The timer goes before the bar because its ticks read the bar's height.
    Destroying();
    FRollTimer.reset();
    FCaption.reset();
}

TZpCaptionedComponentCaptionClass TCustomZpCoolPanel::GetCaptionInfoClass()
{
    return TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAlTEe>();
}

// The states in which the panel must not move the focus by itself. iShow and MouseDown ask this
// before FocusFirstItem.
bool TCustomZpCoolPanel::Busy() const
{
    const TComponentState S = ComponentState();
    return S.Contains(csLoading) || S.Contains(csDesigning) || S.Contains(csDestroying);
}

void TCustomZpCoolPanel::ChangeProc(TObject *)
{
    // The bar's height and visibility decide where the client area begins (AdjustClientRect), so
    // the children have to be laid out again before the repaint.
    Realign();
    Invalidate();
}

void TCustomZpCoolPanel::SetRolled(bool Value)
{
    if (FRolled == Value)
        return;
    // While loading, just the flag is stored, and Loaded applies the height and the tab stops once
    // all properties are known.
    if (!ComponentState().Contains(csLoading)) {
        if (Value)
            iHide(true);
        else
            iShow(true);
    }
    // iHide and iShow compare the old flag with the new one to decide whether to roll, so it must
    // not be set before them. They return early without a bar, and then this line alone records
    // the state.
    FRolled = Value;
}

void TCustomZpCoolPanel::SetRollHeight(int Value)
{
    FRollHeight = Value;
    // A collapsed panel just remembers the value, and the next expansion goes to it.
    if (!FRolled && !ComponentState().Contains(csLoading) && Height() != FRollHeight)
        SetHeight(FRollHeight);
}

void TCustomZpCoolPanel::SetMinRollHeight(int Value)
{
    FMinRollHeight = Value;
    // The minimum can raise the current height but does not shrink it: at height 200 a minimum of
    // 250 gives 250, a minimum of 100 leaves 200.
    if (!FRolled && !ComponentState().Contains(csLoading) && std::max(Height(), FMinRollHeight) != Height())
        SetHeight(std::max(Height(), FMinRollHeight));
}

void TCustomZpCoolPanel::SetSelectBtnVisible(bool Value)
{
    if (FSelectBtnVisible == Value)
        return;
    FSelectBtnVisible = Value;
    Invalidate();
}

void TCustomZpCoolPanel::SetCaption(TZpCoolPanelCaption *Value)
{
    // The bar stays the panel's own: a given one is copied, never taken over.
    if (Value && Value != FCaption.get()) {
        FCaption->Assign(Value);
        Invalidate();
    }
}

void TCustomZpCoolPanel::SetNewStyleOnShowOnHideCall(bool Value)
{
    // Once loading is over the property can be switched on but not off. A false is accepted only
    // from the stored form.
    if (ComponentState().Contains(csLoading) || Value)
        FNewStyleOnShowOnHideCall = Value;
}

void TCustomZpCoolPanel::SetHeightSafe(int)
{
    SetHeight(TestMaxSafeHeight(this, Height()));
}

void TCustomZpCoolPanel::SetName(const QString &Value)
{
    // The text follows the name as long as it still equals the old name, so a text of the user's
    // own is kept. The comparison has to come before the inherited call, which replaces the name.
    const bool Follow = !ComponentState().Contains(csLoading) && Text() == Name() &&
                        (!dynamic_cast<TControl *>(Owner()) || !Owner()->ComponentState().Contains(csLoading));
    TCustomZpPanel::SetName(Value);
    if (Follow)
        SetText(Value);
}

void TCustomZpCoolPanel::SetAllCheck(bool NewState)
{
    ZpSetAllCheckBoxChildren(this, NewState);
}

void TCustomZpCoolPanel::CheckStatesChanged()
{
    // The icon of the select button is drawn from the children's check states, so it has to be
    // painted anew.
    Repaint();
}

bool TCustomZpCoolPanel::AnyItemFocused()
{
    // MouseDown uses this to leave the focus alone when a control inside the panel already has it.
    std::vector<TWinControl *> L;
    GetTabOrderList(L);
    return std::any_of(L.begin(), L.end(), [](TWinControl *W) { return W->CanFocus() && W->Focused(); });
}

// ---- collapse and expand ---------------------------------------------------------------------

void TCustomZpCoolPanel::iHide(bool RuntimeCall)
{
    // Without a bar there is nothing to collapse to: no event, no change of the tab stops or the
    // height.
    if (!BarShown())
        return;
    // The flag changes before the handlers run, so they see the new state. The old one is kept
    // because a repeated call must not start a second roll.
    const bool OldRolled = FRolled;
    FRolled = true;
    // RuntimeCall is true when the call comes from SetRolled. With the new style such a call stays
    // silent, while a click through Toggle still raises the event.
    if ((!RuntimeCall || !FNewStyleOnShowOnHideCall) && OnPanelHide && !ComponentState().Contains(csLoading) &&
        !ComponentState().Contains(csDestroying))
        OnPanelHide(this);
    DoChange();
    SaveTabStopState();
    SetDontDoRestoreTabStop(true);
    if (!OldRolled)
        Roll(true);
    // For this kind Roll works without animation, so the height is already final when the panel
    // disappears.
    if (FCaption->ButtonKind() == cbkHide)
        SetVisible(false);
}

void TCustomZpCoolPanel::iShow(bool RuntimeCall)
{
    if (!BarShown())
        return;
    const bool OldRolled = FRolled;
    FRolled = false;
    if ((!RuntimeCall || !FNewStyleOnShowOnHideCall) && OnPanelShow && !ComponentState().Contains(csLoading) &&
        !ComponentState().Contains(csDestroying))
        OnPanelShow(this);
    DoChange();
    // The reverse order of iHide: the block on restoring has to be lifted before the tab stops are
    // restored.
    SetDontDoRestoreTabStop(false);
    RestoreTabStopState();
    if (OldRolled)
        Roll(false);
    SetTop(Top() - 1);
    if (FCaption->ButtonKind() == cbkHide)
        SetVisible(true);
    // This comes after the panel is made visible, since an invisible control cannot take the
    // focus.
    if (!Busy())
        FocusFirstItem();
}

void TCustomZpCoolPanel::Roll(bool Hiding)
{
    // Height changes of the roll itself do not count as the user's expanded height.
    FEnChangeH = false;
    // Unlike FEnChangeH, this flag outlives the method when the roll is animated: the last tick
    // clears it, and until then SetBounds and Resize ignore the intermediate heights.
    FInRolling = true;
    if (!FEnableAnimation || FCaption->ButtonKind() == cbkHide || ComponentState().Contains(csLoading)) {
        ResizePanel(this, Width(), Hiding ? FCaption->Height() : FRollHeight, Visible());
        FInRolling = false;
    } else {
        // One step is a tenth of the way between bar and full height. An expanded height of 200
        // with a bar of 20 gives 179 / 10 = 17.
        FRollStep = (FRollHeight - FCaption->Height() - 1) / 10;
        // A way shorter than ten pixels gives step 0, which must not be divided by. Otherwise the
        // starting state comes from the current height, limited to 0 to 10: collapsing from 200
        // gives 216 / 17 = 12, so 10, and expanding from 21 gives 1.
        if (FRollStep < 1)
            FRollState = 0;
        else if (Hiding)
            FRollState = std::max(0, std::min(10, (Height() + FRollStep - 1) / FRollStep));
        else
            FRollState = std::max(0, std::min(10, Height() / FRollStep));
        StartRollTimer(Hiding);
    }
    FEnChangeH = true;
}

void TCustomZpCoolPanel::Toggle()
{
    // False marks a user's action, for which the show and hide events are raised in either style.
    if (FRolled)
        iShow(false);
    else
        iHide(false);
}

void TCustomZpCoolPanel::StartRollTimer(bool Hiding)
{
    if (!FRollTimer)
        FRollTimer = std::make_unique<TTimer>();
    // One timer serves both directions. Stopping it first lets a roll reversed halfway swap the
    // handler and begin with a full interval.
    FRollTimer->SetEnabled(false);
    FRollTimer->SetInterval(RollInterval);
    if (Hiding)
        FRollTimer->SetOnTimer([this](TObject *Sender) { HideTick(Sender); });
    else
        FRollTimer->SetOnTimer([this](TObject *Sender) { ShowTick(Sender); });
    FRollTimer->SetEnabled(true);
}

void TCustomZpCoolPanel::HideTick(TObject *)
{
    const int Bar = FCaption->Height();
    // With step 17 and a bar of 20, state 10 leads to heights 174, 157 and so on down to 38, and
    // the tick after that sets the final 21.
    if (FRollState > 1) {
        --FRollState;
        ResizePanel(this, Width(), FRollStep * FRollState + Bar + 1, Visible());
        return;
    }
    ResizePanel(this, Width(), Bar + 1, Visible());
    FInRolling = false;
    // This message is handled at once, inside the call, and releases the timer that is running
    // this tick. Nothing after it may touch FRollTimer.
    Perform(WM_ZP_ROLL_DONE, 0, 0);
}

void TCustomZpCoolPanel::ShowTick(TObject *)
{
    // The last step takes the expanded height itself, because the rounded steps would miss it: ten
    // steps of 17 above a bar of 20 reach 191, not 200.
    if (FRollState >= 9) {
        ResizePanel(this, Width(), FRollHeight, Visible());
        FInRolling = false;
        Perform(WM_ZP_ROLL_DONE, 0, 0);
        return;
    }
    ++FRollState;
    ResizePanel(this, Width(), FRollStep * FRollState + FCaption->Height() + 1, Visible());
}

void TCustomZpCoolPanel::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_ZP_ROLL_DONE:
        // The timer may be the one whose tick sent this: the platform's timer lets itself go.
        FRollTimer.reset();
        break;
    // In the designer a result of 1 hands the mouse to the control, so the collapse button works
    // there too. The rectangles are brought up to date first, as the panel may have changed since
    // the last paint.
    case CM_DESIGNHITTEST: {
        UpdateButtonRects();
        const TPoint P = SmallPointToPoint(Message.LParam);
        Message.Result = ButtonShown() && ZpStrictlyInside(FCaption->FButtRect, P.X, P.Y) ? 1 : 0;
        break;
    }
    default: TCustomZpPanel::Dispatch(Message);
    }
}

// ---- sizes -----------------------------------------------------------------------------------

void TCustomZpCoolPanel::Loaded()
{
    TCustomZpPanel::Loaded();
    // A form without either handler has nothing that relies on the older event behaviour, so the
    // new style is taken whatever was stored.
    if (!OnPanelShow && !OnPanelHide)
        FNewStyleOnShowOnHideCall = true;
    // This makes up for what SetRolled left out while loading. The height of bar plus one does not
    // overwrite the expanded height, since SetBounds and Resize record only what is larger.
    if (FRolled) {
        SaveTabStopState();
        SetDontDoRestoreTabStop(true);
        ResizePanel(this, Width(), FCaption->Height() + 1, Visible());
    } else {
        ResizePanel(this, Width(), FRollHeight, Visible());
    }
}

void TCustomZpCoolPanel::WriteState(const std::function<void()> &Write)
{
    if (!FRolled) {
        TCustomZpPanel::WriteState(Write);
        return;
    }
    // Stored forms hold the children's own tab stops, not the collapsed ones.
    SetInWriteState(true);
    RestoreTabStopState();
    // The destructor puts the collapsed tab stops back after the inherited writing, even if that
    // throws.
    struct TAgain
    {
        TCustomZpCoolPanel *Self;
        ~TAgain()
        {
            Self->SaveTabStopState();
            Self->SetInWriteState(false);
        }
    } Again{this};
    TCustomZpPanel::WriteState(Write);
}

void TCustomZpCoolPanel::ConstrainedResize(int &MinWidth, int &MinHeight, int &MaxWidth, int &MaxHeight)
{
    // The limits are set before the inherited call, so that it works with them. Collapsed, the
    // height is fixed to the bar; expanded, the largest lower limit wins: 0, a minimum of 60 and a
    // bar of 20 give 60.
    if (!ComponentState().Contains(csLoading) && FCaption) {
        const int Bar = FCaption->Height();
        if (FRolled) {
            MinHeight = Bar;
            MaxHeight = Bar;
        } else {
            MinHeight = std::max({MinHeight, FMinRollHeight, Bar});
        }
    }
    TCustomZpPanel::ConstrainedResize(MinWidth, MinHeight, MaxWidth, MaxHeight);
}

void TCustomZpCoolPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // A height set from outside counts as the user's. With a bar of 20, a collapsed panel given
    // 120 becomes expanded with 120 as its expanded height, without events; given 21 it stays
    // collapsed. The flag has to change before the inherited call, or ConstrainedResize would
    // still hold the panel to the bar.
    if (!FInRolling && !FInChangeScale && AHeight != Height() && FEnChangeH && FCaption) {
        const int Bar = FCaption->Height();
        if (FRolled && AHeight > Bar + 1)
            FRolled = false;
        if (AHeight > Bar + 1)
            FRollHeight = AHeight;
    }
    TCustomZpPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomZpCoolPanel::Resize()
{
    TCustomZpPanel::Resize();
    if (FInRolling || FInChangeScale)
        return;
    // The same rule as in SetBounds, applied to the height the panel really got, which limits or
    // alignment may have made different from the one asked for.
    if (Height() != FOldHeight && FEnChangeH && FCaption) {
        const int Bar = FCaption->Height();
        if (FRolled && Height() > Bar + 1)
            FRolled = false;
        if (Height() > Bar + 1)
            FRollHeight = Height();
    }
    FOldHeight = Height();
}

void TCustomZpCoolPanel::AdjustClientRect(TRect &Rect)
{
    TCustomZpPanel::AdjustClientRect(Rect);
    const int InheritedTop = Rect.Top;
    // One pixel on each side stays free for the frame that Paint draws. The bar is measured from
    // the inherited top, not from the shrunken one: 150 by 200 with a bar of 20 leaves 1, 20 to
    // 149, 199.
    Rect.Inflate(-1, -1);
    if (BarShown())
        Rect.Top = InheritedTop + FCaption->Height();
}

void TCustomZpCoolPanel::ChangeScale(int M, int D)
{
    // While this is set, SetBounds and Resize record no expanded height. The guard clears it on
    // leaving, also after an exception.
    FInChangeScale = true;
    struct TDone
    {
        bool &Flag;
        ~TDone() { Flag = false; }
    } Done{FInChangeScale};
    // The expanded height is scaled as a value only: the panel's own scaling below scales the
    // height itself, which would otherwise be scaled twice.
    if (M != D) {
        // From 96 to 144 DPI an expanded height of 200 becomes 300 and a bar of 20 becomes 30. The
        // bar's field is written directly, so no change notice realigns the panel halfway through.
        FRollHeight = MulDiv(FRollHeight, M, D);
        FCaption->FHeight = MulDiv(FCaption->FHeight, M, D);
        InvalidateWhole();
    }
    TCustomZpPanel::ChangeScale(M, D);
}

// ---- settings --------------------------------------------------------------------------------

QString TCustomZpCoolPanel::iGetSettingsStr()
{
    // Three parts separated by spaces: width, expanded height and 1 for collapsed. Sizes are
    // converted to 96 DPI so that the string fits other screens, and the expanded height is stored
    // rather than the current one, so a collapsed panel does not lose it.
    TZpDPIInfo *DPI = GetDPIInfo();
    return DPI->GetSettPix2DPI96(Width()) + QLatin1Char(' ') + DPI->GetSettPix2DPI96(FRollHeight) +
           QLatin1Char(' ') + (FRolled ? QLatin1Char('1') : QLatin1Char('0'));
}

void TCustomZpCoolPanel::iSetSettings(const QString &S)
{
    // Missing parts leave the panel as it is. From "150 200 1" the second part is 200 and the
    // third is 1; an empty string changes nothing.
    const QString T = S.trimmed();
    const qsizetype First = T.indexOf(QLatin1Char(' '));
    QString Second, Third;
    if (First >= 0) {
        const QString Rest = T.mid(First + 1);
        const qsizetype Next = Rest.indexOf(QLatin1Char(' '));
        Second = (Next >= 0 ? Rest.left(Next) : Rest).trimmed();
        Third = Next >= 0 ? Rest.mid(Next + 1).trimmed() : QString();
    }
    // The first part (the width) is kept for older strings and not applied.
    if (Align() != alLeft && Align() != alRight && !Second.isEmpty())
        SetRollHeight(GetDPIInfo()->GetSettDPI962Pix(Second, FRollHeight));
    // The state comes after the height, so an expansion started here already goes to the new
    // height. Any other text in this place is ignored.
    if (Third == QLatin1String("0") || Third == QLatin1String("1"))
        SetRolled(Third == QLatin1String("1"));
}

// ---- mouse and hints -------------------------------------------------------------------------

void TCustomZpCoolPanel::SetIsHot(bool Value)
{
    // Mouse moves arrive constantly, and the font is rebuilt only when the pointer enters or
    // leaves the bar.
    if (FIsHot == Value)
        return;
    FIsHot = Value;
    if (CaptionInfo())
        CaptionInfo()->DoUpdateFont(true);
}

void TCustomZpCoolPanel::EvUpdateFont(TZpCaptionedComponentCaption *, bool, QString &, std::int32_t &,
    TColor &Color, TFontStyles &Style)
{
    if (!FCaption)
        return;
    // Red marks the bar under the mouse. The designer keeps it black.
    Color = FIsHot && FCaption->EnableHot() && !ComponentState().Contains(csDesigning) ? clRed : clBlack;
    Style.Include(fsBold);
}

void TCustomZpCoolPanel::WMMouseMove(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    SetIsHot(FCaption && P.Y < FCaption->Height());
    TCustomZpPanel::WMMouseMove(Message);
    UpdateHint(P.X, P.Y);
}

void TCustomZpCoolPanel::UpdateHint(int X, int Y)
{
    if (!FCaption)
        return;
    UpdateButtonRects();
    const int Bar = FCaption->Height();
    QString Candidate;
    bool OnButton = true;
    if (ButtonShown() && ZpStrictlyInside(FCaption->FButtRect, X, Y)) {
        if (FCaption->ButtonKind() == cbkHide)
            Candidate = sTxtCoolPanelSkryt;
        else
            Candidate = FRolled ? sTxtCoolPanelOtevrit : sTxtCoolPanelZavrit;
    } else if (SelectShown() && ZpStrictlyInside(FCaption->FButtSelectedRect, X, Y)) {
        // The line break tag makes the hint two lines. In automatic mode its angle bracket is also
        // what makes GetShowHintInHTMLMode choose HTML.
        Candidate = sTxtCoolPanelFiltrovat + QStringLiteral("<br>") + sTxtCoolPanelFiltrovat2;
    } else if (Y <= Bar) {
        OnButton = false;
        Candidate = FCoolPanelHint;
    } else {
        // Below the bar the hint is emptied and the flag lowered, so a button entered again later
        // shows its hint anew, even with the same text.
        SetHint(QString());
        CallApplicationHideHint();
        FIsHint = false;
        return;
    }
    // This keeps a visible hint from flickering with every mouse move. Over a button it is renewed
    // when the text changes, as after a toggle under a resting pointer, or when none is shown;
    // elsewhere on the bar, when the panel's own hint is not yet set.
    const bool Put = OnButton ? (Candidate != Hint() || !FIsHint) : Hint() != FCoolPanelHint;
    if (!Put)
        return;
    CallApplicationHideHint();
    SetHint(Candidate);
    CallApplicationActivateHint(OriginalClientToScreen(TPoint(X, Y)));
    FIsHint = true;
}

void TCustomZpCoolPanel::DoMouseLeave()
{
    TCustomZpPanel::DoMouseLeave();
    // Once the pointer is outside, no mouse move comes to cool the bar down, so it happens here.
    // The hover timer of the base reaches this method as well.
    SetIsHot(false);
}

void TCustomZpCoolPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpPanel::MouseDown(Button, Shift, X, Y);
    UpdateButtonRects();
    // A click beside the collapse button brings the focus into the panel unless a child has it.
    // The button itself is left out, because the release will collapse or expand the panel.
    if (ButtonShown() && !ZpStrictlyInside(FCaption->FButtRect, X, Y) && !AnyItemFocused() && !Busy())
        FocusFirstItem();
}

void TCustomZpCoolPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpPanel::MouseUp(Button, Shift, X, Y);
    UpdateButtonRects();
    if (ButtonShown() && ZpStrictlyInside(FCaption->FButtRect, X, Y))
        Toggle();
    if (SelectShown() && ZpStrictlyInside(FCaption->FButtSelectedRect, X, Y)) {
        // One unchecked box is enough to check them all; with none left unchecked, all are
        // cleared.
        SetAllCheck(ZpAnyCheckBoxChildUnchecked(this));
        Repaint();
    }
}

void TCustomZpCoolPanel::WMLButtonDblClk(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    if (!FCaption || P.Y >= FCaption->Height() || !FCaption->EnableDblClickControl()) {
        TCustomZpPanel::WMLButtonDblClk(Message);
        return;
    }
    UpdateButtonRects();
    // A double click on the collapse button does not toggle here, because the release that follows
    // does so in MouseUp; a second toggle would undo it. On the select button it is dropped, and
    // on the rest of the bar it toggles.
    if (ButtonShown() && ZpStrictlyInside(FCaption->FButtRect, P.X, P.Y))
        TCustomZpPanel::WMLButtonDblClk(Message);
    else if (SelectShown() && ZpStrictlyInside(FCaption->FButtSelectedRect, P.X, P.Y))
        return;
    else
        Toggle();
}

void TCustomZpCoolPanel::WMEraseBkgnd(TMessage &Message)
{
    // Reports the background as erased. Paint covers the whole area itself, and erasing first
    // would flicker.
    Message.Result = 1;
}

// ---- paint -----------------------------------------------------------------------------------

void TCustomZpCoolPanel::UpdateButtonRects()
{
    if (!FCaption)
        return;
    // Slots count from the right edge, 16 pixels wide and 20 apart at 96 DPI. At width 150, slot 0
    // spans 130 to 146 and slot 1 spans 110 to 126; the select button moves into slot 0 when the
    // collapse button is not shown. A hidden button keeps its old rectangle, so callers must test
    // for visibility first.
    auto Slot = [this](int i) {
        return TRect(Width() - GetDPIpix(20 * i + 20), GetDPIpix(3), Width() - GetDPIpix(20 * i + 4),
            FCaption->Height() - GetDPIpix(3));
    };
    if (ButtonShown())
        FCaption->FButtRect = Slot(0);
    if (SelectShown())
        FCaption->FButtSelectedRect = Slot(ButtonShown() ? 1 : 0);
}

void TCustomZpCoolPanel::Paint()
{
    const TPoint Screen = GetMouseCursorPosOnScreen();
    const TPoint Mouse = OriginalScreenToClient(Screen);
    TCanvas *C = Canvas();
    TRect R(0, 0, Width(), Height());
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetColor(clGray);
    C->MoveTo(0, Height() - 1);
    C->LineTo(0, 0);
    C->LineTo(Width() - 1, 0);
    C->LineTo(Width() - 1, Height() - 1);
    C->LineTo(0, Height() - 1);
    R = TRect(1, 1, Width() - 1, Height() - 1);

    if (BarShown()) {
        const int Bar = FCaption->Height();
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(FCaption->Color());
        TRect B(R.Left, R.Top, R.Right, Bar);
        // What remains below the bar is filled at the end, so that fill must not reach into the
        // bar.
        R.Top = Bar;
        PaintBoxFadeOneColor(C, B, FCaption->Color(), 0, fdHorizontal, 10);

        UpdateButtonRects();
        TZpImageList *Icons = GetCoreZpImageList(ImageListForControlType());
        auto DrawIcon = [&](const TRect &Rect, int Index) {
            // A negative index means no picture. The height difference is halved to centre the
            // icon, and may be negative for an icon taller than its slot.
            if (!Icons || Index < 0)
                return;
            Icons->DrawBetter(C, Rect.Left, Rect.Top + (Rect.Height() - Icons->Height()) / 2, Index, true, false,
                false);
        };
        if (ButtonShown()) {
            int Index = FRolled ? FCaption->ImageIndexBtnRoll() : FCaption->ImageIndexBtnUnroll();
            if (FCaption->ButtonKind() == cbkHide)
                Index = FCaption->ImageIndexBtnClose();
            DrawIcon(FCaption->FButtRect, Index);
        }
        if (SelectShown())
            DrawIcon(FCaption->FButtSelectedRect, ZpCheckBoxChildrenImage(this));

        C->Pen()->SetColor(clGray);
        C->MoveTo(0, Bar - 1);
        C->LineTo(Width(), Bar - 1);
        // The caption ends one pixel before the leftmost button. The select button is tested
        // second because it lies further left when both are shown: at width 150 the edge is first
        // 129, then 109.
        if (ButtonShown())
            B.Right = FCaption->FButtRect.Left - 1;
        if (SelectShown())
            B.Right = FCaption->FButtSelectedRect.Left - 1;
        B.Left += GetDPIpix(4);
        if (FCaption->ImageIndex() >= 0 && Icons) {
            DrawIcon(TRect(B.Left, B.Top, B.Left + Icons->Width(), B.Bottom), FCaption->ImageIndex());
            B.Left += Icons->Width() + GetDPIpix(4);
        }
        CaptionInfo()->DoUpdateFont(false);
        TColor Light = clBtnHighlight, Shadow = clBtnShadow;
        int TextH = 0, TextW = 0, SpcW = 0;
        PreparePaint(Light, Shadow, TextH, TextW, SpcW);
        // A clear brush lets the colour fade of the bar show behind the text.
        C->Brush()->SetStyle(bsClear);
        // On a narrow panel the buttons and the icon can use up all the room, and then the text is
        // left out.
        if (B.Width() > 0 && B.Height() > 0)
            CaptionInfo()->PaintTo(C, B, Enabled(), Light, Shadow, Screen, Mouse);
    }
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    // A collapsed panel has no area below the bar: height 21 with a bar of 20 gives top 20 and
    // bottom 20.
    if (R.Top < R.Bottom)
        C->FillRect(R);
}
