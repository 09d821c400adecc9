// The own scroll bars serving the text-editing engine.
#include "package/visual/ZpTextScrollBarAdapter.h"

#include "package/visual/ZpScrollBar.h"

TZpTextScrollBarAdapter::TZpTextScrollBarAdapter(TZpWinControl *Host, TZpTextScrollBarKind Kind)
    : FVertical(Kind == tsbVertical)
{
    TZpScrollBarBase *B = nullptr;
    if (FVertical)
        B = new TZpScrollBarVertical(Host);
    else
        B = new TZpScrollBarHorizontal(Host);
    B->SetVisible(false);
    B->SetParent(Host);
    const int T = Host ? Host->GetDPIpix(15) : 15;
    B->SetBounds(0, 0, FVertical ? T : B->Width(), FVertical ? B->Height() : T);
    FBar = B;
}

TZpTextScrollBarAdapter::~TZpTextScrollBarAdapter()
{
    delete FBar.data();
}

TZpScrollBarBase *TZpTextScrollBarAdapter::Bar() const
{
    return FBar.data();
}

int TZpTextScrollBarAdapter::Min() const
{
    return FBar ? FBar->Min() : 0;
}

void TZpTextScrollBarAdapter::SetMin(int Value)
{
    if (FBar)
        FBar->SetPositionMin(Value);
}

int TZpTextScrollBarAdapter::Max() const
{
    return FBar ? FBar->Max() : 0;
}

void TZpTextScrollBarAdapter::SetMax(int Value)
{
    if (FBar)
        FBar->SetPositionMax(Value);
}

int TZpTextScrollBarAdapter::Position() const
{
    return FBar ? FBar->Position() : 0;
}

void TZpTextScrollBarAdapter::SetPosition(int Value)
{
    if (!FBar)
        return;
    FBar->SetPositionAkt(Value);
    // The bar leaves an unchanged position as it is even when a new range or page left it out of
    // its limits; the engine's position always keeps them.
    const int Set = FBar->Position();
    FBar->CheckAndRepairLimits();
    if (FBar->Position() != Set)
        FBar->InvalidateAndCallChanged(false);
}

int TZpTextScrollBarAdapter::PageSize() const
{
    return FBar ? FBar->PageSize() : 0;
}

void TZpTextScrollBarAdapter::SetPageSize(int Value)
{
    if (FBar)
        FBar->SetPageSize(Value);
}

int TZpTextScrollBarAdapter::SmallChange() const
{
    return FBar ? FBar->SmallChange() : 0;
}

void TZpTextScrollBarAdapter::SetSmallChange(int Value)
{
    if (FBar)
        FBar->SetSmallChange(Value);
}

int TZpTextScrollBarAdapter::LargeChange() const
{
    return FBar ? FBar->LargeChange() : 0;
}

void TZpTextScrollBarAdapter::SetLargeChange(int Value)
{
    if (FBar)
        FBar->SetLargeChange(Value);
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

int TZpTextScrollBarAdapter::Thickness() const
{
    if (!FBar)
        return 0;
    return FVertical ? FBar->Width() : FBar->Height();
}

void TZpTextScrollBarAdapter::SetOnChange(TNotifyEvent Value)
{
    if (FBar)
        FBar->OnChange = std::move(Value);
}

std::unique_ptr<IZpTextScrollBar> MakeZpTextScrollBar(TZpWinControl *Host, TZpTextScrollBarKind Kind)
{
    return std::make_unique<TZpTextScrollBarAdapter>(Host, Kind);
}

void RegisterZpTextScrollBars()
{
    if (!ZpTextScrollBarFactory())
        SetZpTextScrollBarFactory(MakeZpTextScrollBar);
}
