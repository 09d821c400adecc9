// The container bases: the panel box with its caption, links and child states, the panel flavour
// and the group-box flavour.
#include "package/visual/ZpPanelStyleCtrl.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpWinControlShared.h"
#include "platform/Forms.h"

#include <algorithm>

namespace {

// Gives container controls a caption that is an object of its own, with links and a hover colour,
// and ties the box's read-only and disabled states to saved states of its children. The box owns
// the caption object and hooks its events: the caption fetches its text and font colour from the
// box and reports the hot link into FHotURL, which the hint and click handlers use. State changes
// are held back during loading and settled once in Loaded. The panel flavour adds docking and
// bevel repainting that depend on its previous size; the group-box flavour adds transparency,
// accelerator keys and passing on the focus.
bool HasText(const std::unique_ptr<TZpCaptionedComponentCaption> &Caption)
{
    return Caption && Caption->CaptionText();
}

} // namespace

TCustomZpPanelBoxStyleCtrl::TCustomZpPanelBoxStyleCtrl(TComponent *AOwner)
    : TCustomZpPanelBoxStyleCtrl(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAl>())
{
}

// The caption class arrives as an argument because a virtual call made here would reach this
// class's GetCaptionInfoClass, not the override of a derived class still to be constructed.
TCustomZpPanelBoxStyleCtrl::TCustomZpPanelBoxStyleCtrl(TComponent *AOwner,
    TZpCaptionedComponentCaptionClass CaptionClass)
    : TZpControlWithReadOnlyWithCanvas(AOwner), FOps(this, [this] { return ReadOnly(); })
{
    SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
        csDoubleClicks, csReplicatable, csPannable, csGestures});
    SetBounds(Left(), Top(), 185, 105);
    FCaptionInfo.reset(CaptionClass.Create(this, this));
    SetWTabStop(false);
    FCaptionInfo->OnSetHotURL = [this](TObject *, const QString &Anchor) { FHotURL = Anchor; };
    FCaptionInfo->OnGetCaptionText = [this](TObject *) { return Text(); };
    // The call goes through the virtual EvUpdateFont, so a derived control changes the caption's
    // colours by overriding that method and need not hook the event again.
    FCaptionInfo->OnUpdateFont = [this](TZpCaptionedComponentCaption *Sender, bool Reset, QString &Name,
                                     std::int32_t &Height, TColor &Color, TFontStyles &Style) {
        EvUpdateFont(Sender, Reset, Name, Height, Color, Style);
    };
}

TCustomZpPanelBoxStyleCtrl::~TCustomZpPanelBoxStyleCtrl()
{
    Destroying();
    // The caption's handlers capture this, so it is released while the box is still whole. Its
    // pointer is empty from here on, as it is before the constructor creates it.
    FCaptionInfo.reset();
}

TZpCaptionedComponentCaptionClass TCustomZpPanelBoxStyleCtrl::GetCaptionInfoClass()
{
    return TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAl>();
}

void TCustomZpPanelBoxStyleCtrl::EvUpdateFont(TZpCaptionedComponentCaption *, bool, QString &, std::int32_t &,
    TColor &Color, TFontStyles &)
{
    // Hover wins over read-only: a hot, read-only box under the mouse gets red. When neither
    // applies, Color keeps the value passed in.
    if (FInside && FHot)
        Color = clRed;
    else if (ReadOnly())
        Color = clBlack;
}

void TCustomZpPanelBoxStyleCtrl::SetCaptionInfo(TZpCaptionedComponentCaption *Value)
{
    // The settings are copied into the box's own caption object; Value stays with the caller, and
    // null is ignored.
    if (FCaptionInfo && Value)
        FCaptionInfo->Assign(Value);
}

void TCustomZpPanelBoxStyleCtrl::SetImageListForControlType(TCoreImageListType Value)
{
    if (FImageListForControlType == Value)
        return;
    FImageListForControlType = Value;
    if (HasText(FCaptionInfo))
        FCaptionInfo->CaptionText()->SetImageListForControlType1(Value);
    Invalidate();
}

