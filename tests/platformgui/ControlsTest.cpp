// Controls: alignment, anchors, constraints, the non-client area, notices, mouse and keyboard,
// on real widgets rendered offscreen.
#include "GuiTestSupport.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include "platform/ScrollBars.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace GuiTest;

namespace {

// A windowed control that records the messages it gets and can ask for window styles.
class TProbe : public TCustomControl
{
public:
    // The extra styles are merely stored here. They take effect in CreateParams, which runs when
    // the window handle is made, so they cannot be changed afterwards through this class.
    explicit TProbe(TComponent *AOwner, DWORD Style = 0, DWORD ExStyle = 0)
        : TCustomControl(AOwner), FExtraStyle(Style), FExtraExStyle(ExStyle)
    {
    }
    std::vector<TMessage> Received;
    // Messages outside this list are handled but not recorded. A test that needs others replaces
    // the list before it counts.
    std::vector<UINT> Watched{CM_MOUSEENTER, CM_MOUSELEAVE, CM_ENABLEDCHANGED, CM_FONTCHANGED, CM_TEXTCHANGED,
                              CM_PARENTCOLORCHANGED, CM_COLORCHANGED, CM_FOCUSCHANGED, CM_HINTSHOW, CM_DIALOGKEY,
                              CM_DIALOGCHAR, WM_APP + 7};
    int Count(UINT Msg) const
    {
        return int(std::count_if(Received.begin(), Received.end(), [Msg](const TMessage &M) { return M.Msg == Msg; }));
    }
    void WndProc(TMessage &Message) override
    {
        // The copy is taken before the inherited handling, so Received shows each message as it
        // arrived and in order of arrival, with Result not yet filled in.
        if (std::find(Watched.begin(), Watched.end(), Message.Msg) != Watched.end())
            Received.push_back(Message);
        // The fixed answer proves that a result travels back to the sender. The inherited
        // procedure runs afterwards and must leave it alone.
        if (Message.Msg == WM_APP + 7)
            Message.Result = 42;
        TCustomControl::WndProc(Message);
    }

protected:
    void CreateParams(TCreateParams &Params) override
    {
        // The inherited styles come first and the extra bits are added with OR, so a probe never
        // loses a style the base class asked for.
        TCustomControl::CreateParams(Params);
        Params.Style |= FExtraStyle;
        Params.ExStyle |= FExtraExStyle;
    }
    void Paint() override
    {
        // The small yellow square marks the client origin. The rest is left unpainted here, so the
        // control's own colour shows there.
        Canvas()->Brush()->SetColor(clYellow);
        Canvas()->FillRect(Rect(0, 0, 4, 4));
    }

private:
    DWORD FExtraStyle, FExtraExStyle;
};

class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { PinFonts(); }
};

TEST_F(ControlsTest, AlignmentLaysOutTopBottomLeftRightClient)
{
    // Top and bottom take the full width first, then left and right share the height that remains,
    // and the client control gets the rest: 300 - 50 - 40 = 210 wide and 200 - 30 - 20 = 150 high.
    // The client child is added first on purpose, since the result must not depend on the order of
    // insertion.
    TWinControl Parent(nullptr);
    Parent.SetBounds(0, 0, 300, 200);
    struct Child
    {
        TAlign Align;
        TRect Initial;
        TRect Expected;
    } Cases[] = {
        {alClient, Bounds(0, 0, 10, 10), Bounds(50, 30, 210, 150)},
        {alTop, Bounds(0, 0, 10, 30), Bounds(0, 0, 300, 30)},
        {alBottom, Bounds(0, 0, 10, 20), Bounds(0, 180, 300, 20)},
        {alLeft, Bounds(0, 0, 50, 10), Bounds(0, 30, 50, 150)},
        {alRight, Bounds(0, 0, 40, 10), Bounds(260, 30, 40, 150)},
        {alNone, Bounds(7, 8, 9, 10), Bounds(7, 8, 9, 10)},
    };
    std::vector<TControl *> Children;
    for (const Child &C : Cases) {
        // The children have no owner; the parent frees them when it goes out of scope.
        auto *W = new TWinControl(nullptr);
        // Size and alignment are set before the parent, so the first layout already sees the
        // height of a top control or the width of a left one.
        W->SetBoundsRect(C.Initial);
        W->SetAlign(C.Align);
        W->SetParent(&Parent);
        Children.push_back(W);
    }
    for (size_t i = 0; i < Children.size(); ++i)
        EXPECT_EQ(BoundsOf(Children[i]), Cases[i].Expected) << "child " << i;

    // The parent's new size realigns everything.
    Parent.SetBounds(0, 0, 400, 300);
    // The fixed strips keep their thickness and the client takes the growth: 400 - 50 - 40 = 310
    // by 300 - 30 - 20 = 250.
    EXPECT_EQ(BoundsOf(Children[0]), Bounds(50, 30, 310, 250));
    EXPECT_EQ(BoundsOf(Children[2]), Bounds(0, 280, 400, 20));
    EXPECT_EQ(BoundsOf(Children[4]), Bounds(360, 30, 40, 250));

    // A hidden control takes no room.
    Children[1]->SetVisible(false);
    // Without the 30 pixels of the top control, the client starts at 0 and is 300 - 20 = 280 high.
    EXPECT_EQ(BoundsOf(Children[0]), Bounds(50, 0, 310, 280));
}

