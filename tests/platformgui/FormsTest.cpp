// Forms: modal loops, closing rules, the screen and its monitors, hints, menus and dialogs; and a
// small form rendered offscreen and saved for a person to look at.
#include "GuiTestSupport.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/ModalLoops.h"
#include "platform/SysUtils.h"
#include "platform/WheelRouting.h"

#include <QAction>
#include <QCursor>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <optional>
#include <memory>
#include <stdexcept>
#include <functional>
#include <thread>
#include <vector>

using namespace GuiTest;

namespace {

class FormsTest : public ::testing::Test
{
protected:
    void SetUp() override { PinFonts(); }
    void TearDown() override
    {
        Screen->OverrideMonitors({});
        Screen->OverridePixelsPerInch(0);
        SetDialogResponder(nullptr);
    }
};

TEST_F(FormsTest, ShowModalReturnsTheModalResult)
{
    struct Case
    {
        const char *Name;
        std::function<void(TForm &)> Action;
        int Expected;
    } Cases[] = {
        {"result set", [](TForm &F) { F.SetModalResult(mrOk); }, mrOk},
        {"custom result", [](TForm &F) { F.SetModalResult(77); }, 77},
        {"closed", [](TForm &F) { F.Close(); }, mrCancel},
    };
    for (const Case &K : Cases) {
        TForm F(nullptr);
        std::vector<QString> Log;
        F.OnShow = [&](TObject *) { Log.push_back(QStringLiteral("show")); };
        F.OnClose = [&](TObject *, TCloseAction &) { Log.push_back(QStringLiteral("close")); };
        F.OnHide = [&](TObject *) { Log.push_back(QStringLiteral("hide")); };
        QTimer::singleShot(0, &F, [&] {
            EXPECT_TRUE(F.Visible());
            EXPECT_TRUE(F.FormState().Contains(fsModal));
            K.Action(F);
        });
        EXPECT_EQ(F.ShowModal(), K.Expected) << K.Name;
        EXPECT_FALSE(F.Visible()) << K.Name;
        EXPECT_FALSE(F.FormState().Contains(fsModal));
        EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("show"), QStringLiteral("close"), QStringLiteral("hide")}))
            << K.Name;
    }
}

// The modal-loop hook sees each modal form shown and modal before the loop waits; a result set
// there ends the loop at once, and the hook that was installed before comes back.
TEST_F(FormsTest, TheModalLoopHookFillsAndAnswersTheForm)
{
    TForm Outer(nullptr), Inner(nullptr);
    std::vector<TCustomForm *> Seen;
    const TModalLoopHook Before = SetModalLoopHook([&](TCustomForm *Form) {
        Seen.push_back(Form);
        EXPECT_TRUE(Form->Visible());
        EXPECT_TRUE(Form->FormState().Contains(fsModal));
        if (Form == &Outer) {
            EXPECT_EQ(Inner.ShowModal(), mrNo);
        }
        Form->SetModalResult(Form == &Outer ? mrYes : mrNo);
    });
    EXPECT_FALSE(Before);
    EXPECT_EQ(Outer.ShowModal(), mrYes);
    EXPECT_EQ(Seen, (std::vector<TCustomForm *>{&Outer, &Inner}));
    EXPECT_TRUE(SetModalLoopHook(nullptr));
    EXPECT_FALSE(SetModalLoopHook(nullptr));
}

// A modal form gives the activation back to the window that had it when it goes, as the window
// system gives it to the owner on Windows: the window's controls are told of focus changes again
// (without an active window a control learns of no focus change).
TEST_F(FormsTest, AModalFormGivesTheActivationBackWhenItGoes)
{
    TForm Main(nullptr);
    Main.SetBounds(100, 100, 300, 200);
    auto *A = new TWinControl(&Main);
    A->SetBounds(10, 10, 100, 30);
    A->SetParent(&Main);
    auto *B = new TWinControl(&Main);
    B->SetBounds(10, 60, 100, 30);
    B->SetParent(&Main);
    Main.Show();
    QApplication::setActiveWindow(&Main);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &Main);
    int KillFocus = 0;
    A->WindowProc = [A, &KillFocus](TMessage &M) {
        if (M.Msg == WM_KILLFOCUS)
            ++KillFocus;
        A->WndProc(M);
    };
    const TModalLoopHook Before = SetModalLoopHook([](TCustomForm *F) { F->SetModalResult(mrOk); });
    {
        TForm Message(nullptr);
        EXPECT_EQ(Message.ShowModal(), mrOk);
    }
    SetModalLoopHook(Before);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &Main);
    A->SetFocus();
    KillFocus = 0;
    B->SetFocus();
    EXPECT_EQ(KillFocus, 1) << "the control left is told";
    A->WindowProc = [A](TMessage &M) { A->WndProc(M); };
    Main.Hide();
}

TEST_F(FormsTest, AModalFormStaysWhileCloseQueryRefusesOrOnCloseSaysNone)
{
    TForm F(nullptr);
    int Asked = 0;
    F.OnCloseQuery = [&](TObject *, bool &CanClose) { CanClose = ++Asked >= 2; };
    int Closes = 0;
    F.OnClose = [&](TObject *, TCloseAction &Action) {
        if (++Closes == 1)
            Action = caNone;
    };
    // Every tick asks to close; the form stays until the second close query and the second OnClose.
    QTimer Ticker;
    QObject::connect(&Ticker, &QTimer::timeout, [&] { F.SetModalResult(mrYes); });
    Ticker.start(1);
    EXPECT_EQ(F.ShowModal(), mrYes);
    Ticker.stop();
    EXPECT_EQ(Asked, 3);
    EXPECT_EQ(Closes, 2);
}

TEST_F(FormsTest, NestedModalFormsReturnTheirOwnResults)
{
    TForm Outer(nullptr), Inner(nullptr);
    int InnerResult = -1;
    QTimer::singleShot(0, &Outer, [&] {
        QTimer::singleShot(0, &Inner, [&] { Inner.SetModalResult(mrNo); });
        InnerResult = Inner.ShowModal();
        Outer.SetModalResult(mrAbort);
    });
    EXPECT_EQ(Outer.ShowModal(), mrAbort);
    EXPECT_EQ(InnerResult, mrNo);
}

// Terminate, on the user-interface thread or another, ends every modal loop open: the inner form
// after its OnClose, and the outer one although its close query refuses (so no OnClose), each
// with mrCancel; a form or a Qt dialog made modal afterwards ends at once.
TEST_F(FormsTest, TerminateEndsEveryModalLoop)
{
    struct TCase
    {
        const char *Name;
        bool FromWorker;
    } const Cases[] = {{"user-interface thread", false}, {"worker thread", true}};
    for (const TCase &K : Cases) {
        TForm Outer(nullptr), Inner(nullptr);
        Outer.OnCloseQuery = [](TObject *, bool &CanClose) { CanClose = false; };
        std::vector<QString> Closed;
        Outer.OnClose = [&](TObject *, TCloseAction &) { Closed.push_back(QStringLiteral("outer")); };
        Inner.OnClose = [&](TObject *, TCloseAction &) { Closed.push_back(QStringLiteral("inner")); };
        int InnerResult = -1;
        std::jthread Worker;
        QTimer::singleShot(0, &Outer, [&] {
            QTimer::singleShot(0, &Inner, [&] {
                if (K.FromWorker)
                    Worker = std::jthread([] { Application->Terminate(); });
                else
                    Application->Terminate();
            });
            InnerResult = Inner.ShowModal();
        });
        EXPECT_EQ(Outer.ShowModal(), mrCancel) << K.Name;
        EXPECT_EQ(InnerResult, mrCancel) << K.Name;
        EXPECT_EQ(Closed, (std::vector<QString>{QStringLiteral("inner")})) << K.Name;
        EXPECT_FALSE(Outer.Visible() || Inner.Visible()) << K.Name;
        // Later ones do not wait.
        TForm Later(nullptr);
        EXPECT_EQ(Later.ShowModal(), mrCancel) << K.Name;
        QDialog Dialog;
        EXPECT_EQ(ExecDialog(Dialog), QDialog::Rejected) << K.Name;
        Application->ResetTerminated();
    }
}

