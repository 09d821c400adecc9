// The stack's side list: entry geometry (cached in the pages), painting, hit tests, dragging,
// the scroll zones and the glide, and the width options.
#include "package/tabs/ZpScrollPages.h"

#include "package/foundation/ZpLng.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpSplitter.h"
#include "platform/Application.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

namespace {

// The edges count as outside. For a rect from 10 to 20 the hits are 11 to 19, so a click on the
// border shared by two entries selects neither of them.
bool NaviInside(const TRect &R, int X, int Y)
{
    return X > R.Left && X < R.Right && Y > R.Top && Y < R.Bottom;
}

// The lines of a page that ask for an entry.
std::vector<TZpScrollPageLine *> NaviLines(TZpScrollPage *Page)
{
    // The result is a copy of its own, so a caller may go on looping over it while something else
    // makes the page rebuild its line list.
    std::vector<TZpScrollPageLine *> Lines;
    for (TZpScrollPageLine *L : Page->ZpScrollPageLines())
        if (L->ShowInNavigator() && L->Visible())
            Lines.push_back(L);
    return Lines;
}

// DT_NOPREFIX draws an ampersand in a caption as it stands instead of underlining the next letter.
// DT_END_ELLIPSIS cuts text that is wider than its rect.
constexpr unsigned cLineFormat = DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;

} // namespace

TZpScrollNavigator::TZpScrollNavigator(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner)
{
    TControlStyle S = ControlStyle();
    S.Include(csAcceptsControls);
    S.Include(csDesignInteractive);
    S.Include(csCaptureMouse);
    S.Include(csClickEvents);
    SetControlStyle(S);
    FOffsetX = GetDPIpix(5);
    // Both offsets start equal, which means no glide is pending. The scaled 5 pixels are also the
    // rest position at the top of the list, the upper limit in LimitOffset.
    FOffsetY = FNewOffsetY = GetDPIpix(5);
    SetColor(clWhite);
    SetParentColor(false);
    Constraints()->SetMinWidth(100);
    // Text is measured on this one-pixel bitmap, so hit tests and size questions work outside a
    // paint too. All measuring code shares its canvas font and must set the font it needs before
    // each measurement.
    FMeasure = std::make_unique<TBitmap>(1, 1);
    FAnimator = std::make_unique<TTimer>();
    FAnimator->SetEnabled(false);
    FAnimator->SetInterval(20);
    FAnimator->SetOnTimer([this](TObject *Sender) { AnimatorTick(Sender); });
}

TZpScrollNavigator::~TZpScrollNavigator()
{
    // The tick handler holds a bare this, so the timer goes first, while the other members are
    // still alive.
    FAnimator.reset();
}

void TZpScrollNavigator::NotifyChange(TObject *)
{
    // The cached rects stay as they are here. Whoever changes something that moves the entries
    // must call ClearCaches before this.
    Repaint();
}

void TZpScrollNavigator::ClearCaches()
{
    // The cached rects contain FOffsetY and the wrapping for the present width, so each change of
    // offset, width or scale has to come through here before the next paint or hit test.
    if (FZpScrollPages)
        FZpScrollPages->ResetPaintBuffers();
}

bool TZpScrollNavigator::Sizable() const
{
    // There is no flag of its own for this: the splitter's visibility is the state, and without a
    // stack or a splitter the answer is false.
    return FZpScrollPages && FZpScrollPages->Splitter() && FZpScrollPages->Splitter()->Visible();
}

// The line height follows the core font of the navigator's DPI, which may change at any time.
void TZpScrollNavigator::CalcTextHeight()
{
    TCanvas *C = FMeasure->Canvas();
    GetDPIInfo()->SetFontToCoreFont(C->Font());
    FPageLineTextHeight = C->TextHeight(QStringLiteral("|"));
}

void TZpScrollNavigator::SetCaptionFont(TCanvas *Canvas)
{
    // Measuring and painting of captions both use this method. If only one of them were bold, the
    // cached caption rects would not match the drawn text.
    GetDPIInfo()->SetFontToCoreFont(Canvas->Font());
    Canvas->Font()->SetStyle(TFontStyles{fsBold});
}

