// The window scroll bars of windowed controls: what SetScrollInfo stores and GetScrollInfo
// gives back, a bar coming and going with its range (the client area follows, WM_SIZE tells
// the control), and the user's clicks and drags arriving as WM_VSCROLL / WM_HSCROLL with SB_
// codes while the bar waits for the control to set the new position; ScrollBy moving the
// children with their pixels under bars that stay on top.
#include "GuiTestSupport.h"
#include "fixtures/ScreenPixels.h"
#include "fixtures/ScrollBarParts.h"

#include "platform/Forms.h"
#include "platform/ScrollBars.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A control that records its scroll and size messages and, when asked, follows SB_LINEDOWN and
// the thumb as a scrolling window would.
class TScrolled : public TCustomControl
{
public:
    explicit TScrolled(TComponent *AOwner) : TCustomControl(AOwner) {}
    struct TEvent
    {
        UINT Msg;
        int Code;
        int Pos;
    };
    std::vector<TEvent> Events;
    std::vector<int> Sizes;
    bool Follow = false;
    int TrackAtThumbPosition = -1;

protected:
    void Dispatch(TMessage &M) override
    {
        if (M.Msg == WM_VSCROLL || M.Msg == WM_HSCROLL) {
            Events.push_back({M.Msg, LOWORD(M.WParam), HIWORD(M.WParam)});
            const int Bar = M.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
            if (Follow && LOWORD(M.WParam) == SB_LINEDOWN)
                SetScrollPos(Handle(), Bar, GetScrollPos(Handle(), Bar) + 5, true);
            if (LOWORD(M.WParam) == SB_THUMBPOSITION) {
                // What a control that reads the bar learns while the final position is handled.
                TScrollInfo Info;
                Info.fMask = SIF_TRACKPOS;
                GetScrollInfo(Handle(), Bar, Info);
                TrackAtThumbPosition = Info.nTrackPos;
            }
            if (Follow && LOWORD(M.WParam) == SB_THUMBPOSITION)
                SetScrollPos(Handle(), Bar, HIWORD(M.WParam), true);
            return;
        }
        if (M.Msg == WM_SIZE)
            Sizes.push_back(LOWORD(M.LParam));
        TCustomControl::Dispatch(M);
    }
};

// A child in its own colour with a dark mark in its corner that asks for a repaint whenever it
// moves, as most controls do, and counts its paints.
class TTile : public TCustomControl
{
public:
    TTile(TWinControl *AParent, TColor AColor, const TRect &Bounds) : TCustomControl(AParent)
    {
        SetColor(AColor);
        SetParent(AParent);
        SetBoundsRect(Bounds);
    }
    int Paints = 0;

protected:
    void Paint() override
    {
        ++Paints;
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
        Canvas()->Brush()->SetColor(clBlack);
        Canvas()->FillRect(Rect(1, 1, 5, 5));
    }
    void Dispatch(TMessage &M) override
    {
        if (M.Msg == WM_WINDOWPOSCHANGED) {
            Invalidate();
            RedrawWindow(Handle(), nullptr, 0, RDW_INVALIDATE | RDW_FRAME);
        }
        TCustomControl::Dispatch(M);
    }
};

class ScrollBars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GuiTest::PinFonts();
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 300, 300);
        C = new TScrolled(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(10, 10, 200, 150);
        Form->Show();
    }
    TScrollInfo Set(int Min, int Max, int Page, int Pos, UINT Extra = 0)
    {
        TScrollInfo I;
        I.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | Extra;
        I.nMin = Min;
        I.nMax = Max;
        I.nPage = UINT(Page);
        I.nPos = Pos;
        SetScrollInfo(C->Handle(), SB_VERT, I, true);
        TScrollInfo Out;
        Out.fMask = SIF_ALL;
        GetScrollInfo(C->Handle(), SB_VERT, Out);
        return Out;
    }
    // A press and release at P (the bar's own coordinates) with the left button.
    static void Click(QScrollBar *Bar, QPoint P)
    {
        QMouseEvent Down(QEvent::MouseButtonPress, P, Bar->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Bar, &Down);
        QMouseEvent Up(QEvent::MouseButtonRelease, P, Bar->mapToGlobal(P), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Bar, &Up);
    }
    static QRect SubControl(QScrollBar *Bar, QStyle::SubControl Part) { return zptest::ScrollBarPart(Bar, Part); }
    std::unique_ptr<TForm> Form;
    TScrolled *C = nullptr;
};

} // namespace

