/*
 * Implements the grid's interface with plain fields and a call log: many overrides only append
 * their name and arguments to Calls, while the getters hand out values that a test sets
 * beforehand. The real behaviour lies in the registrations, where the data link methods keep the
 * renderer list and the pointers between renderer and column in step, and the editor link methods
 * keep an ordered list that LinkEditorFor questions. Columns call back into the notice records, so
 * they live and die inside the grid. The destructor therefore unregisters every link first, while
 * the columns can still be looked up.
 */
#pragma once
// A stand-in for the grid proper: it owns a column collection, binds renderers to its columns as
// the grid does, hears of the fields and renderers that go, and records what its columns,
// renderers and the dataset link ask of it, so that tests of the pieces over the abstract grid
// can check it. Later grid tests reuse it until the real grid exists.
#include "package/dataset/ZpDataset.h"
#include "package/editors/EditorInterface.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "package/visual/ZpCore.h"
#include "platform/Graphics.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace GridTest {

class TCoolDBGridDouble : public TCustomCoolDBGrid
{
public:
    explicit TCoolDBGridDouble(TComponent *AOwner = nullptr) : TCustomCoolDBGrid(AOwner)
    {
        FOptions = cCoolGridDefaultOptions;
        // Both callbacks capture this and write into the records below, so the columns must not
        // outlive the grid; the destructor releases them itself for that reason.
        FColumns = std::make_unique<TCoolColumns>(
            this, [this](TObject *, bool FieldAssignedOnly) { FilterNotices.push_back(FieldAssignedOnly); },
            [this](TObject *) { ++SettingsNotices; });
        FColumns->OnOrderChanged = [this](TObject *Sender) { OrderNotices.push_back(Sender); };
        FDataLink = std::make_unique<TZpGridDataLink>(this);
    }
    ~TCoolDBGridDouble() override
    {
        Destroying();
        // The loop runs over a copy because RemoveDataLink erases from Links, which would
        // invalidate the iterators of a loop over the member itself. The columns still exist here,
        // so each one also loses its pointer to the renderer.
        for (TCoolDataLinkBase *L : std::vector<TCoolDataLinkBase *>(Links))
            RemoveDataLink(L);
        // Copied for the same reason: RemoveEditorLink shrinks EditorLinks while the loop runs.
        for (TCoolEditorLink *L : std::vector<TCoolEditorLink *>(EditorLinks))
            RemoveEditorLink(L);
        FDataLink.reset();
        // reset() nulls the pointer before it deletes the columns. A call that comes back during
        // their destruction, or later from the base destructor, thus finds FColumns null, which is
        // why RemoveDataLink and Notification test it.
        FColumns.reset();
    }

    TCoolColumns *Columns() const { return FColumns.get(); }
    TCoolColumn *Column(int Index) const { return FColumns->GetColumn(Index); }

    // How often a call was made, by its name ("Zoom", "FooterTypeChanged 2", ...).
    int CallCount(const QString &Call) const { return int(Calls.count(Call)); }
    // Empties the records so that a test can count just what its next step causes. UserMessages
    // and the values a test has set, such as ActiveEditorValue, stay as they are.
    void ClearRecords()
    {
        Calls.clear();
        FilterNotices.clear();
        SettingsNotices = 0;
        OrderNotices.clear();
        Invalidations = 0;
    }

    void SetOptions(TCoolGridOptions Value) override
    {
        Calls << QStringLiteral("SetOptions");
        FOptions = Value;
    }
    TZpField *GetSelectedField() override { return SelectedFieldValue; }
    // Null is ignored and the earlier selection stays; a test that needs no selected field writes
    // SelectedFieldValue directly.
    void SetSelectedField(TZpField *Value) override
    {
        if (Value)
            SelectedFieldValue = Value;
    }
    // A bool is formatted as a number, so true is recorded as "LinkActive 1". CallCount compares
    // whole strings, so a test has to spell out the arguments in the same way.
    void LinkActive(bool Value) override { Calls << QStringLiteral("LinkActive %1").arg(Value); }
    void DataSetChanged() override { Calls << QStringLiteral("DataSetChanged"); }
    void EditingChanged() override { Calls << QStringLiteral("EditingChanged"); }
    void Scroll(int Distance) override { Calls << QStringLiteral("Scroll %1").arg(Distance); }
    void RecordChanged(TZpField *) override { Calls << QStringLiteral("RecordChanged"); }
    void UpdateData() override
    {
        // Recorded before the callback runs, so the call counts even when OnUpdateData throws.
        Calls << QStringLiteral("UpdateData");
        if (OnUpdateData)
            OnUpdateData();
    }
    void LayoutChanged() override { Calls << QStringLiteral("LayoutChanged"); }
    bool Check_AllCorrectFill(bool, bool) override { return true; }

