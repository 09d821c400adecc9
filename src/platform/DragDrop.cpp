/*
 * Runs drags inside the application: an event filter on the application follows the mouse, and a
 * small window carries the picture. The free functions at the end forward to one shared TDragLoop,
 * which holds a single drag object at a time. Begin installs the filter, Start_ runs once the
 * threshold is passed, Move looks for the control under the mouse and asks it to accept, and
 * Finish drops or leaves and then tells the object. The image list must have its image chosen by
 * SetDragImage before its BeginDrag shows anything.
 */
#include "platform/DragDrop.h"

#include "platform/Forms.h"
#include "platform/PointerTransparentWindow.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <cstdlib>

// =============================================================================================
// The drag image window: a frameless tool-tip window that lets the mouse through, so the
// control under the hot spot is found beneath it.

namespace {

class TDragImageWindow : public QWidget
{
public:
    TDragImageWindow()
        : QWidget(nullptr, cPointerTransparentWindowFlags)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Showing the picture must not take the activation from the window in which the drag
        // began.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QImage Picture;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter P(this);
        // Source mode replaces the old pixels with transparent ones; a transparent fill in
        // SourceOver mode would leave them as they were.
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.fillRect(rect(), Qt::transparent);
        P.setCompositionMode(QPainter::CompositionMode_SourceOver);
        P.setOpacity(0.75); // what lies under it stays readable
        P.drawImage(0, 0, Picture);
    }
};

} // namespace

TDragImageList::TDragImageList() = default;

TDragImageList::~TDragImageList()
{
    EndDrag();
}

// Sizes below 1 are raised, so SetSize(0, -3) gives 1 by 1. The images go because each stored
// picture has the list's size.
void TDragImageList::SetSize(int AWidth, int AHeight)
{
    FWidth = std::max(AWidth, 1);
    FHeight = std::max(AHeight, 1);
    Clear();
}

// Resetting the index keeps BeginDrag from reading an image that is gone; it does nothing until
// SetDragImage chooses again.
void TDragImageList::Clear()
{
    FImages.clear();
    FDragIndex = -1;
}

// A null Image still adds a picture, a wholly transparent one, and takes an index.
int TDragImageList::AddMasked(TBitmap *Image, TColor MaskColor)
{
    QImage Pic(FWidth, FHeight, QImage::Format_ARGB32_Premultiplied);
    Pic.fill(Qt::transparent);
    if (Image) {
        const QImage Src = Image->ToImage().convertToFormat(QImage::Format_ARGB32);
        // The colour has red in its lowest byte: 0x0000FF yields red 255, green 0 and blue 0.
        const QRgb Mask = QColor(ColorToRGB(MaskColor) & 0xFF, (ColorToRGB(MaskColor) >> 8) & 0xFF,
                              (ColorToRGB(MaskColor) >> 16) & 0xFF)
                              .rgb();
        // With a list 16 wide, a bitmap of 20 loses its last 4 columns, and one of 10 leaves 6
        // transparent.
        const int W = std::min(FWidth, Src.width());
        const int H = std::min(FHeight, Src.height());
        for (int y = 0; y < H; ++y) {
            const auto *In = reinterpret_cast<const QRgb *>(Src.constScanLine(y));
            auto *Out = reinterpret_cast<QRgb *>(Pic.scanLine(y));
            // Both sides are compared with full alpha, so only the colour decides. Pixels that
            // stay are premultiplied because Pic is in the premultiplied format and Src is not.
            for (int x = 0; x < W; ++x)
                Out[x] = (In[x] | 0xFF000000u) == (Mask | 0xFF000000u) ? 0u : qPremultiply(In[x]);
        }
    }
    FImages.push_back(Pic);
    return int(FImages.size()) - 1;
}

QImage TDragImageList::Image(int Index) const
{
    if (Index < 0 || Index >= Count())
        return QImage();
    return FImages[size_t(Index)];
}

// A bad index answers false and keeps the former image and hot spot. With a window up, its picture
// is exchanged too.
bool TDragImageList::SetDragImage(int Index, int HotSpotX, int HotSpotY)
{
    if (Index < 0 || Index >= Count())
        return false;
    FDragIndex = Index;
    FHotSpot = TPoint(HotSpotX, HotSpotY);
    if (FWindow)
        static_cast<TDragImageWindow *>(FWindow.get())->Picture = FImages[size_t(Index)];
    return true;
}

// The window's corner is the mouse position less the hot spot: mouse (100, 80) and hot spot (5, 8)
// put it at (95, 72).
void TDragImageList::Place(TPoint ScreenPos)
{
    if (FWindow)
        FWindow->move(ScreenPos.X - FHotSpot.X, ScreenPos.Y - FHotSpot.Y);
}

