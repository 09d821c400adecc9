// Editing in the grid: the registry of in-place editors per field type, the editor that serves a
// column, the grid's reaction to an editor's reports, writing the edited value into the field,
// putting a record into edit or append state, posting or cancelling it, the check of the columns
// that must be filled, the check-box toggle and the data link's notices of editing.
#include "package/grid/CustomCoolDBGridImp.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/foundation/ZpLng.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Forms.h"
#include "package/visual/ZpUDef.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/ScrollBars.h"

#include <exception>

namespace {

// The slots of the field types without a catalog; those of catalog columns follow.
constexpr int cEditorFieldTypes = 52;

} // namespace

// =============================================================================================
// The registry

void TCustomCoolDBGridImp::RegisterEditor(IEditor *Ed, bool can_override)
{
    if (!Ed)
        return;
    const TEditorFlags Flags = Ed->GetEditorFlags();
    // The first editor to claim a slot keeps it unless can_override is set. Registering the same
    // editor again is silent; a different one only brings up the message and the old one stays.
    auto Take = [&](size_t Slot) {
        if (!FRegisteredEditors[Slot] || can_override)
            FRegisteredEditors[Slot] = Ed;
        else if (FRegisteredEditors[Slot] != Ed)
            ShowMessage(QStringLiteral("Na tento datovy typ je jiz registrovan editor!"));
    };
    // Each type owns two slots: T for columns without a catalog and 52 + T for catalog columns, so
    // type 3 uses slots 3 and 55. An editor with both flags takes both; types outside 0 to 51 are
    // skipped, since they would index the wrong half or run past it.
    for (int i = 0; i < Ed->GetFieldTypesCount(); ++i) {
        const int T = int(Ed->GetFieldType(i));
        if (T < 0 || T >= cEditorFieldTypes)
            continue;
        if (Flags.Contains(efEditCatalog))
            Take(size_t(cEditorFieldTypes + T));
        if (Flags.Contains(efEditNoCatalog))
            Take(size_t(T));
    }
}

// Empties the slots where this editor is still the current one; a slot another editor has since
// overridden keeps its newer owner. The flags are asked for again here, so an editor has to report
// the same flags as when it was registered, or its slots are passed over.
bool TCustomCoolDBGridImp::ClearEditorSlots(IEditor *Ed)
{
    if (!Ed)
        return false;
    const TEditorFlags Flags = Ed->GetEditorFlags();
    bool Cleared = false;
    for (int T = 0; T < cEditorFieldTypes; ++T) {
        IEditor *&Cat = FRegisteredEditors[size_t(cEditorFieldTypes + T)];
        IEditor *&NoCat = FRegisteredEditors[size_t(T)];
        if (Flags.Contains(efEditCatalog) && Cat == Ed) {
            Cat = nullptr;
            Cleared = true;
        }
        if (Flags.Contains(efEditNoCatalog) && NoCat == Ed) {
            NoCat = nullptr;
            Cleared = true;
        }
    }
    return Cleared;
}

void TCustomCoolDBGridImp::UnRegisterEditor(IEditor *Ed)
{
    // A null editor ends in this message too, because nothing was cleared for it.
    if (!ClearEditorSlots(Ed))
        ShowMessage(QStringLiteral("Editor nebyl vůbec registrován!!"));
}

// Picks the editor in two stages: the linked editors are asked first, and the registry serves the
// column only if none of them answers. linkidx tells the caller which stage won: the index of the
// link, or -1 for a registry editor or no editor at all.
IEditor *TCustomCoolDBGridImp::ReturnColumnEditor(int colidx, int &linkidx)
{
    linkidx = -1;
    TCoolColumn *C = Col(colidx);
    TZpField *F = C ? C->Field() : nullptr;
    if (!F)
        return nullptr;
    const bool Cat = C->Catalog() && C->Catalog()->Count() > 0;
    IEditor *Result = nullptr;
    // The loop does not stop at the first answer, so the last link that offers an editor wins: if
    // links 0 and 2 both answer, linkidx is 2.
    for (size_t i = 0; i < FEditorsList.size(); ++i) {
        IEditor *E = nullptr;
        FEditorsList[i]->GridGetEditor(this, colidx, Cat, F->DataType(), E);
        if (E) {
            Result = E;
            linkidx = int(i);
        }
    }
    if (linkidx >= 0)
        return Result;
    // Long texts, and texts that already hold a line break, are edited in the memo editor.
    TZpFieldType T = F->DataType();
    // A field size above 255 decides on its own and the text is not read; at 255 or less the
    // current value is searched for line breaks. The same column can therefore get a different
    // editor from one record to the next.
    if (T == ftString || T == ftWideString) {
        const QString Text = F->Size() > 255 ? QString() : F->AsString();
        if (F->Size() > 255 || Text.contains(u'\r') || Text.contains(u'\n'))
            T = T == ftString ? ftMemo : ftWideMemo;
    }
    return RegisteredEditor(T, Cat);
}

