// The timetable under keys and mouse: the rectangle lookup and the hit test it serves, the item
// hint's layout, Ctrl+digit, Escape, Scroll Lock, clicks on separators, right clicks, dragging a
// selection with auto-scroll, the Alt-click block toggle and the debugger line of a bad header.
#include "RozvrhTestSupport.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/timetable/ZPPBaseViewer.h"
#include "platform/DebugOutput.h"
#include "platform/VirtualKeys.h"

#include <QKeyEvent>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace RozvrhTest;

namespace {

// The sample laid out without equal groups; Groups groups in one super group.
struct TInputView : TManualTime, TSampleHost
{
    // TManualTime is the first base, so it is built before the host's view and outlives it. The
    // view takes the focus and pending events are handled here, before a test sends its first key
    // or click.
    explicit TInputView(int Width = 600, int Height = 400, int Groups = 5, int DPI = 96)
        : TSampleHost(Groups, 1, Width, Height, DPI)
    {
        V->SetFocus();
        QApplication::processEvents();
    }

    // The middle of a cell (client coordinates).
    TPoint Cell(int Day, int Group, int Box, int Line = 0, int Week = 0)
    {
        // The last argument asks for the rectangle where it stands after scrolling, so a point
        // must be taken again once the view has scrolled. A cell that does not exist gives -1 on
        // all four sides and so the point (-1, -1), without a failure here.
        const TRect R =
            V->GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, FocCoord(0, Box, Week, Day, 0, Group, Line, -2), true);
        return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    }
    // The screen cursor is moved as well as the coordinates packed into the message, so code that
    // asks for the cursor and code that reads LPARAM see the same point.
    void Mouse(UINT Msg, TPoint P, WPARAM Keys, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        ::Mouse->SetCursorPos(V->ClientToScreen(P));
        // The modifiers are held until the message has been handled, as Scope lives to the end of
        // the method. Mouse messages have MK_ bits for Shift and Ctrl but none for Alt, so an
        // Alt-click depends on this state alone.
        const TKeyboardStateScope Scope(Mods);
        V->Perform(Msg, Keys | ((Mods & Qt::ShiftModifier) ? MK_SHIFT : 0) | ((Mods & Qt::ControlModifier) ? MK_CONTROL : 0),
            MAKELPARAM(P.X, P.Y));
    }
    void Click(TPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        // WPARAM tells which buttons are down after the event: the press carries MK_LBUTTON, the
        // release carries 0.
        Mouse(WM_LBUTTONDOWN, P, MK_LBUTTON, Mods);
        Mouse(WM_LBUTTONUP, P, 0, Mods);
    }
    // A key as the window system delivers it to the focused view.
    void Key(int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        // sendEvent delivers at once, so the press and the release have both been handled when
        // this method returns and a test can check the result on its next line.
        QKeyEvent Down(QEvent::KeyPress, QtKey, Mods);
        QApplication::sendEvent(V, &Down);
        QKeyEvent Up(QEvent::KeyRelease, QtKey, Mods);
        QApplication::sendEvent(V, &Up);
    }
};

// ---------------------------------------------------------------------------------------------
// Rectangles and hit testing

TEST(RozvrhInput, TheRectangleOfACellIsItsBoxButtonAcrossItsLineAndNothingGivesMinusOnes)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    const auto All = Reports(V, aifRectDetection, Everything);
    TRect Box, Line;
    // The expected rectangle is put together from two reports: the box button gives the horizontal
    // extent, the line gives the vertical one. The asserts below stop the test if either was not
    // reported, as empty rectangles would make the comparison meaningless.
    for (const TReport &R : All) {
        if (R.Slot == "BoxTime" && R.C.DayIdx == 2 && R.C.GroupIdx == 3 && R.C.TimeBoxIdx == 4)
            Box = R.R;
        if (R.Slot == "Line" && R.C.DayIdx == 2 && R.C.GroupIdx == 3 && R.C.LineIdx == 0)
            Line = R.R;
    }
    ASSERT_FALSE(Box.IsEmpty());
    ASSERT_FALSE(Line.IsEmpty());
    const TRozvrhFocusCoordinates C = FocCoord(0, 4, 0, 2, 0, 3, 0, -2);
    EXPECT_EQ(V->GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, C, true),
        TRect(Box.Left, Line.Top, Box.Right, Line.Bottom));
    // The two flags belong to the latest GetDefinedRect call, so they have to be read before the
    // next lookup.
    EXPECT_TRUE(V->RectDetDetectedRectXAssigned() && V->RectDetDetectedRectYAssigned());
    // Scroll-independent: moved back by the offsets.
    V->SetXYOffset(TPoint(-60, -30));
    // With true the offset is added, with false the layout position is returned. At an offset of
    // (-60, -30) a left edge laid out at 200 is found at 140 with true and still at 200 with
    // false.
    const TRect Scrolled = V->GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, C, true);
    EXPECT_EQ(Scrolled, TRect(Box.Left - 60, Line.Top - 30, Box.Right - 60, Line.Bottom - 30));
    EXPECT_EQ(V->GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, C, false),
        TRect(Box.Left, Line.Top, Box.Right, Line.Bottom));
    // Nothing of the kind (a week that is not there: not even a header gives an axis).
    EXPECT_EQ(V->GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, FocCoord(0, 4, 9, 2, 0, 3, 0, -2), true),
        TRect(-1, -1, -1, -1));
    // These flags tell a missing axis apart from a real coordinate: both are false here, together
    // with the -1 on every side.
    EXPECT_FALSE(V->RectDetDetectedRectXAssigned());
    EXPECT_FALSE(V->RectDetDetectedRectYAssigned());
}

