// Re-stacking of a control's edge-aligned siblings after its size or visibility changed.
#include "package/visual/ZpResizeRealign.h"

#include "package/visual/ZpSplitter.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Controls.h"

#include <algorithm>
#include <vector>

namespace {

// Where one child stood when the pass began, with the size and visibility it is to get.
struct TPlacement
{
    TControl *Control = nullptr;
    // The child as a package control and as a splitter (nullptr when it is not one).
    TZpWinControl *ZpControl = nullptr;
    TZpSplitter *Splitter = nullptr;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    TAlign Align = alNone;
    bool Visible = true;
};

using TPlacements = std::vector<TPlacement>;

// Repainted with the window's next paint: a synchronous repaint per child would paint the whole
// parent once for every child.
void ResumeRepaint(const TPlacement &R)
{
    if (R.ZpControl)
        R.ZpControl->StartRepaintDeferred();
}

int Coordinate(const TPlacement &P, TAlign A)
{
    return A == alTop || A == alBottom ? P.Top : P.Left;
}

// The index in Sub at which R belongs: next to its splitter or the control its splitter drives,
// else by its coordinate (a halving search; equal coordinates go after).
int IdealPosition(const TPlacements &Sub, const TPlacement &R, TAlign A)
{
    const int N = int(Sub.size());
    const bool Forward = A == alTop || A == alLeft;
    int Pos = -1;
    bool Found = false;
    if (TZpSplitter *S = R.Splitter) {
        for (int i = 0; i < N; ++i)
            if (S->DrivenWindow() && Sub[size_t(i)].Control == S->DrivenWindow()) {
                Pos = i + (Forward ? 1 : 0);
                Found = true;
            }
    } else {
        for (int i = 0; i < N; ++i) {
            TZpSplitter *S = Sub[size_t(i)].Splitter;
            if (S && S->DrivenWindow() == R.Control) {
                Pos = i + (Forward ? 0 : 1);
                Found = true;
            }
        }
    }
    if (!Found) {
        const int C = Coordinate(R, A);
        int Half = (N + 1) / 2;
        int i = std::min(N - 1, std::max(0, Half));
        Pos = i;
        while (i >= 0 && i < N) {
            const int a = Coordinate(Sub[size_t(i)], A);
            const int b = i + 1 < N ? Coordinate(Sub[size_t(i + 1)], A) : a;
            if (a <= C && C < b) {
                i = i + 1;
                break;
            }
            i = C < a ? i - Half : i + Half;
            Half = std::max(1, Half / 2);
        }
        Pos = i;
    }
    return std::clamp(Pos, 0, N);
}

// Moves the records of alignment A out of Main into Sub, in stacking order.
void PrepareSubList(TPlacements &Main, TPlacements &Sub, TAlign A)
{
    Sub.clear();
    for (int i = int(Main.size()) - 1; i >= 0; --i) {
        if (Main[size_t(i)].Align != A)
            continue;
        const TPlacement R = Main[size_t(i)];
        Main.erase(Main.begin() + i);
        ResumeRepaint(R);
        const int Pos = std::max(0, IdealPosition(Sub, R, A));
        Sub.insert(Sub.begin() + Pos, R);
    }
}

void SetAlignOfAll(TPlacements &Sub, bool Reverse, bool ToNone)
{
    const int N = int(Sub.size());
    for (int k = 0; k < N; ++k) {
        TPlacement &R = Sub[size_t(Reverse ? N - 1 - k : k)];
        R.Control->SetAlign(ToNone ? alNone : R.Align);
    }
}

// Stacking from the far edge (bottom, right): a size the child does not take is taken back.
void StackFromFarEdge(TPlacements &Sub, int Edge, bool Vertical)
{
    int Pos = Edge;
    for (int k = int(Sub.size()) - 1; k >= 0; --k) {
        TPlacement &R = Sub[size_t(k)];
        TControl *C = R.Control;
        int &Size = Vertical ? R.Height : R.Width;
        if (R.Visible)
            Pos -= Size;
        C->SetVisible(R.Visible);
        auto Place = [&] {
            if (Vertical)
                C->SetBounds(R.Left, Pos, R.Width, R.Height);
            else
                C->SetBounds(Pos, R.Top, R.Width, R.Height);
        };
        Place();
        const int Got = Vertical ? C->Height() : C->Width();
        if (Got != Size && R.Visible) {
            Pos = Pos + Size - Got;
            Size = Got;
            Place();
        }
    }
}

// Stacking from the near edge (top, left): the recorded sizes move the position on.
void StackFromNearEdge(TPlacements &Sub, bool Vertical)
{
    int Pos = 0;
    for (TPlacement &R : Sub) {
        R.Control->SetVisible(R.Visible);
        if (Vertical)
            R.Control->SetBounds(R.Left, Pos, R.Width, R.Height);
        else
            R.Control->SetBounds(Pos, R.Top, R.Width, R.Height);
        if (R.Visible)
            Pos += Vertical ? R.Height : R.Width;
    }
}

} // namespace