// Controls that paint by where the pointer is (hot buttons) ask for it in their Paint; within one
// paint of the window they all get the answer the first one got, so the picture is of one moment,
// unless the paint itself moves the pointer. Outside a paint every question is answered afresh.
TEST_F(FormsTest, ThePointerIsTheSameForTheWholePaintOfAWindow)
{
    class TPointerPainter : public TCustomControl
    {
    public:
        using TCustomControl::TCustomControl;
        std::vector<TPoint> Seen;
        bool MoveItOurselves = false;

    protected:
        void Paint() override
        {
            Seen.push_back(Mouse->CursorPos());
            // The pointer moves while the window paints.
            QCursor::setPos(QPoint(Seen.back().X + 7, Seen.back().Y + 3));
            Seen.push_back(Mouse->CursorPos());
            if (MoveItOurselves) {
                Mouse->SetCursorPos(TPoint(40, 30));
                Seen.push_back(Mouse->CursorPos());
            }
        }
    };
    std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
    Form->SetBounds(0, 0, 200, 100);
    auto *Painter = new TPointerPainter(Form.get());
    Painter->SetParent(Form.get());
    Painter->SetBounds(10, 10, 50, 40);
    Form->Show();
    QApplication::processEvents();
    QCursor::setPos(QPoint(100, 60));
    ASSERT_EQ(Mouse->CursorPos(), TPoint(100, 60)); // the platform answers as it was told

    Painter->Seen.clear();
    Painter->Repaint();
    ASSERT_EQ(Painter->Seen.size(), 2u);
    EXPECT_EQ(Painter->Seen[0], TPoint(100, 60));
    EXPECT_EQ(Painter->Seen[1], TPoint(100, 60));
    EXPECT_EQ(Mouse->CursorPos(), TPoint(107, 63));

    Painter->Seen.clear();
    Painter->MoveItOurselves = true;
    Painter->Repaint();
    ASSERT_EQ(Painter->Seen.size(), 3u);
    EXPECT_EQ(Painter->Seen[1], TPoint(107, 63));
    EXPECT_EQ(Painter->Seen[2], TPoint(40, 30));
    EXPECT_EQ(Mouse->CursorPos(), TPoint(40, 30));
}

// A window's expose (and resize) paints what it shows inside its own handling of the event, not
// through an update request: all its controls still see the pointer at one place.
TEST_F(FormsTest, ThePointerIsTheSameForTheWholePaintOfAnExposedWindow)
{
    class TPointerPainter : public TCustomControl
    {
    public:
        using TCustomControl::TCustomControl;
        std::vector<TPoint> *Seen = nullptr;

    protected:
        void Paint() override
        {
            Seen->push_back(Mouse->CursorPos());
            QCursor::setPos(QPoint(Seen->back().X + 7, Seen->back().Y + 3));
        }
    };
    std::vector<TPoint> Seen;
    std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
    Form->SetBounds(0, 0, 200, 100);
    for (int I = 0; I < 2; ++I) {
        auto *Painter = new TPointerPainter(Form.get());
        Painter->Seen = &Seen;
        Painter->SetParent(Form.get());
        Painter->SetBounds(10 + 60 * I, 10, 50, 40);
    }
    Form->Show();
    QApplication::processEvents();
    ASSERT_NE(Form->windowHandle(), nullptr);
    QCursor::setPos(QPoint(100, 60));

    // Dirty, as a resize leaves it; the expose paints what is dirty before the update request.
    Seen.clear();
    Form->update();
    QExposeEvent Expose(QRegion(0, 0, 200, 100));
    QCoreApplication::sendEvent(Form->windowHandle(), &Expose);
    ASSERT_EQ(Seen.size(), 2u) << "the expose painted both controls";
    EXPECT_EQ(Seen[0], TPoint(100, 60));
    EXPECT_EQ(Seen[1], TPoint(100, 60));
    EXPECT_EQ(Mouse->CursorPos(), TPoint(107, 63)) << "after the paint the pointer is asked again";
}

// The title bar follows the caption, also while the window is shown.
TEST_F(FormsTest, TheTitleBarFollowsTheCaptionWhileShown)
{
    TForm F(nullptr);
    F.SetCaption(QStringLiteral("Tip dne:"));
    F.Show();
    EXPECT_EQ(F.windowTitle(), QStringLiteral("Tip dne:"));
    F.SetCaption(QStringLiteral("Tip dne: 3/7"));
    EXPECT_EQ(F.windowTitle(), QStringLiteral("Tip dne: 3/7"));
    F.Hide();
}

// Every top-level form is a window of the window manager, with its frame and title bar, whatever
// its border style: a borderless one too (its own header stays inside the client area), also when
// the style changes while it is shown (full screen goes through the window manager). Only a form
// placed inside another control is a child.
TEST_F(FormsTest, ATopLevelFormIsAlwaysAFramedWindowOfTheWindowManager)
{
    const auto Framed = [](const TForm &F) {
        return F.isWindow() && F.windowType() == Qt::Window && !F.windowFlags().testFlag(Qt::FramelessWindowHint);
    };
    for (TFormBorderStyle Style : {bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin}) {
        SCOPED_TRACE(int(Style));
        TForm F(nullptr);
        F.SetBorderStyle(Style);
        F.HandleNeeded();
        EXPECT_TRUE(Framed(F));
        F.Show();
        EXPECT_TRUE(Framed(F));
        F.SetBorderStyle(Style == bsNone ? bsSizeable : bsNone);
        EXPECT_TRUE(Framed(F));
        F.SetBorderStyle(Style);
        EXPECT_TRUE(Framed(F));
        F.Hide();
    }
    TForm Host(nullptr);
    TForm Inner(nullptr);
    Inner.SetBorderStyle(bsNone);
    Inner.SetParent(&Host);
    Inner.HandleNeeded();
    Host.Show();
    Inner.Show();
    EXPECT_FALSE(Inner.isWindow());
    Host.Hide();
}

