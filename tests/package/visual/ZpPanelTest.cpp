// The package's panel (defaults, margin scaling, paint hooks, blinking, move gesture, focus and
// key events, docking) and the caption bar.
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

// Drives the panel and the caption bar on a test form and checks them from outside. A test builds
// its control, pushes it through setters, messages sent with Perform or direct calls, then
// compares properties, recorded handler calls or pixels of a grabbed image. Painting is judged by
// counting exact or reddish pixels, so the tests that count first take the bevel away or allow for
// it. Timer and mouse steps are triggered by hand, which keeps the tests free of waiting.
class ZpPanelTest : public TFormTest
{
protected:
    TZpPanel *NewPanel(const QString &Caption = QString())
    {
        auto *P = Child<TZpPanel>(Form.get(), 10, 10, 185, 105);
        P->SetCaption(Caption);
        return P;
    }
};

// Pixels of the colour (exactly) in the image.
int CountColor(const QImage &Img, TColor Color)
{
    int N = 0;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x)
            N += PixelAt(Img, x, y) == Color;
    return N;
}

// Pixels that are clearly reddish (the blink colour anti-aliased in the caption).
int CountRed(const QImage &Img)
{
    int N = 0;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x) {
            // Premultiplied channels shrink with alpha: half-transparent pure red is stored as
            // about 128 and would miss the 160 threshold, so the real colour is restored first.
            const QRgb C = qUnpremultiply(Img.pixel(x, y));
            // Strict enough to skip faint glyph edges: red mixed half and half with the 0xF0F0F0
            // fill is about (247, 120, 120) and does not count.
            N += qRed(C) > 160 && qGreen(C) < 90 && qBlue(C) < 90;
        }
    return N;
}

} // namespace

TEST_F(ZpPanelTest, DefaultsAreTheDesignedOnes)
{
    // Built directly, because NewPanel passes 185 by 105 itself and would hide a wrong default
    // size.
    auto *P = new TZpPanel(Form.get());
    EXPECT_EQ(P->Width(), 185);
    EXPECT_EQ(P->Height(), 105);
    EXPECT_EQ(P->Color(), TColor(0xF0F0F0));
    EXPECT_EQ(P->MarginSize(), 1);
    EXPECT_EQ(P->BlinkInterval(), 500);
    EXPECT_EQ(P->BlinkColor(), clRed);
    EXPECT_FALSE(P->Blink());
    EXPECT_EQ(P->BevelInner(), bvNone);
    EXPECT_EQ(P->BevelOuter(), bvNone);
    EXPECT_EQ(P->BevelKind(), bkSoft);
    EXPECT_FALSE(P->ControlStyle().Contains(csSetCaption));
    EXPECT_TRUE(P->FullRepaint());
    EXPECT_FALSE(P->Locked());
    // An unlocked panel answers 1 here and a locked one 0, so the answer must follow Locked at the
    // time of the message.
    EXPECT_EQ(P->Perform(CM_ISTOOLCONTROL, 0, 0), 1);
    P->SetLocked(true);
    EXPECT_EQ(P->Perform(CM_ISTOOLCONTROL, 0, 0), 0);
}

TEST_F(ZpPanelTest, MarginScalesWithTheDPI)
{
    const struct
    {
        int At96, At144;
    } Cases[] = {{1, 2}, {4, 6}, {0, 0}, {3, 5}};
    // The factor is 1.5 and halves go up: 1 gives 1.5 and then 2, 3 gives 4.5 and then 5. Rounding
    // ties to even would turn the 3 into 4.
    for (const auto &C : Cases) {
        auto *P = NewPanel();
        P->SetMarginSize(C.At96);
        P->ScaleBy(144, 96);
        EXPECT_EQ(P->MarginSize(), C.At144) << C.At96;
        delete P;
    }
}

TEST_F(ZpPanelTest, PaintFillsTheColourAndDrawsTheCaptionInsideTheMargin)
{
    auto *P = NewPanel(QStringLiteral("Výsledky"));
    P->SetColor(TColor(0xE0F0FF));
    const QImage Img = Grab(P);
    const TRect C = P->NCClientRect();
    EXPECT_EQ(PixelAt(Img, C.Left + 1, C.Top + 1), TColor(0xE0F0FF));
    // Whatever is not the fill colour must be caption or frame.
    EXPECT_GT(Img.width() * Img.height() - CountColor(Img, TColor(0xE0F0FF)), 30) << "a caption and a frame";

    // A margin wider than half the panel leaves only the fill.
    P->SetBevelKind(bkNone);
    // With 200 on a panel of 185 by 105 no room is left for the caption. The frame is already off,
    // so all 19425 pixels must have the fill colour.
    P->SetMarginSize(200);
    EXPECT_EQ(CountColor(Grab(P), TColor(0xE0F0FF)), P->Width() * P->Height());
}