TEST(RozvrhInput, DataTypeTakesXOnlyFromHorizontalButtonsAnyTypeFromEither)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    // Days stand vertically: their buttons give Y, and X only to rdtAny.
    const TRozvrhFocusCoordinates Day = FocCoord(-1, -1, 0, 1, -1, -1, -1, -1);
    // The axes are resolved apart from each other. The day button fills Top and Bottom, while Left
    // and Right stay at -1 because no horizontal button matched; rdtAny below adds the X and must
    // leave the same Y.
    const TRect Data = V->GetDefinedRect(rdmDay, rdmDay, rdtData, rdtData, Day, true);
    EXPECT_FALSE(V->RectDetDetectedRectXAssigned());
    EXPECT_TRUE(V->RectDetDetectedRectYAssigned());
    EXPECT_EQ(Data.Left, -1);
    EXPECT_EQ(Data.Right, -1);
    const TRect Any = V->GetDefinedRect(rdmDay, rdmDay, rdtAny, rdtAny, Day, true);
    EXPECT_TRUE(V->RectDetDetectedRectXAssigned());
    EXPECT_GE(Any.Left, 0);
    EXPECT_EQ(Any.Top, Data.Top);
    EXPECT_EQ(Any.Bottom, Data.Bottom);
}

TEST(RozvrhInput, APointOverABlockFindsTheBlockItsCellAndItsRectangle)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    // The block goes to group 2 of day 1 with ID 5. From 9:00 to 10:30 it covers boxes 2 and 3, so
    // a point in box 3 hits it and one in box 10 of the same line does not.
    TRozvrhDataItem *Item = Block(V, 2, At(9), At(10, 30), 5, 1);
    V->EndUpdate();
    V->DetectPointPosition(H.Cell(1, 2, 3));
    EXPECT_TRUE(V->DetectedPointPosition().Contains(ppItem));
    EXPECT_TRUE(V->DetectedPointPosition().Contains(ppLine));
    EXPECT_EQ(V->DetectedItem(), Item);
    EXPECT_EQ(V->DetectedPointCoordinates().Foc.DayIdx, 1);
    EXPECT_EQ(V->DetectedPointCoordinates().Foc.GroupIdx, 2);
    EXPECT_EQ(V->DetectedPointCoordinates().TimeBoxIdx_in_TimeBoxIdx[0], 3);
    const TRect Found = V->DetectedItemRect();
    // The lookup names item 0 and no box (-1), since a block can span several boxes. The hit test
    // has to find that whole rectangle, not just the part in the box under the point.
    EXPECT_EQ(Found, V->GetDefinedRect(rdmItem, rdmItem, rdtData, rdtData, FocCoord(0, -1, 0, 1, 0, 2, 0, 0), true));
    // Empty data: no item.
    V->DetectPointPosition(H.Cell(1, 2, 10));
    EXPECT_FALSE(V->DetectedPointPosition().Contains(ppItem));
    EXPECT_TRUE(V->DetectedPointPosition().Contains(ppDataArea));
}

// ---------------------------------------------------------------------------------------------
// The hint

