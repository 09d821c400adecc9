/*
 * Implements what the grids of this family share and the two-way ties between a grid and its
 * helpers. A renderer joins or leaves through the grid's virtual AddDataLink and RemoveDataLink;
 * the derived grid then uses the protected helpers here to change the renderer's grid and column.
 * Those helpers also pair the free notifications, so a renderer hears when its grid goes and drops
 * the pointer in Notification. Re-binding depends on order: a renderer leaves under its old column
 * id before it joins under the new one. Column collections hold a plain grid pointer and raise a
 * shared counter when made or destroyed.
 */
#include "package/grid/CustomCoolDBGrid.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/Utils.h"
#include "platform/Controls.h"

// =============================================================================================
// TCustomCoolDBGrid

TCustomCoolDBGrid::TCustomCoolDBGrid(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner)
{
    SetParentColor(false);
    SetColor(clWhite);
    SetBevelInner(bvLowered);
    SetBevelOuter(bvLowered);
    SetBevelKind(bkFlat);
}

TCustomCoolDBGrid::~TCustomCoolDBGrid() = default;

void TCustomCoolDBGrid::Settings_UpdateDefault()
{
    FDefault_Options = FOptions;
    TZpWinControlWithCanvas::Settings_UpdateDefault();
}

void TCustomCoolDBGrid::SetCoolGridReadOnly(bool Value)
{
    // The change goes through SetOptions on a copy, so that the derived grid does its layout and
    // repaint; writing FOptions directly would skip them.
    TCoolGridOptions O = FOptions;
    if (Value)
        O.Include(cgoReadOnly);
    else
        O.Exclude(cgoReadOnly);
    SetOptions(O);
}

void TCustomCoolDBGrid::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1;
        return;
    }
    TZpWinControlWithCanvas::Dispatch(Message);
}

void TCustomCoolDBGrid::PaintWindow(HDC DC)
{
    // The earlier value is put back rather than false, so a nested paint does not end the painting
    // state of the outer one.
    const bool Was = FPainting;
    FPainting = true;
    TryFinally([&] { TZpWinControlWithCanvas::PaintWindow(DC); }, [&] { FPainting = Was; });
}

void TCustomCoolDBGrid::SetEditorLinkGrid(TCoolEditorLink *EditorLink, TCustomCoolDBGrid *Grid)
{
    if (!EditorLink || EditorLink->FGrid == Grid)
        return;
    // The old pair is untied in both directions before the pointer changes, because FGrid is the
    // only way to reach the old grid.
    if (EditorLink->FGrid) {
        EditorLink->FGrid->RemoveFreeNotification(EditorLink);
        EditorLink->RemoveFreeNotification(EditorLink->FGrid);
    }
    EditorLink->FGrid = Grid;
    if (Grid) {
        Grid->FreeNotification(EditorLink);
        EditorLink->FreeNotification(Grid);
    }
}

void TCustomCoolDBGrid::SetDataLinkGrid(TCoolDataLinkBase *DataLink, TCustomCoolDBGrid *Grid)
{
    if (!DataLink || DataLink->FGrid == Grid)
        return;
    if (DataLink->FGrid) {
        DataLink->FGrid->RemoveFreeNotification(DataLink);
        DataLink->RemoveFreeNotification(DataLink->FGrid);
    }
    DataLink->FGrid = Grid;
    if (Grid) {
        Grid->FreeNotification(DataLink);
        DataLink->FreeNotification(Grid);
    }
}

void TCustomCoolDBGrid::SetDataLinkColumn(TCoolDataLinkBase *DataLink, TCoolColumnBase *Column)
{
    if (auto *L = dynamic_cast<TCoolDataLink *>(DataLink))
        L->FColumn = Column;
}

// =============================================================================================
// TCoolColumnBase, TCoolColumnsBase

TCoolColumnsBase *TCoolColumnBase::Columns() const
{
    if (!Collection())
        return nullptr;
    auto *C = dynamic_cast<TCoolColumnsBase *>(Collection());
    if (!C)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return C;
}

TCoolColumnsBase::TCoolColumnsBase(TCustomCoolDBGrid *ParentGrid, TCoolColumnBaseClass ColumnClass)
    : TCollection(std::move(ColumnClass)), FParentGrid(ParentGrid)
{
    // The counter is shared by all grids, so whoever caches something about columns must expect it
    // to change because of another grid too.
    ++FGeneration;
}

