// The drawing helpers of the viewers read back from pixels: shortened texts, the two-line
// button's shrinking font, header-button bevels, focus frames cut by their limits, the running
// frame's phases; and the owner-drawn hint.
#include "ViewerTestSupport.h"

#include "../../platformgui/GuiTestSupport.h"

#include <QImage>

using namespace ViewerTest;

namespace {

constexpr TColor Face = TColor(0xF0F0F0);

// A white 32-bit bitmap with the pinned font at Size points.
TBitmap *Paper(TBitmap &B, int W, int H, int Size = 10)
{
    GuiTest::WhiteBitmap(B, W, H);
    B.Canvas()->Font()->SetSize(Size);
    B.Canvas()->Font()->SetColor(clBlack);
    return &B;
}

// The Part's own shortening: dots in place of the last characters until it fits.
QString LinearDots(TCanvas *C, const QString &Text, int Width)
{
    if (C->TextWidth(Text) <= Width)
        return Text;
    int N = int(Text.size());
    QString S = Text + QStringLiteral("...");
    while (N > 1 && C->TextWidth(S) > Width) {
        S[N - 1] = QLatin1Char('.');
        S.truncate(N + 2);
        --N;
    }
    return S;
}

TEST(ZPPBaseViewerDraw, TextOutWithDotsKeepsTheLongestPrefixThatFits)
{
    GuiTest::PinFonts();
    TBitmap B;
    TCanvas *C = Paper(B, 300, 40)->Canvas();
    const QString Text = QStringLiteral("Matematika");
    EXPECT_EQ(TZPPBaseViewer::TextWithDots(C, Text, C->TextWidth(Text)), Text);
    const int Four = C->TextWidth(QStringLiteral("Mate..."));
    EXPECT_EQ(TZPPBaseViewer::TextWithDots(C, Text, Four), QStringLiteral("Mate..."));
    EXPECT_EQ(TZPPBaseViewer::TextWithDots(C, Text, Four - 1), QStringLiteral("Mat..."));
    EXPECT_EQ(TZPPBaseViewer::TextWithDots(C, Text, 1), QStringLiteral("M..."));
    // The search gives what the character-by-character shortening gives, at every width.
    const QString Long = QStringLiteral("Úvod do teorie množin a matematické logiky");
    for (int W = 1; W <= C->TextWidth(Long) + 2; ++W)
        ASSERT_EQ(TZPPBaseViewer::TextWithDots(C, Long, W), LinearDots(C, Long, W)) << W;

    // Drawn: the same pixels as the shortened text itself, within the rectangle.
    const TRect R(10, 5, 10 + Four, 35);
    C->Brush()->SetStyle(bsClear);
    TZPPBaseViewer::TextOutWithDots(C, 10, 8, ETO_CLIPPED, R, Text);
    TBitmap Ref;
    TCanvas *RC = Paper(Ref, 300, 40)->Canvas();
    RC->Brush()->SetStyle(bsClear);
    ExtTextOut(RC, 10, 8, ETO_CLIPPED, &R, QStringLiteral("Mate..."));
    EXPECT_EQ(B.Image(), Ref.Image());
    // One pixel wide: the first character and the dots, clipped to that pixel.
    Paper(B, 300, 40);
    C->Brush()->SetStyle(bsClear);
    TZPPBaseViewer::TextOutWithDots(C, 10, 8, 0, TRect(10, 5, 11, 35), Text);
    Paper(Ref, 300, 40);
    RC->Brush()->SetStyle(bsClear);
    RC->TextOut(10, 8, QStringLiteral("M..."));
    EXPECT_EQ(B.Image(), Ref.Image());
}

TEST(ZPPBaseViewerDraw, TheTwoLineButtonShrinksItsFontToFitAndRestoresIt)
{
    GuiTest::PinFonts();
    TBitmap Ref;
    TCanvas *RC = Paper(Ref, 400, 60, 5)->Canvas();
    const QString T1 = QStringLiteral("Fyzika"), T2 = QStringLiteral("Chemie");
    RC->Brush()->SetStyle(bsClear);
    RC->TextOut(0, 0, T1);
    const TRect Five = GuiTest::InkBox(Ref.Image());

    TBitmap B;
    TCanvas *C = Paper(B, 400, 60, 10)->Canvas();
    const int Twice = std::max(C->TextWidth(T1), C->TextWidth(T2));
    const TRect R(0, 0, Twice / 2, 60);
    TZPPBaseViewer::DrawHeaderButtonWithCenteredText2Line(C, false, true, R, R, T1, T2, Face, false, false);
    EXPECT_EQ(C->Font()->Size(), 10);
    // Inside the bevel.
    const QImage Upper = B.Image().copy(2, 2, R.Width() - 4, 28);
    const TRect Ink = GuiTest::InkBox(Upper, Face);
    EXPECT_EQ(Ink.Height(), Five.Height()) << "5 points while drawing";
    EXPECT_EQ(Ink.Width(), Five.Width());
    EXPECT_TRUE(GuiTest::HasInk(B.Image().copy(2, 30, R.Width() - 4, 28), TRect(0, 0, R.Width(), 28), Face));
    // Never below one point, however narrow the button.
    Paper(B, 400, 60, 10);
    TZPPBaseViewer::DrawHeaderButtonWithCenteredText2Line(C, false, true, TRect(0, 0, 1, 1), TRect(0, 0, 1, 1), T1,
        T2, Face, false, false);
    EXPECT_EQ(C->Font()->Size(), 10);
}

TEST(ZPPBaseViewerDraw, HeaderButtonsBevelByStateAndCentreTheirText)
{
    GuiTest::PinFonts();
    const TRect R(10, 10, 110, 40);
    struct TCase
    {
        const char *Name;
        bool Pressed, Flat, a2D, aBW;
        TColor TopLeft, BottomRight;
    } Cases[] = {
        {"raised", false, false, false, false, TColor(0xFFFFFF), TColor(0x404040)},
        {"pressed", true, false, false, false, TColor(0x404040), TColor(0xFFFFFF)},
        {"black and white", false, false, false, true, TColor(0xFFFFFF), TColor(0x404040)},
    };
    for (const TCase &K : Cases) {
        TBitmap B;
        TCanvas *C = Paper(B, 120, 50)->Canvas();
        TZPPBaseViewer::DrawHeaderButtonWithCenteredText(C, K.Pressed, K.Flat, R, R, QStringLiteral("Po"), Face,
            K.a2D, K.aBW);
        const QImage I = B.Image();
        EXPECT_EQ(GuiTest::PixelAt(I, R.Left, R.Top), K.TopLeft) << K.Name;
        EXPECT_EQ(GuiTest::PixelAt(I, R.Right - 1, R.Bottom - 1), K.BottomRight) << K.Name;
        const TColor Inside = K.aBW ? TColor(clWhite) : Face;
        const TRect Ink = GuiTest::InkBox(I.copy(R.Left + 3, R.Top + 3, R.Width() - 6, R.Height() - 6), Inside);
        const int Left = Ink.Left, Right = R.Width() - 6 - Ink.Right;
        EXPECT_LE(std::abs(Left - Right), 2) << K.Name << ": centred";
    }
    // Turned: a long text stands upright.
    TBitmap B;
    TCanvas *C = Paper(B, 60, 200)->Canvas();
    TZPPBaseViewer::DrawHeaderButtonWithCenteredText90(C, false, true, TRect(0, 0, 40, 200), TRect(0, 0, 40, 200),
        QStringLiteral("Laboratoř"), Face, false, false);
    const TRect Ink = GuiTest::InkBox(B.Image().copy(2, 2, 36, 196), Face);
    EXPECT_GT(Ink.Height(), Ink.Width() * 3);
}

// A button text wider than its button ends in "..." with a margin on both sides instead of
// being centred and cut at both ends, across and turned.
TEST(ZPPBaseViewerDraw, AHeaderTextWiderThanItsButtonEndsInDots)
{
    GuiTest::PinFonts();
    const QString Long = QStringLiteral("Paralelka s dlouhým názvem");
    {
        const TRect R(10, 10, 110, 40);
        TBitmap B;
        TCanvas *C = Paper(B, 120, 50)->Canvas();
        ASSERT_GT(C->TextWidth(Long), R.Width());
        TZPPBaseViewer::DrawHeaderButtonWithCenteredText(C, false, true, R, R, Long, Face, false, false);
        // Inside the face's one-pixel edge.
        const TRect Ink = GuiTest::InkBox(B.Image().copy(R.Left + 1, R.Top + 2, R.Width() - 2, R.Height() - 4), Face);
        EXPECT_GE(Ink.Left, 1) << "its start is not cut";
        EXPECT_LE(Ink.Right, R.Width() - 3) << "nor its end";
        EXPECT_GT(Ink.Width(), R.Width() * 3 / 4);
    }
    {
        const TRect R(0, 0, 40, 100);
        TBitmap B;
        TCanvas *C = Paper(B, 60, 120)->Canvas();
        TZPPBaseViewer::DrawHeaderButtonWithCenteredText90(C, false, true, R, R, Long, Face, false, false);
        const TRect Ink = GuiTest::InkBox(B.Image().copy(R.Left + 2, R.Top + 1, R.Width() - 4, R.Height() - 2), Face);
        EXPECT_GE(Ink.Top, 1);
        EXPECT_LE(Ink.Bottom, R.Height() - 3);
        EXPECT_GT(Ink.Height(), R.Height() * 3 / 4);
    }
}

TEST(ZPPBaseViewerDraw, AFocusFrameCutByItsLimitKeepsItsDots)
{
    GuiTest::PinFonts();
    const TRect R(10, 10, 51, 40), Limit(25, 5, 60, 30);
    TBitmap Full, Cut;
    // XOR in white on white: black dots.
    Paper(Full, 70, 50)->Canvas()->Brush()->SetColor(clWhite);
    Paper(Cut, 70, 50)->Canvas()->Brush()->SetColor(clWhite);
    TZPPBaseViewer::DrawFocusRect(Full.Canvas(), R, R);
    TZPPBaseViewer::DrawFocusRect(Cut.Canvas(), R, Limit);
    const QImage A = Full.Image(), B = Cut.Image();
    int Dots = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 70; ++x) {
            const bool Inside = Limit.Contains(TPoint(x, y));
            ASSERT_EQ(GuiTest::PixelAt(B, x, y), Inside ? GuiTest::PixelAt(A, x, y) : TColor(clWhite)) << x << "," << y;
            Dots += Inside && GuiTest::PixelAt(B, x, y) == TColor(clBlack);
        }
    EXPECT_GT(Dots, 10);
    // Every second pixel: no two neighbours on an edge.
    for (int x = R.Left; x + 1 < R.Right; ++x) {
        const bool Both =
            GuiTest::PixelAt(A, x, R.Top) == TColor(clBlack) && GuiTest::PixelAt(A, x + 1, R.Top) == TColor(clBlack);
        EXPECT_FALSE(Both) << x;
    }
    // Drawn twice, it is gone (XOR), and the brush is as it was.
    TZPPBaseViewer::DrawFocusRect(Full.Canvas(), R, R);
    EXPECT_FALSE(GuiTest::HasInk(Full.Image(), TRect(0, 0, 70, 50)));
    EXPECT_EQ(Full.Canvas()->Brush()->Color(), TColor(clWhite));
    EXPECT_EQ(Full.Canvas()->Pen()->Mode(), pmCopy);
}

