// The text-editing engine on the package's own scroll bars: the visual core gives every host real
// bars with no set-up, and the arrows, the track, the thumb, the engine's offsets, the caret keys
// and the wheel move the text, the bars and the caret together.
#include "TextEngineHost.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include "package/visual/ZpScrollBar.h"
#include "package/visual/ZpTextScrollBarAdapter.h"
#include "platform/Caret.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace TextEngineTest;

namespace {

TZpScrollBarBase *OwnBar(IZpTextScrollBar *B)
{
    auto *A = dynamic_cast<TZpTextScrollBarAdapter *>(B);
    return A ? A->Bar() : nullptr;
}

struct TParts
{
    TRect Minus, Plus, Thumb, Track, TrackMinus, TrackPlus;
};

TParts PartsOf(TZpScrollBarBase *B)
{
    TParts P;
    double TPC = 0;
    int IM = 0, IP = 0;
    B->CalcRects(P.Minus, P.Plus, P.Thumb, P.Track, P.TrackMinus, P.TrackPlus, TPC, IM, IP);
    return P;
}

TPoint Centre(const TRect &R)
{
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

// The left button as the window delivers it: press, moves while held, release.
void SendMouse(QWidget *W, QEvent::Type Type, TPoint P, Qt::MouseButtons Held)
{
    const QPointF L(P.X, P.Y);
    QMouseEvent E(Type, L, W->mapToGlobal(L), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Held,
        Qt::NoModifier);
    QApplication::sendEvent(W, &E);
}
void Press(QWidget *W, TPoint P)
{
    SendMouse(W, QEvent::MouseButtonPress, P, Qt::LeftButton);
}
void Release(QWidget *W, TPoint P)
{
    SendMouse(W, QEvent::MouseButtonRelease, P, Qt::NoButton);
}
void Click(QWidget *W, TPoint P)
{
    Press(W, P);
    Release(W, P);
}

// One wheel notch (120 per notch) over the middle of W.
void Wheel(QWidget *W, int Delta, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    const QPointF P(W->width() / 2.0, W->height() / 2.0);
    QWheelEvent E(P, W->mapToGlobal(P), QPoint(), QPoint(0, Delta), Qt::NoButton, Modifiers, Qt::NoScrollPhase,
        false);
    QApplication::sendEvent(W, &E);
}

QString LongText()
{
    QString S;
    for (int I = 0; I < 30; ++I)
        S += QString::fromUtf8("Řádek číslo %1 s dlouhým textem, který přesahuje šířku\r\n").arg(I);
    return S;
}

class TextEngineOwnBars : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        TFormTest::SetUp();
        // Away from every bar: no part is hot.
        QCursor::setPos(QPoint(5000, 5000));
    }
    // A focused multi-line host on the package's bars, with 30 long rows and the caret at 0.
    TTextHost *Host(int Width = 200, int Height = 80)
    {
        auto *T = new TTextHost(Form.get(), true, true, true, nullptr);
        T->SetParent(Form.get());
        T->SetBounds(10, 10, Width, Height);
        T->HandleNeeded();
        T->Data->ReplaceSel(false, false, LongText(), false, false, true, 0, -1);
        T->Data->SetSelStart(0);
        T->SetFocus();
        V = OwnBar(T->Data->VScrollBar());
        H = OwnBar(T->Data->HScrollBar());
        return T;
    }
    // The caret where the engine puts it, and where the platform has it.
    static void ExpectCaretAt(TTextHost *T, std::int64_t X, std::int64_t Y)
    {
        TPoint P;
        ASSERT_TRUE(GetCaretPos(P));
        EXPECT_EQ(P.X, X);
        EXPECT_EQ(P.Y, Y);
        EXPECT_EQ(ZpCaret::Owner(), T->Handle());
    }
    TZpScrollBarBase *V = nullptr;
    TZpScrollBarBase *H = nullptr;
};

} // namespace

