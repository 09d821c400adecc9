// The windowed control base: repaint after a lost focus, tab-order lists, hit tests through
// nested controls and frames, the package form of a control, the in-place editor operations,
// focus events and a hint that changes under a resting mouse.
#include "ZpWinControlTestSupport.h"

#include <gtest/gtest.h>

#include <QCursor>

using namespace BaseTest;

namespace {

// Each test starts with a shown 400 x 300 form in Form. Controls take that form, or an object it
// owns, as their owner, so the base TearDown frees them with the form and a test deletes none of
// them itself.
class ZpWinControl : public TFormTest
{
protected:
    void TearDown() override
    {
        // The hint belongs to the application and not to the form, so it is cancelled while the
        // form and its controls still exist.
        GuiApplication()->CancelHint();
        TFormTest::TearDown();
    }
    // The owner is the form whatever Parent is: Parent decides only the nesting and the
    // coordinates R is read in. The handle is asked for last, when parent and bounds are already
    // set. The caller gets a borrowed pointer.
    TTestWinControl *Make(TWinControl *Parent, TRect R)
    {
        auto *C = new TTestWinControl(Form.get());
        C->SetParent(Parent);
        C->SetBoundsRect(R);
        C->HandleNeeded();
        return C;
    }
};

TEST_F(ZpWinControl, RepaintAfterALostFocusAndThePrivateMessage)
{
    auto *C = Make(Form.get(), Bounds(10, 10, 100, 30));
    DropFocus();
    ASSERT_EQ(GetFocus(), HWND(0));
    // Making the control may have counted invalidations already, so the counter starts again here.
    C->Invalidations = 0;
    C->InvalidateIfLostFocus();
    EXPECT_EQ(C->Invalidations, 0) << "no window has the focus: nothing to repaint";
    C->Perform(WM_ZP_INVALIDATE_IF_LOST_FOCUS, 0, 0);
    EXPECT_EQ(C->Invalidations, 1) << "the message repaints also then";
    EXPECT_EQ(WM_ZP_INVALIDATE_IF_LOST_FOCUS, 0x2A94u);

    // Through the core: the control takes care of it itself.
    GetZpCore()->CallInvalidateIfLostFocusOnObject(C);
    // Still the 1 left by the message: without a focused window the route through the core adds no
    // repaint, just as the direct call added none.
    EXPECT_EQ(C->Invalidations, 1);

    // A control without a window always repaints.
    auto *Loose = new TTestWinControl(Form.get());
    // Loose got neither a parent nor a handle, so the focus check that held back C does not apply
    // to it.
    Loose->InvalidateIfLostFocus();
    EXPECT_EQ(Loose->Invalidations, 1);
}

TEST_F(ZpWinControl, TabOrderListWithoutRecursionKeepsOnlyTheDirectChildren)
{
    auto *Panel = Make(Form.get(), Bounds(0, 0, 300, 200));
    auto *A = Make(Panel, Bounds(10, 10, 100, 24));
    auto *Inner = Make(Panel, Bounds(10, 50, 200, 100));
    auto *Grandchild = Make(Inner, Bounds(5, 5, 80, 24));
    Grandchild->SetTabStop(true);
    auto *B = Make(Panel, Bounds(10, 160, 100, 24));
    // The children were added as A, Inner, B, at positions 0, 1, 2. Moving A to 2 gives Inner, B,
    // A, so the lists below cannot pass by merely following the order of creation.
    A->SetTabOrder(2);

    std::vector<TWinControl *> All, Direct;
    Panel->GetTabOrderListWithRecursionControl(All, true);
    Panel->GetTabOrderListWithRecursionControl(Direct, false);
    // With recursion a control's own children follow it directly: Grandchild stands between Inner
    // and B, not after the last direct child.
    EXPECT_EQ(All, (std::vector<TWinControl *>{Inner, Grandchild, B, A}));
    EXPECT_EQ(Direct, (std::vector<TWinControl *>{Inner, B, A}));
}

TEST_F(ZpWinControl, ControlAtScreenPosLooksThroughNestedControlsAndFrames)
{
    auto *Panel = Make(Form.get(), Bounds(0, 0, 300, 200));
    auto *Back = Make(Panel, Bounds(10, 10, 100, 50));
    // Front has the same rectangle as Back and is added later, so it lies on top. Disabled, it
    // shows whether the search stops at the topmost control or goes on to the one beneath.
    auto *Front = Make(Panel, Bounds(10, 10, 100, 50));
    Front->SetEnabled(false);
    auto *Label = new TTestLabel(Form.get());
    Label->SetParent(Panel);
    Label->SetBounds(150, 10, 60, 20);
    auto *Frame = new TTestZpFrame(Form.get());
    Frame->SetParent(Panel);
    Frame->SetBounds(150, 100, 120, 80);
    auto *InFrame = Make(Frame, Bounds(10, 10, 50, 30));
    // Points are written in the client coordinates of the control they aim at, so the checks need
    // no sums over nested offsets. The three flags of the search are, in order: allow disabled
    // controls, allow windowed controls, search all levels.
    auto Screen = [&](TControl *C, TPoint P) { return C->ClientToScreen(P); };

    EXPECT_EQ(Panel->ControlAtScreenPos(Screen(Back, {5, 5}), false, true, true), Back) << "disabled front skipped";
    EXPECT_EQ(Panel->ControlAtScreenPos(Screen(Back, {5, 5}), true, true, true), Front);
    EXPECT_EQ(Panel->ControlAtScreenPos(Screen(Label, {5, 5}), false, true, true), Label);
    EXPECT_EQ(Panel->ControlAtScreenPos(Screen(Back, {5, 5}), false, false, true), nullptr)
        << "windowless children only";
    EXPECT_EQ(Panel->ControlAtScreenPos(Screen(Label, {5, 5}), false, false, false), Label);
    EXPECT_EQ(Panel->ControlAtScreenPos(Screen(InFrame, {5, 5}), false, true, true), InFrame) << "through the frame";
    // Without all levels the search ends at the direct child of Panel, here the frame, although
    // InFrame lies under the point.
    EXPECT_EQ(Panel->ControlAtScreenPos(Screen(InFrame, {5, 5}), false, true, false), Frame);
    // Frame spans 150 to 270 across and 100 to 180 down, so (290, 190) misses every child. The
    // container searched does not report itself.
    EXPECT_EQ(Panel->ControlAtScreenPos(Screen(Panel, {290, 190}), false, true, true), nullptr);

    // The search goes into a nested package control.
    auto *Nested = Make(Back, Bounds(2, 2, 20, 20));
    Front->SetVisible(false);
    // Point (3, 3) of Nested is (5, 5) in Back and (15, 15) in Panel. Only the search of all
    // levels gets past Back to it.
    EXPECT_EQ(Panel->ControlAtScreenPos(Screen(Nested, {3, 3}), false, true, true), Nested);
    EXPECT_EQ(Panel->ControlAtScreenPos(Screen(Nested, {3, 3}), false, true, false), Back);
    // Nothing is found inside a hidden container.
    Back->SetVisible(false);
    // Front has been hidden since above, so with Back hidden too no visible child of Panel is left
    // at this point. Nested was not hidden itself, yet it is not found either.
    EXPECT_EQ(Panel->ControlAtScreenPos(Screen(Back, {3, 3}), false, true, true), nullptr);
}

TEST_F(ZpWinControl, PackageFormIsFoundThroughFramesAndNotOnAPlainForm)
{
    auto *Frame = new TTestZpFrame(Form.get());
    Frame->SetParent(Form.get());
    auto *Panel = Make(Frame, Bounds(0, 0, 100, 100));
    auto *C = Make(Panel, Bounds(5, 5, 50, 20));
    // The way up from C leads through Panel to the frame, which answers with the form it lies in.
    EXPECT_EQ(C->GetParentZpForm(), Form.get());
    EXPECT_EQ(GetParentZpFormOf(Panel), Form.get());
    EXPECT_EQ(GetParentZpFormOf(nullptr), nullptr);
    EXPECT_EQ(GetParentZpFormOf(Form.get()), nullptr) << "a form without parent";

    // A plain TForm lacks the package form interface, so the search from its child ends with null.
    // The pointer frees the form and OnPlain at the end of the test, before TearDown frees the
    // core.
    std::unique_ptr<TForm> Plain(NewForm<TForm>(nullptr));
    auto *OnPlain = new TTestWinControl(Plain.get());
    OnPlain->SetParent(Plain.get());
    EXPECT_EQ(OnPlain->GetParentZpForm(), nullptr);
}

TEST_F(ZpWinControl, EditorOperations)
{
    auto *C = Make(Form.get(), Bounds(0, 0, 10, 10));
    // Make has already recorded bounds calls; without them the indexes 0 to 3 below are the steps
    // of SetSize alone.
    C->BoundsCalls.clear();
    // Each step changes one value and passes on the other three as they are. The double stores
    // width and height in the last two fields of TRect, so (30, 40, 120, 22) means 120 wide and 22
    // high, not a right edge at 120.
    C->SetSize(TEdSize{30, 40, 120, 22});
    ASSERT_EQ(C->BoundsCalls.size(), 4u);
    // Left, top, width, height, in that order.
    EXPECT_EQ(C->BoundsCalls[0], TRect(30, 0, 10, 10));
    EXPECT_EQ(C->BoundsCalls[1], TRect(30, 40, 10, 10));
    EXPECT_EQ(C->BoundsCalls[2], TRect(30, 40, 120, 10));
    EXPECT_EQ(C->BoundsCalls[3], TRect(30, 40, 120, 22));

    C->EditorHide();
    EXPECT_FALSE(C->EditorShowed());
    C->EditorShow(true, false);
    EXPECT_TRUE(C->EditorShowed());
    EXPECT_TRUE(C->EditorFocused());
    EXPECT_TRUE(C->EditorIsEditorHWND(C->EditorGetHandle()));
    // A null handle must not count as the editor's, or having no focused window would look like a
    // focused editor.
    EXPECT_FALSE(C->EditorIsEditorHWND(HWND(0)));
    C->Invalidations = 0;
    C->EditorShow(false, false);
    EXPECT_EQ(C->Invalidations, 1) << "shown already: repainted";
}

TEST_F(ZpWinControl, FocusEventsAndTheSplitterKeyHook)
{
    auto *A = Make(Form.get(), Bounds(0, 0, 50, 20));
    auto *B = Make(Form.get(), Bounds(0, 30, 50, 20));
    std::vector<QString> Log;
    A->OnSetFocus = [&](TObject *) { Log.push_back(QStringLiteral("A+")); };
    A->OnKillFocus = [&](TObject *) { Log.push_back(QStringLiteral("A-")); };
    // Perform runs the handlers before it returns, so the log has a fixed order and the real focus
    // need not move.
    A->Perform(WM_SETFOCUS, 0, 0);
    A->Perform(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("A+"), QStringLiteral("A-")}));

    WORD Seen = 0;
    // Key comes by reference and the hook only reads it, so the ordinary OnKeyDown still gets the
    // same VK_LEFT afterwards.
    B->OnKeyDownForZpSplitter = [&](TObject *, WORD &Key, TShiftState) { Seen = Key; };
    WORD Platform = 0;
    B->OnKeyDown = [&](TObject *, WORD &Key, TShiftState) { Platform = Key; };
    B->Perform(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(Seen, VK_LEFT);
    EXPECT_EQ(Platform, VK_LEFT);
}

