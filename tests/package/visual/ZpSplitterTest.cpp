// The splitter bar: size and cursor, finding its control, the drag with its limits, snapping,
// cancelling and events, the grip, and a drag that ends however it ends.
#include "PanelTestSupport.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpSplitter.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <cmath>

using namespace PanelTest;

namespace {

// Packs a point as mouse messages carry it in lParam, x in the low word and y in the high word.
LPARAM Pt(int X, int Y)
{
    return MAKELPARAM(X, Y);
}

class ZpSplitterTest : public TFormTest
{
protected:
    // A panel on the edge of A with a splitter beside it and a client-aligned rest.
    void Build(TAlign A, int PanelSize = 100)
    {
        // Aligning is held until the three controls are in place, so they are stacked once, from
        // the bounds given here, and not after each SetAlign.
        Form->DisableAlign();
        const int W = Form->ClientWidth(), H = Form->ClientHeight();
        // For right and bottom the panel starts at the far edge, and the splitter is put on its
        // inner side. Controls with the same alignment are stacked by position, so this order
        // keeps the bar between the panel and the rest.
        Panel = Child<TTestWinControl>(Form.get(), A == alRight ? W - PanelSize : 0, A == alBottom ? H - PanelSize : 0,
            PanelSize, PanelSize, QStringLiteral("Panel"));
        Panel->SetAlign(A);
        Splitter = new TZpSplitter(Form.get());
        Splitter->SetParent(Form.get());
        switch (A) {
        case alTop: Splitter->SetBounds(0, PanelSize, W, 4); break;
        case alBottom: Splitter->SetBounds(0, H - PanelSize - 4, W, 4); break;
        case alLeft: Splitter->SetBounds(PanelSize, 0, 4, H); break;
        default: Splitter->SetBounds(W - PanelSize - 4, 0, 4, H); break;
        }
        Splitter->SetAlign(A);
        Rest = Child<TTestWinControl>(Form.get(), 0, 0, 10, 10, QStringLiteral("Rest"));
        Rest->SetAlign(alClient);
        Form->EnableAlign();
        Splitter->OnMoved = [this](TObject *) { ++Moved; };
    }
    // Presses at the bar's (1, 1), moves by Delta along the drag direction, and releases unless
    // told not to.
    void Drag(int Delta, bool Release = true)
    {
        // Bars aligned left or right are dragged along x, the others along y. The other coordinate
        // stays at 1.
        const bool Horz = Splitter->Align() == alLeft || Splitter->Align() == alRight;
        Splitter->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Pt(1, 1));
        const int X = Horz ? 1 + Delta : 1, Y = Horz ? 1 : 1 + Delta;
        // The point is relative to the bar, so the distance from the press at 1 is exactly Delta.
        Splitter->Perform(WM_MOUSEMOVE, MK_LBUTTON, Pt(X, Y));
        if (Release)
            Splitter->Perform(WM_LBUTTONUP, 0, Pt(X, Y));
    }
    // Measures the panel along the drag axis, so one expected number serves for the four edges.
    int PanelSize() const
    {
        return Splitter->Align() == alTop || Splitter->Align() == alBottom ? Panel->Height() : Panel->Width();
    }

    TTestWinControl *Panel = nullptr;
    TTestWinControl *Rest = nullptr;
    TZpSplitter *Splitter = nullptr;
    // Build() doesn't reset this count, so a test that builds several times has to clear it
    // between rounds.
    int Moved = 0;
};

} // namespace

TEST_F(ZpSplitterTest, DefaultsThicknessAndCursorFollowTheAlignment)
{
    auto *S = new TZpSplitter(Form.get());
    EXPECT_EQ(S->Align(), alLeft);
    EXPECT_EQ(S->Width(), 4);
    EXPECT_EQ(S->Height(), 4);
    EXPECT_EQ(S->Cursor(), crHSplit);
    EXPECT_EQ(S->MinSize(), 30);
    EXPECT_EQ(S->ResizeStyle(), rsPattern);
    EXPECT_TRUE(S->AutoSnap());
    EXPECT_FALSE(S->Beveled());
    EXPECT_TRUE(S->ParentColor());
    EXPECT_EQ(S->DrivenWindow(), nullptr);

    // The order matters: the cursor has to change over from the vertical to the horizontal one,
    // and alClient and alNone get the horizontal one too.
    const struct
    {
        TAlign A;
        TCursor Cursor;
    } Cases[] = {{alTop, crVSplit}, {alBottom, crVSplit}, {alLeft, crHSplit}, {alRight, crHSplit},
        {alClient, crHSplit}, {alNone, crHSplit}};
    for (const auto &C : Cases) {
        S->SetAlign(C.A);
        EXPECT_EQ(S->Cursor(), C.Cursor) << C.A;
    }
    // A cursor of its own is left alone.
    S->SetCursor(crHandPoint);
    S->SetAlign(alTop);
    EXPECT_EQ(S->Cursor(), crHandPoint);
}