TEST_F(ControlsTest, ControlsOfOneAlignmentKeepTheirOrderByPosition)
{
    TWinControl Parent(nullptr);
    Parent.SetBounds(0, 0, 100, 100);
    auto *A = new TWinControl(nullptr);
    auto *B = new TWinControl(nullptr);
    // A starts lower than B, yet ends up above it. Parenting A moves it to 0 at once, so B is
    // compared with that 0 and not with the original 50.
    A->SetBounds(0, 50, 10, 10);
    B->SetBounds(0, 10, 10, 20);
    A->SetAlign(alTop);
    B->SetAlign(alTop);
    A->SetParent(&Parent);
    // A was aligned to the top already, so B (at 10) goes below it.
    B->SetParent(&Parent);
    EXPECT_EQ(BoundsOf(A), Bounds(0, 0, 100, 10));
    EXPECT_EQ(BoundsOf(B), Bounds(0, 10, 100, 20));
    // Moving B above A puts B first.
    B->SetTop(-5);
    // B asked for -5, which sorts before A at 0. The layout then pulls it to the edge, and A
    // follows at 20, the height of B.
    EXPECT_EQ(BoundsOf(B), Bounds(0, 0, 100, 20));
    EXPECT_EQ(BoundsOf(A), Bounds(0, 20, 100, 10));
    // Equal positions: the control that asked for the alignment goes first.
    A->SetTop(0);
    EXPECT_EQ(BoundsOf(A), Bounds(0, 0, 100, 10));
    EXPECT_EQ(BoundsOf(B), Bounds(0, 10, 100, 20));
}

TEST_F(ControlsTest, MarginsPaddingAndConstraintsShapeTheLayout)
{
    TWinControl Parent(nullptr);
    Parent.SetBounds(0, 0, 200, 100);
    // In a parent of 200 by 100 this leaves columns 5 to 193 and rows 6 to 92 for the aligned
    // controls.
    Parent.Padding()->SetMargins(5, 6, 7, 8);
    auto *Top = new TWinControl(nullptr);
    Top->SetHeight(20);
    Top->SetAlignWithMargins(true); // margins 3 each
    Top->SetAlign(alTop);
    Top->SetParent(&Parent);
    auto *Client = new TWinControl(nullptr);
    Client->Constraints()->SetMaxWidth(100);
    Client->SetAlign(alClient);
    Client->SetParent(&Parent);
    // The margins of 3 lie inside the padding: left 5 + 3, top 6 + 3, width 200 - 5 - 7 - 6 = 182.
    // The client then starts at 9 + 20 + 3 = 32 and has 92 - 32 = 60 rows left.
    EXPECT_EQ(BoundsOf(Top), Bounds(8, 9, 182, 20));
    // The client area starts below the margins of the top control and is limited to 100 wide.
    EXPECT_EQ(BoundsOf(Client), Bounds(5, 32, 100, 60));
    // A constraint beats the layout. Only 60 rows are free, but the control grows to 80 as soon as
    // the minimum is set, without any call to resize it.
    Client->Constraints()->SetMinHeight(80);
    EXPECT_EQ(Client->Height(), 80);
}

TEST_F(ControlsTest, AlignmentWaitsWhileDisabledAndRunsOnEnable)
{
    TWinControl Parent(nullptr);
    Parent.SetBounds(0, 0, 100, 100);
    auto *C = new TWinControl(nullptr);
    C->SetParent(&Parent);
    // Disabling nests, so two calls need two calls to EnableAlign before any layout runs.
    Parent.DisableAlign();
    Parent.DisableAlign();
    C->SetAlign(alClient);
    // The new alignment is stored but not applied, so the child still has its initial width of 0.
    // The parent's state flag remembers that a layout is owed.
    EXPECT_EQ(C->Width(), 0);
    EXPECT_TRUE(Parent.ControlState().Contains(csAlignmentNeeded));
    Parent.EnableAlign();
    // One level is still open, so the first enable must not lay anything out.
    EXPECT_EQ(C->Width(), 0);
    Parent.EnableAlign();
    EXPECT_EQ(BoundsOf(C), Bounds(0, 0, 100, 100));
    EXPECT_FALSE(Parent.ControlState().Contains(csAlignmentNeeded));
}