// ---- geometry

TRect TZpScrollNavigator::GetNaviCaptionRect(int Index)
{
    // Entries are stacked by asking for the bottom of the entry before, which asks for its own
    // caption in turn. After a cache reset, a question about a late page therefore fills the rects
    // of all pages before it; loops that start at 0 find the previous one ready.
    TZpScrollPage *P = FZpScrollPages->GetPage(Index);
    TRect R = P->FCaptionRect;
    if (!IsRectSet(R)) {
        TCanvas *C = FMeasure->Canvas();
        SetCaptionFont(C);
        // Both sizes must be taken before the previous entry is asked for: that call may set the
        // plain font on the same measuring canvas.
        const int TH = C->TextHeight(P->Caption());
        const int TW = C->TextWidth(P->Caption());
        const int Top = Index == 0 ? FOffsetY : GetNaviItemRect(Index - 1).Bottom;
        // The two scaled 16 pixels leave room for the page icon and the state icon. With offset 5
        // and a text 80 wide at plain scale, Right is 5 + 80 + 32 = 117.
        R = TRect(FOffsetX, Top, FOffsetX + TW + 2 * GetDPIpix(16), Top + TH + GetDPIpix(2));
        if (!P->ShowNaviDescription())
            R.Bottom = R.Top;
        P->FCaptionRect = R;
    }
    // An invisible page is collapsed only in the returned copy. The cache keeps the full height,
    // and the following entry moves up because this one ends where it starts.
    if (!P->Visible())
        R.Bottom = R.Top;
    return R;
}

TRect TZpScrollNavigator::GetNaviDescriptionRect(int Index)
{
    TZpScrollPage *P = FZpScrollPages->GetPage(Index);
    TRect R = P->FDescriptionRect;
    if (!IsRectSet(R)) {
        // The caption comes first, both for its bottom and because it may change the font of the
        // measuring canvas, which is set again below.
        const TRect Cap = GetNaviCaptionRect(Index);
        R = TRect(GetDPIpix(16) + FOffsetX, Cap.Bottom, ClientWidth() + FOffsetX - GetDPIpix(16), Cap.Bottom);
        if (P->ShowNaviDescription()) {
            // An empty description takes no line of its own.
            if (!P->Description().isEmpty()) {
                TCanvas *C = FMeasure->Canvas();
                GetDPIInfo()->SetFontToCoreFont(C->Font());
                C->Font()->SetColor(clSilver);
                // DT_CALCRECT draws nothing; it stretches R.Bottom to the height of the text
                // wrapped at the width of R. That is why a new width makes the cached rect stale.
                DrawText(C, P->Description(), -1, R, DT_CALCRECT | DT_WORDBREAK | DT_LEFT | DT_NOPREFIX);
            }
            R.Bottom += GetDPIpix(5);
        }
        P->FDescriptionRect = R;
    }
    if (!P->Visible())
        R.Bottom = R.Top;
    return R;
}

TRect TZpScrollNavigator::GetNaviItemRect(int Index)
{
    TZpScrollPage *P = FZpScrollPages->GetPage(Index);
    const TRect Cap = GetNaviCaptionRect(Index);
    const TRect Desc = GetNaviDescriptionRect(Index);
    if (FPageLineTextHeight == 0)
        CalcTextHeight();
    // The lines have no cache and are counted on each call. Three lines of height 15 give 45, and
    // the gap of 5 below them makes 50 at plain scale.
    int L = int(NaviLines(P).size()) * FPageLineTextHeight;
    if (L != 0)
        L += GetDPIpix(5);
    TRect R(0, Cap.Top, ClientWidth(), Desc.Bottom + L + GetDPIpix(2));
    // An entry that is shown is at least as high as its 16-pixel icon.
    if (R.Height() < GetDPIpix(16) && P->ShowNaviDescription())
        R.Bottom = R.Top + GetDPIpix(16);
    if (!P->Visible())
        R.Bottom = R.Top;
    return R;
}

int TZpScrollNavigator::MenuLength()
{
    if (!FZpScrollPages)
        return 0;
    int Sum = 0;
    for (int I = 0; I < FZpScrollPages->PageCount(); ++I)
        if (FZpScrollPages->GetPage(I)->Visible())
            Sum += GetNaviItemRect(I).Height();
    return Sum;
}