int TestMaxSafeHeight(TObject *, int NewHeight)
{
    return NewHeight;
}

void ResizePanel(TObject *Sender, int NewWidth, int NewHeight, bool NewVisible)
{
    auto *Control = dynamic_cast<TControl *>(Sender);
    if (!Control || !Control->Parent() || Control->ComponentState().Contains(csLoading))
        return;
    NewHeight = TestMaxSafeHeight(Sender, NewHeight);
    if (NewHeight == 0)
        return;
    TWinControl *Parent = Control->Parent();
    Parent->DisableAlign();

    TPlacements Main;
    TPlacements Sub;
    Main.reserve(size_t(Parent->ControlCount()));
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl *C = Parent->Controls(i);
        TPlacement R;
        R.Control = C;
        R.ZpControl = dynamic_cast<TZpWinControl *>(C);
        R.Splitter = dynamic_cast<TZpSplitter *>(C);
        R.Left = C->Left();
        R.Top = C->Top();
        R.Width = C == Control ? NewWidth : C->Width();
        R.Height = C == Control ? NewHeight : C->Height();
        R.Align = C->Align();
        R.Visible = C == Control ? NewVisible : C->Visible();
        TControlState S = C->ControlState();
        S.Include(csAlignmentNeeded);
        C->SetControlState(S);
        if (R.ZpControl)
            R.ZpControl->StopRepaint();
        Main.push_back(R);
    }

    // Whatever happens while the children move, the parent aligns again and they all repaint.
    struct TFinish
    {
        TWinControl *Parent;
        TControl *Control;
        TPlacements &Main;
        ~TFinish()
        {
            Parent->EnableAlign();
            if (auto *W = dynamic_cast<TWinControl *>(Control))
                W->Realign();
            for (const TPlacement &R : Main)
                ResumeRepaint(R);
        }
    } Finish{Parent, Control, Main};

    PrepareSubList(Main, Sub, alBottom);
    SetAlignOfAll(Sub, true, true);
    StackFromFarEdge(Sub, Parent->ClientHeight(), true);
    SetAlignOfAll(Sub, true, false);

    PrepareSubList(Main, Sub, alTop);
    SetAlignOfAll(Sub, false, true);
    StackFromNearEdge(Sub, true);
    SetAlignOfAll(Sub, false, false);

    PrepareSubList(Main, Sub, alRight);
    SetAlignOfAll(Sub, true, true);
    StackFromFarEdge(Sub, Parent->ClientWidth(), false);
    SetAlignOfAll(Sub, true, false);

    PrepareSubList(Main, Sub, alLeft);
    SetAlignOfAll(Sub, false, true);
    StackFromNearEdge(Sub, false);
    SetAlignOfAll(Sub, false, false);

    for (const TPlacement &R : Main)
        R.Control->SetAlign(R.Align);
}