void TCustomZpPanelBoxStyleCtrl::SetHot(bool Value)
{
    if (FHot == Value)
        return;
    FHot = Value;
    Invalidate();
}

TZpImageList *TCustomZpPanelBoxStyleCtrl::GetAnyImageListForHint()
{
    return GetCoreZpImageList(ImageListForHintType());
}

void TCustomZpPanelBoxStyleCtrl::DoMouseEnter()
{
    TZpControlWithReadOnlyWithCanvas::DoMouseEnter();
    // FInside is kept up to date even while FHot is off, so switching FHot on later finds the
    // right state; the repaint is needed only when hover shows.
    FInside = true;
    if (FHot)
        Repaint();
}

void TCustomZpPanelBoxStyleCtrl::DoMouseLeave()
{
    TZpControlWithReadOnlyWithCanvas::DoMouseLeave();
    FInside = false;
    if (FHot)
        Repaint();
}

void TCustomZpPanelBoxStyleCtrl::PreparePaint(TColor &Color1, TColor &Color2, int &TextH, int &TextW, int &SpcW)
{
    Color1 = TColor(0xFFFFFF);
    Color2 = TColor(0xA0A0A0);
    CreateColorLS(Color(), Color1, Color2, 50);
    // A text line counts as at least 16 pixels high: a measured 13 gives 16, a measured 20 stays
    // 20.
    TextH = std::max(16, Canvas()->TextHeight(QStringLiteral("0yŠ")));
    TextW = Canvas()->TextWidth(Text());
    SpcW = Canvas()->TextWidth(QStringLiteral(" "));
}

void TCustomZpPanelBoxStyleCtrl::DoSetReadOnly(bool Value)
{
    TZpControlWithReadOnlyWithCanvas::DoSetReadOnly(Value);
    if (StatesHeldForLoading())
        return;
    // The base has already stored the new value at this point. Locking saves the children's states
    // and unlocking restores them.
    if (Value)
        SaveReadOnlyState();
    else
        RestoreReadOnlyState();
}

void TCustomZpPanelBoxStyleCtrl::DoEnabledChanged()
{
    TZpControlWithReadOnlyWithCanvas::DoEnabledChanged();
    if (StatesHeldForLoading())
        return;
    // The sense is the reverse of read-only: turning Enabled off saves the children's states,
    // turning it on restores them.
    if (Enabled())
        RestoreEnabledState();
    else
        SaveEnabledState();
}

void TCustomZpPanelBoxStyleCtrl::Loaded()
{
    // The children's designed states are taken once, when everything is loaded (the read-only
    // base applies the read-only state once more on its way).
    FInLoaded = true;
    TZpControlWithReadOnlyWithCanvas::Loaded();
    FInLoaded = false;
    if (!Enabled())
        SaveEnabledState();
    if (ReadOnly())
        SaveReadOnlyState();
}

bool TCustomZpPanelBoxStyleCtrl::StatesHeldForLoading() const
{
    // csLoading alone is not enough: the inherited Loaded clears it on its way, and FInLoaded
    // covers the rest of that call.
    return FInLoaded || ComponentState().Contains(csLoading);
}

void TCustomZpPanelBoxStyleCtrl::WriteState(const std::function<void()> &Write)
{
    // Both flags are taken before anything is restored, so the end of the method redoes exactly
    // what was undone, even if Write changes the box's own state.
    const bool Disabled = !Enabled(), Locked = ReadOnly();
    if (Disabled)
        RestoreEnabledState();
    if (Locked)
        RestoreReadOnlyState();
    // The destructor does the saving again, so it also happens when Write throws.
    struct TAgain
    {
        TCustomZpPanelBoxStyleCtrl *Self;
        bool Disabled, Locked;
        ~TAgain()
        {
            if (Disabled)
                Self->SaveEnabledState();
            if (Locked)
                Self->SaveReadOnlyState();
        }
    } Again{this, Disabled, Locked};
    if (Write)
        Write();
}