// =============================================================================================
// Writing the edited value

void TCustomCoolDBGridImp::UpdateData()
{
    TZpField *F = GetSelectedField();
    if (!F)
        return;
    // The link is notified before GetField is called, so it can still act on the value about to be
    // taken from the editor.
    int LinkIdx = -1;
    IEditor *Ed = ReturnColumnEditor(FSelectedColumn, LinkIdx);
    if (LinkIdx >= 0)
        FEditorsList[size_t(LinkIdx)]->CallBeforeUpdate();
    if (!Ed) {
        SendGridEvent(18, QStringLiteral("No editor assigned!"));
        return;
    }
    const Variant Value = Ed->GetField();
    // An empty value in a required editor leaves the field as it was, and neither event 11 nor
    // AfterCellUpdate follows.
    if (Ed->GetFieldRequired() && Value.IsNull())
        return;
    // The column exists at this point: ReturnColumnEditor gives no editor without a column and its
    // field.
    TCoolColumn *C = Col(FSelectedColumn);
    try {
        TCatalog *Cat = C->Catalog();
        if (!Cat || Cat->Count() == 0) {
            // Without a catalog the value is written as entered, or as the column's data link
            // translates it. Comparing first keeps an unchanged value from being assigned to the
            // field again.
            Variant V = Value;
            if (TCoolDataLinkBase *R = C->DataLink())
                V = R->GetDBValue(Value);
            if (!ZpVarSameValue(F->Value(), V))
                F->SetValue(V);
        } else {
            // With a catalog the user's text is a display text and has to be translated to the
            // item's database value. The null item clears the field; a text that matches no item,
            // or matches the undefined item, leaves the field untouched.
            TCatalogItem *Item = Cat->LocateItemByDisplayText(Value.IsNull() ? QString() : Value.AsString());
            if (Item && Item == Cat->NullItem())
                F->Clear();
            else if (Item && Item != Cat->UndefItem() && (F->IsNull() || F->AsString() != Item->DBValue()))
                F->SetAsString(Item->DBValue());
        }
        // This is reached even when the comparison above found nothing to write, so event 11 means
        // that an edit was finished, not that the value changed.
        SendGridEvent(11, QString::number(C->UniqueID()));
        if (AfterCellUpdate) {
            AfterCellUpdate(this, FSelectedColumn, F);
            Invalidate();
        }
    } catch (...) {
        // An exception from the conversion, the assignment or the AfterCellUpdate handler ends
        // here as event 19, so callers do not learn of it.
        SendGridEvent(19, QStringLiteral("Except: Update Data, field: ") + F->FullName());
    }
}

// =============================================================================================
// The editor's reports

