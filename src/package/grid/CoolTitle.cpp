/*
 * Stores a column title's look and has the owning column repaint when a setter runs. Without a
 * column the values are just stored.
 */
#include "package/grid/CoolTitle.h"

#include "package/grid/CoolColumn.h"

TCoolTitle::TCoolTitle(TCoolColumn *Column) : FColumn(Column) {}

TCoolTitle::~TCoolTitle() = default;

void TCoolTitle::SetFColor(TColor Value)
{
    FColor = Value;
    if (FColumn)
        FColumn->Invalidate(this);
}

void TCoolTitle::SetFCaption(const TZpCaptionString &Value)
{
    FCaption = Value;
    // During a collection update the caption is stored without a repaint request.
    if (FColumn && !FColumn->CollectionUpdating())
        FColumn->Invalidate(this);
}

void TCoolTitle::SetAlign(TAlignment Value)
{
    FAlign = Value;
    if (FColumn)
        FColumn->Invalidate(this);
}

void TCoolTitle::SetFontColor(TColor Value)
{
    if (Value == FFontColor)
        return;
    FFontColor = Value;
    if (FColumn)
        FColumn->Invalidate(this);
}

void TCoolTitle::AssignTo(TPersistent *Dest)
{
    auto *D = dynamic_cast<TCoolTitle *>(Dest);
    if (!D) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // Writing the fields directly bypasses the setters, so this copy itself asks for no repaint.
    D->FColor = FColor;
    D->FCaption = FCaption;
    D->FAlign = FAlign;
    D->FImageIndex = FImageIndex;
    D->FImageAlign = FImageAlign;
}