TEST_F(TextEngineOwnBars, EveryHostGetsThePackageBarsWithoutSetUp)
{
    auto *T = new TZpWinControlWithCanvas(Form.get());
    T->SetParent(Form.get());
    T->SetBounds(0, 0, 100, 40);
    {
        TZpTextData D(T, true, true, true, cftProportional, cfpTextValue, nullptr,
            [] { return TRect(0, 0, 100, 40); }, nullptr);
        auto *VB = dynamic_cast<TZpScrollBarVertical *>(OwnBar(D.VScrollBar()));
        auto *HB = dynamic_cast<TZpScrollBarHorizontal *>(OwnBar(D.HScrollBar()));
        ASSERT_NE(VB, nullptr);
        ASSERT_NE(HB, nullptr);
        for (TZpScrollBarBase *B : {static_cast<TZpScrollBarBase *>(VB), static_cast<TZpScrollBarBase *>(HB)}) {
            EXPECT_EQ(B->Owner(), T);
            EXPECT_EQ(B->Parent(), T);
            EXPECT_FALSE(B->Visible());
            EXPECT_EQ(B->Left(), 0);
            EXPECT_EQ(B->Top(), 0);
        }
        EXPECT_EQ(D.VScrollBar()->Thickness(), 15);
        EXPECT_EQ(VB->Width(), 15);
        EXPECT_EQ(HB->Height(), 15);
        // The text scrolls through them.
        D.ReplaceSel(false, false, LongText(), false, false, true, 0, -1);
        EXPECT_TRUE(VB->Visible());
        EXPECT_TRUE(HB->Visible());
        D.SetOffsetY(D.LineSY());
        EXPECT_EQ(VB->Position(), D.LineSY());
        EXPECT_EQ(VB->Max(), D.TextHeight());
    }
    // Freeing the text data frees its bars.
    EXPECT_EQ(T->ComponentCount(), 0);
    // Without offsets there are none.
    TZpTextData N(T, true, true, false, cftProportional, cfpTextValue, nullptr, [] { return TRect(0, 0, 100, 40); },
        nullptr);
    EXPECT_EQ(N.VScrollBar(), nullptr);
    EXPECT_EQ(N.HScrollBar(), nullptr);
}

TEST(TextEngineOwnBarsCore, KeepsAFactoryTheHostSetBeforeTheCoreStarted)
{
    BaseTest::FreshCore();
    FreeZpCore();
    {
        const TScrollBarFactoryScope Plain(MakePlainScrollBar);
        std::unique_ptr<TZpWinControlWithCanvas> T(new TZpWinControlWithCanvas(nullptr));
        TZpTextData D(T.get(), true, true, true, cftProportional, cfpTextValue, nullptr,
            [] { return TRect(0, 0, 100, 40); }, nullptr);
        EXPECT_NE(GetZpCore(true), nullptr) << "the text data starts the core";
        EXPECT_NE(dynamic_cast<TPlainScrollBar *>(D.VScrollBar()), nullptr);
    }
    FreeZpCore();
    {
        // With no factory set, the starting core registers the package's.
        const TScrollBarFactoryScope None(nullptr);
        std::unique_ptr<TZpWinControlWithCanvas> T(new TZpWinControlWithCanvas(nullptr));
        TZpTextData D(T.get(), true, true, true, cftProportional, cfpTextValue, nullptr,
            [] { return TRect(0, 0, 100, 40); }, nullptr);
        EXPECT_NE(dynamic_cast<TZpScrollBarVertical *>(OwnBar(D.VScrollBar())), nullptr);
    }
    FreeZpCore();
}