bool TCustomZpPanelBoxStyleCtrl::CanSave()
{
    // The checks run in this order and stop at the first that fails: valid but unmodified contents
    // already give false, and the required values are then not looked at.
    return AreAllValuesValid(true, nullptr) && IsAnyComponentModified(true) && AreAllRequiredValuesFulfilled(true, nullptr);
}

// ---- messages

void TCustomZpPanelBoxStyleCtrl::MouseMove(TShiftState Shift, int X, int Y)
{
    ZpControlBase::TrackLinkUnderMouse(this, ZpControlBase::CaptionLinkAt(FCaptionInfo.get(), TPoint(X, Y)), FHotURL,
        FOldHotURL, OnAnchorEnter, OnAnchorExit);
    TZpControlWithReadOnlyWithCanvas::MouseMove(Shift, X, Y);
}

void TCustomZpPanelBoxStyleCtrl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpControlWithReadOnlyWithCanvas::MouseUp(Button, Shift, X, Y);
    // The link click comes last, after the base has finished the ordinary mouse-up handling.
    ZpControlBase::ClickCaptionLink(this, FCaptionInfo.get(), TPoint(X, Y), FHotURL, OnAnchorClick);
}

void TCustomZpPanelBoxStyleCtrl::CMHintShow(TMessage &Message)
{
    auto *Info = reinterpret_cast<THintInfo *>(Message.LParam);
    // HintData is untyped, so the pointer is converted to TControl first; whoever reads it has to
    // cast back to that same type.
    if (Info)
        Info->HintData = static_cast<TControl *>(this);
    Message.Result = ZpControlBase::LinkOrDecoratedHint(this, Info, FHotURL, OnAnchorHint,
        TPoint(GetDPIpix(10), -GetDPIpix(10)), GetComponentHint());
}

void TCustomZpPanelBoxStyleCtrl::CMFontChanged(TMessage &Message)
{
    TZpControlWithReadOnlyWithCanvas::CMFontChanged(Message);
    // This runs after the base has handled the font change, so the caption works from the new
    // font.
    if (FCaptionInfo)
        FCaptionInfo->DoUpdateFont(true);
}

void TCustomZpPanelBoxStyleCtrl::CMTextChanged(TMessage &Message)
{
    TZpControlWithReadOnlyWithCanvas::CMTextChanged(Message);
    if (HasText(FCaptionInfo)) {
        // The text object gets the new text before the immediate repaint, which would otherwise
        // still show the old one.
        FCaptionInfo->CaptionText()->SetValue(Text());
        Repaint();
    }
}

void TCustomZpPanelBoxStyleCtrl::WMSize(TMessage &Message)
{
    TZpControlWithReadOnlyWithCanvas::WMSize(Message);
    InvalidateWhole();
}

// ---------------------------------------------------------------------------------------------

TCustomZpPanelStyleCtrl::TCustomZpPanelStyleCtrl(TComponent *AOwner)
    : TCustomZpPanelStyleCtrl(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAc>())
{
}

TCustomZpPanelStyleCtrl::TCustomZpPanelStyleCtrl(TComponent *AOwner, TZpCaptionedComponentCaptionClass CaptionClass)
    : TCustomZpPanelBoxStyleCtrl(AOwner, CaptionClass)
{
    TControlStyle S = ControlStyle();
    S.Include(csOpaque);
    S.Exclude(csParentBackground);
    SetControlStyle(S);
    SetBevelInner(bvNone);
    SetBevelOuter(bvRaised);
    SetParentColor(false);
    SetColor(TColor(0xF0F0F0));
    // The box constructor's SetBounds call could not reach this class's override, so the old size
    // is seeded here, with 185 by 105 as the box's starting size.
    FOldWidth = Width();
    FOldHeight = Height();
}

TZpCaptionedComponentCaptionClass TCustomZpPanelStyleCtrl::GetCaptionInfoClass()
{
    return TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAc>();
}

