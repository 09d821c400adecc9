/*
 * Shows a frameless, top-most hint balloon whose pointer tip touches a given screen point, and
 * closes it on a mouse press or when its time runs out. TZpBalloon is the window: ShowBalloon lays
 * out icon, title and text, sizes the form from them, has MakeRegion cut its outline, then starts
 * the timer. TZpBalloonControl holds the settings and creates a new TZpBalloon for every show,
 * closing the previous one first. The two point at each other, so whichever side goes first has to
 * cut or use that link in the right order.
 */
#include "package/tabs/ZpBalloon.h"

#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "platform/Application.h"
#include "platform/StringList.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr UINT WM_SIZE_MSG = 0x0005;
constexpr WPARAM SIZE_MINIMIZED = 1;

// True when the balloon's body lies above the point, which puts the pointer on its bottom edge.
// The names tell where the body goes, not where the pointer is.
bool Above(TZpBalloonPosition P)
{
    return P == blnArrowTopLeft || P == blnArrowTopRight;
}

// Half of N rounded to even on a tie, as the middle of a rectangle is taken.
int HalfToEven(int N)
{
    // With the default rounding mode 5 gives 2 (from 2.5) and 7 gives 4 (from 3.5).
    return int(std::nearbyint(N / 2.0));
}

} // namespace

int ZpBalloonImageIndex(TZpBalloonType Type)
{
    switch (Type) {
    case blnError: return 3;
    case blnWarning: return 60;
    default: return 129;
    }
}

// Rows are the vertical choice and columns the horizontal one. The enum values are the indexes, so
// both must lie in 0 to 2 and keep their order in step with the table.
TZpBalloonPosition ZpBalloonPositionFor(TZpBalloonHoriz Horiz, TZpBalloonVert Vert)
{
    static const TZpBalloonPosition Table[3][3] = {
        {blnArrowTopLeft, blnArrowTopLeft, blnArrowTopRight},
        {blnArrowBottomLeft, blnArrowBottomRight, blnArrowTopRight},
        {blnArrowBottomLeft, blnArrowBottomRight, blnArrowBottomRight},
    };
    return Table[Vert][Horiz];
}

// The balloon --------------------------------------------------------------------------------------

TZpBalloon::TZpBalloon(TComponent *AOwner) : TCustomForm(AOwner)
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(clZpBalloon);
    QWidget::setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus);
    QWidget::setAttribute(Qt::WA_ShowWithoutActivating);
    // The labels and the image get this handler as well as the form's own MouseDown, so a press on
    // the content closes the balloon too.
    auto CloseOnPress = [this](TObject *, TMouseButton, TShiftState, int, int) { CloseBalloon(); };
    auto Label = [&](int Left, int Top) {
        auto *L = new TZpLabel(this);
        L->SetParent(this);
        L->SetParentColor(true);
        L->SetWordWrap(false);
        L->SetAutoSize(true);
        L->SetHTMLEnabled(true);
        L->SetBounds(Left, Top, L->Width(), L->Height());
        L->OnMouseDown = CloseOnPress;
        return L;
    };
    FTitle = Label(D(38), D(16));
    FText = Label(D(10), D(16));
    FBitmap = new TZpImage(this);
    FBitmap->SetParent(this);
    FBitmap->SetTransparent(true);
    FBitmap->SetImageListForControlType(ilt24);
    const int Icon = ZpCoreGetDPIInfo()->GetDPIpxForImageListType(ilt24);
    FBitmap->SetBounds(D(10), D(10), Icon, Icon);
    FBitmap->OnMouseDown = CloseOnPress;
    FTimerExit = new TTimer(this);
    // Stays off until ShowBalloon has set the real duration.
    FTimerExit->SetEnabled(false);
    FTimerExit->SetInterval(0);
    FTimerExit->SetOnTimer([this](TObject *) { CloseBalloon(); });
}

TZpBalloon::~TZpBalloon() = default;