TEST_F(ZpPanelTest, PaintHandlerMayTakeTheBackgroundOrEverything)
{
    auto *P = NewPanel(QStringLiteral("Popisek panelu"));
    P->SetBevelKind(bkNone);
    const TColor Marker = TColor(0x3080F0);
    // Captured by reference, so changing it later alters what the installed handler answers at the
    // next paint.
    bool UseAll = true;
    int Calls = 0;
    P->OnPaint = [&](TObject *, TCanvas *Canvas, TRect R, bool &UsedBackGround, bool &UsedAll) {
        ++Calls;
        Canvas->Brush()->SetColor(Marker);
        Canvas->FillRect(R);
        // The two flags are separate answers: this one suppresses the panel's own fill, the next
        // one the caption as well.
        UsedBackGround = true;
        UsedAll = UseAll;
    };
    QImage Img = Grab(P);
    EXPECT_GE(Calls, 1);
    EXPECT_EQ(CountColor(Img, Marker), P->Width() * P->Height()) << "UsedAll: the panel paints nothing itself";

    UseAll = false;
    Img = Grab(P);
    EXPECT_LT(CountColor(Img, Marker), P->Width() * P->Height()) << "the caption is drawn";
    EXPECT_EQ(CountColor(Img, TColor(0xF0F0F0)), 0) << "without the panel's own fill";

    // A zero-sized client area never reaches the handler.
    Calls = 0;
    // Calls was reset just before, so a handler call caused by the resize or by the repaint would
    // show.
    P->SetBounds(0, 0, 0, 0);
    P->Repaint();
    EXPECT_EQ(Calls, 0);
}

TEST_F(ZpPanelTest, EraseHookReplacesTheBaseErase)
{
    auto *P = NewPanel();
    int Calls = 0;
    P->OnPaintBackGround = [&](TObject *, TCanvas *, bool &Used) {
        ++Calls;
        Used = true;
    };
    P->Perform(WM_ERASEBKGND, 0, 0);
    EXPECT_EQ(Calls, 1);
    // The same message is sent again in the loading state and the count must stay at 1. EndLoading
    // below closes the pair.
    P->BeginLoading();
    P->Perform(WM_ERASEBKGND, 0, 0);
    EXPECT_EQ(Calls, 1) << "silent while loading";
    P->EndLoading();
}

TEST_F(ZpPanelTest, BlinkAlternatesTheCaptionColourAndStopsInTheNormalColour)
{
    auto *P = NewPanel(QStringLiteral("BLIKÁ"));
    P->SetBevelKind(bkNone);
    P->SetBlink(true);
    ASSERT_NE(P->BlinkTimer(), nullptr);
    EXPECT_EQ(P->BlinkTimer()->Interval(), 500u);
    EXPECT_TRUE(P->BlinkTimer()->Enabled());
    // Switching blinking on starts the timer but leaves the first phase in the normal colour.
    EXPECT_EQ(CountRed(Grab(P)), 0);
    // Stands in for a timer tick, so the red phase is reached without waiting 500 ms.
    P->DoBlink(nullptr);
    EXPECT_EQ(P->BlinkState(), 1);
    EXPECT_GT(CountRed(Grab(P)), 5);
    P->SetBlinkInterval(300);
    EXPECT_EQ(P->BlinkTimer()->Interval(), 300u);

    // Stopped during the red phase on purpose: the state has to return to 0 as the timer goes
    // away, or the caption would stay red.
    P->SetBlink(false);
    EXPECT_EQ(P->BlinkState(), 0);
    EXPECT_EQ(P->BlinkTimer(), nullptr);
    EXPECT_EQ(CountRed(Grab(P)), 0) << "back in the normal colour";
}

TEST_F(ZpPanelTest, MoveGestureReportsOffsetsFromThePressPoint)
{
    auto *P = NewPanel();
    std::vector<std::pair<int, int>> Moves;
    P->OnMove = [&](TObject *, int X, int Y) { Moves.emplace_back(X, Y); };
    P->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(Moves.empty());
    // This press sets the origin (10, 10); the move before it had none and was not reported.
    P->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    P->Perform(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(15, 30));
    // Measured from the press, not from the previous move: (8, 12) gives (-2, 2), where a step
    // from (15, 30) would give (-7, -18).
    P->Perform(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(8, 12));
    P->Perform(WM_RBUTTONUP, 0, MAKELPARAM(8, 12));
    P->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
    EXPECT_EQ(Moves, (std::vector<std::pair<int, int>>{{5, 20}, {-2, 2}}));
    EXPECT_FALSE(P->MoveStarted());
}

