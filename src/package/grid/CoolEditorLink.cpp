/*
 * Supplies one grid column with its own editor and runs the pop-up memo and the host window around
 * it. GridGetEditor creates the editor on first use and UpdateEditorProp configures it;
 * CallBeforeEditorShow then loads the memo, and CallAfterEditorShow runs it modally and hands the
 * result to the editor. The link holds raw pointers to controls that a parent may destroy first,
 * so Notification clears them and the code tests them again after the modal loop. The host panel
 * watches window activation and, when focus goes to a foreign window, makes the grid finish the
 * edit before it hides.
 */
#include "package/grid/CoolEditorLink.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/editors/CoolEdit.h"
#include "package/editors/CoolMemoEd.h"
#include "package/editors/CoolToolWindow.h"
#include "package/editors/Cool_EditorLinkTypes.h"
#include "package/editors/EditorInterface.h"
#include "package/editors/IE_Btn.h"
#include "package/editors/IE_Standart.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/Messages.h"
#include "platform/PopupActivation.h"

// =============================================================================================
// TCoolEditorLink

TCoolEditorLink::TCoolEditorLink(TComponent *AOwner)
    : TComponent(AOwner), FPropButtonEditor(std::make_unique<TCEL_IE_Btn>())
{
    // A changed setting is pushed into the live editor through this hook; before an editor exists
    // the call returns at once.
    FPropButtonEditor->OnUpdateState = [this](TObject *Sender) { UpdateEditorProp(Sender); };
}

TCoolEditorLink::~TCoolEditorLink()
{
    Destroying();
    if (FGrid) {
        // This must come first: it compares the grid's active editor with FEditor_Interface, which
        // is cleared further down.
        ReleaseActiveEditor();
        FGrid->RemoveEditorLink(this);
    }
    if (TCoolMemoEd *Memo = FMemoPanel) {
        // The member is cleared and the notification withdrawn before the delete, so the
        // destruction does not come back through Notification to a half-destroyed link. The editor
        // below is handled the same way.
        FMemoPanel = nullptr;
        Memo->RemoveFreeNotification(this);
        Memo->SetParent(nullptr);
        delete Memo;
    }
    FEditor_Interface = nullptr;
    if (TWinControl *Ed = FEditor_Component) {
        FEditor_Component = nullptr;
        Ed->RemoveFreeNotification(this);
        delete Ed;
    }
}

void TCoolEditorLink::ReleaseActiveEditor()
{
    // The grid must never drive an editor that is about to go or to leave it.
    if (FGrid && FEditor_Interface && FGrid->ActiveEditor() == FEditor_Interface) {
        FEditor_Interface->EditorHide();
        FGrid->ClearActiveEditor();
    }
}

void TCoolEditorLink::SetGrid(TCustomCoolDBGrid *Value)
{
    // Done before the equality test, so passing nullptr resets the column even when the link has
    // no grid.
    if (!Value)
        FColUID = -1;
    if (Value == FGrid)
        return;
    if (FGrid) {
        // The active editor is let go while FGrid still points to the old grid, since the helper
        // needs it.
        ReleaseActiveEditor();
        FGrid->RemoveEditorLink(this);
    }
    if (Value)
        Value->AddEditorLink(this);
}

void TCoolEditorLink::SetPropButtonEditor(TCEL_IE_Btn *Value)
{
    // The link keeps its own settings object (and its hook); the given one stays the caller's.
    if (Value && Value != FPropButtonEditor.get())
        FPropButtonEditor->SetEditable(Value->Editable());
}

TZpField *TCoolEditorLink::Field() const
{
    if (!FGrid || !FGrid->GetColumns())
        return nullptr;
    TCoolColumn *C = FGrid->GetColumns()->GetColumnByUniqueID(FColUID);
    return C ? C->Field() : nullptr;
}