void TDragImageList::BeginDrag(TPoint ScreenPos)
{
    if (FDragIndex < 0)
        return;
    if (!FWindow)
        FWindow = std::make_unique<TDragImageWindow>();
    auto *W = static_cast<TDragImageWindow *>(FWindow.get());
    W->Picture = FImages[size_t(FDragIndex)];
    W->resize(FWidth, FHeight);
    FDragging = true;
    // Placed before it is shown, so the window does not first appear elsewhere.
    Place(ScreenPos);
    W->show();
}

void TDragImageList::DragMove(TPoint ScreenPos)
{
    if (FDragging)
        Place(ScreenPos);
}

void TDragImageList::ShowDragImage()
{
    if (FDragging && FWindow)
        FWindow->show();
}

void TDragImageList::HideDragImage()
{
    if (FWindow)
        FWindow->hide();
}

// Frees the window but keeps the images, the index and the hot spot, so another BeginDrag can
// follow directly.
void TDragImageList::EndDrag()
{
    FDragging = false;
    FWindow.reset();
}

bool TDragImageList::ImageVisible() const
{
    return FWindow && FWindow->isVisible();
}

// =============================================================================================
// Drag objects

TDragObject::~TDragObject() = default;

TCursor TDragObject::GetDragCursor(bool Accepted, int, int)
{
    return Accepted ? crDrag : crNoDrop;
}

void TDragObject::EndDrag(TObject *, int, int)
{
}

// FShownImages is set only between Start_ and Finish of the drag loop; outside that time this call
// and ShowDragImage do nothing.
void TDragObject::HideDragImage()
{
    if (FShownImages)
        FShownImages->HideDragImage();
}

void TDragObject::ShowDragImage()
{
    if (FShownImages)
        FShownImages->ShowDragImage();
}

// =============================================================================================
// The drag loop: an application event filter while a drag is pending.

class TDragLoop : public QObject
{
public:
    // A drag still under way is finished without a drop first, so its object hears EndDrag before
    // the new one takes over.
    void Begin(TDragObject *Obj, TPoint Start, bool Immediate, int Threshold)
    {
        if (FObject)
            Finish(false);
        FObject = Obj;
        FStart = Start;
        FThreshold = Threshold < 0 ? (Mouse ? Mouse->DragThreshold() : 5) : Threshold;
        FStarted = false;
        FTarget = nullptr;
        FAccepted = false;
        // On the application object the filter sees events before the widgets they are meant for;
        // Finish removes it.
        qApp->installEventFilter(this);
        if (Immediate)
            Start_(Start);
    }
    bool Pending() const { return FObject != nullptr; }
    bool Active() const { return FObject && FStarted; }
    TCursor Cursor() const { return FObject && FStarted ? FCursor : crDefault; }
    void Cancel()
    {
        if (FObject)
            Finish(false);
    }

protected:
    // Answering true keeps the event from its receiver. Before the drag has started everything
    // passes, so an ordinary click still works.
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (!FObject)
            return false;
        switch (E->type()) {
        case QEvent::MouseMove: {
            const TPoint P = TPoint::FromQPoint(static_cast<QMouseEvent *>(E)->globalPosition().toPoint());
            if (!FStarted) {
                // The distance must exceed the threshold on one axis: with threshold 5 and a start
                // at x 100, x 105 still waits and x 106 starts.
                if (std::abs(P.X - FStart.X) > FThreshold || std::abs(P.Y - FStart.Y) > FThreshold)
                    Start_(P);
                return false;
            }
            Move(P);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const TPoint P = TPoint::FromQPoint(static_cast<QMouseEvent *>(E)->globalPosition().toPoint());
            const bool Was = FStarted;
            // A last Move brings the target and its answer up to the point of release, on which
            // Finish relies.
            if (Was)
                Move(P);
            Finish(Was);
            return Was;
        }
        case QEvent::KeyPress:
            if (FStarted && static_cast<QKeyEvent *>(E)->key() == Qt::Key_Escape) {
                // Set before Finish, so that the object's EndDrag can already read Cancelling().
                FObject->FCancelling = true;
                Finish(false);
                return true;
            }
            return false;
        default: return false;
        }
    }

