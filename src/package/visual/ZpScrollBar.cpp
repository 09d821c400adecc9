// The own-drawn scroll bars: model, mouse, keys and painting, and the two orientations.
#include "package/visual/ZpScrollBar.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"
#include "platform/Application.h"

#include <cmath>

namespace {

// Round to nearest, ties to even.
int RoundEven(double V)
{
    // The rounding follows the current floating-point mode; in the default one 2.5 gives 2 and 3.5
    // gives 4.
    return int(std::nearbyint(V));
}

// All greys with three equal bytes, so the red-blue order of a TColor makes no difference.
constexpr TColor cTrackColor = TColor(0xF0F0F0);
constexpr TColor cThumbHot = TColor(0xA6A6A6);
constexpr TColor cThumbCold = TColor(0xCDCDCD);
constexpr TColor cButtonPressed = TColor(0x606060);
constexpr TColor cButtonHot = TColor(0xDADADA);

} // namespace

TZpScrollBarBase::TZpScrollBarBase(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner)
{
    SetTabStop(true);
}

TZpScrollBarBase::~TZpScrollBarBase()
{
    // The timer has no owner and its handler holds this object, so it has to be deleted here.
    Destroying();
    delete FRepeatTimer;
    FRepeatTimer = nullptr;
}

void TZpScrollBarBase::InvalidateIfShown()
{
    if (Visible() && HandleAllocated())
        Invalidate();
}

void TZpScrollBarBase::SetPositionMin(int Value)
{
    // The position keeps its value when a limit or the page size changes; it is fitted to them
    // when it next moves.
    if (FPositionMin == Value)
        return;
    FPositionMin = Value;
    InvalidateIfShown();
}

void TZpScrollBarBase::SetPositionMax(int Value)
{
    if (FPositionMax == Value)
        return;
    FPositionMax = Value;
    InvalidateIfShown();
}

void TZpScrollBarBase::SetPageSize(int Value)
{
    if (FPageSize == Value)
        return;
    FPageSize = Value;
    InvalidateIfShown();
}

void TZpScrollBarBase::SetPositionAkt(int Value)
{
    // For callers in code: repaints but does not fire OnChange, which is left to mouse, timer and
    // keys.
    if (FPositionAkt == Value)
        return;
    const int Old = FPositionAkt;
    FPositionAkt = Value;
    CheckAndRepairLimits();
    // Compared after the limits were applied: at the end of the range a larger value is pulled
    // back and nothing is repainted.
    if (FPositionAkt != Old)
        InvalidateIfShown();
}

// The highest position is the maximum less the page, so 0..100 with a page of 10 stops at 90. The
// minimum is tested last and wins when the page exceeds the range: 0..10 with a page of 20 gives
// -10, then 0.
void TZpScrollBarBase::CheckAndRepairLimits()
{
    if (FPositionAkt + FPageSize > FPositionMax)
        FPositionAkt = FPositionMax - FPageSize;
    if (FPositionAkt < FPositionMin)
        FPositionAkt = FPositionMin;
}

// Repaints in either case, since a pressed part may need drawing without a new position;
// CallChanged decides only about the event.
void TZpScrollBarBase::InvalidateAndCallChanged(bool CallChanged)
{
    InvalidateIfShown();
    if (CallChanged && OnChange)
        OnChange(this);
}

void TZpScrollBarBase::DoSetFocus()
{
    // The thumb's colour depends on the focus, so gaining or losing it needs a repaint.
    Invalidate();
    TZpWinControlWithCanvas::DoSetFocus();
}

void TZpScrollBarBase::DoKillFocus()
{
    Invalidate();
    TZpWinControlWithCanvas::DoKillFocus();
}

void TZpScrollBarBase::Dispatch(TMessage &Message)
{
    // Asks for the arrow keys, which a dialog would otherwise use to move the focus between
    // controls.
    if (Message.Msg == WM_GETDLGCODE)
        Message.Result = DLGC_WANTARROWS;
    else
        TZpWinControlWithCanvas::Dispatch(Message);
}

TZpScrollBarPart TZpScrollBarBase::GetPartWithPoint(TPoint Pt)
{
    TRect BM, BP, Th, TC, TM, TP;
    double TPC = 0;
    int IM = 0, IP = 0;
    CalcRects(BM, BP, Th, TC, TM, TP, TPC, IM, IP);
    // The first match wins, so a button takes the point where a very short bar makes the
    // rectangles overlap.
    const std::pair<const TRect *, TZpScrollBarPart> Parts[] = {
        {&BM, sbpButtonMinus}, {&BP, sbpButtonPlus}, {&Th, sbpThumb}, {&TM, sbpTrackMinus}, {&TP, sbpTrackPlus}};
    for (const auto &[R, Part] : Parts)
        if (R->Contains(Pt))
            return Part;
    return sbpNothing;
}

