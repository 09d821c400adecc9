/*
 * Sets up a scrolling container and turns touch pans into positions of its two scroll bars. The
 * gesture grabbed in the constructor makes Qt send a prepare event, answered with the range and
 * the current position, and then scroll events that move the bars.
 */
#include "package/tabs/ZpScrollBox.h"

#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>

#include <cmath>

TZpScrollBox::TZpScrollBox(TComponent *AOwner) : TZpScrollingWinControl(AOwner)
{
    SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
        csPannable, csGestures});
    SetBevelInner(bvLowered);
    SetBevelOuter(bvLowered);
    SetBevelKind(bkFlat);
    // Takes touch only, so a mouse drag starts no pan through the scroller.
    QScroller::grabGesture(this, QScroller::TouchGesture);
}

TZpScrollBox::~TZpScrollBox()
{
    QScroller::ungrabGesture(this);
}

void TZpScrollBox::PaintWindow(HDC) {}

// Children changed while the box was hidden leave its bars behind: they are computed again as it
// shows.
void TZpScrollBox::CMVisibleChanged(TMessage &Message)
{
    TZpScrollingWinControl::CMVisibleChanged(Message);
    if (Visible())
        UpdateScrollBars();
}

void TZpScrollBox::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_NCHITTEST)
        DefaultHandler(Message);
    else
        TZpScrollingWinControl::Dispatch(Message);
}

bool TZpScrollBox::event(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ScrollPrepare: {
        auto *P = static_cast<QScrollPrepareEvent *>(Event);
        // A hidden bar gives 0, which locks its axis: with only the vertical bar shown and a range
        // of 200, the content moves between 0 and 200 vertically.
        const int MaxX = HorzScrollBar()->IsScrollBarVisible() ? HorzScrollBar()->CalcRange() : 0;
        const int MaxY = VertScrollBar()->IsScrollBarVisible() ? VertScrollBar()->CalcRange() : 0;
        if (MaxX <= 0 && MaxY <= 0) {
            // An ignored prepare event keeps the scroller from starting.
            P->ignore();
            return true;
        }
        P->setViewportSize(QSizeF(ClientWidth(), ClientHeight()));
        P->setContentPosRange(QRectF(0, 0, MaxX, MaxY));
        // Starting at the bars' positions keeps the content from jumping as the pan begins.
        P->setContentPos(QPointF(HorzScrollBar()->Position(), VertScrollBar()->Position()));
        P->accept();
        return true;
    }
    case QEvent::Scroll: {
        const QPointF Pos = static_cast<QScrollEvent *>(Event)->contentPos();
        // Rounded to whole positions: 120.6 becomes 121.
        HorzScrollBar()->SetPosition(int(std::lround(Pos.x())));
        VertScrollBar()->SetPosition(int(std::lround(Pos.y())));
        return true;
    }
    default: return TZpScrollingWinControl::event(Event);
    }
}