private:
    // FTarget is a QPointer, so a control destroyed during the drag reads as no target. The result
    // is also null for a control that does not implement IDragTarget.
    IDragTarget *TargetIntf() const { return FTarget ? dynamic_cast<IDragTarget *>(FTarget.data()) : nullptr; }
    TControl *TargetControl() const { return FTarget ? dynamic_cast<TControl *>(FTarget.data()) : nullptr; }

    void Start_(TPoint P)
    {
        FStarted = true;
        // Pushes one override cursor; Move only changes it, and FCursorSet makes Finish pop it
        // once.
        QApplication::setOverrideCursor(QCursor(CursorToQt(crDrag)));
        FCursorSet = true;
        if (TDragImageList *Images = FObject->GetDragImages()) {
            FObject->FShownImages = Images;
            Images->BeginDrag(P);
        }
        Move(P);
    }

    void Move(TPoint P)
    {
        TDragObject *Obj = FObject;
        Obj->FDragPos = P;
        // The drag image lies under the hot spot: the control beneath it is the target.
        TDragImageList *Images = Obj->FShownImages;
        // Only an image that was visible is shown again; one hidden through the drag object's
        // HideDragImage stays hidden.
        const bool Shown = Images && Images->ImageVisible();
        if (Shown)
            Images->HideDragImage();
        TControl *Now = FindDragTarget(P, false);
        if (Shown)
            Images->ShowDragImage();
        if (Now != TargetControl()) {
            // The old target is told of the leave before the new one is told of the enter.
            if (IDragTarget *Old = TargetIntf()) {
                const TPoint L = TargetControl()->ScreenToClient(P);
                bool Ignored = false;
                Old->DragOver(Obj, L.X, L.Y, dsDragLeave, Ignored);
            }
            FTarget = Now;
            FEntered = true;
        }
        // Finish may have run inside DragOver and deleted Obj, so Obj must not be touched after
        // this point.
        if (!FObject)
            return; // a target ended the drag
        // Acceptance is asked anew on every move: no target, or one that leaves Accept alone,
        // means refusal.
        FAccepted = false;
        TPoint L;
        if (IDragTarget *T = TargetIntf()) {
            L = TargetControl()->ScreenToClient(P);
            T->DragOver(Obj, L.X, L.Y, FEntered ? dsDragEnter : dsDragMove, FAccepted);
        }
        FEntered = false;
        if (!FObject)
            return;
        // This may be a control that takes no drops; it is whatever control was found under the
        // mouse.
        Obj->FDragTarget = TargetControl();
        FCursor = Obj->GetDragCursor(FAccepted, L.X, L.Y);
        QApplication::changeOverrideCursor(QCursor(CursorToQt(FCursor)));
        if (Obj->FShownImages)
            Obj->FShownImages->DragMove(P);
    }

    void Finish(bool Drop)
    {
        TDragObject *Obj = FObject;
        // Cleared before any callback, so a CancelDrag called from DragDrop or EndDrag finds no
        // drag and cannot finish this one twice.
        FObject = nullptr;
        qApp->removeEventFilter(this);
        TControl *Target = TargetControl();
        TPoint L;
        if (Target)
            L = Target->ScreenToClient(Obj->FDragPos);
        // FDropped is set first, so the target can read it in DragDrop. A target that refused, or
        // a cancelled drag's target, gets a leave instead.
        if (Drop && FAccepted && TargetIntf()) {
            Obj->FDropped = true;
            TargetIntf()->DragDrop(Obj, L.X, L.Y);
        } else if (IDragTarget *T = TargetIntf()) {
            bool Ignored = false;
            T->DragOver(Obj, L.X, L.Y, dsDragLeave, Ignored);
        }
        if (Obj->FShownImages) {
            Obj->FShownImages->EndDrag();
            Obj->FShownImages = nullptr;
        }
        if (FCursorSet) {
            QApplication::restoreOverrideCursor();
            FCursorSet = false;
        }
        FStarted = false;
        FTarget = nullptr;
        // The object hears the end after the image and cursor are gone; a refused or cancelled
        // drag passes nullptr as target.
        Obj->EndDrag(Obj->FDropped ? static_cast<TObject *>(Target) : nullptr, L.X, L.Y);
        // Deletion comes last because EndDrag still needs the object.
        if (dynamic_cast<TDragControlObjectEx *>(Obj))
            delete Obj;
    }

    // Non-null from Begin to Finish; this is what marks a drag as pending.
    TDragObject *FObject = nullptr;
    TPoint FStart;
    int FThreshold = 5;
    bool FStarted = false;
    // Makes the next DragOver report dsDragEnter in place of dsDragMove.
    bool FEntered = false;
    bool FAccepted = false;
    bool FCursorSet = false;
    TCursor FCursor = crDefault;
    QPointer<QWidget> FTarget;
};

namespace {

TDragLoop &Loop()
{
    static TDragLoop *L = new TDragLoop; // lives with the application
    return *L;
}

} // namespace

// A null object is ignored and leaves a drag already under way untouched.
void BeginDrag(TDragObject *DragObject, TPoint StartPos, bool Immediate, int Threshold)
{
    if (!DragObject)
        return;
    Loop().Begin(DragObject, StartPos, Immediate, Threshold);
}

bool DragPending()
{
    return Loop().Pending();
}

bool DragActive()
{
    return Loop().Active();
}

void CancelDrag()
{
    Loop().Cancel();
}

TCursor DragCursor()
{
    return Loop().Cursor();
}