void TCustomZpPanelStyleCtrl::SetParentBackground(bool Value)
{
    TControlStyle S = ControlStyle();
    // An opaque control promises to cover its whole area, which does not hold when the parent's
    // background shows through, so the flag is the opposite of Value.
    if (Value)
        S.Exclude(csOpaque);
    else
        S.Include(csOpaque);
    SetControlStyle(S);
    // Records that the property was set explicitly, even to the value it already had.
    FParentBackgroundSet = true;
    TCustomZpPanelBoxStyleCtrl::SetParentBackground(Value);
}

int TCustomZpPanelStyleCtrl::GetControlsAlignment()
{
    // The results follow the order of TAlignment: left 0, right 1, centre 2; other caption
    // alignments count as left.
    switch (CaptionInfo()->AlignmentHorz()) {
    case afRight: return 1;
    case afCenter: return 2;
    default: return 0;
    }
}

void TCustomZpPanelStyleCtrl::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_ISTOOLCONTROL: Message.Result = FLocked ? 0 : 1; break;
    case CM_DOCKCLIENT: CMDockClient(Message); break;
    default: TCustomZpPanelBoxStyleCtrl::Dispatch(Message); break;
    }
}

void TCustomZpPanelStyleCtrl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The old size has to be stored before the base call, because the window can receive
    // WMWindowPosChanged during it and compares against these fields. Afterwards they are set to
    // the new size, so a later message without a resize finds no difference.
    FOldWidth = Width();
    FOldHeight = Height();
    TCustomZpPanelBoxStyleCtrl::SetBounds(ALeft, ATop, AWidth, AHeight);
    FOldWidth = Width();
    FOldHeight = Height();
}

// A resize repaints the whole panel when its caption or FullRepaint asks for it; otherwise only
// the strips of the bevel that moved.
void TCustomZpPanelStyleCtrl::WMWindowPosChanged(TMessage &Message)
{
    if (FFullRepaint || !Text().isEmpty()) {
        Invalidate();
    } else if (HandleAllocated()) {
        // The bevel's thickness is the border width plus one pixel for each bevel that is drawn.
        int BevelPixels = BorderWidth();
        if (BevelInner() != bvNone)
            ++BevelPixels;
        if (BevelOuter() != bvNone)
            ++BevelPixels;
        if (BevelPixels > 0 && Width() != FOldWidth) {
            // The strip runs from just inside the smaller width to the larger one. With one bevel
            // pixel, going from 185 to 200 invalidates x = 183 to 200, and shrinking from 200 to
            // 185 gives the same strip; the height works alike.
            const TRect R(std::min(Width(), FOldWidth) - BevelPixels - 1, 0, std::max(Width(), FOldWidth), Height());
            InvalidateRect(Handle(), &R, true);
        }
        if (BevelPixels > 0 && Height() != FOldHeight) {
            const TRect R(0, std::min(Height(), FOldHeight) - BevelPixels - 1, Width(), std::max(Height(), FOldHeight));
            InvalidateRect(Handle(), &R, true);
        }
    }
    TCustomZpPanelBoxStyleCtrl::WMWindowPosChanged(Message);
}

void TCustomZpPanelStyleCtrl::CMDockClient(TMessage &Message)
{
    auto *Dock = reinterpret_cast<TCMDockClient *>(Message.LParam);
    if (AutoSize() && Dock) {
        FAutoSizeDocking = true;
        const TRect R = Dock->DockRect;
        // An auto-sized panel may have collapsed to nothing, so it is opened to the docked size
        // first. Bottom and right panels also move, to keep their outer edge: at top 300, a
        // 40-pixel client gives top 260 and height 40.
        if (Align() == alTop && Height() == 0)
            SetHeight(R.Height());
        else if (Align() == alBottom && Height() == 0)
            SetBounds(Left(), Top() - R.Height(), Width(), R.Height());
        else if (Align() == alLeft && Width() == 0)
            SetWidth(R.Width());
        else if (Align() == alRight && Width() == 0)
            SetBounds(Left() - R.Width(), Top(), R.Width(), Height());
        // The message goes to the base's Dispatch; this class's own would send it straight back
        // here without end.
        TCustomZpPanelBoxStyleCtrl::Dispatch(Message);
        FAutoSizeDocking = false;
        return;
    }
    TCustomZpPanelBoxStyleCtrl::Dispatch(Message);
}