struct THintCanvas
{
    // The bitmap only lends a canvas to measure on. The font is pinned to a name and a size
    // because the row heights and the wrapping checked below depend on it.
    TBitmap B{400, 400};
    THintCanvas()
    {
        B.Canvas()->Font()->SetName(QStringLiteral("DejaVu Sans"));
        B.Canvas()->Font()->SetSize(9);
    }
};

TEST(RozvrhInput, TheHintShowsPairsSplitsAtCharOneAndAlwaysEndsItsWrap)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    THintCanvas C;
    TTextMetric TM;
    C.B.Canvas()->GetTextMetrics(TM);
    const int Advance = TM.tmAscent + TM.tmDescent + TM.tmExternalLeading;
    // Passing true makes ProcForPaintHint measure; the size comes back through SX and SY, and the
    // pair holds width first, height second. The lists are created anew for each call, so one case
    // cannot leave lines to the next.
    auto Measure = [&](QStringList Hdr, QStringList Inf) {
        TRozvrhItemSubData D;
        D.Hdr = std::make_unique<TStringList>();
        D.Inf = std::make_unique<TStringList>();
        D.Hdr->Assign(Hdr);
        D.Inf->Assign(Inf);
        int SX = 0, SY = 0;
        V->ProcForPaintHint(true, C.B.Canvas(), D, SX, SY);
        return std::pair<int, int>(SX, SY);
    };
    const QString One = QString(QChar(1));
    // The height of a row with one line is the base for the cases below. Each further line adds
    // Advance and not another Row, so a text of three lines is expected to be Row + 2 * Advance
    // high.
    const int Row = Measure({QStringLiteral("Předmět")}, {QStringLiteral("Fyzika")}).second;
    // Three headers and two lines: two rows.
    EXPECT_EQ(Measure({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                  {QStringLiteral("x"), QStringLiteral("y")})
                  .second,
        Measure({QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("x"), QStringLiteral("y")}).second);
    // Char one ends a line, and an empty piece after the last one is not counted. Two of them
    // between letters give 3 lines, one after "a" still gives 1, and two alone give 2 empty lines.
    const struct
    {
        QString Text;
        int Lines;
    } Cases[] = {{QStringLiteral("Fyzika"), 1}, {QStringLiteral("a") + One + QStringLiteral("b") + One + QStringLiteral("c"), 3},
        {QStringLiteral("a") + One, 1}, {One + One, 2}};
    for (const auto &K : Cases)
        EXPECT_EQ(Measure({QStringLiteral("Předmět")}, {K.Text}).second, Row + (K.Lines - 1) * Advance) << K.Lines;
    // A long text wraps within half the screen; a word wider than that, and a header column
    // wider than half the screen, still end.
    const int Half = GetScreenWidth() / 2;
    const QString Long = QStringLiteral("velmi dlouhý text poznámky, který se nevejde; ").repeated(12);
    const auto Wrapped = Measure({QStringLiteral("Poznámka")}, {Long});
    EXPECT_LE(Wrapped.first, Half);
    EXPECT_GT(Wrapped.second, 3 * Row);
    // There is no place to break inside the 400 letters, so the hint may grow past Half here. What
    // matters is that the wrapping loop moves on past a word that can never fit.
    const auto Word = Measure({QStringLiteral("X")}, {QString(400, QChar(u'W')) + QStringLiteral(" a b")});
    EXPECT_GT(Word.first, Half);
    const auto Wide = Measure({QString(300, QChar(u'H'))}, {QStringLiteral("a b c")});
    EXPECT_GT(Wide.second, 0);
}

TEST(RozvrhInput, AHintOnlyOverABlockStayingWhileTheCursorIsInsideIt)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    TRozvrhDataItem *Item = Block(V, 1, At(9), At(10, 30), 5, 0);
    Item->AddHintLine(QStringLiteral("Předmět"), QStringLiteral("Fyzika"));
    Item->AddHintLine(QStringLiteral("Vyučující"), QStringLiteral("Svobodová"));
    V->EndUpdate();
    TRect Show, Hold;
    void *Data = nullptr;
    EXPECT_FALSE(V->CanShowHint(H.Cell(0, 1, 10), Show, Hold, Data));
    ASSERT_TRUE(V->CanShowHint(H.Cell(0, 1, 3), Show, Hold, Data));
    EXPECT_GT(Show.Width(), 0);
    EXPECT_GT(Show.Height(), 0);
    // Hold is the area in which the hint stays up. It has to be the block's whole rectangle: were
    // it just the cell under the cursor, moving from box 3 to box 2 of the same block would end
    // the hint.
    EXPECT_EQ(Hold, V->GetDefinedRect(rdmItem, rdmItem, rdtData, rdtData, FocCoord(0, -1, 0, 0, 0, 1, 0, 0), true));
    ASSERT_NE(Data, nullptr);
    EXPECT_EQ(static_cast<TRozvrhItemSubData *>(Data)->Inf->Strings(1), QStringLiteral("Svobodová"));
}

