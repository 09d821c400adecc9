#pragma once
// The bases of the data grid family. TCustomCoolDBGrid declares what columns, the dataset link,
// renderers and editors call on a grid and leaves it to the grid proper; TCoolColumnBase and
// TCoolColumnsBase are the abstract column item and collection; TCoolDataLinkBase is a component
// placed beside a grid that takes over the drawing, hint, height and value conversion of one
// column (bound by the column's unique id), and TCoolDataLink its default, a visible placeholder.
#include "package/dataset/Cool_Types.h"
#include "package/dataset/GridColumnTypes.h"
#include "package/grid/CoolDBGridTypes.h"
#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Collections.h"
#include "platform/Variants.h"

#include <QString>

#include <cstdint>

class TCanvas;
class TCoolColumnBase;
class TCoolColumns;
class TCoolColumnsBase;
class TCoolDataLinkBase;
class TCoolEditorLink;
class TCoolTOPPanel;
class TZpGridDataLink;
class IEditor;
class TSettingsManager;
class TZpDataSource;
class TZpField;

// A cell's data hint, filled by the column's hint event or by its renderer. The grid presets
// show_hint and html_hint false, help_cursor true, min_width the column width, an empty text,
// id 0 and the mouse position relative to the cell's top left corner.
struct TDataHintStruct
{
    QString text;
    bool show_hint = false;
    bool html_hint = false; // shown as rich text, else as plain text
    bool help_cursor = true;
    int32_t min_width = 0;
    uint8_t id = 0; // a changed id shows the hint anew
    int32_t x = 0;
    int32_t y = 0;
};

class TCustomCoolDBGrid : public TZpWinControlWithCanvas, public IZpCoolDBGrid
{
    ZP_CLASSNAME(TCustomCoolDBGrid)
public:
    // White, not taking the parent's colour, a flat lowered bevel.
    explicit TCustomCoolDBGrid(TComponent *AOwner);
    ~TCustomCoolDBGrid() override;

    TCoolGridOptions Options() const { return FOptions; }
    virtual void SetOptions(TCoolGridOptions Value) = 0;
    // Stored in a form description only when not the default.
    bool OptionsStored() const { return FOptions != cCoolGridDefaultOptions; }
    TCoolGridOptions Default_Options() const { return FDefault_Options; }

    TZpField *SelectedField() { return GetSelectedField(); }
    // The bound field of the selected column (nullptr when none); the grid selects the (last)
    // column of Value, nullptr is ignored.
    virtual TZpField *GetSelectedField() = 0;
    virtual void SetSelectedField(TZpField *Value) = 0;

    // What the dataset link tells the grid.
    virtual void LinkActive(bool Value) = 0;
    virtual void DataSetChanged() = 0;
    virtual void EditingChanged() = 0;
    virtual void Scroll(int Distance) = 0;
    virtual void RecordChanged(TZpField *Field) = 0;
    // Writes pending edits to the fields.
    virtual void UpdateData() = 0;
    virtual void LayoutChanged() = 0;
    // Are all cells of the columns that must be filled filled (optionally telling the user).
    virtual bool Check_AllCorrectFill(bool ShowMess, bool CallOnEnableGridAction) = 0;
    // A renderer joins the grid: its grid becomes this one, its column the one with its unique
    // id (the column's renderer it), or none. Leaving: column and grid cleared, and the
    // renderer of the column with its id.
    virtual void AddDataLink(TCoolDataLinkBase *DataLink) = 0;
    virtual void RemoveDataLink(TCoolDataLinkBase *DataLink) = 0;

    // What columns ask of the grid proper.
    // The data source of the grid's dataset link (nullptr when none).
    virtual TZpDataSource *GetDataSource() = 0;
    // The columns are made from the dataset's fields (and take their field names from them).
    virtual bool CreateColFromDataset() = 0;
    // A footer or group footer summary of the column changed: repaint (after recomputing).
    virtual void FooterTypeChanged(int ColIdx) = 0;
    virtual void GroupFooterTypeChanged(int ColIdx) = 0;
    // The columns' display formats follow their fields again.
    virtual void RefreshDisplayFormat() = 0;
    // Hint and type fields, line heights and data kinds of every column.
    virtual void UpdateColumnsProps() = 0;
    // Title height, visible data rectangle, buffer count and band data.
    virtual void RecalculateFVisibleRect() = 0;
    // Column widths fill the grid (with cgoAutoZoom).
    virtual void Zoom(bool callChange) = 0;
    virtual void UpdateScrollBarsGeometry(bool Vertical, bool Horizontal) = 0;
    virtual void UpdateBandData() = 0;
    // The per-cell state table follows the buffer rows and the columns.
    virtual void UpdateVisCellState() = 0;

    // The default options := the options; then the control's default settings.
    void Settings_UpdateDefault() override;