// Runs the same layout as painting, so a drag uses the scale the thumb is drawn with.
double TZpScrollBarBase::GetTrackPointForCalc()
{
    TRect BM, BP, Th, TC, TM, TP;
    double TPC = 0;
    int IM = 0, IP = 0;
    CalcRects(BM, BP, Th, TC, TM, TP, TPC, IM, IP);
    return TPC;
}

// Lays out one axis for both orientations: Length runs along the bar, Thickness across it.
// TrackPointForCalc is the number of pixels per position unit, used both to place the thumb and to
// turn a drag back into units.
void TZpScrollBarBase::CalcAxis(int Length, int Thickness, int &ButtonSize, int &ThumbStart, int &ThumbSize,
    double &TrackPointForCalc)
{
    ButtonSize = Thickness + GetDPIpix(2);
    // At least 1, so that an empty range does not divide by zero.
    const int TrackRange = std::max(1, FPositionMax - FPositionMin);
    const int TrackSize = std::max(0, Length - 2 * ButtonSize);
    const double TrackPoint = double(TrackSize) / TrackRange;
    TrackPointForCalc = TrackPoint;
    ThumbSize = RoundEven(FPageSize * TrackPoint);
    // A thumb is never shorter than a button. Enlarging it shortens its travel, so the scale
    // shrinks too. With length 121, buttons of 17, range 0..100 and page 10, the track is 87 and
    // the thumb 9; it becomes 17 and the scale (9 + 87 - 17) / 100 = 0.79. Position 50 then starts
    // at 17 + 40 = 57.
    if (ThumbSize < ButtonSize) {
        TrackPointForCalc = double(ThumbSize + TrackSize - ButtonSize) / TrackRange;
        ThumbSize = ButtonSize;
    }
    ThumbStart = ButtonSize + RoundEven((FPositionAkt - FPositionMin) * TrackPointForCalc);
}

// ---- mouse

void TZpScrollBarBase::MouseMove(TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseMove(Shift, X, Y);
    const TZpScrollBarPart Part = GetPartWithPoint(TPoint(X, Y));
    // Repaints only when the pointer crosses into another part, not on every move.
    if (Part != FMouseIn) {
        FMouseIn = Part;
        Invalidate();
        if (Part != sbpNothing)
            GetZpCore()->SetObjWithMouseIn(this);
    }
    if (FPressedPart == sbpThumb && TPoint(X, Y) != FPressedPoint && CanChange()) {
        const int Old = FPositionAkt;
        // The movement is relative to the last point handled, not to where the button went down.
        FPositionAkt += CalcChangeSizeAfterThumbMove(TPoint(X, Y), GetTrackPointForCalc());
        CheckAndRepairLimits();
        // The point moves on also when the limits swallowed the movement: nothing is carried over.
        FPressedPoint = TPoint(X, Y);
        InvalidateAndCallChanged(FPositionAkt != Old);
    }
}

void TZpScrollBarBase::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    FPressedPoint = TPoint(X, Y);
    // Set before the CanChange test, so that the part is known as pressed even when the position
    // may not move.
    FPressedPart = GetPartWithPoint(FPressedPoint);
    if (!CanChange()) {
        Invalidate();
        return;
    }
    // The first step comes at once; the timer only repeats it. A pressed thumb or no part changes
    // nothing here.
    CalcChangedPositionAfterPress();
    Invalidate();
    if (!FRepeatTimer) {
        FRepeatTimer = new TTimer(nullptr);
        FRepeatTimer->SetOnTimer([this](TObject *Sender) { RepeatTimerTick(Sender); });
    }
    // Switched off and on so that each press waits the full 400 ms, whatever interval the last one
    // left.
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(400);
    FRepeatTimer->SetEnabled(true);
}

void TZpScrollBarBase::RepeatTimerTick(TObject *)
{
    // After the first wait of 400 ms the steps follow every 100 ms.
    if (FRepeatTimer)
        FRepeatTimer->SetInterval(100);
    CalcChangedPositionAfterPress();
}

