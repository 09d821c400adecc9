#pragma once
// What the text-editing engine needs of its two scroll bars: the model of a flat scroll bar (Min,
// Max, Position, PageSize, the two steps), its visibility and bounds in the host, and its change
// event. The package's own drawn scroll bars (TZpScrollBarVertical, TZpScrollBarHorizontal of the
// visual core) serve it through an adapter whose factory the core registers when it starts; a host
// may set its own before, and without a factory the engine works without scroll bars.
#include "platform/Component.h"
#include "platform/Types.h"

#include <functional>
#include <memory>

class TZpWinControl;

enum TZpTextScrollBarKind { tsbHorizontal, tsbVertical };

class IZpTextScrollBar
{
public:
    virtual ~IZpTextScrollBar() = default;

    virtual int Min() const = 0;
    virtual void SetMin(int Value) = 0;
    virtual int Max() const = 0;
    virtual void SetMax(int Value) = 0;
    // Setting it limits it to Min .. Max - PageSize (Min when the page is larger); no OnChange.
    virtual int Position() const = 0;
    virtual void SetPosition(int Value) = 0;
    virtual int PageSize() const = 0;
    virtual void SetPageSize(int Value) = 0;
    virtual int SmallChange() const = 0;
    virtual void SetSmallChange(int Value) = 0;
    virtual int LargeChange() const = 0;
    virtual void SetLargeChange(int Value) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool Value) = 0;
    // In the host's client coordinates; the thickness is the width of a vertical bar and the
    // height of a horizontal one.
    virtual TRect BoundsRect() const = 0;
    virtual void SetBoundsRect(const TRect &Value) = 0;
    virtual int Thickness() const = 0;
    // Fired when the user moves the bar.
    virtual void SetOnChange(TNotifyEvent Value) = 0;
};

// Makes a hidden bar of that kind in Host (owner and parent), at its left or top edge.
using TZpTextScrollBarFactory = std::function<std::unique_ptr<IZpTextScrollBar>(TZpWinControl *Host, TZpTextScrollBarKind Kind)>;

// The package-wide factory (empty until the visual core registers the package's bars).
const TZpTextScrollBarFactory &ZpTextScrollBarFactory();
void SetZpTextScrollBarFactory(TZpTextScrollBarFactory Factory);