bool TCustomZpPanelStyleCtrl::CanAutoSize(int &NewWidth, int &NewHeight)
{
    // While a client is docking, auto-sizing is refused so that it cannot undo the size
    // CMDockClient has just set.
    if (FAutoSizeDocking)
        return false;
    return TCustomZpPanelBoxStyleCtrl::CanAutoSize(NewWidth, NewHeight);
}

void TCustomZpPanelStyleCtrl::Paint()
{
    const TRect R = ClientRect();
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(R);
    const TPoint Screen = GetMouseCursorPosOnScreen();
    // The caption is painted as enabled whatever the panel's state. Both mouse points come from a
    // single cursor reading, so they agree.
    CaptionInfo()->PaintTo(Canvas(), R, true, clNone, clNone, Screen,
        OriginalScreenToClient(Screen));
}

// ---------------------------------------------------------------------------------------------

TCustomZpGroupBoxStyleCtrl::TCustomZpGroupBoxStyleCtrl(TComponent *AOwner)
    : TCustomZpGroupBoxStyleCtrl(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAl>())
{
}

TCustomZpGroupBoxStyleCtrl::TCustomZpGroupBoxStyleCtrl(TComponent *AOwner,
    TZpCaptionedComponentCaptionClass CaptionClass)
    : TCustomZpPanelBoxStyleCtrl(AOwner, CaptionClass)
{
    SetParentBackground(true);
}

void TCustomZpGroupBoxStyleCtrl::SetTransparent(bool Value)
{
    if (FTransparent == Value)
        return;
    FTransparent = Value;
    // Transparency switches the parent background on, but turning it off leaves that setting as it
    // is.
    if (Value)
        SetParentBackground(true);
    Invalidate();
}

void TCustomZpGroupBoxStyleCtrl::DoEnabledChanged()
{
    TCustomZpPanelBoxStyleCtrl::DoEnabledChanged();
    Invalidate();
}

void TCustomZpGroupBoxStyleCtrl::CMDialogChar(TMessage &Message)
{
    // The key is compared in upper case, so the list has to hold upper-case letters to match.
    const QChar Key = QChar(char16_t(Message.WParam)).toUpper();
    // Exactly Alt must be held: Alt+Shift fails, and so does AltGr, which arrives as Ctrl+Alt.
    const bool AltOnly =
        (KeyDataToShiftState(Message.LParam) & TShiftState{ssShift, ssAlt, ssCtrl}) == TShiftState{ssAlt};
    if (Visible() && Enabled() && CanFocus() && !FAccelatorList.isEmpty() && FAccelatorList.contains(Key) && AltOnly) {
        SelectFirst();
        Message.Result = 1;
        return;
    }
    TCustomZpPanelBoxStyleCtrl::CMDialogChar(Message);
}

void TCustomZpGroupBoxStyleCtrl::WMEraseBkgnd(TMessage &Message)
{
    // Reports the background as erased, which avoids flicker because Paint fills the area itself.
    Message.Result = 1;
}

void TCustomZpGroupBoxStyleCtrl::WMSetFocus(TMessage &Message)
{
    TCustomZpPanelBoxStyleCtrl::WMSetFocus(Message);
    FocusFirstItem();
}

void TCustomZpGroupBoxStyleCtrl::Paint()
{
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    if (FTransparent)
        DrawParentImage(this, Canvas());
    else
        Canvas()->FillRect(Canvas()->ClipRect());
    // The canvas is left with the box's font, ready for a derived Paint that draws text after this
    // one.
    Canvas()->Font()->Assign(Font());
}