void TCustomCoolDBGridImp::DoEditorEvent(IEditor *, TEventType Event)
{
    // FEnEditorEvent guards against re-entry: while one report is handled, the focus change, the
    // hiding and CheckEdit below can raise another, which is dropped here. The final step at the
    // end switches it on again.
    if (!FEnEditorEvent || !FDataLink)
        return;
    IncGKillLock();
    ++FIntEnPaint;
    FEnEditorEvent = false;
    bool PanelLocked = false;
    // PanelLocked records whether the panel's lock is still owed, so that it is released exactly
    // once, on the normal path or in the final step.
    if (FInplaceEditorPanel) {
        FInplaceEditorPanel->IncActLock();
        PanelLocked = true;
    }
    // The edited value goes into the field with the panel kept hidden meanwhile.
    auto Commit = [&] {
        // The same status makes RecordChanged return before it touches the editor, so writing the
        // field does not reopen the editor just closed.
        FDataLink->Modified();
        FGridStatus = cgsDisableFPanelShow;
        TryFinally([&] { FDataLink->UpdateData(); }, [&] { FGridStatus = cgsNormal; });
    };
    auto Eligible = [&](int i) {
        TCoolColumn *C = Col(i);
        return C && C->Visible() && !C->ReadOnly() && C->Field();
    };
    // Tab and back-Tab: the next (previous) editable column, wrapping; a wrap moves the row.
    auto TabTo = [&](bool Forward) {
        Commit();
        const int Old = FSelectedColumn;
        const int N = ColCount();
        int New = Old;
        // At most N columns are tried. With 4 columns and a start at 3, forward Tab tries 0, 1 and
        // 2 and then gives up at 3, leaving the selection where it was.
        for (int Step = 0, i = Old; N > 0 && Step < N; ++Step) {
            i = Forward ? (i + 1 >= N ? 0 : i + 1) : (i <= 0 ? N - 1 : i - 1);
            if (i == Old)
                break;
            if (Eligible(i)) {
                New = i;
                break;
            }
        }
        FSelectedColumn = New;
        MakeColumnVisible(New, false, true);
        if (New != Old)
            DoChangeActiveCell();
        // An index that did not grow (for back-Tab, did not shrink) means the scan passed the end.
        // Going forward from 4 to 1 is a wrap, from 1 to 3 is not; a single editable column counts
        // as a wrap as well, so Tab there still changes the row.
        const bool Wrapped = Forward ? New <= Old : New >= Old;
        // The row changes only if there is one to go to and the current one is filled in; the
        // check is silent here. Otherwise the selection stays in this row, in the column found.
        if (Wrapped && !(Forward ? FDataLink->Eof() : FDataLink->BOF()) && Check_AllCorrectFill(false, true)) {
            InternalDisablePaint();
            TryFinally([&] { FDataLink->MoveBy(Forward ? 1 : -1); }, [&] { InternalEnablePaint(false); });
            DoEditRecord(true, false);
        }
        Invalidate();
        // The editor is opened through a posted message, which is handled after this report has
        // finished and its locks and guard have been released.
        if (HandleAllocated())
            PostMessage(Handle(), cMsgShowCellEditor, 0, 0);
    };
    TryFinally(
        [&] {
            TCustomForm *Form = GetParentForm(this, false);
            // Focus is taken back to the grid before the editor is hidden, so it does not fall to
            // some other window.
            if (!FDestroying && CanFocus() && dynamic_cast<IZpForm *>(Form) && Form->Visible() && Form->Enabled()) {
                try {
                    SetFocus();
                } catch (...) {
                    // The editor ends all the same.
                }
            }
            HideAllEditors(true);
            HideCellEditor();
            // The panel is released before the event is carried out, because several branches open
            // an editor again in another cell or row.
            if (PanelLocked) {
                FInplaceEditorPanel->DecActLock();
                PanelLocked = false;
            }
            switch (Event) {
            case etEnter:
                Commit();
                InvalidateDataROW(FDataLink->ActiveRecord(), true, false);
                break;
            case etSave:
                Commit();
                // The check comes after Commit so that it sees the value just entered. If it
                // fails, the record stays in edit state and nothing is posted.
                if (Check_AllCorrectFill(true, true))
                    CheckEdit(true, false);
                InvalidateDataROW(FDataLink->ActiveRecord(), true, false);
                break;
            // Nothing is committed, so the text in the editor is lost, while the record itself
            // stays in edit state with its earlier changes.
            case etEsc: Invalidate(); break;
            case etTab: TabTo(true); break;
            case etTabback: TabTo(false); break;
            case etKeyUp:
                Commit();
                if (FOptions.Contains(cgoQuickEditing) && Check_AllCorrectFill(true, true)) {
                    FDataLink->MoveBy(-1);
                    DoEditRecord(true, false);
                }
                break;
            case etKeyDown:
                Commit();
                Invalidate();
                if (FOptions.Contains(cgoQuickEditing) && Check_AllCorrectFill(true, true)) {
                    // The record number shows whether the move succeeded. If it goes from 7 to 8,
                    // row 8 is opened for editing; if it stays at 7, that was the last row and a
                    // new one is appended, provided that neither the link nor the grid is
                    // read-only.
                    const int Was = GetDataRecNo();
                    if (!FDataLink->Eof())
                        FDataLink->MoveBy(1);
                    if (GetDataRecNo() != Was)
                        DoEditRecord(true, false);
                    else if (!FDataLink->ReadOnly() && !FOptions.Contains(cgoReadOnly))
                        DoAppendRecord();
                }
                break;
            }
        },
        [&] {
            // Does something only if an exception came before the early release above.
            if (PanelLocked && FInplaceEditorPanel)
                FInplaceEditorPanel->DecActLock();
            DecGKillLock();
            if (FIntEnPaint > 0)
                --FIntEnPaint;
            FEnEditorEvent = true;
        });
}