TEST_F(ControlsTest, AnchorsFollowTheParentSize)
{
    // The parent grows by 100 by 50. A control anchored on both opposite sides stretches, one
    // anchored on the far side alone moves by the full growth, and one with neither side moves by
    // half of it: 10 + 50 = 60 and 10 + 25 = 35.
    TWinControl Parent(nullptr);
    Parent.SetBounds(0, 0, 200, 100);
    struct Case
    {
        TAnchors Anchors;
        TRect Expected; // after the parent grew by (100, 50)
    } Cases[] = {
        {{akLeft, akTop}, Bounds(10, 10, 50, 20)},
        {{akLeft, akTop, akRight}, Bounds(10, 10, 150, 20)},
        {{akTop, akRight}, Bounds(110, 10, 50, 20)},
        {{akLeft, akBottom}, Bounds(10, 60, 50, 20)},
        {{akLeft, akTop, akRight, akBottom}, Bounds(10, 10, 150, 70)},
        {TAnchors(), Bounds(60, 35, 50, 20)},
    };
    std::vector<TWinControl *> Children;
    for (const Case &K : Cases) {
        auto *C = new TWinControl(nullptr);
        C->SetParent(&Parent);
        // The bounds are set while the parent still has its first size, because the distances that
        // the anchors keep are measured against that size.
        C->SetBounds(10, 10, 50, 20);
        C->SetAnchors(K.Anchors);
        Children.push_back(C);
    }
    Parent.SetBounds(0, 0, 300, 150);
    for (size_t i = 0; i < Children.size(); ++i)
        EXPECT_EQ(BoundsOf(Children[i]), Cases[i].Expected) << "case " << i;
}

TEST_F(ControlsTest, AutoSizeFitsTheChildren)
{
    TWinControl Parent(nullptr);
    Parent.SetBounds(0, 0, 10, 10);
    auto *C = new TWinControl(nullptr);
    C->SetBounds(5, 6, 40, 30);
    C->SetParent(&Parent);
    // The parent shrinks or grows to the far edges of its child: 5 + 40 = 45 wide and 6 + 30 = 36
    // high. The gap before the child counts, but none is added after it.
    Parent.SetAutoSize(true);
    EXPECT_EQ(Parent.Width(), 45);
    EXPECT_EQ(Parent.Height(), 36);
    // With auto-size on, a later change of the child resizes the parent by itself: 5 + 60 = 65.
    C->SetWidth(60);
    EXPECT_EQ(Parent.Width(), 65);
}

TEST_F(ControlsTest, NonClientAreaFollowsTheWindowStyles)
{
    // The expected rectangles show what each part takes per side: 1 for a border, 2 for a client
    // edge, 4 for a thick frame and 17 for a scroll bar. A border together with a thick frame
    // still takes 4, not 5. In the last case 2 for the edge, 1 for the border width and 2 for the
    // bevel add up to 5.
    struct Case
    {
        const char *Name;
        DWORD Style, ExStyle;
        int BorderWidth;
        TBevelKind Bevel;
        TRect Client; // in window coordinates, window 100 × 60
    } Cases[] = {
        {"none", 0, 0, 0, bkNone, Rect(0, 0, 100, 60)},
        {"border", WS_BORDER, 0, 0, bkNone, Rect(1, 1, 99, 59)},
        {"client edge", 0, WS_EX_CLIENTEDGE, 0, bkNone, Rect(2, 2, 98, 58)},
        {"thick frame and border", WS_THICKFRAME | WS_BORDER, 0, 0, bkNone, Rect(4, 4, 96, 56)},
        {"vertical scroll bar", WS_VSCROLL, 0, 0, bkNone, Rect(0, 0, 83, 60)},
        {"left scroll bar", WS_VSCROLL, WS_EX_LEFTSCROLLBAR, 0, bkNone, Rect(17, 0, 100, 60)},
        {"both scroll bars", WS_VSCROLL | WS_HSCROLL, 0, 0, bkNone, Rect(0, 0, 83, 43)},
        {"border width", 0, 0, 5, bkNone, Rect(5, 5, 95, 55)},
        {"bevel and edge", 0, WS_EX_CLIENTEDGE, 1, bkTile, Rect(5, 5, 95, 55)},
    };
    for (const Case &K : Cases) {
        // Each case gets a new probe, because the styles are read when the handle is made.
        TProbe P(nullptr, K.Style, K.ExStyle);
        P.SetBounds(0, 0, 100, 60);
        P.SetBorderWidth(K.BorderWidth);
        P.SetBevelKind(K.Bevel);
        P.HandleNeeded();
        // The same area is checked in three ways: in window coordinates, then with its origin
        // moved to (0, 0), then through the window function that works from the handle. All three
        // must agree in size.
        EXPECT_EQ(P.NCClientRect(), K.Client) << K.Name;
        EXPECT_EQ(P.ClientRect(), Rect(0, 0, K.Client.Width(), K.Client.Height())) << K.Name;
        TRect R;
        ASSERT_TRUE(GetClientRect(P.Handle(), R));
        EXPECT_EQ(R, P.ClientRect()) << K.Name;
    }
}

