// Auto-scroll while a selection is dragged near an edge, and wheel panning from a middle press:
// both driven by the viewer's window timer 1.
#include "package/timetable/ZPPBaseViewer.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/WindowTimers.h"

#include <QImage>

#include <cstdlib>

namespace {

// Auto-scroll and wheel panning share this one id. Setting the timer again under it replaces the
// running interval, so the two never tick side by side and StopTimer ends whichever is active.
constexpr UINT_PTR cTimerID = 1;
// Panning moves every 20 ms.
constexpr UINT cPanningInterval = 20;
// Side of the marker window in pixels, not scaled by DPI.
constexpr int cMarkerSize = 32;
// Written with full alpha because the shape test forces a pixel's alpha to FF before comparing, so
// only red, green and blue decide.
constexpr QRgb cSeeThrough = 0xFFFF00FF;

} // namespace

// The marker pictures and the cursors use the same set of names; BDE_MOVEALL, for one, is looked
// up here as a bitmap and below as a cursor.
QString ZPPPanningBitmapResource(const QString &Name)
{
    return QStringLiteral(":/zephro29/timetable/bitmaps/%1.png").arg(Name);
}

QString ZPPPanningCursorResource(const QString &Name)
{
    return QStringLiteral(":/zephro29/timetable/cursors/%1.png").arg(Name);
}

// ---------------------------------------------------------------------------------------------
// The marker window

TZPPPanningWindow::TZPPPanningWindow(TZPPBaseViewer *AViewer) : TCustomControl(AViewer)
{
    // Hidden until StartWheelPanning has given it its place, shape and paint procedure.
    SetVisible(false);
    SetTabStop(false);
}