TEST(ZPPBaseViewerDraw, TheRunningFrameComesBackToItselfAfterFourSteps)
{
    GuiTest::PinFonts();
    const TRect R(5, 5, 45, 30);
    TBitmap First, Steps;
    Paper(First, 50, 40);
    Paper(Steps, 50, 40);
    int Phase = 0;
    TZPPBaseViewer::DrawRunningFocusRect(First.Canvas(), R, R, true, 0, Phase);
    Phase = 0;
    TZPPBaseViewer::DrawRunningFocusRect(Steps.Canvas(), R, R, true, 0, Phase);
    for (int Step = 0; Step < 4; ++Step) {
        const int Old = Phase;
        int New = TZPPBaseViewer::MakeRunningRectCorrection(Phase + 1);
        TZPPBaseViewer::DrawRunningFocusRect(Steps.Canvas(), R, R, false, Old, New);
        Phase = New;
        if (Step == 0) {
            EXPECT_NE(Steps.Image(), First.Image()) << "one step moves the dashes";
        }
    }
    EXPECT_EQ(Phase, 0);
    EXPECT_EQ(Steps.Image(), First.Image());
    EXPECT_TRUE(GuiTest::HasInk(First.Image(), R));
    EXPECT_EQ(TZPPBaseViewer::MakeRunningRectCorrection(-5), -1);
    // A phase beyond 3 starts again at 0.
    int Beyond = 7;
    TZPPBaseViewer::DrawRunningFocusRect(Steps.Canvas(), R, R, false, 0, Beyond);
    EXPECT_EQ(Beyond, 0);
}