TEST_F(ControlsTest, NonClientAreaIsPaintedBeforeTheClientAndChildrenSitInTheClient)
{
    // The border of 1 and the border width of 2 put the client origin at (3, 3).
    TProbe P(nullptr, WS_BORDER);
    P.SetBounds(0, 0, 40, 30);
    P.SetColor(clWhite);
    P.SetBorderWidth(2);
    auto *Child = new TProbe(nullptr);
    Child->SetColor(clBlue);
    Child->SetBounds(0, 0, 10, 10);
    Child->SetParent(&P);
    // Grabbing renders the whole window, so the picture has the outer size of 40 by 30 and
    // includes the frame.
    const QImage Img = P.grab().toImage();
    ASSERT_EQ(Img.size(), QSize(40, 30));
    EXPECT_EQ(PixelAt(Img, 0, 0), ColorToRGB(clWindowFrame)); // the one-line border
    EXPECT_EQ(PixelAt(Img, 1, 1), clWhite);                     // the border-width band in the colour
    // The child's client origin is the parent's client origin (1 + 2, 1 + 2); it paints its yellow
    // corner there, the rest in its own colour.
    EXPECT_EQ(PixelAt(Img, 3, 3), clYellow);
    // The child covers pixels 3 to 12, which makes 12 its last one and 13 the first of its parent.
    // The parent's own yellow corner, pixels 3 to 6, lies hidden beneath the child.
    EXPECT_EQ(PixelAt(Img, 12, 12), clBlue);
    EXPECT_EQ(PixelAt(Img, 13, 13), clWhite);
    // Outside painting the window canvas is not available.
    EXPECT_EQ(GetWindowDC(P.Handle()), nullptr);
}

// A rectangle invalidated inside the client renews only the client: the frame keeps its pixels
// and gets no non-client paint; what lies outside the client asks for no paint at all.
TEST_F(ControlsTest, AnInvalidatedClientRectangleRepaintsNeitherTheFrameNorBeyondTheClient)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 120, 100);
    auto *P = new TProbe(&Form, WS_BORDER);
    // Replacing the default list makes the probe record both kinds of paint message, which it
    // otherwise passes over.
    P->Watched = {WM_NCPAINT, WM_PAINT};
    P->SetBounds(10, 10, 40, 30);
    P->SetParent(&Form);
    Form.Show();
    // Showing the form causes paints of its own. They are worked off here, so that each case
    // starts with nothing pending.
    QApplication::processEvents();
    struct Case
    {
        const char *Name;
        TRect Invalid; // client coordinates; nothing: the whole control
        bool Whole;
        int Paints, FramePaints;
    } Cases[] = {
        {"inside the client", Rect(2, 2, 10, 10), false, 1, 0},
        {"over the frame's corner", Rect(-5, -5, 10, 10), false, 1, 0},
        {"outside the client", Rect(60, 60, 70, 70), false, 0, 0},
        {"the whole control", TRect(), true, 1, 1},
    };
    for (const Case &K : Cases) {
        P->Received.clear();
        // Invalidate renews the frame as well as the client. InvalidateRect is given client
        // coordinates and clips them to the client, so even the rectangle starting at (-5, -5)
        // yields one paint and no frame paint.
        if (K.Whole)
            P->Invalidate();
        else
            InvalidateRect(P->Handle(), &K.Invalid, false);
        // Invalidation merely schedules a repaint; the messages arrive when the events are
        // processed.
        QApplication::processEvents();
        EXPECT_EQ(P->Count(WM_PAINT), K.Paints) << K.Name;
        EXPECT_EQ(P->Count(WM_NCPAINT), K.FramePaints) << K.Name;
    }
}

TEST_F(ControlsTest, ScrollBarsLieBesideTheClientInsideBevelAndBorderWidth)
{
    for (bool Left : {false, true}) {
        TProbe P(nullptr, WS_VSCROLL | WS_HSCROLL, Left ? WS_EX_LEFTSCROLLBAR : 0);
        P.SetBounds(0, 0, 100, 80);
        P.SetColor(clWhite);
        P.SetBorderWidth(3);
        P.HandleNeeded();
        const TRect C = P.NCClientRect();
        // Horizontally 3 + 17 = 20 pixels go on the side with the bar and 3 on the other, so the
        // client spans 3 to 80, or 20 to 97 with the bar on the left. The bottom is 80 - 3 - 17 =
        // 60 in both cases.
        EXPECT_EQ(C, Left ? Rect(20, 3, 97, 60) : Rect(3, 3, 80, 60));
        const QImage Img = P.grab().toImage();
        // This column lies 5 pixels inside the vertical strip, on whichever side it is.
        const int BarX = Left ? C.Left - 5 : C.Right + 5;
        // The strips hold the working bars.
        const QScrollBar *V = WindowScrollBarWidget(P.Handle(), SB_VERT), *H = WindowScrollBarWidget(P.Handle(), SB_HORZ);
        ASSERT_TRUE(V && H);
        EXPECT_TRUE(V->geometry().contains(BarX, 30)) << Left;
        // Each bar is as long as the client and no longer. That leaves a square between their ends
        // which belongs to neither, and the pixel check below expects it in the button face
        // colour.
        EXPECT_EQ(V->geometry().height(), C.Height()) << Left;
        EXPECT_EQ(H->geometry(), QRect(C.Left, C.Bottom, C.Width(), 17)) << Left;
        EXPECT_EQ(PixelAt(Img, BarX, C.Bottom + 5), ColorToRGB(clBtnFace)) << Left << " corner";
        // The border-width band goes round the bars too.
        for (TPoint B : {TPoint(1, 30), TPoint(98, 30), TPoint(40, 78), TPoint(98, 78)})
            EXPECT_EQ(PixelAt(Img, B.X, B.Y), clWhite) << Left << " " << B.X << "," << B.Y;
    }
}