    // What the filter cells and the settings store read and change of the grid proper.
    // The width of the icon area at the left of a filter cell and the top margin of a filter's
    // text, at the grid's DPI.
    virtual int ListboxIcoWidth() { return GetDPIpix(17); }
    virtual int FilterMarginTop() { return GetDPIpix(2); }
    virtual TCoolColumns *GetColumns() = 0;
    virtual bool FilterVisible() = 0;
    virtual void SetFilterVisible(bool Value) = 0;
    virtual bool SettingsBarVisible() = 0;
    virtual void SetSettingsBarVisible(bool Value) = 0;
    virtual int DefaultRowHeight() = 0;
    virtual void SetDefaultRowHeight(int Value) = 0;
    virtual int StatusBarWidth() = 0;
    virtual void SetStatusBarWidth(int Value) = 0;
    // The recalculation after a setting was applied, in the order the store calls them.
    virtual void UpdateRowHeights(bool AllRows, bool Recalculate) = 0;
    virtual void UpdateBufferCount() = 0;
    virtual void ResetVerticalOffset() = 0;
    virtual void RecalculateVerticalOffset() = 0;
    virtual void RecalculateHeights() = 0;
    // Applies the column filters when the grid can and its BeforeFilterApply does not veto.
    virtual void Filter_Apply_Check() = 0;

    // What the data link, the title drag, the row selection, the editor links and the editor
    // host panel read and call of the grid proper.
    // The grid's link to its data source.
    virtual TZpGridDataLink *DataLink() = 0;
    // The height of one title row, and the data area between the titles, the indicator, the
    // filter row, the scroll bar and the footer (client coordinates).
    virtual int TitleRowHeight() = 0;
    virtual TRect VisibleRect() = 0;
    // The pressed title and the column being moved (MovingIndex -1: none).
    virtual TTitleCellDown &TitleDown() = 0;
    // Paints the title cell of column colidx into CellRect of BCanvas.
    virtual void DrawFixedCell(TCanvas *BCanvas, const TRect &CellRect, int colidx, bool BottShadow,
        TBandType bandt) = 0;
    // Repaints the title row.
    virtual void PaintTitleRect() = 0;
    // The editor shown in a cell (nullptr when none); the grid does not own it. Clearing it
    // leaves the editor as it is.
    virtual IEditor *ActiveEditor() = 0;
    virtual void ClearActiveEditor() = 0;
    // The pop-up window the active editor is hosted in.
    virtual TCoolTOPPanel *InplaceEditorPanel() = 0;
    // An editor link joins the grid's list (and gets the grid), or leaves it.
    virtual void AddEditorLink(TCoolEditorLink *EditorLink) = 0;
    virtual void RemoveEditorLink(TCoolEditorLink *EditorLink) = 0;
    // A title drag of this grid ended on Target (nullptr: on no target) at its client point.
    virtual void DoEndDrag(TObject *, int, int) {}
    // Commits the pending cell edit (Enter for the active editor while the host panel shows),
    // updates the record, and with doPost posts it (cancels when unmodified or CancelChanges).
    virtual void CheckEdit(bool doPost, bool CancelChanges) = 0;

    // Raised around the grid's own focus changes, which then end no edit.
    int GKillLock() const { return FGKillLock; }
    void IncGKillLock() { ++FGKillLock; }
    void DecGKillLock()
    {
        if (FGKillLock > 0)
            --FGKillLock;
    }

    // The version of the grid's settings layout; a settings text of another version is dropped.
    int GridSettingsVersion() const { return FGridSettingsVersion; }
    void SetGridSettingsVersion(int Value) { FGridSettingsVersion = Value; }
    // The design state the settings store falls back to (the grid proper takes it when it takes
    // its defaults).
    bool Default_FilterVisible() const { return FDefault_FilterVisible; }
    int Default_DefaultRowHeight() const { return FDefault_DefaultRowHeight; }
    int Default_StatusBarWidth() const { return FDefault_StatusBarWidth; }
    bool Default_SettingsBarVisible() const { return FDefault_SettingsBarVisible; }

    // While the grid handles a paint message.
    bool Painting() const { return FPainting; }

    // The bulk value operations: read-only is cgoReadOnly.
    TWinControl *CoolGridControl() override { return this; }
    bool CoolGridReadOnly() override { return FOptions.Contains(cgoReadOnly); }
    void SetCoolGridReadOnly(bool Value) override;

protected:
    // Nothing is erased: the grid paints its whole client area.
    void Dispatch(TMessage &Message) override;
    void PaintWindow(HDC DC) override;

