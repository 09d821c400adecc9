// The frame of the windowed control base, read from its pixels: the client edge, the single line,
// the sizing frame, bevels with a border width around both scroll bars, the left scroll bar; the
// size calculation with its hooks; and the invalidation notice to a plain parent.
#include "ZpWinControlTestSupport.h"

#include "package/visual/ZpGraphics.h"

#include "platform/ScrollBars.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace BaseTest;

namespace {

// A control with the hooks of the size calculation (as the labeled controls take their label's
// room) that records where the frame paint lets it paint before the border.
class TProbe : public TTestWinControl
{
public:
    using TTestWinControl::TTestWinControl;
    // The two amounts are plain fields, so setting them moves nothing by itself. They count from
    // the next size calculation on, which is why the test that uses them recreates the window
    // afterwards.
    int LabelSpace = 0;
    int AfterBevel = 0;
    // Written by the frame paint, so it means something only after a Grab.
    TRect BeforeBorder;

protected:
    // Runs ahead of the border, so the border and everything inside it start to the right of the
    // label's room. The hook after the bevel, by contrast, only moves the top of what is left
    // inside.
    void DoNCCalcSizeBeforeBorder(TRect &R) override { R.Left += LabelSpace; }
    void DoNCCalcSizeAfterBevel(TRect &R) override { R.Top += AfterBevel; }
    void PaintNCBeforeBorder(TRect &R) override
    {
        BeforeBorder = R;
        // The canvas of the frame must exist while this hook runs, since that is what an
        // overriding control would paint on.
        ASSERT_NE(NCCanvas(), nullptr);
    }
};

class ZpWinControlBorders : public TFormTest
{
protected:
    // The form owns the control, so a test need not delete it; tests that make one per round do so
    // anyway to keep the rounds apart. The handle is created last, which means that setters called
    // by the tests act on a live window. Pixels and client rectangles are counted from the
    // control's own top left corner, not from the form's.
    TProbe *Make(TRect R, TColor Color)
    {
        auto *C = new TProbe(Form.get());
        C->SetParent(Form.get());
        C->SetBoundsRect(R);
        C->SetColor(Color);
        C->HandleNeeded();
        return C;
    }
};

constexpr TColor Face = TColor(0xF0F0F0);

TEST_F(ZpWinControlBorders, SingleBorderWithCtl3DIsTheClientEdge)
{
    auto *C = Make(Bounds(10, 10, 60, 30), Face);
    C->SetBorderStyle(bsSingle);
    EXPECT_TRUE(C->WindowExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(C->WindowStyle() & WS_BORDER);
    // The client edge is two pixels wide on each side: 60 by 30 leaves 2 to 58 and 2 to 28.
    EXPECT_EQ(C->NCClientRect(), TRect(2, 2, 58, 28));
    const QImage Img = Grab(C);
    TColor Light = 0, Shadow = 0;
    // The two tones are derived from the face colour and then also compared with fixed values, so
    // a change in CreateColorLS shows here and cannot hide behind a frame painted with the same
    // changed tones.
    CreateColorLS(Face, Light, Shadow, 50);
    EXPECT_EQ(Light, TColor(0xFFFFFF));
    EXPECT_EQ(Shadow, TColor(0xBEBEBE));
    // Outer ring: shadow left and top, white right and bottom.
    EXPECT_EQ(PixelAt(Img, 0, 15), Shadow);
    EXPECT_EQ(PixelAt(Img, 30, 0), Shadow);
    EXPECT_EQ(PixelAt(Img, 0, 0), Shadow);
    EXPECT_EQ(PixelAt(Img, 59, 15), TColor(0xFFFFFF));
    EXPECT_EQ(PixelAt(Img, 30, 29), TColor(0xFFFFFF));
    EXPECT_EQ(PixelAt(Img, 59, 29), TColor(0xFFFFFF));
    // Inner ring: $404040 left and top, the face right and bottom.
    EXPECT_EQ(PixelAt(Img, 1, 15), TColor(0x404040));
    EXPECT_EQ(PixelAt(Img, 30, 1), TColor(0x404040));
    EXPECT_EQ(PixelAt(Img, 58, 15), Face);
    EXPECT_EQ(PixelAt(Img, 30, 28), Face);
    EXPECT_EQ(PixelAt(Img, 30, 15), Face) << "client";
    EXPECT_EQ(C->BeforeBorder, TRect(0, 0, 60, 30)) << "no single line: the whole window is left";

    // The face follows the control's colour.
    C->SetColor(TColor(0xFFFFFF));
    // An image is a snapshot, so a change of colour needs a new Grab. Both the outer shadow and
    // the inner right ring must follow the new face.
    const QImage White = Grab(C);
    EXPECT_EQ(PixelAt(White, 0, 15), TColor(0xCDCDCD));
    EXPECT_EQ(PixelAt(White, 58, 15), TColor(0xFFFFFF));
}

TEST_F(ZpWinControlBorders, SingleBorderWithoutCtl3DIsOneRingInTheFrameColour)
{
    auto *C = Make(Bounds(10, 10, 60, 30), TColor(0xFFFFFF));
    C->SetBorderStyle(bsSingle);
    C->SetCtl3D(false);
    EXPECT_TRUE(C->WindowStyle() & WS_BORDER);
    EXPECT_FALSE(C->WindowExStyle() & WS_EX_CLIENTEDGE);
    // A single line takes one pixel on each side, against two for the client edge, so the first
    // client pixel is at 1.
    EXPECT_EQ(C->NCClientRect(), TRect(1, 1, 59, 29));
    QImage Img = Grab(C);
    for (TPoint P : {TPoint(0, 0), TPoint(0, 15), TPoint(59, 15), TPoint(30, 0), TPoint(30, 29), TPoint(59, 29)})
        EXPECT_EQ(PixelAt(Img, P.X, P.Y), TColor(0x646464)) << P.X << "," << P.Y;
    EXPECT_EQ(PixelAt(Img, 1, 15), TColor(0xFFFFFF));
    EXPECT_EQ(C->BeforeBorder, TRect(1, 1, 59, 29)) << "inside the single line";

    C->SetColorOfFrame(TColor(0x0000C0));
    Img = Grab(C);
    EXPECT_EQ(PixelAt(Img, 0, 15), TColor(0x0000C0));

    // Back to Ctl3D: the client edge again.
    C->SetCtl3D(true);
    // Switching Ctl3D on the existing window has to exchange the style bits and recalculate the
    // client area; the test does not recreate the window itself.
    EXPECT_TRUE(C->WindowExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_EQ(C->NCClientRect(), TRect(2, 2, 58, 28));
    C->SetBorderStyle(bsNone);
    EXPECT_EQ(C->NCClientRect(), TRect(0, 0, 60, 30));
}

TEST_F(ZpWinControlBorders, SizingFrameRings)
{
    auto *C = Make(Bounds(10, 10, 60, 40), Face);
    // The style bit is added to the live window's styles, keeping those already there. The sizing
    // frame then takes three pixels per side: 60 by 40 leaves 3 to 57 and 3 to 37.
    C->SetWindowStyle(C->WindowStyle() | WS_THICKFRAME, C->WindowExStyle());
    EXPECT_EQ(C->NCClientRect(), TRect(3, 3, 57, 37));
    const QImage Img = Grab(C);
    // Ring 1: face top-left, $404040 bottom-right; ring 2: light and shadow; ring 3: face.
    EXPECT_EQ(PixelAt(Img, 0, 20), Face);
    EXPECT_EQ(PixelAt(Img, 30, 0), Face);
    EXPECT_EQ(PixelAt(Img, 59, 20), TColor(0x404040));
    EXPECT_EQ(PixelAt(Img, 30, 39), TColor(0x404040));
    EXPECT_EQ(PixelAt(Img, 1, 20), TColor(0xFFFFFF));
    EXPECT_EQ(PixelAt(Img, 58, 20), TColor(0xBEBEBE));
    EXPECT_EQ(PixelAt(Img, 30, 38), TColor(0xBEBEBE));
    EXPECT_EQ(PixelAt(Img, 2, 20), Face);
    EXPECT_EQ(PixelAt(Img, 57, 20), Face);
}

TEST_F(ZpWinControlBorders, BarsAndCornerStayAndTheBandTakesTheControlColour)
{
    const TColor Band = TColor(0xE8D8C8);
    for (bool LeftBar : {false, true}) {
        SCOPED_TRACE(LeftBar ? "left scroll bar" : "right scroll bar");
        auto *C = Make(Bounds(10, 10, 120, 80), Band);
        if (LeftBar)
            C->SetBiDiMode(bdRightToLeft);
        // The reading direction is set before the window is built anew. Of the two rounds only the
        // right-to-left one may carry WS_EX_LEFTSCROLLBAR, which is checked further down.
        C->RecreateWnd();
        C->SetBevelKind(bkTile);
        C->SetBevelInner(bvNone);
        C->SetBevelOuter(bvLowered);
        C->SetBorderWidth(4);
        // The scroll bars are switched on through the window's style bits, after the recreation
        // and the bevel and border settings, so the client rectangle read next includes all of
        // them.
        C->SetWindowStyle(C->WindowStyle() | WS_VSCROLL | WS_HSCROLL, C->WindowExStyle());
        EXPECT_EQ(bool(C->WindowExStyle() & WS_EX_LEFTSCROLLBAR), LeftBar);
        const TRect Client = C->NCClientRect();
        // One bevel line and a border width of 4 take 5 pixels per side, and each bar takes 17. On
        // the right that gives 120 - 5 - 17 = 98, on the left 5 + 17 = 22, and at the bottom 80 -
        // 5 - 17 = 58.
        EXPECT_EQ(Client, LeftBar ? TRect(22, 5, 115, 58) : TRect(5, 5, 98, 58));
        const QImage Img = Grab(C);
        const TColor Track = ColorToRGB(clScrollBar), Corner = ColorToRGB(clBtnFace);
        // The vertical bar covers 98 to 115 on the right or 5 to 22 on the left, so 105 and 10 lie
        // well inside it.
        const int BarX = LeftBar ? 10 : 105; // inside the vertical bar
        // The strips hold the working bars.
        const QScrollBar *V = WindowScrollBarWidget(C->Handle(), SB_VERT), *H = WindowScrollBarWidget(C->Handle(), SB_HORZ);
        // Must stop the test on failure, since both pointers are dereferenced right after.
        ASSERT_TRUE(V && H);
        EXPECT_TRUE(V->geometry().contains(BarX, 30)) << "vertical bar";
        EXPECT_TRUE(H->geometry().contains(50, 65)) << "horizontal bar";
        (void)Track;
        // Row 65 belongs to the horizontal bar's strip, 58 to 75. At the x of the vertical bar it
        // hits the square where the two strips meet, which neither bar covers.
        EXPECT_EQ(PixelAt(Img, BarX, 65), Corner) << "corner";
        // The border band all round, its corners too.
        for (TPoint P : {TPoint(2, 30), TPoint(117, 30), TPoint(60, 2), TPoint(60, 77), TPoint(117, 77), TPoint(2, 77),
                 TPoint(4, 4), TPoint(115, 75)})
            EXPECT_EQ(PixelAt(Img, P.X, P.Y), Band) << P.X << "," << P.Y;
        // The bevel line and the client area.
        EXPECT_NE(PixelAt(Img, 0, 30), Band);
        // Only the difference from the band is checked, because the two sides of a lowered bevel
        // need not have the same colour.
        EXPECT_NE(PixelAt(Img, 119, 30), Band);
        EXPECT_EQ(PixelAt(Img, LeftBar ? 60 : 50, 30), Band) << "client";
        // Frees the control before the next round puts another one at the same place on the form.
        delete C;
    }
}

TEST_F(ZpWinControlBorders, SizeCalculationTakesBorderBevelAndHooks)
{
    struct TCase
    {
        const char *Name;
        TBorderStyle Border;
        bool Ctl3D;
        TBevelKind Kind;
        TBevelCut Inner, Outer;
        int BevelWidth, BorderWidth, LabelSpace, AfterBevel;
        TRect Client;
    };
    // Each cut that is not bvNone adds one bevel width: two cuts of 2 take 4, one cut of 3 takes
    // 3. In the last row the left side is 20 label + 2 edge + 1 bevel + 2 border width = 25, and
    // the top is 2 + 1 + 2 + 3 from the second hook = 8.
    const TCase Cases[] = {
        {"nothing", bsNone, true, bkNone, bvNone, bvNone, 1, 0, 0, 0, TRect(0, 0, 100, 50)},
        {"client edge", bsSingle, true, bkNone, bvNone, bvNone, 1, 0, 0, 0, TRect(2, 2, 98, 48)},
        {"single line, Ctl3D off", bsSingle, false, bkNone, bvNone, bvNone, 1, 0, 0, 0, TRect(1, 1, 99, 49)},
        {"bevel both cuts", bsNone, true, bkSoft, bvRaised, bvLowered, 2, 0, 0, 0, TRect(4, 4, 96, 46)},
        {"bevel one cut", bsNone, true, bkFlat, bvNone, bvRaised, 3, 0, 0, 0, TRect(3, 3, 97, 47)},
        {"border width", bsNone, true, bkNone, bvNone, bvNone, 1, 5, 0, 0, TRect(5, 5, 95, 45)},
        {"all with hooks", bsSingle, true, bkTile, bvRaised, bvNone, 1, 2, 20, 3, TRect(25, 8, 95, 45)},
    };
    for (const TCase &Case : Cases) {
        auto *C = Make(Bounds(0, 0, 100, 50), Face);
        C->SetCtl3D(Case.Ctl3D);
        C->LabelSpace = Case.LabelSpace;
        C->AfterBevel = Case.AfterBevel;
        C->SetBevelKind(Case.Kind);
        C->SetBevelInner(Case.Inner);
        C->SetBevelOuter(Case.Outer);
        C->SetBevelWidth(Case.BevelWidth);
        C->SetBorderWidth(Case.BorderWidth);
        C->SetBorderStyle(Case.Border);
        // Forces a new size calculation with all settings in place, including the two hook
        // amounts, whose assignment alone triggers none.
        C->RecreateWnd();
        EXPECT_EQ(C->NCClientRect(), Case.Client) << Case.Name;
        // A second way to the same result: the four steps each shrink the one rectangle by their
        // part of the frame and together must arrive at the client area.
        TRect R(0, 0, 100, 50);
        C->RectDecFrameA(R);
        C->RectDecFrameB(R);
        C->RectDecBorder(R);
        C->RectDecBevel(R);
        // The hooks are not part of those four steps, so the row that uses them cannot match and
        // is left out.
        if (!Case.LabelSpace) {
            EXPECT_EQ(R, Case.Client) << Case.Name << " (the frame parts of the window's styles)";
        }
        // Nothing of the band or the bevel runs into the client area.
        const QImage Img = Grab(C);
        EXPECT_EQ(PixelAt(Img, Case.Client.Left + 1, Case.Client.Top + 1), Face) << Case.Name;
        delete C;
    }
}

TEST_F(ZpWinControlBorders, FramePaintFillsTheClientAreaAroundAnEditRectangleOnlyWithABand)
{
    // The frame painted straight into a bitmap of the window's size that starts out green: what
    // stays green the frame paint left alone.
    constexpr TColor Untouched = TColor(0x00FF00), Band = TColor(0xE8D8C8);
    struct TCase
    {
        const char *Name;
        bool EditRect;
        int BorderWidth;
        TBevelKind Bevel;
        // Expected colours at three points: in the client area beside the edit rectangle, inside
        // that rectangle, and near the window's left edge.
        TColor Client, InEdit, Ring;
    };
    const TCase Cases[] = {
        {"edit rectangle with a border width", true, 3, bkNone, Band, Untouched, Band},
        {"edit rectangle with a bevel", true, 0, bkFlat, Band, Untouched, Band},
        {"edit rectangle, neither", true, 0, bkNone, Untouched, Untouched, Untouched},
        {"no edit rectangle, border width", false, 3, bkNone, Untouched, Untouched, Band},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto *C = new TProbe(Form.get());
        // Set before the control gets a parent and a handle, which is why this test does not use
        // Make.
        C->FHasFEditRect = Case.EditRect;
        C->EditRect = TRect(2, 2, 30, 12);
        C->SetParent(Form.get());
        C->SetBounds(10, 10, 100, 40);
        C->SetColor(Band);
        C->SetBorderWidth(Case.BorderWidth);
        C->SetBevelKind(Case.Bevel);
        C->SetBevelOuter(bvLowered);
        C->HandleNeeded();
        TBitmap B;
        B.SetPixelFormat(pf32bit);
        B.SetSize(100, 40);
        B.Canvas()->Brush()->SetColor(Untouched);
        B.Canvas()->FillRect(TRect(0, 0, 100, 40));
        // Paints into the bitmap instead of the window, so the green filled in above survives
        // wherever the frame paint does not draw.
        C->OriginalWMNCPaint(B.Canvas());
        // The edit rectangle spans 2 to 30 across and 2 to 12 down, counted from the client area's
        // corner. The offset (50, 20) is therefore beside it and (10, 5) inside it.
        const TRect Client = C->NCClientRect();
        // The client area beside the edit rectangle, inside it, and the band (with a bevel of one
        // line the client area's edge).
        EXPECT_EQ(PixelAt(B.Image(), Client.Left + 50, Client.Top + 20), Case.Client);
        EXPECT_EQ(PixelAt(B.Image(), Client.Left + 10, Client.Top + 5), Case.InEdit);
        EXPECT_EQ(PixelAt(B.Image(), 1, 20), Case.Ring);
        if (Case.Bevel != bkNone) {
            EXPECT_NE(PixelAt(B.Image(), 0, 20), Untouched) << "the bevel line";
        }
        // A clip region left on the canvas would cut off whatever its owner draws next.
        EXPECT_FALSE(B.Canvas()->HasClipRegion()) << "the clipping goes again";
        delete C;
    }
}

// A plain platform container that records the invalidate notices it gets.
class TPlainPanel : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    // One entry per notice, holding its WParam, so a test can check both the count and the
    // content. The overrides record first and then call the inherited method, which keeps the
    // normal behaviour.
    std::vector<WPARAM> Notices;
    int Invalidations = 0;
    void Invalidate() override
    {
        ++Invalidations;
        TCustomControl::Invalidate();
    }

protected:
    void CMInvalidate(TMessage &Message) override
    {
        Notices.push_back(Message.WParam);
        TCustomControl::CMInvalidate(Message);
    }
};

TEST_F(ZpWinControlBorders, InvalidatingTellsAPlainParentOnly)
{
    auto *Panel = new TPlainPanel(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(0, 0, 200, 200);
    // The chain is form, plain panel, Outer, Inner. A notice from Inner can reach the panel only
    // by way of Outer.
    auto *Outer = new TTestWinControl(Form.get());
    Outer->SetParent(Panel);
    Outer->SetBounds(10, 10, 150, 150);
    auto *Inner = new TTestWinControl(Form.get());
    Inner->SetParent(Outer);
    Inner->SetBounds(10, 10, 50, 50);
    Outer->HandleNeeded();
    Inner->HandleNeeded();

    // Drops the notices that building the controls may have caused, so that the count of one
    // belongs to the next call alone.
    Panel->Notices.clear();
    Inner->InvalidateWhole();
    // The package parent is told (not repainted) and tells the plain panel in turn.
    ASSERT_EQ(Panel->Notices.size(), 1u);
    EXPECT_EQ(Panel->Notices[0], WPARAM(1));

    Panel->Notices.clear();
    Outer->Invalidations = 0;
    Inner->Invalidate();
    EXPECT_EQ(Panel->Notices.size(), 1u);
    EXPECT_EQ(Outer->Invalidations, 0) << "the parent's Invalidate is not run";

    // A child that shows the parent's background is repainted with it.
    Inner->SetParentBackground(true);
    // Zeroed after the property is set, so only the InvalidateWhole of the parent can raise it.
    Inner->Invalidations = 0;
    Outer->InvalidateWhole();
    EXPECT_EQ(Inner->Invalidations, 0) << "a package child is walked, not invalidated by Invalidate";
    auto *PlainChild = new TPlainPanel(Form.get());
    PlainChild->SetParent(Outer);
    PlainChild->SetParentBackground(true);
    PlainChild->HandleNeeded();
    // Reset once the handle exists and the background flag is set. The same child is checked again
    // below with the flag off, so the flag alone makes the difference between 1 and 0.
    PlainChild->Invalidations = 0;
    Outer->InvalidateWhole();
    EXPECT_EQ(PlainChild->Invalidations, 1) << "a plain child with the parent's background";
    PlainChild->SetParentBackground(false);
    PlainChild->Invalidations = 0;
    Outer->InvalidateWhole();
    EXPECT_EQ(PlainChild->Invalidations, 0);
}

TEST_F(ZpWinControlBorders, InvalidateDuringTheFramePaintIsDropped)
{
    class TBusyProbe : public TTestWinControl
    {
    public:
        using TTestWinControl::TTestWinControl;
        // Both hooks raise this one counter, so an Invalidate that gets through during the frame
        // paint shows up as an extra count.
        int Before = 0;

    protected:
        void DoBeforeNCPaint() override
        {
            // Called from within the frame paint. If it were carried out, BeforeInvalidate would
            // add one as well, and a single Grab would end at 2 instead of 1.
            Invalidate();
            ++Before;
        }
        void BeforeInvalidate() override { ++Before; }
    };
    auto *C = new TBusyProbe(Form.get());
    C->SetParent(Form.get());
    C->SetBounds(0, 0, 50, 20);
    C->SetBorderStyle(bsSingle);
    // Clears what the set-up calls have counted, since SetBounds and SetBorderStyle may invalidate
    // too.
    C->Before = 0;
    Grab(C);
    EXPECT_EQ(C->Before, 1) << "the Invalidate inside the frame paint did not run BeforeInvalidate";
    C->Invalidate();
    // Outside the paint the same call goes through: BeforeInvalidate runs once and takes the
    // counter from 1 to 2, so the block does not outlast the frame paint.
    EXPECT_EQ(C->Before, 2);
}

} // namespace