TEST_F(ControlsTest, CanvasFontKeepsThePixelsOfTheControlsDPI)
{
    int Seen = 0;
    class TFontProbe : public TProbe
    {
    public:
        using TProbe::TProbe;
        // A local class cannot use the test's automatic variables, so the height goes out through
        // this pointer. It must be set before the first paint, which dereferences it without a
        // check.
        int *Seen = nullptr;

    protected:
        void Paint() override { *Seen = Canvas()->Font()->Height(); }
    } Probe(nullptr);
    Probe.SetBounds(0, 0, 40, 30);
    // Scaling comes before the font height is set, so -18 already means pixels at 144 DPI. Were
    // the canvas to scale it again by 144 / 96, it would report -27.
    Probe.ScaleForPPI(144);
    Probe.Font()->SetHeight(-18);
    Probe.Seen = &Seen;
    // The picture is thrown away; the grab serves to make Paint run.
    Probe.grab();
    EXPECT_EQ(Seen, -18);
}

TEST_F(ControlsTest, SentAndPostedNoticesReachTheWindowProcedure)
{
    TProbe P(nullptr);
    // Asking for the handle creates the window, and FindControl must then lead from the handle
    // back to the same object.
    const HWND H = P.Handle();
    ASSERT_NE(H, HWND(0));
    EXPECT_EQ(FindControl(H), &P);
    // Sending and performing both run the window procedure before they return, which is why the
    // answer 42 is available at once. The two calls account for the count of 2 further down.
    EXPECT_EQ(SendMessage(H, WM_APP + 7, 1, 2), 42);
    EXPECT_EQ(P.Perform(WM_APP + 7, 3, 4), 42);
    // Posted messages wait in a queue. The count stays at 0 until DispatchPostedMessages delivers
    // them.
    ASSERT_TRUE(PostMessage(H, CM_MOUSEENTER, 0, 0));
    ASSERT_TRUE(PostMessage(H, CM_TEXTCHANGED, 0, 0));
    EXPECT_EQ(P.Count(CM_MOUSEENTER), 0);
    DispatchPostedMessages();
    EXPECT_EQ(P.Count(WM_APP + 7), 2);
    EXPECT_EQ(P.Count(CM_MOUSEENTER), 1);
    EXPECT_EQ(P.Count(CM_TEXTCHANGED), 1);
    // The flag shows that the posted notice went on to the inherited procedure and was not merely
    // recorded.
    EXPECT_TRUE(P.MouseInClient());
    // These values are checked as plain numbers, so inserting a notice in the middle of the list
    // cannot shift the others unnoticed.
    EXPECT_EQ(CM_BASE, 0xB000u);
    EXPECT_EQ(CM_INVALIDATE, 0xB034u);
    EXPECT_EQ(CM_MOUSEENTER, 0xB013u);
}

TEST_F(ControlsTest, PropertyChangesSendTheirNotices)
{
    TProbe Parent(nullptr);
    auto *Child = new TProbe(nullptr);
    Child->SetParent(&Parent);
    // Parenting may send notices of its own, so the record is emptied before counting starts.
    Child->Received.clear();

    Child->SetEnabled(false);
    // Setting the value a property already has must send nothing, hence one notice for two calls.
    // The text is tested in the same way.
    Child->SetEnabled(false);
    EXPECT_EQ(Child->Count(CM_ENABLEDCHANGED), 1);
    Child->SetText(QStringLiteral("a"));
    Child->SetText(QStringLiteral("a"));
    EXPECT_EQ(Child->Count(CM_TEXTCHANGED), 1);

    // Colour and font follow the parent until the child gets its own.
    Parent.SetColor(clRed);
    EXPECT_EQ(Child->Color(), clRed);
    EXPECT_TRUE(Child->ParentColor());
    // At least one, because the test leaves open how many notices a single change of the parent
    // may cause.
    EXPECT_GE(Child->Count(CM_PARENTCOLORCHANGED), 1);
    Child->SetColor(clBlue);
    Parent.SetColor(clGreen);
    EXPECT_EQ(Child->Color(), clBlue);
    EXPECT_FALSE(Child->ParentColor());

    Parent.Font()->SetHeight(-20);
    EXPECT_EQ(Child->Font()->Height(), -20);
    EXPECT_TRUE(Child->ParentFont());
    // Changing one attribute cuts the whole font loose from the parent. The child keeps the height
    // of -20 it had taken over, so the parent's later -9 does not reach it.
    Child->Font()->SetStyle({fsBold});
    EXPECT_FALSE(Child->ParentFont());
    Parent.Font()->SetHeight(-9);
    EXPECT_EQ(Child->Font()->Height(), -20);
}