TEST_F(FormsTest, AVisibleFormCannotBecomeModal)
{
    TForm F(nullptr);
    F.Show();
    EXPECT_THROW(F.ShowModal(), EInvalidOperation);
    F.Hide();
    F.SetEnabled(false);
    EXPECT_THROW(F.ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, MonitorsAndDpiCanBeOverridden)
{
    Screen->OverrideMonitors({
        {Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), 96},
        {Rect(1920, 0, 3200, 1024), Rect(1920, 0, 3200, 1024), 144},
    });
    ASSERT_EQ(Screen->MonitorCount(), 2);
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
    EXPECT_EQ(Screen->WorkAreaRect(), Rect(0, 0, 1920, 1040));
    EXPECT_EQ(Screen->DesktopRect(), Rect(0, 0, 3200, 1080));
    struct Case
    {
        TPoint P;
        TMonitorDefaultTo Default;
        int Expected; // monitor number, -1 none
    } Cases[] = {
        {{10, 10}, mdNearest, 0}, {{2000, 10}, mdNearest, 1}, {{2000, 1060}, mdNearest, 1},
        {{2000, 1060}, mdNull, -1}, {{2000, 1060}, mdPrimary, 0}, {{-50, 500}, mdNearest, 0},
    };
    for (const Case &K : Cases) {
        TMonitor *M = Screen->MonitorFromPoint(K.P, K.Default);
        EXPECT_EQ(M ? M->MonitorNum() : -1, K.Expected) << K.P.X << "," << K.P.Y;
    }
    EXPECT_EQ(Screen->MonitorFromRect(Rect(1800, 0, 2100, 100))->MonitorNum(), 1);
    EXPECT_EQ(Screen->Monitors(1)->PixelsPerInch(), 144);
    Screen->OverridePixelsPerInch(120);
    EXPECT_EQ(Screen->PixelsPerInch(), 120);
    EXPECT_EQ(Screen->Monitors(0)->PixelsPerInch(), 120);
    EXPECT_EQ(GetSystemMetricsForDpi(SM_CXVSCROLL, 144), 26);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 21);
    EXPECT_EQ(Screen->Monitors(5), nullptr);
}

TEST_F(FormsTest, ACentredFormStartsWithinTheWorkAreaOfItsMonitor)
{
    // A 1280x800 screen with a 40 pixel panel at the top, as a desktop with big fonts has it.
    Screen->OverrideMonitors({{Rect(0, 0, 1280, 800), Rect(0, 40, 1280, 800), 144}});
    TForm Main(nullptr);
    Main.SetBounds(900, 550, 300, 200);
    GuiApplication()->SetMainForm(&Main);
    Main.Show();
    struct Case
    {
        const char *What;
        TPosition Position;
        TRect Designed; // left, top, right, bottom before showing
        TRect Expected;
    } Cases[] = {
        {"small, centred", poScreenCenter, Rect(0, 0, 400, 300), Rect(440, 270, 840, 570)},
        {"taller than the area", poScreenCenter, Rect(0, 0, 870, 900), Rect(205, 40, 1075, 940)},
        {"wider and taller", poDesktopCenter, Rect(0, 0, 1500, 1000), Rect(0, 40, 1500, 1040)},
        {"over the main form near the edge", poMainFormCenter, Rect(0, 0, 500, 400), Rect(780, 400, 1280, 800)},
        {"designed within the area stays", poDesigned, Rect(100, 60, 300, 160), Rect(100, 60, 300, 160)},
        {"designed across the corner comes in", poDesigned, Rect(-50, -30, 150, 70), Rect(0, 40, 200, 140)},
    };
    for (const Case &K : Cases) {
        TForm F(nullptr);
        F.SetPosition(K.Position);
        F.SetBoundsRect(K.Designed);
        // Its size and its aligned parts stay as designed.
        auto *Bottom = new TWinControl(&F);
        Bottom->SetHeight(30);
        Bottom->SetAlign(alBottom);
        Bottom->SetParent(&F);
        auto *Client = new TWinControl(&F);
        Client->SetAlign(alClient);
        Client->SetParent(&F);
        F.Show();
        EXPECT_EQ(F.BoundsRect(), K.Expected) << K.What;
        EXPECT_EQ(Bottom->Top() + Bottom->Height(), F.ClientHeight()) << K.What;
        EXPECT_EQ(Client->Height(), F.ClientHeight() - 30) << K.What;
        F.Hide();
    }
    Main.Hide();
    GuiApplication()->SetMainForm(nullptr);
}

// A form centred over another (a message box over the main window) stands in the middle of that
// form's whole window: a menu bar above the client area does not push it down, else it would cover
// what lies just below the middle (the first line of a note under a box).
TEST_F(FormsTest, AFormCentredOverAnotherStandsInTheMiddleOfItsWholeWindow)
{
    Screen->OverrideMonitors({{Rect(0, 0, 1280, 800), Rect(0, 0, 1280, 800), 96}});
    TForm Main(nullptr);
    Main.SetBounds(100, 50, 800, 600);
    TMainMenu Menu(nullptr);
    auto *Item = new TMenuItem(nullptr);
    Item->SetCaption(QStringLiteral("Studium"));
    Menu.Items()->Add(Item);
    GuiApplication()->SetMainForm(&Main);
    Main.Show();
    TForm Owner(nullptr);
    Owner.SetBounds(500, 100, 600, 400);
    Owner.Show();
    struct Case
    {
        const char *What;
        TPosition Position;
        TForm *OwnerForm;
        bool MainHasMenu;
        TRect Expected; // of a 400 x 200 form
    } Cases[] = {
        {"over the main form", poMainFormCenter, nullptr, false, Rect(300, 250, 700, 450)},
        {"over the main form with its menu bar", poMainFormCenter, nullptr, true, Rect(300, 250, 700, 450)},
        {"owner without an owner form: the main form", poOwnerFormCenter, nullptr, true, Rect(300, 250, 700, 450)},
        {"over its owner form", poOwnerFormCenter, &Owner, true, Rect(600, 200, 1000, 400)},
    };
    for (const Case &K : Cases) {
        Main.SetMenu(K.MainHasMenu ? &Menu : nullptr);
        Owner.SetMenu(K.OwnerForm ? &Menu : nullptr);
        ASSERT_EQ(Main.BoundsRect(), Rect(100, 50, 900, 650)) << K.What;
        if (K.MainHasMenu) {
            ASSERT_GT(Main.ClientOrigin().Y, Main.Top() + 10) << K.What;
        }
        TForm F(K.OwnerForm);
        F.SetPosition(K.Position);
        F.SetBounds(0, 0, 400, 200);
        F.Show();
        EXPECT_EQ(F.BoundsRect(), K.Expected) << K.What;
        F.Hide();
    }
    Main.SetMenu(nullptr);
    Owner.SetMenu(nullptr);
    Owner.Hide();
    Main.Hide();
    GuiApplication()->SetMainForm(nullptr);
}