// =============================================================================================
// The fill check, posting and cancelling

bool TCustomCoolDBGridImp::Check_AllCorrectFill(bool ShowMess, bool CallOnEnableGridAction)
{
    bool Result = true;
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    // With no active data there is nothing to fill in, so the check passes.
    if (!FDataLink || !FDataLink->Active() || !DS)
        return true;
    // The handler can refuse the action by setting Result to false. The columns are then not
    // examined, and as no column is to blame, event 21 is sent without the warning box.
    if (CallOnEnableGridAction && OnEnableGridAction)
        OnEnableGridAction(this, Result);
    TCoolColumn *Failed = nullptr;
    if (Result && (DS->State() == dsEdit || DS->State() == dsInsert))
        for (int i = 0; i < ColCount() && !Failed; ++i) {
            TCoolColumn *C = Col(i);
            TZpField *F = C->Field();
            if (!C->CheckValid() || !F)
                continue;
            // An OnCheckValid handler replaces the built-in test, which only asks for a non-empty
            // text. The search ends at the first failing column, the one the warning names.
            const bool Ok = OnCheckValid ? OnCheckValid(this, i, F) : !F->AsString().isEmpty();
            if (!Ok) {
                Failed = C;
                Result = false;
            }
        }
    if (ShowMess && !Result) {
        SendGridEvent(21, QStringLiteral("Not filled all required columns!"));
        if (Failed && FOptions.Contains(cgoShowFillWarning))
            ShowMessage(QString(sTxtGridWrongValue).replace(QStringLiteral("%s"), Failed->Title()->Caption()));
    }
    return Result;
}

// Finishes the edit in progress. Without doPost the pending values only go into the record, which
// stays in edit state; with it the record is posted, or cancelled if CancelChanges is set or
// nothing was modified. A new row left untouched thus disappears instead of being saved empty.
void TCustomCoolDBGridImp::CheckEdit(bool doPost, bool CancelChanges)
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    auto Editing = [&] { return DS && (DS->State() == dsEdit || DS->State() == dsInsert); };
    if (!FDataLink || !FDataLink->Active() || !Editing())
        return;
    // An open editor is committed first, or its text would be missing from the post. That can run
    // handlers which end the edit, hence the second look at the state.
    if (FInplaceEditorPanel && FInplaceEditorPanel->Visible())
        DoEditorEvent(nullptr, etEnter);
    if (!Editing())
        return;
    // Remembered now because posting takes the dataset out of the insert state.
    const bool Inserting = DS->State() == dsInsert;
    DS->UpdateRecord();
    if (!doPost)
        return;
    if (!DS->Modified() || CancelChanges)
        DS->Cancel();
    else {
        DS->Post();
        RecalculateHeights();
        // A posted new record makes the scroll range one row longer.
        if (Inserting && FVScrollBarMax >= 0)
            ++FVScrollBarMax;
    }
    UpdateScrollBarsGeometry(true, false);
    // Record numbers start at 1 and scroll positions at 0, so record 1 is position 0.
    if (FhVert && FDataLink->Active())
        SetScrollPos(FhVert->Handle(), SB_CTL, GetDataRecNo() - 1, true);
}

void TCustomCoolDBGridImp::PostEditedRow()
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    // CheckEdit alone does not look at the required columns, so this is the call for posting a row
    // the user may have left incomplete.
    if (DS && (DS->State() == dsEdit || DS->State() == dsInsert) && Check_AllCorrectFill(true, true))
        CheckEdit(true, false);
}

void TCustomCoolDBGridImp::CancelEditedRow()
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    if (!DS || (DS->State() != dsEdit && DS->State() != dsInsert))
        return;
    // The open editor is closed without writing, then the record's changes are dropped.
    if (FInplaceEditorPanel && FInplaceEditorPanel->Visible())
        DoEditorEvent(nullptr, etEsc);
    // With the editor already closed, CheckEdit has nothing to commit, and CancelChanges makes it
    // cancel even a modified record.
    CheckEdit(true, true);
}

void TCustomCoolDBGridImp::DoAppendRecord()
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    if (!DS || DS->State() == dsInsert || !FOptions.Contains(cgoRowAppend))
        return;
    // The status keeps the notices raised by the append from opening an editor on their own; it is
    // opened once, by the call below, when the new row exists.
    FGridStatus = cgsDisableFPanelShow;
    InternalDisablePaint();
    TryFinally(
        [&] {
            DS->Append();
            ShowCellEditor(true, false);
        },
        [&] {
            FGridStatus = cgsNormal;
            InternalEnablePaint(true);
        });
}