TEST_F(ControlsTest, MouseInputBecomesMessagesAndEventsInClientCoordinates)
{
    TProbe P(nullptr, WS_BORDER);
    P.SetBounds(0, 0, 50, 50);
    P.HandleNeeded();
    std::vector<QString> Log;
    // The handler writes the shift state as 0 or 1 and the position in client coordinates, so the
    // log shows both the translation and the order of events.
    P.OnMouseDown = [&](TObject *, TMouseButton B, TShiftState S, int X, int Y) {
        Log.push_back(QStringLiteral("down %1 %2 %3 %4").arg(int(B)).arg(S.Contains(ssShift)).arg(X).arg(Y));
    };
    P.OnMouseUp = [&](TObject *, TMouseButton B, TShiftState, int X, int Y) {
        Log.push_back(QStringLiteral("up %1 %2 %3").arg(int(B)).arg(X).arg(Y));
    };
    P.OnClick = [&](TObject *) { Log.push_back(QStringLiteral("click")); };
    const QPointF At(11, 21);
    // Shift is held for the press alone. The set of held buttons includes the left one on the
    // press and is empty on the release, as Qt reports it.
    QMouseEvent Press(QEvent::MouseButtonPress, At, P.mapToGlobal(At), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QMouseEvent Release(QEvent::MouseButtonRelease, At, P.mapToGlobal(At), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&P, &Press);
    QApplication::sendEvent(&P, &Release);
    // One pixel of border: widget (11, 21) is client (10, 20). The click comes before the up.
    ASSERT_EQ(Log.size(), 3u);
    EXPECT_EQ(Log[0], QStringLiteral("down 0 1 10 20"));
    EXPECT_EQ(Log[1], QStringLiteral("click"));
    EXPECT_EQ(Log[2], QStringLiteral("up 0 10 20"));
}

TEST_F(ControlsTest, MouseEnterGoesToTheControlAndItsParents)
{
    TProbe Parent(nullptr);
    auto *Child = new TProbe(nullptr);
    Child->SetParent(&Parent);
    // The message is sent to the child alone; the parent's copy comes from the child's own
    // handling.
    Child->Perform(CM_MOUSEENTER, 0, 0);
    ASSERT_EQ(Child->Count(CM_MOUSEENTER), 1);
    EXPECT_EQ(Child->Received.back().LParam, 0);
    ASSERT_EQ(Parent.Count(CM_MOUSEENTER), 1);
    // The parent learns which child the mouse entered, while the child itself gets 0. The cast
    // matters because the message carries the TControl address, which may differ from the address
    // of the derived object.
    EXPECT_EQ(Parent.Received.back().LParam, LPARAM(static_cast<TControl *>(Child)));
    Child->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Parent.Count(CM_MOUSELEAVE), 1);
    EXPECT_FALSE(Child->MouseInClient());
}

TEST_F(ControlsTest, QtKeysMapToVirtualKeys)
{
    // The keypad flag separates keys that share a Qt code: 7 is '7' on the main block and
    // VK_NUMPAD0 + 7 on the keypad. A key without a counterpart gives 0.
    struct Case
    {
        int QtKey;
        bool Keypad;
        WORD Expected;
    } Cases[] = {
        {Qt::Key_A, false, 'A'},         {Qt::Key_Z, false, 'Z'},         {Qt::Key_7, false, '7'},
        {Qt::Key_7, true, VK_NUMPAD0 + 7}, {Qt::Key_F5, false, VK_F5},    {Qt::Key_Return, false, VK_RETURN},
        {Qt::Key_Enter, true, VK_RETURN}, {Qt::Key_Escape, false, VK_ESCAPE}, {Qt::Key_Tab, false, VK_TAB},
        {Qt::Key_Left, false, VK_LEFT},   {Qt::Key_Delete, false, VK_DELETE}, {Qt::Key_Plus, true, VK_ADD},
        {Qt::Key_Comma, false, VK_OEM_COMMA}, {Qt::Key_Shift, false, VK_SHIFT}, {Qt::Key_unknown, false, 0},
    };
    for (const Case &K : Cases)
        EXPECT_EQ(QtKeyToVirtualKey(K.QtKey, K.Keypad), K.Expected) << std::hex << K.QtKey;
    EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton),
              (TShiftState{ssShift, ssCtrl, ssLeft}));
    EXPECT_EQ(KeysToShiftState(MK_SHIFT | MK_RBUTTON), (TShiftState{ssShift, ssRight}));
    EXPECT_TRUE(KeyDataToShiftState(MakeKeyData(Qt::AltModifier)).Contains(ssAlt));
    // A single ampersand marks the letter after it as the accelerator. A doubled one stands for a
    // literal ampersand and marks nothing.
    EXPECT_TRUE(IsAccel('F', QStringLiteral("&File")));
    EXPECT_FALSE(IsAccel('F', QStringLiteral("&&File")));
}