TZpDPIInfo *TZpBalloon::ZpCoreGetDPIInfo()
{
    return GetZpCore()->GetDPIInfoForDPI(CurrentPPI());
}

// Scales a design-time pixel value to the form's current DPI. Every layout distance goes through
// it, so the content and the outline keep the same proportions.
int TZpBalloon::D(int Value)
{
    return ZpCoreGetDPIInfo()->GetDPIpix(Value);
}

void TZpBalloon::CreateParams(TCreateParams &Params)
{
    TCustomForm::CreateParams(Params);
    Params.Style = (Params.Style & ~(WS_CAPTION | WS_THICKFRAME | WS_SYSMENU)) | WS_POPUP;
    Params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WndParent = 0;
}

void TZpBalloon::WndProc(TMessage &Message)
{
    // A minimise request shows the window again.
    if (Message.Msg == WM_SIZE_MSG && Message.WParam == SIZE_MINIMIZED && Visible())
        QWidget::showNormal();
    TCustomForm::WndProc(Message);
}

bool TZpBalloon::event(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::WindowStateChange:
        // Passes a minimise noticed by Qt on to WndProc as the Windows message, so that restoring
        // the window is handled in one place.
        if (QWidget::isMinimized())
            Perform(WM_SIZE_MSG, SIZE_MINIMIZED, 0);
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Show:
        // Back on top of the other top-most windows, without taking the focus.
        QWidget::raise();
        break;
    default: break;
    }
    return TCustomForm::event(Event);
}

void TZpBalloon::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomForm::MouseDown(Button, Shift, X, Y);
    CloseBalloon();
}

// Draws the outline over the normal painting. FFrame is null until MakeRegion has run, and
// transparent except for its border pixels.
void TZpBalloon::PaintWindow(HDC DC)
{
    TCustomForm::PaintWindow(DC);
    if (!FFrame.isNull())
        DC->DrawImage(TRect(0, 0, FFrame.width(), FFrame.height()), FFrame,
            TRect(0, 0, FFrame.width(), FFrame.height()), true);
}

// Builds the window mask and the border image for the current FPosition, so that must be set
// first. W and H are the whole window, pointer included; AH and AW are the pointer's height and
// full width.
void TZpBalloon::MakeRegion(int W, int H, int AH, int AW)
{
    const int R = D(7);
    const bool Up = Above(FPosition);
    QPainterPath Shape;
    Shape.setFillRule(Qt::WindingFill);
    if (Up)
        Shape.addRoundedRect(QRectF(0, 0, W, H + D(2) - AH), R / 2.0, R / 2.0);
    else
        Shape.addRoundedRect(QRectF(0, D(2) + AH, W, H - D(2) - AH), R / 2.0, R / 2.0);
    // The shape's pixels: a crisp mask at every DPI.
    QImage Mask(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32);
    Mask.fill(0);
    {
        QPainter P(&Mask);
        P.setRenderHint(QPainter::Antialiasing, false);
        P.fillPath(Shape, Qt::black);
        // The pointer, row by row: its tip is the pixel that has the point as its corner.
        const bool Right = FPosition == blnArrowTopRight || FPosition == blnArrowBottomRight;
        for (int J = 0; J < AH; ++J) {
            const int Y = Up ? H - 1 - J : D(2) + J;
            // Rows widen from the tip towards the body: with AW and AH both 20, row 0 is 1 pixel
            // wide and row 19 is 20. The max keeps the tip visible when the division gives 0.
            const int Wide = std::max(1, AW * (J + 1) / AH);
            const int X = Right ? D(20) : W - D(20) - Wide;
            P.fillRect(X, Y, Wide, 1, Qt::black);
        }
    }
    FRegion = QRegion();
    // Positions beyond the image count as outside. This keeps pixel() within range and makes shape
    // pixels on the image's edge part of the frame below.
    auto In = [&](int X, int Y) { return X >= 0 && Y >= 0 && X < W && Y < H && qAlpha(Mask.pixel(X, Y)) != 0; };
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W;) {
            if (!In(X, Y)) {
                ++X;
                continue;
            }
            // Collects a horizontal run, so the region gets one rectangle per run instead of one
            // per pixel. Set pixels 3 to 8 give E = 9 and a width of 6.
            int E = X;
            while (E < W && In(E, Y))
                ++E;
            FRegion += QRect(X, Y, E - X, 1);
            X = E;
        }
    // The frame: the shape's pixels next to a pixel outside it.
    FFrame = QImage(Mask.size(), QImage::Format_ARGB32_Premultiplied);
    FFrame.fill(0);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if (In(X, Y) && (!In(X - 1, Y) || !In(X + 1, Y) || !In(X, Y - 1) || !In(X, Y + 1)))
                FFrame.setPixel(X, Y, qRgb(0, 0, 0));
    QWidget::setMask(FRegion);
    Invalidate();
}