void TZpScrollBarBase::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || FPressedPart == sbpNothing)
        return;
    // Stopped before the pressed part is cleared; the timer stays for the next press.
    if (FRepeatTimer)
        FRepeatTimer->SetEnabled(false);
    FPressedPart = sbpNothing;
    Invalidate();
}

// One step of the pressed part; it goes on while the button is held, also past the pointer.
void TZpScrollBarBase::CalcChangedPositionAfterPress()
{
    const int Old = FPositionAkt;
    switch (FPressedPart) {
    case sbpButtonMinus: FPositionAkt -= FStepSmall; break;
    case sbpButtonPlus: FPositionAkt += FStepSmall; break;
    case sbpTrackMinus: FPositionAkt -= FStepLarge; break;
    case sbpTrackPlus: FPositionAkt += FStepLarge; break;
    default: break;
    }
    CheckAndRepairLimits();
    InvalidateAndCallChanged(FPositionAkt != Old);
}

// ---- keys

void TZpScrollBarBase::KeyDownFor(WORD &Key, TShiftState Shift, WORD KeyMinus, WORD KeyPlus)
{
    // The base goes first, so the tests below see the key as it left it.
    TZpWinControlWithCanvas::KeyDown(Key, Shift);
    if (!CanChange())
        return;
    const int Old = FPositionAkt;
    if (Key == VK_PRIOR)
        FPositionAkt -= FStepLarge;
    else if (Key == VK_NEXT)
        FPositionAkt += FStepLarge;
    else if (Key == VK_END)
        FPositionAkt = FPositionMax;
    else if (Key == VK_HOME)
        FPositionAkt = FPositionMin;
    else if (Key == KeyMinus)
        FPositionAkt -= FStepSmall;
    else if (Key == KeyPlus)
        FPositionAkt += FStepSmall;
    else
        return;
    // Marks the key as used, also when the position is already at its limit; other keys have
    // returned above and stay untouched.
    Key = 0;
    // End has set the maximum itself; this brings it back by one page, for example from 100 to 90.
    CheckAndRepairLimits();
    if (FPositionAkt != Old)
        InvalidateAndCallChanged(true);
}

// ---- painting

void TZpScrollBarBase::Paint()
{
    TRect BM, BP, Th, TC, TM, TP;
    double TPC = 0;
    int IM = 0, IP = 0;
    CalcRects(BM, BP, Th, TC, TM, TP, TPC, IM, IP);
    // Asked of the real cursor, because a repaint from a key, the timer or a focus change comes
    // without a mouse move.
    FMouseIn = GetPartWithPoint(OriginalScreenToClient(GetMouseCursorPosOnScreen()));
    TZpImageList *Images = GetCoreZpImageList(ilt16);
    TCanvas *C = Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(cTrackColor);
    // Only the track on either side is filled; the thumb's own area is painted once, below.
    C->FillRect(TM);
    C->FillRect(TP);
    const bool OverThumbOrTrack = FMouseIn == sbpThumb || FMouseIn == sbpTrackMinus || FMouseIn == sbpTrackPlus;
    // The thumb is highlighted under a free pointer over it or the track, and as long as the bar
    // has the focus.
    C->Brush()->SetColor((OverThumbOrTrack && FPressedPart == sbpNothing) || Focused() ? cThumbHot : cThumbCold);
    C->FillRect(Th);
    const std::pair<TZpScrollBarPart, std::pair<TRect, int>> Buttons[] = {
        {sbpButtonMinus, {BM, IM}}, {sbpButtonPlus, {BP, IP}}};
    for (const auto &[Part, RI] : Buttons) {
        const TRect &R = RI.first;
        TColor Face = cTrackColor;
        // Looks pressed only while the pointer is still on the button that was pressed. While any
        // part is held, no other button turns hot.
        if (FMouseIn == Part && FPressedPart == Part)
            Face = cButtonPressed;
        else if (FMouseIn == Part && FPressedPart == sbpNothing)
            Face = cButtonHot;
        C->Brush()->SetColor(Face);
        C->FillRect(R);
        // Without an image list the buttons are plain faces; otherwise the arrow is centred in
        // them.
        if (Images)
            Images->DrawBetter(C, R.Left + (R.Width() - Images->Width()) / 2, R.Top + (R.Height() - Images->Height()) / 2,
                RI.second, true, false, false);
    }
}

// ---------------------------------------------------------------------------------------------

TZpScrollBarHorizontal::TZpScrollBarHorizontal(TComponent *AOwner) : TZpScrollBarBase(AOwner)
{
    SetBounds(Left(), Top(), 121, 15);
}