// The hint window as the application shows it: its size is measured in the screen's hint font
// at the view's DPI, and its text is painted in that very font, so the text fills its window and
// is half as large again at 144 DPI as at 96, whether the desktop's hint font is the core font
// (kept, scaled to the DPI) or another one (made the core font of that DPI).
TEST(RozvrhInput, TheHintWindowPaintsInTheFontItWasMeasuredIn)
{
    for (const char16_t *Desktop : {u"DejaVu Sans", u"DejaVu Serif"}) {
        int TextHeight96 = 0;
        // 96 has to come before 144: the first pass stores the height that the second one divides
        // by.
        for (int DPI : {96, 144}) {
            TInputView H(600, 400, 5, DPI);
            TTestRozvrhView *V = H.V;
            V->ScaleForPPI(DPI);
            TFont Saved;
            Saved.Assign(GetScreenHintFont());
            GetScreenHintFont()->SetName(QString::fromUtf16(Desktop));
            // The screen's hint font is shared by the whole process, so it must be put back even
            // when an ASSERT leaves the test early. The deleter does that: it frees nothing and
            // assigns the saved copy. Saved is declared first and is therefore still alive when
            // the deleter runs.
            const std::unique_ptr<TFont, std::function<void(TFont *)>> Restore(
                GetScreenHintFont(), [&Saved](TFont *F) { F->Assign(&Saved); });
            V->BeginUpdate();
            TRozvrhDataItem *Item = Block(V, 1, At(9), At(10, 30), 5, 0);
            // Short lines: none is wrapped at half the screen's width.
            Item->AddHintLine(QStringLiteral("Předmět"), QStringLiteral("Fyzika"));
            Item->AddHintLine(QStringLiteral("Vyučující"), QStringLiteral("Svobodová"));
            Item->AddHintLine(QStringLiteral("Místnost"), QStringLiteral("B204"));
            V->EndUpdate();
            THintInfo Info;
            Info.HintControl = V;
            Info.CursorPos = H.Cell(0, 1, 3);
            // A result of 0 means that the hint may be shown. The view then names the window class
            // and hands over the data, which the test uses to measure and show the window itself.
            ASSERT_EQ(V->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)), 0) << DPI;
            ASSERT_TRUE(Info.HintWindowClass) << DPI;
            std::unique_ptr<THintWindow> W(Info.HintWindowClass(nullptr));
            TRect R = W->CalcHintRect(GetScreenWidth(), Info.HintStr, Info.HintData);
            R.Offset(40, 40);
            W->ActivateHintData(R, Info.HintStr, Info.HintData);
            QApplication::processEvents();
            const QImage Shot = W->grab().toImage();
            W->ReleaseHandle();
            // The ink inside the frame reaches the window's right-hand and lower parts.
            int Left = Shot.width(), Top = Shot.height(), Right = 0, Bottom = 0;
            // The outermost pixel on each side is skipped so that the frame does not count as ink.
            // The limits start inverted; if nothing was painted, Right and Bottom stay 0 and the
            // checks below fail.
            for (int Y = 1; Y < Shot.height() - 1; ++Y)
                for (int X = 1; X < Shot.width() - 1; ++X)
                    if (qGray(Shot.pixel(X, Y)) < 128) {
                        Left = std::min(Left, X);
                        Top = std::min(Top, Y);
                        Right = std::max(Right, X);
                        Bottom = std::max(Bottom, Y);
                    }
            const std::string Case = QString::fromUtf16(Desktop).toStdString() + " " + std::to_string(DPI);
            EXPECT_GT(Right, Shot.width() * 9 / 10) << Case << " " << Shot.width();
            EXPECT_LT(Right, Shot.width() - 1) << Case;
            EXPECT_GT(Bottom, Shot.height() * 3 / 4) << Case << " " << Shot.height();
            if (DPI == 96) {
                TextHeight96 = Bottom - Top;
            } else {
                // 144 / 96 is 1.5, and the tolerance covers rounding to whole pixels. A text 40
                // pixels high at 96 DPI may be 54 to 66 high at 144. The cast keeps the division
                // from being done in integers.
                EXPECT_NEAR(double(Bottom - Top) / TextHeight96, 1.5, 0.15) << Case;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Keys

TEST(RozvrhInput, CtrlDigitsFocusTimeLinesThatExistAndSwallowTheOthers)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    for (int I = 1; I < 10; ++I)
        V->TimeLines()->Add()->TimeBoxes()->Add()->SetCasOd(At(8));
    V->EndUpdate();
    int KeysSeen = 0;
    V->OnKeyDown = [&](TObject *, WORD &, TShiftState) { ++KeysSeen; };
    V->SetFocusCoordinates(FocCoord(0, 0, 0, 0, 0, 1, 0, -2));
    const struct
    {
        // Digits 1 to 9 mean index digit - 1 and 0 means index 9. The order of the cases matters:
        // with 5 time lines Ctrl+7 asks for index 6, which is not there, so the focus stays at the
        // 2 that Ctrl+3 left.
        int TimeLines, Key, Expected;
    } Cases[] = {{5, Qt::Key_3, 2}, {5, Qt::Key_7, 2}, {10, Qt::Key_0, 9}, {10, Qt::Key_1, 0}};
    for (const auto &C : Cases) {
        V->BeginUpdate();
        while (V->TimeLines()->Count() > C.TimeLines)
            V->TimeLines()->Delete(V->TimeLines()->Count() - 1);
        while (V->TimeLines()->Count() < C.TimeLines)
            V->TimeLines()->Add()->TimeBoxes()->Add()->SetCasOd(At(8));
        V->EndUpdate();
        // KeyDown takes the key by reference and sets it to 0 when it has used it. That is why
        // these cases call it directly: an event sent through the window would not show the
        // changed value.
        WORD Key = WORD(QtKeyToVirtualKey(C.Key));
        V->KeyDown(Key, TShiftState{ssCtrl});
        EXPECT_EQ(Key, 0) << "consumed";
        EXPECT_EQ(V->FocusedTimeLineIdx(), C.Expected) << C.Key;
    }
    // The handler is called for all four keys, also for the one without a time line: being
    // consumed does not hide a Ctrl+digit from OnKeyDown.
    EXPECT_EQ(KeysSeen, 4);
    // Through the window: the same.
    H.Key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(V->FocusedTimeLineIdx(), 0);
}

TEST(RozvrhInput, EscapeWithoutBlocksNeverReachesOnKeyDown)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    std::vector<WORD> Seen;
    V->OnKeyDown = [&](TObject *, WORD &Key, TShiftState) { Seen.push_back(Key); };
    H.Key(Qt::Key_Escape);
    // The arrow proves that keys do arrive at the handler; without it an empty list could also
    // mean that nothing was delivered.
    H.Key(Qt::Key_Right);
    EXPECT_EQ(Seen, std::vector<WORD>{VK_RIGHT});
}

