#pragma once
// The data grid proper. TCustomCoolDBGridImp draws the records its data link buffers (one
// buffer row per visible grid row) in columns with parent titles and frozen bands, with an
// indicator column, an optional filter row, a footer and a bottom line of status bar, horizontal
// bar and settings bar. Everything is painted into a back buffer kept between paints.
// TCoolDBGrid publishes the data source. The model and life cycle live in
// CustomCoolDBGridImp.cpp, geometry, scrolling and the data link in CustomCoolDBGridImpGeometry.cpp,
// the painting pipeline in CustomCoolDBGridImpPaint.cpp, the cells in CustomCoolDBGridImpCells.cpp,
// the keyboard, title-click sorting and the in-place editor's placement in
// CustomCoolDBGridImpKeys.cpp, editing and posting in CustomCoolDBGridImpEdit.cpp, the mouse and
// hints in CustomCoolDBGridImpMouse.cpp, and column widths, row heights, zoom and the wheel in
// CustomCoolDBGridImpSizes.cpp.
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolDBGridTypes.h"
#include "package/editors/EditorInterface.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "package/grid/GridFilterPopupMenu.h"
#include "package/grid/GridFilterTypes.h"
#include "package/visual/ZpHint.h"
#include "platform/DragDrop.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/Threads.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IEditor;
class TBookmarkList;
class TCoolEditorLink;
class TCoolFilterCombo;
class TCoolGridFilterPopupMenu;
class TCoolTOPPanel;
class TGridControlDragObject;
class TScrollBarControl;
class TZpDataSet;
class TZpDPIInfo;
class TZpGridDataLink;
class TZpImageList;
class TZpPopupMenu;
class TMenuItem;
struct TScrollInfo;

class ECustomCoolDBGridImp : public Exception
{
public:
    using Exception::Exception;
};

class TCustomCoolDBGridImp : public TCustomCoolDBGrid, public IZpGridHintSource, public IDragTarget
{
    ZP_CLASSNAME(TCustomCoolDBGridImp)
public:
    explicit TCustomCoolDBGridImp(TComponent *AOwner);
    ~TCustomCoolDBGridImp() override;

    // While the grid paints, the DPI entry found when the paint began (a cell asks it many times).
    TZpDPIInfo *ZpCoreGetDPIInfo() override;

    // The bar controls are placed as soon as the grid has a parent.
    void SetParent(TWinControl *AParent) override;

