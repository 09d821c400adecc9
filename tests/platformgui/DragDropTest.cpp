// Dragging inside the application over real top-level windows: the threshold, the targets asked
// on every move, the cursor, the drag image with its hot spot, drops, refusals and Esc.
#include "GuiTestSupport.h"

#include "platform/DragDrop.h"
#include "platform/Forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <functional>

using namespace GuiTest;

namespace {

// A control that records what it is asked and accepts while Accepting.
class TTargetBox : public TCustomControl, public IDragTarget
{
public:
    explicit TTargetBox(TComponent *AOwner) : TCustomControl(AOwner) {}
    void DragOver(TObject *, int X, int Y, TDragState State, bool &Accept) override
    {
        // States collects the whole sequence, while Last keeps just the latest point, in the box's
        // client coordinates.
        States.push_back(State);
        Last = TPoint(X, Y);
        // The answer is given anew on each call, so a test can turn Accepting off between drags.
        Accept = Accepting;
    }
    void DragDrop(TObject *Source, int X, int Y) override
    {
        DroppedBy = Source;
        Last = TPoint(X, Y);
    }
    bool Accepting = true;
    std::vector<TDragState> States;
    TPoint Last;
    TObject *DroppedBy = nullptr;
};

class TRecordingDrag : public TDragControlObjectEx
{
public:
    // The flag lives in the test, not in the object, because it is read after the object is gone.
    TRecordingDrag(TControl *C, bool *Freed) : TDragControlObjectEx(C), FFreed(Freed) {}
    ~TRecordingDrag() override { *FFreed = true; }
    TDragImageList *GetDragImages() override
    {
        // The bitmap is white throughout and white is also the mask colour, so the image is fully
        // transparent. The test needs an image that counts as visible, not one that can be seen.
        Images.SetSize(20, 10);
        TBitmap B;
        WhiteBitmap(B, 20, 10);
        Images.AddMasked(&B, clWhite);
        Images.SetDragImage(0, 5, 5);
        return &Images;
    }
    // The target is recorded as well as the call, since a null target alone would not show that
    // the drag had ended.
    void EndDrag(TObject *Target, int, int) override { EndedOn = Target, Ended = true; }
    TDragImageList Images;
    bool Ended = false;
    TObject *EndedOn = nullptr;

private:
    bool *FFreed;
};

class DragDrop : public ::testing::Test
{
public:
    void SetUp() override
    {
        PinFonts();
        // The form is wide enough to hold the two boxes side by side without overlap, at 10 to 160
        // and 200 to 350.
        F.SetBounds(100, 100, 400, 200);
        Target = new TTargetBox(&F);
        Target->SetBounds(10, 10, 150, 100);
        Target->SetParent(&F);
        Refuser = new TCustomControl(&F);
        Refuser->SetBounds(200, 10, 150, 100);
        Refuser->SetParent(&F);
        F.Show();
        QApplication::processEvents();
    }
    // A failed assertion can leave a drag under way. It is cancelled while the form still exists,
    // so the next test starts without one.
    void TearDown() override { CancelDrag(); }

    // Mouse input as the window system delivers it, at a screen point.
    void Mouse(QEvent::Type Type, TPoint Screen)
    {
        const QPoint G = Screen.ToQPoint();
        // The event goes to the form whichever control lies under the point. The local position is
        // therefore the form's, and the drag has to find its target from the screen position.
        const QPoint L = F.mapFromGlobal(G);
        // Qt reports the buttons still held after the event, so a release carries none.
        const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent E(Type, L, L, G, Qt::LeftButton, Held, Qt::NoModifier);
        QApplication::sendEvent(&F, &E);
    }
    TPoint On(TControl *C, int X, int Y) { return C->ClientToScreen(TPoint(X, Y)); }

