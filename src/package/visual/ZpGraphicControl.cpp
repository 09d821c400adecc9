// The windowless control bases: TZpGraphicControl and TZpGraphicControlWithCaption.
#include "package/visual/ZpWinControl.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpWinControlShared.h"
#include "platform/Application.h"
#include "platform/Forms.h"

TZpGraphicControl::TZpGraphicControl(TComponent *AOwner) : TZpControlTwin<TGraphicControl>(AOwner) {}

void TZpGraphicControl::ParentRectInvalidate(const TRect &R)
{
    // A parent without a window has nothing to repaint, and asking for its Handle would create the
    // window.
    if (!Parent() || !Parent()->HandleAllocated())
        return;
    TRect P = R;
    // The rectangle comes in the control's own coordinates, but the window belongs to the parent.
    // For a control at 100, 50 the area 0, 0, 20, 10 becomes 100, 50, 120, 60.
    P.Offset(Left(), Top());
    InvalidateRect(Parent()->Handle(), &P, true);
}

void TZpGraphicControl::CMEnabledChanged(TMessage &Message)
{
    TZpControlTwin<TGraphicControl>::CMEnabledChanged(Message);
    DoEnabledChanged();
}

// ---------------------------------------------------------------------------------------------

TZpGraphicControlWithCaption::TZpGraphicControlWithCaption(TComponent *AOwner)
    : TZpGraphicControlWithCaption(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAc>())
{
}

TZpGraphicControlWithCaption::TZpGraphicControlWithCaption(TComponent *AOwner,
    TZpCaptionedComponentCaptionClass CaptionClass)
    : TZpGraphicControl(AOwner)
{
    FCaptionInfo.reset(CaptionClass.Create(this, this));
    // The caption element reports back through these lambdas, which hold this. It reads the text
    // from the control when it needs it, so the control's Text stays the source.
    FCaptionInfo->OnSetHotURL = [this](TObject *, const QString &Anchor) { FHotURL = Anchor; };
    FCaptionInfo->OnGetCaptionText = [this](TObject *) { return Text(); };
    FCaptionInfo->OnUpdateFont = [this](TZpCaptionedComponentCaption *, bool, QString &, std::int32_t &,
                                     TColor &FontColor, TFontStyles &) {
        // Only blink phase 1 replaces the font colour; in phase 0 the caption keeps its normal
        // one.
        if (FBlinkState == 1)
            FontColor = FBlinkColor;
    };
}

TZpGraphicControlWithCaption::~TZpGraphicControlWithCaption()
{
    Destroying();
    // The timer goes before the caption, so no tick can arrive for an element that is gone.
    // Releasing the focus control last cancels its notification to this object.
    FBlinkTimer.reset();
    FCaptionInfo.reset();
    SetFocusControl(nullptr);
}

TZpCaptionedComponentCaptionClass TZpGraphicControlWithCaption::GetCaptionInfoClass()
{
    return TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAc>();
}

TZpImageList *TZpGraphicControlWithCaption::GetAnyImageListForControl()
{
    return GetCoreZpImageList(ImageListForHintType());
}

TZpImageList *TZpGraphicControlWithCaption::GetShowHintWithImageList1()
{
    return GetAnyImageListForHint();
}

TZpImageList *TZpGraphicControlWithCaption::GetAnyImageListForHint()
{
    return GetCoreZpImageList(ImageListForHintType());
}

void TZpGraphicControlWithCaption::DoMouseEnter()
{
    // A disabled control does not count as entered. DoMouseLeave clears the flag without that
    // test, so a control disabled under the mouse does not stay marked as inside.
    if (!FInside && Enabled())
        FInside = true;
    TZpGraphicControl::DoMouseEnter();
}

void TZpGraphicControlWithCaption::DoMouseLeave()
{
    FHotURL.clear();
    FInside = false;
    TZpGraphicControl::DoMouseLeave();
}

void TZpGraphicControlWithCaption::DoEnabledChanged()
{
    Repaint();
}

void TZpGraphicControlWithCaption::SetCaptionInfo(TZpCaptionedComponentCaption *Value)
{
    // The settings are copied into the control's own element; Value stays with the caller, and
    // nullptr changes nothing.
    if (FCaptionInfo && Value)
        FCaptionInfo->Assign(Value);
}