void TZpScrollNavigator::DoAutoSize()
{
    // Only captions decide the width; long descriptions wrap and lines are cut. A widest caption
    // ending at 117 gives 137 at plain scale.
    int W = 0;
    if (FZpScrollPages)
        for (int I = 0; I < FZpScrollPages->PageCount(); ++I)
            if (FZpScrollPages->GetPage(I)->Visible())
                W = std::max(W, GetNaviCaptionRect(I).Right);
    W += GetDPIpix(20);
    // Paint calls this method, so the test is what ends the cycle: a caption's right edge does not
    // depend on the window width, and the next paint finds the same W and leaves the size alone.
    if (W != Width())
        SetWidth(W);
}

// ---- hit tests (a page without its entry can be neither seen nor clicked)

TZpScrollPage *TZpScrollNavigator::PageAt(int X, int Y)
{
    if (FZpScrollPages)
        for (int I = 0; I < FZpScrollPages->PageCount(); ++I) {
            TZpScrollPage *P = FZpScrollPages->GetPage(I);
            if (P->Visible() && P->ShowNaviDescription() && NaviInside(GetNaviItemRect(I), X, Y))
                return P;
        }
    return nullptr;
}

TZpScrollPage *TZpScrollNavigator::PageCaptionAt(int X, int Y)
{
    if (FZpScrollPages)
        for (int I = 0; I < FZpScrollPages->PageCount(); ++I) {
            TZpScrollPage *P = FZpScrollPages->GetPage(I);
            if (P->Visible() && P->ShowNaviDescription() && NaviInside(GetNaviCaptionRect(I), X, Y))
                return P;
        }
    return nullptr;
}

TZpScrollPage *TZpScrollNavigator::PageDescriptionAt(int X, int Y)
{
    if (FZpScrollPages)
        for (int I = 0; I < FZpScrollPages->PageCount(); ++I) {
            TZpScrollPage *P = FZpScrollPages->GetPage(I);
            if (P->Visible() && P->ShowNaviDescription() && NaviInside(GetNaviDescriptionRect(I), X, Y))
                return P;
        }
    return nullptr;
}

TZpScrollPageLine *TZpScrollNavigator::PageLineAt(int X, int Y)
{
    if (!FZpScrollPages)
        return nullptr;
    if (FPageLineTextHeight == 0)
        CalcTextHeight();
    for (int I = 0; I < FZpScrollPages->PageCount(); ++I) {
        TZpScrollPage *P = FZpScrollPages->GetPage(I);
        if (!P->Visible() || !P->ShowNaviDescription())
            continue;
        // The rows are walked just as PaintNavigator draws them, from the bottom of the
        // description in steps of the line height. Change both together, or clicks will hit the
        // wrong line.
        const TRect D = GetNaviDescriptionRect(I);
        int H = 0;
        for (TZpScrollPageLine *L : NaviLines(P)) {
            // The upper edge belongs to a row and the lower one to the next, so rows neither
            // overlap nor leave gaps. From 60 with height 15, Y 74 is the first line and Y 75 the
            // second.
            if (D.Left < X && X < ClientWidth() && D.Bottom + H <= Y && Y < D.Bottom + H + FPageLineTextHeight)
                return L;
            H += FPageLineTextHeight;
        }
    }
    return nullptr;
}

TObject *TZpScrollNavigator::ObjectAt(int X, int Y)
{
    // Lines are asked first because their rows lie inside the entry of their page, which would
    // otherwise take every click.
    if (TZpScrollPageLine *L = PageLineAt(X, Y))
        return L;
    return PageAt(X, Y);
}

// ---- painting

void TZpScrollNavigator::PaintBackground(TCanvas *Canvas)
{
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(ClientRect());
}

