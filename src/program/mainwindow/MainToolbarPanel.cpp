#include "program/mainwindow/MainToolbarPanel.h"

#include "package/controls/ZpImBtn.h"
#include "package/visual/ZpMenu.h"

#include <algorithm>

namespace {

// The picture of the more button: the overflow mark.
constexpr int MoreImage = 651;

int RightEdge(TControl *C)
{
    return C->Left() + C->Width() + (C->AlignWithMargins() ? C->Margins()->Right() : 0);
}

} // namespace

TMainToolbarPanel::TMainToolbarPanel(TComponent *AOwner) : TZpPanel(AOwner)
{
    FMore = new TZpImBtn(this);
    FMore->SetName(QStringLiteral("ZpImBtnToolbarMore"));
    FMore->SetParent(this);
    FMore->SetCaption(QString());
    FMore->SetImageListForControlType(ilt16);
    FMore->SetImageIndex(MoreImage);
    FMore->SetHint(QStringLiteral("Další tlačítka"));
    FMore->SetShowHint(true);
    FMore->SetDisableFocus(true);
    FMore->SetWidth(GetDPIpix(24));
    FMore->SetVisible(false);
    FMore->OnPress = [this](TObject *) { MorePress(); };
    FMenu = new TZpPopupMenu(this);
    FMenu->SetName(QStringLiteral("PopupMenuToolbarMore"));
}

void TMainToolbarPanel::AlignControls(TControl *AControl, TRect &Rect)
{
    // The buttons moved out of sight last time go back to where the row had put them, so that
    // the row orders its controls as if they had never left (it orders them by their places: a
    // hidden button shown later must find the others where they belong).
    for (const auto &[B, Left] : FMovedFrom) {
        for (int i = 0; i < ControlCount(); ++i)
            if (Controls(i) == B) {
                B->SetBounds(Left, B->Top(), B->Width(), B->Height());
                break;
            }
    }
    FMovedFrom.clear();
    // So does a narrowed control to its own width.
    if (FShrunkFrom > 0 && FShrinkable) {
        FShrinkable->SetBounds(FShrinkable->Left(), FShrinkable->Top(), FShrunkFrom, FShrinkable->Height());
        FShrunkFrom = 0;
    }
    // Where the row begins (the alignment takes what its controls use from Rect).
    const int RowLeft = Rect.Left;
    const TRect Whole = Rect;
    TZpPanel::AlignControls(AControl, Rect);
    // The left-aligned controls end at the inner edge of the right-aligned ones (what the row
    // leaves of its client area once those have taken their places).
    const int Limit = Rect.Right;
    // The control that gives way: when it reaches past the room it leaves the more button, it is
    // narrowed (not below its least width) and the row is laid out again with it so.
    if (FShrinkable && FShrinkable->Visible() && FShrinkable->Align() == alLeft &&
        RightEdge(FShrinkable) > Limit - FMore->Width()) {
        const int Own = FShrinkable->Width();
        const int Width = std::max(FShrinkMin, Own - (RightEdge(FShrinkable) - (Limit - FMore->Width())));
        if (Width < Own) {
            FShrinkable->SetBounds(FShrinkable->Left(), FShrinkable->Top(), Width, FShrinkable->Height());
            Rect = Whole;
            TZpPanel::AlignControls(AControl, Rect);
            FShrunkFrom = Own;
        }
    }
    std::vector<TControl *> Row;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *C = Controls(i);
        if (C != FMore && C->Visible() && C->Align() == alLeft)
            Row.push_back(C);
    }
    std::stable_sort(Row.begin(), Row.end(), [](TControl *A, TControl *B) { return A->Left() < B->Left(); });
    size_t First = 0;
    while (First < Row.size() && RightEdge(Row[First]) <= Limit)
        ++First;
    FOverflow.clear();
    if (First < Row.size()) {
        // The more button needs its room too: the buttons before it give way.
        while (First > 0 && RightEdge(Row[First - 1]) > Limit - FMore->Width() &&
               dynamic_cast<TZpImBtn *>(Row[First - 1]))
            --First;
        // Out of sight past the right edge, in their order, so that the next layout keeps it; past
        // the whole panel, not only its client area, or the first would show in the border.
        int Off = std::max(Width(), Limit);
        for (size_t i = First; i < Row.size(); ++i) {
            // Only buttons can be offered in the menu; another control stays where it is.
            auto *B = dynamic_cast<TZpImBtn *>(Row[i]);
            if (!B)
                continue;
            FOverflow.push_back(B);
            FMovedFrom.emplace_back(B, B->Left());
            B->SetBounds(Off, B->Top(), B->Width(), B->Height());
            Off += B->Width();
        }
    }
    if (FOverflow.empty()) {
        FMore->SetVisible(false);
        return;
    }
    // Where the row's last control that stays (the quick-start edit, which cannot go into the
    // menu) reaches under the indicator panels, the more button stays within the row's room over
    // that control's end: it must never lie out of reach.
    const int After = First > 0 ? RightEdge(Row[First - 1]) : RowLeft;
    const int Left = std::max(RowLeft, std::min(After, Limit - FMore->Width()));
    FMore->SetBounds(Left, FOverflow.front()->Top(), FMore->Width(), FOverflow.front()->Height());
    FMore->SetVisible(true);
    FMore->BringToFront();
}

void TMainToolbarPanel::SetShrinkable(TControl *Control, int MinWidth)
{
    FShrinkable = Control;
    FShrinkMin = MinWidth;
    FShrunkFrom = 0;
}

void TMainToolbarPanel::FillMoreMenu()
{
    FMenu->Clear();
    for (TZpImBtn *B : FOverflow) {
        TMenuItem *Item = FMenu->ItemFastAdd(B->Hint(), B->ImageIndex());
        Item->SetEnabled(B->Enabled());
        Item->SetChecked(B->Down());
        // Chosen, it presses the button as a click would.
        Item->OnClick = [B](TObject *) { B->Press(); };
    }
}

void TMainToolbarPanel::MorePress()
{
    FillMoreMenu();
    const TPoint P = FMore->ClientToScreen(TPoint(0, FMore->Height()));
    FMenu->Popup(P.X, P.Y);
}