    // --- published properties ---
    void SetOptions(TCoolGridOptions Value) override;
    TCoolGridOptions2 Options2() const { return FOptions2; }
    void SetOptions2(TCoolGridOptions2 Value);
    TCoolColumns *Columns() const { return FColumns.get(); }
    TCoolColumns *GetColumns() override { return FColumns.get(); }
    void SetColumns(TCoolColumns *Value);
    TZpDataSource *GetDataSource() override;
    void SetDataSource(TZpDataSource *Value);
    TZpGridDataLink *DataLink() override { return FDataLink.get(); }
    TBookmarkList *BookMarks() const { return FBookmarks.get(); }
    bool CreateColFromDataset() override { return FCreateColFromDataset; }
    void SetCreateColumnsFromDataset(bool Value) { FCreateColFromDataset = Value; }
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value);
    TGridBorderStyle FixedBorderStyle() const { return FFixedBorderStyle; }
    void SetFixedBorderStyle(TGridBorderStyle Value);
    int DefaultRowHeight() override { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int Value) override;
    int MinRowHeight() const { return FMinRowHeight; }
    void SetFMinRowHeight(int Value);
    int MaxRowHeight() const { return FMaxRowHeight; }
    void SetFMaxRowHeight(int Value);
    int TitleRowHeight() override { return FTitleRowHeight; }
    void SetTitleRowHeight(int Value);
    int IndicatorWidth() const { return FIndicatorWidth; }
    void SetIndicatorWidth(int NewValue);
    int MinIndicatorWidth() const { return FMinIndicatorWidth; }
    void SetMinIndicatorWidth(int NewValue);
    int MaxIndicatorWidth() const { return FMaxIndicatorWidth; }
    void SetMaxIndicatorWidth(int NewValue);
    int StatusBarWidth() override { return FStatusBarWidth; }
    void SetStatusBarWidth(int Value) override;
    int BottomSpace() const { return FBottomSpace; }
    void SetBottomSpace(int Value);
    bool FilterVisible() override { return FFilterVisible; }
    void SetFilterVisible(bool Value) override;
    bool SettingsBarVisible() override { return FSettingsBarVisible; }
    void SetSettingsBarVisible(bool Value) override;
    TColorLineStyle ColorLineStyle() const { return FColorLineStyle; }
    void SetColorLineStyle(TColorLineStyle Value);
    const QString &ColorLineFieldName() const { return FColorLineFieldName; }
    void SetColorLineFieldName(const QString &Value);
    // The colours of the rows (each repaints on change); $1FFFFFFF means none.
    TColor BandLineColor() const { return FBandLineColor; }
    TColor ColorLine1() const { return FColorLineEven; }
    TColor ColorLine2() const { return FColorLineOdd; }
    TColor ColorLineEdit() const { return FColorLineE; }
    TColor ColorLineFocused() const { return FColorLineFS; }
    TColor ColorLineSelected() const { return FColorLineS; }
    TColor ColorLineMultiSelected() const { return FColorLineMS; }
    TColor ColorLineEdit_ReadOnlyColumn() const { return FColorLineRO; }
    TColor ColorLineSelected_ReadOnlyColumn() const { return FColorLineSRO; }
    TColor GroupTitleColor() const { return FGroupColorT; }
    TColor GroupFooterColor() const { return FGroupColorF; }
    void SetBandLineColor(TColor Value) { SetColor(FBandLineColor, Value); }
    void SetColorLine1(TColor Value) { SetColor(FColorLineEven, Value); }
    void SetColorLine2(TColor Value) { SetColor(FColorLineOdd, Value); }
    void SetColorLineEdit(TColor Value) { SetColor(FColorLineE, Value); }
    void SetColorLineFocused(TColor Value) { SetColor(FColorLineFS, Value); }
    void SetColorLineSelected(TColor Value) { SetColor(FColorLineS, Value); }
    void SetColorLineMultiSelected(TColor Value) { SetColor(FColorLineMS, Value); }
    void SetColorLineEdit_ReadOnlyColumn(TColor Value) { SetColor(FColorLineRO, Value); }
    void SetColorLineSelected_ReadOnlyColumn(TColor Value) { SetColor(FColorLineSRO, Value); }
    void SetGroupTitleColor(TColor Value) { SetColor(FGroupColorT, Value); }
    void SetGroupFooterColor(TColor Value) { SetColor(FGroupColorF, Value); }
    IEditor *DefaultEditor(int Index) const { return FDefaultEditors[size_t(Index)]; }
    TCoolTOPPanel *InplaceEditorPanel() override { return FInplaceEditorPanel; }
    IEditor *ActiveEditor() override { return FActiveEditor; }
    void ClearActiveEditor() override { FActiveEditor = nullptr; }
    TTitleCellDown &TitleDown() override { return FTitleDown; }
    void PaintTitleRect() override;
    bool PaintEnabled() const { return FEnPaint == 0; }
    int RowCount() const { return FRowCount; }
    TRect VisibleRect() override { return FVisibleRect; }
    const TBandData &BandData() const { return FBandData; }
    int VerticalOffset() const { return FVerticalOffset; }
    int TitleHeight() const { return FTitleHeight; }
    int FooterHeight() const { return FFooterHeight; }
    int FilterHeight() const { return FFilterHeight; }
    int ScrollBarSize() const { return FScrollBarSize; }
    int VScrollBarMax() const { return FVScrollBarMax; }
    // A derived grid that knows the whole result's size sets its last index (-1: not known).
    void SetVScrollBarMax(int Value);
    bool VScrollEnabled() const { return FVScrollEn; }
    bool HScrollEnabled() const { return FHScrollEn; }
    int SelectedColumn() const { return FSelectedColumn; }
    TScrollBarControl *VertBar() const { return FhVert; }
    TScrollBarControl *HorzBar() const { return FhHorz; }
    const std::vector<std::vector<TCellState>> &CellState() const { return FCellState; }
    TGridStatus GridStatus() const { return FGridStatus; }
    const TRect &CancelBtnRect() const { return FFCancelBtnRect; }

    // --- events ---
    TNotifyEvent OnFilterChange;
    TNotifyEvent OnSortOrderChange;
    TCoolDBDrawEvent OnDrawDataCell;
    TCoolDBExceptEvent OnGridEvent;
    TNotifyEvent OnChangeActiveRow;
    TNotifyEvent OnChangeActiveCell;
    TCoolDBCellClickEvent OnCellClick;
    TCoolDBCellClickEvent BeforeCellClick;
    TCoolDBCellClickEvent OnCellDblClick;
    TCoolDBEditEvent OnRowEdit;
    TCoolDBCheckIfFill OnCheckValid;
    TCoolDBFocusChangeEvent OnFocusChanged;
    TCoolCanEnableEvent OnEnableGridAction;
    TCoolAfterUpdateEvent AfterCellUpdate;
    TCoolBeforeApplyFilterEvent BeforeFilterApply;
    TCoolDataChanged OnSaveChangedData;
    TCoolDBBeforeColumnEdit BeforeColumnEdit;
    TCoolCanEditEvent OnCanEditCell;

    // --- virtual hooks of the derived grids ---
    virtual int GetRecordCount();
    virtual void DrawFirstCol(TCanvas *Canvas, TRect &Rect, const TCellInfoStruct &CellInfo);
    virtual void DrawDataRowF(TCanvas *BCanvas, TPoint &Pos);
    virtual int GetRowRecNo(int rowidx);
    virtual int GetRowHeight(int idx);
    virtual void SetRowHeight(int idx, int value);
    virtual void CellDBlClick(bool &canedit);
    virtual void InternalSelect_Title() {}
    virtual void OnLevelClick(int rowidx, int X, int Y, TShiftState Shift);
    virtual TRowDrawType GetRowType(int rowidx);
    virtual TRowDrawType GetActiveRowType();
    virtual int GetRowsFirstColOfs(int rowidx);
    void FooterTypeChanged(int colidx) override;
    void GroupFooterTypeChanged(int colidx) override;
    virtual QString GetGroupFooterText(int colidx);
    virtual void CollapseAll() {}
    virtual void ExpandAll() {}
    virtual void ExpandRow(bool) {}
    virtual void CollapseRow(bool) {}
    virtual bool IsExpandable() { return false; }
    virtual bool IsExpanded() { return false; }
    // Whether a repaint may leave this grid's data rows as its back buffer holds them when nothing
    // their painting depends on has changed: a derived grid that paints its rows itself says no.
    virtual bool RowsReusable() { return true; }
    virtual bool iCanDoFilterApply() { return true; }
    // Whether the select-all walk would mark every record the dataset holds (none hidden, no
    // head or footer rows left out); the grid may then answer select-all without walking.
    virtual bool SelectAllMarksEveryRecord();
    virtual void Navigate_Last();
    virtual bool Navigate_BOF();
    virtual bool Navigate_EOF();

    // --- parent-column tree ---
    bool IsParentOfAnyColumnByUID(int16_t TestedColumnUID) const;
    bool IsParentOfAnyColumnByIdx(int TestedColumnIdx) const;
    int GetParentsCount(int ColumnIdx) const;
    int TitleRows(int frmidx, int lstidx, bool useTitleVisible) const;
    int NextVisibleColumn(int idx) const;
    int PrevVisibleColumn(int idx) const;
    int NextColumnEqParent(int idx, int parentidx, bool mustvisible) const;
    int PrevColumnEqParent(int idx, int parentidx, bool mustvisible) const;
    bool IsColumnEqParent(int idx, int ParentIdx) const;
    bool IsChild(int parentIdx, int childIdx) const;
    int ColumnLev(int childIdx, int lev) const;
    void SbalChildy(int parentIdx, bool repaint);
    void RozbalChildy(int parentIdx, bool repaint);

    // --- the bound dataset ---
    bool GetDataActive();
    int GetDataRecNo();
    void SetDataRecNo(int NewRecNo);
    int GetDataBookmarksCount();
    int GetDataRecordsFetchedCount();

    // --- paint and scroll locks ---
    void DisablePaint();
    void EnablePaint(bool Repaint = true);
    void InternalDisablePaint();
    void InternalEnablePaint(bool Invalidate);
    void DisableScroll() { ++FEnaScroll; }
    void EnableScroll(bool update_scrollbar, bool call_changeactrow);
    void ForceRepaint();
    void InvalidateDataROW(int rowidx, bool flag, bool force);

    // --- geometry ---
    void RecalculateFVisibleRect() override;
    int VisibleRowCountMax();
    void UpdateBandData() override;
    void RecalculateVerticalOffset() override;
    void ResetVerticalOffset() override { FVerticalOffset = 0; }
    void UpdateBufferCount() override;
    void UpdateVisCellState() override;
    void UpdateRowHeights(bool reinit, bool clrman) override;
    void UpdateScrollBarsGeometry(bool Vertical, bool Horizontal) override;
    // Whether the records up to LastIndex are all in the buffer and show whole in the data area.
    bool AllRowsFit(int LastIndex);
    void UpdateScrollBarsPosition();
    void ScrollEvent(int Kind, int Code, const TScrollInfo &Info);
    int ColumnPosition(int i);
    // The band a point falls in: its first and last column and where it starts.
    struct TBandRange
    {
        int From, To, X;
    };
    TBandRange BandRangeAt(int X);
    int idColumns(int X);
    int idColumnsVertLine(int X, bool zmena);
    int RowPosition(int i);
    int idRows(int Y);
    int idRowsHorzLine(int Y, bool zmena);
    int TitleClickGetColidx(int column, int Y);
    int getHScrollPos();
    void setHScrollPos(int pos);
    void ColumnsWidthChanged(bool check);
    void CalcColWidths();
    void UpdateColumnsProps() override;
    void UpdateIndicatorWidth();
    void DefineFieldMap();
    void RefreshDisplayFormat() override;
    void UpdateColorLineField(const QString &FieldName);
    // Title font colours: navy for a parent, red without field, green with a filter, else black.
    void UpdateColumnColor(bool DoInvalidate);

    // --- filter and sort strings, grid settings (CustomCoolDBGridImpSettings.cpp) ---
    // The strings a reload takes; reading them without NotForReload is when the grid tells its
    // owner that the filters or the sort order changed.
    QString GetSQLWhereString(bool NotForReload);
    QByteArray GetSQLWhereFilter(bool NotForReload);
    QString GetSQLOrderString(bool NotForReload);
    QString GetSQLOrderFilter(bool NotForReload);
    QString SQLWhereString() { return GetSQLWhereString(false); }
    QByteArray SQLWhereFilter() { return GetSQLWhereFilter(false); }
    QString SQLOrderString() { return GetSQLOrderString(false); }
    QString SQLOrderFilter() { return GetSQLOrderFilter(false); }
    bool GetFilterChanged() const;
    // A sort string was read: the owner hears of a changed sort order (not NotForReload).
    void SortOrderRead(bool NotForReload);
    void SetFilterChanged(bool NewValue);
    bool Filter_Changed() const { return GetFilterChanged(); }
    void EventProcColumnsOnFiltersChanged(TObject *Sender, bool FieldAssignedOnly);
    void EventProcColumnsOnSettingsChanged(TObject *Sender);
    bool DoubleRefreshNeeded();
    void Settings_UpdateDefault() override;
    QString iGetSettingsStr() override;
    void iSetSettings(const QString &SettingsStr) override;
    void UpdateSettingsManager(bool canFocus);
    void LockSettingsManager(bool lock);
    int SettingsManagerLock() const { return FSMgrLock; }
    TSettingsManager *SettingsManager() const { return FSettingsManager; }

    // --- menus, filters applied, selection and copy (CustomCoolDBGridImpMenus.cpp,
    // CustomCoolDBGridImpSelect.cpp) ---
    TZpPopupMenu *PopUp() const { return FPopUp; }
    // Pops the prepared menu up at a client point.
    void PopupAtPointer(int X, int Y);
    void UpdatePopUpmenu_Title(int realidx, int clickidx);
    void PopupClick_Title(TObject *Sender);
    void UpdatePopUpmenu_Indicator();
    void PopupClick_Indicator(TObject *Sender);
    void UpdatePopUpmenu_Footer(int colidx, bool groupfooter);
    void PopupClick_Footer(TObject *Sender);
    void UpdatePopUpmenu_Data(bool datacell);
    void PopupClick_Data(TObject *Sender);
    void UpdatePopUpmenu_Visible(const TPoint &PopupPoint);
    void PopupClick_Visible(TObject *Sender);
    void Filter_ClearFilters(bool refresh);
    void Sort_ClearFlags();
    void DeleteSort(int colidx);
    void VisibleChildColumns(int colidx, int parentidx, bool visible);
    void Filter_Apply();
    void Filter_ShowCustomFilter(TCoolColumn *Column);
    void FilterRepaint();
    void BleskUpdate();
    void iSelect_SelectAll();
    // The walk that marks every selectable row, the current row and its place kept.
    void SelectAllWalk();
    void Select_SelectAll();
    void Select_UnSelectAll();
    void Select_SelectCell(int colidx);
    void Select_SelectColumn(int colidx);
    bool Select_ColumnSelected(int colidx, bool includeSelectedColumn);
    void Select_SelectRColumn(int realidx, int clickidx);
    void Select_SetSelColsRangeCheck(int fromidx, int toidx, bool onlyvisible);
    int RecNoFromRows(int rows);
    void InternalCopy(TClipFormat Format, bool All = false);
    void Select_CopyCellToClipBoard();
    void Select_CopyToClipBoard(TClipFormat Format, bool ActualRowOnly, bool WithHeader);
    // The block of FSelection applied to the multi-selection (cleared after with clearselect).
    void InternalApplySelect(bool clearselect);
    TSelection &Selection() { return FSelection; }
    void SetSelSel(bool Value) { FSelSel = Value; }
    void DoColumnMoving(int X);
    void EndColumnMoving();

    // --- navigation and positions (CustomCoolDBGridImpSelect.cpp) ---
    void Navigate_First();
    void Navigate_Next();
    void Navigate_Prior();
    void Navigate_Goto(int RecNo);
    int Navigate_RecNo();
    int Navigate_RecCount();
    void SelectRow(int RowIdx);
    void SelectColumn(int ColumnIdx);
    void SelectColumnByUniqueID(int UniqueID);
    void SelectColumnByFieldName(const QString &FieldName);
    int SelectedColumnIdx() const { return FSelectedColumn; }
    int SelectedRowNo();
    void Grid_Disable();
    void Grid_Enable(bool packeted);
    bool BookMarks_GotoFirst();
    bool BookMarks_GotoNext();
    bool BookMarks_GotoPrior();
    bool BookMarks_Eof();
    bool ScrollEnabled() const { return FEnaScroll == 0; }
    virtual bool LocateStr(const QString &FieldName, const Variant &Value);
    void InvalidateActiveDataRow();

    // --- the filter row (CustomCoolDBGridImpFilterRow.cpp) ---
    // False when the edited row failed its fill check.
    bool FilterBox_MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void FilterBox_MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void FilterBox_Init(TCoolColumn *Column, bool dropdown);
    void FilterBox_Hide(bool SetFocusToGrid);
    void Filter_Show(int ColumnIdx);
    void FilterBox_Combo_KillFocus(TObject *Sender);
    void EventProcFilterPopup(TCoolGridFilterPopupMenu *Sender, TCoolGridFilterPopupMenuSelectEventProcType EventType,
        int FilterIdx, TFilterType NewFilterType);
    void EventProcFilterComboOnTAB(TCoolFilterCombo *Sender, bool GoToAway, bool GoToPrevious);
    void WMTABInFilterEdit(TCoolFilterCombo *Combo, int Flags);
    void EventProcFilterComboOnFilterClose(TCoolFilterCombo *Sender);
    void EventProcFilterComboOnBeforeSelect(TCoolFilterCombo *Sender);
    void EventProcFilterComboOnAfterSelectForFilterEdit(TCoolFilterCombo *Sender);
    bool IncLockAndValidFilter();
    TCoolFilterCombo *FilterEdit() const { return FFilterEdit; }
    TCoolGridFilterPopupMenu *TrackedFilterPopUpMenu() const { return FTrackedFilterPopUpMenu; }
    int FilterEditMarginTop() const { return FFilterMarginTop; }
    // The hot cell and hot filter cell under the pointer.
    TPoint HiLiCell() const { return FHiLiCell; }
    int HiLiFilterIdx() const { return FHiLiFilterIdx; }

    // --- window messages, focus and dragging (CustomCoolDBGridImpMessages.cpp) ---
    // Invalidates R without erasing, once the window exists.
    void InvalRect(const TRect &R);
    // A title drag over the grid: accepted only over the title and filter rows, where the column
    // follows the pointer; dropped on the grid, the move is completed.
    void DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept) override;
    void DragDrop(TObject *Source, int X, int Y) override;
    void DoEndDrag(TObject *Target, int X, int Y) override;
    void SetDragObject(TGridControlDragObject *Value) { FDO = Value; }
    TGridControlDragObject *DragObject() const { return FDO; }

    // --- moves and positions ---
    void InternalMoveBy(int records, bool check);
    void DoChangeActiveCell();
    void DoChangeActiveRow(bool call_changecell);
    void GridPositionS_Save(TRowPosStruct &save_struct);
    // May lower save_struct.ActRec when fewer rows fit than when it was saved.
    void GridPositionS_Restore(TRowPosStruct &save_struct, bool Direct);
    void RowPosition_Save() { GridPositionS_Save(FRowPos); }
    void RowPosition_Restore(bool Direct) { GridPositionS_Restore(FRowPos, Direct); }

    // --- the data link's notices ---
    TZpField *GetSelectedField() override;
    void SetSelectedField(TZpField *Value) override;
    void LinkActive(bool Value) override;
    void DataSetChanged() override;
    void Scroll(int Distance) override;
    void LayoutChanged() override;
    void AddDataLink(TCoolDataLinkBase *DataLink) override;
    void RemoveDataLink(TCoolDataLinkBase *DataLink) override;
    void Filter_Apply_Check() override;

    // --- painting ---
    void PaintToCanvas(TCanvas *BCanvas);
    QString FormatXString(const QString &FormatStr);
    // The back buffer of the last paint (tests and the benchmark read it).
    const QImage &BackBuffer() const;
    // Paints the whole control into the back buffer now, as a paint message would.
    void PaintNow();
    // The texts the data cells lay out as they are painted (buffer row, column, text), appended to
    // Into while it is set: what a paint put on the screen, for the tests. nullptr stops it.
    struct TPaintedText
    {
        int Row;
        int Column;
        QString Text;
    };
    void RecordPaintedTexts(std::vector<TPaintedText> *Into) { FPaintedTexts = Into; }
    // Makes Bitmap a buffer of Width × Height pixels in the device's format (a negative size takes
    // the grid's own); false when the memory for it cannot be had.
    virtual bool AllocateBuffBitmap(QImage &Bitmap, int Width, int Height);
    // One title cell (without its bottom pixel with BottShadow).
    void DrawFixedCell(TCanvas *BCanvas, const TRect &CellRect, int colidx, bool BottShadow, TBandType bandt) override;

    // The texts of the status bar and of the data area's messages.
    static QString GridInfoCaption();
    static QString GridNoData();
    static QString GridFiltersNoData();
    static QString GridClearFilters();
    static QString GridDisablePaint();