void TZpBalloon::ShowBalloon(int ALeft, int ATop, const QString &Title, const QString &Text, TZpBalloonType Type,
    int Duration, TZpBalloonPosition Position, bool HTMLEnabled)
{
    const int AH = D(20), AW = D(20);
    FPosition = Position;
    // The labels always interpret HTML, so plain text has to be escaped before it is put in bold.
    // Text passed as HTML is used unchanged and gets no added bold.
    auto Markup = [HTMLEnabled](const QString &S) {
        return HTMLEnabled ? S : QStringLiteral("<b>") + ConvertStrToBeHTMLSafe(S) + QStringLiteral("</b>");
    };
    // A pointer on the top edge needs room, so the content moves down by its height. With the
    // pointer below, H grows by AH instead. Unscaled, a text 13 high gives 58 + 13 + 10 = 81 one
    // way and 38 + 13 + 10 + 20 = 81 the other.
    const int Drop = Above(Position) ? 0 : AH;
    FBitmap->SetTop(D(10) + Drop);
    FTitle->SetTop(D(16) + Drop);
    FTitle->SetCaption(Markup(Title));
    FTitle->DoAutosize();
    FText->SetTop(D(10) + D(28) + Drop);
    FText->SetCaption(Markup(Text));
    FText->DoAutosize();
    FBitmap->SetImageIndex(ZpBalloonImageIndex(Type));

    int H = FText->Top() + FText->Height() + D(10);
    if (Above(Position))
        H += AH;
    // Relies on both labels having been autosized to their new captions above.
    const int W = std::max(FTitle->Left() + FTitle->Width(), FText->Left() + FText->Width()) + D(10);
    int L = 0, T = 0;
    // These offsets mirror the pointer's place in MakeRegion; change both together. Unscaled, for
    // blnArrowTopLeft at 300, 500 with W = 200 and H = 81, the window goes to 120, 419. The tip is
    // its pixel 179, 80, which is screen pixel 299, 499, with its lower right corner on the point.
    switch (Position) {
    case blnArrowTopLeft: L = ALeft + D(20) - W; T = ATop - H; break;
    case blnArrowTopRight: L = ALeft - D(20); T = ATop - H; break;
    case blnArrowBottomRight: L = ALeft - D(20); T = ATop - D(2); break;
    case blnArrowBottomLeft: L = ALeft + D(20) - W; T = ATop - D(2); break;
    }
    SetBounds(L, T, W, H);
    MakeRegion(W, H, AH, AW);
    // Shown without activation: the focus stays where it is.
    SetVisible(true);
    // Duration is in seconds, so 5 becomes 5000 ms; negative values count as 0. Switching the
    // timer off and on makes the time run from this show.
    FTimerExit->SetEnabled(false);
    FTimerExit->SetInterval(unsigned(std::max(Duration, 0)) * 1000u);
    FTimerExit->SetEnabled(true);
}