TEST_F(ZpWinControl, HintChangedUnderARestingMouseIsShownAtOnce)
{
    auto *C = Make(Form.get(), Bounds(20, 20, 150, 40));
    C->SetHint(QStringLiteral("První nápověda"));
    const TPoint P = C->ClientToScreen(TPoint(30, 10));
    QCursor::setPos(P.ToQPoint());
    // A window system may ignore a request to move the pointer. The test stops here then, as the
    // rest needs the mouse to rest over C.
    ASSERT_EQ(TPoint::FromQPoint(QCursor::pos()), P);
    GuiApplication()->ActivateHint(P);
    ASSERT_EQ(GuiApplication()->Hint(), QStringLiteral("První nápověda"));
    // ActivateHint is not called again, so the new text on screen can come only from this change.
    C->SetHint(QStringLiteral("Druhá nápověda"));
    EXPECT_EQ(GuiApplication()->Hint(), QStringLiteral("Druhá nápověda"));
    ASSERT_NE(GuiApplication()->HintWindow(), nullptr);
    EXPECT_EQ(GuiApplication()->HintWindow()->Caption(), QStringLiteral("Druhá nápověda"));
}

TEST_F(ZpWinControl, PaintIsHeldBackWhileStoppedAndTheCanvasIsFreedWhenItFails)
{
    // Makes Paint fail on demand and opens the protected canvas and PaintWindow to the test.
    class TFailing : public TTestWinControl
    {
    public:
        using TTestWinControl::TTestWinControl;
        bool Fail = false;
        TCanvas *PaintCanvas() { return Canvas(); }
        void PaintInto(HDC DC) { PaintWindow(DC); }

    protected:
        void Paint() override
        {
            if (Fail)
                throw Exception(QStringLiteral("Chyba kreslení"));
            TTestWinControl::Paint();
        }
    };
    auto *C = new TFailing(Form.get());
    C->SetParent(Form.get());
    C->SetBounds(10, 10, 120, 30);
    C->SetColor(clWhite);
    C->Label = QStringLiteral("Obsah");
    C->LabelColor = clBlack;
    C->HandleNeeded();
    // Counts pixels with a grey value below 100 of 255. Black text on the white fill gives some,
    // the bare fill gives none, so the count tells whether Paint ran.
    auto Dark = [](const QImage &Img) {
        int N = 0;
        for (int Y = 0; Y < Img.height(); ++Y)
            for (int X = 0; X < Img.width(); ++X)
                N += qGray(Img.pixel(X, Y)) < 100;
        return N;
    };
    // Without dark pixels in the normal state, the zero expected while painting is stopped would
    // prove nothing.
    ASSERT_GT(Dark(Grab(C)), 0);
    C->StopRepaint();
    EXPECT_EQ(Dark(Grab(C)), 0) << "Paint held back";
    C->StartRepaint();
    EXPECT_GT(Dark(Grab(C)), 0);

    C->Fail = true;
    TBitmap B;
    B.SetSize(120, 30);
    // Painting straight into the bitmap lets the exception reach the test. Afterwards the canvas
    // must hold neither the device context nor a lock, since the bitmap is gone at the end of the
    // test while the control lives on.
    EXPECT_THROW(C->PaintInto(B.Canvas()), Exception);
    EXPECT_FALSE(C->PaintCanvas()->HandleAllocated()) << "unbound";
    EXPECT_EQ(C->PaintCanvas()->LockCount(), 0) << "unlocked";
}

