// The package's panel (margin, blinking caption, move gesture, paint hooks) and the caption bar.
#include "package/visual/ZpPanel.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpWinControlShared.h"
#include "platform/Application.h"

// Paints a panel whose caption sits inside a margin and can blink, and reports focus, keys and
// drags through events. The caption's colour has its own path: the timer's DoBlink flips
// FBlinkState and has the caption update its font, and EvUpdateFont, wired to the caption's font
// event, supplies the colour. A drag runs from MouseDown through MouseMove to MouseUp, with
// FMoveStart marking it as active. The caption bar builds on this by taking OnPaint for its
// background fade and leaving the caption to Paint.
TCustomZpPanel::TCustomZpPanel(TComponent *AOwner)
    : TCustomZpPanel(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAc>())
{
}

TCustomZpPanel::TCustomZpPanel(TComponent *AOwner, TZpCaptionedComponentCaptionClass CaptionClass)
    : TCustomZpPanelStyleCtrl(AOwner, CaptionClass)
{
    TControlStyle S = ControlStyle();
    // The box base includes csSetCaption, which lets a control's text follow its Name; a plain
    // panel opts out, and TZpCaptionPanel puts it back.
    S.Exclude(csSetCaption);
    SetControlStyle(S);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetBevelKind(bkSoft);
}

TCustomZpPanel::~TCustomZpPanel()
{
    // The timer's handler captures this, so the timer goes first, while the caption that DoBlink
    // uses still exists.
    Destroying();
    FBlinkTimer.reset();
}

void TCustomZpPanel::SetMarginSize(int Value)
{
    if (FMarginSize == Value)
        return;
    FMarginSize = Value;
    Invalidate();
}

void TCustomZpPanel::SetBlinkColor(TColor Value)
{
    if (FBlinkColor == Value)
        return;
    FBlinkColor = Value;
    Invalidate();
}

void TCustomZpPanel::SetBlinkInterval(int Value)
{
    if (FBlinkInterval == Value)
        return;
    FBlinkInterval = Value;
    // A running timer takes the new interval at once; otherwise SetBlink passes it on later. A
    // negative value would turn huge as unsigned, so -5 reaches the timer as 0 while the field
    // keeps -5.
    if (FBlinkTimer)
        FBlinkTimer->SetInterval(unsigned(std::max(0, Value)));
}

void TCustomZpPanel::SetBlink(bool Value)
{
    if (FBlink == Value)
        return;
    FBlink = Value;
    // Both directions start from phase 0: blinking begins with one interval in the normal colour,
    // and after switching off EvUpdateFont no longer applies the blink colour.
    FBlinkState = 0;
    if (Value) {
        if (!FBlinkTimer)
            FBlinkTimer = std::make_unique<TTimer>();
        FBlinkTimer->SetOnTimer([this](TObject *Sender) { DoBlink(Sender); });
        FBlinkTimer->SetInterval(unsigned(std::max(0, FBlinkInterval)));
        FBlinkTimer->SetEnabled(true);
    } else {
        FBlinkTimer.reset();
        if (CaptionInfo())
            CaptionInfo()->DoUpdateFont(false);
        Invalidate();
    }
}

void TCustomZpPanel::DoBlink(TObject *)
{
    FBlinkState = FBlinkState == 0 ? 1 : 0;
    if (CaptionInfo())
        CaptionInfo()->DoUpdateFont(true);
    Repaint();
}

void TCustomZpPanel::EvUpdateFont(TZpCaptionedComponentCaption *, bool, QString &, std::int32_t &, TColor &Color,
    TFontStyles &)
{
    if (FBlinkState == 1)
        Color = FBlinkColor;
}

void TCustomZpPanel::FocusChanged()
{
    if (OnFocusChanged)
        OnFocusChanged(this);
}

void TCustomZpPanel::CMEnter(TMessage &)
{
    FocusChanged();
}

void TCustomZpPanel::CMExit(TMessage &)
{
    FocusChanged();
}

void TCustomZpPanel::KeyDown(WORD &Key, TShiftState Shift)
{
    TCustomZpPanelStyleCtrl::KeyDown(Key, Shift);
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TCustomZpPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpPanelStyleCtrl::MouseDown(Button, Shift, X, Y);
    FMoveStartPositionX = X;
    FMoveStartPositionY = Y;
    FMoveStart = true;
}

void TCustomZpPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomZpPanelStyleCtrl::MouseMove(Shift, X, Y);
    // Offsets count from the press point, not from the last move: pressed at (10, 5), a move to
    // (14, 3) reports 4 and -2.
    if (FMoveStart && OnMove)
        OnMove(this, X - FMoveStartPositionX, Y - FMoveStartPositionY);
}

void TCustomZpPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpPanelStyleCtrl::MouseUp(Button, Shift, X, Y);
    FMoveStart = false;
}

void TCustomZpPanel::WndProc(TMessage &Message)
{
    TCustomZpPanelStyleCtrl::WndProc(Message);
    switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
    case CM_ENTER:
    case CM_EXIT:
        // A paint handler may draw hover and focus states.
        if (OnPaint)
            Invalidate();
        break;
    default: break;
    }
}

void TCustomZpPanel::ChangeScale(int M, int D)
{
    if (M != D) {
        // MulDiv rounds to the nearest pixel: a margin of 1 at 144/96 becomes 2, at 120/96 it
        // stays 1. In the second case SetMarginSize returns early, so the repaint is asked for
        // separately.
        SetMarginSize(MulDiv(FMarginSize, M, D));
        InvalidateWhole();
    }
    TCustomZpPanelStyleCtrl::ChangeScale(M, D);
}