void TCoolEditorLink::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent)
        return;
    if (AComponent == FGrid)
        FGrid = nullptr;
    // The editor goes with a parent that is destroyed before the link.
    if (AComponent == FEditor_Component) {
        // Both pointers refer to the same object, so they are cleared together; GridGetEditor then
        // makes a new editor when next asked.
        FEditor_Component = nullptr;
        FEditor_Interface = nullptr;
    }
    if (AComponent == FMemoPanel)
        FMemoPanel = nullptr;
    if (AComponent == FToolWin)
        FToolWin = nullptr;
}

void TCoolEditorLink::GridGetEditor(TObject *, int ColumnIndex, bool, TZpFieldType, IEditor *&Editor)
{
    // On an early return Editor stays as the caller set it, so a choice made elsewhere survives.
    if (!FGrid || !FEnabled || !FGrid->GetColumns())
        return;
    TCoolColumns *Columns = FGrid->GetColumns();
    // The index is checked before use, and the match is by unique id, not by position.
    if (ColumnIndex < 0 || ColumnIndex >= Columns->Count() || Columns->GetColumn(ColumnIndex)->UniqueID() != FColUID)
        return;
    if (!FEditor_Interface || !FEditor_Component) {
        // The editor is created without an owner, so the link deletes it itself. The free
        // notification covers the case where a parent destroys it earlier.
        if (!FEditor_Component) {
            if (FEditorType == edt_ComboEditor)
                FEditor_Component = new TCIEStandart(nullptr);
            else
                FEditor_Component = new TCIEBtnEditNC(nullptr);
            FEditor_Component->FreeNotification(this);
        }
        FEditor_Interface = dynamic_cast<IEditor *>(FEditor_Component);
        UpdateEditorProp();
    }
    Editor = FEditor_Interface;
}

void TCoolEditorLink::UpdateEditorProp(TObject *)
{
    if (!FEditor_Component)
        return;
    // The cast tests the class of the existing editor, because the editor type may have been
    // changed since it was made. A combo editor takes none of these settings.
    auto *B = dynamic_cast<TCIEBtnEditNC *>(FEditor_Component);
    if (!B)
        return;
    switch (FEditorType) {
    case edt_ButtonEditor:
    case edt_MemoPopUpEditor: {
        const bool Memo = FEditorType == edt_MemoPopUpEditor;
        B->SetEditableX(FPropButtonEditor->Editable());
        B->OnButtonXClick = [this](TObject *Sender) { ButtonClick(Sender); };
        B->SetMultiLine(Memo);
        // A locked editor claims every window, so the pop-up memo does not end the edit.
        B->SetCloseLock(Memo);
        // The memo panel is made once and reused for later edits.
        if (Memo && !FMemoPanel) {
            FMemoPanel = new TCoolMemoEd(nullptr, false);
            FMemoPanel->FreeNotification(this);
            FMemoPanel->OnButtonClick = [this](TObject *Sender) { PanelButtonClick(Sender); };
            FMemoPanel->SetColor(TColor(0xE0E0E0));
            FMemoPanel->SetDoParentResize(true);
            // The panel has no parent to take the DPI from: it follows the grid's.
            TZpDPIInfo *Info = FGrid ? FGrid->ZpCoreGetDPIInfo() : nullptr;
            if (Info && Info->GetDPIActual() != FMemoPanel->CurrentPPI())
                FMemoPanel->ScaleForPPI(Info->GetDPIActual());
        }
        break;
    }
    case edt_ComboEditor: break;
    }
}

void TCoolEditorLink::ButtonClick(TObject *Sender)
{
    if (!FGrid)
        return;
    // A click arrives here twice: first from the editor, which only posts a message carrying the
    // column id, then with the grid as sender, which raises the event.
    if (Sender != static_cast<TObject *>(static_cast<TComponent *>(FGrid))) {
        // Handled once the editor's own mouse handling has returned.
        PostMessage(FGrid->Handle(), WM_USER, 2, LPARAM(FColUID));
        return;
    }
    if (OnButtonEditorClick)
        OnButtonEditorClick(Sender);
}