void TZpScrollNavigator::PaintNavigator(TCanvas *Canvas)
{
    if (!FZpScrollPages)
        return;
    if (FPageLineTextHeight == 0)
        CalcTextHeight();
    Canvas->Brush()->SetStyle(bsClear);
    TZpImageList *IL = GetCoreZpImageList(ilt16);
    TFont *F = Canvas->Font();
    const int W = ClientWidth();
    TZpScrollPage *Current = FZpScrollPages->CurrentPage();
    for (int I = 0; I < FZpScrollPages->PageCount(); ++I) {
        TZpScrollPage *P = FZpScrollPages->GetPage(I);
        if (!P->Visible() || !P->ShowNaviDescription())
            continue;
        TRect R = GetNaviCaptionRect(I);
        if (P->ImageIndex() != -1 && IL)
            IL->DrawBetter(Canvas, R.Left, R.Top, P->ImageIndex(), true, false, false);
        // The value -1 stands for no icon, as with the page's own image index; a state outside the
        // four cases draws none.
        TZpImageIndex State = -1;
        switch (P->CurrentPageState()) {
        case spsOk: State = FZpScrollPages->ImageIndexOk(); break;
        case spsFail: State = FZpScrollPages->ImageIndexFail(); break;
        case spsWarning: State = FZpScrollPages->ImageIndexWarning(); break;
        case spsChanged: State = FZpScrollPages->ImageIndexChanged(); break;
        default: break;
        }
        if (State != -1 && IL)
            IL->DrawBetter(Canvas, W - GetDPIpix(16) - GetDPIpix(2), R.Top, State, true, false, false);

        SetCaptionFont(Canvas);
        TFontStyles Style{fsBold};
        // The hover target is only compared by address. The entry under the mouse turns blue and
        // underlined, while the current page is underlined without the blue.
        if (P == FHooverObject) {
            F->SetColor(clBlue);
            Style.Include(fsUnderline);
        }
        if (P == Current)
            Style.Include(fsUnderline);
        F->SetStyle(Style);
        // The text keeps clear of the page icon on the left and the state icon on the right, so a
        // long caption ends in an ellipsis before it reaches the state icon.
        TRect CapR(R.Left + GetDPIpix(16) + GetDPIpix(2), R.Top, W - GetDPIpix(16) - 2 * GetDPIpix(2), R.Bottom);
        DrawText(Canvas, P->Caption(), -1, CapR, cLineFormat);

        GetDPIInfo()->SetFontToCoreFont(F);
        const TRect D = GetNaviDescriptionRect(I);
        if (!P->Description().isEmpty()) {
            F->SetColor(clGray);
            TRect DR = D;
            DrawText(Canvas, P->Description(), -1, DR, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        }

        int H = 0;
        const QString Bullet = QStringLiteral(" • ");
        for (TZpScrollPageLine *L : NaviLines(P)) {
            // A hovered line leaves the font blue and underlined, so the font is set again before
            // each line, and the bullet is drawn before the hover style is applied.
            GetDPIInfo()->SetFontToCoreFont(F);
            TRect LR = D;
            LR.Top = D.Bottom + H;
            LR.Bottom = LR.Top + FPageLineTextHeight;
            const int BulletW = Canvas->TextWidth(Bullet);
            LR.Right = LR.Left + Canvas->TextWidth(Bullet + L->Caption());
            H += FPageLineTextHeight;
            TRect BR = LR;
            DrawText(Canvas, Bullet, -1, BR, cLineFormat);
            if (L == FHooverObject) {
                F->SetColor(clBlue);
                F->SetStyle(TFontStyles{fsUnderline});
            }
            TRect TR(LR.Left + BulletW, LR.Top, W, LR.Bottom);
            DrawText(Canvas, L->Caption(), -1, TR, cLineFormat);
        }
    }

    // The scroll zones, last, over the entries.
    GetDPIInfo()->SetFontToCoreFont(F);
    F->SetColor(clBlue);
    const int Zone = GetDPIpix(24);
    // The rect comes by value because its top is moved down for the text after the fill. A zone of
    // 24 with text 14 high starts the text 5 pixels lower.
    auto PaintZone = [&](TRect ZoneR, const QString &Text) {
        Canvas->Pen()->SetStyle(psClear);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(clSilver);
        Canvas->FillRect(ZoneR);
        Canvas->Brush()->SetStyle(bsClear);
        ZoneR.Top += (ZoneR.Height() - FPageLineTextHeight) / 2;
        DrawText(Canvas, Text, -1, ZoneR, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    };
    if (FOffsetY < 0)
        PaintZone(TRect(0, 0, W, Zone), sTxtScrollPagesPredchozi);
    // The condition holds while the offset plus the length of all entries goes beyond the window's
    // lower edge, so there is still something to scroll to.
    if (FOffsetY > ClientHeight() - MenuLength())
        PaintZone(TRect(0, Height() - Zone, W, Height() + 1), sTxtScrollPagesDalsi);
}

void TZpScrollNavigator::Paint()
{
    // The width must be settled before anything is laid out, since the descriptions wrap to it.
    if (FAutoSize)
        DoAutoSize();
    if (ClientWidth() <= 0 || ClientHeight() <= 0)
        return;
    // On the window's canvas: the window system buffers the paint (see the page's Paint).
    TCanvas *C = Canvas();
    GetDPIInfo()->SetFontToCoreFont(C->Font());
    PaintBackground(C);
    PaintNavigator(C);
}

// ---- mouse

int TZpScrollNavigator::LimitOffset(int Value)
{
    Value = std::min(Value, GetDPIpix(5));
    // The lower limit is applied last and wins. With 800 pixels of entries in a window of 500 the
    // offset runs from 5 down to -300.
    return std::max(Value, ClientHeight() - MenuLength());
}

void TZpScrollNavigator::SetHoover(TObject *Value)
{
    // Mouse moves arrive in numbers, so only a real change of target asks for a repaint.
    if (Value == FHooverObject)
        return;
    FHooverObject = Value;
    Invalidate();
}

void TZpScrollNavigator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseDown(Button, Shift, X, Y);
    FDownPoint = TPoint(X, Y);
    // This only arms a drag, for whichever button; MouseMove drops it again unless the left one is
    // held.
    FMove = true;
    FmY = Y;
}

void TZpScrollNavigator::MouseMove(TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseMove(Shift, X, Y);
    if (!Shift.Contains(ssLeft))
        FMove = false;
    const int Length = MenuLength();
    // A list that fits is not dragged: for 300 pixels of entries in 500, the lower limit would be
    // 200 and would push the list down.
    if (FMove && Length > ClientHeight()) {
        FOffsetY = LimitOffset(FOffsetY + Y - FmY);
        // Moving the target along ends a running glide, because the next tick then finds no
        // distance left.
        FNewOffsetY = FOffsetY;
        FmY = Y;
        SetCursor(crHandPoint);
        ClearCaches();
        Invalidate();
        return;
    }
    TObject *O = ObjectAt(X, Y);
    SetCursor(O ? crHandPoint : crDefault);
    if ((FOffsetY < GetDPIpix(4) && Y < GetDPIpix(16)) ||
        (FOffsetY > ClientHeight() - Length && Y > ClientHeight() - GetDPIpix(16))) {
        SetCursor(crHandPoint);
        // Over a scroll zone the entry underneath is not highlighted, because a click there
        // scrolls instead of selecting.
        O = nullptr;
    }
    SetHoover(O);
}

void TZpScrollNavigator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseUp(Button, Shift, X, Y);
    FmY = Y;
    FMove = false;
    // A small vertical slip still counts as a click. At plain scale, pressing at Y 100 and
    // releasing at 109 in the same column passes, while 110 does not.
    const bool IsClick = Button == mbLeft && X == FDownPoint.X && std::abs(Y - FDownPoint.Y) < GetDPIpix(10);
    if (IsClick) {
        // The zones are tested before the entries, since they are painted over them. A positive
        // Scroll moves the list down and brings earlier entries into view.
        if (FOffsetY < GetDPIpix(5) && Y < GetDPIpix(24))
            Scroll(ClientHeight() / 2);
        else if (FOffsetY > ClientHeight() - MenuLength() && Y > ClientHeight() - GetDPIpix(24))
            Scroll(-(ClientHeight() / 2));
        else if (FZpScrollPages)
            FZpScrollPages->ScrollToObject(ObjectAt(X, Y));
    }
    SetCursor(crDefault);
}

