// The memo cell editor (its keys and its green frame) and the pop-up memo: the panel's grip and
// keys, the flat buttons' accelerator and hot colour, and the tool window's title band, dragging
// and placement.
#include "EditorHostDouble.h"
#include "EditorsTestSupport.h"

#include "package/editors/CoolMemoEd.h"
#include "package/editors/CoolToolWindow.h"
#include "package/editors/IE_MemoNC.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Forms.h"
#include "platform/VirtualKeys.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace {

// Feeds key, mouse and message events straight to the memo editor, the pop-up panel, its buttons
// and the tool window, then checks texts, bounds, reports and painted pixels. The controls hang on
// the fixture's Form or on a tool window that the test owns itself. Steps within a test build on
// each other: text, selection, size or a running click count carry over into the later checks, so
// moving a step changes what the following ones expect.
class MemoTest : public BaseTest::TFormTest
{
};

TEST_F(MemoTest, TheMemoEditorCommitsOnEnterAndBreaksLinesOnCtrlEnter)
{
    auto *Ed = new TCIEMemoNC(Form.get());
    TEditorHostDouble Host(Form.get());
    Host.Show(Ed, ftMemo, Variant(QStringLiteral("řádek")), 0xFFFFF, TEdSize{0, 0, 200, 60});
    EXPECT_EQ(Ed->Text(), QStringLiteral("řádek"));
    EXPECT_EQ(Ed->SelLength(), 5) << "shown with the whole text selected";
    // Putting the caret at the end drops the selection; with the whole word still selected, the
    // line break of Ctrl+Enter would replace it.
    Ed->SetSelStart(5);
    PressKey(Ed, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Ed->Text(), QStringLiteral("řádek"));
    PressKey(Ed, Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    TypeText(Ed, QStringLiteral("b"));
    EXPECT_EQ(Ed->Text(), QStringLiteral("řádek\r\nb"));
    PressKey(Ed, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    PressKey(Ed, Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
    PressKey(Ed, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    PressKey(Ed, Qt::Key_Up, Qt::ControlModifier);
    PressKey(Ed, Qt::Key_Down, Qt::ControlModifier);
    // Without Ctrl the arrow adds no report, unlike the Ctrl+Down before it.
    PressKey(Ed, Qt::Key_Down);
    PressKey(Ed, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    // A wParam of 0 tells the editor that the window is being deactivated, which ends the edit
    // like Enter and gives the last etEnter of the list.
    Ed->Perform(WM_ACTIVATE, 0, 0);
    // Eleven inputs give eight reports: Ctrl+Enter, the typed letter and the plain Down stay
    // silent. The order of the list is the order of the inputs.
    EXPECT_EQ(Host.Events,
        (std::vector<TEventType>{etEnter, etTab, etTabback, etEsc, etKeyUp, etKeyDown, etSave, etEnter}));
    EXPECT_EQ(Ed->Text(), QStringLiteral("řádek\r\nb")) << "Tab stays out of the text";
    EXPECT_EQ(Ed->EditorFieldValue().AsString(), QStringLiteral("řádek\r\nb"));
    EXPECT_TRUE(Ed->Focused()) << "Tab moved no focus";

    // Empty is Null; the frame is one green pixel.
    Ed->SetText(QString());
    EXPECT_TRUE(Ed->GetField().IsNull());
    // The editor is 200 × 60, so (0, 30) lies on the left edge, (199, 59) is the bottom-right
    // corner and (1, 30) the first pixel inside. One pixel of frame on either side leaves a client
    // width of 200 - 2 = 198.
    const QImage Img = BaseTest::Grab(Ed);
    EXPECT_EQ(BaseTest::PixelAt(Img, 0, 30), TColor(0x008000));
    EXPECT_EQ(BaseTest::PixelAt(Img, 199, 59), TColor(0x008000));
    EXPECT_EQ(BaseTest::PixelAt(Img, 1, 30), clWhite);
    EXPECT_EQ(Ed->ClientWidth(), 198);
    Host.HideAll();
    Ed->Free();
}

TEST_F(MemoTest, TheGripStopsAtTheSmallestSize)
{
    // Image 556 (the grip) as a flat purple square.
    QImage Icons(16 * 32, 16 * 20, QImage::Format_ARGB32_Premultiplied);
    Icons.fill(Qt::transparent);
    // The sheet has 32 icons of 16 pixels in a row, so image 556 stands in column 556 % 32 = 12
    // and row 556 / 32 = 17, at (192, 272). The temporary painter ends with this statement, before
    // the image is loaded into the list.
    QPainter(&Icons).fillRect(556 % 32 * 16, 556 / 32 * 16, 16, 16, QColor(0x80, 0x20, 0xA0));
    GetZpCore()->GetDPIInfoForDPI(96)->GetCoreZpImageList(ilt16, true)->LoadFromImage(Icons);
    auto *P = new TCoolMemoEd(Form.get(), false);
    P->SetParent(Form.get());
    P->SetBounds(0, 0, 300, 240);
    // The grip stands one pixel in from the bottom-right corner.
    const QImage Shot = BaseTest::Grab(P);
    // In a 300 × 240 panel the grip's last pixel is (298, 238); eight pixels back from it is well
    // inside the 16-pixel icon.
    EXPECT_EQ(BaseTest::PixelAt(Shot, 298 - 8, 238 - 8), TColor(RGB(0x80, 0x20, 0xA0)));
    EXPECT_NE(BaseTest::PixelAt(Shot, 299, 239), TColor(RGB(0x80, 0x20, 0xA0)));
    EXPECT_EQ(P->Memo()->BoundsRect(), TRect(1, 1, 299, 211));
    EXPECT_EQ(P->BtnCancel()->BoundsRect(), TRect(155, 214, 215, 236));
    // OK ends 20 pixels before the panel's right edge and 4 above its bottom; Cancel ends 5 pixels
    // before OK begins.
    EXPECT_EQ(P->BtnOK()->BoundsRect(), TRect(220, 214, 280, 236));
    // Outside the corner nothing starts; in it the drag sizes the panel, never below 200 × 150.
    SendMouse(P, QEvent::MouseButtonPress, QPoint(280, 220));
    SendMouse(P, QEvent::MouseMove, QPoint(250, 200));
    EXPECT_EQ(P->Width(), 300);
    SendMouse(P, QEvent::MouseButtonRelease, QPoint(250, 200));
    SendMouse(P, QEvent::MouseButtonPress, QPoint(295, 235));
    EXPECT_TRUE(P->Sizing());
    // The size follows the mouse position itself, not its distance from the press: the move to
    // (340, 260) gives 340 × 260, not 300 + 45 by 240 + 25.
    SendMouse(P, QEvent::MouseMove, QPoint(340, 260));
    EXPECT_EQ(P->BoundsRect(), TRect(0, 0, 340, 260));
    SendMouse(P, QEvent::MouseMove, QPoint(90, 60));
    EXPECT_EQ(P->BoundsRect(), TRect(0, 0, 200, 150));
    // The buttons keep their distance from the bottom-right corner: 200 - 80 = 120 and 150 - 26 =
    // 124.
    EXPECT_EQ(P->BtnOK()->BoundsRect(), TRect(120, 124, 180, 146));
    SendMouse(P, QEvent::MouseButtonRelease, QPoint(90, 60));
    EXPECT_FALSE(P->Sizing());

    // In a tool window, under its 16-pixel title, the height is the mouse's Y less 16; the
    // window's client area follows the panel.
    std::unique_ptr<TCoolToolWindow> W(NewForm<TCoolToolWindow>(nullptr));
    auto *Q = new TCoolMemoEd(W.get(), false);
    // Set before the bounds, because the checks below expect the window's client area to take its
    // size from that SetBounds: 200 wide and 16 + 200 = 216 high.
    Q->SetDoParentResize(true);
    Q->SetParent(W.get());
    Q->SetBounds(0, 16, 200, 200);
    EXPECT_EQ(W->ClientWidth(), 200);
    EXPECT_EQ(W->ClientHeight(), 216);
    W->Show();
    SendMouse(Q, QEvent::MouseButtonPress, QPoint(195, 195));
    SendMouse(Q, QEvent::MouseMove, QPoint(260, 300));
    EXPECT_EQ(Q->Height(), 284);
    EXPECT_EQ(Q->Width(), 260);
    EXPECT_EQ(W->ClientHeight(), 300);
    SendMouse(Q, QEvent::MouseButtonRelease, QPoint(260, 300));
}

TEST_F(MemoTest, KeysAndButtonsAnswerOkOrCancel)
{
    auto *P = new TCoolMemoEd(Form.get(), false);
    P->SetParent(Form.get());
    P->SetBounds(0, 0, 260, 200);
    std::vector<TObject *> Answers;
    P->OnButtonClick = [&](TObject *Sender) { Answers.push_back(Sender); };
    P->Memo()->SetFocus();
    TypeText(P->Memo(), QStringLiteral("ab"));
    PressKey(P->Memo(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    PressKey(P->Memo(), Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    EXPECT_EQ(P->Memo()->SelLength(), int(P->Memo()->Text().size())) << "Ctrl+A selects all";
    EXPECT_TRUE(Answers.empty()) << "Enter breaks the line";
    // Everything is still selected from Ctrl+A, so a character let through by Ctrl+S, Ctrl+Enter
    // or Esc would replace the text; the last check of the test would then fail.
    PressKey(P->Memo(), Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    PressKey(P->Memo(), Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    PressKey(P->Memo(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    // The middle of the button, which is 22 pixels high.
    const QPoint Ok(P->BtnOK()->Width() / 2, 11);
    SendMouse(P->BtnOK(), QEvent::MouseButtonPress, Ok);
    SendMouse(P->BtnOK(), QEvent::MouseButtonRelease, Ok);
    // In order: Ctrl+S, Ctrl+Enter, Esc, the mouse click. The handler gets the button as Sender
    // even when a key gave the answer.
    EXPECT_EQ(Answers, (std::vector<TObject *>{P->BtnOK(), P->BtnOK(), P->BtnCancel(), P->BtnOK()}));
    EXPECT_EQ(P->Memo()->Text(), QStringLiteral("ab\r\n"));
}

TEST_F(MemoTest, AltOClicksOkOnlyWhileItsParentsShowAndAreEnabled)
{
    auto *Box = new TWinControl(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, 300, 250);
    auto *P = new TCoolMemoEd(Form.get(), false);
    P->SetParent(Box);
    P->SetBounds(10, 10, 260, 200);
    int Ok = 0;
    // Counts OK alone; a click of Cancel reaches the handler too but adds 0.
    P->OnButtonClick = [&](TObject *Sender) { Ok += Sender == P->BtnOK(); };
    // Sent to the form, not to the button, so the accelerator has to find its way down through Box
    // and the panel.
    auto AltO = [&] { Form->Perform(CM_DIALOGCHAR, 'o', MakeKeyData(Qt::AltModifier)); };
    struct TCase
    {
        // Where the check of the parents stops. With Form as the top a disabled Box between it and
        // the panel blocks the click; with Box as the top, Box's own state no longer counts, but a
        // disabled panel below it still does.
        TWinControl *Top;
        TWinControl *Disabled;
        bool Clicks;
    } Cases[] = {
        {nullptr, nullptr, true},
        {Form.get(), Box, false},
        {Box, Box, true},
        {Box, P, false},
    };
    for (const TCase &C : Cases) {
        P->BtnOK()->SetTopMostParent(C.Top);
        if (C.Disabled)
            C.Disabled->SetEnabled(false);
        // Ok runs on through all the cases, so each one is judged by its own increase.
        const int Before = Ok;
        AltO();
        EXPECT_EQ(Ok - Before, C.Clicks ? 1 : 0);
        if (C.Disabled)
            C.Disabled->SetEnabled(true);
    }
    // A hidden panel keeps its buttons from the accelerator; Alt+Shift+O is not Alt alone.
    P->BtnOK()->SetTopMostParent(Form.get());
    P->SetVisible(false);
    AltO();
    // Still the 2 clicks of the table's first and third cases.
    EXPECT_EQ(Ok, 2);
    P->SetVisible(true);
    Form->Perform(CM_DIALOGCHAR, 'z', MakeKeyData(Qt::AltModifier));
    EXPECT_EQ(Ok, 2) << "Alt+Z is the other button's";
}

TEST_F(MemoTest, TheHotColourComesAndGoesWithTheMouse)
{
    auto *B = new TCSpeedButton(Form.get());
    B->SetParent(Form.get());
    B->SetFlat(true);
    B->SetCaption(QStringLiteral("&OK"));
    B->SetBounds(10, 10, 60, 22);
    B->Font()->SetColor(clBlack);
    B->Perform(CM_MOUSEENTER);
    EXPECT_EQ(B->Font()->Color(), clBlack) << "clNone leaves the colour";
    // Leaves first, so that the next enter starts from the normal state and takes up the new hot
    // colour.
    B->Perform(CM_MOUSELEAVE);
    B->SetHotFontColor(clRed);
    B->Perform(CM_MOUSEENTER);
    EXPECT_EQ(B->Font()->Color(), clRed);
    EXPECT_TRUE(B->MouseInControl());
    B->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(B->Font()->Color(), clBlack);
    // Not hot: a silver outline; hot: the raised frame.
    QImage Img = BaseTest::Grab(B);
    // (30, 0) is the middle of the top edge of the 60-pixel-wide button.
    EXPECT_EQ(BaseTest::PixelAt(Img, 30, 0), clSilver);
    B->Perform(CM_MOUSEENTER);
    Img = BaseTest::Grab(B);
    EXPECT_NE(BaseTest::PixelAt(Img, 30, 0), clSilver);
}

TEST_F(MemoTest, TheToolWindowShowsModallyInTheWorkAreaAndDragsByItsTitle)
{
    TMonitorOverride Monitors({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 560), 96}});
    std::unique_ptr<TCoolToolWindow> W(NewForm<TCoolToolWindow>(nullptr));
    // The panel is not told to resize its parent here, so the client area is set by hand: 16 for
    // the title and 200 for the panel.
    W->SetClientSize(200, 216);
    auto *Q = new TCoolMemoEd(W.get(), false);
    Q->SetParent(W.get());
    Q->SetBounds(0, 16, 200, 200);
    TRect Seen;
    // Stands in for the modal loop: it notes where the window was placed and sets a result, so
    // ShowModalAt returns without any user input.
    const TModalLoopHook Old = SetModalLoopHook([&](TCustomForm *F) {
        Seen = F->BoundsRect();
        F->SetModalResult(mrOk);
    });
    EXPECT_EQ(W->ShowModalAt(TPoint(700, 500)), mrOk);
    // The hook holds a reference to the local Seen, so it must not outlive this test.
    SetModalLoopHook(Old);
    // At (700, 500) the window would reach 900 × 716. It moves left to 800 - 200 = 600 and up to
    // 560 - 216 = 344; the limit is the work area's bottom, 560, not the screen's 600.
    EXPECT_EQ(Seen, TRect(600, 344, 800, 560)) << "moved into the work area, size kept";

    W->Show();
    W->SetBounds(100, 100, 200, 216);
    const QImage Img = BaseTest::Grab(W.get());
    // Column 100 is clear of the grip dots. Rows 0 and 15 are the first and last of the 16-pixel
    // title, grey at the top and nearly black at the bottom.
    EXPECT_EQ(BaseTest::PixelAt(Img, 100, 0), TColor(0xA0A0A0));
    EXPECT_LT(qGray(Img.pixel(100, 15)), 0x20);
    EXPECT_EQ(BaseTest::PixelAt(Img, 2, 2), TColor(0xDDDDDD)) << "the first grip dot";
    EXPECT_EQ(BaseTest::PixelAt(Img, 4, 4), TColor(0x333333));
    EXPECT_EQ(BaseTest::PixelAt(Img, 2, 6), TColor(0xDDDDDD)) << "the second, 4 pixels lower";
    // Dragged by the title band; a press below it moves nothing.
    SendMouse(W.get(), QEvent::MouseButtonPress, QPoint(50, 8));
    EXPECT_TRUE(W->Dragging());
    SendMouse(W.get(), QEvent::MouseMove, QPoint(70, 13));
    // The mouse went 20 right and 5 down from the press at (50, 8), and the window moves by as
    // much from (100, 100).
    EXPECT_EQ(W->Left(), 120);
    EXPECT_EQ(W->Top(), 105);
    // Positions are relative to the window, which has followed the mouse, so the release is again
    // at the point where it was gripped.
    SendMouse(W.get(), QEvent::MouseButtonRelease, QPoint(50, 8));
    EXPECT_FALSE(W->Dragging());
    W->Hide();
}

} // namespace
