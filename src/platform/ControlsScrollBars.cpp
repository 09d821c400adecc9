// The window scroll bars of windowed controls (see ScrollBars.h): one record of range, page and
// position per bar, and a Qt scroll bar in the bar's non-client strip that turns the user's
// clicks and drags into WM_HSCROLL / WM_VSCROLL and shows the record.
#include "platform/ScrollBars.h"

#include "platform/Controls.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <vector>

namespace {

// A Qt scroll bar that reports to its control instead of moving on its own.
class TWindowScrollBarWidget : public QScrollBar
{
public:
    // Messages go to Target (the control itself, or a bar control's parent, then with the bar's
    // handle in LParam).
    TWindowScrollBarWidget(Qt::Orientation Orientation, TWinControl *Control, UINT Msg, TWinControl *Target = nullptr)
        : QScrollBar(Orientation, Control), FControl(Target ? Target : Control), FMsg(Msg),
          FBarHandle(Target ? Control->Handle() : 0)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int Action) { ActionTriggered(Action); });
        connect(this, &QAbstractSlider::sliderReleased, this, [this] { Send(SB_THUMBPOSITION, FTrackPos); });
    }

    int FTrackPos = 0;
    bool FTracking = false;
    // The record's position, shown unless the user is dragging the thumb.
    int FShownPos = 0;

protected:
    // Flat, in the colours of the package's own bars: the track, the thumb darker while the
    // pointer is over it, arrow buttons lit while hot and dark while pressed.
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionSlider Opt;
        initStyleOption(&Opt);
        QPainter P(this);
        P.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
        const bool Enabled = isEnabled() && maximum() > minimum();
        const bool Pressed = Opt.state & QStyle::State_Sunken;
        for (QStyle::SubControl Part : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
            const QRect R = style()->subControlRect(QStyle::CC_ScrollBar, &Opt, Part, this);
            const bool Active = Enabled && (Opt.activeSubControls & Part);
            if (Active)
                P.fillRect(R, Pressed ? QColor(0x60, 0x60, 0x60) : QColor(0xDA, 0xDA, 0xDA));
            PaintArrow(P, R, Part == QStyle::SC_ScrollBarAddLine,
                !Enabled ? QColor(0xBF, 0xBF, 0xBF) : Active && Pressed ? QColor(Qt::white) : QColor(0x60, 0x60, 0x60));
        }
        if (!Enabled)
            return;
        const bool Hot = Opt.activeSubControls & (QStyle::SC_ScrollBarSlider | QStyle::SC_ScrollBarAddPage |
                                                  QStyle::SC_ScrollBarSubPage);
        const QRect Thumb = style()->subControlRect(QStyle::CC_ScrollBar, &Opt, QStyle::SC_ScrollBarSlider, this);
        P.fillRect(Thumb, Hot || isSliderDown() ? QColor(0xA6, 0xA6, 0xA6) : QColor(0xCD, 0xCD, 0xCD));
    }
    void PaintArrow(QPainter &P, const QRect &R, bool Plus, const QColor &Color)
    {
        // A small filled triangle, a third of the button across.
        const qreal S = std::max(3.0, std::min(R.width(), R.height()) / 3.0);
        const QPointF C = QRectF(R).center();
        QPolygonF Tri;
        if (orientation() == Qt::Vertical) {
            const qreal D = Plus ? S / 2 : -S / 2;
            Tri << QPointF(C.x() - S, C.y() - D) << QPointF(C.x() + S, C.y() - D) << QPointF(C.x(), C.y() + D);
        } else {
            const qreal D = Plus ? S / 2 : -S / 2;
            Tri << QPointF(C.x() - D, C.y() - S) << QPointF(C.x() - D, C.y() + S) << QPointF(C.x() + D, C.y());
        }
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(Qt::NoPen);
        P.setBrush(Color);
        P.drawPolygon(Tri);
        P.setRenderHint(QPainter::Antialiasing, false);
    }
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        const bool Pressed = isSliderDown() || FPressed;
        QScrollBar::mouseReleaseEvent(Event);
        FPressed = false;
        FTracking = false;
        if (Pressed)
            Send(SB_ENDSCROLL, 0);
        Show(FShownPos);
    }
    void mousePressEvent(QMouseEvent *Event) override
    {
        FPressed = true;
        QScrollBar::mousePressEvent(Event);
    }
    bool event(QEvent *Event) override
    {
        const bool Result = QScrollBar::event(Event);
        // The style's polish makes scroll bars see-through; this one paints every pixel itself,
        // so the control under it is not repainted with it.
        if (Event->type() == QEvent::Polish)
            setAttribute(Qt::WA_OpaquePaintEvent);
        return Result;
    }

public:
    void Show(int Pos)
    {
        FShownPos = Pos;
        if (FTracking)
            return;
        const QSignalBlocker Block(this);
        setValue(Pos);
    }