TEST_F(ScrollBars, InfoIsStoredAndKeptWithinTheRange)
{
    struct TCase
    {
        int Min, Max, Page, Pos;
        int PageOut, PosOut;
    } Cases[] = {
        {0, 100, 20, 50, 20, 50},
        {0, 100, 20, 95, 20, 81},   // the position stops at Max − Page + 1
        {0, 100, 20, -4, 20, 0},
        {0, 100, 500, 10, 101, 0},  // the page is kept within the range
        {10, 20, 0, 30, 0, 20},
    };
    for (const TCase &T : Cases) {
        const TScrollInfo I = Set(T.Min, T.Max, T.Page, T.Pos);
        EXPECT_EQ(I.nMin, T.Min);
        EXPECT_EQ(I.nMax, T.Max);
        EXPECT_EQ(int(I.nPage), T.PageOut);
        EXPECT_EQ(I.nPos, T.PosOut);
        EXPECT_EQ(I.nTrackPos, T.PosOut);
    }
    EXPECT_EQ(GetScrollPos(C->Handle(), SB_VERT), 20);
    EXPECT_EQ(SetScrollPos(C->Handle(), SB_VERT, 15, true), 20);
    EXPECT_EQ(GetScrollPos(C->Handle(), SB_VERT), 15);
    TScrollInfo None;
    EXPECT_FALSE(GetScrollInfo(0, SB_VERT, None));
    EXPECT_FALSE(GetScrollInfo(C->Handle(), SB_CTL, None));
    EXPECT_EQ(SetScrollInfo(0, SB_VERT, None, true), 0);
}

TEST_F(ScrollBars, ABarComesWithSomethingToScrollAndTheClientAreaFollows)
{
    EXPECT_EQ(WindowScrollBarWidget(C->Handle(), SB_VERT), nullptr);
    const int W = C->ClientWidth();
    Set(0, 500, 151, 0);
    EXPECT_TRUE(C->WindowStyle() & WS_VSCROLL);
    EXPECT_EQ(C->ClientWidth(), W - GetSystemMetrics(SM_CXVSCROLL));
    ASSERT_FALSE(C->Sizes.empty());
    EXPECT_EQ(C->Sizes.back(), C->ClientWidth());
    QScrollBar *Bar = WindowScrollBarWidget(C->Handle(), SB_VERT);
    ASSERT_NE(Bar, nullptr);
    EXPECT_EQ(Bar->geometry(), QRect(C->ClientWidth(), 0, GetSystemMetrics(SM_CXVSCROLL), C->ClientHeight()));
    EXPECT_EQ(Bar->maximum(), 500 - 151 + 1);
    EXPECT_EQ(Bar->pageStep(), 151);

    Set(0, 100, 151, 0);
    EXPECT_FALSE(C->WindowStyle() & WS_VSCROLL) << "nothing to scroll";
    EXPECT_EQ(C->ClientWidth(), W);
    EXPECT_EQ(WindowScrollBarWidget(C->Handle(), SB_VERT), nullptr);

    Set(0, 100, 151, 0, SIF_DISABLENOSCROLL);
    EXPECT_TRUE(C->WindowStyle() & WS_VSCROLL) << "asked to stay";
    ASSERT_NE(WindowScrollBarWidget(C->Handle(), SB_VERT), nullptr);
    EXPECT_FALSE(WindowScrollBarWidget(C->Handle(), SB_VERT)->isEnabled());
}