// The styles are assigned, not added, so whatever the base class chose is dropped. As a popup the
// window is placed in screen coordinates and may reach beyond the viewer, though the viewer is its
// parent.
void TZPPPanningWindow::CreateParams(TCreateParams &Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

// ---------------------------------------------------------------------------------------------
// Auto-scroll

bool TZPPBaseViewer::CanAutoScroll()
{
    // Panning scrolls regardless of FAutoScrollEnabled; that switch governs only the drag of a
    // selection.
    return FStates.Contains(xcsWheelPanning) || FStates.Contains(xcsWheelScrolling) ||
           (FAutoScrollEnabled && FStates.Contains(xcsMouseSelecting));
}

TScrollDirections TZPPBaseViewer::DetermineScrollDirections(int X, int Y)
{
    TScrollDirections Result;
    if (!CanAutoScroll())
        return Result;
    // While panning, neither offset nor range is consulted, only the distance from the press. With
    // a dead zone of 8 and a press at X = 100, 92 to 108 gives no direction, 91 gives left and 109
    // right.
    if (FStates.Contains(xcsWheelPanning) || FStates.Contains(xcsWheelScrolling)) {
        // The dead zone around the press point, as wide as the one of the panning speed.
        const int Dead = GetDPIpix(8);
        if (X - FLastClickPosM.X < -Dead)
            Result.Include(bsdLeft);
        if (X - FLastClickPosM.X > Dead)
            Result.Include(bsdRight);
        if (Y - FLastClickPosM.Y < -Dead)
            Result.Include(bsdUp);
        if (Y - FLastClickPosM.Y > Dead)
            Result.Include(bsdDown);
        return Result;
    }
    // Offsets run from 0 downwards as the view moves right or down. With a client width of 300, a
    // range of 1000 and an offset of -700, 300 + 700 is not below 1000, so right is no longer
    // offered. A pointer beyond the edge passes the threshold test too.
    const TRect R = GetClientRectActual();
    const int T = FAutoScrollThreshold;
    if (X - R.Left < T && FXOffset != 0)
        Result.Include(bsdLeft);
    if (GetClientSXActual() - FXOffset < FXRange && X - R.Left > GetClientSXActual() - T)
        Result.Include(bsdRight);
    if (Y - R.Top < T && FYOffset != 0)
        Result.Include(bsdUp);
    if (GetClientSYActual() - FYOffset < FYRange && Y - R.Top > GetClientSYActual() - T)
        Result.Include(bsdDown);
    return Result;
}

// Starts or ends the timer as directions appear and vanish. While it runs, a call only refreshes
// FScrollDirections, which the next tick reads.
void TZPPBaseViewer::DoAutoScroll(int X, int Y)
{
    FScrollDirections = DetermineScrollDirections(X, Y);
    if (FStates.Contains(xcsWheelPanning) || FStates.Contains(xcsWheelScrolling))
        return; // the panning timer runs on its own
    const bool Running = FStates.Contains(xcsScrollPending) || FStates.Contains(xcsScrolling);
    if (!FScrollDirections.Empty() && !Running) {
        // Pending covers the initial delay; the first tick turns it into scrolling.
        ChangeStates({xcsScrollPending});
        SetTimer(Handle(), cTimerID, FAutoScrollDelay);
    } else if (FScrollDirections.Empty() && Running) {
        StopTimer(cTimerID);
        ChangeStates({}, {xcsScrollPending, xcsScrolling});
    }
}

void TZPPBaseViewer::WMTimer(TMessage &Message)
{
    if (Message.WParam != cTimerID)
        return;
    // The first tick after the delay swaps the delay for the repeat interval, then scrolls at once
    // like any later tick.
    if (FStates.Contains(xcsScrollPending)) {
        CallApplicationCancelHint();
        SetTimer(Handle(), cTimerID, UINT(FAutoScrollInterval));
        ChangeStates({xcsScrolling}, {xcsScrollPending});
    }
    DoTimerScroll();
}

void TZPPBaseViewer::DoTimerScroll()
{
    // The pointer is read anew on each tick, since a resting mouse sends no moves. S and the
    // converted R are in screen coordinates, C is in client coordinates like the press point.
    const TPoint S = GetMouseCursorPosOnScreen();
    const TPoint C = ScreenToClient(S);
    TRect R = GetClientRectActual();
    const TPoint TopLeft = ClientToScreen(R.TopLeft()), BottomRight = ClientToScreen(R.BottomRight());
    R = TRect(TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y);
    const bool InRect = R.Contains(S);
    const bool Panning = FStates.Contains(xcsWheelPanning) || FStates.Contains(xcsWheelScrolling);
    // The tick is skipped but the timer keeps running, so scrolling goes on once the pointer is
    // back inside.
    if (!FStates.Contains(xcsMouseSelecting) && !InRect && !Panning)
        return;

    int DeltaX = 0, DeltaY = 0;
    const int D8 = GetDPIpix(8);
    const int IncX = FScrollBarOptions->HorizontalIncrement();
    // Capped so that a single step inside the view does not jump past rows unseen.
    const int IncY = std::min(FScrollBarOptions->VerticalIncrement(), ClientHeight());
    const TPoint &M = FLastClickPosM;
    // A later direction overwrites the delta of an earlier one on the same axis; the tests that
    // drop a direction look at the offsets before this tick's scroll.
    if (FScrollDirections.Contains(bsdUp)) {
        // A positive delta moves the offset towards 0. Panning from a press at Y = 200 with the
        // pointer at 150 and a dead zone of 8 gives 42 a tick. For a selection, a pointer 5 pixels
        // above the view with IncY = 10 gives 50, so distance sets the speed.
        DeltaY = Panning ? M.Y - C.Y - D8 : InRect ? IncY : IncY * std::abs(R.Top - S.Y);
        if (FYOffset == 0)
            FScrollDirections.Exclude(bsdUp);
    }
    if (FScrollDirections.Contains(bsdDown)) {
        DeltaY = Panning ? M.Y + D8 - C.Y : InRect ? -IncY : -IncY * std::abs(S.Y - R.Bottom);
        if (GetClientSYActual() - FYOffset == FYRange)
            FScrollDirections.Exclude(bsdDown);
    }
    if (FScrollDirections.Contains(bsdLeft)) {
        DeltaX = Panning ? M.X - C.X - D8 : InRect ? IncX : std::abs(R.Left - S.X) * IncX;
        if (FXOffset == 0)
            FScrollDirections.Exclude(bsdLeft);
    }
    if (FScrollDirections.Contains(bsdRight)) {
        DeltaX = Panning ? M.X + D8 - C.X : InRect ? -IncX : -IncX * std::abs(S.X - R.Right);
        if (GetClientSXActual() - FXOffset == FXRange)
            FScrollDirections.Exclude(bsdRight);
    }
    if (DeltaX != 0 || DeltaY != 0)
        SetXYOffset(TPoint(FXOffset + DeltaX, FYOffset + DeltaY));
    // Paints the scrolled view now instead of leaving it until the queue is idle.
    UpdateWindow(Handle());
    // Panning keeps its timer even with no direction left, so it resumes when the pointer leaves
    // the dead zone.
    if (FScrollDirections.Empty() && !Panning) {
        StopTimer(cTimerID);
        ChangeStates({}, {xcsScrollPending, xcsScrolling});
    }
}

// ---------------------------------------------------------------------------------------------
// Wheel panning

void TZPPBaseViewer::StartWheelPanning(const TPoint &Position)
{
    StopTimer(cTimerID);
    ChangeStates({xcsWheelPanning, xcsWheelScrolling, xcsScrolling});

    // An axis can pan only if its range exceeds the client size; the picture shows which ones can.
    const bool Wide = GetClientSXActual() < FXRange, Tall = GetClientSYActual() < FYRange;
    const QString Name = Wide && Tall ? QStringLiteral("BDE_MOVEALL")
                         : Wide       ? QStringLiteral("BDE_MOVEEW")
                                      : QStringLiteral("BDE_MOVENS");
    const QImage Picture(ZPPPanningBitmapResource(Name));
    if (Picture.isNull() || Picture.width() <= 0 || Picture.height() <= 0)
        throw EAssertionFailed(QStringLiteral("Invalid wheel panning image."));
    FPanningImage = new TBitmap();
    FPanningImage->SetImage(Picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    const TPoint P = ClientToScreen(Position);
    FPanningWindow = new TZPPPanningWindow(this);
    FPanningWindow->SetParent(this);
    // Centred on the press: a screen point of (500, 300) puts the corner at (484, 284).
    FPanningWindow->SetBounds(P.X - cMarkerSize / 2, P.Y - cMarkerSize / 2, cMarkerSize, cMarkerSize);

    // The marker's shape: per row, the runs of pixels that are not the see-through colour.
    HRGN Shape = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < Picture.height(); ++y) {
        int Start = -1;
        // Runs one step past the last pixel so that a run touching the right edge is closed too.
        // Pixels 5 to 9 give Start = 5 and end at x = 10, the right side of a region being
        // exclusive.
        for (int x = 0; x <= Picture.width(); ++x) {
            const bool Marker = x < Picture.width() && (Picture.pixel(x, y) | 0xFF000000u) != cSeeThrough;
            if (Marker && Start < 0) {
                Start = x;
            } else if (!Marker && Start >= 0) {
                const HRGN Run = CreateRectRgn(Start, y, x, y + 1);
                CombineRgn(Shape, Shape, Run, RGN_OR);
                DeleteObject(Run);
                Start = -1;
            }
        }
    }
    // The window owns Shape from here on, so unlike each Run it must not be deleted.
    SetWindowRgn(FPanningWindow->Handle(), Shape, false);
    FPanningWindow->WindowProc = [this](TMessage &M) { PanningWindowProc(M); };

    FPanningWindow->SetVisible(true);
    if (CanFocus())
        SetFocus();
    // With the capture, mouse moves outside the viewer still reach it.
    SetCapture(Handle());
    SetTimer(Handle(), cTimerID, cPanningInterval);
}

void TZPPBaseViewer::PanningWindowProc(TMessage &Message)
{
    // A paint that brings its canvas in WParam is answered with the picture alone; everything else
    // goes to the window's own WndProc, which needs FPanningWindow to be set.
    if (Message.Msg == WM_PAINT && Message.WParam && FPanningImage) {
        reinterpret_cast<TCanvas *>(Message.WParam)->Draw(0, 0, FPanningImage);
        Message.Result = 0;
        return;
    }
    FPanningWindow->WndProc(Message);
}

void TZPPBaseViewer::StopWheelPanning()
{
    // Makes a call without panning harmless.
    if (!FStates.Contains(xcsWheelPanning) && !FStates.Contains(xcsWheelScrolling))
        return;
    StopTimer(cTimerID);
    // HandleAllocated comes first so that asking for the handle does not create a window; a
    // capture held by another window is left alone.
    if (HandleAllocated() && GetCapture() == Handle())
        ReleaseCapture();
    ChangeStates({}, {xcsWheelPanning, xcsWheelScrolling});
    // The window goes before the picture, because its paint procedure draws from FPanningImage.
    delete FPanningWindow;
    FPanningWindow = nullptr;
    delete FPanningImage;
    FPanningImage = nullptr;
    // The pointer goes back to the controls' own cursors.
    if (FPanningCursor && GetCursor() == FPanningCursor)
        ::SetCursor(0);
    DestroyCursor(FPanningCursor);
    FPanningCursor = 0;
}

void TZPPBaseViewer::AdjustPanningCursor(int X, int Y)
{
    const bool H = GetClientSXActual() < FXRange, V = GetClientSYActual() < FYRange;
    const int DX = X - FLastClickPosM.X, DY = Y - FLastClickPosM.Y;
    const int Dead = GetDPIpix(8);
    const char *Name;
    // Inside the dead zone on both axes the cursor shows the axes that can pan, not a direction.
    if (std::abs(DX) < Dead && std::abs(DY) < Dead)
        Name = !H ? "BDE_MOVENS" : V ? "BDE_MOVEALL" : "BDE_MOVEEW";
    else if (H && V) {
        // With both axes free, DX picks the column and DY the row: a press at (100, 100) and a
        // pointer at (80, 130) give DX = -20 and DY = 30, hence BDE_MOVESW.
        if (DX < -Dead)
            Name = DY < -Dead ? "BDE_MOVENW" : DY <= Dead ? "BDE_MOVEW" : "BDE_MOVESW";
        else if (DX <= Dead)
            Name = Y < FLastClickPosM.Y ? "BDE_MOVEN" : "BDE_MOVES";
        else
            Name = DY < -Dead ? "BDE_MOVENE" : DY <= Dead ? "BDE_MOVEE" : "BDE_MOVESE";
    } else if (H) {
        // With one free axis only the side of the press point counts.
        Name = X < FLastClickPosM.X ? "BDE_MOVEW" : "BDE_MOVEE";
    } else {
        Name = Y < FLastClickPosM.Y ? "BDE_MOVEN" : "BDE_MOVES";
    }
    const HCURSOR Cursor = LoadCursor(ZPPPanningCursorResource(QString::fromLatin1(Name)));
    // The handle kept here is the one StopWheelPanning later compares with the current cursor and
    // destroys.
    if (Cursor != FPanningCursor) {
        DestroyCursor(FPanningCursor);
        FPanningCursor = Cursor;
        ::SetCursor(Cursor);
    } else {
        DestroyCursor(Cursor);
    }
}