TEST_F(TextEngineOwnBars, ArrowsTrackAndThumbScrollTheTextAndTheCaret)
{
    TTextHost *T = Host();
    TZpTextData &D = *T->Data;
    ASSERT_NE(dynamic_cast<TZpScrollBarVertical *>(V), nullptr);
    ASSERT_NE(dynamic_cast<TZpScrollBarHorizontal *>(H), nullptr);
    ASSERT_TRUE(V->Visible());
    ASSERT_TRUE(H->Visible());
    ASSERT_TRUE(D.CaretExists());
    const std::int64_t LY = D.LineSY(), LX = D.LineSX();
    // The bars sit inside the edit rectangle and carry the engine's range, page and steps.
    const TRect E = T->GetEditRect();
    EXPECT_EQ(V->BoundsRect(), TRect(E.Right - 15, E.Top, E.Right, E.Bottom - 15));
    EXPECT_EQ(H->BoundsRect(), TRect(E.Left, E.Bottom - 15, E.Right - 15, E.Bottom));
    EXPECT_EQ(D.ClientRectActual(), TRect(E.Left, E.Top, E.Right - 15, E.Bottom - 15));
    EXPECT_EQ(V->Max(), D.TextHeight());
    EXPECT_EQ(V->PageSize(), D.PageSY());
    EXPECT_EQ(V->SmallChange(), LY);
    EXPECT_EQ(V->LargeChange(), D.PageSY());
    EXPECT_EQ(H->Max(), D.TextWidth());
    EXPECT_EQ(H->SmallChange(), LX);
    const TPoint Caret0 = D.GetPositionOfSelectionEnd(D.GetAwailableWidth());
    ExpectCaretAt(T, Caret0.X, Caret0.Y);
    const int Changes = T->Changes;

    // A click on the down arrow scrolls one row; the caret stays on its character and moves up.
    Click(V, Centre(PartsOf(V).Plus));
    EXPECT_EQ(D.OffsetY(), LY);
    EXPECT_EQ(V->Position(), LY);
    ExpectCaretAt(T, Caret0.X, Caret0.Y - LY);
    // Held, it repeats: two ticks, two more rows.
    const TPoint Down = Centre(PartsOf(V).Plus);
    Press(V, Down);
    V->RepeatTimerTick(nullptr);
    V->RepeatTimerTick(nullptr);
    Release(V, Down);
    EXPECT_EQ(D.OffsetY(), 4 * LY);
    EXPECT_FALSE(V->RepeatTimer()->Enabled());
    // The track below the thumb pages.
    Click(V, Centre(PartsOf(V).TrackPlus));
    EXPECT_EQ(D.OffsetY(), 4 * LY + D.PageSY());
    // The up arrow goes back a row.
    Click(V, Centre(PartsOf(V).Minus));
    EXPECT_EQ(D.OffsetY(), 3 * LY + D.PageSY());
    ExpectCaretAt(T, Caret0.X, Caret0.Y - D.OffsetY());
    // The thumb dragged down moves the text by the track's scale.
    const TPoint Thumb = Centre(PartsOf(V).Thumb);
    const std::int64_t BeforeDrag = D.OffsetY();
    Press(V, Thumb);
    SendMouse(V, QEvent::MouseMove, TPoint(Thumb.X, Thumb.Y + 10), Qt::LeftButton);
    Release(V, TPoint(Thumb.X, Thumb.Y + 10));
    EXPECT_GT(D.OffsetY(), BeforeDrag + 10);
    EXPECT_EQ(D.OffsetY(), V->Position());
    ExpectCaretAt(T, Caret0.X, Caret0.Y - D.OffsetY());
    // The right arrow scrolls sideways.
    Click(H, Centre(PartsOf(H).Plus));
    EXPECT_EQ(D.OffsetX(), LX);
    ExpectCaretAt(T, Caret0.X - LX, Caret0.Y - D.OffsetY());
    // Scrolling is no edit: the text and the selection are as they were.
    EXPECT_EQ(T->Changes, Changes);
    EXPECT_EQ(D.SelStart(), 0);
    EXPECT_EQ(D.SelEnd(), 0);

    // The engine's offsets move the bars; past the end they stop at the last page.
    D.SetOffsetXY(0, 5 * LY);
    EXPECT_EQ(V->Position(), 5 * LY);
    EXPECT_EQ(H->Position(), 0);
    // The first row under the mouse is then the sixth.
    EXPECT_TRUE(D.SetSelectionEndByPosition(D.ClientRectActual().Left + 1, D.ClientRectActual().Top + 1));
    EXPECT_EQ(D.SelEnd(), D.GetTextLine(5)->IndexOfFirstChar());
    D.SetOffsetY(1 << 30);
    EXPECT_EQ(V->Position(), D.TextHeight() - D.PageSY());
    // The thumb reaches the end of the track (a thumb enlarged to its minimum may reach under the
    // arrow button, which is painted over it).
    EXPECT_GE(PartsOf(V).Thumb.Bottom, PartsOf(V).Track.Bottom);
    // At the end the down arrow moves nothing.
    Click(V, Centre(PartsOf(V).Plus));
    EXPECT_EQ(D.OffsetY(), D.TextHeight() - D.PageSY());

    // A caret key scrolls the caret into view, and the bar follows.
    T->Key(VK_HOME, TShiftState{ssCtrl});
    EXPECT_EQ(D.OffsetY(), 0);
    EXPECT_EQ(V->Position(), 0);
    EXPECT_EQ(PartsOf(V).Thumb.Top, PartsOf(V).Track.Top);
    T->Key(VK_END, TShiftState{ssCtrl});
    EXPECT_EQ(V->Position(), D.TextHeight() - D.PageSY());

    // A text that fits hides the bars and puts them back to the start.
    T->Data->ReplaceSel(false, false, QString::fromUtf8("krátký"), false, false, true, 0, -1);
    EXPECT_FALSE(V->Visible());
    EXPECT_FALSE(H->Visible());
    EXPECT_EQ(V->Position(), 0);
    EXPECT_EQ(H->Position(), 0);
}