TEST_F(ScrollBars, ClicksAndDragsArriveAsScrollMessages)
{
    Set(0, 500, 151, 0);
    QScrollBar *Bar = WindowScrollBarWidget(C->Handle(), SB_VERT);
    ASSERT_NE(Bar, nullptr);

    Click(Bar, SubControl(Bar, QStyle::SC_ScrollBarAddLine).center());
    ASSERT_FALSE(C->Events.empty());
    EXPECT_EQ(C->Events.front().Msg, WM_VSCROLL);
    EXPECT_EQ(C->Events.front().Code, SB_LINEDOWN);
    EXPECT_EQ(C->Events.back().Code, SB_ENDSCROLL);
    EXPECT_EQ(Bar->value(), 0) << "the bar waits for the control";
    EXPECT_EQ(GetScrollPos(C->Handle(), SB_VERT), 0);

    C->Follow = true;
    C->Events.clear();
    Click(Bar, SubControl(Bar, QStyle::SC_ScrollBarAddLine).center());
    EXPECT_EQ(Bar->value(), 5) << "the control set the new position";

    C->Events.clear();
    Click(Bar, SubControl(Bar, QStyle::SC_ScrollBarAddPage).center());
    ASSERT_FALSE(C->Events.empty());
    EXPECT_EQ(C->Events.front().Code, SB_PAGEDOWN);

    // A thumb drag: tracking positions, then the final one, then the end.
    C->Events.clear();
    const QPoint From = SubControl(Bar, QStyle::SC_ScrollBarSlider).center();
    const QPoint To = From + QPoint(0, 30);
    QMouseEvent Down(QEvent::MouseButtonPress, From, Bar->mapToGlobal(From), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Bar, &Down);
    QMouseEvent Move(QEvent::MouseMove, To, Bar->mapToGlobal(To), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Bar, &Move);
    TScrollInfo Track;
    Track.fMask = SIF_TRACKPOS | SIF_POS;
    GetScrollInfo(C->Handle(), SB_VERT, Track);
    QMouseEvent Up(QEvent::MouseButtonRelease, To, Bar->mapToGlobal(To), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Bar, &Up);
    ASSERT_GE(C->Events.size(), 3u);
    EXPECT_EQ(C->Events.front().Code, SB_THUMBTRACK);
    EXPECT_GT(C->Events.front().Pos, 5);
    EXPECT_EQ(Track.nTrackPos, C->Events.front().Pos) << "the track position while dragging";
    EXPECT_EQ(Track.nPos, 5) << "the position is the control's";
    EXPECT_EQ(C->Events[C->Events.size() - 2].Code, SB_THUMBPOSITION);
    EXPECT_EQ(C->TrackAtThumbPosition, C->Events.front().Pos)
        << "the track position is still the thumb's while the final position is handled";
    EXPECT_EQ(C->Events.back().Code, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(C->Handle(), SB_VERT), C->Events.front().Pos);
}