private:
    void ActionTriggered(int Action)
    {
        switch (Action) {
        case SliderSingleStepAdd: Send(SB_LINEDOWN, 0); break;
        case SliderSingleStepSub: Send(SB_LINEUP, 0); break;
        case SliderPageStepAdd: Send(SB_PAGEDOWN, 0); break;
        case SliderPageStepSub: Send(SB_PAGEUP, 0); break;
        case SliderToMinimum: Send(SB_TOP, 0); break;
        case SliderToMaximum: Send(SB_BOTTOM, 0); break;
        case SliderMove:
            FTracking = true;
            FTrackPos = sliderPosition();
            Send(SB_THUMBTRACK, FTrackPos);
            return; // the thumb stays where the pointer has it
        default: return;
        }
        // Qt would apply its own step now; the bar shows what the control made of the message.
        setSliderPosition(FShownPos);
    }
    void Send(int Code, int Pos)
    {
        FControl->Perform(FMsg, MAKEWPARAM(Code, Pos), LPARAM(FBarHandle));
        // The track position is the thumb's while the control handles the final position, as on
        // Windows: a control that reads it with GetScrollInfo (SIF_TRACKPOS) moves there.
        if (Code == SB_THUMBPOSITION)
            FTracking = false;
    }

    TWinControl *FControl;
    UINT FMsg;
    HWND FBarHandle;
    bool FPressed = false;
};

// The corner between the two bars, in the face colour; a widget so that children scrolled
// under it stay covered, as under the bars.
class TScrollBarCorner : public QWidget
{
public:
    explicit TScrollBarCorner(QWidget *Parent) : QWidget(Parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter P(this);
        P.fillRect(rect(), ToQColor(ColorToRGB(clBtnFace)));
    }
};

struct TBarRecord
{
    int Min = 0;
    int Max = 100;
    UINT Page = 0;
    int Pos = 0;
    TWindowScrollBarWidget *Widget = nullptr;
};

} // namespace

struct TWindowScrollBars
{
    TBarRecord Bars[2]; // SB_HORZ, SB_VERT
    TScrollBarCorner *Corner = nullptr;