TEST_F(ControlsTest, KeysReachTheControlThroughTheFormPreviewAndTabMovesTheFocus)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 200, 100);
    auto *A = new TProbe(&Form);
    auto *B = new TProbe(&Form);
    A->SetParent(&Form);
    B->SetParent(&Form);
    A->SetTabStop(true);
    B->SetTabStop(true);
    A->SetBounds(0, 0, 50, 20);
    B->SetBounds(0, 30, 50, 20);
    // One log for both controls and the form, so the order between them is checked and not just
    // the number of calls.
    std::vector<QString> Log;
    A->OnEnter = [&](TObject *) { Log.push_back(QStringLiteral("enter A")); };
    A->OnExit = [&](TObject *) { Log.push_back(QStringLiteral("exit A")); };
    B->OnEnter = [&](TObject *) { Log.push_back(QStringLiteral("enter B")); };
    A->OnKeyDown = [&](TObject *, WORD &Key, TShiftState) { Log.push_back(QStringLiteral("A key %1").arg(Key)); };
    A->OnKeyPress = [&](TObject *, QChar &Key) { Log.push_back(QStringLiteral("A char %1").arg(Key)); };
    Form.Show();
    // The form is already shown here, so the active control and the focused control can be
    // compared.
    A->SetFocus();
    EXPECT_EQ(Form.ActiveControl(), A);
    EXPECT_EQ(Form.FocusedControl(), A);

    // One press gives two entries: the key down with the virtual key 88, which is 'X', and then
    // the character x from the event's text.
    QKeyEvent KeyX(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(A, &KeyX);
    // The form sees keys first when it previews them and may swallow them.
    Form.SetKeyPreview(true);
    // Key is passed by reference, and setting it to 0 ends the handling, so A never logs key 81.
    Form.OnKeyDown = [&](TObject *, WORD &Key, TShiftState) {
        Log.push_back(QStringLiteral("form key %1").arg(Key));
        if (Key == 'Q')
            Key = 0;
    };
    QKeyEvent KeyQ(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QString());
    QApplication::sendEvent(A, &KeyQ);
    // Tab moves the focus as a dialog key. The expected log has no entry for it, neither from A
    // nor from the form's preview; it shows just the exit and the enter.
    QKeyEvent Tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(A, &Tab);
    EXPECT_EQ(Form.ActiveControl(), B);
    const std::vector<QString> Expected{
        QStringLiteral("enter A"),     QStringLiteral("A key 88"), QStringLiteral("A char x"),
        QStringLiteral("form key 81"), QStringLiteral("exit A"),   QStringLiteral("enter B"),
    };
    EXPECT_EQ(Log, Expected);
    // Shift+Tab goes back.
    QKeyEvent Back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier, QString());
    QApplication::sendEvent(B, &Back);
    EXPECT_EQ(Form.ActiveControl(), A);
}

TEST_F(ControlsTest, AKeyDownKnowsTheTextItsPressTypes)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 200, 100);
    auto *A = new TProbe(&Form);
    A->SetParent(&Form);
    A->SetBounds(0, 0, 50, 20);
    Form.Show();
    bool Known = false;
    QString Text;
    // The text is asked for inside the handler, because it is known only while the key press is
    // being handled.
    A->OnKeyDown = [&](TObject *, WORD &, TShiftState) { Known = CurrentKeyText(Text); };
    struct TCase
    {
        int QtKey;
        Qt::KeyboardModifiers Mods;
        // F3 types nothing, but the answer must still be that the text is known, and empty. That
        // differs from not knowing it at all.
        QString Typed;
    } Cases[] = {{Qt::Key_A, Qt::NoModifier, QStringLiteral("a")}, {Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A")},
        {Qt::Key_Period, Qt::NoModifier, QStringLiteral(".")}, {Qt::Key_F3, Qt::NoModifier, QString()}};
    for (const TCase &C : Cases) {
        QKeyEvent Down(QEvent::KeyPress, C.QtKey, C.Mods, C.Typed);
        QApplication::sendEvent(A, &Down);
        EXPECT_TRUE(Known) << C.QtKey;
        EXPECT_EQ(Text, C.Typed);
    }
    // A key sent as a message types nothing that anyone knows of.
    A->Perform(WM_KEYDOWN, 'A', 0);
    EXPECT_FALSE(Known);
    // Outside a key press there is no current text, even though earlier presses had some.
    EXPECT_FALSE(CurrentKeyText(Text));
}