TEST(RozvrhInput, ArrowsMoveTheFocusAndShiftSelectsOnlyInEditMode)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    V->SetFocusCoordinates(FocCoord(0, 3, 0, 1, 0, 1, 0, -2));
    H.Key(Qt::Key_Right);
    H.Key(Qt::Key_Down);
    EXPECT_EQ(V->Focus(), FocCoord(0, 4, 0, 1, 0, 2, 0, -1));
    ASSERT_EQ(V->SelRectList()->Count(), 1);
    H.Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(V->FocusedTimeBoxIdx(), 4) << "no Shift-selection without edit mode";
    EXPECT_EQ(V->SelRectList()->EndFocus(0).TimeBoxIdx, 4);
    V->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame, rhoEditMode});
    // In edit mode Shift moves the end of the selection and leaves the focus as its anchor. From
    // box 4, group 2 the two keys take the end to box 5, group 3.
    H.Key(Qt::Key_Right, Qt::ShiftModifier);
    H.Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(V->FocusedTimeBoxIdx(), 4) << "the focus stays";
    EXPECT_EQ(V->SelRectList()->StartFocus(0).TimeBoxIdx, 4);
    EXPECT_EQ(V->SelRectList()->EndFocus(0).TimeBoxIdx, 5);
    EXPECT_EQ(V->SelRectList()->EndFocus(0).GroupIdx, 3);
    // This cell is neither the start nor the end but another corner, so it shows that the whole
    // rectangle between them is selected.
    EXPECT_TRUE(V->SelRectList()->IsCellSelected(FocCoord(0, 5, 0, 1, 0, 2, 0, -2)));
    // Ctrl+End: across, then down.
    H.Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(V->Focus(), FocCoord(0, 13, 0, 4, 0, 4, 0, -1));
}