    static DWORD StyleBit(int Bar) { return Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

    static int MaxPos(const TBarRecord &B)
    {
        return std::max(B.Min, B.Max - std::max(int(B.Page), 1) + 1);
    }
    static bool Scrollable(const TBarRecord &B) { return B.Max > B.Min && int(B.Page) <= B.Max - B.Min; }

    // What fMask names, the page kept within the range and the position within its bounds.
    static void Apply(TBarRecord &B, const TScrollInfo &Info)
    {
        if (Info.fMask & SIF_RANGE) {
            B.Min = Info.nMin;
            B.Max = std::max(Info.nMin, Info.nMax);
        }
        if (Info.fMask & SIF_PAGE)
            B.Page = Info.nPage;
        B.Page = UINT(std::min<long long>(B.Page, (long long)B.Max - B.Min + 1));
        if (Info.fMask & SIF_POS)
            B.Pos = Info.nPos;
        B.Pos = std::clamp(B.Pos, B.Min, MaxPos(B));
    }
    static void Fill(const TBarRecord &B, TScrollInfo &Info)
    {
        if (Info.fMask & SIF_RANGE) {
            Info.nMin = B.Min;
            Info.nMax = B.Max;
        }
        if (Info.fMask & SIF_PAGE)
            Info.nPage = B.Page;
        if (Info.fMask & SIF_POS)
            Info.nPos = B.Pos;
        if (Info.fMask & SIF_TRACKPOS)
            Info.nTrackPos = B.Widget && B.Widget->FTracking ? B.Widget->FTrackPos : B.Pos;
    }

    static void Sync(TBarRecord &B)
    {
        if (!B.Widget)
            return;
        const QSignalBlocker Block(B.Widget);
        B.Widget->setRange(B.Min, MaxPos(B));
        B.Widget->setPageStep(std::max(1, int(B.Page)));
        B.Widget->Show(B.Pos);
    }
};

TWindowScrollBars *TWinControl::ScrollBars()
{
    if (!FScrollBars)
        FScrollBars = new TWindowScrollBars;
    return FScrollBars;
}

void TWinControl::FreeScrollBars()
{
    if (!FScrollBars)
        return;
    for (TBarRecord &B : FScrollBars->Bars)
        delete B.Widget;
    delete FScrollBars->Corner;
    delete FScrollBars;
    FScrollBars = nullptr;
}

void TWinControl::LayoutScrollBars()
{
    if (!FScrollBars && !(FStyle & (WS_HSCROLL | WS_VSCROLL)))
        return;
    if (IsTopLevelWindow() || IsDestroying())
        return;
    TWindowScrollBars *S = ScrollBars();
    const TRect C = FClientInWindow;
    for (int Bar : {SB_HORZ, SB_VERT}) {
        TBarRecord &B = S->Bars[Bar];
        if (!(FStyle & TWindowScrollBars::StyleBit(Bar))) {
            if (B.Widget)
                B.Widget->hide();
            continue;
        }
        if (!B.Widget) {
            B.Widget = new TWindowScrollBarWidget(Bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, this,
                Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL);
            TWindowScrollBars::Sync(B);
        }
        if (Bar == SB_VERT) {
            const int W = GetSystemMetricsForDpi(SM_CXVSCROLL, CurrentPPI());
            const int X = (FExStyle & WS_EX_LEFTSCROLLBAR) ? C.Left - W : C.Right;
            B.Widget->setGeometry(X, C.Top, W, C.Height());
        } else {
            B.Widget->setGeometry(C.Left, C.Bottom, C.Width(), GetSystemMetricsForDpi(SM_CYHSCROLL, CurrentPPI()));
        }
        B.Widget->setEnabled(TWindowScrollBars::Scrollable(B) && Enabled());
        B.Widget->show();
    }
    const bool Both = (FStyle & WS_HSCROLL) && (FStyle & WS_VSCROLL);
    if (Both && !S->Corner)
        S->Corner = new TScrollBarCorner(this);
    if (S->Corner) {
        if (Both) {
            const QRect V = S->Bars[SB_VERT].Widget->geometry(), H = S->Bars[SB_HORZ].Widget->geometry();
            S->Corner->setGeometry(V.left(), H.top(), V.width(), H.height());
        }
        S->Corner->setVisible(Both);
    }
    RaiseScrollBars();
}

QRegion TWinControl::ScrollBarsRegion() const
{
    QRegion R;
    if (!FScrollBars)
        return R;
    for (const TBarRecord &B : FScrollBars->Bars)
        if (B.Widget && !B.Widget->isHidden())
            R += B.Widget->geometry();
    if (FScrollBars->Corner && !FScrollBars->Corner->isHidden())
        R += FScrollBars->Corner->geometry();
    return R;
}

void TWinControl::RaiseScrollBars()
{
    // Child windows are clipped to the client area on the system this stands in for; here a
    // child scrolled into a strip would paint over its bar, so the bars (and the corner between
    // them) stay above all children.
    if (!FScrollBars)
        return;
    std::vector<QWidget *> Top;
    for (TBarRecord &B : FScrollBars->Bars)
        if (B.Widget && !B.Widget->isHidden())
            Top.push_back(B.Widget);
    if (FScrollBars->Corner && !FScrollBars->Corner->isHidden())
        Top.push_back(FScrollBars->Corner);
    // Already on top in this order (a raise repaints the bar, as after every scroll step).
    const QObjectList &Kids = QObject::children();
    if (Kids.size() >= qsizetype(Top.size()) &&
        std::equal(Top.begin(), Top.end(), Kids.end() - qsizetype(Top.size())))
        return;
    for (QWidget *W : Top)
        W->raise();
}

int SetScrollInfo(HWND Wnd, int Bar, const TScrollInfo &Info, bool Redraw)
{
    if (Bar == SB_CTL) {
        auto *C = dynamic_cast<TScrollBarControl *>(FindControl(Wnd));
        return C ? C->SetInfo(Info, Redraw) : 0;
    }
    TWinControl *W = FindControl(Wnd);
    if (!W || (Bar != SB_HORZ && Bar != SB_VERT))
        return 0;
    TBarRecord &B = W->ScrollBars()->Bars[Bar];
    TWindowScrollBars::Apply(B, Info);
    if (Info.fMask & (SIF_RANGE | SIF_PAGE)) {
        // Nothing to scroll: the bar goes (or is disabled when asked to stay); room: it comes.
        const bool Show = TWindowScrollBars::Scrollable(B) || (Info.fMask & SIF_DISABLENOSCROLL);
        const DWORD Bit = TWindowScrollBars::StyleBit(Bar);
        if (Show != bool(W->FStyle & Bit)) {
            const TRect Old = W->ClientRect();
            W->FStyle = Show ? (W->FStyle | Bit) : (W->FStyle & ~Bit);
            W->UpdateNonClient();
            W->QWidget::update();
            const TRect New = W->ClientRect();
            if (Old.Width() != New.Width() || Old.Height() != New.Height())
                W->Perform(WM_SIZE, 0, MAKELPARAM(New.Width(), New.Height()));
        }
    }
    TWindowScrollBars::Sync(B);
    W->LayoutScrollBars();
    if (Redraw && B.Widget)
        B.Widget->update();
    return B.Pos;
}

bool GetScrollInfo(HWND Wnd, int Bar, TScrollInfo &Info)
{
    if (Bar == SB_CTL) {
        auto *C = dynamic_cast<TScrollBarControl *>(FindControl(Wnd));
        return C && (C->GetInfo(Info), true);
    }
    TWinControl *W = FindControl(Wnd);
    if (!W || (Bar != SB_HORZ && Bar != SB_VERT))
        return false;
    TWindowScrollBars::Fill(W->ScrollBars()->Bars[Bar], Info);
    return true;
}

int GetScrollPos(HWND Wnd, int Bar)
{
    TScrollInfo Info;
    Info.fMask = SIF_POS;
    return GetScrollInfo(Wnd, Bar, Info) ? Info.nPos : 0;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw)
{
    const int Old = GetScrollPos(Wnd, Bar);
    TScrollInfo Info;
    Info.fMask = SIF_POS;
    Info.nPos = Pos;
    SetScrollInfo(Wnd, Bar, Info, Redraw);
    return Old;
}

QScrollBar *WindowScrollBarWidget(HWND Wnd, int Bar)
{
    TWinControl *W = FindControl(Wnd);
    if (!W || !W->FScrollBars || (Bar != SB_HORZ && Bar != SB_VERT))
        return nullptr;
    QScrollBar *S = W->FScrollBars->Bars[Bar].Widget;
    return S && !S->isHidden() ? S : nullptr;
}

int VertScrollTarget(HWND Wnd, WPARAM WParam, int Top, int Page, int Last)
{
    switch (LOWORD(WParam)) {
    case SB_LINEUP: return Top - 1;
    case SB_LINEDOWN: return Top + 1;
    case SB_PAGEUP: return Top - Page;
    case SB_PAGEDOWN: return Top + Page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return Last;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        TScrollInfo I;
        I.fMask = SIF_TRACKPOS;
        return GetScrollInfo(Wnd, SB_VERT, I) ? I.nTrackPos : int(HIWORD(WParam));
    }
    default: return Top;
    }
}