    TForm F{nullptr};
    TTargetBox *Target = nullptr;
    TCustomControl *Refuser = nullptr;
};

TEST_F(DragDrop, StartsPastTheThresholdAsksTheTargetAndDrops)
{
    ASSERT_EQ(FindDragTarget(On(Target, 40, 30), false), Target);
    ASSERT_EQ(FindDragTarget(On(Refuser, 10, 10), false), Refuser);
    bool Freed = false;
    auto *Obj = new TRecordingDrag(Target, &Freed);
    const TPoint Start = On(Target, 20, 20);
    BeginDrag(Obj, Start);
    EXPECT_TRUE(DragPending());
    // The global prefix is needed because the fixture has a method of the same name.
    const int T = ::Mouse->DragThreshold();
    // The address is saved for a comparison after the drop. By then the object has been freed, so
    // the pointer must not be dereferenced.
    TObject *Source = Obj;
    Mouse(QEvent::MouseMove, TPoint(Start.X + T, Start.Y)); // at the threshold: not yet
    EXPECT_FALSE(DragActive());
    EXPECT_TRUE(Target->States.empty());

    // This is 20 pixels across from the start and so past the threshold, and the same move that
    // starts the drag also enters the target.
    Mouse(QEvent::MouseMove, On(Target, 40, 30));
    ASSERT_TRUE(DragActive());
    EXPECT_TRUE(Obj->Images.ImageVisible());
    Mouse(QEvent::MouseMove, On(Target, 50, 30));
    ASSERT_EQ(Target->States, (std::vector<TDragState>{dsDragEnter, dsDragMove}));
    EXPECT_EQ(Target->Last, TPoint(50, 30));
    EXPECT_EQ(DragCursor(), crDrag);
    EXPECT_EQ(Obj->DragTarget(), Target);

    // Over a control that takes no drops: the target hears it leave, the cursor refuses.
    Mouse(QEvent::MouseMove, On(Refuser, 10, 10));
    EXPECT_EQ(Target->States.back(), dsDragLeave);
    EXPECT_EQ(DragCursor(), crNoDrop);

    // The target was left, so the drag has to enter it again before the release can drop there.
    Mouse(QEvent::MouseMove, On(Target, 60, 40));
    Mouse(QEvent::MouseButtonRelease, On(Target, 60, 40));
    EXPECT_FALSE(DragPending());
    EXPECT_EQ(Target->DroppedBy, Source);
    EXPECT_EQ(Target->Last, TPoint(60, 40));
    EXPECT_TRUE(Freed); // an Ex object goes with its drag
    EXPECT_EQ(DragCursor(), crDefault);
}

// How a drag ends without a drop, and what the object hears.
struct EndCase
{
    const char *What;
    bool Accepting;
    // The callback gets the fixture, so it can send mouse input, and the point where the drag
    // currently stands.
    std::function<void(DragDrop *, TPoint)> End;
};

TEST_F(DragDrop, EscARefusingTargetOrAnEarlyReleaseDropNothing)
{
    const EndCase Cases[] = {
        {"esc", true, [](DragDrop *, TPoint) {
             QKeyEvent K(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             // Esc goes to a window and not to a particular control. If no window is active, the
             // first top-level one serves.
             QApplication::sendEvent(QApplication::activeWindow() ? QApplication::activeWindow() : qApp->topLevelWidgets().first(), &K);
         }},
        {"refused", false, [](DragDrop *T, TPoint P) { T->Mouse(QEvent::MouseButtonRelease, P); }},
    };
    for (const EndCase &C : Cases) {
        Target->Accepting = C.Accepting;
        Target->DroppedBy = nullptr;
        // A plain drag object stays the caller's.
        struct TKept : TDragControlObject
        {
            using TDragControlObject::TDragControlObject;
            bool Ended = false;
            // The invalid start value is only compared, never followed. It makes the later check
            // for null prove that EndDrag really passed null.
            TObject *EndedOn = reinterpret_cast<TObject *>(1);
            void EndDrag(TObject *Target, int, int) override { Ended = true, EndedOn = Target; }
        } Kept(Target);
        const TPoint P = On(Target, 30, 30);
        // The object lives on the stack for one pass, so the drag must be over, and must not try
        // to free it, before the pass ends.
        BeginDrag(&Kept, On(Target, 5, 5));
        Mouse(QEvent::MouseMove, P);
        ASSERT_TRUE(DragActive()) << C.What;
        C.End(this, P);
        EXPECT_FALSE(DragPending()) << C.What;
        EXPECT_TRUE(Kept.Ended) << C.What;
        EXPECT_EQ(Kept.EndedOn, nullptr) << C.What;
        EXPECT_FALSE(Kept.Dropped()) << C.What;
        EXPECT_EQ(Target->DroppedBy, nullptr) << C.What;
        ASSERT_FALSE(Target->States.empty()) << C.What;
        // Both endings are reported to the target as a leave, even when it had refused the drag.
        EXPECT_EQ(Target->States.back(), dsDragLeave) << C.What;
    }

    // Released before the threshold: no drag ever started, no target asked.
    Target->States.clear();
    TDragControlObject Early(Target);
    BeginDrag(&Early, On(Target, 5, 5));
    // Two pixels each way stay below the threshold, so the release just clears the pending drag.
    Mouse(QEvent::MouseMove, On(Target, 7, 7));
    Mouse(QEvent::MouseButtonRelease, On(Target, 7, 7));
    EXPECT_FALSE(DragPending());
    EXPECT_TRUE(Target->States.empty());
}

TEST(DragImageList, MaskColourIsTransparentAndTheHotSpotIsKept)
{
    TBitmap B;
    // The bitmap is white with red in columns 10 to 19. The list keeps the first 20 columns, so
    // the left half becomes transparent and the right half stays opaque red.
    WhiteBitmap(B, 30, 10);
    B.Canvas()->Brush()->SetColor(TColor(0x0000FF)); // red, BGR
    B.Canvas()->FillRect(Rect(10, 0, 20, 10));
    TDragImageList L;
    L.SetSize(20, 10); // cut to the list's size
    // The result is the index of the new image, and the first one gets 0.
    EXPECT_EQ(L.AddMasked(&B, clWhite), 0);
    const QImage I = L.Image(0);
    ASSERT_EQ(I.size(), QSize(20, 10));
    EXPECT_EQ(qAlpha(I.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(I.pixel(15, 5)), 255);
    EXPECT_EQ(qRed(I.pixel(15, 5)), 255);
    // The list holds one image, so index 1 is refused, and the hot spot is then set through index
    // 0.
    EXPECT_FALSE(L.SetDragImage(1, 0, 0));
    EXPECT_TRUE(L.SetDragImage(0, 4, 3));
    EXPECT_EQ(L.DragHotSpot(), TPoint(4, 3));
    // Starting the drag shows the image. Hiding and showing switch it in between, and ending the
    // drag leaves it hidden.
    L.BeginDrag(TPoint(50, 50));
    EXPECT_TRUE(L.ImageVisible());
    L.HideDragImage();
    EXPECT_FALSE(L.ImageVisible());
    L.ShowDragImage();
    EXPECT_TRUE(L.ImageVisible());
    L.EndDrag();
    EXPECT_FALSE(L.ImageVisible());
}

} // namespace