TEST(RozvrhInput, ShiftArrowAcrossVerticalTimeLinesInEditModeIsConsumedAndResizesNothing)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    TRozvrhDataItem *Item = Block(V, 1, At(9), At(10, 30), 5, 0);
    V->TimeLines()->SetOrientation(roVertical);
    V->EndUpdate();
    V->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame, rhoEditMode});
    // The block has to be selected first, since Shift with an arrow resizes the selected block.
    // With vertical time lines time runs downwards, so Left crosses it and has no length to
    // change, while Down lengthens the block by one step.
    V->SelectVyucovaniBlok(Item->ItemID());
    int Sized = 0;
    V->OnBeginItemSize = [&](TObject *) { ++Sized; };
    WORD Key = VK_LEFT;
    V->KeyDown(Key, TShiftState{ssShift});
    EXPECT_EQ(Key, 0);
    EXPECT_EQ(Sized, 0);
    EXPECT_EQ(Item->CasDo(), At(10, 30));
    // Shift+Down there makes it bigger.
    Key = VK_DOWN;
    V->KeyDown(Key, TShiftState{ssShift});
    EXPECT_EQ(Sized, 1);
    EXPECT_EQ(Item->XSizeCnt(), 1);
}

TEST(RozvrhInput, WithScrollLockArrowsAndPagesScrollAndTheFocusStays)
{
    TInputView H(300, 200, 30);
    TTestRozvrhView *V = H.V;
    // The override is not tied to the view and must be ended on the last line. The checks in
    // between are EXPECTs, which do not return on failure and so cannot skip that line.
    SetScrollLockOverride(true);
    V->SetFocusCoordinates(FocCoord(0, 0, 0, 0, 0, 0, 0, -2));
    const TRozvrhFocusCoordinates F = V->Focus();
    const int Step = V->LineHeight();
    // A page is a whole number of lines. With a client height of 180 and lines of 16, for example,
    // the integer division gives 11 and the page is 176. Scroll positions run from 0 downwards,
    // hence the negative values below.
    const int Page = (V->GetClientSYActual() / Step) * Step;
    H.Key(Qt::Key_Down);
    EXPECT_EQ(V->VScrollPosition(), -Step);
    H.Key(Qt::Key_PageDown);
    EXPECT_EQ(V->VScrollPosition(), -Step - Page);
    H.Key(Qt::Key_Right);
    EXPECT_EQ(V->HScrollPosition(), -V->BoxWidth());
    H.Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(V->VScrollPosition(), 0);
    EXPECT_EQ(V->HScrollPosition(), 0);
    EXPECT_EQ(V->Focus(), F);
    EndScrollLockOverride();
}

// ---------------------------------------------------------------------------------------------
// Mouse

TEST(RozvrhInput, TheFarHalfOfAWeekSeparatorFocusesTheNextWeeksFirstDayTheNearHalfTheLastDay)
{
    TInputView H(900, 300);
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    V->Weeks()->Add();
    V->Weeks()->Add();
    V->Weeks()->SetOrientation(roHorizontal);
    V->Days()->SetOrientation(roHorizontal);
    // At this width a week of 5 days with 14 boxes takes 280 pixels, which keeps the separator
    // after week 1 inside the 900 pixel view where it can be clicked.
    V->SetBoxWidth(4);
    V->AddZeroRozvrh();
    V->EndUpdate();
    V->SetAddSpaceWeek(12);
    TRect Sep;
    // A separator is reported with the index of the week before it, so this one lies between weeks
    // 1 and 2. The part in the header is left out because the clicks go to the data area.
    for (const TReport &R : Only(Reports(V, aifDetectPointPosition, Everything), "WeekSep"))
        if (R.C.WeekIdx == 1 && !R.InHeader)
            Sep = R.R;
    ASSERT_EQ(Sep.Width(), 12);
    const int Y = H.Cell(0, 1, 0).Y;
    // The separator is 12 pixels wide, so its halves meet at 6. Right - 2 is 10 pixels in and
    // belongs to week 2; Left + 1 belongs to week 1, whose last cell is day 4, box 13.
    H.Click(TPoint(Sep.Right - 2, Y));
    EXPECT_EQ(V->FocusedWeekIdx(), 2);
    EXPECT_EQ(V->FocusedDayIdx(), 0);
    EXPECT_EQ(V->FocusedTimeBoxIdx(), 0);
    H.Click(TPoint(Sep.Left + 1, Y));
    EXPECT_EQ(V->FocusedWeekIdx(), 1);
    EXPECT_EQ(V->FocusedDayIdx(), 4);
    EXPECT_EQ(V->FocusedTimeBoxIdx(), 13);
}

