#pragma once
// The drag object of a column dragged by its title: the title painted into the drag image, and
// the title row repainted without its moving marker while the target refuses.
#include "platform/DragDrop.h"

#include <memory>

class TCustomCoolDBGrid;

class TGridControlDragObject : public TDragControlObjectEx
{
    ZP_CLASSNAME(TGridControlDragObject)
public:
    // A drag of Control held at (X, Y) of its image; the grid sets FColIdx and FGrid.
    TGridControlDragObject(TControl *Control, int X, int Y);
    static TGridControlDragObject *CreateWithHotSpot(TControl *Control, int X, int Y)
    {
        return new TGridControlDragObject(Control, X, Y);
    }
    ~TGridControlDragObject() override;

    // The column's title cell, at most half as wide as the grid's visible rectangle and one
    // title row high; $F0F0F0 is transparent.
    TDragImageList *GetDragImages() override;
    TCursor GetDragCursor(bool Accepted, int X, int Y) override;
    // Tells the grid where the drag ended.
    void EndDrag(TObject *Target, int X, int Y) override;
    // Takes the moving marker off the title row.
    void RefreshGrid();

    int FX;
    int FY;
    std::unique_ptr<TDragImageList> FDragImages;
    int FColIdx = -1;
    TCustomCoolDBGrid *FGrid = nullptr;
};