    // Registers a renderer and binds it to the column whose unique id it carries. It may be called
    // again for a renderer already in the list, for instance after its id changed: the old column
    // is dropped, the lookup is repeated and the list keeps a single entry.
    void AddDataLink(TCoolDataLinkBase *DataLink) override
    {
        if (!DataLink)
            return;
        SetDataLinkGrid(DataLink, this);
        SetDataLinkColumn(DataLink, nullptr);
        if (std::find(Links.begin(), Links.end(), DataLink) == Links.end())
            Links.push_back(DataLink);
        // Both directions are set together, renderer to column and column to renderer. An id that
        // matches no column, such as 42 in a grid with two, leaves the renderer registered but
        // without a column.
        if (TCoolColumn *C = FColumns->GetColumnByUniqueID(DataLink->ColumnUID())) {
            SetDataLinkColumn(DataLink, C);
            C->SetDataLink(DataLink);
        }
    }
    void RemoveDataLink(TCoolDataLinkBase *DataLink) override
    {
        if (!DataLink)
            return;
        SetDataLinkColumn(DataLink, nullptr);
        // The column is cleared only if it still points to this renderer. If another renderer has
        // taken the column over in the meantime, that newer binding survives.
        if (TCoolColumn *C = FColumns ? FColumns->GetColumnByUniqueID(DataLink->ColumnUID()) : nullptr)
            if (C->DataLink() == DataLink)
                C->SetDataLink(nullptr);
        SetDataLinkGrid(DataLink, nullptr);
        // Erases nothing if the renderer was not in the list, so removing it twice does no harm to
        // the other entries.
        Links.erase(std::remove(Links.begin(), Links.end(), DataLink), Links.end());
    }

    TZpDataSource *GetDataSource() override { return DataSource; }
    bool CreateColFromDataset() override { return ColFromDataset; }
    void FooterTypeChanged(int ColIdx) override { Calls << QStringLiteral("FooterTypeChanged %1").arg(ColIdx); }
    void GroupFooterTypeChanged(int ColIdx) override
    {
        Calls << QStringLiteral("GroupFooterTypeChanged %1").arg(ColIdx);
    }
    void RefreshDisplayFormat() override { Calls << QStringLiteral("RefreshDisplayFormat"); }
    void UpdateColumnsProps() override { Calls << QStringLiteral("UpdateColumnsProps"); }
    void RecalculateFVisibleRect() override { Calls << QStringLiteral("RecalculateFVisibleRect"); }
    void Zoom(bool callChange) override { Calls << QStringLiteral("Zoom %1").arg(callChange); }
    void UpdateScrollBarsGeometry(bool Vertical, bool Horizontal) override
    {
        Calls << QStringLiteral("UpdateScrollBarsGeometry %1 %2").arg(Vertical).arg(Horizontal);
    }
    void UpdateBandData() override { Calls << QStringLiteral("UpdateBandData"); }
    void UpdateVisCellState() override { Calls << QStringLiteral("UpdateVisCellState"); }

    TCoolColumns *GetColumns() override { return FColumns.get(); }
    bool FilterVisible() override { return FFilterVisible; }
    void SetFilterVisible(bool Value) override { FFilterVisible = Value; }
    bool SettingsBarVisible() override { return FSettingsBarVisible; }
    void SetSettingsBarVisible(bool Value) override { FSettingsBarVisible = Value; }
    int DefaultRowHeight() override { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int Value) override { FDefaultRowHeight = Value; }
    int StatusBarWidth() override { return FStatusBarWidth; }
    void SetStatusBarWidth(int Value) override { FStatusBarWidth = Value; }
    void UpdateRowHeights(bool AllRows, bool Recalculate) override
    {
        Calls << QStringLiteral("UpdateRowHeights %1 %2").arg(AllRows).arg(Recalculate);
    }
    void UpdateBufferCount() override { Calls << QStringLiteral("UpdateBufferCount"); }
    void ResetVerticalOffset() override { Calls << QStringLiteral("ResetVerticalOffset"); }
    void RecalculateVerticalOffset() override { Calls << QStringLiteral("RecalculateVerticalOffset"); }
    void RecalculateHeights() override { Calls << QStringLiteral("RecalculateHeights"); }
    void Filter_Apply_Check() override { Calls << QStringLiteral("Filter_Apply_Check"); }
    int ListboxIcoWidth() override { return IconWidth > 0 ? IconWidth : TCustomCoolDBGrid::ListboxIcoWidth(); }