// A form shown where it was placed (a position stored on another set of monitors) that does not lie
// within a work area is pulled onto the nearest one, its size kept; one within an area stays where it
// is, on whichever monitor.
TEST_F(FormsTest, ADesignedFormIsPulledOntoTheNearestWorkArea)
{
    // Two monitors side by side, the first with a 40 pixel panel at the bottom.
    Screen->OverrideMonitors({
        {Rect(0, 0, 1280, 800), Rect(0, 0, 1280, 760), 96},
        {Rect(1280, 0, 2560, 1024), Rect(1280, 0, 2560, 1024), 96},
    });
    struct Case
    {
        const char *What;
        TRect Placed;
        TRect Expected;
    } Cases[] = {
        {"within the first", Rect(100, 100, 500, 400), Rect(100, 100, 500, 400)},
        {"within the second", Rect(1500, 700, 1900, 1000), Rect(1500, 700, 1900, 1000)},
        {"left of every monitor", Rect(-2000, 100, -1600, 400), Rect(0, 100, 400, 400)},
        {"below the second", Rect(1600, 1500, 2000, 1800), Rect(1600, 724, 2000, 1024)},
        {"where a third monitor was", Rect(2700, 200, 3100, 500), Rect(2160, 200, 2560, 500)},
        {"into the first's panel", Rect(200, 600, 600, 900), Rect(200, 460, 600, 760)},
        {"above the top", Rect(300, -500, 700, -200), Rect(300, 0, 700, 300)},
        {"larger than the area", Rect(-100, -100, 1400, 900), Rect(0, 0, 1500, 1000)},
    };
    for (const Case &K : Cases) {
        TForm F(nullptr);
        F.SetPosition(poDesigned);
        F.SetBoundsRect(K.Placed);
        F.Show();
        EXPECT_EQ(F.BoundsRect(), K.Expected) << K.What;
        F.Hide();
    }
}

TEST_F(FormsTest, ADpiChangeScalesAScaledFormAndItsControls)
{
    TForm F(nullptr);
    F.ScaleForPPI(96);
    F.SetBounds(10, 10, 200, 100);
    auto *C = new TWinControl(&F);
    C->SetParent(&F);
    C->SetBounds(8, 4, 40, 20);
    C->SetParentFont(false);
    C->Font()->SetHeight(-12);
    auto *Top = new TWinControl(&F);
    Top->SetHeight(20);
    Top->SetAlign(alTop);
    Top->SetParent(&F);
    F.Perform(WM_DPICHANGED, WPARAM(MAKELPARAM(144, 144)), 0);
    EXPECT_EQ(F.PixelsPerInch(), 144);
    EXPECT_EQ(F.CurrentPPI(), 144);
    EXPECT_EQ(BoundsOf(C), Bounds(12, 6, 60, 30));
    EXPECT_EQ(C->Font()->Height(), -18);
    EXPECT_EQ(Top->Height(), 30);
    EXPECT_EQ(F.Width(), 300);
    // An unscaled form keeps its size.
    TForm G(nullptr);
    G.ScaleForPPI(96);
    G.SetScaled(false);
    G.SetBounds(0, 0, 200, 100);
    G.Perform(WM_DPICHANGED, WPARAM(MAKELPARAM(120, 120)), 0);
    EXPECT_EQ(G.Width(), 200);
    EXPECT_EQ(G.PixelsPerInch(), 120);
}

TEST_F(FormsTest, FormsRegisterWithTheScreenAndTheMainForm)
{
    const int Before = Screen->FormCount();
    {
        TForm F(nullptr);
        EXPECT_EQ(Screen->FormCount(), Before + 1);
        GuiApplication()->SetMainForm(&F);
        EXPECT_EQ(Application->MainFormHandle(), F.Handle());
        EXPECT_EQ(GetParentForm(&F), &F);
        auto *Panel = new TWinControl(&F);
        Panel->SetParent(&F);
        auto *Inner = new TWinControl(&F);
        Inner->SetParent(Panel);
        EXPECT_EQ(GetParentForm(Inner), &F);
        EXPECT_EQ(ValidParentForm(Inner), &F);
        TWinControl Orphan(nullptr);
        EXPECT_EQ(GetParentForm(&Orphan), nullptr);
        EXPECT_THROW(ValidParentForm(&Orphan), EInvalidOperation);
    }
    EXPECT_EQ(Screen->FormCount(), Before);
    EXPECT_EQ(GuiApplication()->MainForm(), nullptr);
    EXPECT_EQ(Application->MainFormHandle(), HWND(0));
}

TEST_F(FormsTest, MouseWheelGoesToTheControlUnderThePointerElseTheFocusedOneThenUpItsParents)
{
    TForm F(nullptr);
    auto *Panel = new TWinControl(&F);
    Panel->SetParent(&F);
    auto *Edit = new TWinControl(&F);
    Edit->SetParent(Panel);
    auto *Other = new TWinControl(&F);
    Other->SetParent(&F);
    F.Show();
    Edit->SetFocus();
    std::vector<QString> Log;
    Edit->OnMouseWheel = [&](TObject *, TShiftState, int Delta, TPoint, bool &Handled) {
        Log.push_back(QStringLiteral("edit %1").arg(Delta));
        Handled = false;
    };
    Panel->OnMouseWheel = [&](TObject *, TShiftState, int, TPoint, bool &Handled) {
        Log.push_back(QStringLiteral("panel"));
        Handled = true;
    };
    Other->OnMouseWheel = [&](TObject *, TShiftState, int Delta, TPoint, bool &Handled) {
        Log.push_back(QStringLiteral("other %1").arg(Delta));
        Handled = true;
    };
    // A wheel message that no pointer brought: the form hands it to the focused control.
    const LRESULT R = Other->Perform(WM_MOUSEWHEEL, WPARAM(std::uint16_t(-120)) << 16, MAKELPARAM(5, 5));
    EXPECT_EQ(R, 1);
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("edit -120"), QStringLiteral("panel")}));
    // The window system's wheel over a control without the focus: that control scrolls.
    Log.clear();
    QWheelEvent Turn(QPointF(5, 5), QPointF(Other->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Other, &Turn);
    EXPECT_TRUE(Turn.isAccepted());
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("other 120")}));
    EXPECT_EQ(WheelUnderPointer(), nullptr);
    // Over the focused control's parent, which takes it.
    Log.clear();
    QWheelEvent OverPanel(QPointF(1, 1), QPointF(Panel->mapToGlobal(QPoint(1, 1))), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Panel, &OverPanel);
    EXPECT_EQ(Log, (std::vector<QString>{QStringLiteral("panel")}));
}

// A control may go while it loses the focus (a grid's filter box does): the focus moves on up
// its old parents and into the new control, and nothing touches the control that went.
TEST_F(FormsTest, AControlFreedWhileItLosesTheFocusIsNotTouchedAgain)
{
    TForm F(nullptr);
    auto *Panel = new TWinControl(&F);
    Panel->SetParent(&F);
    auto *Box = new TWinControl(&F);
    Box->SetParent(Panel);
    auto *Other = new TWinControl(&F);
    Other->SetParent(&F);
    F.Show();
    Box->SetFocus();
    ASSERT_EQ(F.FocusedControl(), Box);
    QStringList Log;
    Panel->WindowProc = [&Log, Panel](TMessage &M) {
        if (M.Msg == CM_EXIT)
            Log << QStringLiteral("panel exit");
        Panel->WndProc(M);
    };
    Other->WindowProc = [&Log, Other](TMessage &M) {
        if (M.Msg == CM_ENTER)
            Log << QStringLiteral("other enter");
        Other->WndProc(M);
    };
    Box->WindowProc = [&Log, Box](TMessage &M) {
        if (M.Msg == CM_EXIT) {
            Log << QStringLiteral("box exit");
            delete Box;
            return;
        }
        Box->WndProc(M);
    };
    Other->SetFocus();
    EXPECT_EQ(Log, (QStringList{QStringLiteral("box exit"), QStringLiteral("panel exit"), QStringLiteral("other enter")}));
    EXPECT_EQ(F.FocusedControl(), Other);
}

