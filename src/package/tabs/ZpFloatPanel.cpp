#include "package/tabs/ZpFloatPanel.h"

#include "platform/Forms.h"

TCustomZpFloatPanel::TCustomZpFloatPanel(TComponent *AOwner) : TCustomZpPanel(AOwner)
{
    SetAlign(alNone);
    HookOwner();
}

TCustomZpFloatPanel::~TCustomZpFloatPanel()
{
    UnhookOwner();
}

// Forms, frames and panels carry the resize event the panel follows; other owners are not
// hooked, and such a panel is re-placed only when it is painted or invalidated.
void TCustomZpFloatPanel::HookOwner()
{
    auto *O = dynamic_cast<TControl *>(Owner());
    if (!O || !(dynamic_cast<TCustomForm *>(O) || dynamic_cast<TCustomFrame *>(O) ||
                  dynamic_cast<TCustomZpPanelStyleCtrl *>(O)))
        return;
    FOldResize = O->OnResize;
    O->OnResize = THook{this};
    FHookedOwner = O;
}

// Several float panels on one owner form a chain, each calling the handler it found: the panel
// that goes hands its saved handler to whoever calls it, the owner or the next panel.
void TCustomZpFloatPanel::UnhookOwner()
{
    TControl *O = FHookedOwner;
    FHookedOwner = nullptr;
    // An owner being destroyed calls no handler any more (and its event may be gone already).
    if (!O || O->ComponentState().Contains(csDestroying))
        return;
    TNotifyEvent *Link = &O->OnResize;
    while (const THook *H = Link->target<THook>()) {
        if (H->Panel == this) {
            *Link = FOldResize;
            return;
        }
        Link = &H->Panel->FOldResize;
    }
}

void TCustomZpFloatPanel::SetFloatHorizontal(TFloatHorizontal Value)
{
    if (FFloatHorizontal == Value)
        return;
    FFloatHorizontal = Value;
    ReFloating();
}

void TCustomZpFloatPanel::SetFloatVertical(TFloatVertical Value)
{
    if (FFloatVertical == Value)
        return;
    FFloatVertical = Value;
    ReFloating();
}

void TCustomZpFloatPanel::Loaded()
{
    TCustomZpPanel::Loaded();
    Constraints()->SetMaxHeight(Height());
    Constraints()->SetMinHeight(Height());
    Constraints()->SetMaxWidth(Width());
    Constraints()->SetMinWidth(Width());
    if (auto *O = dynamic_cast<TControl *>(Owner())) {
        FIsFloatH = Width() < O->Width();
        FIsFloatV = Height() < O->Height();
    }
}

void TCustomZpFloatPanel::Invalidate()
{
    TCustomZpPanel::Invalidate();
    ReFloating();
}

void TCustomZpFloatPanel::Paint()
{
    ReFloating();
    TCustomZpPanel::Paint();
}

void TCustomZpFloatPanel::ResizeOwner(TObject *Sender)
{
    ReFloating();
    if (FOldResize)
        FOldResize(Sender);
}

void TCustomZpFloatPanel::ReFloating()
{
    // Moving the panel invalidates it, which would come back here.
    if (FReFloating || ComponentState().Contains(csDesigning) || !Owner() || !Parent())
        return;
    FReFloating = true;
    struct TDone
    {
        bool &Flag;
        ~TDone() { Flag = false; }
    } Done{FReFloating};
    const int OldLeft = Left(), OldTop = Top();
    const TRect R = Parent()->ClientRect();
    const int W = R.Width(), H = R.Height();
    int L = OldLeft, T = OldTop;
    if (Width() < W) {
        FIsFloatH = true;
        switch (FFloatHorizontal) {
        case fhLeft: L = R.Left; break;
        case fhCenter: L = (W - Width()) / 2; break;
        case fhRight: L = W - Width(); break;
        }
    } else if (FIsFloatH) {
        L = R.Left;
        FIsFloatH = false;
    }
    if (Height() < H) {
        FIsFloatV = true;
        switch (FFloatVertical) {
        case fvTop: T = R.Top; break;
        case fvCenter: T = (H - Height()) / 2; break;
        case fvBottom: T = H - Height(); break;
        }
    } else if (FIsFloatV) {
        T = R.Top;
        FIsFloatV = false;
    }
    if (L != OldLeft || T != OldTop) {
        SetBounds(L, T, Width(), Height());
        DoChange();
    }
}