    TZpGridDataLink *DataLink() override { return FDataLink.get(); }
    int TitleRowHeight() override { return TitleRowHeightValue; }
    TRect VisibleRect() override { return VisibleRectValue; }
    TTitleCellDown &TitleDown() override { return TitleDownValue; }
    // A flat title cell with the column's caption.
    void DrawFixedCell(TCanvas *BCanvas, const TRect &CellRect, int colidx, bool BottShadow, TBandType) override
    {
        Calls << QStringLiteral("DrawFixedCell %1").arg(colidx);
        // The font is taken from the core only if there is one; otherwise the text is drawn with
        // the font the canvas already has.
        if (TZpCore *Core = GetZpCore(true))
            Core->GetDPIInfo(this)->SetFontToCoreFont(BCanvas->Font());
        BCanvas->Brush()->SetColor(TColor(0xF3EEEA));
        BCanvas->FillRect(CellRect);
        BCanvas->Brush()->SetColor(TColor(0xC8C0B8));
        BCanvas->FrameRect(CellRect);
        // The shadow covers the last two pixel rows and is painted after the frame, so it replaces
        // the frame's lower edge: with Bottom at 20 it fills rows 18 and 19.
        if (BottShadow) {
            BCanvas->Brush()->SetColor(TColor(0x908880));
            BCanvas->FillRect(TRect(CellRect.Left, CellRect.Bottom - 2, CellRect.Right, CellRect.Bottom));
        }
        // A clear brush keeps the text output from filling its background over the cell just
        // painted.
        BCanvas->Brush()->SetStyle(bsClear);
        // An index outside the columns, such as -1, gives an empty cell. The height of the fixed
        // text "Ag" centres the caption, so captions share one line whatever letters they hold: a
        // cell 20 high with text 14 high starts the text 3 pixels down.
        if (colidx >= 0 && colidx < FColumns->Count())
            BCanvas->TextRect(TRect(CellRect.Left + 4, CellRect.Top, CellRect.Right - 4, CellRect.Bottom),
                CellRect.Left + 6, CellRect.Top + (CellRect.Height() - BCanvas->TextHeight(QStringLiteral("Ag"))) / 2,
                Column(colidx)->Title()->Caption());
        // The solid style is put back because the caller goes on using the same canvas and brush.
        BCanvas->Brush()->SetStyle(bsSolid);
    }
    void PaintTitleRect() override { Calls << QStringLiteral("PaintTitleRect"); }
    IEditor *ActiveEditor() override { return ActiveEditorValue; }
    void ClearActiveEditor() override { ActiveEditorValue = nullptr; }
    TCoolTOPPanel *InplaceEditorPanel() override { return HostPanel; }
    // Appends without looking for an earlier entry. The order of the list matters, since
    // LinkEditorFor lets a later link win over an earlier one.
    void AddEditorLink(TCoolEditorLink *EditorLink) override
    {
        if (!EditorLink)
            return;
        EditorLinks.push_back(EditorLink);
        SetEditorLinkGrid(EditorLink, this);
    }
    void RemoveEditorLink(TCoolEditorLink *EditorLink) override
    {
        if (!EditorLink)
            return;
        SetEditorLinkGrid(EditorLink, nullptr);
        // A link that was never asked for its column may have no editor yet, hence the test. An
        // existing editor loses its event handler and its parent, so it no longer reports to, or
        // sits in, a grid it has left.
        if (IEditor *Ed = EditorLink->Editor_Interface()) {
            Ed->SetEditorEvent(nullptr);
            Ed->EditorSetParent(nullptr);
        }
        EditorLinks.erase(std::remove(EditorLinks.begin(), EditorLinks.end(), EditorLink), EditorLinks.end());
    }
    // The grid's question for a column's editor: every link in order, the last answer wins;
    // Answering the index of that link (-1: none).
    IEditor *LinkEditorFor(int ColumnIndex, int *Answering = nullptr)
    {
        IEditor *Result = nullptr;
        int Index = -1;
        for (size_t i = 0; i < EditorLinks.size(); ++i) {
            // Ed starts as null for each link, so a link that declines cannot be credited with the
            // answer of the one before. The loop has no early exit: with answers from links 0 and
            // 1, the result is that of link 1.
            IEditor *Ed = nullptr;
            EditorLinks[i]->GridGetEditor(this, ColumnIndex, false, ftString, Ed);
            if (Ed) {
                Result = Ed;
                Index = int(i);
            }
        }
        if (Answering)
            *Answering = Index;
        return Result;
    }
    // The host panel as the grid proper makes it: owned and parented by the grid, hidden.
    TCoolTOPPanel *MakeHostPanel()
    {
        // The panel is made once and every later call returns the same one. The grid owns it, so
        // callers must not delete it.
        if (!HostPanel) {
            HostPanel = new TCoolTOPPanel(this);
            HostPanel->SetGrid(this);
            HostPanel->SetParent(this);
            HostPanel->Hide();
        }
        return HostPanel;
    }
    // Recorded with the kill lock it met.
    void CheckEdit(bool doPost, bool CancelChanges) override
    {
        // The lock is read at the moment of the call, which lets a test prove that the caller held
        // it then, even though it is back at 0 once the action is over.
        Calls << QStringLiteral("CheckEdit %1 %2 lock %3").arg(doPost).arg(CancelChanges).arg(GKillLock());
    }