TEST_F(ZpSplitterTest, BarIsFourScaledPixelsThickAfterADpiChange)
{
    auto Form144 = ShownForm(400, 300, 144);
    for (TAlign A : {alLeft, alTop}) {
        auto *S = new TZpSplitter(Form144.get());
        S->SetParent(Form144.get());
        S->SetAlign(A);
        S->ScaleBy(144, 96);
        // 4 * 144 / 96 = 6, measured across the bar: the width for alLeft, the height for alTop.
        EXPECT_EQ(A == alLeft ? S->Width() : S->Height(), 6) << A;
        // Whatever size it is given, it keeps that thickness.
        S->SetBounds(0, 0, 20, 20);
        EXPECT_EQ(A == alLeft ? S->Width() : S->Height(), 6) << A;
    }
}

TEST_F(ZpSplitterTest, DraggingResizesTheNeighbourOnEveryEdge)
{
    const struct
    {
        // Delta is the pointer's movement, not the growth. A panel on the right shrinks when the
        // bar moves right, 100 - 40 = 60, and one at the bottom grows when it moves up.
        TAlign A;
        int Delta, Expected;
    } Cases[] = {{alLeft, 40, 140}, {alRight, 40, 60}, {alTop, 40, 140}, {alBottom, -40, 140}};
    for (const auto &C : Cases) {
        Build(C.A);
        Drag(C.Delta);
        EXPECT_EQ(PanelSize(), C.Expected) << C.A;
        EXPECT_EQ(Splitter->DrivenWindow(), nullptr) << "found at the press, not stored";
        EXPECT_EQ(Splitter->SizingControl(), nullptr);
        // The three controls go after each round, so that the next Build() finds nothing else
        // aligned in the form.
        delete Splitter;
        delete Panel;
        delete Rest;
    }
}

TEST_F(ZpSplitterTest, SnapBelowMinSizeAndTheLimits)
{
    const struct
    {
        // Panels start at 100, so -80 asks for 20, below the MinSize of 30, and -70 asks for
        // exactly 30. With AutoSnap both end at 0, without it 20 is raised to 30. The largest size
        // is 400 - 30 - 4 = 366, leaving MinSize for the rest beside the bar's own 4 pixels.
        TAlign A;
        bool AutoSnap;
        int Delta, Expected;
        const char *What;
    } Cases[] = {
        {alLeft, true, -80, 0, "snaps shut"},
        {alLeft, false, -80, 30, "stops at MinSize"},
        {alLeft, true, -70, 0, "exactly MinSize snaps too"},
        {alTop, true, -80, 100, "height 0 is refused by the re-stacking"},
        {alTop, false, -80, 30, "stops at MinSize"},
        {alLeft, true, 1000, 400 - 30 - 4, "at most the free width less MinSize"},
    };
    for (const auto &C : Cases) {
        Build(C.A);
        Splitter->SetAutoSnap(C.AutoSnap);
        Drag(C.Delta);
        EXPECT_EQ(PanelSize(), C.Expected) << C.What;
        delete Splitter;
        delete Panel;
        delete Rest;
    }
}

TEST_F(ZpSplitterTest, HiddenTopAndBottomSiblingsReduceAVerticalDragsMaxSize)
{
    // A hidden sibling on the same axis: it counts for top and bottom, not for left and right.
    const struct
    {
        TAlign A, HiddenAlign;
        // The hidden control's 50 pixels come off the height, 300 - 30 - 4 - 50 = 216, while the
        // width keeps its full 366.
        int Expected;
    } Cases[] = {{alTop, alBottom, 300 - 30 - 4 - 50}, {alLeft, alRight, 400 - 30 - 4}};
    for (const auto &C : Cases) {
        Build(C.A);
        auto *Hidden = Child<TTestWinControl>(Form.get(), 0, 0, 50, 50);
        Hidden->SetVisible(false);
        Hidden->SetAlign(C.HiddenAlign);
        // The limit is worked out at the press, so it is read while the button is still down. The
        // release at the same point then ends the drag without a resize.
        Splitter->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Pt(1, 1));
        EXPECT_EQ(Splitter->MaxSize(), C.Expected) << C.A;
        Splitter->Perform(WM_LBUTTONUP, 0, Pt(1, 1));
        delete Hidden;
        delete Splitter;
        delete Panel;
        delete Rest;
    }
}