THintInfo HintAt(TTestViewer *V, TPoint P)
{
    THintInfo Info;
    Info.HintControl = V;
    Info.CursorPos = P;
    Info.CursorRect = V->ClientRect();
    Info.HintStr = QStringLiteral("x");
    return Info;
}

TEST(ZPPBaseViewerDraw, TheHintAsksTheViewerOncePerAreaAndNotWhileScrolling)
{
    TViewerHost H(300, 300, 0, 0);
    TTestViewer *V = H.Viewer;
    V->SetShowHint(true);
    V->OffersHint = true;
    QApplication::setActiveWindow(H.Form.get());
    THintInfo Info = HintAt(V, {10, 10});
    ASSERT_EQ(V->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
    EXPECT_EQ(Info.HintStr, QStringLiteral(" "));
    EXPECT_EQ(Info.HintData, &V->FHintData);
    EXPECT_EQ(V->FHintData.HintRect, TRect(0, 0, 120, 40));
    EXPECT_EQ(V->LastHintRect(), V->HintCursorRect);
    EXPECT_TRUE(bool(Info.HintWindowClass));
    // Within the last hint's area: no new hint, the area kept.
    Info = HintAt(V, {20, 15});
    EXPECT_EQ(V->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 1);
    EXPECT_EQ(V->LastHintRect(), V->HintCursorRect);
    // Elsewhere while scrolling: refused, and the area forgotten.
    V->AddStates({xcsScrolling});
    Info = HintAt(V, {100, 100});
    EXPECT_EQ(V->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 1);
    EXPECT_TRUE(V->LastHintRect().IsEmpty());
    // The hide time-out of the viewer when the default is off.
    V->AddStates({});
    V->Perform(WM_LBUTTONUP, 0, 0);
    V->SetDefaultHintHideTimeout(false);
    V->SetHintHideTimeout(777);
    Info = HintAt(V, {100, 100});
    ASSERT_EQ(V->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
    EXPECT_EQ(Info.HideTimeout, 777);
    // Nothing to show there: refused.
    V->OffersHint = false;
    Info = HintAt(V, {200, 200});
    EXPECT_EQ(V->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 1);
}

TEST(ZPPBaseViewerDraw, TheHintWindowPaintsItsFrameAndLetsTheViewerPaint)
{
    TViewerHost H(300, 300, 0, 0);
    TTestViewer *V = H.Viewer;
    V->SetShowHint(true);
    V->OffersHint = true;
    QApplication::setActiveWindow(H.Form.get());
    THintInfo Info = HintAt(V, {10, 10});
    ASSERT_EQ(V->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
    std::unique_ptr<THintWindow> W(Info.HintWindowClass(nullptr));
    ASSERT_NE(dynamic_cast<TZPPBaseViewerHintWindow *>(W.get()), nullptr);
    EXPECT_EQ(TZPPBaseViewerHintWindow::Current(), W.get());
    TRect R = W->CalcHintRect(400, Info.HintStr, Info.HintData);
    EXPECT_EQ(R, TRect(0, 0, 120, 40));
    R.Offset(50, 50);
    W->ActivateHintData(R, Info.HintStr, Info.HintData);
    const QImage I = W->grab().toImage();
    EXPECT_EQ(GuiTest::PixelAt(I, 0, 0), TColor(clBlack));
    EXPECT_EQ(GuiTest::PixelAt(I, 60, 20), TColor(0xE1FFFF));
    ASSERT_FALSE(V->HintPaints.empty());
    // A viewer that goes takes its painting along: the window paints its frame only.
    delete V;
    H.Viewer = nullptr;
    EXPECT_NO_FATAL_FAILURE((void)W->grab());
    W.reset();
    EXPECT_EQ(TZPPBaseViewerHintWindow::Current(), nullptr);
}

// The application asks a viewer without a hint text of its own for its owner-drawn hint.
TEST(ZPPBaseViewerDraw, TheApplicationShowsTheViewersOwnHintWithoutAHintText)
{
    TViewerHost H(300, 300, 0, 0);
    TTestViewer *V = H.Viewer;
    V->SetShowHint(true);
    ASSERT_TRUE(V->Hint().isEmpty());
    V->OffersHint = true;
    QApplication::setActiveWindow(H.Form.get());
    GuiApplication()->ActivateHint(V->ClientToScreen(TPoint(30, 30)));
    THintWindow *W = GuiApplication()->HintWindow();
    ASSERT_NE(W, nullptr);
    EXPECT_NE(dynamic_cast<TZPPBaseViewerHintWindow *>(W), nullptr);
    EXPECT_TRUE(W->isVisible());
    GuiApplication()->CancelHint();
}

} // namespace