int HorzScrollTarget(WPARAM WParam, int Pos, int Line, int Page, int Last)
{
    switch (LOWORD(WParam)) {
    case SB_LINELEFT: return Pos - Line;
    case SB_LINERIGHT: return Pos + Line;
    case SB_PAGELEFT: return Pos - Page;
    case SB_PAGERIGHT: return Pos + Page;
    case SB_LEFT: return 0;
    case SB_RIGHT: return Last;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return int(HIWORD(WParam));
    default: return Pos;
    }
}

// ---------------------------------------------------------------------------------------------
// The scroll-bar control

struct TScrollBarControl::TBar
{
    TBarRecord Rec;
    bool ArrowsEnabled = true;
};

TScrollBarControl::TScrollBarControl(TWinControl *AParent, DWORD Style)
    : TWinControl(AParent), FBar(std::make_unique<TBar>()), FVertical(Style & SBS_VERT)
{
    SetParent(AParent);
    FBar->Rec.Widget = new TWindowScrollBarWidget(FVertical ? Qt::Vertical : Qt::Horizontal, this,
        FVertical ? WM_VSCROLL : WM_HSCROLL, AParent);
    TWindowScrollBars::Sync(FBar->Rec);
    FBar->Rec.Widget->show();
    UpdateEnabled();
}

TScrollBarControl::~TScrollBarControl() = default;

void TScrollBarControl::Resize()
{
    TWinControl::Resize();
    FBar->Rec.Widget->setGeometry(0, 0, Width(), Height());
}

int TScrollBarControl::SetInfo(const TScrollInfo &Info, bool Redraw)
{
    TBarRecord &B = FBar->Rec;
    TWindowScrollBars::Apply(B, Info);
    TWindowScrollBars::Sync(B);
    UpdateEnabled();
    if (Redraw)
        B.Widget->update();
    return B.Pos;
}

void TScrollBarControl::GetInfo(TScrollInfo &Info) const
{
    TWindowScrollBars::Fill(FBar->Rec, Info);
}

void TScrollBarControl::EnableArrows(bool Value)
{
    FBar->ArrowsEnabled = Value;
    UpdateEnabled();
}

bool TScrollBarControl::BarEnabled() const
{
    return FBar->Rec.Widget->isEnabled();
}

QScrollBar *TScrollBarControl::BarWidget() const
{
    return FBar->Rec.Widget;
}

void TScrollBarControl::UpdateEnabled()
{
    FBar->Rec.Widget->setEnabled(FBar->ArrowsEnabled && FBar->Rec.Max > FBar->Rec.Min);
}

bool EnableScrollBar(HWND Wnd, int Bar, UINT Arrows)
{
    if (Bar != SB_CTL)
        return false;
    auto *C = dynamic_cast<TScrollBarControl *>(FindControl(Wnd));
    if (!C)
        return false;
    C->EnableArrows(Arrows != ESB_DISABLE_BOTH);
    return true;
}