TEST_F(ZpSplitterTest, LineShowsDuringAPatternDragAndTheSizeComesAtTheMouseUp)
{
    Build(alLeft);
    Drag(30, false);
    QWidget *Line = Splitter->LineWidget();
    ASSERT_NE(Line, nullptr);
    EXPECT_TRUE(Line->isVisible());
    // The bar stands at 100, right after the panel, so a drag of 30 puts the line at 130.
    EXPECT_EQ(Line->geometry(), QRect(130, 0, 4, Form->ClientHeight())) << "the bar's place moved by the drag";
    EXPECT_EQ(PanelSize(), 100) << "not yet";
    // 31 is the press point 1 plus the 30 pixels already dragged, so the release adds no movement.
    Splitter->Perform(WM_LBUTTONUP, 0, Pt(31, 1));
    EXPECT_EQ(Splitter->LineWidget(), nullptr);
    EXPECT_EQ(PanelSize(), 130);
    EXPECT_EQ(Splitter->Left(), 130) << "the splitter follows its panel";
}

TEST_F(ZpSplitterTest, EscCancelsThroughTheFocusedControl)
{
    for (TResizeStyle Style : {rsPattern, rsLine, rsUpdate}) {
        Build(alLeft);
        auto *Focused = Child<TTestWinControl>(Rest, 10, 10, 50, 20);
        Focused->SetTabStop(true);
        // The control has to be active before the drag starts, because the splitter puts its key
        // hook on the control that is active then.
        Form->SetActiveControl(Focused);
        Splitter->SetResizeStyle(Style);
        Drag(30, false);
        ASSERT_TRUE(bool(Focused->OnKeyDownForZpSplitter)) << Style;
        // The key goes to the focused control, not to the splitter, and reaches the drag only
        // through the hook.
        Focused->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(Splitter->SizingControl(), nullptr);
        EXPECT_EQ(Splitter->LineWidget(), nullptr);
        EXPECT_FALSE(bool(Focused->OnKeyDownForZpSplitter)) << "the hook goes";
        // Cancelling reports one move in each style. With rsUpdate the resize to 130 had already
        // reported one, which makes 2, and Esc doesn't take that resize back.
        EXPECT_EQ(Moved, Style == rsUpdate ? 2 : 1) << "rsUpdate also reported the size it applied";
        // rsUpdate applied the size while dragging; the others had not yet.
        EXPECT_EQ(PanelSize(), Style == rsUpdate ? 130 : 100) << Style;
        Splitter->Perform(WM_LBUTTONUP, 0, Pt(31, 1));
        EXPECT_EQ(PanelSize(), Style == rsUpdate ? 130 : 100) << "the release after Esc does nothing";
        EXPECT_EQ(Moved, Style == rsUpdate ? 2 : 1);
        delete Splitter;
        delete Panel;
        delete Rest;
        // Cleared by hand because the next style expects its own count from 0.
        Moved = 0;
    }
}

TEST_F(ZpSplitterTest, MouseUpFiresOnMovedTwiceAfterASizeChangeOnceWithout)
{
    Build(alLeft);
    int Before = 0;
    Splitter->OnBeforeMove = [&](TObject *) { ++Before; };
    Drag(20);
    // A release that changes the size from 100 to 120 calls OnBeforeMove once and OnMoved twice.
    // Without a change OnBeforeMove is not called and a single OnMoved remains.
    EXPECT_EQ(Moved, 2);
    EXPECT_EQ(Before, 1);
    Moved = 0;
    Drag(0);
    EXPECT_EQ(Moved, 1) << "same size as last applied";
    EXPECT_EQ(Before, 1);
}

TEST_F(ZpSplitterTest, OnCanResizeRefusingKeepsTheLineWhereItWas)
{
    Build(alLeft);
    // A drag of 10 asks for 110 and is accepted, a pointer at 51 asks for 150 and is refused. The
    // line stays at the last accepted place, and the release applies that size, not the pointer's.
    Splitter->OnCanResize = [](TObject *, int &NewSize, bool &Accept) { Accept = NewSize <= 120; };
    Drag(10, false);
    Splitter->Perform(WM_MOUSEMOVE, MK_LBUTTON, Pt(51, 1));
    EXPECT_EQ(Splitter->LineWidget()->geometry().left(), 110);
    Splitter->Perform(WM_LBUTTONUP, 0, Pt(51, 1));
    EXPECT_EQ(PanelSize(), 110);
}