TEST_F(TextEngineOwnBars, TheWheelScrollsTheFocusedTextAlsoOverItsBar)
{
    TTextHost *T = Host();
    TZpTextData &D = *T->Data;
    ASSERT_NE(V, nullptr);
    const std::int64_t LY = D.LineSY(), LX = D.LineSX();
    const TPoint Caret0 = D.GetPositionOfSelectionEnd(D.GetAwailableWidth());
    // A notch down over the text scrolls three rows.
    Wheel(T, -120);
    EXPECT_EQ(D.OffsetY(), 3 * LY);
    EXPECT_EQ(V->Position(), 3 * LY);
    ExpectCaretAt(T, Caret0.X, Caret0.Y - 3 * LY);
    // Over the bar the wheel still reaches the focused text.
    Wheel(V, -120);
    EXPECT_EQ(D.OffsetY(), 6 * LY);
    Wheel(H, 120);
    EXPECT_EQ(D.OffsetY(), 3 * LY);
    // Shift scrolls sideways.
    Wheel(T, -120, Qt::ShiftModifier);
    EXPECT_EQ(D.OffsetX(), 3 * LX);
    EXPECT_EQ(H->Position(), 3 * LX);
    EXPECT_EQ(D.OffsetY(), 3 * LY);
    ExpectCaretAt(T, Caret0.X - 3 * LX, Caret0.Y - 3 * LY);
    // Up past the top stops at 0.
    for (int I = 0; I < 5; ++I)
        Wheel(T, 120);
    EXPECT_EQ(D.OffsetY(), 0);
    EXPECT_EQ(V->Position(), 0);
}

TEST_F(TextEngineOwnBars, TheBarsPaintTheirThumbWhereTheTextIs)
{
    TTextHost *T = Host(200, 120);
    TZpTextData &D = *T->Data;
    ASSERT_NE(V, nullptr);
    // Nothing hot, the bar not focused: a cold thumb on the light track.
    auto Sample = [&](TPoint InBar) {
        return BaseTest::PixelAt(BaseTest::Grab(T), V->Left() + InBar.X, V->Top() + InBar.Y);
    };
    const TParts Top = PartsOf(V);
    EXPECT_EQ(Sample(Centre(Top.Thumb)), TColor(0xCDCDCD));
    EXPECT_EQ(Sample(TPoint(Top.TrackPlus.Left + 2, Top.TrackPlus.Bottom - 2)), TColor(0xF0F0F0));
    D.SetOffsetY(1 << 30);
    const TParts End = PartsOf(V);
    EXPECT_GT(End.Thumb.Top, Top.Thumb.Top);
    EXPECT_EQ(Sample(TPoint(End.Thumb.Left + 2, End.Thumb.Bottom - 2)), TColor(0xCDCDCD));
    EXPECT_EQ(Sample(TPoint(End.TrackMinus.Left + 2, End.TrackMinus.Top + 2)), TColor(0xF0F0F0));
}
