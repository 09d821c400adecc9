#pragma once
// The package's general scrolling container: the scrolling base with a lowered flat bevel, touch
// panning (a kinetic scroller on touch screens, the pan gesture of the base elsewhere) and no
// painted background of its own. Forms place it in their descriptions or make it in code; the
// scroll-page stack uses a descendant as its page area.
#include "package/visual/ZpScrollingWinControl.h"

class TZpScrollBox : public TZpScrollingWinControl
{
    ZP_CLASSNAME(TZpScrollBox)
public:
    explicit TZpScrollBox(TComponent *AOwner);
    // Gives the touch gesture back (its recogniser goes with it).
    ~TZpScrollBox() override;

protected:
    void PaintWindow(HDC DC) override;
    void CMVisibleChanged(TMessage &Message) override;
    void Dispatch(TMessage &Message) override;
    // The touch scroller's preparation and scrolling move the two bars.
    bool event(QEvent *Event) override;
};