void TCoolEditorLink::CallBeforeUpdate()
{
    if (BeforeDataUpdate)
        BeforeDataUpdate(this);
}

void TCoolEditorLink::CallBeforeEditorShow()
{
    if (FEditorType != edt_MemoPopUpEditor || !FMemoPanel)
        return;
    TCoolMemo *Memo = FMemoPanel->Memo();
    // Cleared first, so without a field the memo does not show the text of the previous edit.
    Memo->SetText(QString());
    if (TZpField *F = Field()) {
        Memo->SetText(F->AsString());
        if (auto *B = dynamic_cast<TCIEBtnEditNC *>(FEditor_Component))
            Memo->SetMaxLength(B->EditX()->MaxLength());
    }
}

void TCoolEditorLink::CallAfterEditorShow()
{
    auto *B = dynamic_cast<TCIEBtnEditNC *>(FEditor_Component);
    // A window that is already open blocks a second one if this is called again during the modal
    // loop.
    if (FEditorType == edt_MemoPopUpEditor && B && FMemoPanel && !FToolWin) {
        FToolWin = new TCoolToolWindow(this);
        FToolWin->FreeNotification(this);
        FToolWin->OnShow = [this](TObject *Sender) { ToolWindowShow(Sender); };
        if (const int PPI = FMemoPanel->CurrentPPI(); PPI != FToolWin->CurrentPPI()) {
            FToolWin->ScaleForPPI(PPI);
            // The title is 16 pixels high at 96 DPI, so 24 at 144 DPI.
            FToolWin->SetTitleHeight(MulDiv(16, PPI, 96));
        }
        TModalResult Result = mrNone;
        TryFinally(
            [&] {
                FMemoPanel->SetParent(FToolWin);
                FMemoPanel->Memo()->OnChange = [this](TObject *Sender) { MemoChange(Sender); };
                const int PPI = FMemoPanel->CurrentPPI();
                // The memo sits below the title and measures 200 by 200 pixels at 96 DPI, 300 by
                // 300 at 144 DPI.
                FMemoPanel->SetBounds(0, FToolWin->TitleHeight(), MulDiv(200, PPI, 96), MulDiv(200, PPI, 96));
                Result = FToolWin->ShowModalAt(B->ClientToScreen(TPoint(2, 2)));
            },
            [&] {
                // The memo is detached before the window is deleted; otherwise the window would
                // destroy it as its child, and it could not be reused. This also runs when the
                // modal loop throws.
                if (FMemoPanel)
                    FMemoPanel->SetParent(nullptr);
                if (TCoolToolWindow *W = FToolWin) {
                    FToolWin = nullptr;
                    W->RemoveFreeNotification(this);
                    delete W;
                }
            });
        // The editor may have gone while the window was open.
        B = dynamic_cast<TCIEBtnEditNC *>(FEditor_Component);
        if (FEditor_Interface && B && FMemoPanel) {
            if (Result == mrOk) {
                // OK writes the memo text into the editor. When the editor's own text is not
                // editable, its enter or cancel handler is called as well; an editable editor
                // stays open for further typing.
                FEditor_Interface->SetField(Variant(FMemoPanel->Memo()->Text()));
                if (!B->EditableX())
                    B->DoEvEnter();
            } else if (!B->EditableX()) {
                B->DoEvCancel();
            }
        }
    }
    if (AfterEditorShow)
        AfterEditorShow(this);
}

void TCoolEditorLink::PanelButtonClick(TObject *Sender)
{
    if (!FEditor_Component || !FMemoPanel || !FToolWin)
        return;
    // Setting the modal result ends ShowModalAt in CallAfterEditorShow; other senders are ignored.
    if (Sender == static_cast<TObject *>(static_cast<TComponent *>(FMemoPanel->BtnOK())))
        FToolWin->SetModalResult(mrOk);
    else if (Sender == static_cast<TObject *>(static_cast<TComponent *>(FMemoPanel->BtnCancel())))
        FToolWin->SetModalResult(mrCancel);
}