void TZpGraphicControlWithCaption::SetImageListForControlType(TCoreImageListType Value)
{
    if (FImageListForControlType == Value)
        return;
    FImageListForControlType = Value;
    if (FCaptionInfo && FCaptionInfo->CaptionText())
        FCaptionInfo->CaptionText()->SetImageListForControlType1(Value);
    Invalidate();
}

void TZpGraphicControlWithCaption::SetHot(bool Value)
{
    if (FHot == Value)
        return;
    FHot = Value;
    Invalidate();
}

void TZpGraphicControlWithCaption::SetAutoSize(bool Value)
{
    if (AutoSize() == Value)
        return;
    // The platform's own sizing asks CanAutoSize, which a windowless control answers with false.
    TZpGraphicControl::SetAutoSize(Value);
    Invalidate();
}

void TZpGraphicControlWithCaption::SetBlink(bool Value)
{
    if (FBlink == Value)
        return;
    FBlink = Value;
    // Each start and stop begins in phase 0, so the caption shows its normal colour first, and
    // after stopping no blink colour is left.
    FBlinkState = 0;
    if (Value) {
        if (!FBlinkTimer)
            FBlinkTimer = std::make_unique<TTimer>();
        FBlinkTimer->SetOnTimer([this](TObject *Sender) { DoBlink(Sender); });
        // A negative interval is raised to 0 before the cast, because -1 as an unsigned number
        // would be an enormous delay.
        FBlinkTimer->SetInterval(unsigned(std::max(0, FBlinkInterval)));
        FBlinkTimer->SetEnabled(true);
    } else {
        if (FBlinkTimer)
            FBlinkTimer->SetEnabled(false);
        FBlinkTimer.reset();
        Repaint();
    }
}

void TZpGraphicControlWithCaption::SetBlinkInterval(int Value)
{
    if (FBlinkInterval == Value)
        return;
    FBlinkInterval = Value;
    // Only a running timer needs the new value now; otherwise SetBlink reads the field when it
    // creates one.
    if (FBlinkTimer)
        FBlinkTimer->SetInterval(unsigned(std::max(0, Value)));
}

void TZpGraphicControlWithCaption::SetBlinkColor(TColor Value)
{
    if (FBlinkColor == Value)
        return;
    FBlinkColor = Value;
    Invalidate();
}

void TZpGraphicControlWithCaption::DoBlink(TObject *)
{
    // The phase is switched before the font update, so the OnUpdateFont handler picks the colour
    // of the new phase.
    FBlinkState = FBlinkState == 0 ? 1 : 0;
    if (FCaptionInfo)
        FCaptionInfo->DoUpdateFont(true);
}

void TZpGraphicControlWithCaption::SetFocusControl(TWinControl *Value)
{
    if (FFocusControl == Value)
        return;
    // Each control pointed to is asked to announce its destruction, and the request is withdrawn
    // when the pointer moves on. Notification then clears the field, so it never refers to a
    // deleted control.
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TZpGraphicControlWithCaption::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == static_cast<TComponent *>(FFocusControl))
        FFocusControl = nullptr;
}

// ---- caption element settings

namespace {

// The caption's text object, nullptr while the element or the object is missing.
THTMLTextString *TextOf(const std::unique_ptr<TZpCaptionedComponentCaption> &Info)
{
    return Info ? Info->CaptionText() : nullptr;
}

} // namespace

bool TZpGraphicControlWithCaption::HTMLEnabled() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->HTMLEnabled() : false;
}

void TZpGraphicControlWithCaption::SetHTMLEnabled(bool Value)
{
    if (TextOf(FCaptionInfo))
        FCaptionInfo->SetHTMLEnabled(Value);
}

// An option of the caption element: its value, or the default while the element or its text
// object is missing; set only when it differs, with a repaint.
#define ZP_CAPTION_OPTION(Type, Name, Getter, Setter, Default)                                                     \
    Type TZpGraphicControlWithCaption::Name() const                                                                 \
    {                                                                                                               \
        return TextOf(FCaptionInfo) ? FCaptionInfo->Getter() : Default;                                             \
    }                                                                                                               \
    void TZpGraphicControlWithCaption::Set##Name(Type Value)                                                        \
    {                                                                                                               \
        if (TextOf(FCaptionInfo) && FCaptionInfo->Getter() != Value) {                                              \
            FCaptionInfo->Setter(Value);                                                                            \
            Invalidate();                                                                                           \
        }                                                                                                           \
    }