void TZpScrollNavigator::DoMouseLeave()
{
    TZpWinControlWithCanvas::DoMouseLeave();
    SetHoover(nullptr);
}

void TZpScrollNavigator::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_DESIGNHITTEST) {
        // The coordinates are packed as two 16-bit halves, and the casts to short keep negative
        // ones negative. Storing the point as the press position makes the click test in MouseUp
        // succeed.
        FDownPoint = TPoint(short(LOWORD(Message.LParam)), short(HIWORD(Message.LParam)));
        if (Message.WParam & MK_LBUTTON)
            MouseUp(mbLeft, TShiftState(), FDownPoint.X, FDownPoint.Y);
        Message.Result = 0;
        return;
    }
    TZpWinControlWithCanvas::Dispatch(Message);
}

// ---- glide

void TZpScrollNavigator::Scroll(int Delta)
{
    // The new target counts from where the list stands now, even in mid-glide, and it is limited
    // beforehand, so the ticks need no limits of their own.
    FNewOffsetY = LimitOffset(FOffsetY + Delta);
    FAnimator->SetEnabled(FNewOffsetY != FOffsetY);
}

// Half the rest every tick, at least a pixel, ending exactly on the target.
void TZpScrollNavigator::AnimatorTick(TObject *)
{
    // The division rounds toward zero and the extra pixel makes up for it. A rest of 100 moves 51,
    // then 25, 13, 6, 3 and 2; the next tick finds D at 0 and stops the timer. A rest of 1 also
    // gives D = 0, but still moves its last pixel.
    const int D = (FNewOffsetY - FOffsetY) / 2;
    if (FNewOffsetY < FOffsetY)
        FOffsetY += D - 1;
    if (FNewOffsetY > FOffsetY)
        FOffsetY += D + 1;
    FAnimator->SetEnabled(D != 0);
    ClearCaches();
    Invalidate();
}