protected:
    void Loaded() override;
    void Paint() override;
    void Resize() override;
    void CreateWnd() override;
    // A new DPI: the grid's own pixel sizes, its columns' widths and the bars follow.
    void ChangeScale(int M, int D) override;
    void WndProc(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

    void SendGridEvent(int Code, const QString &Text);

    // The grid's own messages ($0941 .. $0943 and the window messages of the shell); true when
    // handled.
    bool HandleGridMessage(TMessage &Message);
    bool HandleGridWindowMessage(TMessage &Message);
    void PostSecondRefresh();
    void WMDoSecondRefresh();
    void WMOpenCustomFilterDlg(TCoolColumn *Column);
    void WMSetFocus(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;
    void CMMouseLeave(TMessage &Message) override;
    void CMShowingChanged(TMessage &Message);
    // Where a column dragged over column i would go: the edge column of i's group (the last one
    // ToRight), -1 outside the dragged block's parent.
    int MovingTarget(int i, bool ToRight);
    // The first or last column of a parent's group (-1 when it has none).
    int GroupMember(int parentidx, bool First) const;
    // One bitmap of the column-visibility menu.
    void DrawVisibleMenuBitmap(TMenuItem *Item, int colidx);
    // The clipboard style of one cell of the current row: the column's number format and
    // alignment, then the cell's font and background colours.
    QString CopyCellFormat(TCoolColumn *Column);
    void AppendCopyCellColours(QString &S, TCoolColumn *Column, int ColumnIdx);

    // Painting (CustomCoolDBGridImpPaint.cpp).
    void DrawAllData(TCanvas *BCanvas);
    void DrawAllAvailableData(TCanvas *BCanvas);
    void DrawAllUnavailableData(TCanvas *BCanvas);
    void DrawTitleRow(TCanvas *BCanvas);
    void DrawTitleRowPart(TCanvas *BCanvas, TPoint &Pos, int ColIdx_From, int ColIdx_To, TBandType bandt);
    void DrawFixedRect(TCanvas *BCanvas, const TRect &CellRect, bool isDown);
    void DrawSortFlags(TCanvas *BCanvas, const TRect &CellRect, int colidx, int align);
    void DrawIndicator(TCanvas *BCanvas);
    void DrawDataRowIndicator(TCanvas *BCanvas, int YTop, int YBottom);
    void DrawFilterLine(TCanvas *BCanvas);
    void DrawFilterCell(TCanvas *BCanvas, int ColIdx, const TRect &R);
    void DrawFooterRowF(TCanvas *BCanvas, TPoint &Pos);
    // A group title row of a grouping grid (groups expanding downwards): background, level boxes
    // and lines; FRowDrawInfo.DrawRect becomes the row's area. CustomCoolDBGridImpTitleRows.cpp.
    void DrawDataTitleRow(TCanvas *BCanvas, TPoint &Pos, bool expanded);
    // Only the level lines of a gsDefault title row, over a title row painted like a data row.
    void DrawDataTitleRowLines(TCanvas *BCanvas, int PosY, bool expanded);
    // The area of a group title row starting at (X, Y): from the left band or X to the right
    // band or the data's end.
    TRect TitleRowRect(int X, int Y);
    void DrawFooterRow(TCanvas *BCanvas, TPoint &Pos, int ColIdx_From, int ColIdx_To, TBandType bandt);
    void DrawBottomSpace(TCanvas *BCanvas);
    void DrawStatusBar(TCanvas *aCanvas, bool inval);
    void DrawSettingsBar(TCanvas *aCanvas);
    void DrawCorner(TCanvas *aCanvas);
    TColor RowColor(bool &Odd);

    // Cells (CustomCoolDBGridImpCells.cpp).
    void DrawDataRow(TCanvas *BCanvas, TPoint &Pos, int ColIdx_From, int ColIdx_To, TBandType bandt);
    void DrawDataRowOneColumn(TCanvas *BCanvas, TPoint &Pos, const TRect &CellRect, int ColumnIdx, TCoolColumn *Column,
        bool LastColumn, bool RowBookmark, bool &RowSel, TZpImageList *Il, TBandType bandt);
    void GetCellInfo(bool SkipMerging, const TPoint &DrawPos, bool Header, bool RealColors, TCoolColumn *Column,
        int ColumnIdx, bool RowBookmark, bool &RowSel, TCGDrawState &DrawState, TCellBitInfos &CellBitInfos,
        int &DPercent, TColor &FontColor, TCellInfoStruct &CellInfo, TColor &cf2, TCellState &NewCellState);
    void CalcMerging(const TPoint &DrawPos, TCoolColumn *Column, int ColumnIdx, TCellBitInfos &CellBitInfos,
        TCellInfoStruct &CellInfo, TColor &FontColor, TCellState &NewCellState);
    void SetColorMS(TCoolColumn *Column, TCellInfoStruct &CellInfo, TColor &FontColor);
    void SetColorFS(TCoolColumn *Column, TCellInfoStruct &CellInfo, TColor &FontColor);

    // What every type painter gets.
    struct TCellPaint
    {
        TCanvas *Canvas;
        int ColumnIdx;
        TCoolColumn *Column;
        bool fldNull;
        QString Text;
        TRect TextRect;
        TColor FontColor;
        TCGDrawState DrawState;
        TRect OrigTextCellRect;
        TZpImageList *Il;
        bool IsHint;
        TRect CellRect;
        TPoint DrawPos;
        TColor cf2;
        TCellBitInfos CellBitInfos;
        int DPercent;
        TCellStateFlags FlagsOut; // the overflow marks the painter found
        // The cell rectangle is one solid fill made just before, with nothing drawn over it but
        // the MarkCount corner marks in Marks.
        bool PlainFill;
        TRect Marks[2];
        int MarkCount;
    };
    void DrawDataRowOneColumnDataText(TCellPaint &P);
    void DrawDataRowOneColumnDataHTML(TCellPaint &P);
    // Has the next cell text laid out lower by the room its font's accented capitals need above the line, as
    // far as the row has height to spare below one line.
    void LeaveAccentRoom(TCellPaint &P);
    void DrawDataRowOneColumnDataImgIdx(TCellPaint &P);
    void DrawDataRowOneColumnDataCatImg(TCellPaint &P);
    void DrawDataRowOneColumnDataRecNo(TCellPaint &P);
    void DrawDataRowOneColumnDataChkBox(TCellPaint &P);
    void DrawDataRowOneColumnDataChkBoxImg(TCellPaint &P);
    // The check-box image of the current value (a catalog item's own image first WithCatalog).
    int CheckBoxImage(TCoolColumn *C, bool WithCatalog);
    void DrawDataRowOneColumnDataColor(TCellPaint &P);
    void DrawDataRowOneColumnDataImage(TCellPaint &P, TColumnDataType Kind);
    void DrawDataRowOneColumnDataGraphic(TCanvas *Canvas, TCoolColumn *Column, TGraphic *Graphic, TRect &TextCellRect,
        TRect &CellRect);

    TZpImageList *ImageList16();
    TCoolColumn *Col(int Index) const;
    int ColCount() const;
    bool IsLeaf(int Index) const;
    bool HasFocus();
    bool DataSetInState(TZpDataSetState State);
    bool IsActiveRow() const { return FRowDrawInfo.CurRow == FRowDrawInfo.ActRow; }
    // The multi-selection as the painter and the data link's notices use it.
    bool RowIsBookmarked();
    bool BookmarkColSelected(int ColumnIdx);
    void ClearBookmarks();
    void BookmarksLinkActive(bool Value);
    // The merge key of the active buffer row for a column.
    QString MergeKey(TCoolColumn *Column);
    bool CanMerge(TCoolColumn *Column);
    bool EqualsKey(const QString &Key, TCoolColumn *Column);

    void SetColor(TColor &Field, TColor Value);
    void SettingsChanged();

    // --- fields, as the grid's state ---
    TCriticalSection FChangeCS;
    std::unique_ptr<TCoolColumns> FColumns;
    std::unique_ptr<TZpGridDataLink> FDataLink;
    std::unique_ptr<TBookmarkList> FBookmarks;
    TZpPopupMenu *FPopUp = nullptr;
    TSettingsManager *FSettingsManager = nullptr;
    TCoolTOPPanel *FInplaceEditorPanel = nullptr;
    std::vector<TCoolEditorLink *> FEditorsList;
    std::vector<TObject *> FGroupItems;
    TGridControlDragObject *FDO = nullptr;
    TScrollBarControl *FhVert = nullptr;
    TScrollBarControl *FhHorz = nullptr;

    TCoolGridOptions2 FOptions2{cgoMultiSort};
    bool FCreateColFromDataset = true;
    bool FDefaultDrawing = true;
    TGridBorderStyle FFixedBorderStyle = gbsSingle;
    bool FVScrollEn = true;
    bool FHScrollEn = true;
    uint8_t FGVer = 0;

    int FDefaultRowHeight = 18;
    int FStatusBarWidth = 100;
    int FSettingsBarWidth = 180;
    int FScrollBarSize = 16;
    int FDefaultColWidth = 100;
    int FRowCount = 1;
    int FSizingPos = 0;
    int FSizingIndex = -1;
    int FSizingStart = -1;
    // The 16-bit heights of buffer rows 0 to 500.
    struct THeights
    {
        std::array<uint16_t, 501> Rows;
    };
    std::unique_ptr<THeights> FHeights;
    std::vector<TCustomHeight> FCustomHeights;
    int FHeightCount = 0;
    TTitleCellDown FTitleDown;
    int FTitleRowHeight = 20;
    int FFilterHeight = 21;
    int FListboxIcoWidth = 16;
    int FFilterMarginTop = 3;
    int FTitleHeight = 20;
    int FFooterHeight = 20;
    int FHeightStartRecNo = -1;
    int FVerticalOffset = 0;
    int FMinRowHeight = 18;
    int FMaxRowHeight = -1;
    int FVScrollBarMax = -1;
    int FIndicatorWidth = 16;
    int FMinIndicatorWidth = 16;
    int FMaxIndicatorWidth = -1;
    int FBottomSpace = 0;
    TBandData FBandData;
    TRect FVisibleRect;
    TRowDrawInfo FRowDrawInfo;

    TColor FBandLineColor = clNavy;
    TColor FColorLineEven = TColor(0xF2FFFF);
    TColor FColorLineOdd = TColor(0xDFFFFF);
    TColor FColorLineE = TColor(0x1FFFFFFF);
    TColor FColorLineFS = TColor(0xB90000);
    TColor FColorLineRO = TColor(0x1FFFFFFF);
    TColor FColorLineSRO = TColor(0x1FFFFFFF);
    TColor FColorLineS = TColor(0xFF9122);
    TColor FColorLineMS = TColor(0xF1CCAB);
    TColorLineStyle FColorLineStyle = clsDefault;
    TZpField *FColorLineField = nullptr;
    QString FColorLineFieldName;
    TColor FGroupColorF = TColor(0xF0F0F0);
    TColor FGroupColorT = TColor(0xF0F0F0);
    std::vector<TColor> FGroupColors;

    std::array<IEditor *, 4> FDefaultEditors{};
    std::array<TObject *, 4> FDefaultEditorObjects{};
    IEditor *FActiveEditor = nullptr;
    std::array<IEditor *, 104> FRegisteredEditors{};
    bool FEnEditorEvent = true;

    int FEnPaint = 0;
    int FIntEnPaint = 0;
    bool FForcePaint = false;
    int FEnaScroll = 0;
    TGridStatus FGridStatus = cgsNormal;
    bool FSecondRefreshInProgress = false;
    int FCKillLock = 0;
    int FSMgrLock = 0;
    int FFilterBoxHideLock = 0;
    bool FMouseIsDown = false;
    bool FMUpSR = false;
    bool FWheelStart = false;
    bool FvkShiftDown = false;
    TPoint FHiLiCell{-1, -1};
    int FHiLiFilterIdx = -1;
    THintInfoData FHintInfoData;
    TRowPosStruct FRowPos;
    TRect FFCancelBtnRect{-1, -1, -1, -1};
    TPoint FDrgMousPos;

    TCoolGridFilterPopupMenu *FTrackedFilterPopUpMenu = nullptr;
    bool FFilterVisible = false;
    bool FSettingsBarVisible = false;
    TCoolFilterCombo *FFilterEdit = nullptr;
    bool FSelSel = false;
    bool Fbegselect = false;
    TSelection FSelection{-1, -1, -1, -1};
    int FSelectedColumn = -1;
    std::vector<std::vector<TCellState>> FCellState;

    TGroupStyle FGrpS = gsDefault;
    TGroupDir FGrpDir = gdExpandDown;
    QString FParentFieldName;

public:
    // --- mouse and hints (CustomCoolDBGridImpMouse.cpp) ---
    // Draws or erases (XOR) the sizing line of the current sizing mode.
    void DrawSizingLine(int X, int Y);
    // Shows Text as the grid's hint at client point (X, Y); MinWidth -1 means 250.
    void ChangeHint(int id, int X, int Y, const QString &Text, THintDrwType DrwType, int WidthOfs, int MinWidth);
    // The data hint of a column for the active record.
    QString GetColumnDataHint(int ColIdx);
    const THintInfoData &HintInfoData() const { return FHintInfoData; }
    THintDrwType ZpGridHintDrwType() override { return FHintInfoData.drwtyp; }
    TZpImageList *ZpGridHintImageList1() override { return GetShowHintWithImageList1(); }
    TZpImageList *ZpGridHintImageList2() override { return GetShowHintWithImageList2(); }

    // --- column widths, row heights, zoom and the wheel (CustomCoolDBGridImpSizes.cpp) ---
    // Fits the column's width to the texts and pictures of the buffered rows.
    void CalculateColumnWidth(int ColIdx);
    void CalculateColumnWidthForGraphic(int ColIdx, TGraphic *Picture, int &MaxWidth);
    void RecalculateHeights() override;
    // The heights of the buffered rows, unless already known for the same first record.
    void RecalculateHeightsC();
    void RecalculateHeightsCForGraphic(int ColIdx, TGraphic *Picture, int &MaxHeight);
    // Shares the data area's width among the visible columns.
    void Zoom(bool CallChange) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
    // The row heights the user set, by record number (kept sorted).
    void CustomHeight_Clear();
    void CustomHeight_Set(int recno, int height);
    void CustomHeight_Del(int recno);
    int CustomHeight_Find(int recno, PCustomHeight &cheight, int *insidx);
    const std::vector<TCustomHeight> &CustomHeights() const { return FCustomHeights; }
    // Whether the wheel's settle timer runs.
    bool WheelTimerRunning() const;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void CMHintShow(TMessage &Message) override;
    // Timer 1 of the hidden window: the end of a wheel scroll.
    void TimerCreate();
    void TimerDestroy();
    void TimerProc(TMessage &Message);

private:
    void MouseDownIndicator(TMouseButton Button, TShiftState Shift, int X, int Y);
    // A left press on the "Zrušit filtry" button of an empty filtered list.
    bool OverClearFiltersButton(TMouseButton Button, int X, int Y) const;
    bool MouseDownTitle(TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseDownCell(TShiftState Shift, int X, int Y, int c, int r);
    void MouseMoveNormal(TShiftState Shift, int X, int Y);
    void MouseMoveBlock(TShiftState Shift, int X, int Y);
    void MouseMoveColSizing(int X);
    void MouseUpNormal(TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseUpTitle(TShiftState Shift, int X, int Y);
    // The title hint of a column's title cell (HTML).
    QString TitleHint(int TitleIdx);
    // The hint of the filter cell of the grid column c (its caption and the filter's state now);
    // empty where that column shows no filter.
    QString FilterCellHint(int c);
    // After a change of the filters: the hint of the filter cell under the pointer tells the new
    // state, and so does the application's hint (the status line) while it shows that cell's.
    void UpdateFilterCellHint();
    // Whether a column can be made wider or narrower by dragging its border.
    bool ColumnResizable(int ColIdx) const;
    int RecNoOfRow(int r);
    void HideGridHint();
    void WheelTurn(TShiftState Shift, int Direction);
    void XorSizingLine(int X, int Y);
    // The sizing line now shown in the back buffer (drawn again after each paint).
    bool FLineShown = false;
    TPoint FLinePos;
    bool FBlitOnly = false;
    HWND FTimerHwnd = 0;

public:
    // The editor registered for a field type, for columns with or without a catalog.
    IEditor *RegisteredEditor(TZpFieldType Type, bool Catalog) const;
    void AddEditorLink(TCoolEditorLink *Link) override;
    void RemoveEditorLink(TCoolEditorLink *Link) override;

    // ---- keyboard, title-click sorting and the in-place editor (CustomCoolDBGridImpKeys.cpp) ----
    // The grid's own message: show the cell editor on the active cell (after a row move out of
    // an editor).
    static constexpr UINT cMsgShowCellEditor = 0x0944;
    // The grid's own message: apply the filters a second time (after the first open).
    static constexpr UINT cMsgSecondRefresh = 0x0941;
    // The grid's own messages: open the custom filter dialog of the column in WParam (posted by
    // the filter combo); Tab in the filter row's editor WParam (LParam: 1 away, 2 backwards).
    static constexpr UINT cMsgOpenCustomFilterDlg = 0x0942;
    static constexpr UINT cMsgTABInFilterEdit = 0x0943;
    // With a keyboard block under way (Shift), its end follows the current cell.
    void UpdSelectRowIdx2(TShiftState Shift);
    // A click on the title of column colidx: the column's sort order turns, or it becomes the
    // (next, with Shift) sort level.
    void TitleCellClick(int colidx, TShiftState Shift);
    // Scrolls the middle band so that column Index shows; MuzeNaKonec: a column at the band's
    // left edge may be moved to end at its right edge.
    virtual void MakeColumnVisible(int Index, bool Repaint, bool MuzeNaKonec);
    // Shows the editor of the current cell (ButtonDown: with its button action at once); true
    // when an editor shows. The first argument is kept for callers and has no effect.
    bool ShowCellEditor(bool, bool ButtonDown);
    void HideCellEditor();
    // Every registered and linked editor hidden (unlink: detached from the grid's events).
    void HideAllEditors(bool unlink);
    // Places the editor panel over a cell (client pixels), cut to the data area and the bands.
    void SetPanelSize(int colidx, int left, int top, int width, int height);
    // Run after the sort order, the filters or the group footers changed.
    virtual void DataSetReactive();
    // Whether Tab stays in the grid.
    bool IsAllowTab();

    // ---- editing and posting (CustomCoolDBGridImpEdit.cpp) ----
    // Registers Ed for its field types; a taken slot is replaced only with can_override.
    void RegisterEditor(IEditor *Ed, bool can_override = false);
    void UnRegisterEditor(IEditor *Ed);
    // The editor of column colidx (nullptr when none); linkidx the editor link that gave it, -1.
    IEditor *ReturnColumnEditor(int colidx, int &linkidx);
    void DoEditorEvent(IEditor *Sender, TEventType Event);
    bool Check_AllCorrectFill(bool ShowMess, bool CallOnEnableGridAction) override;
    // Ends the pending cell edit: the record is posted with doPost (cancelled when unmodified or
    // with CancelChanges).
    void CheckEdit(bool doPost, bool CancelChanges) override;
    void PostEditedRow();
    // The edited row goes back to what it was (the open editor's value and the record's changes).
    void CancelEditedRow();
    virtual void DoAppendRecord();
    virtual bool DoEditRecord(bool canShowEditor, bool unroll);
    void ShowEditorInColumn(int colidx, bool unroll);
    void ChangeCheckBoxField();
    void UpdateData() override;
    void EditingChanged() override;
    void RecordChanged(TZpField *Field) override;

    // ---- commands the keys reach; the menus, the filter row and the block selection complete them
    // The filter combo on column colidx (without its list).
    void FilterBox_Init(int colidx);

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void CMDialogChar(TMessage &Message) override;
    // The keyboard's and the editors' messages; true when handled.
    bool KeysWndProc(TMessage &Message);
    void CNKeyDown(TMessage &Message);
    void WMUser(TMessage &Message);
    void WMShowCellEditor(TMessage &Message);
    // The fill check's answer while an editor's button action runs: no.
    void EnableGridAction(TObject *Sender, bool &CanEnable);

private:
    // Empties the slots that hold Ed; whether there were any.
    bool ClearEditorSlots(IEditor *Ed);
    // The merge keys of the buffer rows for the column being painted (built once a row).
    QImage FBuffer;
    std::vector<TPaintedText> *FPaintedTexts = nullptr;
    void NotePaintedText(const TCellPaint &P)
    {
        if (FPaintedTexts)
            FPaintedTexts->push_back({FRowDrawInfo.CurRow, P.ColumnIdx, P.Text});
    }
    TZpDPIInfo *FPaintDPI = nullptr;
    TZpImageList *FPaintIl = nullptr;
    // The inked parts of the editable cell's corner marks in FPaintIl, found at the paint's first
    // editable cell (FPaintMarksIl is then FPaintIl).
    TZpImageList *FPaintMarksIl = nullptr;
    // The string every painted cell's value is written into, handed from cell to cell so that
    // its buffer is reused.
    QString FCellText;
    TRect FPaintMarksInk[2];
    // While PaintNow paints: the unique IDs of the columns' parents, sorted, found at its first
    // row (FPaintParentsFound).
    bool FPaintingNow = false;
    std::vector<int16_t> FPaintParents;
    bool FPaintParentsFound = false;
    // While PaintNow paints: whether the grid has the focus, asked at the first cell that needs
    // it (-1 before): the answer walks up to the form.
    int FPaintFocus = -1;
    bool FDestroying = false;

    // --- data rows a repaint leaves as they are (CustomCoolDBGridImpRowReuse.cpp) ---
public:
    // Rows are left as painted where that gives the same pixels (on by default; off, every paint
    // paints every row).
    static void SetRowReuse(bool Value);
    static bool RowReuse();
    // Data rows, and title rows (counted once a paint), the paints of all grids have left as
    // they were.
    static int RowsReused();
    static int TitlesReused();

private:
    // What the back buffer shows in the row band of one buffer row: where, how high, the key of
    // everything the row's painting depended on, and the cell states that painting recorded.
    struct TRowMemo
    {
        int Y = 0;
        int H = -1;
        std::string Key;
        std::vector<TCellState> Cells;
    };
    // The key of what every row's painting depends on besides the row itself, or false when this
    // paint's rows may not be left as they are (then the memos are forgotten).
    bool RowReuseBegin(TCanvas *BCanvas);
    // That key into FRowKeyBuf; false as RowReuseBegin.
    bool RowEnvKey(TCanvas *BCanvas);
    // The key of the buffer row now active in the data link (row j of the screen), into FRowKeyBuf.
    void RowReuseKey(int j);
    // Paints row j at y (height h) unless the buffer holds it as this paint would paint it; where
    // the next row begins.
    int DrawDataRowReusing(TCanvas *BCanvas, int j, int y, int h, bool Reusable, std::vector<TRowMemo> &Next);
    // The buffer no longer shows what the memos say (it was drawn over, made anew, or a paint
    // broke off).
    void ForgetRows();
    // Paints the title rows unless the buffer holds them as this paint would paint them.
    void DrawTitleRowReusing(TCanvas *BCanvas);
    // The key of everything the title rows' painting reads; false when they are to be painted
    // whatever they were.
    bool TitleReuseKey(TCanvas *BCanvas);
    // With the check on (tests): the buffer before a paint (null with the check off), and the
    // buffer after a paint that left rows as they were compared with a paint of every row over
    // that start.
    QImage RowCheckStart() const;
    void CheckReusedRows(const QImage &Before);
    std::vector<TRowMemo> FRowMemos;
    std::string FRowEnv;
    // What a row's key reads of each visible column, found once a paint: the columns, their
    // fields (a column binds its field anew at every ask) and how their texts are read.
    enum class TRowKeyRead : std::uint8_t { None, NoField, Unbound, CheckBox, Number, WideText, Text };
    struct TRowKeyColumn
    {
        TCoolColumn *C = nullptr;
        TZpField *F = nullptr;
        TZpField *Hint = nullptr;
        int Index = 0;
        TRowKeyRead Read = TRowKeyRead::None;
        // WideText: the field's size and the characters its buffer holds.
        int FieldSize = 0;
        int IOChars = 0;
    };
    std::vector<TRowKeyColumn> FRowKeyColumns;
    // The key being built (the rows' environment, a row's, the titles'), kept from key to key
    // (its bytes are not cleared first).
    struct TRowKeyBuf
    {
        std::unique_ptr<char[]> Data;
        std::size_t Size = 0;
        std::size_t Capacity = 0;
        std::string_view View() const { return {Data.get(), Size}; }
    };
    TRowKeyBuf FRowKeyBuf;
    TRowKeyColumn RowKeyColumn(TCoolColumn *C, int Index);
    // The key the title rows were painted with (empty: the buffer's titles are not known), and
    // whether this paint has drawn into their band before them (a row under them or at their
    // bottom edge).
    std::string FTitleMemo;
    bool FTitleBandTouched = false;
    bool FTitleReusedNow = false;
    int FRowsReusedNow = 0;
    int FRowReuseMinHeight = 0;
    bool FRowReuseOff = false;
};

class TCoolDBGrid : public TCustomCoolDBGridImp
{
    ZP_CLASSNAME(TCoolDBGrid)
public:
    explicit TCoolDBGrid(TComponent *AOwner) : TCustomCoolDBGridImp(AOwner) {}
    TZpDataSource *DataSource() { return GetDataSource(); }
};