TEST_F(ZpSplitterTest, DrivenWindowIsNamedOrFoundBesideTheBar)
{
    Build(alLeft);
    auto *Other = Child<TTestWinControl>(Form.get(), 350, 0, 50, 50);
    Other->SetAlign(alRight);
    Splitter->SetDrivenWindow(Other);
    // The bar itself is aligned left, so moving right enlarges the named control, 50 + 20 = 70,
    // though that one sits at the right edge.
    Drag(20);
    EXPECT_EQ(Other->Width(), 70) << "the named control is resized";
    EXPECT_EQ(PanelSize(), 100);

    // The splitter must let go of the deleted control here, or the next lookup would follow a
    // dangling pointer.
    delete Other;
    EXPECT_EQ(Splitter->DrivenWindow(), Panel) << "the probed neighbour takes over";

    // Loading without a named control finds the neighbour too; a bar with nothing beside it drags
    // nothing.
    auto *Lone = new TZpSplitter(Form.get());
    Lone->SetParent(Rest);
    Lone->SetAlign(alLeft);
    // Rest has no other child beside this bar, so the press finds nothing to size and starts no
    // drag. The release that follows must cope with that.
    Lone->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Pt(1, 1));
    EXPECT_EQ(Lone->SizingControl(), nullptr);
    EXPECT_EQ(Lone->LineWidget(), nullptr);
    Lone->Perform(WM_LBUTTONUP, 0, Pt(1, 1));
}

TEST_F(ZpSplitterTest, GripIsSevenSquaresWithAWhiteCorner)
{
    for (TAlign A : {alLeft, alTop}) {
        Build(A);
        Splitter->SetColor(TColor(0xE0E0E0));
        const QImage Img = Grab(Splitter);
        const bool Vert = A == alLeft;
        const int Along = Vert ? Splitter->Height() : Splitter->Width();
        // Centres the grip along the bar. For a height of 300 this is 150 - 13.5 = 136.5, and
        // nearbyint in its default mode rounds a half to the even number, 136; plain rounding
        // would give 137 and miss the pixels.
        const int Start = int(std::nearbyint(Along / 2.0 - 13.5));
        for (int i = 0; i < 7; ++i) {
            // Each square is 2 by 2 pixels and starts 4 after the one before. Across the bar's 4
            // pixels it takes 1 and 2, leaving a free pixel on either side.
            const int X = Vert ? 1 : Start + 4 * i, Y = Vert ? Start + 4 * i : 1;
            EXPECT_EQ(PixelAt(Img, X, Y), clWhite) << i;
            EXPECT_EQ(PixelAt(Img, X + 1, Y), clGray) << i;
            EXPECT_EQ(PixelAt(Img, X, Y + 1), clGray) << i;
            EXPECT_EQ(PixelAt(Img, X + 1, Y + 1), clGray) << i;
            EXPECT_EQ(PixelAt(Img, Vert ? X : X + 2, Vert ? Y + 2 : Y), TColor(0xE0E0E0)) << "a gap: " << i;
        }
        // A pixel at the bar's far end and outer edge, well away from the squares, must keep the
        // bar's own colour.
        EXPECT_EQ(PixelAt(Img, Vert ? 3 : 0, Vert ? 0 : 3), TColor(0xE0E0E0));
        delete Splitter;
        delete Panel;
        delete Rest;
    }
}

TEST_F(ZpSplitterTest, DragEndsCleanlyWhenTheSplitterGoesHidesOrLosesTheMouse)
{
    // Hints are switched on first, so that their return after the drag can be told from never
    // having been on.
    SetApplicationShowHint(true);
    enum { Destroy, Hide, LoseMouse };
    for (int How : {Destroy, Hide, LoseMouse}) {
        Build(alLeft);
        auto *Focused = Child<TTestWinControl>(Rest, 10, 10, 50, 20);
        Form->SetActiveControl(Focused);
        Drag(20, false);
        EXPECT_FALSE(GetApplicationShowHint()) << "no hints while dragging";
        // A QPointer turns null when its widget is destroyed, so the later check proves that the
        // line was deleted and not merely hidden.
        QPointer<QWidget> Line = Splitter->LineWidget();
        ASSERT_FALSE(Line.isNull());
        if (How == Destroy) {
            delete Splitter;
            // Cleared so that the shared clean-up at the end of the round deletes a null pointer,
            // which does nothing, and not the same splitter twice.
            Splitter = nullptr;
        } else {
            if (How == Hide)
                Splitter->SetVisible(false);
            else
                Splitter->Perform(WM_CANCELMODE, 0, 0);
            EXPECT_EQ(Splitter->SizingControl(), nullptr) << How;
            // Hiding the bar and WM_CANCELMODE both end the drag as a cancel, which reports one
            // move without applying a size.
            EXPECT_EQ(Moved, 1) << How;
        }
        EXPECT_TRUE(Line.isNull()) << "the line goes: " << How;
        EXPECT_TRUE(GetApplicationShowHint()) << "hints come back: " << How;
        EXPECT_FALSE(bool(Focused->OnKeyDownForZpSplitter));
        // The default style applies the size only at the mouse up, which never came, so the panel
        // keeps its 100 pixels in each case.
        EXPECT_EQ(Panel->Width(), 100);
        delete Splitter;
        delete Panel;
        delete Rest;
        Moved = 0;
    }
}