TEST_F(ScrollBars, ScrollByMovesTheChildrenWithTheirPixelsAndPaintsOnlyWhatItUncovers)
{
    C->SetColor(clWhite);
    Set(0, 500, 151, 0);
    std::vector<TTile *> Tiles;
    for (int i = 0; i < 30; ++i)
        Tiles.push_back(new TTile(C, TColor(RGB(40 + i * 7, 200 - i * 5, 90 + i * 3)),
            Rect(4 + i % 3 * 60, 4 + i / 3 * 30, 4 + i % 3 * 60 + 56, 4 + i / 3 * 30 + 26)));
    const QImage Before = zptest::OnScreen(Form.get());
    ASSERT_FALSE(Before.isNull());
    const auto Painted = [&] {
        int N = 0;
        for (TTile *T : Tiles)
            N += std::exchange(T->Paints, 0);
        return N;
    };
    Painted();

    const QPoint Steps[] = {{0, -10}, {0, -25}, {0, 15}, {-7, 0}, {7, -3}, {-40, -40}};
    for (const QPoint St : Steps) {
        const int Top = Tiles.front()->Top();
        C->ScrollBy(St.x(), St.y());
        EXPECT_EQ(Tiles.front()->Top(), Top + St.y()) << "client coordinates follow the scroll";
        // Only the tiles in the strip the step uncovered are painted again.
        const QRect Client(0, 0, C->ClientWidth(), C->ClientHeight());
        const QRegion Uncovered = QRegion(Client) - QRegion(Client.translated(St));
        int Expected = 0;
        for (TTile *T : Tiles)
            Expected += Uncovered.intersects(T->BoundsRect().ToQRect());
        const QImage After = zptest::OnScreen(Form.get());
        EXPECT_LE(Painted(), Expected) << St.x() << "," << St.y() << ": moved tiles keep their pixels";
        EXPECT_EQ(After, zptest::PaintedAfresh(Form.get())) << St.x() << "," << St.y() << ": the moved pixels are what a paint gives";
        Painted();
    }
    EXPECT_NE(zptest::OnScreen(Form.get()), Before);

    // Hidden, the window only moves its children.
    C->Hide();
    C->ScrollBy(0, 20);
    EXPECT_EQ(Tiles.front()->Top(), 4 - 10 - 25 + 15 - 3 - 40 + 20);
    EXPECT_EQ(Tiles.front()->QWidget::y(), Tiles.front()->Top());
    C->Show();
    EXPECT_EQ(zptest::OnScreen(Form.get()), zptest::PaintedAfresh(Form.get()));
}

TEST_F(ScrollBars, BarsStayAboveTheChildrenInTheColoursOfTheOwnBars)
{
    C->SetColor(clWhite);
    Set(0, 500, 151, 0);
    QScrollBar *Bar = WindowScrollBarWidget(C->Handle(), SB_VERT);
    ASSERT_NE(Bar, nullptr);
    const QPoint InBar = Bar->mapTo(Form.get(), QPoint(Bar->width() / 2, 0));
    const QPoint Thumb = Bar->mapTo(Form.get(), SubControl(Bar, QStyle::SC_ScrollBarSlider).center());
    const QPoint Track = Bar->mapTo(Form.get(), SubControl(Bar, QStyle::SC_ScrollBarAddPage).center());
    const QPoint Arrow = Bar->mapTo(Form.get(), SubControl(Bar, QStyle::SC_ScrollBarAddLine).center());

    // A wide child reaching under the bar: inserted after it, brought to the front, scrolled.
    auto *Wide = new TTile(C, clRed, Rect(100, 0, 300, 150));
    QImage Img = zptest::OnScreen(Form.get());
    ASSERT_FALSE(Img.isNull());
    EXPECT_EQ(GuiTest::PixelAt(Img, Track.x(), Track.y()), TColor(0xF0F0F0)) << "track";
    EXPECT_EQ(GuiTest::PixelAt(Img, Thumb.x(), Thumb.y()), TColor(0xCDCDCD)) << "thumb";
    EXPECT_EQ(GuiTest::PixelAt(Img, Arrow.x(), Arrow.y()), TColor(0x606060)) << "arrow";
    Wide->BringToFront();
    C->ScrollBy(0, 5);
    Img = zptest::OnScreen(Form.get());
    EXPECT_EQ(GuiTest::PixelAt(Img, Track.x(), Track.y()), TColor(0xF0F0F0));
    EXPECT_NE(GuiTest::PixelAt(Img, InBar.x(), InBar.y() + 2), clRed);
    EXPECT_EQ(Bar->geometry().topLeft(), QPoint(C->ClientWidth(), 0)) << "the bar keeps its strip";

    // With both bars the corner between them is covered too.
    TScrollInfo H;
    H.fMask = SIF_RANGE | SIF_PAGE;
    H.nMax = 500;
    H.nPage = 100;
    SetScrollInfo(C->Handle(), SB_HORZ, H, true);
    Img = zptest::OnScreen(Form.get());
    const QPoint Corner = C->mapTo(Form.get(), QPoint(C->ClientWidth() + 2, C->ClientHeight() + 2));
    EXPECT_EQ(GuiTest::PixelAt(Img, Corner.x(), Corner.y()), ColorToRGB(clBtnFace));
}