// Returns false when the record may not be edited, and also when an editor was wanted but did not
// appear; in that last case the dataset is already in edit state. A record being inserted is
// refused too.
bool TCustomCoolDBGridImp::DoEditRecord(bool canShowEditor, bool unroll)
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    if (!DS || !DS->Active() || DS->State() == dsInsert || FOptions.Contains(cgoReadOnly))
        return false;
    bool CanEdit = true;
    if (OnCanEditCell) {
        TCoolColumn *C = Col(FSelectedColumn);
        OnCanEditCell(this, FSelectedColumn, FDataLink->ActiveRecord(), C ? C->Field() : nullptr, CanEdit);
    }
    if (!CanEdit)
        return false;
    bool Result = true;
    FGridStatus = cgsDisableFPanelShow;
    InternalDisablePaint();
    TryFinally(
        [&] {
            DS->Edit();
            // OnRowEdit can withhold the editor by clearing Show, but it cannot force one when the
            // caller asked for none.
            bool Show = canShowEditor;
            if (OnRowEdit)
                OnRowEdit(this, FDataLink.get(), Show);
            if (canShowEditor)
                Result = Show && ShowCellEditor(true, unroll);
        },
        [&] {
            FGridStatus = cgsNormal;
            InternalEnablePaint(true);
        });
    return Result;
}

void TCustomCoolDBGridImp::ShowEditorInColumn(int colidx, bool unroll)
{
    if (!Col(colidx))
        return;
    CheckEdit(true, false);
    // Stops here when the row is incomplete or the OnEnableGridAction handler refuses, before the
    // selection has moved.
    if (!Check_AllCorrectFill(true, true))
        return;
    if (colidx != FSelectedColumn) {
        FSelectedColumn = colidx;
        DoChangeActiveCell();
    }
    MakeColumnVisible(colidx, false, true);
    TZpDataSet *DS = FDataLink->DataSet();
    // If the dataset is still being edited, only the editor has to be shown; otherwise the record
    // is first put into edit state.
    if (DS && (DS->State() == dsEdit || DS->State() == dsInsert))
        ShowCellEditor(true, unroll);
    else
        DoEditRecord(true, false);
}

void TCustomCoolDBGridImp::ChangeCheckBoxField()
{
    InternalDisablePaint();
    TryFinally(
        [&] {
            HideCellEditor();
            FGridStatus = cgsDisableFPanelShow;
            TCoolColumn *C = Col(FSelectedColumn);
            TZpField *F = GetSelectedField();
            // Anything other than the checked value turns into the checked one. With "A" for
            // checked and "N" for unchecked, "A" becomes "N", while "N" and an empty field both
            // become "A".
            if (F && C && !F->ReadOnly() && !C->ReadOnly())
                F->SetAsString(F->AsString() == C->Check_ValueChecked() ? C->Check_ValueUnChecked()
                                                                        : C->Check_ValueChecked());
            if (C) {
                SendGridEvent(11, QString::number(C->UniqueID()));
                if (AfterCellUpdate)
                    AfterCellUpdate(this, FSelectedColumn, C->Field());
            }
        },
        [&] {
            FGridStatus = cgsNormal;
            InternalEnablePaint(true);
        });
}

// =============================================================================================
// The data link's notices of editing

void TCustomCoolDBGridImp::EditingChanged()
{
    SendGridEvent(3, QStringLiteral("Editing changed"));
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    // An editor may stay open only while the record is in edit or insert state.
    if (!DS || (DS->State() != dsEdit && DS->State() != dsInsert))
        HideCellEditor();
    UpdateBufferCount();
    // Repainting waits while either paint counter is raised.
    if (FIntEnPaint + FEnPaint == 0)
        Invalidate();
}

void TCustomCoolDBGridImp::RecordChanged(TZpField *)
{
    SendGridEvent(4, QStringLiteral("Record changed"));
    // The repaint heeds only FEnPaint, while the editor below heeds both counters: during an
    // editor report, which raises FIntEnPaint, the grid is marked for repainting but the editor is
    // left alone.
    if (FEnPaint == 0)
        Invalidate();
    if (FGridStatus == cgsDisableFPanelShow || FIntEnPaint + FEnPaint != 0)
        return;
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    if (!DS || (DS->State() != dsEdit && DS->State() != dsInsert) || !HasFocus() || FOptions.Contains(cgoReadOnly))
        HideCellEditor();
    else
        ShowCellEditor(true, false);
}