TEST(RozvrhInput, ARightClickKeepsTheSelectionUnderItAndCollapsesItElsewhere)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    V->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame, rhoEditMode});
    H.Click(H.Cell(0, 1, 2));
    H.Click(H.Cell(0, 2, 4), Qt::ShiftModifier);
    ASSERT_EQ(V->SelRectList()->Count(), 1);
    const TRozvrhFocusCoordinates End = V->SelRectList()->EndFocus(0);
    // The two clicks selected boxes 2 to 4 of groups 1 and 2, and box 3 of group 2 lies within
    // that. Both the end and the focus must stay, so that a command chosen by right click can act
    // on the whole selection.
    H.Mouse(WM_RBUTTONDOWN, H.Cell(0, 2, 3), MK_RBUTTON);
    H.Mouse(WM_RBUTTONUP, H.Cell(0, 2, 3), 0);
    EXPECT_EQ(V->SelRectList()->EndFocus(0), End);
    EXPECT_EQ(V->FocusedTimeBoxIdx(), 2);
    H.Mouse(WM_RBUTTONDOWN, H.Cell(0, 4, 9), MK_RBUTTON);
    H.Mouse(WM_RBUTTONUP, H.Cell(0, 4, 9), 0);
    EXPECT_EQ(V->FocusedTimeBoxIdx(), 9);
    EXPECT_EQ(V->FocusedGroupIdx(), 4);
    ASSERT_EQ(V->SelRectList()->Count(), 1);
    EXPECT_TRUE(V->IsOnlyThisCellInSelection(V->Focus()));
}

TEST(RozvrhInput, DraggingGrowsTheSelectionInEditModeAndScrollsAtTheEdgeElseTheFocusFollows)
{
    TInputView H(300, 200, 30);
    TTestRozvrhView *V = H.V;
    for (const bool Edit : {true, false}) {
        V->SetOptions(Edit ? TRozvrhOptions{rhoFlatHeader, rhoAddFrame, rhoEditMode}
                           : TRozvrhOptions{rhoFlatHeader, rhoAddFrame});
        // The pass in edit mode leaves the view scrolled. The offset is reset before From and To
        // are taken, because Cell returns positions that follow the scrolling.
        V->SetXYOffset(TPoint(0, 0));
        const TPoint From = H.Cell(0, 0, 0), To = H.Cell(0, 2, 2);
        H.Mouse(WM_LBUTTONDOWN, From, MK_LBUTTON);
        H.Mouse(WM_MOUSEMOVE, To, MK_LBUTTON);
        if (Edit) {
            EXPECT_EQ(V->Focus().TimeBoxIdx, 0);
            ASSERT_EQ(V->SelRectList()->Count(), 1);
            EXPECT_EQ(V->SelRectList()->EndFocus(0).TimeBoxIdx, 2);
            EXPECT_EQ(V->SelRectList()->EndFocus(0).GroupIdx, 2);
            EXPECT_TRUE(V->States().Contains(xcsMouseSelecting));
            // Held at the bottom edge, the view scrolls after the delay.
            const TRect C = V->GetClientRectActual();
            H.Mouse(WM_MOUSEMOVE, TPoint(To.X, C.Bottom - 3), MK_LBUTTON);
            // The first step lets the delay run out, the second gives the timer one tick of its
            // shortest interval. Time here moves only when the clock is advanced, so no real
            // waiting is needed.
            H.Clock.Advance(V->AutoScrollDelay());
            H.Clock.Advance(USER_TIMER_MINIMUM);
            EXPECT_LT(V->VScrollPosition(), 0);
        } else {
            EXPECT_EQ(V->Focus().TimeBoxIdx, 2);
            EXPECT_EQ(V->Focus().GroupIdx, 2);
            EXPECT_TRUE(V->IsOnlyThisCellInSelection(V->Focus()));
        }
        // The release has to end the selecting state in both modes, even though in edit mode the
        // view has scrolled and another cell now lies under this point.
        H.Mouse(WM_LBUTTONUP, To, 0);
        EXPECT_FALSE(V->RozvrhStates().Contains(rhsCellSelection));
        EXPECT_FALSE(V->States().Contains(xcsMouseSelecting));
    }
}

