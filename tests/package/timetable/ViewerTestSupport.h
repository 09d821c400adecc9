#pragma once
// The scrolling view base as its descendants use it: a viewer whose content size the test sets,
// that records its hooks and its redraw switches, on a shown package form; synthetic mouse
// messages and a manual clock drive it.
#include "package/visual/ZpWinControlTestSupport.h"

#include "package/timetable/ZPPBaseViewer.h"
#include "platform/ScrollBars.h"
#include "platform/Threads.h"
#include "platform/WindowTimers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ViewerTest {

class TTestViewer : public TZPPBaseViewer
{
public:
    explicit TTestViewer(TComponent *AOwner) : TZPPBaseViewer(AOwner) {}

    int XRange = 0;
    int YRange = 0;
    std::vector<std::string> Hooks;
    int RedrawOff = 0;
    int RedrawOn = 0;
    int Drags = 0;
    // The hint the viewer offers everywhere (CanShowHint), and what it got painted on.
    bool OffersHint = false;
    TRect HintCursorRect{0, 0, 50, 20};
    std::vector<TCanvas *> HintPaints;

    int GetUpdatedXRange() override { return XRange; }
    int GetUpdatedYRange() override { return YRange; }
    void DoBeginUpdate() override { Hooks.push_back("DoBeginUpdate"); }
    void BeforeEndUpdate() override { Hooks.push_back("BeforeEndUpdate"); }
    void DoEndUpdate() override { Hooks.push_back("DoEndUpdate"); }
    bool CanShowHint(const TPoint &, TRect &HintRect, TRect &CursorRect, void *&SubData) override
    {
        HintRect = TRect(0, 0, 120, 40);
        CursorRect = HintCursorRect;
        SubData = this;
        return OffersHint;
    }
    void HintPaintProc(TCanvas *Canvas, void *) override { HintPaints.push_back(Canvas); }
    void WndProc(TMessage &Message) override
    {
        if (Message.Msg == WM_SETREDRAW)
            ++(Message.WParam ? RedrawOn : RedrawOff);
        TZPPBaseViewer::WndProc(Message);
    }

    // Protected parts the tests look at.
    using TZPPBaseViewer::FClipRect;
    using TZPPBaseViewer::FHintData;
    using TZPPBaseViewer::FLastClickPosM;
    using TZPPBaseViewer::FPanningImage;
    using TZPPBaseViewer::FPanningWindow;
    void AddStates(TZPPBaseViewerStates S) { ChangeStates(S); }

protected:
    void DoBeginDrag() override { ++Drags; }
};

// A shown package form with a viewer of the size (no label, no frame) at (0, 0).
struct TViewerHost
{
    explicit TViewerHost(int Width = 300, int Height = 300, int XRange = 0, int YRange = 0)
    {
        BaseTest::FreshCore();
        Form = BaseTest::ShownForm(Width + 100, Height + 100);
        Viewer = new TTestViewer(Form.get());
        Viewer->SetLabelVisible(false);
        // Without the flat frame of the labeled controls the client area is the viewer's size.
        Viewer->SetBevelKind(bkNone);
        Viewer->SetParent(Form.get());
        Viewer->SetBounds(0, 0, Width, Height);
        Viewer->XRange = XRange;
        Viewer->YRange = YRange;
        Viewer->HandleNeeded();
        Viewer->UpdateRange();
        QApplication::processEvents();
    }
    ~TViewerHost()
    {
        ReleaseCapture();
        Form.reset();
        FreeZpCore();
    }
    TViewerHost(const TViewerHost &) = delete;
    TViewerHost &operator=(const TViewerHost &) = delete;

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TTestViewer *Viewer = nullptr;
};

// A mouse message at a client point of the viewer, the pointer moved there first (the timer's
// scrolling reads the pointer's place on the screen).
inline void Send(TTestViewer *V, UINT Msg, TPoint P, WPARAM Keys = 0)
{
    ::Mouse->SetCursorPos(V->ClientToScreen(P));
    V->Perform(Msg, Keys, MAKELPARAM(P.X, P.Y));
}

inline void Wheel(TTestViewer *V, int Delta, WPARAM Keys = 0)
{
    V->Perform(CM_MOUSEWHEEL, MAKEWPARAM(int(Keys), Delta), MAKELPARAM(10, 10));
}

} // namespace ViewerTest