void TCustomZpPanel::WMEraseBkgnd(TMessage &Message)
{
    bool UsedBackGround = false;
    if (!ZpControlBase::EventsMuted(this) && OnPaintBackGround)
        OnPaintBackGround(this, Canvas(), UsedBackGround);
    if (!UsedBackGround)
        TCustomZpPanelStyleCtrl::WMEraseBkgnd(Message);
}

// OnPaint chooses between three ways: UsedAll ends the painting, UsedBackGround puts the caption
// straight onto the handler's background, and with neither the background and caption are built
// off screen.
void TCustomZpPanel::Paint()
{
    const TPoint Screen = GetMouseCursorPosOnScreen();
    const TPoint Mouse = OriginalScreenToClient(Screen);
    TRect R = ClientRect();
    const TColor Back = ParentBackground() && Parent() ? Parent()->Brush()->Color() : Color();
    TColor Light = clBtnHighlight, Shadow = clBtnShadow;
    CreateColorLS(Back, Light, Shadow, 50);
    Canvas()->Brush()->SetColor(Back);

    bool UsedBackGround = false, UsedAll = false;
    if (OnPaint && !ZpControlBase::EventsMuted(this) && R.Width() > 0 && R.Height() > 0) {
        OnPaint(this, Canvas(), R, UsedBackGround, UsedAll);
        if (UsedAll)
            return;
    }
    if (UsedBackGround) {
        R = TRect(0, 0, ClientWidth(), ClientHeight());
        // With margin 1, a 100 by 21 panel leaves the caption (1, 1) to (99, 20); a margin of 11
        // leaves no height and the caption is skipped.
        R.Inflate(-FMarginSize, -FMarginSize);
        if (R.Width() > 0 && R.Height() > 0)
            CaptionInfo()->PaintTo(Canvas(), R, Enabled(), Light, Shadow, Screen, Mouse);
        return;
    }
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    TBitmap32 Bitmap(R.Width(), R.Height());
    Bitmap.Clear(Color32(Back));
    TRect C = Bitmap.BoundsRect();
    C.Inflate(-FMarginSize, -FMarginSize);
    if (C.Width() > 0 && C.Height() > 0) {
        Bitmap.Canvas()->Brush()->SetColor(Back);
        CaptionInfo()->PaintTo(Bitmap.Canvas(), C, Enabled(), Light, Shadow, Screen, Mouse);
    }
    // Drawing through the bitmap's canvas can disturb the alpha channel, so it is reset before the
    // opaque copy.
    Bitmap.ResetAlpha();
    Bitmap.SetDrawMode(dmOpaque);
    Bitmap.DrawTo(Canvas(), 0, 0);
}

// ---------------------------------------------------------------------------------------------

TZpCaptionPanel::TZpCaptionPanel(TComponent *AOwner)
    : TCustomZpPanel(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAl>())
{
    TControlStyle S = ControlStyle();
    S.Include(csSetCaption);
    SetControlStyle(S);
    SetBevelOuter(bvNone);
    SetBorderStyle(bsSingle);
    SetColor(clSilver);
    SetColorOfFrameNoCTRL3D(TColor(0x808080));
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetHeight(21);
    OnPaint = [this](TObject *Sender, TCanvas *ControlCanvas, TRect ClientRect, bool &UsedBackGround,
                  bool &UsedAll) { DoPaintBackgroung(Sender, ControlCanvas, ClientRect, UsedBackGround, UsedAll); };
}

TZpCaptionedComponentCaptionClass TZpCaptionPanel::GetCaptionInfoClass()
{
    return TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAl>();
}

void TZpCaptionPanel::SetEnableHot(bool Value)
{
    if (FEnableHot == Value)
        return;
    FEnableHot = Value;
    Invalidate();
}

void TZpCaptionPanel::SetIsHot(bool Value)
{
    if (FIsHot == Value)
        return;
    FIsHot = Value;
    if (CaptionInfo())
        CaptionInfo()->DoUpdateFont(true);
}

void TZpCaptionPanel::EvUpdateFont(TZpCaptionedComponentCaption *, bool, QString &, std::int32_t &, TColor &Color,
    TFontStyles &Style)
{
    Color = FIsHot && FEnableHot ? clRed : clBlack;
    Style.Include(fsBold);
}

void TZpCaptionPanel::WMMouseMove(TMessage &Message)
{
    // The signed y is compared with the bottom edge only: at height 21, y = 20 and y = -3 are hot,
    // y = 21 is not.
    SetIsHot(GET_Y_LPARAM(Message.LParam) < Height());
    TCustomZpPanel::WMMouseMove(Message);
}

void TZpCaptionPanel::DoMouseLeave()
{
    TCustomZpPanel::DoMouseLeave();
    SetIsHot(false);
}

void TZpCaptionPanel::DoPaintBackgroung(TObject *, TCanvas *ControlCanvas, TRect ClientRect, bool &UsedBackGround,
    bool &)
{
    // This sends Paint down the branch that draws the caption directly over the fade; UsedAll
    // stays false, or the caption would be left out.
    UsedBackGround = true;
    PaintBoxFadeOneColor(ControlCanvas, ClientRect, Color(), 0, fdHorizontal, 10);
}
