// The grid's window shell: focus in and out (the grid keeps the focus while the edited row is not
// correctly filled), the pointer leaving, showing, the Tab message of the filter combo, and the
// title drag over and onto the grid.
#include "package/dataset/ZpDataset.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolDragObject.h"
#include "package/grid/CoolFilterCombo.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "platform/Messages.h"

#include <QMetaObject>

// Returns true once one of the two handlers has run, and false for any other message, which is
// left to the caller.
bool TCustomCoolDBGridImp::HandleGridWindowMessage(TMessage &Message)
{
    switch (Message.Msg) {
    case cMsgTABInFilterEdit:
        // WParam is cast to a combo pointer without a check, so the sender must put a live
        // TCoolFilterCombo there.
        WMTABInFilterEdit(reinterpret_cast<TCoolFilterCombo *>(Message.WParam), int(Message.LParam));
        return true;
    case CM_SHOWINGCHANGED:
        CMShowingChanged(Message);
        return true;
    default: return false;
    }
}

void TCustomCoolDBGridImp::WMSetFocus(TMessage &Message)
{
    if (OnFocusChanged)
        OnFocusChanged(this, true, 1, uint32_t(Message.WParam));
    TCustomCoolDBGrid::WMSetFocus(Message);
    if (FDataLink && FDataLink->Active())
        InvalidateActiveDataRow();
}

void TCustomCoolDBGridImp::WMKillFocus(TMessage &Message)
{
    // During destruction even the inherited handler and OnFocusChanged are skipped.
    if (FDestroying || ComponentState().Contains(csDestroying))
        return;
    FvkShiftDown = false;
    // A DownIdx of -1 means no title is pressed; only the title strip is repainted.
    if (FFixedBorderStyle == gbsSingle && FTitleDown.DownIdx != -1) {
        FTitleDown.DownIdx = -1;
        InvalRect(TRect(0, 0, FVisibleRect.Right, FTitleHeight));
    }
    // The focus that moves into the grid's own in-place editor stays within the grid.
    const HWND To = GetFocus();
    bool ToOwnEditor = false;
    // Climbs the parent chain, so a control nested at any depth in the editor panel counts as the
    // grid's own. If FindControl yields null, the loop doesn't run and the focus counts as
    // leaving.
    for (TWinControl *C = FindControl(To); C && !ToOwnEditor; C = C->Parent())
        ToOwnEditor = C == FInplaceEditorPanel;
    // A nonzero FGKillLock lets the focus go without the fill check or the save.
    if (FGKillLock == 0 && !ToOwnEditor && FDataLink && FDataLink->DataSet() && FDataLink->Active() &&
        (DataSetInState(dsEdit) || DataSetInState(dsInsert))) {
        if (!Check_AllCorrectFill(false, true)) {
            // The row is not complete: the focus comes straight back, without a message.
            Message.Result = 1;
            // Taken back once the window system has finished moving it.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Tested when the queued call runs, since the grid may have been hidden or
                    // disabled meanwhile. Qt drops the call if the grid is destroyed first.
                    if (CanFocus())
                        SetFocus();
                },
                Qt::QueuedConnection);
            // Leaves before OnFocusChanged and the inherited handler, so listeners aren't told of
            // a loss that is being undone.
            return;
        }
        // Stays true without a handler, giving CheckEdit(true, false); a handler that clears it
        // gives CheckEdit(true, true).
        bool SaveData = true;
        if (OnSaveChangedData)
            OnSaveChangedData(this, SaveData);
        CheckEdit(true, !SaveData);
    }
    if (OnFocusChanged)
        OnFocusChanged(this, false, 1, uint32_t(To));
    TCustomCoolDBGrid::WMKillFocus(Message);
    FHiLiCell = TPoint(-1, -1);
    if (FDataLink && FDataLink->Active())
        InvalidateActiveDataRow();
}

void TCustomCoolDBGridImp::CMMouseLeave(TMessage &Message)
{
    TCustomCoolDBGrid::CMMouseLeave(Message);
    // Repaints only if something was highlighted: cell (-1, -1) with filter index 2 still does,
    // all three at -1 doesn't.
    if (FDataLink && FDataLink->Active() && (FHiLiCell.X != -1 || FHiLiCell.Y != -1 || FHiLiFilterIdx != -1)) {
        FHiLiCell = TPoint(-1, -1);
        FHiLiFilterIdx = -1;
        Invalidate();
    }
}

void TCustomCoolDBGridImp::CMShowingChanged(TMessage &Message)
{
    TCustomCoolDBGrid::WndProc(Message);
    if (FDestroying || ComponentState().Contains(csDestroying))
        return;
    UpdateScrollBarsGeometry(true, true);
    if (FInplaceEditorPanel && FInplaceEditorPanel->Visible())
        CheckEdit(false, false);
    // Set after the inherited call so that it replaces any result left there.
    Message.Result = 1;
}

void TCustomCoolDBGridImp::InvalRect(const TRect &R)
{
    // Without a window there is nothing to repaint, and asking for Handle() could create one.
    if (HandleAllocated())
        InvalidateRect(Handle(), &R, false);
}

// =============================================================================================
// Title drag

void TCustomCoolDBGridImp::DragOver(TObject *Source, int X, int Y, TDragState, bool &Accept)
{
    auto *D = dynamic_cast<TGridControlDragObject *>(Source);
    // A foreign drag leaves Accept as the caller set it.
    if (!D || D->FGrid != this)
        return;
    Accept = false;
    if (Y < FVisibleRect.Top && FGridStatus == cgsTitleDrag) {
        Accept = true;
        DoColumnMoving(X);
    }
}

// The drop itself does nothing; DoEndDrag completes the column move.
void TCustomCoolDBGridImp::DragDrop(TObject *, int, int) {}

void TCustomCoolDBGridImp::DoEndDrag(TObject *Target, int, int)
{
    FDO = nullptr;
    if (FGridStatus == cgsTitleDrag) {
        // Reset before EndColumnMoving, which therefore already sees cgsNormal. A drag ending on
        // another target resets the state but skips that call.
        FGridStatus = cgsNormal;
        if (Target == this)
            EndColumnMoving();
    }
    Invalidate();
    // A drag that ends on no target clears a multi-selection; event 9 is sent only if there were
    // bookmarks to clear.
    if (!Target && FBookmarks && FBookmarks->Count() > 0 && FOptions.Contains(cgoMultiSelect)) {
        FBookmarks->Clear();
        SendGridEvent(9, QString());
        Invalidate();
    }
}