// Each line makes a getter and a setter. While the text object is missing, a set value is dropped,
// not remembered, and the getter gives the listed default. Only Ellipsis goes by another name in
// the caption element.
ZP_CAPTION_OPTION(bool, ShowAccelChar, ShowAccelChar, SetShowAccelChar, true)
ZP_CAPTION_OPTION(bool, WordWrap, WordWrap, SetWordWrap, false)
ZP_CAPTION_OPTION(TAlignFlags, AlignmentHorz, AlignmentHorz, SetAlignmentHorz, afLeft)
ZP_CAPTION_OPTION(TAlignmentVert, AlignmentVert, AlignmentVert, SetAlignmentVert, taCenterVert)
ZP_CAPTION_OPTION(TTextEllipsis, Ellipsis, TextEllipsis, SetTextEllipsis, teNone)
ZP_CAPTION_OPTION(bool, Ripple, Ripple, SetRipple, false)
ZP_CAPTION_OPTION(TColor, RippleColor, RippleColor, SetRippleColor, TColor(255))
ZP_CAPTION_OPTION(TShadeMode, ShadeMode, ShadeMode, SetShadeMode, shmNone)
#undef ZP_CAPTION_OPTION

TShiftOutline *TZpGraphicControlWithCaption::ShiftOutline() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->ShiftOutline() : nullptr;
}

void TZpGraphicControlWithCaption::SetShiftOutline(TShiftOutline *Value)
{
    if (!TextOf(FCaptionInfo))
        return;
    FCaptionInfo->SetShiftOutline(Value);
    Invalidate();
}

// ---- sizing

bool TZpGraphicControlWithCaption::AutoSizesWidth() const
{
    // The width may follow the text only where the alignment leaves it free. With alTop, alBottom
    // or alClient the parent dictates it, so it is not sized here.
    return AutoSize() && (Align() == alNone || Align() == alLeft || Align() == alRight) &&
           (FAutoSizeType == asHorizontal || FAutoSizeType == asBoth);
}

bool TZpGraphicControlWithCaption::AutoSizesHeight() const
{
    // The counterpart for the height: alLeft, alRight and alClient fix it.
    return AutoSize() && (Align() == alNone || Align() == alTop || Align() == alBottom) &&
           (FAutoSizeType == asVertical || FAutoSizeType == asBoth);
}

void TZpGraphicControlWithCaption::DoAutosize()
{
    if (!TextOf(FCaptionInfo))
        return;
    const TRect Client = ClientRect();
    // The old size is kept to tell below whether a dimension really changed and the anchor edge
    // has to be restored.
    const int OldW = Client.Width(), OldH = Client.Height();
    TRect RectX = Client;
    const bool SizeW = AutoSizesWidth(), SizeH = AutoSizesHeight();
    // The caption may take the parent's whole extent in the dimensions that follow it.
    if (Parent()) {
        if (SizeW)
            RectX.Right = RectX.Left + Parent()->Width();
        if (SizeH)
            RectX.Bottom = RectX.Top + Parent()->Height();
    }
    TRect R = FCaptionInfo->NeededRectFor(RectX);
    if (!AutoSize() || ComponentState().Contains(csReading))
        return;
    const TRect B = BoundsRect();
    // The measured rectangle is moved to the control's corner, so only its size counts. A
    // dimension that does not follow the text then gets its present bounds back.
    R.Offset(B.Left - R.Left, B.Top - R.Top);
    if (!SizeH) {
        R.Top = B.Top;
        R.Bottom = B.Bottom;
    }
    if (!SizeW) {
        R.Left = B.Left;
        R.Right = B.Right;
    }
    if (R.Width() != OldW) {
        // The new width has grown to the right by D. Example: bounds from 50 to 150 that need 140
        // become 50 to 190, so D is 40. Right alignment shifts them to 10 to 150, keeping the
        // right edge; centring shifts by 20 to 30 to 170. A shrinking text gives a negative D and
        // moves the other way.
        const int D = R.Right - B.Right;
        if (AlignmentHorz() == afRight)
            R.Offset(-D, 0);
        else if (AlignmentHorz() == afCenter)
            R.Offset(-(D / 2), 0);
    }
    if (R.Height() != OldH) {
        // The same for the height: bottom alignment keeps the lower edge, and centring spreads the
        // change over both sides. Halving is whole-number, so a D of 5 shifts by 2.
        const int D = R.Bottom - B.Bottom;
        if (AlignmentVert() == taBottomJustify)
            R.Offset(0, -D);
        else if (AlignmentVert() == taCenterVert)
            R.Offset(0, -(D / 2));
    }
    SetBoundsRect(R);
    // The caption paints in the control's own coordinates, so its rectangle starts at 0, 0 and not
    // at the bounds in the parent.
    FCaptionInfo->SetPaintRect(TRect(0, 0, R.Width(), R.Height()));
}

