// The timetable after a user's work, written to <build>/interaction.png for the eye, at 96 and
// 144 DPI: while a selection is dragged over two groups in edit mode, and after two lessons are
// picked with Alt+click and moved one box to the right (their corner marks, the running frame
// round the focused lesson, and the hint over one of them).
#include "RozvrhSampleWeek.h"
#include "RozvrhTestSupport.h"

#include "package/timetable/ZPPBaseViewer.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/VirtualKeys.h"

#include <QPainter>

#include <memory>

using namespace RozvrhTest;

namespace InteractionGalleryHelpers {

struct TInteractionView
{
    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TTestRozvrhView *View = nullptr;
    int DPI = 96;

    explicit TInteractionView(int ADPI) : DPI(ADPI)
    {
        Form.reset(NewForm<BaseTest::TTestZpForm>(DPI));
        Form->SetColor(TColor(0xF3F3F3));
        TTestRozvrhView *V = View = new TTestRozvrhView(Form.get());
        V->SetLabelVisible(false);
        V->SetBevelKind(bkNone);
        V->ScrollBarOptions()->SetScrollBars(TScrollStyle::ssNone);
        V->SetParent(Form.get());
        V->HandleNeeded();
        V->ScaleForPPI(DPI);
        RozvrhSample::UseSampleTexts(V);
        V->BeginUpdate();
        V->SetLineHeight(MulDiv(44, DPI, 96));
        V->SetBoxWidth(MulDiv(60, DPI, 96));
        V->Days()->SetHeaderSize(MulDiv(24, DPI, 96));
        V->SuperGroups()->SetGroupHeaderVisible(true);
        V->SuperGroups()->SetGroupHeaderHeaderSize(MulDiv(28, DPI, 96));
        V->SetTimeBoxNumberPartSize(MulDiv(16, DPI, 96));
        V->SetTimeBoxTimePartSize(MulDiv(32, DPI, 96));
        V->EndUpdate();
        RozvrhSample::BuildSampleWeek(V);
        V->ForEachItem(
            [](TRozvrhView *, TRozvrhFocusCoordinates, TRozvrhDataItem *Item, void *) {
                Item->AddHintLine(QStringLiteral("Předmět"), Item->LineCT());
                Item->AddHintLine(QStringLiteral("Vyučující"), Item->LineCB());
                Item->AddHintLine(QStringLiteral("Místnost"), Item->LineRB());
                Item->AddHintLine(QStringLiteral("Poznámka"),
                    QStringLiteral("Blok se přesouvá šipkami") + QChar(1) + QStringLiteral("Enter potvrdí, Esc zruší"));
            },
            nullptr);
        V->SetOptions(V->Options() | TRozvrhOptions{rhoEditMode, rhoDblClickSelectItem});
        const int W = V->GetRozvrhWidth() + 2, H = V->GetRozvrhHeight() + 2;
        Form->SetBounds(0, 0, W + 20, H + 20);
        V->SetBounds(0, 0, W, H);
        Form->Show();
        V->SetFocus();
        QApplication::processEvents();
    }
    TPoint Cell(int Day, int Group, int Box)
    {
        const TRect R = View->GetDefinedRect(
            rdmToCell, rdmToCell, rdtData, rdtData, FocCoord(0, Box, 0, Day, 0, Group, 0, -2), true);
        return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    }
    void Mouse(UINT Msg, TPoint P, WPARAM Keys, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        ::Mouse->SetCursorPos(View->ClientToScreen(P));
        const TKeyboardStateScope Scope(Mods);
        View->Perform(Msg, Keys, MAKELPARAM(P.X, P.Y));
    }
    QImage Shot()
    {
        View->Invalidate();
        QApplication::processEvents();
        return BaseTest::Grab(View);
    }
};

// The hint the view offers at P, in the hint window the application shows for it (through the
// view's hint request), over the shot beside the lesson it is about.
void DrawHint(TInteractionView &G, QImage &Shot, TPoint P)
{
    TRozvrhView *V = G.View;
    THintInfo Info;
    Info.HintControl = V;
    Info.CursorPos = P;
    ASSERT_EQ(V->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)), 0);
    ASSERT_TRUE(Info.HintWindowClass);
    std::unique_ptr<THintWindow> W(Info.HintWindowClass(nullptr));
    const TRect R = W->CalcHintRect(GetScreenWidth(), Info.HintStr, Info.HintData);
    W->ActivateHintData(TRect(40, 40, 40 + R.Width(), 40 + R.Height()), Info.HintStr, Info.HintData);
    QApplication::processEvents();
    const QImage Hint = W->grab().toImage();
    W->ReleaseHandle();
    const TRect Hold = Info.CursorRect;
    QPainter Painter(&Shot);
    Painter.drawImage(Hold.Right + MulDiv(6, G.DPI, 96), Hold.Top - Hint.height() / 3, Hint);
}

QImage Section(int DPI)
{
    TInteractionView G(DPI);
    TTestRozvrhView *V = G.View;
    // A drag over two groups and three boxes of Wednesday.
    G.Mouse(WM_LBUTTONDOWN, G.Cell(2, 3, 8), MK_LBUTTON);
    G.Mouse(WM_MOUSEMOVE, G.Cell(2, 4, 9), MK_LBUTTON);
    G.Mouse(WM_MOUSEMOVE, G.Cell(2, 4, 10), MK_LBUTTON);
    EXPECT_EQ(V->SelRectList()->Count(), 1);
    const QImage Dragging = RozvrhSample::Caption(G.Shot(), QStringLiteral("Dragging a selection in edit mode"), DPI);
    G.Mouse(WM_LBUTTONUP, G.Cell(2, 4, 10), 0);
    // Two lessons picked and moved a box to the right.
    G.Mouse(WM_LBUTTONDOWN, G.Cell(1, 1, 0), MK_LBUTTON, Qt::AltModifier);
    G.Mouse(WM_LBUTTONUP, G.Cell(1, 1, 0), 0, Qt::AltModifier);
    G.Mouse(WM_LBUTTONDOWN, G.Cell(1, 3, 2), MK_LBUTTON, Qt::AltModifier);
    G.Mouse(WM_LBUTTONUP, G.Cell(1, 3, 2), 0, Qt::AltModifier);
    EXPECT_EQ(V->SelectedItemIDCount(), 2);
    WORD Key = VK_RIGHT;
    V->KeyDown(Key, TShiftState{});
    EXPECT_EQ(Key, 0);
    EXPECT_EQ(V->FocusedTimeBoxIdx(), 3);
    QImage Moved = G.Shot();
    DrawHint(G, Moved, G.Cell(1, 3, 4));
    const QImage After = RozvrhSample::Caption(Moved, QStringLiteral("Two lessons picked with Alt+click, moved right"), DPI);
    return BaseTest::SideBySide({Dragging, After});
}

TEST(InteractionGallery, DragSelectPickAndMoveAt96And144DPI)
{
    BaseTest::FreshCore();
    {
        const QImage A = Section(96), B = Section(144);
        ASSERT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("interaction.png")));
    }
    DispatchPostedMessages();
    FreeZpCore();
}

} // namespace InteractionGalleryHelpers