void TZpBalloon::ShowControlBalloon(TControl *Control, TZpBalloonHoriz Horiz, TZpBalloonVert Vert,
    const QString &Title, const QString &Text, TZpBalloonType Type, int Duration, bool HTMLEnabled)
{
    TRect R;
    if (Control && (dynamic_cast<TWinControl *>(Control) || dynamic_cast<TGraphicControl *>(Control))) {
        // Left and Top are relative to the parent, so the parent does the conversion, which also
        // works for graphic controls. Without a parent they are taken as screen coordinates.
        const TPoint O = Control->Parent() ? Control->Parent()->ClientToScreen(TPoint{Control->Left(), Control->Top()})
                                           : TPoint{Control->Left(), Control->Top()};
        R = TRect(O.X, O.Y, O.X + Control->Width(), O.Y + Control->Height());
    }
    const int Y = Vert == blnTop ? R.Top : Vert == blnCenter ? R.Top + HalfToEven(R.Height()) : R.Bottom;
    const int X = Horiz == blnLeft ? R.Left : Horiz == blnMiddle ? R.Left + HalfToEven(R.Width()) : R.Right;
    ShowBalloon(X, Y, Title, Text, Type, Duration, ZpBalloonPositionFor(Horiz, Vert), HTMLEnabled);
}

// Ends the balloon for good: it is hidden and released, and the next show uses a new one. The
// guard makes repeated calls, such as a press followed by the timer, harmless. While still linked
// to its control, it also empties that control's text, which must then be set again before another
// show.
void TZpBalloon::CloseBalloon()
{
    if (FClosing)
        return;
    FClosing = true;
    FTimerExit->SetEnabled(false);
    if (FDriverBalloonControl)
        FDriverBalloonControl->Text()->Clear();
    Hide();
    // Release puts off the destruction, since this may be running inside an event handler of the
    // form or of one of its children.
    Release();
}

// The balloon control -------------------------------------------------------------------------------

TZpBalloonControl::TZpBalloonControl(TComponent *AOwner) : TComponent(AOwner), FText(std::make_unique<TStringList>())
{
}

// The balloon may outlive this object; unlinking it keeps CloseBalloon from reaching a destroyed
// control.
TZpBalloonControl::~TZpBalloonControl()
{
    if (FBalloon)
        FBalloon->SetDriverBalloonControl(nullptr);
}

void TZpBalloonControl::SetText(TStringList *Value)
{
    FText->Assign(Value);
}

QString TZpBalloonControl::TrimmedText() const
{
    // A string list's text ends with a line break, which would otherwise reach the label's
    // caption.
    return FText->Text().trimmed();
}

TZpBalloon *TZpBalloonControl::NewBalloon(TComponent *BalloonOwner)
{
    // Closing the old balloon first keeps at most one linked to this control.
    HideControlBalloon();
    auto *B = new TZpBalloon(BalloonOwner);
    B->AfterConstruction();
    B->SetDriverBalloonControl(this);
    FBalloon = B;
    return B;
}

void TZpBalloonControl::ShowControlBalloon()
{
    // Returns before NewBalloon, so with no control set a balloon already showing is left alone.
    if (!FControl)
        return;
    NewBalloon(Owner())->ShowControlBalloon(FControl, FHorizontal, FVertical, FTitle, TrimmedText(), FBalloonType,
        FDuration, FHTMLEnabled);
}

void TZpBalloonControl::ShowPixelBalloon()
{
    // Having no owner, this balloon is freed through its own CloseBalloon.
    NewBalloon(nullptr)->ShowBalloon(FPixelCoordinateX, FPixelCoordinateY, FTitle, TrimmedText(), FBalloonType,
        FDuration, FPosition, FHTMLEnabled);
}

void TZpBalloonControl::HideControlBalloon()
{
    TZpBalloon *B = FBalloon;
    FBalloon = nullptr;
    if (!B)
        return;
    // Hidden, not closed by itself: the text stays.
    B->SetDriverBalloonControl(nullptr);
    B->CloseBalloon();
}