// One control of the program has the focus: a form under a modal box keeps its remembered
// control, but only the box's control reports itself focused (else owner-drawn buttons of both
// windows draw focused and repaint each other without end).
TEST_F(FormsTest, OnlyTheControlOfTheFormFocusedLastIsFocused)
{
    TForm Under(nullptr), Box(nullptr);
    auto *UnderButton = new TWinControl(&Under);
    UnderButton->SetParent(&Under);
    auto *BoxButton = new TWinControl(&Box);
    BoxButton->SetParent(&Box);
    Under.Show();
    UnderButton->SetFocus();
    UnderButton->Perform(WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(UnderButton->Focused());

    Box.Show();
    BoxButton->SetFocus();
    BoxButton->Perform(WM_SETFOCUS, 0, 0);
    ASSERT_EQ(Screen->FocusedForm(), &Box);
    EXPECT_EQ(Under.FocusedControl(), UnderButton);
    EXPECT_TRUE(BoxButton->Focused());
    EXPECT_FALSE(UnderButton->Focused());

    Box.Hide();
    UnderButton->SetFocus();
    UnderButton->Perform(WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(UnderButton->Focused());
    EXPECT_FALSE(BoxButton->Focused());
}

// A plain form of the control bases, rendered offscreen.
class TCaptionBar : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override
    {
        TRect R = ClientRect();
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(R);
        Canvas()->Font()->SetColor(clWhite);
        Canvas()->Brush()->SetStyle(bsClear);
        DrawText(Canvas(), Caption(), -1, R, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
};

class TEdged : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;

protected:
    void CreateParams(TCreateParams &Params) override
    {
        TCustomControl::CreateParams(Params);
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    }
    void Paint() override
    {
        TRect R = ClientRect();
        R.Inflate(-4, -4);
        Canvas()->Font()->SetColor(clWindowText);
        Canvas()->Brush()->SetStyle(bsClear);
        DrawText(Canvas(), QStringLiteral("Text in a windowed control with a client edge, wrapped into its client area."),
                 -1, R, DT_WORDBREAK | DT_END_ELLIPSIS);
    }
};

class TLabelLike : public TGraphicControl
{
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override
    {
        Canvas()->Pen()->SetColor(clHighlight);
        Canvas()->MoveTo(0, Height() - 1);
        Canvas()->LineTo(Width(), Height() - 1);
        Canvas()->Brush()->SetStyle(bsClear);
        TRect R = ClientRect();
        R.Inflate(-2, -2);
        DrawText(Canvas(), QStringLiteral("&Popisek"), -1, R, DT_SINGLELINE);
    }
};

TEST_F(FormsTest, ASmallFormRendersOffscreen)
{
    TForm F(nullptr);
    F.SetCaption(QStringLiteral("Ukázka"));
    F.SetBounds(0, 0, 320, 200);
    auto *Bar = new TCaptionBar(&F);
    Bar->SetHeight(28);
    Bar->SetColor(clHighlight);
    Bar->SetCaption(QStringLiteral("Záhlaví formuláře"));
    Bar->SetAlign(alTop);
    Bar->SetParent(&F);
    auto *Side = new TCustomControl(&F);
    Side->SetWidth(80);
    Side->SetColor(0xE0E0E0);
    Side->SetAlign(alLeft);
    Side->SetBevelKind(bkFlat);
    Side->SetBevelInner(bvNone);
    Side->SetBevelOuter(bvRaised);
    Side->SetParent(&F);
    auto *Label = new TLabelLike(&F);
    Label->SetBounds(4, 8, 72, 20);
    Label->SetParent(Side);
    auto *Edit = new TEdged(&F);
    Edit->SetColor(clWindow);
    Edit->SetAlign(alClient);
    Edit->SetAlignWithMargins(true);
    Edit->SetParent(&F);
    auto *Status = new TCaptionBar(&F);
    Status->SetHeight(20);
    Status->SetColor(clGray);
    Status->SetCaption(QStringLiteral("Připraveno"));
    Status->SetAlign(alBottom);
    Status->SetParent(&F);
    F.Show();
    const QImage Img = F.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString Dir = qEnvironmentVariable("ZP_TEST_BINARY_DIR", QDir::tempPath());
    const QString File = QDir(Dir).filePath(QStringLiteral("platformgui_form.png"));
    ASSERT_TRUE(Img.save(File)) << File.toStdString();

    ASSERT_EQ(Img.size(), QSize(320, 200));
    EXPECT_EQ(BoundsOf(Edit), Bounds(83, 31, 234, 146));
    EXPECT_EQ(PixelAt(Img, 2, 2), ColorToRGB(clHighlight));    // caption bar
    EXPECT_TRUE(HasInk(Img, Rect(100, 5, 220, 25), ColorToRGB(clHighlight))); // its text
    EXPECT_EQ(PixelAt(Img, 2, 190), ColorToRGB(clGray));        // status bar
    EXPECT_EQ(PixelAt(Img, 83, 31), ColorToRGB(clBtnShadow));   // client edge, outer ring
    EXPECT_EQ(PixelAt(Img, 84, 32), ColorToRGB(cl3DDkShadow));  // client edge, inner ring
    EXPECT_EQ(PixelAt(Img, 316, 176), clWhite);                  // client edge, bottom right
    EXPECT_EQ(PixelAt(Img, 200, 170), clWhite);                  // client area
    EXPECT_EQ(PixelAt(Img, 81, 100), ColorToRGB(clBtnFace));    // the form between the margins
    EXPECT_EQ(PixelAt(Img, 0, 100), clWhite);                    // raised flat bevel: highlight
    EXPECT_EQ(PixelAt(Img, 79, 100), ColorToRGB(clBtnShadow));  // and shadow
    EXPECT_EQ(PixelAt(Img, 40, 100), 0xE0E0E0);                  // side panel
    EXPECT_EQ(PixelAt(Img, 30, 28 + 1 + 8 + 19), ColorToRGB(clHighlight)); // the label's line
}

TEST_F(FormsTest, AFormPutInsideAControlIsPaintedThereAndIsAWindowAgainWhenTakenOut)
{
    TForm Host(nullptr);
    Host.SetBounds(0, 0, 300, 200);
    Host.SetColor(clWhite);
    auto *Panel = new TCustomControl(&Host);
    Panel->SetBounds(0, 0, 300, 200);
    Panel->SetColor(clWhite);
    Panel->SetParent(&Host);
    Host.Show();
    for (TFormBorderStyle Border : {bsNone, bsDialog, bsSizeable}) {
        SCOPED_TRACE(int(Border));
        auto *Inner = new TForm(&Host);
        Inner->SetBorderStyle(Border);
        Inner->SetColor(clRed);
        Inner->SetBounds(40, 30, 100, 60);
        Inner->HandleNeeded(); // made as a window of its own first
        ASSERT_TRUE(Inner->isWindow());
        Inner->SetParent(Panel);
        Inner->Show();
        EXPECT_FALSE(Inner->isWindow());
        const QImage Img = Host.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(PixelAt(Img, 90, 60), ColorToRGB(clRed));
        EXPECT_EQ(PixelAt(Img, 10, 10), clWhite);
        Inner->SetParent(nullptr);
        EXPECT_TRUE(Inner->isWindow());
        delete Inner;
    }
}

// A hint lets the pointer through: the window system is told that the shown hint's window takes
// no input, so a click on it reaches the control it covers (the X server hands it on; the
// offscreen platform of these tests has no such hit test: the desktop trial clicks on a real one).
TEST_F(FormsTest, AHintLetsThePointerThroughToTheFormUnderIt)
{
    TForm F(nullptr);
    F.SetBounds(100, 100, 300, 200);
    F.Show();
    THintWindow H(nullptr);
    H.ActivateHint(TRect(150, 150, 250, 180), QStringLiteral("Nápověda"));
    QApplication::processEvents();
    ASSERT_TRUE(H.isVisible());
    ASSERT_NE(H.windowHandle(), nullptr);
    EXPECT_TRUE(H.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(H.windowHandle()->flags().testFlag(Qt::ToolTip));
    H.ReleaseHandle();
}

TEST_F(FormsTest, HintsAskTheControlAndShowTheShortHint)
{
    TForm F(nullptr);
    F.SetBounds(100, 100, 200, 100);
    auto *C = new TCaptionBar(&F);
    C->SetBounds(10, 10, 100, 40);
    C->SetParent(&F);
    C->SetHint(QStringLiteral("Krátká nápověda|Dlouhá nápověda"));
    C->SetShowHint(true);
    F.Show();
    QApplication::processEvents();
    THintInfo Seen;
    bool Refuse = false;
    C->WindowProc = [&](TMessage &M) {
        if (M.Msg == CM_HINTSHOW) {
            Seen = *reinterpret_cast<THintInfo *>(M.LParam);
            M.Result = Refuse ? 1 : 0;
            return;
        }
        C->WndProc(M);
    };
    const TPoint At = C->ClientToScreen({20, 20});
    GuiApplication()->ActivateHint(At);
    EXPECT_EQ(Seen.HintControl, C);
    EXPECT_EQ(Seen.HintStr, QStringLiteral("Krátká nápověda"));
    EXPECT_EQ(Seen.CursorPos, TPoint(20, 20));
    ASSERT_NE(GuiApplication()->HintWindow(), nullptr);
    EXPECT_TRUE(GuiApplication()->HintWindow()->isVisible());
    EXPECT_EQ(GuiApplication()->HintWindow()->Caption(), QStringLiteral("Krátká nápověda"));
    // The application's hint, which the hint panel shows, is the long one.
    EXPECT_EQ(GuiApplication()->Hint(), QStringLiteral("Dlouhá nápověda"));
    GuiApplication()->CancelHint();
    EXPECT_FALSE(GuiApplication()->HintWindow()->isVisible());
    // What the control makes of its hint for its hint window (marks only that window reads) stays
    // out of the application's hint.
    C->WindowProc = [&](TMessage &M) {
        if (M.Msg == CM_HINTSHOW) {
            reinterpret_cast<THintInfo *>(M.LParam)->HintStr = QChar(2) + QStringLiteral("000000000000002AKrátká nápověda");
            M.Result = Refuse ? 1 : 0;
            return;
        }
        C->WndProc(M);
    };
    GuiApplication()->ActivateHint(At);
    EXPECT_EQ(GuiApplication()->Hint(), QStringLiteral("Dlouhá nápověda"));
    GuiApplication()->CancelHint();
    Refuse = true;
    GuiApplication()->ActivateHint(At);
    EXPECT_FALSE(GuiApplication()->HintWindow()->isVisible());
    C->WindowProc = [C](TMessage &M) { C->WndProc(M); };
}

// A control that draws its hints itself has no hint text: it is asked all the same, and when it
// gives no hint the parent's hint text is shown as before.
TEST_F(FormsTest, AControlWithoutAHintTextIsAskedForItsOwnHint)
{
    TForm F(nullptr);
    F.SetBounds(100, 100, 200, 100);
    F.SetHint(QStringLiteral("Formulář"));
    F.SetShowHint(true);
    auto *C = new TCaptionBar(&F);
    C->SetBounds(10, 10, 100, 40);
    C->SetParent(&F);
    C->SetShowHint(true);
    F.Show();
    QApplication::processEvents();
    bool Answer = true;
    int Asked = 0;
    C->WindowProc = [&](TMessage &M) {
        if (M.Msg == CM_HINTSHOW) {
            ++Asked;
            auto *Info = reinterpret_cast<THintInfo *>(M.LParam);
            if (Answer)
                Info->HintStr = QStringLiteral("Blok 3");
            M.Result = Answer ? 0 : 1;
            return;
        }
        C->WndProc(M);
    };
    const TPoint At = C->ClientToScreen({20, 20});
    GuiApplication()->ActivateHint(At);
    EXPECT_EQ(Asked, 1);
    ASSERT_NE(GuiApplication()->HintWindow(), nullptr);
    EXPECT_TRUE(GuiApplication()->HintWindow()->isVisible());
    EXPECT_EQ(GuiApplication()->HintWindow()->Caption(), QStringLiteral("Blok 3"));
    EXPECT_EQ(GuiApplication()->Hint(), QStringLiteral("Blok 3"));
    GuiApplication()->CancelHint();
    Answer = false;
    GuiApplication()->ActivateHint(At);
    EXPECT_EQ(Asked, 2);
    EXPECT_TRUE(GuiApplication()->HintWindow()->isVisible());
    EXPECT_EQ(GuiApplication()->HintWindow()->Caption(), QStringLiteral("Formulář"));
    GuiApplication()->CancelHint();
    C->WindowProc = [C](TMessage &M) { C->WndProc(M); };
}

namespace {

// A bar of 100 x 40 at Top in Parent with Hint, shown as a hint.
TCaptionBar *HintedBar(TWinControl *Parent, int Top, const QString &Hint)
{
    auto *C = new TCaptionBar(Parent);
    C->SetBounds(10, Top, 100, 40);
    C->SetParent(Parent);
    C->SetHint(Hint);
    C->SetShowHint(true);
    return C;
}

} // namespace

// The application's hint (what the main window's hint line shows) came from a control of a dialog;
// once the dialog is gone, hidden or freed, it is the hint of what the pointer is over then: a
// control's long hint, nothing over a control without one and nothing outside every window. A hint
// of another window's control and a hint set by other means stay when a dialog goes.
TEST_F(FormsTest, TheApplicationsHintGoesWithTheWindowItCameFrom)
{
    TForm Main(nullptr);
    Main.SetBounds(100, 100, 300, 200);
    TCaptionBar *WithHint = HintedBar(&Main, 10, QStringLiteral("Hlavní|Dlouhá hlavní"));
    TCaptionBar *Plain = HintedBar(&Main, 100, QString());
    Main.Show();
    QApplication::processEvents();
    const TPoint OnWithHint = WithHint->ClientToScreen({20, 20});
    const TPoint OnPlain = Plain->ClientToScreen({20, 20});
    auto Dialog = [&] {
        auto D = std::make_unique<TForm>(nullptr);
        D->SetBounds(500, 100, 200, 100);
        HintedBar(D.get(), 10, QStringLiteral("[Nov]"));
        D->Show();
        QApplication::processEvents();
        return D;
    };
    auto HintOf = [](TPoint At) {
        QCursor::setPos(At.ToQPoint());
        GuiApplication()->ActivateHint(At);
        GuiApplication()->CancelHint();
        return GuiApplication()->Hint();
    };

    struct TCase
    {
        const char *What;
        std::optional<TPoint> Pointer; // where the pointer is when the dialog goes; none: stays on it
        bool Freed;
        QString Expected;
    };
    const TCase Cases[] = {
        {"hidden, the pointer where the dialog was", std::nullopt, false, QString()},
        {"hidden, the pointer over a control with a hint", OnWithHint, false, QStringLiteral("Dlouhá hlavní")},
        {"hidden, the pointer over a control without one", OnPlain, false, QString()},
        {"freed while shown, the pointer over a control with a hint", OnWithHint, true, QStringLiteral("Dlouhá hlavní")},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        std::unique_ptr<TForm> D = Dialog();
        TControl *Edit = D->Controls(0);
        ASSERT_EQ(HintOf(Edit->ClientToScreen({20, 20})), QStringLiteral("[Nov]"));
        if (C.Pointer)
            QCursor::setPos(C.Pointer->ToQPoint());
        if (C.Freed)
            D.reset();
        else
            D->Hide();
        QApplication::processEvents();
        EXPECT_EQ(GuiApplication()->Hint(), C.Expected);
    }

    // The hint is a main-window control's, or was set by a command: a dialog going changes nothing.
    ASSERT_EQ(HintOf(OnWithHint), QStringLiteral("Dlouhá hlavní"));
    std::unique_ptr<TForm> D = Dialog();
    D->Hide();
    QApplication::processEvents();
    EXPECT_EQ(GuiApplication()->Hint(), QStringLiteral("Dlouhá hlavní"));
    D->Show();
    GuiApplication()->SetHint(QStringLiteral("Příkaz"));
    D.reset();
    QApplication::processEvents();
    EXPECT_EQ(GuiApplication()->Hint(), QStringLiteral("Příkaz"));
    GuiApplication()->SetHint(QString());
}

// The application's hint follows the pointer: once the pointer has moved and the events waiting
// then have run, it is the long hint of the control under it (its own or its nearest parent's), empty
// over a control without one and outside every window. A hint shown for the control under the pointer
// (a cell's data) stays while the pointer moves over that control, and while the pointer rests a hint
// set by other means stays.
TEST_F(FormsTest, TheApplicationsHintFollowsThePointer)
{
    TForm Main(nullptr);
    Main.SetBounds(100, 100, 300, 300);
    TCaptionBar *WithHint = HintedBar(&Main, 10, QStringLiteral("Hlavní|Dlouhá hlavní"));
    TCaptionBar *Plain = HintedBar(&Main, 60, QString());
    TCaptionBar *Box = HintedBar(&Main, 110, QStringLiteral("Skupina"));
    Box->SetHeight(80);
    TCaptionBar *Inner = HintedBar(Box, 10, QString());
    TCaptionBar *Cells = HintedBar(&Main, 200, QString());
    Main.Show();
    QApplication::processEvents();
    auto MoveTo = [](TPoint At) {
        QCursor::setPos(At.ToQPoint());
        for (int I = 0; I < 3; ++I)
            QApplication::processEvents();
        return GuiApplication()->Hint();
    };

    struct TCase
    {
        const char *What;
        TPoint At;
        QString Expected;
    };
    const TCase Cases[] = {
        {"onto a control with a hint", WithHint->ClientToScreen({20, 20}), QStringLiteral("Dlouhá hlavní")},
        {"onto a control without one", Plain->ClientToScreen({20, 20}), QString()},
        {"back onto the one with a hint", WithHint->ClientToScreen({30, 20}), QStringLiteral("Dlouhá hlavní")},
        {"onto a control whose parent has one", Inner->ClientToScreen({20, 20}), QStringLiteral("Skupina")},
        {"outside every window", TPoint(700, 600), QString()},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(MoveTo(C.At), C.Expected);
    }

    // A control that answers with its data: the shown hint stays while the pointer moves over it.
    Cells->WindowProc = [Cells](TMessage &M) {
        if (M.Msg == CM_HINTSHOW) {
            reinterpret_cast<THintInfo *>(M.LParam)->HintStr = QStringLiteral("Řádek 7");
            return;
        }
        Cells->WndProc(M);
    };
    MoveTo(Cells->ClientToScreen({20, 20}));
    GuiApplication()->ActivateHint(Cells->ClientToScreen({20, 20}));
    GuiApplication()->CancelHint();
    EXPECT_EQ(GuiApplication()->Hint(), QStringLiteral("Řádek 7"));
    EXPECT_EQ(MoveTo(Cells->ClientToScreen({40, 22})), QStringLiteral("Řádek 7"));
    EXPECT_EQ(MoveTo(Plain->ClientToScreen({20, 20})), QString());
    Cells->WindowProc = [Cells](TMessage &M) { Cells->WndProc(M); };

    // The pointer rests: a hint set by a command stays.
    GuiApplication()->SetHint(QStringLiteral("Příkaz"));
    for (int I = 0; I < 3; ++I)
        QApplication::processEvents();
    EXPECT_EQ(GuiApplication()->Hint(), QStringLiteral("Příkaz"));
    GuiApplication()->SetHint(QString());
}

TEST_F(FormsTest, ShortcutsConvertBothWays)
{
    struct Case
    {
        WORD Key;
        TShiftState Shift;
        QString Text;
    } Cases[] = {
        {'S', {ssCtrl}, QStringLiteral("Ctrl+S")},
        {VK_F5, {}, QStringLiteral("F5")},
        {VK_DELETE, {ssShift, ssCtrl}, QStringLiteral("Shift+Ctrl+Del")},
        {'X', {ssAlt}, QStringLiteral("Alt+X")},
        {VK_RETURN, {}, QStringLiteral("Enter")},
    };
    for (const Case &K : Cases) {
        const TShortCut S = ShortCut(K.Key, K.Shift);
        EXPECT_EQ(ShortCutToText(S), K.Text);
        EXPECT_EQ(TextToShortCut(K.Text), S) << K.Text.toStdString();
        WORD Key;
        TShiftState Shift;
        ShortCutToKey(S, Key, Shift);
        EXPECT_EQ(Key, K.Key);
        EXPECT_EQ(Shift, K.Shift);
    }
    EXPECT_EQ(TextToShortCut(QStringLiteral("Nonsense+Q")), 0);
    EXPECT_EQ(ShortCutToText(0), QString());
    EXPECT_EQ(StripHotkey(QStringLiteral("&Soubor && okno")), QStringLiteral("Soubor & okno"));
}

TEST_F(FormsTest, MenuItemsFormATreeAndShortcutsRunTheirItems)
{
    TPopupMenu Menu(nullptr);
    int Clicked = 0;
    TMenuItem *Open = NewItem(QStringLiteral("&Otevřít"), ShortCut('O', {ssCtrl}), false, true,
                              [&](TObject *) { ++Clicked; }, 0, QStringLiteral("miOpen"));
    TMenuItem *Sub = NewItem(QStringLiteral("Další"), 0, false, true, nullptr, 0, QStringLiteral("miSub"));
    TMenuItem *A = NewItem(QStringLiteral("A"), 0, false, true, nullptr, 0, QString());
    TMenuItem *B = NewItem(QStringLiteral("B"), 0, false, true, nullptr, 0, QString());
    for (TMenuItem *R : {A, B}) {
        R->SetRadioItem(true);
        R->SetGroupIndex(1);
    }
    Menu.Items()->Add(Open);
    Menu.Items()->Add(NewLine());
    Menu.Items()->Add(Sub);
    Sub->Add(A);
    Sub->Add(B);
    EXPECT_EQ(Menu.Items()->Count(), 3);
    EXPECT_TRUE(Menu.Items()->Items(1)->IsLine());
    EXPECT_EQ(A->Parent(), Sub);
    EXPECT_EQ(A->GetParentMenu(), &Menu);
    EXPECT_EQ(Menu.FindItem(QStringLiteral("Otevřít")), Open);
    A->SetChecked(true);
    B->SetChecked(true);
    EXPECT_FALSE(A->Checked());
    EXPECT_TRUE(Menu.IsShortCut('O', {ssCtrl}));
    EXPECT_EQ(Clicked, 1);
    Open->SetEnabled(false);
    EXPECT_FALSE(Menu.IsShortCut('O', {ssCtrl}));
    EXPECT_THROW(A->Add(Sub), EInvalidOperation);
    EXPECT_THROW(Menu.Items()->Items(9), EListError);
    // Moving an item takes it out of its former parent.
    Menu.Items()->Add(A);
    EXPECT_EQ(Sub->Count(), 1);
    EXPECT_EQ(A->Parent(), Menu.Items());
}

TEST_F(FormsTest, PopupMenuRunsTheChosenItem)
{
    TPopupMenu Menu(nullptr);
    QString Chosen;
    bool PoppedUp = false;
    Menu.OnPopup = [&](TObject *) { PoppedUp = true; };
    for (const char *Caption : {"První", "Druhá"}) {
        const QString C = QString::fromUtf8(Caption);
        Menu.Items()->Add(NewItem(C, 0, false, true, [&Chosen, C](TObject *) { Chosen = C; }, 0, QString()));
    }
    // The user picks the second item with the keyboard.
    QTimer::singleShot(0, [&] {
        QMenu *Open = Menu.OpenMenu();
        ASSERT_NE(Open, nullptr);
        Open->setActiveAction(Open->actions().at(1));
        QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Open, &Enter);
    });
    Menu.Popup(10, 10);
    EXPECT_TRUE(PoppedUp);
    EXPECT_EQ(Chosen, QStringLiteral("Druhá"));
    EXPECT_EQ(Menu.OpenMenu(), nullptr);
}

TEST_F(FormsTest, DialogsAnswerThroughTheResponder)
{
    QString Kind;
    SetDialogResponder([&](const QString &K, const QString &, QString &Value) {
        Kind = K;
        if (K == QStringLiteral("input")) {
            Value = QStringLiteral("nová");
            return int(mrOk);
        }
        return int(mrNo);
    });
    EXPECT_EQ(MessageDlg(QStringLiteral("Uložit?"), mtConfirmation, {mbYes, mbNo}, 0), mrNo);
    EXPECT_EQ(Kind, QStringLiteral("dialog"));
    QString V = QStringLiteral("stará");
    EXPECT_TRUE(InputQuery(QStringLiteral("Název"), QStringLiteral("Zadejte"), V));
    EXPECT_EQ(V, QStringLiteral("nová"));
    SetDialogResponder([](const QString &, const QString &, QString &Value) {
        Value = QStringLiteral("x");
        return int(mrCancel);
    });
    V = QStringLiteral("stará");
    EXPECT_FALSE(InputQuery(QStringLiteral("Název"), QStringLiteral("Zadejte"), V));
    EXPECT_EQ(V, QStringLiteral("stará"));
}

} // namespace

namespace {

TEST_F(FormsTest, ColorDialogAnswersThroughTheResponder)
{
    struct Case
    {
        const char *Name;
        TColor Start;
        int Result;
        QString Answer;
        bool Confirmed;
        TColor After;
        QString Shown;
    } Cases[] = {
        {"confirmed hex", clRed, mrOk, QStringLiteral("$00FF00"), true, 0x00FF00, QStringLiteral("$0000FF")},
        {"confirmed decimal", 0, mrOk, QStringLiteral("255"), true, 255, QStringLiteral("$000000")},
        {"system colour shown resolved", clBtnFace, mrCancel, QString(), false, clBtnFace,
            "$" + IntToHex(ColorToRGB(clBtnFace), 6)},
        {"cancelled", clRed, mrCancel, QStringLiteral("$00FF00"), false, clRed, QStringLiteral("$0000FF")},
        {"unreadable answer", clRed, mrOk, QStringLiteral("zelená"), false, clRed, QStringLiteral("$0000FF")},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        QString Kind, Shown;
        SetDialogResponder([&](const QString &K, const QString &Text, QString &Value) {
            Kind = K;
            Shown = Text;
            Value = C.Answer;
            return C.Result;
        });
        TColorDialog Dlg;
        Dlg.SetColor(C.Start);
        EXPECT_EQ(Dlg.Execute(), C.Confirmed);
        EXPECT_EQ(Kind, QStringLiteral("color"));
        EXPECT_EQ(Shown, C.Shown);
        EXPECT_EQ(Dlg.Color(), C.After);
    }
}

// An error that nobody catches reaches the user in an error box, not only on the standard error
// output. One box at a time: the same failure coming again while the box is up (a timer, a
// repaint) does not pile up boxes.
TEST_F(FormsTest, AnUnhandledErrorIsToldInOneErrorBox)
{
    const auto RaiseAndHandle = [](const std::function<void()> &Raise) {
        try {
            Raise();
        } catch (...) {
            CallApplicationHandleException(nullptr);
        }
    };
    QStringList Boxes;
    int Again = 0;
    SetDialogResponder([&](const QString &Kind, const QString &Text, QString &) {
        Boxes << Kind + u':' + Text;
        // The failure comes back while the box waits for the user.
        while (Again > 0) {
            --Again;
            RaiseAndHandle([] { throw Exception(QStringLiteral("Nepodařilo se získat data ze serveru")); });
        }
        return int(mrOk);
    });
    testing::internal::CaptureStderr();
    Again = 3;
    RaiseAndHandle([] { throw Exception(QStringLiteral("Nepodařilo se získat data ze serveru")); });
    RaiseAndHandle([] { throw EAbort(QStringLiteral("not shown")); });
    RaiseAndHandle([] { throw std::runtime_error("disk full"); });
    const std::string Err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Boxes, QStringList({QStringLiteral("dialog:Nepodařilo se získat data ze serveru."),
                                  QStringLiteral("dialog:disk full.")}));
    EXPECT_EQ(Err, (QStringLiteral("Nepodařilo se získat data ze serveru.\n").repeated(4) + QStringLiteral("disk full.\n"))
                       .toLocal8Bit()
                       .toStdString());

    // A program's own handler takes the place of the box.
    Boxes.clear();
    QString Handled;
    Application->OnException = [&](TObject *, const Exception &E) { Handled = E.Message; };
    RaiseAndHandle([] { throw Exception(QStringLiteral("vlastní")); });
    Application->OnException = nullptr;
    EXPECT_EQ(Handled, QStringLiteral("vlastní"));
    EXPECT_TRUE(Boxes.isEmpty());
}

} // namespace