void TZpScrollBarHorizontal::CalcRects(TRect &RectButtonMinus, TRect &RectButtonPlus, TRect &RectThumb,
    TRect &RectTrackComplete, TRect &RectTrackMinus, TRect &RectTrackPlus, double &TrackPointForCalc,
    int &ImageIndexMinus, int &ImageIndexPlus)
{
    const TRect R = ClientRect();
    int Button = 0, ThumbStart = 0, ThumbSize = 0;
    // Width is the length here and height the thickness; the vertical bar passes them the other
    // way round.
    CalcAxis(R.Width(), R.Height(), Button, ThumbStart, ThumbSize, TrackPointForCalc);
    RectButtonMinus = R;
    RectButtonMinus.Right = R.Left + Button;
    RectButtonPlus = R;
    RectButtonPlus.Left = R.Right - Button;
    RectTrackComplete = TRect(RectButtonMinus.Right, R.Top, RectButtonPlus.Left, R.Bottom);
    RectThumb = TRect(R.Left + ThumbStart, R.Top, R.Left + ThumbStart + ThumbSize, R.Bottom);
    // The track parts are what the thumb leaves free; with the thumb at the start this one is
    // empty.
    RectTrackMinus = TRect(RectTrackComplete.Left, R.Top, RectThumb.Left, R.Bottom);
    RectTrackPlus = TRect(RectThumb.Right, R.Top, RectTrackComplete.Right, R.Bottom);
    ImageIndexMinus = 591;
    ImageIndexPlus = 592;
}

int TZpScrollBarHorizontal::CalcChangeSizeAfterThumbMove(const TPoint &NewPoint, double TrackPointForCalc)
{
    // A scale of 0 means the thumb has no travel, so no units result and nothing is divided. At
    // 0.79, a drag of 8 pixels gives 10.1, rounded to 10 units.
    return TrackPointForCalc != 0 ? RoundEven((NewPoint.X - PressedPointX()) / TrackPointForCalc) : 0;
}

void TZpScrollBarHorizontal::KeyDown(WORD &Key, TShiftState Shift)
{
    // Up and Down are not handled by this orientation and pass on unused.
    KeyDownFor(Key, Shift, VK_LEFT, VK_RIGHT);
}

TZpScrollBarVertical::TZpScrollBarVertical(TComponent *AOwner) : TZpScrollBarBase(AOwner)
{
    SetBounds(Left(), Top(), 15, 121);
}

void TZpScrollBarVertical::CalcRects(TRect &RectButtonMinus, TRect &RectButtonPlus, TRect &RectThumb,
    TRect &RectTrackComplete, TRect &RectTrackMinus, TRect &RectTrackPlus, double &TrackPointForCalc,
    int &ImageIndexMinus, int &ImageIndexPlus)
{
    const TRect R = ClientRect();
    int Button = 0, ThumbStart = 0, ThumbSize = 0;
    // The same layout turned: offsets along the axis count down from the top edge.
    CalcAxis(R.Height(), R.Width(), Button, ThumbStart, ThumbSize, TrackPointForCalc);
    RectButtonMinus = R;
    RectButtonMinus.Bottom = R.Top + Button;
    RectButtonPlus = R;
    RectButtonPlus.Top = R.Bottom - Button;
    RectTrackComplete = TRect(R.Left, RectButtonMinus.Bottom, R.Right, RectButtonPlus.Top);
    RectThumb = TRect(R.Left, R.Top + ThumbStart, R.Right, R.Top + ThumbStart + ThumbSize);
    RectTrackMinus = TRect(R.Left, RectTrackComplete.Top, R.Right, RectThumb.Top);
    RectTrackPlus = TRect(R.Left, RectThumb.Bottom, R.Right, RectTrackComplete.Bottom);
    ImageIndexMinus = 557;
    ImageIndexPlus = 558;
}

int TZpScrollBarVertical::CalcChangeSizeAfterThumbMove(const TPoint &NewPoint, double TrackPointForCalc)
{
    // Only the vertical distance counts; moving sideways during a drag changes nothing.
    return TrackPointForCalc != 0 ? RoundEven((NewPoint.Y - PressedPointY()) / TrackPointForCalc) : 0;
}

void TZpScrollBarVertical::KeyDown(WORD &Key, TShiftState Shift)
{
    KeyDownFor(Key, Shift, VK_UP, VK_DOWN);
}