TCoolColumnsBase::~TCoolColumnsBase()
{
    // Forgotten first, so that columns going in Clear find no grid to call back into while it may
    // itself be in destruction.
    FParentGrid = nullptr;
    Clear();
    ++FGeneration;
}

TPersistent *TCoolColumnsBase::GetOwner() const
{
    return FParentGrid;
}

// =============================================================================================
// TCoolDataLinkBase

TCoolDataLinkBase::TCoolDataLinkBase(TComponent *AOwner) : TComponent(AOwner) {}

void TCoolDataLinkBase::SetColumnUID(int NewValue)
{
    // The grid is kept in a local because RemoveDataLink clears FGrid. The id changes between the
    // two calls: the grid unbinds the old column by the old id and binds the new one by the new.
    TCustomCoolDBGrid *Grid = FGrid;
    if (Grid)
        Grid->RemoveDataLink(this);
    FColumnUID = NewValue;
    if (Grid)
        Grid->AddDataLink(this);
}

void TCoolDataLinkBase::SetGrid(TCustomCoolDBGrid *NewValue)
{
    // For a bound renderer this leaves the grid and joins it again under -1, which is why the
    // removal below is still needed.
    if (!NewValue)
        SetColumnUID(-1);
    if (FGrid)
        FGrid->RemoveDataLink(this);
    if (NewValue)
        NewValue->AddDataLink(this);
}

void TCoolDataLinkBase::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FGrid)
        FGrid = nullptr;
}

// =============================================================================================
// TCoolDataLink

TCoolDataLink::TCoolDataLink(TComponent *AOwner) : TCoolDataLinkBase(AOwner) {}

TCoolDataLink::~TCoolDataLink()
{
    // Leaving here, not in the base destructor, matters: the dynamic_cast in SetDataLinkColumn
    // still sees a TCoolDataLink.
    if (FGrid)
        FGrid->RemoveDataLink(this);
    FGrid = nullptr;
}

void TCoolDataLink::Notification(TComponent *AComponent, TOperation Operation)
{
    // Compared before the base call, which clears FGrid and would make the test fail.
    const bool GridGoes = Operation == opRemove && AComponent && AComponent == FGrid;
    TCoolDataLinkBase::Notification(AComponent, Operation);
    // The grid's columns go with it.
    if (GridGoes)
        FColumn = nullptr;
}

void TCoolDataLink::ColumnGone(TCoolColumnBase *AColumn)
{
    if (AColumn && AColumn == FColumn)
        FColumn = nullptr;
}

void TCoolDataLink::Draw(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TCellInfoStruct &cellinfo,
    TCGDrawState)
{
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clBlack);
    Canvas->FillRect(CellRect);
    Canvas->Font()->SetColor(clWhite);
    auto *Col = dynamic_cast<TCoolColumn *>(FColumn);
    TRect R = TextRect;
    _drwtxt(FGrid ? static_cast<TObject *>(FGrid) : this, Canvas, clWhite, R, QStringLiteral("DataLink"),
        Col ? Col->Align() : afLeft, true, false, false, true, nullptr);
    cellinfo.ed_flg = TEditorFlags();
}

int TCoolDataLink::CalculateHeight(TCanvas *, int)
{
    return -1;
}

void TCoolDataLink::GetDataHint(TDataHintStruct &DataHint)
{
    DataHint.text.clear();
    DataHint.show_hint = false;
}

Variant TCoolDataLink::GetValue(const Variant &value)
{
    return value;
}

TFieldDataKind TCoolDataLink::GetDataKind()
{
    // Without a bound TCoolColumn or its field the kind is fdk_unknown; otherwise the field's type
    // and the column's own FieldDataKind decide together.
    auto *Col = dynamic_cast<TCoolColumn *>(FColumn);
    TZpField *F = Col ? Col->Field() : nullptr;
    if (!F)
        return fdk_unknown;
    return FieldTypeToFieldKind(F->DataType(), Col->FieldDataKind());
}

QString TCoolDataLink::GetDBValue(const QString &value)
{
    return value;
}

Variant TCoolDataLink::GetDBValue(const Variant &value)
{
    return value;
}

QString TCoolDataLink::GetDisplayLabel()
{
    auto *Col = dynamic_cast<TCoolColumn *>(FColumn);
    TZpField *F = Col ? Col->Field() : nullptr;
    return F ? F->DisplayLabel() : QString();
}