// ---- messages

void TZpGraphicControlWithCaption::MouseMove(TShiftState Shift, int X, int Y)
{
    ZpControlBase::TrackLinkUnderMouse(this, ZpControlBase::CaptionLinkAt(FCaptionInfo.get(), TPoint(X, Y)), FHotURL,
        FOldHotURL, OnAnchorEnter, OnAnchorExit);
    TZpGraphicControl::MouseMove(Shift, X, Y);
}

void TZpGraphicControlWithCaption::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The ordinary mouse-up handling comes first, so its handlers run before OnAnchorClick.
    TZpGraphicControl::MouseUp(Button, Shift, X, Y);
    ZpControlBase::ClickCaptionLink(this, FCaptionInfo.get(), TPoint(X, Y), FHotURL, OnAnchorClick);
}

void TZpGraphicControlWithCaption::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_DIALOGCHAR)
        CMDialogChar(Message);
    else
        TZpGraphicControl::Dispatch(Message);
}

void TZpGraphicControlWithCaption::CMHintShow(TMessage &Message)
{
    auto *Info = reinterpret_cast<THintInfo *>(Message.LParam);
    // The hint record arrives as a pointer in LParam and may be missing, so it is tested before
    // the control enters itself as the hint data.
    if (Info)
        Info->HintData = static_cast<TControl *>(this);
    Message.Result = ZpControlBase::LinkOrDecoratedHint(this, Info, FHotURL, OnAnchorHint,
        TPoint(GetDPIpix(10), -GetDPIpix(10)), GetComponentHint());
}

void TZpGraphicControlWithCaption::CMTextChanged(TMessage &Message)
{
    TZpGraphicControl::CMTextChanged(Message);
    // The text object is brought up to date first, so the resizing and repainting below work with
    // the new text.
    if (TextOf(FCaptionInfo))
        FCaptionInfo->CaptionText()->SetValue(Text());
    // A control that has shrunk to nothing gets one pixel in each dimension that auto-sizing may
    // change, since an empty area would not be painted. A control at Left 10 with width 0 gets
    // Right 11; a dimension fixed by the alignment is left alone.
    if (AutoSize() && (Width() == 0 || Height() == 0)) {
        TRect R = BoundsRect();
        const bool AlignW = Align() == alNone || Align() == alLeft || Align() == alRight;
        const bool AlignH = Align() == alNone || Align() == alTop || Align() == alBottom;
        if (AlignW && (FAutoSizeType == asHorizontal || FAutoSizeType == asBoth))
            R.Right = R.Left + 1;
        if (AlignH && (FAutoSizeType == asVertical || FAutoSizeType == asBoth))
            R.Bottom = R.Top + 1;
        SetBoundsRect(R);
    }
    Repaint();
}

void TZpGraphicControlWithCaption::CMDialogChar(TMessage &Message)
{
    // The key and the accelerator list are both put in upper case, so the match ignores case.
    const QChar Key = QChar(char16_t(Message.WParam)).toUpper();
    TWinControl *Target = FFocusControl;
    // Other bits such as mouse buttons are masked out first. Alt must then stand alone: Alt with
    // Ctrl, which AltGr produces, does not trigger the accelerator.
    const bool AltOnly = (KeyDataToShiftState(Message.LParam) & TShiftState{ssShift, ssAlt, ssCtrl}) == TShiftState{ssAlt};
    if (Target && TextOf(FCaptionInfo) && Visible() && Enabled() && Target->Visible() && Target->Enabled() &&
        Target->CanFocus() && AltOnly && FCaptionInfo->AcceleratorList().toUpper().contains(Key)) {
        Target->SetFocus();
        // A result of 1 reports the key as handled, so the search among the other controls ends.
        Message.Result = 1;
        return;
    }
    // Passed straight to the base class's Dispatch; the own one would send the message back here
    // without end.
    TZpGraphicControl::Dispatch(Message);
}