TEST_F(ZpWinControl, ConstructionSettings)
{
    // Make sets only parent, bounds and handle, so the values below are those the constructor
    // left.
    auto *C = Make(Form.get(), Bounds(0, 0, 50, 20));
    EXPECT_FALSE(C->DoubleBuffered());
    EXPECT_TRUE(C->ControlStyle().Contains(csOpaque));
    // With ParentShowHint off, the control's own ShowHint counts and not that of its parent.
    EXPECT_FALSE(C->ParentShowHint());
    EXPECT_TRUE(C->ShowHint());
    EXPECT_EQ(C->ColorOfFrame(), TColor(0x646464));
    EXPECT_EQ(C->BorderStyle(), bsNone);
    EXPECT_EQ(C->TranslateType(), trBasic);
    EXPECT_EQ(C->VisualStyle(), vsOldStyle);
    EXPECT_EQ(C->HTMLEnabledForHint(), hhemAuto);
    EXPECT_EQ(C->ImageListForHintType(), ilt16);
    EXPECT_NE(dynamic_cast<IZpStyledWinControl *>(C), nullptr);

    C->StopRepaint();
    EXPECT_TRUE(C->TemporaryStopRepaint());
    C->StartRepaint();
    EXPECT_FALSE(C->TemporaryStopRepaint());
}

} // namespace