void TCoolEditorLink::ToolWindowShow(TObject *)
{
    if (!FMemoPanel)
        return;
    TCoolMemo *Memo = FMemoPanel->Memo();
    // With everything selected, typing replaces the old text.
    Memo->SelectAll();
    if (Memo->CanFocus())
        Memo->SetFocus();
}

void TCoolEditorLink::MemoChange(TObject *)
{
    // Typing in the pop-up reaches the editor at once.
    if (FToolWin && FMemoPanel && FEditor_Interface)
        FEditor_Interface->SetField(Variant(FMemoPanel->Memo()->Text()));
}

// =============================================================================================
// TCoolTOPPanel

TCoolTOPPanel::TCoolTOPPanel(TComponent *AOwner) : TCustomControl(AOwner)
{
    TControlStyle S = ControlStyle();
    S.Include(csNoDesignVisible);
    SetControlStyle(S);
    SetTabStop(false);
    SetTabOrder(0);
    SetPopupActivates(this, true);
}

TCoolTOPPanel::~TCoolTOPPanel()
{
    FPrevActiveWindow = 0;
    // Activation messages that arrive while the window is torn down are now ignored by WMActivate.
    ++FActLock;
}

void TCoolTOPPanel::CreateParams(TCreateParams &Params)
{
    TCustomControl::CreateParams(Params);
    // WS_CHILD and WS_POPUP exclude each other. As a pop-up the panel can be activated and is not
    // clipped to a parent.
    Params.Style = (Params.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
}

void TCoolTOPPanel::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    // A result of 1 reports the background as erased, which avoids flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_ACTIVATE:
        TCustomControl::Dispatch(Message);
        WMActivate(Message);
        return;
    default: TCustomControl::Dispatch(Message); return;
    }
}

void TCoolTOPPanel::WMActivate(TMessage &Message)
{
    if (FActLock > 0)
        return;
    // For WM_ACTIVATE this is the window losing the activation when the panel gains it, and the
    // one gaining it when the panel loses it.
    const HWND Other = HWND(Message.LParam);
    if (LOWORD(Message.WParam) != WA_INACTIVE) {
        if (Visible()) {
            // The form under the panel keeps its caption active.
            FPrevActiveWindow = Other;
            if (Other)
                SendMessage(Other, WM_NCACTIVATE, 1, 0);
        } else if (FGrid && FGrid->CanFocus()) {
            // A hidden panel has no use for the activation, so the focus goes back to the grid.
            FGrid->SetFocus();
        }
        return;
    }
    // Committing and hiding can move the activation again; the lock keeps those messages from
    // re-entering this code.
    ++FActLock;
    TryFinally(
        [&] {
            // If the newly active window belongs to the editor, such as its own pop-up, the return
            // leaves just this lambda: the panel stays visible and the lock is still released.
            IEditor *Ed = FGrid ? FGrid->ActiveEditor() : nullptr;
            if (Ed && Ed->EditorIsEditorHWND(Other) && Visible())
                return;
            if (Ed && FGrid) {
                // Commit the edit, then let the click that moved the activation reach the grid.
                TCustomCoolDBGrid *G = FGrid;
                // The local pointer ensures that the same grid is unlocked afterwards, even if
                // FGrid changes during the commit.
                G->IncGKillLock();
                TryFinally(
                    [&] {
                        G->CheckEdit(false, false);
                        // With the grid's client area starting at screen point (100, 200), a
                        // cursor at (130, 260) becomes (30, 60).
                        const TPoint P = G->ScreenToClient(Mouse->CursorPos());
                        G->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(P.X, P.Y));
                    },
                    [&] { G->DecGKillLock(); });
            }
            Hide();
        },
        [&] { --FActLock; });
}
