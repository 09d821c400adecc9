// The window scroll bars of windowed controls: what SetScrollInfo stores and GetScrollInfo
// gives back, a bar coming and going with its range (the client area follows, WM_SIZE tells
// the control), and the user's clicks and drags arriving as WM_VSCROLL / WM_HSCROLL with SB_
// codes while the bar waits for the control to set the new position.
#include "GuiTestSupport.h"

#include "platform/Forms.h"
#include "platform/ScrollBars.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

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

protected:
    void Dispatch(TMessage &M) override
    {
        if (M.Msg == WM_VSCROLL || M.Msg == WM_HSCROLL) {
            Events.push_back({M.Msg, LOWORD(M.WParam), HIWORD(M.WParam)});
            const int Bar = M.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
            if (Follow && LOWORD(M.WParam) == SB_LINEDOWN)
                SetScrollPos(Handle(), Bar, GetScrollPos(Handle(), Bar) + 5, true);
            if (Follow && LOWORD(M.WParam) == SB_THUMBPOSITION)
                SetScrollPos(Handle(), Bar, HIWORD(M.WParam), true);
            return;
        }
        if (M.Msg == WM_SIZE)
            Sizes.push_back(LOWORD(M.LParam));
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
    static QRect SubControl(QScrollBar *Bar, QStyle::SubControl Part)
    {
        QStyleOptionSlider Opt;
        Opt.initFrom(Bar);
        Opt.orientation = Bar->orientation();
        Opt.minimum = Bar->minimum();
        Opt.maximum = Bar->maximum();
        Opt.sliderPosition = Bar->sliderPosition();
        Opt.sliderValue = Bar->value();
        Opt.pageStep = Bar->pageStep();
        Opt.singleStep = Bar->singleStep();
        Opt.subControls = QStyle::SC_All;
        return Bar->style()->subControlRect(QStyle::CC_ScrollBar, &Opt, Part, Bar);
    }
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
    EXPECT_EQ(C->Events.back().Code, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(C->Handle(), SB_VERT), C->Events.front().Pos);
}