// The scroll-bar control: a child of its own whose info is set and read with SB_CTL, shown
// whatever its range, enabled while it can scroll and EnableScrollBar allows; the user's clicks
// reach its parent with the bar's handle in LParam.
TEST_F(ScrollBars, ABarControlTellsItsParentAndKeepsItsInfo)
{
    struct TParent : TCustomControl
    {
        using TCustomControl::TCustomControl;
        std::vector<std::pair<UINT, LPARAM>> Got;
        void Dispatch(TMessage &M) override
        {
            if (M.Msg == WM_VSCROLL || M.Msg == WM_HSCROLL)
                Got.push_back({M.Msg, M.LParam});
            TCustomControl::Dispatch(M);
        }
    };
    auto *P = new TParent(Form.get());
    P->SetParent(Form.get());
    P->SetBounds(0, 0, 200, 200);
    auto *V = new TScrollBarControl(P, SBS_VERT);
    V->SetBounds(184, 0, 16, 184);
    auto *H = new TScrollBarControl(P, SBS_HORZ);
    H->SetBounds(0, 184, 184, 16);
    EXPECT_TRUE(V->Vertical());
    EXPECT_FALSE(H->Vertical());
    EXPECT_EQ(V->BarWidget()->geometry(), QRect(0, 0, 16, 184));

    TScrollInfo I;
    I.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    I.nMin = 0;
    I.nMax = 120;
    I.nPage = 20;
    I.nPos = 500;
    EXPECT_EQ(SetScrollInfo(V->Handle(), SB_CTL, I, true), 101);
    TScrollInfo Out;
    Out.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(V->Handle(), SB_CTL, Out));
    EXPECT_EQ(Out.nMax, 120);
    EXPECT_EQ(int(Out.nPage), 20);
    EXPECT_EQ(Out.nPos, 101);
    EXPECT_EQ(GetScrollPos(V->Handle(), SB_CTL), 101);
    EXPECT_TRUE(V->BarEnabled());
    EXPECT_TRUE(EnableScrollBar(V->Handle(), SB_CTL, ESB_DISABLE_BOTH));
    EXPECT_FALSE(V->BarEnabled());
    EXPECT_TRUE(V->Visible()) << "a bar control stays shown";
    EXPECT_TRUE(EnableScrollBar(V->Handle(), SB_CTL, ESB_ENABLE_BOTH));
    EXPECT_TRUE(V->BarEnabled());
    EXPECT_FALSE(EnableScrollBar(P->Handle(), SB_CTL, ESB_ENABLE_BOTH)) << "not a bar control";
    EXPECT_FALSE(GetScrollInfo(P->Handle(), SB_CTL, Out));

    // Nothing to scroll: the bar shows disabled.
    TScrollInfo E;
    E.fMask = SIF_RANGE;
    E.nMin = 0;
    E.nMax = 0;
    SetScrollInfo(H->Handle(), SB_CTL, E, true);
    EXPECT_FALSE(H->BarEnabled());

    // A click on the lower arrow reaches the parent as WM_VSCROLL SB_LINEDOWN from this bar.
    QScrollBar *Bar = V->BarWidget();
    const QRect Add = SubControl(Bar, QStyle::SC_ScrollBarAddLine);
    Click(Bar, Add.center());
    ASSERT_FALSE(P->Got.empty());
    EXPECT_EQ(P->Got.front().first, WM_VSCROLL);
    EXPECT_EQ(HWND(P->Got.front().second), V->Handle());
}