    // The grid proper's defaults update: the four stored properties and every column's state
    // become the defaults, then the base's.
    void Settings_UpdateDefault() override
    {
        FDefault_FilterVisible = FFilterVisible;
        FDefault_DefaultRowHeight = FDefaultRowHeight;
        FDefault_StatusBarWidth = FStatusBarWidth;
        FDefault_SettingsBarVisible = FSettingsBarVisible;
        for (int i = 0; i < FColumns->Count(); ++i) {
            TCoolColumn *C = Column(i);
            // The place in the collection becomes the default position, so the first column gets
            // 0. The narrowing to int16_t keeps indexes up to 32767 intact.
            C->Default.Position = int16_t(i);
            C->Default.TitleVisible = C->TitleVisible();
            C->Default.SortPriority = C->SortPriority();
            C->Default.Visible = C->Visible();
            C->Default.Band = C->Band();
            C->Default.Width = C->Width();
            C->Default.FooterSummaryType = C->FooterSummaryType();
            C->Default.GroupFooterSummaryType = C->GroupFooterSummaryType();
            C->Default.SortType = C->SortType();
            C->Default.FieldDataKind = C->FieldDataKind();
        }
        TCustomCoolDBGrid::Settings_UpdateDefault();
        // Comes last, after the states of all columns and the base's defaults have been stored.
        FColumns->UpdateLastVisible();
    }

    void Invalidate() override
    {
        ++Invalidations;
        TCustomCoolDBGrid::Invalidate();
    }

    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        // The base handles every operation first; only removals concern the lists kept here.
        TCustomCoolDBGrid::Notification(AComponent, Operation);
        if (Operation != opRemove)
            return;
        // The component is half gone: it is known by its address only.
        if (FColumns)
            FColumns->ForgetField(AComponent);
        // The stored pointer is converted up to TComponent rather than AComponent down to a
        // renderer, because the derived part of AComponent may already be destroyed. Nothing is
        // called on the entry that goes, it is just dropped from the list.
        Links.erase(std::remove_if(Links.begin(), Links.end(),
                        [AComponent](TCoolDataLinkBase *L) { return static_cast<TComponent *>(L) == AComponent; }),
            Links.end());
    }

    // The message handling of the grid base, for tests of its answers; WM_USER is recorded.
    void Dispatch(TMessage &Message) override
    {
        // Stored before the base handles the message, as a pair of WParam and LParam in that
        // order.
        if (Message.Msg == WM_USER)
            UserMessages.push_back({Message.WParam, Message.LParam});
        TCustomCoolDBGrid::Dispatch(Message);
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        // Only the left button is logged, with the kill lock in force at that moment; every button
        // still reaches the base.
        if (Button == mbLeft)
            Calls << QStringLiteral("MouseDown %1 %2 lock %3").arg(X).arg(Y).arg(GKillLock());
        TCustomCoolDBGrid::MouseDown(Button, Shift, X, Y);
    }

    TZpDataSource *DataSource = nullptr;
    bool ColFromDataset = false;
    TZpField *SelectedFieldValue = nullptr;
    // Runs inside UpdateData (a write that causes notices, a failing write).
    std::function<void()> OnUpdateData;
    // Registered renderers in order of arrival, not owned. A renderer appears once, however often
    // it is registered.
    std::vector<TCoolDataLinkBase *> Links;
    int TitleRowHeightValue = 20;
    TRect VisibleRectValue;
    TTitleCellDown TitleDownValue;
    // Set by the tests themselves once they have shown an editor. It is not owned, and inside this
    // class only ClearActiveEditor resets it.
    IEditor *ActiveEditorValue = nullptr;
    // Null until MakeHostPanel is called; the grid owns the panel through the component tree.
    TCoolTOPPanel *HostPanel = nullptr;
    std::vector<TCoolEditorLink *> EditorLinks;
    std::vector<std::pair<WPARAM, LPARAM>> UserMessages;

    QStringList Calls;
    std::vector<bool> FilterNotices; // FieldAssignedOnly of each
    int SettingsNotices = 0;
    std::vector<TObject *> OrderNotices;
    int Invalidations = 0;
    // The filter-icon width the cells use (0: the grid's own).
    int IconWidth = 0;

private:
    bool FFilterVisible = true;
    bool FSettingsBarVisible = false;
    int FDefaultRowHeight = 20;
    int FStatusBarWidth = 0;
    std::unique_ptr<TCoolColumns> FColumns;
    std::unique_ptr<TZpGridDataLink> FDataLink;
};

} // namespace GridTest