TEST_F(ZpPanelTest, FocusAndKeyEventsAreThePanelsOwn)
{
    auto *P = NewPanel();
    int Focus = 0, Enter = 0;
    WORD Seen = 0;
    P->OnFocusChanged = [&](TObject *) { ++Focus; };
    P->OnEnter = [&](TObject *) { ++Enter; };
    P->OnKeyDown = [&](TObject *, WORD &Key, TShiftState) { Seen = Key; };
    P->Perform(CM_ENTER, 0, 0);
    P->Perform(CM_EXIT, 0, 0);
    // Entering and leaving both raise the same event, hence two calls.
    EXPECT_EQ(Focus, 2);
    EXPECT_EQ(Enter, 0) << "the platform's enter handling is not run";
    P->Perform(WM_KEYDOWN, VK_F2, 0);
    EXPECT_EQ(Seen, VK_F2);
}

TEST_F(ZpPanelTest, DockingIntoAnAutoSizedEmptyPanelTakesTheDockedSize)
{
    struct TCase
    {
        TAlign Align;
        TRect Bounds, Expected;
    } Cases[] = {
        {alTop, TRect(0, 0, 300, 0), TRect(0, 0, 300, 40)},
        {alLeft, TRect(0, 0, 0, 200), TRect(0, 0, 60, 200)},
    };
    for (const TCase &C : Cases) {
        auto *P = NewPanel();
        P->SetAlign(C.Align);
        P->SetAutoSize(true);
        // SetBounds takes a width and a height; Right and Bottom can serve as such because Left
        // and Top are 0 in both cases.
        P->SetBounds(C.Bounds.Left, C.Bounds.Top, C.Bounds.Right, C.Bounds.Bottom);
        TCMDockClient Dock;
        Dock.DockRect = TRect(0, 0, 60, 40);
        // The message carries a pointer to the local record, which is fine as Perform returns
        // before the record goes out of scope.
        P->Perform(CM_DOCKCLIENT, 0, LPARAM(&Dock));
        // Checks the one dimension that was 0: the height becomes 40 under alTop, the width 60
        // under alLeft.
        EXPECT_EQ(C.Align == alTop ? P->Height() : P->Width(), C.Align == alTop ? C.Expected.Bottom : C.Expected.Right);
        delete P;
    }
}

TEST_F(ZpPanelTest, CaptionPanelIsASilverBarWithABoldCaptionThatTurnsRedWhenHot)
{
    auto *P = Child<TZpCaptionPanel>(Form.get(), 10, 10, 200, 21);
    // P was given its height of 21 explicitly, so the default needs a second, untouched bar.
    auto *Fresh = new TZpCaptionPanel(Form.get());
    EXPECT_EQ(Fresh->Height(), 21);
    EXPECT_EQ(P->Color(), clSilver);
    EXPECT_EQ(P->ColorOfFrame(), TColor(0x808080));
    EXPECT_EQ(P->BorderStyle(), bsSingle);
    EXPECT_FALSE(P->Ctl3D());
    EXPECT_TRUE(P->ControlStyle().Contains(csSetCaption));
    EXPECT_TRUE(P->EnableHot());

    QString Name;
    std::int32_t H = 0;
    TColor Color = clBlue;
    TFontStyles Style;
    // Color goes in as clBlue, so black coming out proves that the call has set it.
    P->EvUpdateFont(P->CaptionInfo(), false, Name, H, Color, Style);
    EXPECT_EQ(Color, clBlack);
    EXPECT_TRUE(Style.Contains(fsBold));

    P->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 10));
    EXPECT_TRUE(P->IsHot());
    P->EvUpdateFont(P->CaptionInfo(), false, Name, H, Color, Style);
    EXPECT_EQ(Color, clRed);
    // Captured below the bar: not hot.
    P->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 21));
    EXPECT_FALSE(P->IsHot());
    // Row 20 is the last one inside a bar 21 high, so this makes it hot again before the hot
    // colour is switched off.
    P->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 20));
    P->SetEnableHot(false);
    P->EvUpdateFont(P->CaptionInfo(), false, Name, H, Color, Style);
    EXPECT_EQ(Color, clBlack) << "hot, but hot colour switched off";
    P->DoMouseLeave();
    EXPECT_FALSE(P->IsHot());

    // The background is the horizontal fade, not the flat colour.
    P->SetCaption(QStringLiteral("Záhlaví"));
    const QImage Img = Grab(P);
    // Both samples lie on row 10, so a vertical change of colour could not explain a difference.
    EXPECT_NE(PixelAt(Img, 3, 10), PixelAt(Img, Img.width() - 4, 10));
}