// ---- options and other messages

void TZpScrollNavigator::SetInternalAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    ClearCaches();
    FAutoSize = Value;
    // Switching the automatic width off hides the splitter too, which leaves a fixed width.
    if (!Value)
        SetSizable(false);
    NotifyChange(this);
}

void TZpScrollNavigator::SetSizable(bool Value)
{
    TZpSplitter *Splitter = FZpScrollPages ? FZpScrollPages->Splitter() : nullptr;
    if (!Splitter || Splitter->Visible() == Value)
        return;
    ClearCaches();
    Splitter->SetVisible(Value);
    // The field is set directly because SetInternalAutoSize(false) would call back here with false
    // and hide the splitter just shown.
    if (Value)
        FAutoSize = false;
    NotifyChange(this);
}

void TZpScrollNavigator::CreateWnd()
{
    TZpWinControlWithCanvas::CreateWnd();
    CalcTextHeight();
}

void TZpScrollNavigator::Loaded()
{
    TZpWinControlWithCanvas::Loaded();
    ClearCaches();
    NotifyChange(this);
}

void TZpScrollNavigator::Resize()
{
    TZpWinControlWithCanvas::Resize();
    ClearCaches();
    Invalidate();
}

void TZpScrollNavigator::ChangeScale(int M, int D)
{
    TZpWinControlWithCanvas::ChangeScale(M, D);
    FOffsetX = GetDPIpix(5);
    // The list returns to its top position, so the scroll position is not kept across a change of
    // scale.
    FOffsetY = FNewOffsetY = GetDPIpix(5);
    CalcTextHeight();
    ClearCaches();
}

void TZpScrollNavigator::CMColorChanged(TMessage &Message)
{
    TZpWinControlWithCanvas::CMColorChanged(Message);
    NotifyChange(this);
}

// A frame paint with nothing to draw skips the frame's bitmap (a page repaints at every scroll step).
void TZpScrollNavigator::WndProc(TMessage &Message)
{
    // The qualified call goes straight to TWinControl and leaves out the WndProc of the class
    // between.
    if (Message.Msg == WM_NCPAINT && ScrollPagesFramePaintEmpty(this))
        TWinControl::WndProc(Message);
    else
        TZpWinControlWithCanvas::WndProc(Message);
}
