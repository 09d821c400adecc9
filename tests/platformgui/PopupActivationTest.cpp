// Pop-ups that take the activation, over real top-level windows offscreen: shown, one becomes
// the active window and hears WM_ACTIVATE with the window it took the activation from; losing
// it, it hears the window that gained it; the landed pop-ups keep asking never to take it and
// hear nothing; WM_NCACTIVATE sent to a form reaches the form.
#include "GuiTestSupport.h"

#include "platform/Forms.h"
#include "platform/Messages.h"
#include "platform/PopupActivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <vector>

using namespace GuiTest;

namespace {

struct TSeen
{
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

class TPopupBox : public TCustomControl
{
public:
    TPopupBox(TComponent *AOwner, bool Activates) : TCustomControl(AOwner)
    {
        if (Activates)
            SetPopupActivates(this, true);
    }
    std::vector<TSeen> Seen;

protected:
    void CreateParams(TCreateParams &Params) override
    {
        TCustomControl::CreateParams(Params);
        Params.Style = (Params.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
    }
    void Dispatch(TMessage &M) override
    {
        if (M.Msg == WM_ACTIVATE || M.Msg == WM_ACTIVATEAPP)
            Seen.push_back({M.Msg, M.WParam, M.LParam});
        TCustomControl::Dispatch(M);
    }
};

class TRecordingForm : public TForm
{
public:
    using TForm::TForm;
    std::vector<TSeen> Seen;

protected:
    void Dispatch(TMessage &M) override
    {
        if (M.Msg == WM_NCACTIVATE)
            Seen.push_back({M.Msg, M.WParam, M.LParam});
        TForm::Dispatch(M);
    }
};

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void Activate(TWinControl *W)
{
    W->activateWindow();
    Settle();
}

TEST(PopupActivation, AnOptedInPopupTakesTheActivationAndHearsWhoLostAndGainedIt)
{
    PinFonts();
    TRecordingForm F(nullptr);
    F.SetBounds(100, 100, 300, 200);
    TForm G(nullptr);
    G.SetBounds(500, 100, 200, 100);
    F.Show();
    G.Show();
    Activate(&F);
    ASSERT_EQ(ActiveTopLevelControl(), &F);

    // A landed pop-up stays without the activation.
    auto *Quiet = new TPopupBox(&F, false);
    Quiet->SetParent(&F);
    Quiet->SetBounds(120, 120, 50, 50);
    Quiet->HandleNeeded();
    Quiet->Show();
    Settle();
    // (The offscreen window system activates every shown window; a real one keeps a window that
    // takes no focus inactive, as these flags ask.)
    EXPECT_TRUE(Quiet->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(Quiet->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(Quiet->Seen.empty());
    Activate(&F);

    auto *Box = new TPopupBox(&F, true);
    Box->SetParent(&F);
    Box->SetBounds(150, 150, 80, 40);
    Box->HandleNeeded();
    EXPECT_TRUE(PopupActivates(Box));
    EXPECT_FALSE(PopupActivates(Quiet));
    EXPECT_FALSE(Box->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(Box->testAttribute(Qt::WA_ShowWithoutActivating));
    Box->Show();
    Settle();
    EXPECT_EQ(ActiveTopLevelControl(), Box);
    ASSERT_FALSE(Box->Seen.empty());
    EXPECT_EQ(Box->Seen.back().Msg, WM_ACTIVATE);
    EXPECT_EQ(Box->Seen.back().WParam, WA_ACTIVE);
    EXPECT_EQ(HWND(Box->Seen.back().LParam), F.Handle());

    Box->Seen.clear();
    Activate(&G);
    ASSERT_FALSE(Box->Seen.empty());
    EXPECT_EQ(Box->Seen.front().Msg, WM_ACTIVATE);
    EXPECT_EQ(Box->Seen.front().WParam, WA_INACTIVE);
    EXPECT_EQ(HWND(Box->Seen.front().LParam), G.Handle());

    // The form gets the caption message sent to it.
    SendMessage(F.Handle(), WM_NCACTIVATE, 1, 0);
    ASSERT_EQ(F.Seen.size(), 1u);
    EXPECT_EQ(F.Seen[0].WParam, 1u);

    // The application losing the activation as a whole.
    Box->Seen.clear();
    G.Hide();
    F.Hide();
    Box->Hide();
    Settle();
    if (!QGuiApplication::focusWindow()) {
        bool App0 = false;
        for (const TSeen &S : Box->Seen)
            App0 = App0 || (S.Msg == WM_ACTIVATEAPP && S.WParam == 0);
        EXPECT_TRUE(App0);
    }
}

} // namespace
