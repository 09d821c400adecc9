// Dragging subjects of the study plan: the drag object with the subject's picture, the drop
// position bar, dropping into a column of this or another view, and the source's end of a drag.
#include "package/studyplan/StudPlanView.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Exceptions.h"

namespace {

// Unlike the class library, a failing handler keeps the subject: nothing is deleted unless the
// handler said so without failing.
bool AskDeleteDraggedOff(TStudPlanView *V, TObject *Target, const QString &Sem, const TItemInfo *It)
{
    // Deletion is the default: without a handler, or when Firing() is false, the subject goes.
    bool Delete = true;
    if (V->OnCanDeleteItemDragedOff && V->Firing()) {
        try {
            V->OnCanDeleteItemDragedOff(V, Target, Sem, It->PredmetID, It->PredmetPlanuID, Delete);
        } catch (...) {
            // The handler may have changed Delete before it failed, so the answer is set here and
            // not left as it was.
            Delete = false;
        }
    }
    return Delete;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The drag object

TStudPlanViewDragObjectEx::TStudPlanViewDragObjectEx(TControl *DragStartControl, int X, int Y, TBitmap *Bmp,
    const QString &PredmetID, const QString &PredmetPlanuID, const QString &Zkratka, const QString &Nazev,
    const QString &Garant, const QString &Kredity, const QString &PVSkupinaID, const QString &Povinnost,
    TStavPredmetu Stav, const QString &TypPredmetu, const QString &ZakonceniText)
    : TDragControlObjectEx(DragStartControl), FDragImageList(std::make_unique<TDragImageList>()),
      FItem(std::make_unique<TItemInfo>()), FX(X), FY(Y)
{
    // The object keeps its own copy of the subject's data, so a drop can still insert the subject
    // after the source item has been deleted.
    FItem->BlankItem = false;
    FItem->PredmetID = PredmetID;
    FItem->PredmetPlanuID = PredmetPlanuID;
    FItem->Zkratka = Zkratka;
    FItem->Nazev = Nazev;
    FItem->Garant = Garant;
    FItem->Kredity = Kredity;
    FItem->PVSkupinaID = PVSkupinaID;
    FItem->Povinnost = Povinnost;
    FItem->Stav = Stav;
    FItem->TypPredmetu = TypPredmetu;
    FItem->ZakonceniText = ZakonceniText;
    if (Bmp) {
        // The list takes the picture's size before the picture is added, so the whole bitmap forms
        // one image. Fuchsia is the mask colour and stays transparent.
        FDragImageList->SetSize(Bmp->Width(), Bmp->Height());
        FIdx = FDragImageList->AddMasked(Bmp, clFuchsia);
    } else {
        // Without a picture a single pixel in the mask colour is added: FIdx is still a valid
        // image index, but nothing shows beside the cursor.
        TBitmap One(1, 1);
        One.SetPixelFormat(pf32bit);
        One.Canvas()->Brush()->SetColor(clFuchsia);
        One.Canvas()->FillRect(TRect(0, 0, 1, 1));
        FDragImageList->SetSize(1, 1);
        FIdx = FDragImageList->AddMasked(&One, clFuchsia);
    }
}

TStudPlanViewDragObjectEx::~TStudPlanViewDragObjectEx() = default;

TDragImageList *TStudPlanViewDragObjectEx::GetDragImages()
{
    // FX and FY give the pointer's place inside the picture, as worked out in Drag_Start.
    FDragImageList->SetDragImage(FIdx, FX, FY);
    return FDragImageList.get();
}

TCursor TStudPlanViewDragObjectEx::GetDragCursor(bool Accepted, int, int)
{
    return Accepted ? crDrag : crNoDrop;
}

void TStudPlanViewDragObjectEx::EndDrag(TObject *Target, int X, int Y)
{
    auto *V = dynamic_cast<TStudPlanView *>(Control());
    if (!V)
        return;
    // The view's press and drag states are reset before the handler runs, so they are in order
    // even if it fails.
    V->DragLoopEnded();
    try {
        if (V->OnEndDrag)
            V->OnEndDrag(V, Target, X, Y);
    } catch (...) {
        CallApplicationHandleException(V);
    }
}

// ---------------------------------------------------------------------------------------------
// Start

void TStudPlanView::DragLoopEnded()
{
    ChangeStates({}, {xcsScrollPending, xcsScrolling, xcsDragPending, xcsDragging, xcsLeftButtonDown});
    // The point (-1, -1) stands for no cell, here as in the drop position and the dragged item.
    SetCheckingItem(TPoint(-1, -1));
    SetGrpClickItem(TPoint(-1, -1));
    SetHeaderClickItem(TPoint(-1, -1));
}

// The coordinates are ignored: the focused cell decides. A negative FYFocus means that no item has
// the focus, and a blank item cannot be dragged.
bool TStudPlanView::CanDragIt(int, int)
{
    const TItemInfo *It = FYFocus >= 0 ? GetColItem(FXFocus, FYFocus) : nullptr;
    return It && !It->BlankItem;
}

void TStudPlanView::DoBeginDrag()
{
    TDragObject *Obj = nullptr;
    // The handler supplies the drag object; if it leaves Obj null, no drag begins.
    if (OnStartDrag)
        OnStartDrag(this, Obj);
    if (Obj)
        ::BeginDrag(Obj, ClientToScreen(FNewClickPosL), true);
}

void TStudPlanView::Drag_Start(TObject *, TDragObject *&DragObject)
{
    TItemInfo *It = FYFocus >= 0 ? GetColItem(FXFocus, FYFocus) : nullptr;
    if (!It)
        return;
    const TRect R = GetItmRect(GetCellRect(FXFocus, FYFocus));
    // The bitmap is larger than the item by 3 pixels each way and the box is drawn at (1, 1). What
    // the box leaves unpainted keeps the fuchsia ground, which the drag object masks out.
    TBitmap Bmp(R.Width() + 3, R.Height() + 3);
    Bmp.SetPixelFormat(pf32bit);
    Bmp.Canvas()->Brush()->SetColor(clFuchsia);
    Bmp.Canvas()->FillRect(TRect(0, 0, R.Width() + 3, R.Height() + 3));
    PaintItmBox(Bmp.Canvas(), TRect(1, 1, 1 + R.Width(), 1 + R.Height()), It, false, true, FXFocus, FYFocus, false);
    QString Type = PriorityToType(It->Povinnost);
    // The resolved type travels in the drag object's Povinnost field, where Drag_Drop reads it for
    // a drop on an empty place.
    if (Type.isEmpty())
        Type = FDefTypeID;
    // The hot spot is the click relative to the item plus the 1 pixel margin: a click at X 50 on
    // an item starting at 40 gives 11. Bmp is local to this method, so the constructor must take
    // its picture over before returning.
    DragObject = new TStudPlanViewDragObjectEx(this, FNewClickPosL.X - R.Left + 1, FNewClickPosL.Y - R.Top + 1,
        &Bmp, It->PredmetID, It->PredmetPlanuID, It->Zkratka, It->Nazev, It->Garant, It->Kredity,
        QStringLiteral("1"), Type, It->Stav, It->TypPredmetu, It->ZakonceniText);
}

// ---------------------------------------------------------------------------------------------
// Over and drop

// The drag loop runs inside the event filter: a failure there is reported as a failing message
// handler's is, not let out into the event loop.
void TStudPlanView::DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept)
{
    try {
        if (OnDragOver)
            OnDragOver(this, Source, X, Y, State, Accept);
    } catch (...) {
        // The handler may have accepted before it failed, so the answer is reset.
        Accept = false;
        CallApplicationHandleException(this);
    }
}

void TStudPlanView::DragDrop(TObject *Source, int X, int Y)
{
    try {
        if (OnDragDrop)
            OnDragDrop(this, Source, X, Y);
    } catch (...) {
        CallApplicationHandleException(this);
    }
}

void TStudPlanView::Drag_Over(TObject *, TObject *Source, int X, int Y, TDragState State, bool &Accept)
{
    if (!FOptions.Contains(spoCanBeDragTarget)) {
        Accept = false;
        return;
    }
    // The header row takes no drops.
    if (X >= 0 && X < ClientWidth() && Y >= 0 && Y < FHeaderSY) {
        Accept = false;
        return;
    }
    auto *Obj = dynamic_cast<TStudPlanViewDragObjectEx *>(Source);
    int CX = -1, CY = -1;
    MouseToCellXY(X, Y, CX, CY);
    const TRect C = GetCellRect(CX, CY);
    // Just the column is checked, not CY, so a place below the items of a column is acceptable
    // too. The check also guards the semester lookups below, which use CX as an index.
    Accept = Obj && CX >= 0 && CX < ColumnCount();
    if (Accept && OnCanDropItem && Firing()) {
        // The handler gets its own variable, starting as true, and a failing handler refuses the
        // drop.
        bool CanDrop = Accept;
        try {
            OnCanDropItem(this, *Obj->FItem, FSemesterList.ID(CX), CX, FSemesterList.Info(CX)->Num, CanDrop);
        } catch (...) {
            CanDrop = false;
        }
        Accept = CanDrop;
    }
    if (!Accept) {
        SetDropDestItem(TPoint(-1, -1), Obj);
        return;
    }
    // Leaving the view removes the bar. Otherwise the half of the cell under the pointer decides:
    // in a cell from 100 to 140, Y 125 puts the bar before the next cell (CY + 1), while Y 120 is
    // not past the middle and keeps CY.
    if (State == dsDragLeave)
        SetDropDestItem(TPoint(-1, -1), Obj);
    else if (Y - C.Top > (C.Bottom - C.Top) / 2)
        SetDropDestItem(TPoint(CX, CY + 1), Obj);
    else
        SetDropDestItem(TPoint(CX, CY), Obj);
}

void TStudPlanView::SetDropDestItem(TPoint NewValue, TDragObject *DragObject)
{
    // With the option off the position is always "none", so no bar is ever set.
    const TPoint New = FOptions.Contains(spoShowDropPosition) ? NewValue : TPoint(-1, -1);
    // Mouse moves within the same half of a cell end here, without repainting.
    if (New == FDropDestItem)
        return;
    // The drag image is taken off the screen while the view repaints beneath it and is put back
    // once Update has run.
    if (DragObject)
        DragObject->HideDragImage();
    // The bar lies between two cells, so the cell above and the cell below are repainted, first
    // for the old position and then for the new one.
    InvalidateCell(FDropDestItem.X, FDropDestItem.Y - 1);
    InvalidateCell(FDropDestItem.X, FDropDestItem.Y);
    FDropDestItem = New;
    InvalidateCell(New.X, New.Y - 1);
    InvalidateCell(New.X, New.Y);
    // Paints at once instead of waiting for the next paint message, so the bar is drawn before the
    // image returns.
    if (HandleAllocated() && !Destroying())
        Update();
    if (DragObject)
        DragObject->ShowDragImage();
}

void TStudPlanView::Drag_Drop(TObject *, TObject *Source, int X, int Y)
{
    DragStop();
    auto *Obj = dynamic_cast<TStudPlanViewDragObjectEx *>(Source);
    if (!Obj) {
        SetDropDestItem(TPoint(-1, -1), nullptr);
        return;
    }
    int CX = -1, CY = -1;
    MouseToCellXY(X, Y, CX, CY);
    const TItemInfo *T = CX >= 0 && CY >= 0 ? GetColItem(CX, CY) : nullptr;
    QString Type, Group;
    if (T) {
        // Dropped on an item, the subject takes that item's type and group; on an empty place it
        // keeps its own type and gets no group. Both are copied now, because the deletion below
        // may remove the very item T points to.
        Type = PriorityToType(T->Povinnost);
        Group = T->PVSkupinaID;
    } else {
        Type = Obj->FItem->Povinnost;
    }
    // Within one view a drop is a move: the dragged item is deleted first and then inserted from
    // the drag object's copy. A refused deletion skips just that step, and the insertion still
    // takes place.
    if (Obj->Control() == this) {
        DragStop();
        SetDropDestItem(TPoint(-1, -1), Obj);
        if (FDraggedItem.X >= 0 && FDraggedItem.X < ColumnCount()) {
            const TItemInfo *D = FDraggedItem.Y >= 0 ? GetColItem(FDraggedItem.X, FDraggedItem.Y) : nullptr;
            if (D && AskDeleteDraggedOff(this, this, FSemesterList.ID(FDraggedItem.X), D)) {
                BeginUpdate();
                // EndUpdate runs even if the deletion fails, so BeginUpdate does not stay
                // unmatched.
                TryFinally([&] { DeleteItem(FDraggedItem.X, FDraggedItem.Y); }, [&] { EndUpdate(); });
            }
        }
    }
    const TItemInfo &I = *Obj->FItem;
    BeginUpdate();
    TryFinally(
        [&] {
            InsertItem(CX, CY, I.PredmetID, I.PredmetPlanuID, I.Zkratka, I.Nazev, I.Garant, I.Kredity, Group, Type,
                I.TypPredmetu, I.ZakonceniText);
        },
        [&] { EndUpdate(); });
    SetDropDestItem(TPoint(-1, -1), Obj);
}

void TStudPlanView::Drag_End(TObject *, TObject *Target, int, int)
{
    // A drag that ended nowhere leaves the subject in place, and a drop on this same view was
    // already handled by Drag_Drop. What remains is a drop on another target, where the source has
    // to give up its item.
    if (!Target || Target == this)
        return;
    DragStop();
    SetDropDestItem(TPoint(-1, -1), nullptr);
    // The remembered position is checked against the present columns before it is used as an
    // index.
    if (FDraggedItem.X < 0 || FDraggedItem.X >= ColumnCount() || FDraggedItem.Y < 0)
        return;
    const TItemInfo *D = GetColItem(FDraggedItem.X, FDraggedItem.Y);
    if (!D || !AskDeleteDraggedOff(this, Target, FSemesterList.ID(FDraggedItem.X), D))
        return;
    BeginUpdate();
    TryFinally([&] { DeleteItem(FDraggedItem.X, FDraggedItem.Y); }, [&] { EndUpdate(); });
}