TEST(RozvrhInput, AltClickTogglesTheBlockInTheSelectionInEditMode)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    Block(V, 1, At(9), At(10, 30), 5, 0);
    V->EndUpdate();
    V->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame, rhoEditMode, rhoDblClickSelectItem});
    H.Click(H.Cell(0, 1, 3), Qt::AltModifier);
    ASSERT_EQ(V->SelectedItemIDCount(), 1);
    EXPECT_EQ(VarToStr(V->GetSelItemID(0).ItemID), QStringLiteral("5"));
    // Box 2 belongs to the same block as box 3 clicked before, so the toggle goes by block and not
    // by cell: the second click removes ID 5 again.
    H.Click(H.Cell(0, 1, 2), Qt::AltModifier);
    EXPECT_EQ(V->SelectedItemIDCount(), 0);
    // On empty data the block selection empties.
    V->SelectVyucovaniBlok(V->GetFocusedDataItem()->ItemID());
    H.Click(H.Cell(0, 3, 8), Qt::AltModifier);
    EXPECT_EQ(V->SelectedItemIDCount(), 0);
}

// A view whose hit test reports a time line header of a time line that is not there.
class TBadHeaderView : public TTestRozvrhView
{
public:
    using TTestRozvrhView::TTestRozvrhView;
    void DetectPointPosition(const TPoint &P) override
    {
        // The base runs first so that the remaining results fit the point; then the position and
        // the time line index are overwritten. Index 7 lies beyond the time lines of this view.
        TTestRozvrhView::DetectPointPosition(P);
        FDetectedPointPosition = TPointPositionSet{ppTimeLineHeader};
        FDetectedPointCoordinates.Foc.TimeLineIdx = 7;
    }
};

TEST(RozvrhInput, AHeaderOfAMissingTimeLineWritesTheDebuggerLineAndChangesNothing)
{
    TRozvrhHost H;
    auto *V = new TBadHeaderView(H.Form.get());
    V->SetParent(H.Form.get());
    V->SetBounds(0, 0, 400, 300);
    V->AddZeroRozvrh();
    V->SetFocusCoordinates(FocCoord(0, 3, 0, 1, 0, 1, 0, -2));
    // One selection is started so that the test can tell an untouched selection from one that was
    // cleared or added to.
    V->SelRectList()->StartSelRect(V->Focus());
    const TRozvrhFocusCoordinates F = V->Focus();
    std::vector<QString> Lines;
    SetOutputDebugStringHook([&](const QString &S) { Lines.push_back(S); });
    V->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The hook refers to the local Lines, so it has to be removed before the test ends.
    SetOutputDebugStringHook(nullptr);
    EXPECT_EQ(Lines, std::vector<QString>{QStringLiteral("HandleMouseDown, ppTimeHeader, TimeLineIdx mimo meze!")});
    EXPECT_EQ(V->Focus(), F);
    EXPECT_EQ(V->SelRectList()->Count(), 1);
}

TEST(RozvrhInput, ADoubleClickReportsTheCellAndTogglesTheBlock)
{
    TInputView H;
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    TRozvrhDataItem *Item = Block(V, 1, At(9), At(10, 30), 5, 0);
    V->EndUpdate();
    V->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame, rhoEditMode, rhoDblClickSelectItem});
    std::vector<TRozvrhDataItem *> Reported;
    V->OnCellDoubleClick = [&](TRozvrhView *, TRozvrhFocusCoordinates F, TRozvrhDataItem *I) {
        EXPECT_EQ(F.TimeBoxIdx, 3);
        Reported.push_back(I);
    };
    // A double click arrives as press, release, double-click message, release. The first press
    // must neither report nor toggle: the handler is expected once, and a second toggle would
    // leave no block selected.
    H.Mouse(WM_LBUTTONDOWN, H.Cell(0, 1, 3), MK_LBUTTON);
    H.Mouse(WM_LBUTTONUP, H.Cell(0, 1, 3), 0);
    H.Mouse(WM_LBUTTONDBLCLK, H.Cell(0, 1, 3), MK_LBUTTON);
    H.Mouse(WM_LBUTTONUP, H.Cell(0, 1, 3), 0);
    EXPECT_EQ(Reported, std::vector<TRozvrhDataItem *>{Item});
    EXPECT_EQ(V->SelectedItemIDCount(), 1);
}

} // namespace