    // What AddDataLink and RemoveDataLink change of a renderer: its grid (the two then hear of
    // each other's end) and its column (renderers of the default kind).
    void SetDataLinkGrid(TCoolDataLinkBase *DataLink, TCustomCoolDBGrid *Grid);
    static void SetDataLinkColumn(TCoolDataLinkBase *DataLink, TCoolColumnBase *Column);
    // What AddEditorLink and RemoveEditorLink change of an editor link: its grid (the two then
    // hear of each other's end).
    void SetEditorLinkGrid(TCoolEditorLink *EditorLink, TCustomCoolDBGrid *Grid);

    TCoolGridOptions FOptions;
    TCoolGridOptions FDefault_Options;
    int FGridSettingsVersion = 1;
    bool FDefault_FilterVisible = true;
    int FDefault_DefaultRowHeight = 20;
    int FDefault_StatusBarWidth = 0;
    bool FDefault_SettingsBarVisible = false;
    int FGKillLock = 0;

private:
    // The store changes the option bits it keeps without the options' setter.
    friend class TSettingsManager;
    bool FPainting = false;
};

// The column item of a grid.
class TCoolColumnBase : public TCollectionItem
{
    ZP_CLASSNAME(TCoolColumnBase)
public:
    explicit TCoolColumnBase(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}

    // The collection; EInvalidCast when it is not a column collection.
    TCoolColumnsBase *Columns() const;
    // With Order the name for sorting, else the expression for conditions.
    virtual QString Make_GetFieldName(bool Order) = 0;
};
using TCoolColumnBaseClass = TCollection::TItemFactory;

// The column collection of a grid; its owner is the grid.
class TCoolColumnsBase : public TCollection
{
    ZP_CLASSNAME(TCoolColumnsBase)
public:
    TCoolColumnsBase(TCustomCoolDBGrid *ParentGrid, TCoolColumnBaseClass ColumnClass);
    // The grid is forgotten before the columns go.
    ~TCoolColumnsBase() override;

    TCustomCoolDBGrid *Grid() const { return FParentGrid; }
    TPersistent *GetOwner() const override;
    // Changes whenever a columns collection is made or goes (user-interface thread).
    static unsigned Generation() { return FGeneration; }

protected:
    TCustomCoolDBGrid *FParentGrid;

private:
    static inline unsigned FGeneration = 1;
};

// A renderer of one column's cells.
class TCoolDataLinkBase : public TComponent
{
    ZP_CLASSNAME(TCoolDataLinkBase)
public:
    explicit TCoolDataLinkBase(TComponent *AOwner = nullptr);

    int ColumnUID() const { return FColumnUID; }
    // Re-binds the renderer to the column with the new id (through its grid, when it has one).
    void SetColumnUID(int NewValue);
    TCustomCoolDBGrid *DBGrid() const { return FGrid; }
    // nullptr detaches the renderer and sets its id to -1.
    void SetGrid(TCustomCoolDBGrid *NewValue);

    // Paints the cell (cellinfo.ed_flg emptied when no editor should draw into it).
    virtual void Draw(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TCellInfoStruct &cellinfo,
        TCGDrawState draw_state) = 0;
    // The row height the renderer asks for; negative: none.
    virtual int CalculateHeight(TCanvas *Canvas, int cell_width) = 0;
    virtual void GetDataHint(TDataHintStruct &DataHint) = 0;
    virtual Variant GetValue(const Variant &value) = 0;
    virtual TFieldDataKind GetDataKind() = 0;
    virtual QString GetDBValue(const QString &value) = 0;
    virtual Variant GetDBValue(const Variant &value) = 0;
    virtual QString GetDisplayLabel() = 0;

    // The grid going: the renderer forgets it.
    void Notification(TComponent *AComponent, TOperation Operation) override;

protected:
    friend class TCustomCoolDBGrid;
    int FColumnUID = 0;
    TCustomCoolDBGrid *FGrid = nullptr;
};

// The default renderer: black cells reading "DataLink" in white.
class TCoolDataLink : public TCoolDataLinkBase
{
    ZP_CLASSNAME(TCoolDataLink)
public:
    explicit TCoolDataLink(TComponent *AOwner = nullptr);
    ~TCoolDataLink() override;

    TCoolColumnBase *Column() const { return FColumn; }
    // The bound column goes: the renderer is bound to none.
    void ColumnGone(TCoolColumnBase *AColumn);

    void Draw(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TCellInfoStruct &cellinfo,
        TCGDrawState draw_state) override;
    int CalculateHeight(TCanvas *Canvas, int cell_width) override;
    void GetDataHint(TDataHintStruct &DataHint) override;
    Variant GetValue(const Variant &value) override;
    TFieldDataKind GetDataKind() override;
    QString GetDBValue(const QString &value) override;
    Variant GetDBValue(const Variant &value) override;
    QString GetDisplayLabel() override;

    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TCustomCoolDBGrid;
    TCoolColumnBase *FColumn = nullptr;
};
