#pragma once
// What the scroll-page tests share: a stack on a shown package form (at a chosen DPI), pages of
// given heights, lines with editors, and the hand-ticked timers.
#include "package/visual/ZpWinControlTestSupport.h"

#include "package/controls/ZpEdit.h"
#include "package/tabs/ZpScrollPages.h"
#include "package/visual/ZpSplitter.h"
#include "platform/Application.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ScrollPagesTest {

using BaseTest::TTestZpForm;

class TScrollPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { Open(96); }
    void TearDown() override
    {
        Form.reset();
        FreeZpCore();
    }
    // A fresh form at DPI holding a stack of 600 x 400 (a fresh core too).
    void Open(int DPI)
    {
        Form.reset();
        BaseTest::FreshCore();
        Form.reset(NewForm<TTestZpForm>(DPI));
        Form->SetClientSize(800, 500);
        Form->Show();
        Stack = new TZpScrollPages(Form.get());
        Stack->SetParent(Form.get());
        Stack->SetBounds(0, 0, 600, 400);
    }
    TZpScrollPage *AddPage(int Height, const QString &Caption = QString(), const QString &Name = QString())
    {
        auto *P = new TZpScrollPage(Form.get());
        P->SetName(Name.isEmpty() ? QStringLiteral("Page%1").arg(Stack->PageCount() + 1) : Name);
        P->SetCaption(Caption);
        P->SetZpScrollPages(Stack);
        P->SetHeight(Height);
        Stack->UpdatePagesLayout();
        return P;
    }
    // A line on Parent holding an edit (alTop, so the line's height follows it).
    TZpScrollPageLine *AddLine(TWinControl *Parent, const QString &Caption = QString(), TZpEdit **EditOut = nullptr)
    {
        auto *L = new TZpScrollPageLine(Form.get());
        L->SetParent(Parent);
        L->SetCaption(Caption);
        auto *E = new TZpEdit(Form.get());
        E->SetParent(L);
        E->SetAlign(alTop);
        E->SetHeight(22);
        if (EditOut)
            *EditOut = E;
        return L;
    }
    // Ticks the stack's animation until it rests; the positions after each tick.
    std::vector<int> RunScroll(int MaxTicks = 200)
    {
        std::vector<int> Positions;
        for (int I = 0; I < MaxTicks && Stack->Animator()->Enabled(); ++I) {
            Stack->AnimatorTick(Stack->Animator());
            Positions.push_back(Stack->ScrollBox()->VertScrollBar()->Position());
        }
        return Positions;
    }
    std::vector<int> RunGlide(int MaxTicks = 200)
    {
        TZpScrollNavigator *N = Stack->Navigator();
        std::vector<int> Offsets;
        for (int I = 0; I < MaxTicks && N->Animator()->Enabled(); ++I) {
            N->AnimatorTick(N->Animator());
            Offsets.push_back(N->OffsetY());
        }
        return Offsets;
    }

    std::unique_ptr<TTestZpForm> Form;
    TZpScrollPages *Stack = nullptr;
};

// Mouse events of a control in its client coordinates.
class TPointer
{
public:
    explicit TPointer(TControl *C) : FControl(C) {}
    void Down(int X, int Y, TMouseButton B = mbLeft)
    {
        Send(B == mbLeft ? WM_LBUTTONDOWN : B == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN, Keys(B), X, Y);
    }
    void Move(int X, int Y, WPARAM Keys = 0) { Send(WM_MOUSEMOVE, Keys, X, Y); }
    void Up(int X, int Y, TMouseButton B = mbLeft)
    {
        Send(B == mbLeft ? WM_LBUTTONUP : B == mbRight ? WM_RBUTTONUP : WM_MBUTTONUP, 0, X, Y);
    }
    void Click(int X, int Y)
    {
        Down(X, Y);
        Up(X, Y);
    }
    static WPARAM Keys(TMouseButton B) { return B == mbLeft ? MK_LBUTTON : B == mbRight ? MK_RBUTTON : MK_MBUTTON; }

private:
    void Send(UINT Msg, WPARAM Keys, int X, int Y) { FControl->Perform(Msg, Keys, MAKELPARAM(X, Y)); }
    TControl *FControl;
};

} // namespace ScrollPagesTest