TEST_F(ControlsTest, ControlAtPosAndTabOrder)
{
    TWinControl Parent(nullptr);
    Parent.SetBounds(0, 0, 100, 100);
    auto *A = new TWinControl(nullptr);
    auto *B = new TWinControl(nullptr);
    auto *Inner = new TWinControl(nullptr);
    // A covers 0 to 50 and B 40 to 90, so (45, 45) lies in both, and B was added last.
    A->SetBounds(0, 0, 50, 50);
    B->SetBounds(40, 40, 50, 50);
    Inner->SetBounds(5, 5, 10, 10);
    A->SetParent(&Parent);
    B->SetParent(&Parent);
    Inner->SetParent(B);
    EXPECT_EQ(Parent.ControlAtPos({45, 45}, false, true), B); // the upper one wins
    EXPECT_EQ(Parent.ControlAtPos({10, 10}, false, true), A);
    // With windowed controls left out of the search, nothing is found, since both children are
    // windowed.
    EXPECT_EQ(Parent.ControlAtPos({10, 10}, false, false), nullptr);
    // The last argument lets the search go down into B, where (47, 47) is (7, 7) and so inside
    // Inner.
    EXPECT_EQ(Parent.ControlAtPos({47, 47}, false, true, true), Inner);
    B->SetEnabled(false);
    // A disabled control is passed over and the one below it is found, unless the caller allows
    // disabled ones.
    EXPECT_EQ(Parent.ControlAtPos({45, 45}, false, true), A);
    EXPECT_EQ(Parent.ControlAtPos({45, 45}, true, true), B);
    EXPECT_EQ(A->TabOrder(), 0);
    EXPECT_EQ(B->TabOrder(), 1);
    // Tab orders stay consecutive from 0, so moving B to the front pushes A to 1.
    B->SetTabOrder(0);
    EXPECT_EQ(A->TabOrder(), 1);
    std::vector<TWinControl *> List;
    Parent.GetTabOrderList(List);
    // The list goes depth first: B, then the control inside it, then A. B appears although it is
    // disabled.
    EXPECT_EQ(List, (std::vector<TWinControl *>{B, Inner, A}));
    EXPECT_THROW(A->SetParent(A), EInvalidOperation);
    EXPECT_EQ(A->ClientToParent({1, 2}), TPoint(1, 2));
    // Each level adds its own offset: 1 + 5 + 40 = 46 and 2 + 5 + 40 = 47.
    EXPECT_EQ(Inner->ClientToParent({1, 2}, &Parent), TPoint(46, 47));
}

// Sizes itself and makes a child in its constructor, before its own CreateParams can run.
class TSelfSized : public TCustomControl
{
public:
    explicit TSelfSized(TComponent *AOwner) : TCustomControl(AOwner)
    {
        // Neither the size nor the child added below may force the window into being; the test
        // checks that no handle exists after construction.
        SetBounds(0, 0, 50, 40);
        Inner = new TWinControl(this);
        Inner->SetAlign(alClient);
        Inner->SetParent(this);
    }
    TWinControl *Inner;

protected:
    void CreateParams(TCreateParams &Params) override
    {
        TCustomControl::CreateParams(Params);
        Params.Style |= WS_BORDER;
    }
};

TEST_F(ControlsTest, ADescendantsWindowStylesApplyAfterItsConstructorSizedIt)
{
    TSelfSized C(nullptr);
    EXPECT_FALSE(C.HandleAllocated());
    // The window is made when first needed, with the descendant's styles; the child follows.
    EXPECT_EQ(C.ClientRect(), Rect(0, 0, 48, 38));
    EXPECT_EQ(C.NCClientRect(), Rect(1, 1, 49, 39));
    EXPECT_EQ(BoundsOf(C.Inner), Bounds(0, 0, 48, 38));
}

TEST_F(ControlsTest, AFreedControlLeavesTheTabOrder)
{
    TWinControl Parent(nullptr);
    auto *A = new TWinControl(nullptr);
    auto *B = new TWinControl(nullptr);
    A->SetParent(&Parent);
    B->SetParent(&Parent);
    // Deleting the control directly must also take it out of the parent's child list and tab
    // order, or both would keep a dangling pointer.
    delete A;
    std::vector<TWinControl *> List;
    Parent.GetTabOrderList(List);
    EXPECT_EQ(List, std::vector<TWinControl *>{B});
    EXPECT_EQ(Parent.ControlCount(), 1);
    EXPECT_EQ(Parent.FindNextControl(nullptr, true, false, false), B);
}

TEST_F(ControlsTest, FreeingAParentFreesItsControls)
{
    auto *Parent = new TWinControl(nullptr);
    auto *Owner = new TComponent(nullptr);
    // The child has an owner and a different parent, and either of them would free it.
    auto *Child = new TWinControl(Owner);
    Child->SetParent(Parent);
    EXPECT_EQ(Owner->ComponentCount(), 1);
    delete Parent;
    // The child left its owner when it was freed with the parent.
    EXPECT_EQ(Owner->ComponentCount(), 0);
    // This is safe only because the child has already left the owner's list; otherwise it would be
    // freed a second time here.
    delete Owner;
}

} // namespace
