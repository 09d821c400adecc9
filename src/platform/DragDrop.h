#pragma once
// Dragging inside the application: a drag object describes what is dragged (its image and the
// cursor), a drag image list shows a picture with a hot spot under the mouse, and BeginDrag
// follows the mouse from a press: past the drag threshold the drag starts, every move asks the
// control under the cursor (found by FindDragTarget) whether it accepts, the release drops on an
// accepting target, and Esc cancels.
#include "platform/Component.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

#include <QImage>

#include <memory>
#include <vector>

class QWidget;
class TDragObject;

enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// A control that takes drops implements this; any other control refuses every drag.
class IDragTarget
{
public:
    virtual ~IDragTarget() = default;
    // X, Y in the target's client coordinates; Accept comes in False.
    virtual void DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept) = 0;
    virtual void DragDrop(TObject *Source, int X, int Y) = 0;
};

// The pictures of a drag: images of one size, one of them the drag image with its hot spot,
// shown in a window of its own that lets the mouse through.
class TDragImageList : public TObject
{
    ZP_CLASSNAME(TDragImageList)
public:
    TDragImageList();
    ~TDragImageList() override;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Drops the images.
    void SetSize(int AWidth, int AHeight);
    void Clear();
    int Count() const { return int(FImages.size()); }
    // Adds the bitmap (cut or padded to the list's size); pixels of MaskColor become
    // transparent. The index of the new image.
    int AddMasked(TBitmap *Image, TColor MaskColor);
    // The stored picture (premultiplied ARGB).
    QImage Image(int Index) const;

    // Which image is dragged and where the mouse holds it.
    bool SetDragImage(int Index, int HotSpotX, int HotSpotY);
    int DragIndex() const { return FDragIndex; }
    TPoint DragHotSpot() const { return FHotSpot; }

    // The drag image window at a screen point (the hot spot under it).
    void BeginDrag(TPoint ScreenPos);
    void DragMove(TPoint ScreenPos);
    void ShowDragImage();
    void HideDragImage();
    void EndDrag();
    bool Dragging() const { return FDragging; }
    // The window shows now.
    bool ImageVisible() const;

private:
    void Place(TPoint ScreenPos);

    int FWidth = 16;
    int FHeight = 16;
    std::vector<QImage> FImages;
    int FDragIndex = -1;
    TPoint FHotSpot;
    bool FDragging = false;
    std::unique_ptr<QWidget> FWindow;
};

// What is dragged. The drag loop asks it for its image and its cursor and tells it the end.
class TDragObject : public TObject
{
    ZP_CLASSNAME(TDragObject)
public:
    TDragObject() = default;
    ~TDragObject() override;

    // The pictures to show while dragging; nullptr: none.
    virtual TDragImageList *GetDragImages() { return nullptr; }
    // The cursor over a target that accepts (crDrag) or refuses (crNoDrop).
    virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
    // The drag ended on Target (nullptr: cancelled or refused) at its client point.
    virtual void EndDrag(TObject *Target, int X, int Y);
    // Hides and shows the drag image while the object repaints what lies under it.
    void HideDragImage();
    void ShowDragImage();

    TControl *DragTarget() const { return FDragTarget; }
    TPoint DragPos() const { return FDragPos; }
    bool Dropped() const { return FDropped; }
    bool Cancelling() const { return FCancelling; }

private:
    friend class TDragLoop;
    TControl *FDragTarget = nullptr;
    TPoint FDragPos;
    bool FDropped = false;
    bool FCancelling = false;
    TDragImageList *FShownImages = nullptr;
};

// A drag of a control.
class TBaseDragControlObject : public TDragObject
{
    ZP_CLASSNAME(TBaseDragControlObject)
public:
    explicit TBaseDragControlObject(TControl *AControl) : FControl(AControl) {}
    TControl *Control() const { return FControl; }

private:
    TControl *FControl;
};

class TDragControlObject : public TBaseDragControlObject
{
    ZP_CLASSNAME(TDragControlObject)
public:
    using TBaseDragControlObject::TBaseDragControlObject;
};

// A drag control object that the drag loop frees when the drag ends.
class TDragControlObjectEx : public TDragControlObject
{
    ZP_CLASSNAME(TDragControlObjectEx)
public:
    using TDragControlObject::TDragControlObject;
};

// Follows the mouse from a press at StartPos (screen): Immediate starts at once, otherwise past
// Threshold pixels (negative: the system's drag threshold). A TDragControlObjectEx is freed at
// the end; any other object stays the caller's. A drag already under way is cancelled first.
void BeginDrag(TDragObject *DragObject, TPoint StartPos, bool Immediate = false, int Threshold = -1);
// A drag is pending or running.
bool DragPending();
// The drag has passed its threshold.
bool DragActive();
// Ends the drag as Esc does.
void CancelDrag();
// The cursor the drag shows now (crDefault when none runs).
TCursor DragCursor();
