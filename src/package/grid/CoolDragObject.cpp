/*
 * Paints a column title into a drag image and keeps the title row's moving marker in step with the
 * drag. FGrid and FColIdx must be set before an image is asked for. A refused cursor query clears
 * the marker, and the end of the drag goes on to the grid.
 */
#include "package/grid/CoolDragObject.h"

#include "package/grid/CoolColumn.h"
#include "package/grid/CoolDBGridTypes.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "platform/Graphics.h"

#include <algorithm>

namespace {

// The colour the image list makes transparent.
constexpr TColor cDragTransparent = TColor(0xF0F0F0);

} // namespace

TGridControlDragObject::TGridControlDragObject(TControl *Control, int X, int Y)
    : TDragControlObjectEx(Control), FX(X), FY(Y)
{
}

TGridControlDragObject::~TGridControlDragObject()
{
    FGrid = nullptr;
}

TDragImageList *TGridControlDragObject::GetDragImages()
{
    if (!FDragImages)
        FDragImages = std::make_unique<TDragImageList>();
    // Emptying the list first keeps repeated calls from piling up images; the early exits then
    // return an empty list, not null.
    FDragImages->Clear();
    TCoolColumns *Columns = FGrid ? FGrid->GetColumns() : nullptr;
    if (!Columns || FColIdx < 0 || FColIdx >= Columns->Count())
        return FDragImages.get();
    // A 300 pixel column in a 400 pixel wide view gives 200.
    const int W = std::min(Columns->GetColumn(FColIdx)->Width(), FGrid->VisibleRect().Width() / 2);
    const int H = FGrid->TitleRowHeight();
    if (W <= 0 || H <= 0)
        return FDragImages.get();
    TBitmap Bmp;
    Bmp.SetSize(W, H);
    // Pixels that DrawFixedCell leaves untouched keep this colour and so become transparent.
    Bmp.Canvas()->Brush()->SetColor(cDragTransparent);
    Bmp.Canvas()->FillRect(TRect(0, 0, W, H));
    FGrid->DrawFixedCell(Bmp.Canvas(), TRect(0, 0, W, H), FColIdx, true, btNone);
    FDragImages->SetSize(W, H);
    FDragImages->AddMasked(&Bmp, cDragTransparent);
    FDragImages->SetDragImage(0, FX, FY);
    return FDragImages.get();
}

TCursor TGridControlDragObject::GetDragCursor(bool Accepted, int X, int Y)
{
    const TCursor Result = TDragControlObjectEx::GetDragCursor(Accepted, X, Y);
    if (!Accepted)
        RefreshGrid();
    return Result;
}

void TGridControlDragObject::RefreshGrid()
{
    // An index of -1 means the marker is already gone, so repeated refusals cause no further
    // repaint.
    if (!FGrid || FGrid->TitleDown().MovingIndex == -1)
        return;
    FGrid->TitleDown().MovingIndex = -1;
    HideDragImage();
    FGrid->PaintTitleRect();
    ShowDragImage();
}

void TGridControlDragObject::EndDrag(TObject *Target, int X, int Y)
{
    TDragControlObjectEx::EndDrag(Target, X, Y);
    if (FGrid)
        FGrid->DoEndDrag(Target, X, Y);
}
