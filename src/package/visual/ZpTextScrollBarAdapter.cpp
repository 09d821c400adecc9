// The own scroll bars serving the text-editing engine.
#include "package/visual/ZpTextScrollBarAdapter.h"

#include "package/visual/ZpScrollBar.h"

// Without a host the thickness stays at 15 unscaled.
TZpTextScrollBarAdapter::TZpTextScrollBarAdapter(TZpWinControl *Host, TZpTextScrollBarKind Kind)
    : FVertical(Kind == tsbVertical)
{
    TZpScrollBarBase *B = nullptr;
    if (FVertical)
        B = new TZpScrollBarVertical(Host);
    else
        B = new TZpScrollBarHorizontal(Host);
    // Hidden before it gets its parent, so that the bar does not show up until SetVisible asks for
    // it.
    B->SetVisible(false);
    B->SetParent(Host);
    const int T = Host ? Host->GetDPIpix(15) : 15;
    // Just the thickness is set here; the length stays the bar's own until SetBoundsRect.
    B->SetBounds(0, 0, FVertical ? T : B->Width(), FVertical ? B->Height() : T);
    FBar = B;
}

TZpTextScrollBarAdapter::~TZpTextScrollBarAdapter()
{
    // The QPointer turns null when the host deletes the bar first, and deleting null does nothing,
    // so the bar is not freed twice.
    delete FBar.data();
}

TZpScrollBarBase *TZpTextScrollBarAdapter::Bar() const
{
    return FBar.data();
}

// The getters below pass a member pointer through here, which keeps the check for a freed bar in
// one place.
int TZpTextScrollBarAdapter::Get(int (TZpScrollBarBase::*Getter)() const) const
{
    return FBar ? (FBar.data()->*Getter)() : 0;
}

// Once the bar is gone the value is dropped silently.
void TZpTextScrollBarAdapter::Set(void (TZpScrollBarBase::*Setter)(int), int Value)
{
    if (FBar)
        (FBar.data()->*Setter)(Value);
}

int TZpTextScrollBarAdapter::Min() const { return Get(&TZpScrollBarBase::Min); }
void TZpTextScrollBarAdapter::SetMin(int Value) { Set(&TZpScrollBarBase::SetPositionMin, Value); }
int TZpTextScrollBarAdapter::Max() const { return Get(&TZpScrollBarBase::Max); }
void TZpTextScrollBarAdapter::SetMax(int Value) { Set(&TZpScrollBarBase::SetPositionMax, Value); }
int TZpTextScrollBarAdapter::Position() const { return Get(&TZpScrollBarBase::Position); }
int TZpTextScrollBarAdapter::PageSize() const { return Get(&TZpScrollBarBase::PageSize); }
void TZpTextScrollBarAdapter::SetPageSize(int Value) { Set(&TZpScrollBarBase::SetPageSize, Value); }
int TZpTextScrollBarAdapter::SmallChange() const { return Get(&TZpScrollBarBase::SmallChange); }
void TZpTextScrollBarAdapter::SetSmallChange(int Value) { Set(&TZpScrollBarBase::SetSmallChange, Value); }
int TZpTextScrollBarAdapter::LargeChange() const { return Get(&TZpScrollBarBase::LargeChange); }
void TZpTextScrollBarAdapter::SetLargeChange(int Value) { Set(&TZpScrollBarBase::SetLargeChange, Value); }

void TZpTextScrollBarAdapter::SetPosition(int Value)
{
    if (!FBar)
        return;
    FBar->SetPositionAkt(Value);
    // The bar leaves an unchanged position as it is even when a new range or page left it out of
    // its limits; the engine's position always keeps them.
    const int Stored = FBar->Position();
    // The position is read before and after the repair, so the extra redraw and change call happen
    // just when the repair has moved it.
    FBar->CheckAndRepairLimits();
    if (FBar->Position() != Stored)
        FBar->InvalidateAndCallChanged(false);
}

bool TZpTextScrollBarAdapter::Visible() const
{
    return FBar && FBar->Visible();
}

void TZpTextScrollBarAdapter::SetVisible(bool Value)
{
    if (FBar)
        FBar->SetVisible(Value);
}

TRect TZpTextScrollBarAdapter::BoundsRect() const
{
    return FBar ? FBar->BoundsRect() : TRect();
}

void TZpTextScrollBarAdapter::SetBoundsRect(const TRect &Value)
{
    if (FBar)
        FBar->SetBoundsRect(Value);
}

// The size across the scrolling direction: the width of a vertical bar, the height of a horizontal
// one.
int TZpTextScrollBarAdapter::Thickness() const
{
    if (!FBar)
        return 0;
    return FVertical ? FBar->Width() : FBar->Height();
}

// The handler lives in the bar itself, so it is gone together with the bar.
void TZpTextScrollBarAdapter::SetOnChange(TNotifyEvent Value)
{
    if (FBar)
        FBar->OnChange = std::move(Value);
}

std::unique_ptr<IZpTextScrollBar> MakeZpTextScrollBar(TZpWinControl *Host, TZpTextScrollBarKind Kind)
{
    return std::make_unique<TZpTextScrollBarAdapter>(Host, Kind);
}

// Calling it again changes nothing, as the factory is then already set.
void RegisterZpTextScrollBars()
{
    if (!ZpTextScrollBarFactory())
        SetZpTextScrollBarFactory(MakeZpTextScrollBar);
}
